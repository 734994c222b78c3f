#!/usr/bin/env python3
"""Our engine beside the two ports of the reference recognizers, sentence by sentence.

    bash bench/run.sh differential                      # the date-time model, both corpora
    bash bench/run.sh differential --models all         # and the number and unit models
    bash bench/run.sh differential --sample 150 --seed 1 --models datetime --sample-out judge.md
    new/.venv/bin/python bench/bench_differential.py --results /tmp/after --against /tmp/before

Runs our DateTimeModel (with `--models numbers` or `all`: the number, ordinal, percentage,
currency, age, temperature and dimension models) over the corpora, and the same models of
the JavaScript port (bench/js_driver.js, installed by bench/setup_js.sh) and of the Python
port (bench/py_port_driver.py in bench/.venv-peers, installed by bench/setup_peers.sh),
each port in a few long-lived processes that are handed the corpus in chunks. Both ports
run as black boxes: only what they return is read. Every date-time model resolves against
the same fixed reference time (`--reference`).

For each sentence the findings of the three sides are compared: the span (text, start,
end) and the value. A date-time value is its type and its list of resolved values (timex,
type, value or start and end, Mod); a number's is the resolved value (numerically: "1.50"
is "1.5"), with the unit and currency code for the unit models. Findings whose spans
overlap, on any side, form one group; a group where the three sides do not hold the same
findings is a disagreement, of one kind:

    ours_only   we find something there, neither port does (a false positive, or both miss)
    miss        both ports find something there, we find nothing
    one_port    one port alone finds something there
    with_one    we and one port find the same there, the other port finds nothing
    span        the sides find overlapping but different spans
    value       the sides find the same span, read to different values

and of one family, from its text (the longest span of the group), by the first rule that
matches (see FAMILY_RULES and number_family for the exact patterns):

    date-time: holidays (named festivals), weekdays (周一, 星期三, 礼拜天), ranges and bounds
    (到, 至, 从, ~, 以来, 以前, 之后, 期间...), durations (a count and a unit of time and
    nothing else, or a duration on any side), demonstratives (那天, 当时, 同年, 此时...),
    clock time and part of day (点, 分, 上午, 晚上...), relative periods (今, 明, 去年, 上个,
    最近, 后...), years and numeric dates (年, 月, 日, 号 with a number, 2020-01-15, 年代,
    世纪, a bare 3- or 4-digit number), seasons (春, 夏, 秋, 冬), other.
    numbers: the model (money, measures, age, temperature, percentages, ordinals,
    numerals), then how the number is written (fraction, decimal, large units 万 亿,
    approximate 几 多 余, digits, Chinese numerals, digits and numerals mixed).

Writes bench/results/differential-<model>.jsonl (one row per sentence where we disagree with
either port: the sentence, the three sides' findings and the disagreeing groups) and a
summary (agreement rates, counts per kind and family, sentences per second of each side)
to stdout and to --json.

`--sample N --seed S` draws N disagreeing sentences from those lists (no new run), ranked
by a hash of the seed and each sentence's place, so that runs of two builds draw the same
sentences where both disagree, and writes a markdown table to judge by hand; `--score
FILE` counts the R (right) and W (wrong) marks of a judged table per side.
`--peers-cache DIR` keeps the ports' results (they depend only on the sentences, the
reference time and the ports' pins) so that a run of another build of ours need not run
them again; `--against DIR` compares with an earlier run's folder: counts before and
after, and differential-changes-<model>.jsonl, the sentences where our findings changed.

Speed: ours is timed in this process, single-threaded, a loop of `parse` over the corpus;
each port process is timed from here per chunk, so its figure includes the pipe and JSON
(small beside a parse), and its processes run side by side, so on a busy machine each is
slower than alone. bench_engine.py times the JavaScript port more carefully.
"""

from __future__ import annotations

import argparse
import datetime
import decimal
import hashlib
import json
import os
import pathlib
import queue
import re
import shutil
import subprocess
import sys
import threading
import time
from collections import Counter, defaultdict
from typing import Any, Callable, Optional

from timing import load_lines

BENCH_DIR = pathlib.Path(__file__).resolve().parent
ROOT = BENCH_DIR.parent
sys.path.insert(0, str(ROOT / "tests" / "peer"))
from pipe_driver import PipeDriver  # noqa: E402

CORPORA = (BENCH_DIR / "corpus" / "sentences.txt", BENCH_DIR / "corpus" / "everyday.txt")
PEER_PYTHON = BENCH_DIR / ".venv-peers" / "bin" / "python"
PY_DRIVER = BENCH_DIR / "py_port_driver.py"
REFERENCE = "2020-01-15T10:00:00"

DATETIME_MODELS = ("DateTimeModel",)
NUMBER_MODELS = ("NumberModel", "OrdinalModel", "PercentModel", "CurrencyModel", "AgeModel",
                 "TemperatureModel", "DimensionModel")
SIDES = ("ours", "js", "py")
KINDS = ("ours_only", "miss", "one_port", "with_one", "span", "value")
CHUNK = 200  # sentences per request to a port process


# ---------------------------------------------------------------- findings and values

def number_text(value: Any) -> Any:
    """Returns a numeric string in one form ("1.50" and "1.5" alike), anything else as it is."""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        value = str(value)
    if isinstance(value, str):
        try:
            d = decimal.Decimal(value)
        except decimal.InvalidOperation:
            return value
        if d.is_finite():
            return format(d.normalize(), "f")
    return value


