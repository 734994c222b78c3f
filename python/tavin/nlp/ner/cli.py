"""tavin-ner: recognizes the entities of every line of plain text or JSON Lines.

    tavin-ner [FILE ...] [--field NAME] [--recognizers quantities,numerals,moments]
              [--reference YYYY-MM-DDTHH:MM] [--threads N] [--html FILE]

The same program runs as `python -m tavin.nlp.ner`. It reads each FILE (or
standard input, also for "-") line by line and writes one JSON object per
input line to standard output, in input order: the file, the line number, the
text (plain text input) or the input object's own fields (JSON Lines input),
and under each recognizer's name the list of what it found there, with
offsets and lengths in code points. A line that is not valid UTF-8, or not a
JSON object with a str field NAME, is reported on standard error and written
as an object with an "error" field and the line itself as "input"; the tool
goes on and exits with status 1.
A file that cannot be opened stops it before anything is read (status 2).
"""
from __future__ import annotations

import argparse
import collections
import datetime as _dt
import json
import operator
import os
import sys
import time

from tavin.nlp.ner.finding_record import as_dict
from tavin.nlp.ner.recognizers import NAMES as RECOGNIZERS
from tavin.nlp.ner.recognizers import available_recognizers, batch_calls, select
from tavin.nlp.ner.recognizers import single_calls as _single_calls

# Every field a result record of the package may carry, in a stable order;
# `type_` is written as "type".
_FIELDS = ("word", "offset", "length", "type_", "unit", "normalized", "normalized_value", "normalized_unit",
           "value", "dur_start", "dur_end", "resolution")
# Texts are handed to the batch calls in chunks of at most this many lines or
# characters, so that memory stays bounded and the output flows.
_CHUNK_LINES = 4096
_CHUNK_CHARS = 1 << 20


class UsageError(Exception):
    """A problem with the command line or the files named on it (status 2)."""


_getters: dict = {}


def record_fields(record) -> dict:
    """Returns the fields of a result record as a JSON-ready dict."""
    kind = _getters.get(type(record))
    if kind is None and not hasattr(record, "type_"):  # an entity
        return as_dict(record)
    if kind is None:
        names = tuple(n for n in _FIELDS if hasattr(record, n))
        keys = tuple("type" if n == "type_" else n for n in names)
        kind = _getters[type(record)] = (keys, operator.attrgetter(*names) if len(names) > 1 else None)
    keys, get = kind
    if get is None:
        return {k: getattr(record, "type_" if k == "type" else k) for k in keys}
    return dict(zip(keys, get(record)))


def _kind(found) -> str:
    return str(found.type_ if hasattr(found, "type_") else found.kind)


def parse_reference(text: str) -> _dt.datetime:
    """Returns the naive datetime of "YYYY-MM-DDTHH:MM" (argparse type of --reference)."""
    try:
        return _dt.datetime.strptime(text, "%Y-%m-%dT%H:%M")
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected YYYY-MM-DDTHH:MM, got {text!r}") from None


def parse_recognizers(text: str) -> tuple[str, ...]:
    """Returns the recognizer names of a comma-separated list, each once, in its order."""
    try:
        return select(text)
    except ValueError as e:
        raise argparse.ArgumentTypeError(str(e)) from None


def parse_threads(text: str) -> int:
    """Returns the positive int of --threads."""
    try:
        n = int(text)
    except ValueError:
        n = 0
    if n < 1:
        raise argparse.ArgumentTypeError(f"expected a positive number of threads, got {text!r}")
    return n


