"""The command-line tool, run as a separate process: tavin-ner and
python -m tavin.nlp.ner. Bad input loses nothing: every input line gets one
output object, in order, a bad line an error object and a report on stderr."""
import datetime
import json
import os
import pathlib
import subprocess
import sys

import pytest

from tavin.nlp.ner import entities

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "sentences.txt"
SCRIPT = pathlib.Path(sys.executable).with_name("tavin-ner")
# Far from the day the tests run, so that a reference lost on the way (and
# "now" taken instead) shows in the resolved dates.
REF = "2020-01-15"


def run(*args, stdin=b"", module=True):
    command = [sys.executable, "-m", "tavin.nlp.ner"] if module else [str(SCRIPT)]
    return subprocess.run(command + list(args), input=stdin, capture_output=True, timeout=120)


def objects(stdout: bytes):
    text = stdout.decode("utf-8")  # strict: the output is always valid UTF-8
    return [json.loads(line) for line in text.splitlines()]


def test_recognizers_one_object_per_line_their_records_under_the_key():
    p = run(str(SAMPLE), "--recognizers", "quantities,numerals")
    assert p.returncode == 0, p.stderr
    lines = SAMPLE.read_text(encoding="utf-8").splitlines()
    out = objects(p.stdout)
    assert [o["line"] for o in out] == list(range(1, len(lines) + 1))
    assert [(o["file"], o["text"]) for o in out] == [(str(SAMPLE), text) for text in lines]
    assert all(set(o) == {"file", "line", "text", "entities"} for o in out)
    assert all(set(o["entities"]) == {"quantities", "numerals"} for o in out)
    assert b"8 lines (0 failed)" in p.stderr


def test_findings_carry_every_field_of_their_records():
    p = run("--recognizers", "quantities,numerals,measures", stdin="长5米，重3公斤，花了一千二百五十元\n".encode())
    assert p.returncode == 0, p.stderr
    (o,) = objects(p.stdout)
    o = o["entities"]
    assert o["quantities"] == [
        {"word": "5米", "offset": 1, "length": 2, "type": "length", "unit": "米",
         "normalized_value": 5.0, "normalized_unit": "米"},
        {"word": "3公斤", "offset": 5, "length": 3, "type": "weight", "unit": "公斤",
         "normalized_value": 3.0, "normalized_unit": "千克"},
        {"word": "一千二百五十元", "offset": 11, "length": 7, "type": "currency", "unit": "",
         "normalized_value": None, "normalized_unit": None},
    ]
    assert o["measures"] == [
        {"word": "5米", "offset": 1, "length": 2, "type": "length", "unit": "米", "normalized": "5米"},
        {"word": "3公斤", "offset": 5, "length": 3, "type": "weight", "unit": "公斤", "normalized": "3公斤"},
        {"word": "一千二百五十元", "offset": 11, "length": 7, "type": "currency", "unit": "", "normalized": "1250"},
    ]
    assert o["numerals"] == [
        {"word": "5", "offset": 1, "length": 1, "type": "number", "resolution": {"value": "5"}},
        {"word": "3", "offset": 5, "length": 1, "type": "number", "resolution": {"value": "3"}},
        {"word": "一千二百五十", "offset": 11, "length": 6, "type": "number", "resolution": {"value": "1250"}},
        {"word": "一千二百五十元", "offset": 11, "length": 7, "type": "currency",
         "resolution": {"value": "1250", "unit": "Chinese yuan", "isoCurrency": "CNY"}},
    ]