DATETIME_VALUE_KEYS = ("timex", "type", "value", "start", "end", "Mod")


def finding(model: str, r: dict[str, Any]) -> dict[str, Any]:
    """Returns one result of any side as {"text", "start", "end", "type", "value"}, value comparable."""
    resolution = r.get("resolution") or {}
    type_name = r.get("typeName") or ""
    if model == "DateTimeModel":
        values = []
        for v in resolution.get("values") or []:
            values.append({k: str(v[k]) for k in DATETIME_VALUE_KEYS if v.get(k) is not None})
        values.sort(key=lambda v: json.dumps(v, sort_keys=True))
        value: Any = {"type": type_name.rsplit(".", 1)[-1], "values": values}
    else:
        value = {"value": number_text(resolution.get("value"))}
        for k in ("unit", "isoCurrency"):
            if resolution.get(k) is not None:
                value[k] = resolution[k]
    return {"text": r.get("text"), "start": r.get("start"), "end": r.get("end"), "type": type_name,
            "value": value}


def same(a: dict[str, Any], b: dict[str, Any]) -> bool:
    return (a["start"], a["end"], a["text"], a["value"]) == (b["start"], b["end"], b["text"], b["value"])


def sets_equal(a: list[dict], b: list[dict]) -> bool:
    key = lambda f: json.dumps([f["start"], f["end"], f["text"], f["value"]], sort_keys=True, ensure_ascii=False)
    return sorted(map(key, a)) == sorted(map(key, b))


def groups(sides: dict[str, list[dict]]) -> list[dict[str, list[dict]]]:
    """Returns the findings of the three sides grouped by overlapping spans, in text order."""
    items = [(f["start"], f["end"], side, f) for side in SIDES for f in sides.get(side, [])]
    items.sort(key=lambda t: (t[0], t[1]))
    out: list[dict[str, list[dict]]] = []
    end = -1
    for start, stop, side, f in items:
        if not out or start > end:
            out.append({s: [] for s in SIDES})
            end = stop
        else:
            end = max(end, stop)
        out[-1][side].append(f)
    return out


def kind_of(g: dict[str, list[dict]]) -> Optional[str]:
    """Returns the kind of disagreement of one group, or None when the three sides agree there."""
    o, j, p = g["ours"], g["js"], g["py"]
    if sets_equal(o, j) and sets_equal(o, p):
        return None
    if o and not j and not p:
        return "ours_only"
    if not o and j and p:
        return "miss"
    if not o:
        return "one_port"
    if (not j and sets_equal(o, p)) or (not p and sets_equal(o, j)):
        return "with_one"
    spans = lambda side: {(f["start"], f["end"]) for f in g[side]}
    same_spans = all(spans(side) == spans("ours") for side in SIDES if g[side])
    return "value" if same_spans else "span"


# ---------------------------------------------------------------- families

NUMERAL = "0-9０-９〇零一二三四五六七八九十百千万亿两兩壹贰叁肆伍陆柒捌玖拾佰仟几"
HOLIDAYS = ("春节|元旦|除夕|元宵|清明|端午|中秋|重阳|七夕|圣诞|平安夜|国庆|劳动节|五一|儿童节|教师节|情人节|"
            "母亲节|父亲节|感恩节|复活节|万圣|愚人节|妇女节|青年节|建军节|建党|植树节|腊八|小年|新年|元月|"
            "[^第" + NUMERAL + "]节日?$")
FAMILY_RULES: tuple[tuple[str, str], ...] = (
    ("holidays", HOLIDAYS),
    ("weekdays", r"周[一二三四五六日天末]|星期|礼拜"),
    ("ranges and bounds", r"到|至|从|自|~|〜|～|－|—|–|以来|以前|之前|以后|之后|期间|之间|起|止|截至|截止|前后|"
                          r"[0-9０-９][-/.][0-9０-９]+[-/.~][0-9０-９]"),
    # Decades and centuries name a period, not an amount of time.
    ("years and numeric dates", r"年代|世纪"),
    # Also every group that any side reads as a duration (see datetime_family).
    ("durations", r"^[" + NUMERAL + r"半多余个]+(个|多|余)?(年|个月|月份?|周|星期|天|日|小时|钟头|分钟|秒钟?|季度|刻钟)"
                  r"(半|多|左右|钟)?$"),
    ("demonstratives", r"(那|此|该|当|同|届|其|彼)(一|个)?(天|日|年|月|周|星期|时|刻|晚|夜|期|会儿|阵)|这(一)?(天|日|时|刻|晚|夜|会儿)"),
    ("clock time and part of day", r"[0-9０-９][:：][0-9０-９]|[" + NUMERAL + r"]+[点時时分秒]|上午|下午|早上|早晨|清晨|晚上|"
                                   r"中午|凌晨|傍晚|夜|黎明|白天|午|早|晚|刻|钟|黄昏"),
    ("relative periods", r"今|明|昨|前天|后天|去年|前年|后年|上|下|这|本|近|最近|过去|未来|当前|目前|现在|刚|将来|前|后|内|来|每"),
    ("years and numeric dates", r"[" + NUMERAL + r"]\s*[年月日号]|[0-9０-９]+[-/.][0-9０-９]+|年|月|日|号|^[0-9０-９]{3,4}$"),
    ("seasons", r"春|夏|秋|冬"),
)
_FAMILY_RES = tuple((name, re.compile(pattern)) for name, pattern in FAMILY_RULES)


