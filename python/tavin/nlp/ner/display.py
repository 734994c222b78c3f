"""A page that shows what was found in texts, highlighted in place.

    from tavin.nlp.ner import display

    page = display.render(["他花了一千二百五十元", "气温零下5度，为期三天"])   # a display.Page (a str)
    page.save("findings.html")        # a self-contained HTML page: no network, no script, inline CSS
    page                              # in a notebook: shown in place (Page._repr_html_)
    display.render(texts, recognizers="numerals", only_with_findings=True)

By default the page shows the entities (tavin.nlp.ner.entities); any row of
tavin.nlp.ner.recognizers can be asked for instead or beside them. Each
finding is underlined and tinted in the colour of its kind, with its value on
hover and in a chip under its text that names the kind, the value in words
(3天 = 3 days, 2016年以前 = before 2016) and, for the package's recognizers,
which one found it. Findings inside other findings nest, each with its own
underline, so none hides another; a finding that crosses the end of another is
drawn in parts. Long inputs go on pages of about 20,000 characters.

A corpus goes to a file as it is read, in constant memory, with PageWriter:

    with open("view.html", "w", encoding="utf-8") as f, display.PageWriter(f, ["entities"]) as w:
        for text, found in batches:       # found: {recognizer name: its findings in text}
            w.add(text, found)

Every id on a page carries a token of its own, so two pages shown in one
notebook do not steer each other.
"""
from __future__ import annotations

import hashlib
import heapq
import html
import io
import re
import secrets

from tavin.nlp.ner import recognizers as _table

__all__ = ["Page", "PageWriter", "render", "page", "value_text", "unit_text", "DEFAULT_RECOGNIZERS"]

DEFAULT_RECOGNIZERS = _table.DEFAULT
PAGE_CHARS = 20_000

# Colours of the kinds found; a kind not listed takes one of the fallback
# colours by a hash of its name, so it keeps it across pages. A range takes
# the colour of its kind (money_range as money).
_COLOURS = {
    # the entities' kinds
    "money": "#16a34a", "temperature": "#dc2626", "age": "#c026d3", "dimension": "#2f7ed8",
    "percentage": "#ea580c", "ordinal": "#ca8a04", "number": "#475569",
    "datetime": "#4f46e5", "date": "#2563eb", "time": "#7c3aed", "duration": "#0f766e", "set": "#be185d",
    # QuantityFinder's and QuantityCanonizer's tags
    "length": "#2f7ed8", "speed": "#0d9488", "acceleration": "#0e7490", "power": "#b45309",
    "weight": "#a855f7", "person": "#db2777", "quantifier": "#64748b", "volume": "#0891b2",
    "area": "#4d7c0f", "degree": "#a16207", "num": "#6b7280", "currency": "#16a34a",
    # MomentFinder's types
    "daterange": "#0284c7", "timerange": "#9333ea", "datetimerange": "#6d28d9",
}
_FALLBACK = ("#e11d48", "#059669", "#d97706", "#4338ca", "#0369a1", "#a21caf", "#65a30d", "#b91c1c")


def colour(kind: str) -> str:
    """Returns the CSS colour of findings of kind `kind`."""
    base = kind[:-len("_range")] if kind.endswith("_range") else kind
    if base.startswith("datetimeV2."):
        base = base[len("datetimeV2."):]
    if base in _COLOURS:
        return _COLOURS[base]
    digest = hashlib.sha1(kind.encode("utf-8", "surrogatepass")).digest()
    return _FALLBACK[digest[0] % len(_FALLBACK)]


# --- values in words ----------------------------------------------------------------

_SURROGATE = re.compile("[\ud800-\udfff]")


def _esc(text) -> str:
    """Returns `text` escaped for HTML text and attribute values alike, a
    lone surrogate (which UTF-8 cannot hold) as U+FFFD, one code point for
    one, so offsets still hold."""
    return _SURROGATE.sub("\ufffd", html.escape(str(text), quote=True))


def _plain(v) -> str:
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


_DURATION = re.compile(r"P(?:([\d.]+)Y)?(?:([\d.]+)M)?(?:([\d.]+)W)?(?:([\d.]+)D)?"
                       r"(?:T(?:([\d.]+)H)?(?:([\d.]+)M)?(?:([\d.]+)S)?)?")
_DURATION_UNITS = ("year", "month", "week", "day", "hour", "minute", "second")
_WEEKDAYS = ("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday")


def _count(n: str, unit: str) -> str:
    return f"{n} {unit}" if n == "1" else f"{n} {unit}s"