def test_progress_bar_only_on_a_terminal():
    import fcntl
    import pty
    import struct
    import termios

    quiet = run(str(SAMPLE), "--recognizers", "quantities")
    assert quiet.stderr.decode().startswith("tavin-ner: 8 lines")   # a pipe: the summary alone
    primary, secondary = pty.openpty()
    fcntl.ioctl(secondary, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 100, 0, 0))  # a new pty is 0 wide
    try:
        p = subprocess.run([sys.executable, "-m", "tavin.nlp.ner", str(SAMPLE), "--recognizers", "quantities"],
                           stdout=subprocess.PIPE, stderr=secondary, timeout=120)
        os.close(secondary)
        secondary = None
        seen = b""
        while True:
            try:
                chunk = os.read(primary, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
    finally:
        os.close(primary)
        if secondary is not None:
            os.close(secondary)
    assert p.returncode == 0
    assert b"tavin-ner: 8 lines" in seen
    assert b"B/s" in seen   # the bar's rate, in bytes of input per second


def test_console_script_is_the_same_program():
    assert SCRIPT.exists()
    a = run(str(SAMPLE), "--quiet", module=False)
    b = run(str(SAMPLE), "--quiet")
    assert (a.returncode, a.stdout, a.stderr) == (b.returncode, b.stdout, b"")


def as_dicts(found):
    out = []
    for e in found:
        d = {"kind": e.kind, "text": e.text, "offset": e.offset, "length": e.length, "value": e.value}
        out.append(d)
    return out


def test_entities_by_default_one_object_per_line():
    p = run(str(SAMPLE), "--reference", REF)
    assert p.returncode == 0, p.stderr
    lines = SAMPLE.read_text(encoding="utf-8").splitlines()
    out = objects(p.stdout)
    assert [(o["file"], o["line"], o["text"]) for o in out] == [(str(SAMPLE), i, t) for i, t in enumerate(lines, 1)]
    assert all(set(o) == {"file", "line", "text", "entities"} for o in out)
    # The core's serialiser writes what the Python records hold.
    ref = datetime.datetime(2020, 1, 15)
    assert [o["entities"] for o in out] == [as_dicts(entities(t, reference=ref)) for t in lines]
    assert out[2]["entities"][0] == {"kind": "money", "text": "一千二百五十元", "offset": 3, "length": 7,
                                     "value": {"value": "1250", "float": 1250.0, "unit": "CNY", "approx": False}}
    assert b"8 lines (0 failed)" in p.stderr and b"money" in p.stderr


@pytest.mark.parametrize("reference, tomorrow, this_year", [
    ("2020-01-15", "2020-01-16T15:00:00", "2020"),
    ("2020-01-15T10:30", "2020-01-16T15:00:00", "2020"),
    ("2020-01-15T23:59:59", "2020-01-16T15:00:00", "2020"),
    ("2020-01-15 10:30", "2020-01-16T15:00:00", "2020"),
    ("1999-12-31", "2000-01-01T15:00:00", "1999"),
])
def test_reference_date_or_date_and_time_resolves_relative_dates(reference, tomorrow, this_year):
    p = run("--reference", reference, stdin="明天下午3点，今年\n".encode())
    assert p.returncode == 0, p.stderr
    (o,) = objects(p.stdout)
    values = [e["value"] for e in o["entities"]]
    assert values[0]["value"] == tomorrow
    assert values[1]["timex"] == this_year


@pytest.mark.parametrize("reference", ["2020-01", "2020-13-01", "15.01.2020", "2020-01-15T25:00", "tomorrow"])
def test_bad_reference_is_a_usage_error(reference):
    p = run("--reference", reference)
    assert p.returncode == 2 and "YYYY-MM-DD" in p.stderr.decode()


def test_reference_field_gives_each_line_its_own_now():
    stdin = "\n".join([
        '{"id": 1, "text": "去年和明天", "date": "2019-06-01"}',
        '{"id": 2, "text": "去年和明天", "date": "2010-03-04T08:00:00+08:00"}',
        '{"id": 3, "text": "去年", "date": "yesterday"}',   # not a date
        '{"id": 4, "text": "去年", "date": 20190601}',      # not a string
        '{"id": 5, "text": "去年"}',                        # no reference field
    ]).encode() + b"\n"
    p = run("--field", "text", "--reference-field", "date", "--reference", REF, stdin=stdin)
    assert p.returncode == 1
    out = objects(p.stdout)
    assert [e["value"]["timex"] for e in out[0]["entities"]] == ["2018", "2019-06-02"]
    assert [e["value"]["timex"] for e in out[1]["entities"]] == ["2009", "2010-03-05"]
    assert [("error" in o) for o in out] == [False, False, True, True, True]
    assert "'date'" in out[2]["error"] and out[4]["error"] == "no field 'date'"
    assert "5 lines (3 failed)" in p.stderr.decode()
    assert run("--reference-field", "date").returncode == 2  # plain text has no fields


def test_json_lines_input_object_as_written_with_one_key_added():
    line = '{"z": 1.10, "text": "花了15元", "a": {"b": [1, 2]}, "file": "mine", "line": 9}'
    p = run("--field", "text", stdin=line.encode() + b"\n")
    assert p.returncode == 0, p.stderr
    out = p.stdout.decode()
    # Every byte of the object kept (1.10 is not rewritten as 1.1), fields named
    # file and line are the input's own.
    assert out.startswith(line[:-1] + ', "entities": [')
    (o,) = objects(p.stdout)
    assert [e["text"] for e in o["entities"]] == ["15元"] and (o["file"], o["line"]) == ("mine", 9)
    other = objects(run("--field", "text", "--output-key", "found", stdin=b'{"text": "15\xe5\x85\x83", "entities": 3}\n').stdout)
    assert other[0]["entities"] == 3 and other[0]["found"][0]["kind"] == "money"


# Every bad line: an error object with the line kept, a report on stderr, status 1.
BAD_JSON_LINES = [
    ('{"id": 2, "text": ', "invalid JSON"),                    # cut short
    ('[1, 2]', "not an object"),
    ('{"id": 4}', "no field 'text'"),
    ('{"id": 5, "text": 5}', "not a string"),
    ('{"text": "x", "n": NaN}', "NaN is not JSON"),
    ('{"text": "x", "n": Infinity}', "Infinity is not JSON"),
    ('{"text": "x", "n": -Infinity}', "-Infinity is not JSON"),
    ('{"text": "x", "entities": []}', "the input has a field 'entities'"),
    ('{"text": "x", "deep": ' + "[" * 100_000 + "]" * 100_000 + "}", "invalid JSON: nested too deeply"),
]


def test_json_lines_bad_lines_are_error_objects_and_the_rest_goes_on():
    good = '{"id": 1, "text": "长5米"}'
    lines = [good] + [b for b, _ in BAD_JSON_LINES] + ['{"text": "\\ud800重3吨"}', good]
    p = run("--field", "text", stdin="\n".join(lines).encode() + b"\n")
    assert p.returncode == 1
    out = objects(p.stdout)
    assert len(out) == len(lines)
    assert out[0]["entities"][0]["text"] == "5米" and out[-1] == out[0]
    for o, (line, message) in zip(out[1:], BAD_JSON_LINES):
        assert message in o["error"] and o["input"] == line
        assert o["line"] == out.index(o) + 1 and o["file"] == "-"
    # A lone surrogate is text; the output keeps it escaped, so it stays UTF-8.
    assert out[-2]["entities"][0]["text"] == "3吨" and b"\\ud800" in p.stdout
    err = p.stderr.decode()
    assert all(f"-:{n}: " in err for n in range(2, 2 + len(BAD_JSON_LINES)))
    assert f"{len(lines)} lines ({len(BAD_JSON_LINES)} failed)" in err


def test_invalid_utf8_line_is_an_error_object_and_the_rest_goes_on(tmp_path):
    f = tmp_path / "bad.txt"
    f.write_bytes("长5米\n".encode() + b"\xff\xfe\xe9\x95\n" + "重3吨\n".encode() + b"\xe9\x95")
    for source, stdin in ((str(f), b""), ("-", f.read_bytes())):
        p = run(source, stdin=stdin)
        assert p.returncode == 1
        out = objects(p.stdout)
        assert [o["line"] for o in out] == [1, 2, 3, 4]
        assert [("error" in o) for o in out] == [False, True, False, True]
        assert out[0]["entities"][0]["text"] == "5米" and out[2]["entities"][0]["text"] == "3吨"
        assert out[1]["input"].encode("utf-8", "surrogateescape") == b"\xff\xfe\xe9\x95"  # nothing lost
        err = p.stderr.decode()
        assert f"{source}:2: invalid UTF-8" in err and f"{source}:4: invalid UTF-8" in err
        assert "4 lines (2 failed)" in err


def test_line_past_the_limit_is_an_error_line_read_in_pieces(tmp_path):
    f = tmp_path / "long.txt"
    f.write_bytes("长5米\n".encode() + b"x" * 5000 + "\n重3吨\n".encode())
    p = run(str(f), "--max-line-bytes", "1000")
    assert p.returncode == 1
    out = objects(p.stdout)
    assert [o.get("error", "")[:20] for o in out] == ["", "line longer than 100", ""]
    assert "5001 bytes" in out[1]["error"] and out[2]["entities"][0]["text"] == "3吨"


def test_a_line_without_end_keeps_memory_flat(tmp_path):
    # A sparse file of 256 MiB of NULs and no newline: read whole, it would
    # take gigabytes.
    f = tmp_path / "sparse.txt"
    with open(f, "wb") as w:
        w.write("长5米\n".encode())
        w.truncate(256 << 20)
    probe = ("import resource, subprocess, sys; "
             "p = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.PIPE); "
             "print(p.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss); "
             "sys.stdout.flush(); sys.stdout.buffer.write(p.stdout)")
    p = subprocess.run([sys.executable, "-c", probe, sys.executable, "-m", "tavin.nlp.ner", str(f)],
                       capture_output=True, timeout=300)
    status, max_rss_kib = map(int, p.stdout.split(b"\n", 1)[0].split())
    out = objects(p.stdout.split(b"\n", 1)[1])
    assert status == 1
    assert out[0]["entities"][0]["text"] == "5米" and "line longer than" in out[1]["error"]
    assert max_rss_kib < 400 * 1024


def test_input_that_is_the_output_is_refused(tmp_path):
    f = tmp_path / "notes.txt"
    f.write_text("长5米\n", encoding="utf-8")
    before = f.read_bytes()
    with open(f, "ab") as append:   # tavin-ner notes.txt >> notes.txt
        p = subprocess.run([sys.executable, "-m", "tavin.nlp.ner", str(f)], stdout=append,
                           stderr=subprocess.PIPE, timeout=60)
    assert p.returncode == 2 and b"input file is output file" in p.stderr
    for option in ("--output", "--html"):   # refused before the file is opened, so not emptied
        p = run(str(f), option, str(f))
        assert p.returncode == 2 and b"input file is output file" in p.stderr
    with open(f, "rb") as stdin, open(f, "ab") as append:   # < notes.txt >> notes.txt
        p = subprocess.run([sys.executable, "-m", "tavin.nlp.ner"], stdin=stdin, stdout=append,
                           stderr=subprocess.PIPE, timeout=60)
    assert p.returncode == 2
    assert f.read_bytes() == before


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="no /dev/full")
def test_a_full_disk_is_one_line_and_status_2():
    with open("/dev/full", "wb") as full:
        p = subprocess.run([sys.executable, "-m", "tavin.nlp.ner", str(SAMPLE)], stdout=full,
                           stderr=subprocess.PIPE, timeout=60)
    err = p.stderr.decode()
    assert p.returncode == 2 and "Traceback" not in err
    assert err.strip().splitlines() == ["tavin-ner: cannot write standard output: No space left on device"]