def datetime_family(g: dict[str, list[dict]]) -> str:
    text = longest_text(g)
    duration = any(f["value"]["type"] == "duration" for side in SIDES for f in g[side])
    for name, pattern in _FAMILY_RES:
        if pattern.search(text) or (name == "durations" and duration):
            return name
    return "other"


MODEL_FAMILY = {"CurrencyModel": "money", "DimensionModel": "measures", "AgeModel": "age",
                "TemperatureModel": "temperature", "PercentModel": "percentages", "OrdinalModel": "ordinals",
                "NumberModel": "numerals"}


def number_family(model: str, g: dict[str, list[dict]]) -> str:
    """Returns "<model family>: <how the number is written>"."""
    text = longest_text(g)
    digits = re.search(r"[0-9０-９]", text)
    chinese = re.search(r"[〇零一二三四五六七八九十百千两兩壹贰叁肆伍陆柒捌玖拾佰仟]", text)
    if re.search(r"分之|/|／", text):
        how = "fraction"
    elif re.search(r"[0-9０-９][.．][0-9０-９]|[" + NUMERAL + r"]点[" + NUMERAL + "]", text):
        how = "decimal"
    elif re.search(r"万|亿|萬|億|千万|百万", text):
        how = "large units"
    elif re.search(r"几|多|余|来|左右|上下|把|数", text):
        how = "approximate"
    elif digits and chinese:
        how = "digits and numerals"
    elif digits:
        how = "digits"
    elif chinese:
        how = "chinese numerals"
    else:
        how = "no numeral"
    return f"{MODEL_FAMILY.get(model, model)}: {how}"


def longest_text(g: dict[str, list[dict]]) -> str:
    texts = [f["text"] or "" for side in SIDES for f in g[side]]
    return max(texts, key=len) if texts else ""


def family_of(model: str, g: dict[str, list[dict]]) -> str:
    return datetime_family(g) if model == "DateTimeModel" else number_family(model, g)


# ---------------------------------------------------------------- the three sides

def run_ours(model: str, sentences: list[str], reference: datetime.datetime) -> tuple[list[list[dict]], float]:
    """Returns our findings for every sentence, and the seconds the loop took."""
    from engines import native_models

    m = native_models()[model]
    plain = lambda r: {"text": r.text, "start": r.start, "end": r.end, "typeName": r.type_name,
                       "resolution": r.resolution}
    t0 = time.perf_counter()
    if model in DATETIME_MODELS:
        raw = [m.parse(s, reference) for s in sentences]
    else:
        raw = [m.parse(s) for s in sentences]
    seconds = time.perf_counter() - t0
    return [[finding(model, plain(r)) for r in rs] for rs in raw], seconds


class PyPort(PipeDriver):
    """One process of the Python port, serving requests over a pipe (bench/py_port_driver.py)."""

    def __init__(self) -> None:
        super().__init__([str(PEER_PYTHON), str(PY_DRIVER)], cwd=BENCH_DIR, close_timeout=60)

    def parse(self, model: str, texts: list[str], reference: str) -> tuple[list[list[dict]], dict[int, str]]:
        reply = self.request({"op": "parse", "model": model, "texts": texts, "reference": reference})
        return reply["results"], {int(k): v for k, v in reply["errors"].items()}

    def info(self) -> dict:
        return self.request({"op": "info"})



class JsPortAdapter:
    """The JavaScript port (tests/peer/js_port.py) with the Python port's call shape."""

    def __init__(self) -> None:
        from js_port import JsPort

        self._port = JsPort()

    def parse(self, model: str, texts: list[str], reference: str) -> tuple[list[list[dict]], dict[int, str]]:
        refs = [reference] * len(texts) if model in DATETIME_MODELS else None
        try:
            return self._port.parse(model, texts, refs), {}
        except RuntimeError:  # one text made the port throw: retry them one by one
            results, errors = [], {}
            for i, t in enumerate(texts):
                try:
                    results.append(self._port.parse(model, [t], refs[:1] if refs else None)[0])
                except RuntimeError as e:
                    results.append([])
                    errors[i] = str(e).splitlines()[0][:200]
            return results, errors

    def info(self) -> dict:
        return self._port.info()

    def close(self) -> None:
        self._port.close()