def duration_text(iso: str) -> str:
    """Returns an ISO 8601 duration in words: P3D is "3 days", PT2H30M
    "2 hours 30 minutes"; a text it cannot read is returned as it is."""
    m = _DURATION.fullmatch(iso or "")
    if not m or not any(m.groups()):
        return str(iso)
    return " ".join(_count(n, unit) for n, unit in zip(m.groups(), _DURATION_UNITS) if n)


def seconds_text(seconds) -> str:
    """Returns a number of seconds in words, in days, hours, minutes and
    seconds (259200 is "3 days"); what is no number is returned as it is."""
    try:
        total = float(seconds)
    except (TypeError, ValueError):
        return str(seconds)
    if not total.is_integer() or total <= 0:
        return f"{_plain(total)} seconds"
    rest, parts = int(total), []
    for unit, size in (("day", 86400), ("hour", 3600), ("minute", 60), ("second", 1)):
        n, rest = divmod(rest, size)
        if n:
            parts.append(_count(str(n), unit))
    return " ".join(parts)


_CLOCK = re.compile(r"(\d{4}-\d\d-\d\d)?[T ]?(\d\d:\d\d)(:\d\d)?")


def _moment(value) -> str:
    """2020-01-16T15:00:00 as 2020-01-16 15:00, 15:00:00 as 15:00; another
    text as it is."""
    text = str(value)
    m = _CLOCK.fullmatch(text)
    if not m:
        return text
    day, clock, seconds = m.groups()
    clock += seconds if seconds and seconds != ":00" else ""
    return f"{day} {clock}" if day else clock


def _ordinal(n: str) -> str:
    if not n.isdigit():
        return f"No. {n}"
    suffix = "th" if n[-2:] in ("11", "12", "13") else {"1": "st", "2": "nd", "3": "rd"}.get(n[-1], "th")
    return n + suffix


def _amount(value, unit) -> str:
    value = _plain(value)
    if not unit:
        return value
    if unit in ("%", "°"):
        return value + unit
    if unit in ("year", "month", "week", "day"):
        return _count(value, unit)
    return f"{value} {unit}"


_POINT_TIMEX = re.compile(r"\d{4}(-\d\d){0,2}")
_MOMENT_KINDS = ("datetime", "date", "time")


def _entity_range(kind: str, value: dict) -> str:
    start, end = value.get("from"), value.get("to")
    if kind in _MOMENT_KINDS:
        # An open range names one point: 2016年以前 is "before 2016", its
        # timex, rather than the first day it excludes.
        timex = value.get("timex") or ""
        point = timex if _POINT_TIMEX.fullmatch(timex) else None
        if start and end:
            return f"{_moment(start['value'])} – {_moment(end['value'])}"
        if end:
            bound = point or _moment(end["value"])
            return f"{'until' if end.get('closed') else 'before'} {bound}"
        if start:
            if point and not str(start["value"]).startswith(point):
                return f"after {point}"
            return f"from {point or _moment(start['value'])}"
        return ""
    if kind == "duration":
        # 3-5天: "3 days – 5 days", 至少三天: "at least 3 days".
        words = {k: duration_text(b["value"]) for k, b in (("from", start), ("to", end)) if b}
        if start and end:
            return f"{words['from']} – {words['to']}"
        if start:
            return f"{'at least' if start.get('closed') else 'more than'} {words['from']}"
        if end:
            return f"{'at most' if end.get('closed') else 'less than'} {words['to']}"
        return ""
    unit = value.get("unit")
    if start and end:
        text = f"{_plain(start['value'])} – {_amount(end['value'], unit)}"
    elif start:
        text = f"{'at least' if start.get('closed') else 'more than'} {_amount(start['value'], unit)}"
    elif end:
        text = f"{'at most' if end.get('closed') else 'less than'} {_amount(end['value'], unit)}"
    else:
        return ""
    return f"about {text}" if value.get("approx") else text


def _entity_text(kind: str, value) -> str:
    if not isinstance(value, dict):
        return "" if value is None else str(value)
    if kind.endswith("_range"):
        return _entity_range(kind[:-len("_range")], value)
    v = value.get("value")
    if v is None:
        return ""
    if kind in _MOMENT_KINDS:
        return _moment(v)
    if kind == "duration":
        text = duration_text(v)
    elif kind == "set":
        weekly = re.fullmatch(r"XXXX-WXX-([1-7])", str(v))
        if weekly:
            return f"every {_WEEKDAYS[int(weekly.group(1)) - 1]}"
        text = duration_text(v)
        return "every " + (text[2:] if text.startswith("1 ") else text)
    elif kind == "ordinal":
        text = _ordinal(str(v))
    else:
        text = _amount(v, value.get("unit"))
    return f"about {text}" if value.get("approx") else text