def test_a_closed_standard_output_is_refused_before_reading():
    p = subprocess.run(f'"{sys.executable}" -m tavin.nlp.ner "{SAMPLE}" >&-', shell=True,
                       stderr=subprocess.PIPE, timeout=60)
    assert p.returncode == 2 and b"standard output" in p.stderr and b"Traceback" not in p.stderr


def test_outputs_are_opened_before_anything_is_read(tmp_path):
    p = run(str(SAMPLE), "--html", str(tmp_path / "no" / "such" / "dir" / "view.html"))
    assert p.returncode == 2 and p.stdout == b"" and b"Traceback" not in p.stderr
    assert p.stderr.decode().count("\n") == 1
    p = run(str(SAMPLE), "--output", str(tmp_path / "no" / "out.jsonl"))
    assert p.returncode == 2 and b"cannot write" in p.stderr


def test_broken_pipe_ends_quietly_with_the_status_of_sigpipe(tmp_path):
    f = tmp_path / "many.txt"
    f.write_text("花了15元，明天见\n" * 50_000, encoding="utf-8")
    p = subprocess.run(f'"{sys.executable}" -m tavin.nlp.ner "{f}" | head -1; echo "${{PIPESTATUS[0]}}"',
                       shell=True, executable="/bin/bash", capture_output=True, timeout=120)
    first, status = p.stdout.decode().splitlines()
    assert json.loads(first)["line"] == 1
    assert status == "141" and p.stderr == b""