def run_port(make: Callable[[], Any], processes: int, jobs: list[tuple[str, str, list[str]]], reference: str,
             label: str) -> tuple[dict, dict, dict, dict]:
    """Runs every job (model, corpus, sentences) on `processes` port processes, chunk by chunk.

    Returns (model -> corpus -> the port's results per sentence, model -> corpus -> {index: error},
    model -> busy seconds summed over processes, info of the port).
    """
    work: queue.Queue = queue.Queue()
    for model, corpus, sentences in jobs:
        for at in range(0, len(sentences), CHUNK):
            work.put((model, corpus, at, sentences[at:at + CHUNK]))
    total = work.qsize()
    found: dict = defaultdict(dict)
    errors: dict = defaultdict(lambda: defaultdict(dict))
    busy: dict = defaultdict(float)
    lock = threading.Lock()
    failures: list[BaseException] = []
    info: dict = {}
    done = [0]
    for model, corpus, sentences in jobs:
        found[model][corpus] = [None] * len(sentences)

    def worker(n: int) -> None:
        try:
            port = make()
        except BaseException as e:  # noqa: BLE001 - reported once below
            failures.append(e)
            return
        try:
            if n == 0:
                info.update(port.info())
            while True:
                try:
                    model, corpus, at, texts = work.get_nowait()
                except queue.Empty:
                    return
                t0 = time.perf_counter()
                results, errs = port.parse(model, texts, reference)
                seconds = time.perf_counter() - t0
                with lock:
                    busy[model] += seconds
                    for i, rs in enumerate(results):
                        found[model][corpus][at + i] = rs  # as the port gave them: see finding()
                    for i, e in errs.items():
                        errors[model][corpus][at + i] = e
                    done[0] += 1
                    if done[0] % 20 == 0 or done[0] == total:
                        print(f"  {label}: {done[0]}/{total} chunks", file=sys.stderr, flush=True)
        except BaseException as e:  # noqa: BLE001
            failures.append(e)
        finally:
            port.close()

    threads = [threading.Thread(target=worker, args=(n,), daemon=True) for n in range(processes)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures:
        raise RuntimeError(f"{label}: {failures[0]!r}")
    return found, errors, busy, info


def cache_key(corpora: dict[str, list[str]], reference: str) -> dict:
    """What the ports' findings depend on: the sentences, the reference time and the ports' versions."""
    digest = lambda lines: hashlib.sha256("\n".join(lines).encode("utf-8")).hexdigest()
    versions = {"js": (BENCH_DIR / "package-lock.json").read_text(encoding="utf-8"),
                "py": (BENCH_DIR / "requirements-peers.txt").read_text(encoding="utf-8")}
    return {"reference": reference, "corpora": {c: digest(s) for c, s in corpora.items()},
            "ports": hashlib.sha256(json.dumps(versions, sort_keys=True).encode()).hexdigest()}


def peers_file(folder: pathlib.Path, key: dict) -> pathlib.Path:
    """Returns the cache file of one input (sentences, reference time, pins): one file per input."""
    return folder / (hashlib.sha256(json.dumps(key, sort_keys=True).encode()).hexdigest()[:16] + ".json")


def save_peers(folder: pathlib.Path, key: dict, peers: dict) -> None:
    """Keeps the ports' results as they gave them, so that a change to the comparison still applies;
    the models of an earlier run of the same input are kept beside this run's."""
    path = peers_file(folder, key)
    data = json.loads(path.read_text(encoding="utf-8")) if path.exists() else {}
    if data.get("format") != 2 or data.get("key") != key:
        data = {"format": 2, "key": key, "sides": {}}
    for side, (found, errors, busy, info) in peers.items():
        d = data["sides"].setdefault(side, {"found": {}, "errors": {}, "busy": {}, "info": {}})
        d["found"].update(found)
        d["errors"].update(errors)
        d["busy"].update(busy)
        d["info"] = info
    folder.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False))


def load_peers(folder: pathlib.Path, key: dict, models: list[str], sides: list[str]) -> Optional[dict]:
    """Returns the ports' saved results when they were made from the same input and cover the run."""
    path = peers_file(folder, key)
    if not path.exists():
        return None
    data = json.loads(path.read_text(encoding="utf-8"))
    if data.get("format") != 2 or data.get("key") != key or any(s not in data["sides"] for s in sides):
        return None
    out = {}
    for side in sides:
        d = data["sides"][side]
        if any(m not in d["found"] or set(d["found"][m]) != set(key["corpora"]) for m in models):
            return None
        errors = {m: {c: {int(i): e for i, e in errs.items()} for c, errs in by.items()}
                  for m, by in d["errors"].items()}
        out[side] = ({m: d["found"][m] for m in models}, {m: errors.get(m, {}) for m in models},
                     {m: d["busy"][m] for m in models if m in d["busy"]}, d["info"])
    return out


# ---------------------------------------------------------------- comparing

def compare(model: str, corpus: str, sentences: list[str], sides: dict[str, list[list[dict]]],
            errors: dict[str, dict[int, str]]) -> tuple[list[dict], dict]:
    """Returns (rows of the sentences where we disagree with either port, counts)."""
    rows = []
    counts: dict[str, Any] = {"sentences": len(sentences), "found": Counter(), "active": 0,
                              "agree": Counter(), "agree_active": Counter(), "kinds": Counter(),
                              "families": defaultdict(Counter), "findings_confirmed": Counter(),
                              "port_errors": {s: len(errors.get(s, {})) for s in ("js", "py")}}
    for i, sentence in enumerate(sentences):
        per = {s: sides[s][i] or [] for s in SIDES}
        for s in SIDES:
            counts["found"][s] += len(per[s])
        active = any(per[s] for s in SIDES)
        counts["active"] += active
        pairs = {"ours=js": sets_equal(per["ours"], per["js"]), "ours=py": sets_equal(per["ours"], per["py"]),
                 "js=py": sets_equal(per["js"], per["py"])}
        pairs["all"] = pairs["ours=js"] and pairs["ours=py"]
        for k, v in pairs.items():
            counts["agree"][k] += v
            if active:
                counts["agree_active"][k] += v
        for f in per["ours"]:
            counts["findings_confirmed"]["by js"] += any(same(f, g) for g in per["js"])
            counts["findings_confirmed"]["by py"] += any(same(f, g) for g in per["py"])
            counts["findings_confirmed"]["by both"] += any(same(f, g) for g in per["js"]) and any(
                same(f, g) for g in per["py"])
        if pairs["all"]:
            continue
        disagreeing = []
        for g in groups(per):
            kind = kind_of(g)
            if kind is None:
                continue
            family = family_of(model, g)
            counts["kinds"][kind] += 1
            counts["families"][family][kind] += 1
            disagreeing.append({"kind": kind, "family": family, "text": longest_text(g), **g})
        if not disagreeing:  # the same findings in another order
            continue
        row = {"model": model, "corpus": corpus, "index": i, "sentence": sentence,
               "agree_js": pairs["ours=js"], "agree_py": pairs["ours=py"],
               "ours": per["ours"], "js": per["js"], "py": per["py"], "groups": disagreeing}
        errs = {s: errors[s][i] for s in ("js", "py") if i in errors.get(s, {})}
        if errs:
            row["port_errors"] = errs
        rows.append(row)
    return rows, counts