def _is_entity(found) -> bool:
    return hasattr(found, "kind") and hasattr(found, "text") and not hasattr(found, "type_")


def value_text(found) -> str:
    """Returns the value of a finding (an entity or a result record) in
    words ("" when it has none): "3.5 km", "about 3 days", "before 2016"."""
    if _is_entity(found):
        return _entity_text(str(found.kind), found.value)
    nv = getattr(found, "normalized_value", None)
    if nv is not None:
        return f"{_plain(nv)} {getattr(found, 'normalized_unit', '') or ''}".strip()
    res = getattr(found, "resolution", None)
    if isinstance(res, dict):
        parts = [str(res["value"])] if res.get("value") is not None else []
        for key in ("unit", "isoCurrency"):
            if res.get(key):
                parts.append(str(res[key]))
        if parts:
            return " ".join(parts)
        return ", ".join(f"{k}={v}" for k, v in res.items())
    if hasattr(found, "dur_start") or hasattr(found, "dur_end"):
        start, end = getattr(found, "dur_start", None), getattr(found, "dur_end", None)
        if start is not None and end is not None:
            return f"{_moment(start)} – {_moment(end)}"
        if end is not None:
            return f"before {_moment(end)}"
        if start is not None:
            return f"from {_moment(start)}"
        return ""
    v = getattr(found, "value", None)
    if v is not None:
        return seconds_text(v) if str(getattr(found, "type_", "")) == "duration" else _moment(_plain(v))
    v = getattr(found, "normalized", None)
    return "" if v is None else _plain(v)


def unit_text(found) -> str:
    """Returns the unit a record names when it has no value in words ("" otherwise)."""
    if _is_entity(found) or value_text(found):
        return ""
    unit = getattr(found, "unit", None)
    return str(unit) if unit else ""


class _Finding:
    __slots__ = ("id", "start", "end", "kind", "word", "value", "unit", "recognizer", "label")

    def __init__(self, fid, found, recognizer, label):
        self.id = fid
        entity = _is_entity(found)
        self.start = int(found.offset)
        self.end = self.start + max(0, int(found.length))
        self.kind = str(found.kind if entity else found.type_)
        self.word = str(found.text if entity else found.word)
        self.value = value_text(found)
        self.unit = unit_text(found)
        self.recognizer = recognizer
        self.label = label

    def shifted(self, offset):
        g = _Finding.__new__(_Finding)
        for s in _Finding.__slots__:
            setattr(g, s, getattr(self, s))
        g.start, g.end = self.start - offset, self.end - offset
        return g


# --- one text ------------------------------------------------------------------------

def _pieces(findings):
    """Returns (start, end, finding, part) pieces that nest properly: a finding
    that crosses the end of one it starts in is cut there, and its rest goes on
    as a further part. Sorted by start, longest first."""
    heap = [(f.start, -f.end, i, f.start, 0) for i, f in enumerate(findings)]
    heapq.heapify(heap)
    out, stack = [], []  # stack: ends of the open pieces
    while heap:
        start, neg_end, i, _, part = heapq.heappop(heap)
        end = -neg_end
        while stack and stack[-1] <= start:
            stack.pop()
        if stack and end > stack[-1]:
            cut = stack[-1]
            heapq.heappush(heap, (cut, -end, i, cut, part + 1))
            end = cut
        out.append((start, end, findings[i], part))
        stack.append(end)
    return out


def _tip(f) -> str:
    tip = f"{f.kind} = {f.value}" if f.value else f"{f.kind}, unit {f.unit}" if f.unit else f.kind
    return f"{tip} · {f.label}" if f.label else tip


