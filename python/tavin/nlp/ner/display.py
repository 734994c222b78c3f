"""A page that shows what the recognizers found, highlighted in the text.

    from tavin.nlp.ner import display

    page = display.render(["他花了一千二百五十元", "气温零下5度"])     # a display.Page (a str)
    page.save("findings.html")        # a self-contained HTML page: no network, inline CSS
    page                              # in a notebook: shown in place (Page._repr_html_)

Each finding is underlined and tinted in the colour of its type, with its
value on hover and in the list of findings under its text; findings inside
other findings nest, each with its own underline, so none hides another; a
finding that crosses the end of another is drawn in parts. Long inputs are
split into pages of about 20,000 characters. `tavin-ner --html FILE` writes
the same page for its input.
"""
from __future__ import annotations

import hashlib
import heapq
import html

from tavin.nlp.ner import recognizers as _table

__all__ = ["Page", "render", "page", "value_text", "unit_text", "DEFAULT_RECOGNIZERS"]

DEFAULT_RECOGNIZERS = _table.DEFAULT
PAGE_CHARS = 20_000

# Colours of the types the recognizers report; a type not listed takes one
# of the fallback colours by a hash of its name, so it keeps it across pages.
_COLOURS = {
    "length": "#2f7ed8", "speed": "#0d9488", "acceleration": "#0e7490", "power": "#b45309",
    "weight": "#a855f7", "person": "#db2777", "quantifier": "#64748b", "volume": "#0891b2",
    "area": "#4d7c0f", "degree": "#a16207", "num": "#6b7280",
    "percentage": "#ea580c", "currency": "#16a34a", "age": "#c026d3", "temperature": "#dc2626",
    "number": "#475569", "ordinal": "#ca8a04",
    # MomentFinder's types, and the engine's datetimeV2 names of the same
    "date": "#2563eb", "time": "#7c3aed", "datetime": "#4f46e5", "daterange": "#0284c7", "timerange": "#9333ea",
    "datetimerange": "#6d28d9", "duration": "#0f766e", "set": "#be185d",
    "datetimeV2.date": "#2563eb", "datetimeV2.time": "#7c3aed", "datetimeV2.datetime": "#4f46e5",
    "datetimeV2.daterange": "#0284c7", "datetimeV2.timerange": "#9333ea",
    "datetimeV2.datetimerange": "#6d28d9", "datetimeV2.duration": "#0f766e", "datetimeV2.set": "#be185d",
}
_FALLBACK = ("#e11d48", "#059669", "#d97706", "#4338ca", "#0369a1", "#a21caf", "#65a30d", "#b91c1c")


def colour(type_name: str) -> str:
    """Returns the CSS colour of findings of type `type_name`."""
    if type_name in _COLOURS:
        return _COLOURS[type_name]
    digest = hashlib.sha1(type_name.encode("utf-8", "surrogatepass")).digest()
    return _FALLBACK[digest[0] % len(_FALLBACK)]


def _plain(v) -> str:
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


def value_text(record) -> str:
    """Returns the resolved value of a result record as a short text ("" when it has none)."""
    nv = getattr(record, "normalized_value", None)
    if nv is not None:
        return f"{_plain(nv)} {getattr(record, 'normalized_unit', '') or ''}".strip()
    res = getattr(record, "resolution", None)
    if isinstance(res, dict):
        parts = [str(res["value"])] if res.get("value") is not None else []
        for key in ("unit", "isoCurrency"):
            if res.get(key):
                parts.append(str(res[key]))
        if parts:
            return " ".join(parts)
        return ", ".join(f"{k}={v}" for k, v in res.items())
    if getattr(record, "dur_start", None) is not None or getattr(record, "dur_end", None) is not None:
        return f"{record.dur_start} – {record.dur_end}"
    for name in ("value", "normalized"):
        v = getattr(record, name, None)
        if v is not None:
            return _plain(v)
    return ""


def unit_text(record) -> str:
    """Returns the unit a record names when it has no resolved value ("" otherwise)."""
    if value_text(record):
        return ""
    unit = getattr(record, "unit", None)
    return str(unit) if unit else ""


class _Finding:
    __slots__ = ("id", "start", "end", "type", "word", "value", "unit", "recognizer")

    def __init__(self, fid, record, recognizer):
        self.id = fid
        self.start = int(record.offset)
        self.end = self.start + max(0, int(record.length))
        self.type = str(record.type_)
        self.word = str(record.word)
        self.value = value_text(record)
        self.unit = unit_text(record)
        self.recognizer = recognizer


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
    esc = html.escape
    for k, (start, end, f, part) in enumerate(pieces):
        while open_ends and open_ends[-1] <= start:
            close = open_ends.pop()
            out.append(esc(text[pos:close]))
            pos = close
            out.append("</span>")
        out.append(esc(text[pos:start]))
        pos = start
        tip = f"{f.type} = {f.value}" if f.value else f"{f.type}, unit {f.unit}" if f.unit else f.type
        out.append(
            f'<span class="f" style="--c:{colour(f.type)};--h:{height[k]}" data-id="{f.id}" data-part="{part}"'
            f' data-type="{esc(f.type)}" title="{esc(tip)}">')
        open_ends.append(end)
    while open_ends:
        close = open_ends.pop()
        out.append(esc(text[pos:close]))
        pos = close
        out.append("</span>")
    out.append(esc(text[pos:]))
    return "".join(out)