def merge_counts(parts: list[dict]) -> dict:
    out: dict[str, Any] = {"sentences": 0, "active": 0, "found": Counter(), "agree": Counter(),
                           "agree_active": Counter(), "kinds": Counter(), "families": defaultdict(Counter),
                           "findings_confirmed": Counter(), "port_errors": Counter()}
    for c in parts:
        out["sentences"] += c["sentences"]
        out["active"] += c["active"]
        for k in ("found", "agree", "agree_active", "kinds", "findings_confirmed", "port_errors"):
            out[k].update(c[k])
        for fam, kinds in c["families"].items():
            out["families"][fam].update(kinds)
    return out


def print_summary(model: str, per_corpus: dict[str, dict], total: dict, speed: dict) -> None:
    print(f"\n== {model}")
    print(f"{'corpus':<12}{'sentences':>10}{'active':>8}{'ours':>7}{'js':>7}{'py':>7}"
          f"{'=js%':>7}{'=py%':>7}{'js=py%':>8}{'all%':>7}   (agreement over active sentences)")
    for corpus, c in list(per_corpus.items()) + [("total", total)]:
        a = max(c["active"], 1)
        print(f"{corpus:<12}{c['sentences']:>10}{c['active']:>8}{c['found']['ours']:>7}{c['found']['js']:>7}"
              f"{c['found']['py']:>7}{100 * c['agree_active']['ours=js'] / a:>7.1f}"
              f"{100 * c['agree_active']['ours=py'] / a:>7.1f}{100 * c['agree_active']['js=py'] / a:>8.1f}"
              f"{100 * c['agree_active']['all'] / a:>7.1f}")
    ours = max(total["found"]["ours"], 1)
    fc = total["findings_confirmed"]
    print(f"our findings confirmed: by js {100 * fc['by js'] / ours:.1f}%, by py {100 * fc['by py'] / ours:.1f}%,"
          f" by both {100 * fc['by both'] / ours:.1f}%; port errors {dict(total['port_errors'])}")
    print(f"disagreeing groups: " + ", ".join(f"{k} {total['kinds'][k]}" for k in KINDS))
    print(f"{'family':<34}" + "".join(f"{k:>10}" for k in KINDS) + f"{'total':>8}")
    for fam, kinds in sorted(total["families"].items(), key=lambda kv: -sum(kv[1].values())):
        print(f"{fam:<34}" + "".join(f"{kinds[k]:>10}" for k in KINDS) + f"{sum(kinds.values()):>8}")
    print("sentences/s: " + ", ".join(f"{side} {v:,.0f}" for side, v in speed.items()))


def jsonable(c: dict) -> dict:
    return json.loads(json.dumps(c, default=dict))


def compare_runs(before_dir: pathlib.Path, after_dir: pathlib.Path, models: list[str], after: dict
                 ) -> list[pathlib.Path]:
    """Prints what changed from an earlier run (same corpora and ports) to this one, per model.

    A sentence missing from a list is one where we agreed with both ports, so our findings
    there equal theirs: every sentence's findings before and after are known. Writes
    differential-changes-<model>.jsonl: each sentence whose findings of ours changed, with
    "fixed" (we now agree with both ports), "broken" (we agreed before, not now) or "changed".
    """
    before = json.loads((before_dir / "differential.json").read_text(encoding="utf-8"))
    written = []
    for model in models:
        if model not in before.get("models", {}):
            print(f"\n{model}: not in {before_dir}")
            continue
        def rows_of(folder: pathlib.Path) -> dict:
            path = folder / f"differential-{model}.jsonl"
            with open(path, encoding="utf-8") as f:
                return {(r["corpus"], r["index"]): r for r in map(json.loads, filter(str.strip, f))}
        was, now = rows_of(before_dir), rows_of(after_dir)
        changes = []
        for k in sorted(set(was) | set(now)):
            a, b = was.get(k), now.get(k)
            ours_a = a["ours"] if a else b["js"]
            ours_b = b["ours"] if b else a["js"]
            if sets_equal(ours_a, ours_b):
                continue
            status = "fixed" if not b else "broken" if not a else "changed"
            r = b or a
            changes.append({"model": model, "corpus": k[0], "index": k[1], "sentence": r["sentence"], "status": status,
                            "ours_before": ours_a, "ours_after": ours_b, "js": r["js"], "py": r["py"]})
        path = after_dir / f"differential-changes-{model}.jsonl"
        with open(path, "w", encoding="utf-8") as out:
            for c in changes:
                out.write(json.dumps(c, ensure_ascii=False) + "\n")
        written.append(path)
        tb, ta = before["models"][model]["total"], after["models"][model]["total"]
        pct = lambda t, k: 100 * t["agree_active"].get(k, 0) / max(t["active"], 1)
        print(f"\n== {model}: before {before_dir} -> after")
        print(f"{'':<34}{'before':>10}{'after':>10}")
        for label, f in (("disagreeing sentences", lambda t: t["disagreeing_sentences"]),
                         ("our findings", lambda t: t["found"].get("ours", 0)),
                         ("agree with js % (active)", lambda t: f"{pct(t, 'ours=js'):.1f}"),
                         ("agree with py % (active)", lambda t: f"{pct(t, 'ours=py'):.1f}"),
                         ("agree with both % (active)", lambda t: f"{pct(t, 'all'):.1f}")):
            print(f"{label:<34}{f(tb):>10}{f(ta):>10}")
        for k in KINDS:
            print(f"{'groups ' + k:<34}{tb['kinds'].get(k, 0):>10}{ta['kinds'].get(k, 0):>10}")
        print(f"{'family (groups before -> after)':<34}" + "".join(f"{k:>14}" for k in KINDS))
        for fam in sorted(set(tb["families"]) | set(ta["families"]),
                          key=lambda f: -sum(ta["families"].get(f, {}).values())):
            b_, a_ = tb["families"].get(fam, {}), ta["families"].get(fam, {})
            print(f"{fam:<34}" + "".join(f"{str(b_.get(k, 0)) + '->' + str(a_.get(k, 0)):>14}" for k in KINDS))
        counts = Counter(c["status"] for c in changes)
        print(f"sentences where our findings changed: {len(changes)} (fixed {counts['fixed']}, "
              f"broken {counts['broken']}, changed {counts['changed']}); listed in {path}")
        after["models"][model]["against"] = {"before": str(before_dir), "changes": dict(counts)}
    return written