def _highlight(text: str, findings) -> str:
    """Returns the HTML of `text` with the findings as nested spans."""
    pieces = _pieces(findings)
    # Heights: how many underlines a piece must leave room for below its own.
    parent = [-1] * len(pieces)
    stack = []
    for k, (start, end, _, _) in enumerate(pieces):
        while stack and pieces[stack[-1]][1] <= start:
            stack.pop()
        parent[k] = stack[-1] if stack else -1
        stack.append(k)
    height = [0] * len(pieces)
    for k in range(len(pieces) - 1, -1, -1):
        if parent[k] >= 0:
            height[parent[k]] = max(height[parent[k]], height[k] + 1)
    out, pos, open_ends = [], 0, []
    for k, (start, end, f, part) in enumerate(pieces):
        while open_ends and open_ends[-1] <= start:
            close = open_ends.pop()
            out.append(_esc(text[pos:close]))
            pos = close
            out.append("</span>")
        out.append(_esc(text[pos:start]))
        pos = start
        out.append(
            f'<span class="f" style="--c:{colour(f.kind)};--h:{height[k]}" data-id="{f.id}" data-part="{part}"'
            f' data-type="{_esc(f.kind)}" title="{_esc(_tip(f))}">')
        open_ends.append(end)
    while open_ends:
        close = open_ends.pop()
        out.append(_esc(text[pos:close]))
        pos = close
        out.append("</span>")
    out.append(_esc(text[pos:]))
    return "".join(out)


def _chips(findings) -> str:
    rows = []
    for f in sorted(findings, key=lambda f: (f.start, -f.end, f.recognizer)):
        rows.append(
            f'<li class="chip" style="--c:{colour(f.kind)}" data-id="{f.id}" data-recognizer="{_esc(f.recognizer)}"'
            f' data-type="{_esc(f.kind)}" data-word="{_esc(f.word)}" data-offset="{f.start}"'
            f' data-length="{f.end - f.start}" data-value="{_esc(f.value)}" data-unit="{_esc(f.unit)}">'
            f'<b>{_esc(f.word)}</b><i>{_esc(f.kind)}</i>'
            + (f'<span class="v">{_esc(f.value)}</span>' if f.value else
               f'<span class="u">{_esc(f.unit)}</span>' if f.unit else "")
            + (f'<span class="r">{_esc(f.label)}</span>' if f.label else "") + "</li>")
    return '<ul class="chips">' + "".join(rows) + "</ul>" if rows else ""


def _parts(text: str, findings, limit: int):
    """Splits a long text into parts of about `limit` characters, cutting only
    where no finding spans the cut; yields (offset, text, findings)."""
    if len(text) <= limit:
        yield 0, text, findings
        return
    spans = sorted(findings, key=lambda f: f.start)
    begin, k = 0, 0
    while begin < len(text):
        cut = min(len(text), begin + limit)
        # move the cut past any finding that covers it
        reach = cut
        j = k
        while j < len(spans) and spans[j].start < reach:
            if spans[j].end > reach:
                reach = spans[j].end
            j += 1
        cut = reach
        part = [f for f in spans[k:j] if f.start >= begin]
        yield begin, text[begin:cut], part
        begin, k = cut, j