def test_json_without_field_is_warned_about_once():
    stdin = b'{"text": "15\xe5\x85\x83"}\n{"text": "3\xe7\xb1\xb3"}\n'
    p = run(stdin=stdin)
    assert p.returncode == 0
    assert p.stderr.decode().count("--field") == 1 and "looks like JSON" in p.stderr.decode()
    assert [o["text"] for o in objects(p.stdout)] == ['{"text": "15元"}', '{"text": "3米"}']
    assert run("--quiet", stdin=stdin).stderr == b""
    assert b"looks like JSON" not in run(stdin="花了15元\n".encode()).stderr


def test_version_and_quiet():
    p = run("--version")
    assert p.returncode == 0 and p.stdout.decode().startswith("tavin-ner ")
    q = run(str(SAMPLE), "--quiet")
    assert q.returncode == 0 and q.stderr == b"" and len(objects(q.stdout)) == 8


def read_csv(data: bytes):
    import csv
    import io

    return list(csv.DictReader(io.StringIO(data.decode("utf-8"))))


def test_csv_one_row_per_entity_with_kept_fields_and_error_rows():
    stdin = "\n".join([
        '{"id": 7, "text": "花了15元，高3到5米", "tag": "a,b"}',
        '{"id": 8, "text": "没有"}',
        '{"id": 9}',
        '{"id": 10, "text": "明天"}',
    ]).encode() + b"\n"
    p = run("--field", "text", "--format", "csv", "--keep", "id,tag", "--reference", REF, stdin=stdin)
    assert p.returncode == 1
    rows = read_csv(p.stdout)
    assert list(rows[0])[:5] == ["file", "line", "error", "input.id", "input.tag"]
    assert [(r["line"], r["input.id"], r["kind"], r["text"], r["error"]) for r in rows] == [
        ("1", "7", "money", "15元", ""), ("1", "7", "dimension_range", "3到5米", ""),
        ("3", "9", "", "", "no field 'text'"), ("4", "10", "date", "明天", "")]
    money, span = rows[0], rows[1]
    assert (money["value"], money["float"], money["unit"], money["input.tag"]) == ("15", "15.0", "CNY", "a,b")
    assert (span["from"], span["from_closed"], span["to"], span["to_closed"], span["unit"], span["quantity"]) == (
        "3", "true", "5", "true", "m", "length")
    assert rows[3]["value"] == "2020-01-16"