# ---------------------------------------------------------------- judging sample

def show_finding(model: str, f: dict) -> str:
    v = f["value"]
    if model == "DateTimeModel":
        vals = []
        for x in v["values"]:
            shown = x.get("timex", "")
            if "value" in x:
                shown += f" ={x['value']}"
            elif "start" in x or "end" in x:
                shown += f" [{x.get('start', '')}..{x.get('end', '')})"
            if "Mod" in x:
                shown += f" {x['Mod']}"
            vals.append(shown)
        body = f"{v['type']} " + " / ".join(vals)
    else:
        body = f"{v.get('value')}" + "".join(f" {v[k]}" for k in ("unit", "isoCurrency") if k in v)
    return f"「{f['text']}」{f['start']}-{f['end']} {body}".replace("|", "\\|")


def draw(paths: list[pathlib.Path], n: int, seed: int) -> tuple[list[dict], list[dict]]:
    """Returns every row of the listed JSONL files and the N of them the seed draws."""
    rows = []
    for p in paths:
        with open(p, encoding="utf-8") as f:
            rows.extend(json.loads(line) for line in f if line.strip())
    # Each sentence's place in the draw depends only on the seed and where the sentence is,
    # so two runs (before and after a change) draw the same sentences wherever both disagree:
    # their samples pair up, and only the sentences whose findings changed need judging again.
    rank = lambda r: hashlib.sha256(f"{seed}:{r['model']}:{r['corpus']}:{r['index']}".encode()).hexdigest()
    return rows, sorted(rows, key=rank)[:n]


def write_sample(paths: list[pathlib.Path], n: int, seed: int, out: pathlib.Path, title: str) -> int:
    rows, picked = draw(paths, n, seed)
    lines = [f"# {title}", "",
             f"{len(picked)} of {len(rows)} disagreeing sentences, drawn by hash with seed {seed}, from "
             + ", ".join(p.name for p in paths) + ". Only the disagreeing groups are shown.", "",
             "| # | model | corpus:line | sentence | kind / family | ours | js | py | ours ok | js ok | py ok | note |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for k, r in enumerate(picked, 1):
        model = r["model"]
        cells = {s: "<br>".join(show_finding(model, f) for g in r["groups"] for f in g[s]) or "—" for s in SIDES}
        kinds = "<br>".join(f"{g['kind']} / {g['family']}" for g in r["groups"])
        sentence = r["sentence"].replace("|", "\\|")
        lines.append(f"| {k} | {model.removesuffix('Model')} | {r['corpus']}:{r['index'] + 1} | {sentence} | {kinds} | "
                     f"{cells['ours']} | {cells['js']} | {cells['py']} |  |  |  |  |")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"sample of {len(picked)} of {len(rows)} sentences (seed {seed}) written to {out}")
    return 0


def write_change_sample(paths: list[pathlib.Path], n: int, seed: int, out: pathlib.Path, title: str) -> int:
    """Writes a table of N sentences where our findings changed (differential-changes lists), to judge
    whether the change made them better (+), worse (-) or neither (=): only the findings that
    changed are shown, with the ports' findings over the same text."""
    rows, picked = draw(paths, n, seed)
    lines = [f"# {title}", "",
             f"{len(picked)} of {len(rows)} sentences where our findings changed, drawn by hash with seed {seed}, "
             "from " + ", ".join(p.name for p in paths) + ".", "",
             "| # | model | corpus:line | sentence | status | ours before | ours after | js | py | verdict | note |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for k, r in enumerate(picked, 1):
        model = r["model"]
        before = [f for f in r["ours_before"] if not any(same(f, g) for g in r["ours_after"])]
        after = [f for f in r["ours_after"] if not any(same(f, g) for g in r["ours_before"])]
        changed = before + after
        near = lambda f: any(f["start"] <= c["end"] and c["start"] <= f["end"] for c in changed)
        cell = lambda fs: "<br>".join(show_finding(model, f) for f in fs) or "—"
        sentence = r["sentence"].replace("|", "\\|")
        lines.append(f"| {k} | {model.removesuffix('Model')} | {r['corpus']}:{r['index'] + 1} | {sentence} | "
                     f"{r['status']} | {cell(before)} | {cell(after)} | {cell([f for f in r['js'] if near(f)])} | "
                     f"{cell([f for f in r['py'] if near(f)])} |  |  |")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"sample of {len(picked)} of {len(rows)} changed sentences (seed {seed}) written to {out}")
    return 0