_CSS = """
.tavin-ner{--ink:#1f2937;--muted:#6b7280;--card:#fff;--bg:#f4f5f7;font:16px/1.6 "Noto Sans CJK SC","Noto Sans SC",
"Source Han Sans SC","WenQuanYi Micro Hei","PingFang SC","Microsoft YaHei",system-ui,sans-serif;color:var(--ink);
background:var(--bg);padding:24px 28px;margin:0;display:flex;flex-direction:column}
.tavin-ner>header,.tavin-ner>.legend,.tavin-ner>nav.top{order:-1}
.tavin-ner header{display:flex;align-items:baseline;gap:18px;flex-wrap:wrap;margin-bottom:14px}
.tavin-ner h1{font-size:20px;margin:0;font-weight:650;letter-spacing:.2px}
.tavin-ner .stats{color:var(--muted);font-size:14px}
.tavin-ner .legend{display:flex;flex-wrap:wrap;gap:6px 8px;margin:0 0 18px;padding:0;list-style:none}
.tavin-ner .legend li{font-size:13px;padding:2px 10px 2px 8px;border-radius:999px;background:#fff;
border:1px solid #e5e7eb;display:flex;align-items:center;gap:6px}
.tavin-ner .legend li::before{content:"";width:10px;height:10px;border-radius:3px;background:var(--c)}
.tavin-ner .legend em{font-style:normal;color:var(--muted)}
.tavin-ner .doc{background:var(--card);border-radius:10px;box-shadow:0 1px 2px rgba(0,0,0,.06),0 1px 8px rgba(0,0,0,.04);
padding:14px 18px 12px 56px;margin:0 0 12px;position:relative}
.tavin-ner .doc .n{position:absolute;left:16px;top:16px;color:#9ca3af;font:12px/1.4 ui-monospace,monospace}
.tavin-ner .text{font-size:19px;line-height:2.3;word-break:break-all;white-space:pre-wrap}
.tavin-ner .f{background:color-mix(in srgb,var(--c) 13%,transparent);border-bottom:3px solid var(--c);
padding:1px 0 calc(var(--h)*5px);border-radius:3px 3px 0 0;cursor:help}
.tavin-ner .f:hover{background:color-mix(in srgb,var(--c) 30%,transparent)}
.tavin-ner .chips{list-style:none;display:flex;flex-wrap:wrap;gap:6px;margin:10px 0 2px;padding:10px 0 0;
border-top:1px dashed #e5e7eb}
.tavin-ner .chip{font-size:13px;display:flex;gap:6px;align-items:baseline;padding:2px 9px;border-radius:6px;
background:color-mix(in srgb,var(--c) 9%,#fff);border-left:3px solid var(--c)}
.tavin-ner .chip b{font-weight:600}
.tavin-ner .chip i{font-style:normal;color:var(--c);font-size:12px}
.tavin-ner .chip .v{color:#374151;font:12px ui-monospace,monospace}
.tavin-ner .chip .v::before{content:"= ";color:#9ca3af}
.tavin-ner .chip .u{color:#9ca3af;font-size:12px}
.tavin-ner .chip .u::before{content:"unit "}
.tavin-ner .chip .r{color:#9ca3af;font-size:11px}
.tavin-ner .chip .r::before{content:"· "}
.tavin-ner nav{display:flex;flex-wrap:wrap;gap:4px;margin:6px 0 14px}
.tavin-ner nav label{font-size:13px;padding:1px 8px;border-radius:5px;background:#fff;border:1px solid #e5e7eb;
color:var(--ink);cursor:pointer}
.tavin-ner .pages>input{display:none}
.tavin-ner .page{display:none}
.tavin-ner .pages>input:checked+.page{display:block}
.tavin-ner .empty,.tavin-ner .note{color:var(--muted)}
"""

_HEAD = ('<!DOCTYPE html><html lang="zh"><head><meta charset="utf-8"><title>{title}</title>'
         '<meta name="viewport" content="width=device-width,initial-scale=1">'
         '<style>html,body{{margin:0;background:#f4f5f7}}</style></head><body>')
_TAIL = "</body></html>"