def build_parser() -> argparse.ArgumentParser:
    """Returns the command line's parser."""
    parser = argparse.ArgumentParser(
        prog="tavin-ner", description=__doc__.splitlines()[0],
        epilog="Exit status: 0 when every line was read, 1 when some line failed, 2 for a usage error "
               "or a file that cannot be opened.")
    parser.add_argument("files", nargs="*", metavar="FILE",
                        help="UTF-8 text files, one text per line; '-' or none for standard input")
    parser.add_argument("--field", metavar="NAME",
                        help="read JSON Lines: each line is an object whose str field NAME is the text; "
                             "its other fields pass through")
    parser.add_argument("--recognizers", type=parse_recognizers, default=None, metavar="LIST",
                        help=f"comma-separated, from {','.join(RECOGNIZERS)} "
                             f"(default: {','.join(available_recognizers())})")
    parser.add_argument("--reference", type=parse_reference, default=None, metavar="YYYY-MM-DDTHH:MM",
                        help="the 'now' of relative dates and times (default: the current local time)")
    parser.add_argument("--threads", type=parse_threads, default=None, metavar="N",
                        help="threads to recognize on (default: the machine's cores)")
    parser.add_argument("--html", metavar="FILE", help="also write a page showing the findings, highlighted")
    parser.add_argument("--fold", action="store_true",
                        help="fold full-width letters and digits to ASCII before recognizing")
    parser.add_argument("--quiet", action="store_true", help="no progress bar and no summary")
    return parser


class Source:
    """One input: its name as given and a binary stream."""

    def __init__(self, name: str, stream, size: int | None):
        self.name, self.stream, self.size = name, stream, size


def open_sources(paths: list[str]) -> list[Source]:
    """Opens every input up front, so a missing file stops the run before any output."""
    if not paths:
        paths = ["-"]
    sources = []
    for path in paths:
        if path == "-":
            sources.append(Source("-", sys.stdin.buffer, None))
            continue
        try:
            stream = open(path, "rb")
        except OSError as e:
            for s in sources:
                if s.stream is not sys.stdin.buffer:
                    s.stream.close()
            raise UsageError(f"cannot open {path}: {e.strerror or e}") from None
        try:
            size = os.fstat(stream.fileno()).st_size
        except OSError:
            size = None
        sources.append(Source(path, stream, size))
    return sources


class Line:
    """An input line on its way through: where it came from, its text (or why there is none)."""

    __slots__ = ("file", "number", "text", "query", "fields", "error", "findings", "raw")

    def __init__(self, file: str, number: int):
        self.file, self.number = file, number
        self.text = None
        self.query = None  # what the recognizers read: the text, folded with --fold
        self.fields = None  # the input object, for JSON Lines
        self.error = None
        self.findings = None
        self.raw = None  # the line as read, kept for the error object when it cannot be used


def read_line(raw: bytes, file: str, number: int, field: str | None, fold) -> Line:
    """Returns line `number` of `file` as read from its bytes `raw`: its text,
    or the reason it has none."""
    line = Line(file, number)
    if raw.endswith(b"\n"):
        raw = raw[:-1]
    if raw.endswith(b"\r"):
        raw = raw[:-1]
    if number == 1 and raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]  # a byte-order mark starts the file, it is no text
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        line.error = f"invalid UTF-8 at byte {e.start}: {e.reason}"
        # Each undecodable byte becomes the escape \udcXX, from which
        # .encode("utf-8", "surrogateescape") gives the line's bytes back.
        line.raw = raw.decode("utf-8", "surrogateescape")
        return line
    if field is not None:
        line.raw = text
        try:
            obj = json.loads(text)
        except ValueError as e:
            line.error = f"invalid JSON: {e}"
            return line
        if not isinstance(obj, dict):
            line.error = f"a JSON {type(obj).__name__}, not an object"
            return line
        if not isinstance(obj.get(field), str):
            line.error = (f"no field {field!r}" if field not in obj
                          else f"field {field!r} is a JSON {type(obj[field]).__name__}, not a string")
            return line
        text = obj[field]
        line.fields = obj
        line.raw = None
    # Folding keeps the length, so the findings' offsets hold in the text as given.
    line.text = text
    line.query = fold(text) if fold else text
    return line


_UTF8_JSON = json.JSONEncoder(ensure_ascii=False, default=str)
_ASCII_JSON = json.JSONEncoder(ensure_ascii=True, default=str)
# Findings are written this many at a time, so that a line with a million
# findings never becomes one million-entry structure or one giant string.
_WRITE_SLICE = 4096