def score_sample(path: pathlib.Path) -> int:
    """Prints per side the judged counts of a filled sample table: right, wrong, precision.

    A cell counts as right when it starts with "R" (or ✓), wrong with "W" (or ✗). Precision
    is right over judged among the sentences where the side shows a finding; accuracy is
    right over all judged sentences (a side that finds nothing is right when nothing is there).
    """
    judged = {s: Counter() for s in SIDES}
    verdicts: Counter = Counter()
    header: list[str] = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.startswith("|"):
            continue
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        if not header:
            header = cells
            continue
        if set("".join(cells)) <= set("-: "):
            continue
        row = dict(zip(header, cells))
        if "verdict" in row:
            verdicts[row["verdict"][:1]] += 1
        for s in SIDES:
            mark = row.get(f"{s} ok", "")[:1].upper()
            if mark not in ("R", "W", "✓", "✗"):
                continue
            right = mark in ("R", "✓")
            found = row.get(s, "—") != "—"
            judged[s]["right" if right else "wrong"] += 1
            if found:
                judged[s]["found right" if right else "found wrong"] += 1
    if "verdict" in header:
        print(f"changes judged {sum(verdicts[k] for k in '+-=')}: better (+) {verdicts['+']}, "
              f"worse (-) {verdicts['-']}, neither (=) {verdicts['=']}")
        return 0
    print(f"{'side':<6}{'judged':>8}{'right':>7}{'wrong':>7}{'accuracy':>10}{'found':>7}{'precision':>11}")
    for s in SIDES:
        c = judged[s]
        n, found = c["right"] + c["wrong"], c["found right"] + c["found wrong"]
        print(f"{s:<6}{n:>8}{c['right']:>7}{c['wrong']:>7}{100 * c['right'] / max(n, 1):>9.1f}%"
              f"{found:>7}{100 * c['found right'] / max(found, 1):>10.1f}%")
    return 0


# ---------------------------------------------------------------- main

