"""A first run of an installed wheel (scripts/wheel.sh runs it in a new venv).

Imports the package and reads one sentence with each recognizer and each kind
of engine model, among them a full-width digit (ICU's character data), a lunar
holiday (the ERFA ephemeris) and a relative date against a reference, then one
line through the command-line tool. Any difference is a failure.
"""

import json
import subprocess
import sys
import sysconfig
from datetime import datetime
from pathlib import Path

import tavin.nlp.ner as ner
from tavin.nlp.ner import engine as e

REFERENCE = datetime(2026, 12, 19, 9, 0)

numbers = e.NumberRecognizer(e.Culture.Chinese)
units = e.NumberWithUnitRecognizer(e.Culture.Chinese)
dates = e.DateTimeRecognizer(e.Culture.Chinese)

# (what is read, what it gives, what it should give)
CHECKS = [
    ("package exports", ner.__all__, ["QuantityFinder", "NumeralFinder", "MomentFinder", "QuantityCanonizer"]),
    ("QuantityFinder",
     [(r.word, r.offset, r.type_) for r in ner.QuantityFinder().recognize("全长约3.5公里，重2吨左右")],
     [("约3.5公里", 2, "length"), ("2吨左右", 10, "weight")]),
    ("QuantityCanonizer",
     [(r.word, r.normalized_value, r.normalized_unit) for r in ner.QuantityCanonizer().normalize("距离2公里")],
     [("2公里", 2000.0, "米")]),
    ("NumeralFinder",
     [(r.word, r.type_, r.resolution) for r in ner.NumeralFinder().recognize("花了一千二百五十元")],
     [("一千二百五十", "number", {"value": "1250"}),
      ("一千二百五十元", "currency", {"value": "1250", "unit": "Chinese yuan", "isoCurrency": "CNY"})]),
    ("MomentFinder",
     [(r.word, r.type_, r.value) for r in ner.MomentFinder().recognize("下周一和三天", reference=REFERENCE)],
     [("下周一", "date", "2026-12-21"), ("三天", "duration", "259200")]),
    ("ordinal, full-width digit", numbers.get_ordinal_model().parse("第３名")[0].resolution,
     {"value": "3", "offset": "3", "relativeTo": "start"}),
    ("percentage", numbers.get_percentage_model().parse("打八折")[0].resolution, {"value": "80%"}),
    ("number range", numbers.get_number_range_model().parse("大于10小于20的数")[0].resolution, {"value": "(10,20)"}),
    ("temperature", units.get_temperature_model().parse("气温零下5度")[0].resolution, {"value": "-5", "unit": "Degree"}),
    ("age", units.get_age_model().parse("宝宝只有十个月大")[0].resolution, {"value": "10", "unit": "Month"}),
    ("dimension", units.get_dimension_model().parse("如今身高168公分")[0].resolution,
     {"value": "168", "unit": "Centimeter"}),
    ("date with a reference", dates.get_datetime_model().parse("明天", reference=REFERENCE)[0].resolution,
     {"values": [{"timex": "2026-12-20", "type": "date", "value": "2026-12-20"}]}),
    ("lunar holiday", dates.get_datetime_model().parse("2025年中秋", reference=REFERENCE)[0].resolution,
     {"values": [{"timex": "2025-10-06", "type": "date", "value": "2025-10-06"}]}),
]

failed = [(name, got, want) for name, got, want in CHECKS if got != want]
for name, got, want in failed:
    print(f"wheel smoke: {name}: {got!r}, expected {want!r}", file=sys.stderr)

# The command-line tool as installed: one line in, one JSON object out.
tool = Path(sysconfig.get_path("scripts")) / "tavin-ner"
run = subprocess.run([str(tool)], input="他花了一千二百五十元\n", capture_output=True, text=True, timeout=60)
lines = run.stdout.splitlines()
if run.returncode != 0 or len(lines) != 1 or not isinstance(json.loads(lines[0]), dict):
    failed.append(("tavin-ner", run, None))
    print(f"wheel smoke: tavin-ner exited {run.returncode}: {run.stdout!r} {run.stderr!r}", file=sys.stderr)

if failed:
    sys.exit(1)
print(f"wheel smoke: {len(CHECKS) + 1} checks pass")
