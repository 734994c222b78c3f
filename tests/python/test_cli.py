"""The command-line tool, run as a separate process: tavin-ner and
python -m tavin.nlp.ner. Bad input loses nothing: every input line gets one
output object, in order, a bad line an error object and a report on stderr."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "sentences.txt"
SCRIPT = pathlib.Path(sys.executable).with_name("tavin-ner")


def run(*args, stdin=b"", module=True):
    command = [sys.executable, "-m", "tavin.nlp.ner"] if module else [str(SCRIPT)]
    return subprocess.run(command + list(args), input=stdin, capture_output=True, timeout=120)


def objects(stdout: bytes):
    text = stdout.decode("utf-8")  # strict: the output is always valid UTF-8
    return [json.loads(line) for line in text.splitlines()]


def test_plain_text_file_one_object_per_line_with_findings():
    p = run(str(SAMPLE), "--recognizers", "quantities,numerals")
    assert p.returncode == 0, p.stderr
    lines = SAMPLE.read_text(encoding="utf-8").splitlines()
    out = objects(p.stdout)
    assert [o["line"] for o in out] == list(range(1, len(lines) + 1))
    assert [(o["file"], o["text"]) for o in out] == [(str(SAMPLE), text) for text in lines]
    assert all(set(o) == {"file", "line", "text", "quantities", "numerals"} for o in out)
    assert b"8 lines (0 failed)" in p.stderr


def test_findings_carry_every_field_of_their_records():
    p = run("--recognizers", "quantities,numerals,measures", stdin="长5米，重3公斤，花了一千二百五十元\n".encode())
    assert p.returncode == 0, p.stderr
    (o,) = objects(p.stdout)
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


def test_invalid_utf8_line_is_an_error_object_and_the_rest_goes_on(tmp_path):
    f = tmp_path / "bad.txt"
    f.write_bytes("长5米\n".encode() + b"\xff\xfe\xe9\x95\n" + "重3吨\n".encode() + b"\xe9\x95")
    for source, stdin in ((str(f), b""), ("-", f.read_bytes())):
        p = run(source, "--recognizers", "quantities", stdin=stdin)
        assert p.returncode == 1
        out = objects(p.stdout)
        assert [o["line"] for o in out] == [1, 2, 3, 4]
        assert [("error" in o) for o in out] == [False, True, False, True]
        assert out[0]["quantities"][0]["word"] == "5米" and out[2]["quantities"][0]["word"] == "3吨"
        assert "invalid UTF-8" in out[1]["error"]
        assert out[1]["input"].encode("utf-8", "surrogateescape") == b"\xff\xfe\xe9\x95"  # nothing lost
        err = p.stderr.decode()
        assert f"{source}:2: invalid UTF-8" in err and f"{source}:4: invalid UTF-8" in err
        assert "4 lines (2 failed)" in err


def test_json_lines_bad_lines_are_reported_other_fields_pass_through():
    stdin = "\n".join([
        '{"id": 1, "text": "长5米", "tags": ["a"]}',
        '{"id": 2, "text": ',                # cut short
        '[1, 2]',                            # not an object
        '{"id": 4}',                         # no text field
        '{"id": 5, "text": 5}',              # not a string
        '{"id": 6, "text": "\\ud800重3吨"}',   # a lone surrogate, which UTF-8 cannot hold
        '{"id": 7, "line": 3, "text": "x"}',  # a field the output needs
    ]).encode() + b"\n"
    p = run("--field", "text", "--recognizers", "quantities", stdin=stdin)
    assert p.returncode == 1
    out = objects(p.stdout)
    assert [o["line"] for o in out] == list(range(1, 8))
    assert out[0]["id"] == 1 and out[0]["tags"] == ["a"] and out[0]["quantities"][0]["word"] == "5米"
    assert [("error" in o) for o in out] == [False, True, True, True, True, False, True]
    assert out[5]["text"] == "\ud800重3吨" and out[5]["quantities"][0]["word"] == "3吨"
    assert out[1]["input"] == '{"id": 2, "text": ' and out[3]["input"] == '{"id": 4}'
    assert out[6]["input"] == {"id": 7, "line": 3, "text": "x"}
    assert b"\\ud800" in p.stdout  # kept as an escape, so the output stays valid UTF-8
    err = p.stderr.decode()
    for n in (2, 3, 4, 5, 7):
        assert f"-:{n}: " in err
    assert "7 lines (5 failed)" in err


def test_missing_file_is_one_line_and_status_2(tmp_path):
    p = run(str(SAMPLE), str(tmp_path / "nope.txt"))
    assert p.returncode == 2
    assert p.stdout == b""
    assert p.stderr.decode().count("\n") == 1 and "nope.txt" in p.stderr.decode()


@pytest.mark.parametrize("args", [[], ["--field", "text"]])
def test_empty_input(tmp_path, args):
    empty = tmp_path / "empty.txt"
    empty.write_bytes(b"")
    for p in (run(*args), run(str(empty), *args)):
        assert p.returncode == 0 and p.stdout == b""
        assert b"0 lines (0 failed)" in p.stderr


@pytest.mark.parametrize("args,message", [
    (["--reference", "2026-12-19"], "YYYY-MM-DDTHH:MM"),
    (["--recognizers", "quantities,dates"], "unknown recognizer"),
    (["--threads", "0"], "positive"),
])
def test_usage_errors_are_status_2(args, message):
    p = run(*args)
    assert p.returncode == 2 and message in p.stderr.decode()


def test_output_order_is_input_order_whatever_the_threads(tmp_path):
    lines = [f"第{i}段长{i}米，" * (1 + i % 37) for i in range(5000)]
    f = tmp_path / "many.txt"
    f.write_text("\n".join(lines) + "\n", encoding="utf-8")
    one = run(str(f), "--threads", "1", "--quiet", "--recognizers", "quantities,numerals")
    four = run(str(f), "--threads", "4", "--quiet", "--recognizers", "quantities,numerals")
    assert one.returncode == four.returncode == 0
    assert one.stdout == four.stdout
    assert [o["text"] for o in objects(four.stdout)] == lines


def test_fold_recognizes_the_folded_text_and_writes_the_given_one():
    p = run("--fold", "--recognizers", "quantities", stdin="长５米\n".encode())
    (o,) = objects(p.stdout)
    assert o["text"] == "长５米"
    assert [(f["word"], f["offset"], f["length"]) for f in o["quantities"]] == [("5米", 1, 2)]


def test_crlf_and_byte_order_mark_are_no_text(tmp_path):
    f = tmp_path / "dos.txt"
    f.write_bytes(b"\xef\xbb\xbf" + "长5米\r\n重3吨\r\n".encode())
    out = objects(run(str(f), "--recognizers", "quantities").stdout)
    assert [o["text"] for o in out] == ["长5米", "重3吨"]


def test_html_view_of_the_input(tmp_path):
    view = tmp_path / "view.html"
    p = run(str(SAMPLE), "--html", str(view), "--recognizers", "quantities")
    assert p.returncode == 0
    page = view.read_text(encoding="utf-8")
    assert page.startswith("<!DOCTYPE html>") and "约3.5公里" in page and 'data-type="length"' in page


def test_moments_with_a_reference_time():
    p = run("--recognizers", "moments", "--reference", "2020-01-15T09:00", stdin="明天下午三点开会\n".encode())
    assert p.returncode == 0, p.stderr
    (o,) = objects(p.stdout)
    assert [(m["word"], m["offset"], m["value"]) for m in o["moments"]] == [("明天下午三点", 0, "2020-01-16 15:00:00")]