def model_list(names: str) -> list[str]:
    out: list[str] = []
    for part in names.split(","):
        part = part.strip()
        if part == "datetime":
            out += DATETIME_MODELS
        elif part == "numbers":
            out += NUMBER_MODELS
        elif part == "all":
            out += DATETIME_MODELS + NUMBER_MODELS
        elif part in DATETIME_MODELS + NUMBER_MODELS:
            out.append(part)
        else:
            raise SystemExit(f"unknown model {part!r}: datetime, numbers, all or a model name")
    return list(dict.fromkeys(out))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--models", default="datetime",
                        help="datetime (default), numbers, all, or model names, comma-separated")
    parser.add_argument("--corpus", type=pathlib.Path, action="append",
                        help="a sentence file (repeatable; default: the corpora that exist)")
    parser.add_argument("--limit", type=int, help="only the first N sentences of each corpus")
    parser.add_argument("--reference", default=REFERENCE, help=f"reference time of every side (default {REFERENCE})")
    parser.add_argument("--js-processes", type=int, default=3)
    parser.add_argument("--py-processes", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)))
    parser.add_argument("--no-js", action="store_true", help="leave the JavaScript port out")
    parser.add_argument("--no-py", action="store_true", help="leave the Python port out")
    parser.add_argument("--results", type=pathlib.Path, default=BENCH_DIR / "results",
                        help="folder of the differential-<model>.jsonl lists")
    parser.add_argument("--copy-to", type=pathlib.Path, help="also copy the lists and the summary to this folder")
    parser.add_argument("--json", type=pathlib.Path, help="write the summary here (default <results>/differential.json)")
    parser.add_argument("--sample", type=int, help="draw N disagreeing sentences from the saved lists (no run)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sample-out", type=pathlib.Path, help="markdown file of the sample")
    parser.add_argument("--changes", action="store_true",
                        help="with --sample: draw from the differential-changes lists of an --against run")
    parser.add_argument("--peers-cache", type=pathlib.Path, default=BENCH_DIR / "results" / "peers-cache",
                        help="keep the ports' results in this folder and read them from it when the corpora, "
                             "the reference time and the ports' pins are the same (the ports are deterministic; "
                             "default %(default)s)")
    parser.add_argument("--fresh-peers", action="store_true", help="run the ports even when the cache would do")
    parser.add_argument("--against", type=pathlib.Path,
                        help="a folder of an earlier run's lists and summary: print what changed since")
    parser.add_argument("--score", type=pathlib.Path, help="count the marks of a judged sample table (no run)")
    args = parser.parse_args()
    models = model_list(args.models)
    if args.score:
        return score_sample(args.score)

    if args.sample and args.changes:
        paths = [args.results / f"differential-changes-{m}.jsonl" for m in models]
        paths = [p for p in paths if p.exists() and p.stat().st_size]
        if not paths:
            raise SystemExit(f"no differential-changes lists in {args.results}: run with --against first")
        out = args.sample_out or args.results / f"differential-changes-sample-{args.seed}.md"
        return write_change_sample(paths, args.sample, args.seed, out, f"Changes to judge: {', '.join(models)}")
    if args.sample:
        paths = [args.results / f"differential-{m}.jsonl" for m in models]
        missing = [p for p in paths if not p.exists()]
        if missing:
            raise SystemExit(f"no saved list {missing[0]}: run without --sample first")
        out = args.sample_out or args.results / f"differential-sample-{args.seed}.md"
        return write_sample(paths, args.sample, args.seed, out,
                            f"Disagreements to judge: {', '.join(models)}")

    reference = datetime.datetime.fromisoformat(args.reference)
    paths = args.corpus or [p for p in CORPORA if p.exists()]
    corpora = {p.stem: load_lines(p, args.limit) for p in paths}
    print(f"reference time {reference.isoformat()}; " + ", ".join(f"{len(s)} sentences of {n}" for n, s in corpora.items()))
    jobs = [(m, c, s) for m in models for c, s in corpora.items()]
    n_sentences = sum(len(s) for s in corpora.values())

    ours: dict = defaultdict(dict)
    speed: dict = defaultdict(dict)
    for model in models:
        seconds = 0.0
        for corpus, sentences in corpora.items():
            ours[model][corpus], s = run_ours(model, sentences, reference)
            seconds += s
        speed[model]["ours"] = n_sentences / seconds
        print(f"  ours: {model} {seconds:.2f} s", file=sys.stderr, flush=True)

    peers: dict[str, tuple] = {}
    infos: dict[str, dict] = {}
    empty = ({m: {c: [[] for _ in s] for c, s in corpora.items()} for m in models}, {}, {}, {})
    wanted = [side for side, off in (("js", args.no_js), ("py", args.no_py)) if not off]
    key = cache_key(corpora, args.reference)
    cached = None if args.fresh_peers else load_peers(args.peers_cache, key, models, wanted)
    if cached:
        peers.update(cached)
        print(f"  ports' results read from {peers_file(args.peers_cache, key)}", file=sys.stderr, flush=True)
    else:
        runners = []
        if "js" in wanted:
            runners.append(("js", JsPortAdapter, args.js_processes))
        if "py" in wanted:
            if not PEER_PYTHON.exists():
                subprocess.run(["bash", str(BENCH_DIR / "setup_peers.sh")], check=True)
            runners.append(("py", PyPort, args.py_processes))
        threads = []
        failures: dict[str, BaseException] = {}

        def run(side: str, make: Any, processes: int) -> None:
            t0 = time.perf_counter()
            try:
                peers[side] = run_port(make, processes, jobs, args.reference, side)
            except BaseException as e:  # noqa: BLE001
                failures[side] = e
            print(f"  {side}: {time.perf_counter() - t0:.1f} s on {processes} processes", file=sys.stderr, flush=True)

        for side, make, processes in runners:
            threads.append(threading.Thread(target=run, args=(side, make, processes)))
            threads[-1].start()
        for t in threads:
            t.join()
        if failures:
            for side, e in failures.items():
                print(f"{side} port failed: {e}", file=sys.stderr)
            return 1
        save_peers(args.peers_cache, key, peers)
    for side in ("js", "py"):
        if side not in peers:
            peers[side] = empty
        found, errors, busy, info = peers[side]
        infos[side] = info
        for model in models:
            if busy.get(model):
                speed[model][side] = n_sentences / busy[model]

    args.results.mkdir(parents=True, exist_ok=True)
    summary: dict[str, Any] = {"reference": args.reference, "corpora": {c: len(s) for c, s in corpora.items()},
                               "ports": infos, "families": list(dict.fromkeys(name for name, _ in FAMILY_RULES)),
                               "models": {}}
    written = []
    for model in models:
        per_corpus = {}
        path = args.results / f"differential-{model}.jsonl"
        with open(path, "w", encoding="utf-8") as out:
            for corpus, sentences in corpora.items():
                sides = {"ours": ours[model][corpus]}
                for side in ("js", "py"):
                    sides[side] = [[finding(model, r) for r in rs] for rs in peers[side][0][model][corpus]]
                errors = {s: peers[s][1].get(model, {}).get(corpus, {}) for s in ("js", "py")}
                rows, counts = compare(model, corpus, sentences, sides, errors)
                counts["disagreeing_sentences"] = len(rows)
                for row in rows:
                    out.write(json.dumps(row, ensure_ascii=False) + "\n")
                per_corpus[corpus] = counts
        written.append(path)
        total = merge_counts(list(per_corpus.values()))
        total["disagreeing_sentences"] = sum(c["disagreeing_sentences"] for c in per_corpus.values())
        print_summary(model, per_corpus, total, speed[model])
        print(f"{total['disagreeing_sentences']} disagreeing sentences listed in {path}")
        summary["models"][model] = {"corpora": jsonable(per_corpus), "total": jsonable(total),
                                    "sentences_per_second": speed[model]}
    if args.against:
        written += compare_runs(args.against, args.results, models, summary)
    json_path = args.json or args.results / "differential.json"
    json_path.write_text(json.dumps(summary, ensure_ascii=False, indent=1))
    written.append(json_path)
    if args.copy_to:
        args.copy_to.mkdir(parents=True, exist_ok=True)
        for p in written:
            shutil.copy(p, args.copy_to / p.name)
        print(f"copied {len(written)} files to {args.copy_to}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