def test_csv_of_plain_text_keeps_the_line_text_on_request():
    p = run("--format", "csv", "--keep", "text", stdin="他25岁\n".encode())
    (row,) = read_csv(p.stdout)
    assert (row["file"], row["line"], row["input.text"], row["text"], row["kind"], row["unit"]) == (
        "-", "1", "他25岁", "25岁", "age", "year")


def test_parquet_rows_typed_and_error_rows(tmp_path):
    pq = pytest.importorskip("pyarrow.parquet")
    out = tmp_path / "out.parquet"
    stdin = "花了15元，等了三天\n".encode() + b"\xff\n" + "明天\n".encode()
    p = run("--format", "parquet", "--output", str(out), "--reference", REF, stdin=stdin)
    assert p.returncode == 1, p.stderr
    table = pq.read_table(out)
    assert str(table.schema.field("offset").type) == "int64" and str(table.schema.field("float").type) == "double"
    rows = table.to_pylist()
    assert [(r["line"], r["kind"], r["error"] is not None) for r in rows] == [
        (1, "money", False), (1, "duration", False), (2, None, True), (3, "date", False)]
    assert rows[0]["float"] == 15.0 and rows[0]["approx"] is False and rows[1]["seconds"] == 259200.0
    assert "invalid UTF-8" in rows[2]["error"] and rows[3]["value"] == "2020-01-16"
    # Parquet is a file: to a pipe, it is a usage error.
    assert run("--format", "parquet").returncode == 2
    # A lone surrogate (a JSON escape) has no UTF-8: the rows hold U+FFFD in its place.
    p = run("--field", "text", "--format", "parquet", "--output", str(out), "--keep", "text",
            stdin=b'{"text": "\\ud800\xe8\x8a\xb115\xe5\x85\x83"}\n')
    assert p.returncode == 0, p.stderr
    (row,) = pq.read_table(out).to_pylist()
    assert (row["input.text"], row["text"], row["offset"]) == ("\ufffd花15元", "15元", 2)
    # A line break inside a field stays inside its row.
    p = run("--field", "text", "--format", "parquet", "--output", str(out), "--keep", "text",
            stdin=b'{"text": "a\\nb\\r\\n15\xe5\x85\x83, \\"x\\""}\n')
    assert p.returncode == 0, p.stderr
    (row,) = pq.read_table(out).to_pylist()
    assert (row["input.text"], row["text"], row["offset"]) == ('a\nb\r\n15元, "x"', "15元", 5)