def to_json(obj) -> bytes:
    """Returns obj as JSON in UTF-8. Text that cannot be written as UTF-8 (a
    lone surrogate from a JSON escape) stays escaped."""
    try:
        return _UTF8_JSON.encode(obj).encode("utf-8")
    except UnicodeEncodeError:
        return _ASCII_JSON.encode(obj).encode("ascii")


def head_object(line: Line, reserved) -> dict:
    """Returns the output object of `line` without its findings."""
    out = {"file": line.file, "line": line.number}
    if line.error is None:
        if line.fields is not None:
            clash = [k for k in line.fields if k in reserved]
            if clash:
                line.error = f"the input's field {clash[0]!r} would be overwritten by the output's"
            else:
                out.update(line.fields)
        else:
            out["text"] = line.text
    if line.error is not None:
        out["error"] = line.error
        if line.raw is not None:
            out["input"] = line.raw
        elif line.fields is not None:
            out["input"] = line.fields
    return out


def write_line(out, line: Line, names, reserved) -> None:
    """Writes the output object of `line`: its head, then each recognizer's findings."""
    head = to_json(head_object(line, reserved))
    if line.error is not None:
        out.write(head + b"\n")
        return
    out.write(head[:-1])  # the closing brace comes after the findings
    for name in names:
        write_findings(out, name, line.findings[name])
    out.write(b"}\n")


def write_findings(out, name: str, found) -> None:
    """Writes `, "name": [...]` for the records `found`, a slice at a time."""
    out.write(b", " + to_json(name) + b": [")
    for i in range(0, len(found), _WRITE_SLICE):
        piece = to_json([record_fields(r) for r in found[i:i + _WRITE_SLICE]])
        out.write((b", " if i else b"") + piece[1:-1])
    out.write(b"]")


class Run:
    """One run of the tool: its batch calls, what it has written and counted."""

    def __init__(self, args, names, out):
        self.args, self.names, self.out = args, names, out
        self.calls = batch_calls(names, args.threads, args.reference)
        self.single = None
        self.reserved = {"file", "line", "error", *names}
        self.lines = 0
        self.failed = 0
        self.per_type = {name: collections.Counter() for name in names}
        self.html_documents = [] if args.html else None
        self.progress = None

    def report(self, message: str) -> None:
        """Writes a line to standard error, above the progress bar if there is one."""
        if self.progress is not None:
            self.progress.write(message, file=sys.stderr)
        else:
            print(message, file=sys.stderr)

    def recognize(self, chunk: list[Line]) -> None:
        good = [line for line in chunk if line.error is None]
        texts = [line.query for line in good]
        for line in good:
            line.findings = {}
        for name, call in self.calls.items():
            try:
                results = call(texts)
            except Exception:
                results = self._one_by_one(name, good)
            for line, found in zip(good, results):
                if line.error is None:
                    line.findings[name] = found

    def _one_by_one(self, name, lines):
        """The chunk failed as a whole: finds the lines that fail alone."""
        if self.single is None:
            self.single = _single_calls(self.names, self.args.reference)
        results = []
        for line in lines:
            try:
                results.append(self.single[name](line.query) if line.error is None else [])
            except Exception as e:
                line.error = f"{name} failed: {type(e).__name__}: {e}"
                results.append([])
        return results

    def one_long_line(self, line: Line) -> None:
        """A line that makes a chunk alone: each recognizer's findings are
        written and let go before the next recognizer runs, so that only one
        recognizer's records are held at a time."""
        head = to_json(head_object(line, self.reserved))
        if line.error is None and self.html_documents is None:
            self.out.write(head[:-1])
            for name, call in self.calls.items():
                try:
                    found = call([line.query])[0]
                except Exception:
                    found = self._one_by_one(name, [line])[0]
                if line.error is not None:
                    # A recognizer failed after the head went out: the
                    # object closes with the error instead of more findings.
                    self.out.write(b", " + to_json("error") + b": " + to_json(line.error))
                    break
                self.per_type[name].update(_kind(r) for r in found)
                write_findings(self.out, name, found)
                del found
            self.out.write(b"}\n")
            self.lines += 1
            if line.error is not None:
                self.failed += 1
                self.report(f"tavin-ner: {line.file}:{line.number}: {line.error}")
            self.out.flush()
            return
        self.recognize([line])
        self.write([line])

    def write(self, chunk: list[Line]) -> None:
        for line in chunk:
            write_line(self.out, line, self.names, self.reserved)
            self.lines += 1
            if line.error is not None:
                self.failed += 1
                self.report(f"tavin-ner: {line.file}:{line.number}: {line.error}")
            else:
                for name in self.names:
                    self.per_type[name].update(_kind(r) for r in line.findings[name])
                if self.html_documents is not None:
                    self.html_documents.append((line.text, line.findings))
            line.findings = None
        self.out.flush()