def _chips(findings) -> str:
    esc = html.escape
    rows = []
    for f in sorted(findings, key=lambda f: (f.start, -f.end, f.recognizer)):
        rows.append(
            f'<li class="chip" style="--c:{colour(f.type)}" data-id="{f.id}" data-recognizer="{esc(f.recognizer)}"'
            f' data-type="{esc(f.type)}" data-word="{esc(f.word)}" data-offset="{f.start}"'
            f' data-length="{f.end - f.start}" data-value="{esc(f.value)}"'
            f' data-unit="{esc(f.unit)}"><b>{esc(f.word)}</b><i>{esc(f.type)}</i>'
            + (f'<span class="v">{esc(f.value)}</span>' if f.value else
               f'<span class="u">{esc(f.unit)}</span>' if f.unit else "") + "</li>")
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
background:var(--bg);padding:24px 28px;margin:0}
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
.tavin-ner nav{display:flex;flex-wrap:wrap;gap:4px;margin:6px 0 14px}
.tavin-ner nav a{font-size:13px;padding:1px 8px;border-radius:5px;background:#fff;border:1px solid #e5e7eb;
color:var(--ink);text-decoration:none}
.tavin-ner .page{display:none}
.tavin-ner .page:target,.tavin-ner .pages:not(:has(.page:target)) .page:first-child{display:block}
.tavin-ner .empty{color:var(--muted)}
"""


def page(documents, recognizers=DEFAULT_RECOGNIZERS, title="tavin-ner findings", fragment=False) -> "Page":
    """Returns the page of `documents`: (text, {recognizer: records}) pairs, in order."""
    esc = html.escape
    type_counts: dict[str, int] = {}
    blocks = []  # (chars, html) per shown part
    total_findings = 0
    fid = 0
    for number, (text, found) in enumerate(documents, 1):
        findings = []
        for name in recognizers:
            for r in (found or {}).get(name, ()):
                findings.append(_Finding(fid, r, name))
                fid += 1
                type_counts[str(r.type_)] = type_counts.get(str(r.type_), 0) + 1
        total_findings += len(findings)
        for offset, part_text, part in _parts(text, findings, PAGE_CHARS):
            shifted = []
            for f in part:
                g = _Finding.__new__(_Finding)
                for s in _Finding.__slots__:
                    setattr(g, s, getattr(f, s))
                g.start, g.end = f.start - offset, f.end - offset
                shifted.append(g)
            label = f"{number}" if offset == 0 else f"{number}+{offset}"
            body = _highlight(part_text, shifted) if part_text else '<span class="empty">(empty)</span>'
            blocks.append((len(part_text), f'<article class="doc" data-doc="{number}" data-offset="{offset}">'
                                           f'<span class="n">{label}</span><div class="text">{body}</div>'
                                           f'{_chips(part)}</article>'))
    pages, current, chars = [], [], 0
    for size, block in blocks:
        if current and chars + size > PAGE_CHARS:
            pages.append(current)
            current, chars = [], 0
        current.append(block)
        chars += size
    if current or not pages:
        pages.append(current)
    legend = "".join(f'<li style="--c:{colour(t)}">{esc(t)} <em>{n:,}</em></li>'
                     for t, n in sorted(type_counts.items(), key=lambda kv: (-kv[1], kv[0])))
    nav = ""
    if len(pages) > 1:
        nav = "<nav>" + "".join(f'<a href="#tavin-page-{i}">{i}</a>' for i in range(1, len(pages) + 1)) + "</nav>"
    body = "".join(f'<section class="page" id="tavin-page-{i}">{"".join(p)}</section>'
                   for i, p in enumerate(pages, 1))
    content = (f'<div class="tavin-ner"><style>{_CSS}</style><header><h1>{esc(title)}</h1>'
               f'<span class="stats">{len(documents):,} texts · {total_findings:,} findings · '
               f'{esc(", ".join(recognizers))}</span></header><ul class="legend">{legend}</ul>{nav}'
               f'<div class="pages">{body}</div>{nav}</div>')
    if fragment:
        return Page(content)
    return Page(f'<!DOCTYPE html><html lang="zh"><head><meta charset="utf-8"><title>{esc(title)}</title>'
                f'<meta name="viewport" content="width=device-width,initial-scale=1">'
                f'<style>html,body{{margin:0;background:#f4f5f7}}</style></head><body>{content}</body></html>')


class Page(str):
    """An HTML page (a str) that notebooks show in place and that saves itself."""

    def _repr_html_(self) -> str:
        # A notebook cell takes the page's content, not a second document.
        start = self.find("<body>")
        if start < 0:
            return str(self)
        return self[start + len("<body>"):self.rfind("</body>")]

    def save(self, path) -> None:
        with open(path, "w", encoding="utf-8") as f:
            f.write(self)


def render(text_or_texts, recognizers=None, reference=None, threads=None, title="tavin-ner findings") -> Page:
    """Returns the page showing what `recognizers` (one name, a comma-separated
    str or a list of names; default: recognizers.DEFAULT) find in a text or a
    list of texts."""
    texts = [text_or_texts] if isinstance(text_or_texts, str) else list(text_or_texts)
    names = _table.select(recognizers)
    calls = _table.batch_calls(names, threads, reference)
    results = {name: call(texts) for name, call in calls.items()}
    documents = [(t, {name: results[name][i] for name in names}) for i, t in enumerate(texts)]
    return page(documents, names, title=title)