def test_usage_errors_are_status_2():
    for args, message in [(["--recognizers", "quantities,dates"], "unknown recognizer"),
                          (["--threads", "0"], "positive"),
                          (["--format", "xml"], "invalid choice"),
                          (["--recognizers", "numerals", "--format", "csv"], "JSON Lines"),
                          (["--output-key", "text"], "output-key")]:
        p = run(*args)
        assert p.returncode == 2 and message in p.stderr.decode(), (args, p.stderr)


def test_missing_file_is_one_line_and_status_2(tmp_path):
    p = run(str(SAMPLE), str(tmp_path / "nope.txt"))
    assert p.returncode == 2
    assert p.stdout == b""
    assert p.stderr.decode().count("\n") == 1 and "nope.txt" in p.stderr.decode()


@pytest.mark.parametrize("args", [[], ["--field", "text"], ["--format", "csv"]])
def test_empty_input(tmp_path, args):
    empty = tmp_path / "empty.txt"
    empty.write_bytes(b"")
    for p in (run(*args), run(str(empty), *args)):
        assert p.returncode == 0 and b"0 lines (0 failed)" in p.stderr
        assert p.stdout == (b"" if "csv" not in args else p.stdout.splitlines()[0] + b"\n")


def test_output_order_is_input_order_whatever_the_threads(tmp_path):
    lines = [f"第{i}段长{i}米，{i}月{i % 28 + 1}日" * (1 + i % 37) for i in range(5000)]
    f = tmp_path / "many.txt"
    f.write_text("\n".join(lines) + "\n", encoding="utf-8")
    one = run(str(f), "--threads", "1", "--quiet", "--reference", REF)
    four = run(str(f), "--threads", "4", "--quiet", "--reference", REF)
    assert one.returncode == four.returncode == 0
    assert one.stdout == four.stdout
    assert [o["text"] for o in objects(four.stdout)] == lines


def test_fold_recognizes_the_folded_text_and_writes_the_given_one():
    p = run("--fold", "--recognizers", "quantities", stdin="长５米\n".encode())
    (o,) = objects(p.stdout)
    assert o["text"] == "长５米"
    assert [(f["word"], f["offset"], f["length"]) for f in o["entities"]["quantities"]] == [("5米", 1, 2)]


def test_crlf_and_byte_order_mark_are_no_text(tmp_path):
    f = tmp_path / "dos.txt"
    f.write_bytes(b"\xef\xbb\xbf" + "长5米\r\n重3吨\r\n".encode())
    out = objects(run(str(f)).stdout)
    assert [o["text"] for o in out] == ["长5米", "重3吨"]
    assert [o["entities"][0]["offset"] for o in out] == [1, 1]


@pytest.mark.parametrize("args, kind", [(["--recognizers", "quantities"], "length"), ([], "dimension")])
def test_html_view_of_the_input(tmp_path, args, kind):
    view = tmp_path / "view.html"
    p = run(str(SAMPLE), "--html", str(view), *args)
    assert p.returncode == 0, p.stderr
    page = view.read_text(encoding="utf-8")
    assert page.startswith("<!DOCTYPE html>") and page.rstrip().endswith("</html>")
    assert "约3.5公里" in page and f'data-type="{kind}"' in page
    assert len(objects(p.stdout)) == 8


def test_moments_with_a_reference_time():
    p = run("--recognizers", "moments", "--reference", "2020-01-15T09:00", stdin="明天下午三点开会\n".encode())
    assert p.returncode == 0, p.stderr
    (o,) = objects(p.stdout)
    (moment,) = o["entities"]["moments"]
    assert moment["offset"] == 0 and moment["value"] == "2020-01-16 15:00:00"


def test_entities_beside_other_recognizers_are_written_as_the_core_writes_them():
    alone = objects(run("--reference", REF, stdin="明天花了15元\n".encode()).stdout)[0]["entities"]
    named = objects(run("--recognizers", "entities", "--reference", REF, stdin="明天花了15元\n".encode()).stdout)
    beside = objects(run("--recognizers", "entities,numerals", "--reference", REF,
                         stdin="明天花了15元\n".encode()).stdout)[0]["entities"]
    assert named[0]["entities"] == alone == beside["entities"]
    assert [n["word"] for n in beside["numerals"]] == ["15", "15元"]
    assert alone[0]["value"]["value"] == "2020-01-16"