class PageWriter:
    """Writes a page to the text stream `out` as texts are added, holding no
    more than one text's findings and the counts: a corpus of any size makes
    its page in constant memory. The heading, the legend of kinds and the
    page links are written last and shown first (CSS order).

    recognizers: the names under which `add` is given findings, in the order
    their chips go (rows of tavin.nlp.ner.recognizers, or names of the
    caller's own).
    only_with_findings: leave out the texts in which nothing was found.
    max_texts: show at most this many texts; the page says how many more
    there were. fragment: the page's content alone, for embedding.
    """

    def __init__(self, out, recognizers=DEFAULT_RECOGNIZERS, title="tavin-ner findings", *,
                 only_with_findings=False, max_texts=None, fragment=False):
        self.out = out
        self.names = _table.listed(recognizers)
        # A name outside the table (findings of the caller's own) has no label.
        self.labels = {n: _table.row(n).label if n in _table.NAMES else "" for n in self.names}
        self.title, self.fragment = title, fragment
        self.only_with_findings, self.max_texts = only_with_findings, max_texts
        self.token = secrets.token_hex(5)  # in every id, so that two pages in one document stay apart
        self.texts = self.shown = self.findings = self.not_shown = 0
        self.kinds: dict[str, int] = {}
        self.pages = 0
        self._page_chars = None  # characters on the open page, None when none is open
        self._closed = False
        out.write(_HEAD.format(title=_esc(title)) if not fragment else "")
        out.write(f'<div class="tavin-ner" id="tavin-{self.token}"><style>{_CSS}</style><div class="pages">')

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def add(self, text: str, found, number=None) -> None:
        """Adds a text and what was found in it: {recognizer name: entities or
        records} (a name missing counts as nothing found). `number` labels
        the text (default: its position, from 1)."""
        self.texts += 1
        number = self.texts if number is None else number
        findings = []
        for name in self.names:
            for r in (found or {}).get(name, ()):
                findings.append(_Finding(self.findings + len(findings), r, name, self.labels[name]))
        for f in findings:
            self.kinds[f.kind] = self.kinds.get(f.kind, 0) + 1
        self.findings += len(findings)
        if self.only_with_findings and not findings:
            return
        if self.max_texts is not None and self.shown >= self.max_texts:
            self.not_shown += 1
            return
        self.shown += 1
        for offset, part_text, part in _parts(text, findings, PAGE_CHARS):
            label = f"{number}" if offset == 0 else f"{number}+{offset}"
            body = (_highlight(part_text, [f.shifted(offset) for f in part]) if part_text
                    else '<span class="empty">(empty)</span>')
            self._block(len(part_text), f'<article class="doc" data-doc="{_esc(number)}" data-offset="{offset}">'
                                        f'<span class="n">{_esc(label)}</span><div class="text">{body}</div>'
                                        f'{_chips(part)}</article>')

    def _block(self, chars: int, block: str) -> None:
        if self._page_chars is not None and self._page_chars + chars > PAGE_CHARS and self._page_chars:
            self.out.write("</section>")
            self._page_chars = None
        if self._page_chars is None:
            self.pages += 1
            checked = " checked" if self.pages == 1 else ""
            self.out.write(f'<input type="radio" name="tavin-{self.token}" id="tavin-{self.token}-{self.pages}"'
                           f'{checked}><section class="page" data-page="{self.pages}">')
            self._page_chars = 0
        self.out.write(block)
        self._page_chars += chars

    def close(self) -> None:
        """Ends the page: the heading, the legend and the page links."""
        if self._closed:
            return
        self._closed = True
        if self._page_chars is None and self.pages == 0:
            self._block(0, "")  # one page, empty
        self.out.write("</section></div>")
        if self.not_shown:
            self.out.write(f'<p class="note">{self.not_shown:,} more texts are not shown '
                           f'(at most {self.max_texts:,} on this page).</p>')
        hidden = self.texts - self.shown - self.not_shown
        stats = f"{self.texts:,} texts · {self.findings:,} findings · {_esc(', '.join(self.names))}"
        if hidden:
            stats += f" · {hidden:,} texts without findings not shown"
        legend = "".join(f'<li style="--c:{colour(k)}">{_esc(k)} <em>{n:,}</em></li>'
                         for k, n in sorted(self.kinds.items(), key=lambda kv: (-kv[1], kv[0])))
        self.out.write(f'<header><h1>{_esc(self.title)}</h1><span class="stats">{stats}</span></header>'
                       f'<ul class="legend">{legend}</ul>')
        if self.pages > 1:
            links = "".join(f'<label for="tavin-{self.token}-{i}">{i}</label>' for i in range(1, self.pages + 1))
            self.out.write(f'<nav class="top">{links}</nav><nav>{links}</nav>')
        self.out.write("</div>" + ("" if self.fragment else _TAIL))


def page(documents, recognizers=DEFAULT_RECOGNIZERS, title="tavin-ner findings", fragment=False, *,
         only_with_findings=False, max_texts=None) -> "Page":
    """Returns the page of `documents`: (text, {recognizer: findings}) pairs, in order."""
    out = io.StringIO()
    with PageWriter(out, recognizers, title, only_with_findings=only_with_findings, max_texts=max_texts,
                    fragment=fragment) as writer:
        for text, found in documents:
            writer.add(text, found)
    return Page(out.getvalue())


class Page(str):
    """An HTML page (a str) that notebooks show in place and that saves itself."""

    def _repr_html_(self) -> str:
        # A notebook cell takes the page's content, not a second document.
        start = self.find("<body>")
        if start < 0:
            return str(self)
        return self[start + len("<body>"):self.rfind("</body>")]

    def save(self, path) -> None:
        """Writes the page to the file `path` in UTF-8."""
        # Encoded before the file is opened, so that nothing the text holds
        # can fail the write after the file is truncated.
        data = _SURROGATE.sub("\ufffd", self).encode("utf-8")
        with open(path, "wb") as f:
            f.write(data)


def render(text_or_texts, recognizers=None, reference=None, threads=None, title="tavin-ner findings", *,
           only_with_findings=False, max_texts=None) -> Page:
    """Returns the page showing what `recognizers` (one name, a comma-separated
    str or a list of names; default: the entities) find in a text or a list
    of texts. reference: the "now" of relative dates, as the recognizers take it."""
    texts = [text_or_texts] if isinstance(text_or_texts, str) else list(text_or_texts)
    names = _table.select(recognizers)
    calls = _table.batch_calls(names, threads, reference)
    results = {name: call(texts) for name, call in calls.items()}
    documents = [(t, {name: results[name][i] for name in names}) for i, t in enumerate(texts)]
    return page(documents, names, title=title, only_with_findings=only_with_findings, max_texts=max_texts)