def iter_chunks(sources, args, progress):
    """Yields lists of Line, in input order, of bounded size."""
    from tavin.nlp.ner import glyph_tools

    fold = glyph_tools.process_Q2B if args.fold else None
    chunk, chars = [], 0
    for source in sources:
        for number, raw in enumerate(source.stream, 1):
            line = read_line(raw, source.name, number, args.field, fold)
            chunk.append(line)
            chars += len(raw)
            if progress is not None:
                progress.update(len(raw))
            if len(chunk) >= _CHUNK_LINES or chars >= _CHUNK_CHARS:
                yield chunk
                chunk, chars = [], 0
    if chunk:
        yield chunk


def _progress(sources, quiet):
    if quiet or not sys.stderr.isatty():
        return None
    from tqdm import tqdm

    sizes = [s.size for s in sources]
    total = sum(sizes) if all(size is not None for size in sizes) else None
    return tqdm(total=total, unit="B", unit_scale=True, file=sys.stderr, desc="tavin-ner", leave=False)


def summary(run: Run, seconds: float) -> str:
    """Returns the closing report: lines, failures, findings per type, time and rate."""
    rate = run.lines / seconds if seconds > 0 else float("inf")
    head = (f"tavin-ner: {run.lines:,} lines ({run.failed:,} failed) in {seconds:.2f} s, "
            f"{rate:,.0f} lines/s")
    rows = [head]
    for name, counts in run.per_type.items():
        kinds = ", ".join(f"{t} {n:,}" for t, n in counts.most_common())
        rows.append(f"  {name}: {sum(counts.values()):,} findings" + (f" ({kinds})" if kinds else ""))
    return "\n".join(rows)


def main(argv=None) -> int:
    """Runs the tool on `argv` (default: the process's arguments); returns the exit status."""
    parser = build_parser()
    args = parser.parse_args(argv)
    names = args.recognizers or available_recognizers()
    try:
        sources = open_sources(args.files)
    except UsageError as e:
        parser.exit(2, f"tavin-ner: {e}\n")
    out = sys.stdout.buffer
    run = Run(args, names, out)
    progress = run.progress = _progress(sources, args.quiet)
    start = time.perf_counter()
    try:
        for chunk in iter_chunks(sources, args, progress):
            if len(chunk) == 1 and chunk[0].error is None:  # a line over the chunk budget, or the last
                run.one_long_line(chunk[0])
            else:
                run.recognize(chunk)
                run.write(chunk)
    except BrokenPipeError:
        # The reader went away (| head): stop quietly, as other filters do.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 1
    finally:
        if progress is not None:
            progress.close()
        for s in sources:
            if s.stream is not sys.stdin.buffer:
                s.stream.close()
    seconds = time.perf_counter() - start
    if args.html:
        from tavin.nlp.ner import display

        with open(args.html, "w", encoding="utf-8") as f:
            f.write(display.page(run.html_documents, names))
    if not args.quiet:
        print(summary(run, seconds), file=sys.stderr)
        if args.html:
            print(f"  view: {args.html}", file=sys.stderr)
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())
