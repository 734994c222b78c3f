"""tavin-ner: the entities of every line of plain text or JSON Lines.

    tavin-ner [FILE ...] [--field NAME [--reference-field NAME]] [--reference DATE[THH:MM[:SS]]]
              [--format jsonl|csv|parquet] [--output FILE] [--keep FIELDS] [--output-key KEY]
              [--recognizers LIST] [--threads N] [--html FILE] [--quiet] [--version]

The same program runs as `python -m tavin.nlp.ner`. It reads each FILE (or
standard input, also for "-") line by line and writes, in input order:

- JSON Lines (the default): one object per input line. For plain text,
  {"file", "line", "text", KEY: [entities]}; for JSON Lines (--field NAME),
  the input object as it was written with one key added, KEY (--output-key,
  default "entities"). Each entity is {"kind", "text", "offset", "length",
  "value"} as tavin.nlp.ner.entities gives it (docs/entities.md), offsets in
  code points of the text. With --recognizers, KEY holds {recognizer: [its
  records]} from the package's recognizers instead.
- CSV or Parquet (--format): one row per entity, with the file, the line
  number, the --keep input fields and the entity's columns; Parquet needs
  pyarrow (the package's "parquet" extra) and --output or a file as standard
  output.

A line that is not valid UTF-8, is longer than --max-line-bytes, is not a
JSON object with a str field NAME (NaN and Infinity are no JSON), has a bad
--reference-field, or holds KEY already is reported on standard error and
written as an error object {"file", "line", "error", "input"} (an error row in
CSV and Parquet); the tool goes on and exits with status 1. Status 2: a usage
error, a file that cannot be opened, an input that is also the output, or an
output that cannot be written (every output is opened before anything is
read). When the reader of the output goes away (| head -1), the tool stops
quietly with status 141, as a filter killed by SIGPIPE does.
"""
from __future__ import annotations

import argparse
import collections
import concurrent.futures
import datetime as _dt
import io
import json
import operator
import os
import re
import sys
import time

from tavin.nlp.ner.finding_record import as_dict
from tavin.nlp.ner import recognizers as _table

# Every field a result record of the package may carry, in a stable order;
# `type_` is written as "type".
_FIELDS = ("word", "offset", "length", "type_", "unit", "normalized", "normalized_value", "normalized_unit",
           "value", "dur_start", "dur_end", "resolution")
# Texts are handed to the core in chunks of at most this many lines or
# bytes, so that memory stays bounded and the output flows.
_CHUNK_LINES = 4096
_FIRST_CHUNK_LINES = 256
_CHUNK_BYTES = 1 << 20
# A longer line is an error line: read past in pieces, never held whole.
MAX_LINE_BYTES = 4 << 20
_SKIP_PIECE = 1 << 16
# The exit status of a filter whose reader went away: 128 + SIGPIPE.
BROKEN_PIPE_STATUS = 141
FORMATS = ("jsonl", "csv", "parquet")


class UsageError(Exception):
    """A problem with the command line or the files named on it (status 2)."""


class OutputError(Exception):
    """An output that cannot be written (status 2)."""


_getters: dict = {}


def record_fields(record) -> dict:
    """Returns the fields of a result record of the package's recognizers (or
    of an entity) as a JSON-ready dict."""
    kind = _getters.get(type(record))
    if kind is None and not hasattr(record, "type_"):  # an entity, written as the core writes it
        fields = as_dict(record)
        if not fields.get("alternatives"):
            fields.pop("alternatives", None)
        return fields
    if kind is None:
        names = tuple(n for n in _FIELDS if hasattr(record, n))
        keys = tuple("type" if n == "type_" else n for n in names)
        kind = _getters[type(record)] = (keys, operator.attrgetter(*names) if len(names) > 1 else None)
    keys, get = kind
    if get is None:
        return {k: getattr(record, "type_" if k == "type" else k) for k in keys}
    return dict(zip(keys, get(record)))


_REFERENCE = re.compile(r"\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?"
                        r"(?:Z|[+-]\d{2}:?\d{2})?")


def reference_of(text: str) -> _dt.datetime:
    """Returns the naive datetime of a date ("2020-01-15", the start of that
    day) or a date and time ("2020-01-15T10:30", "2020-01-15 10:30:05"); a
    zone offset, when written, is dropped: the wall clock as written is the
    "now" of the text. Raises ValueError for anything else."""
    if not isinstance(text, str) or not _REFERENCE.fullmatch(text.strip()):
        raise ValueError(f"expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, got {text!r}")
    value = text.strip()
    if value.endswith("Z"):
        value = value[:-1]
    try:
        return _dt.datetime.fromisoformat(value).replace(tzinfo=None)
    except ValueError as e:
        raise ValueError(f"expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, got {text!r} ({e})") from None


def parse_reference(text: str) -> _dt.datetime:
    """argparse type of --reference: see reference_of."""
    try:
        return reference_of(text)
    except ValueError as e:
        raise argparse.ArgumentTypeError(str(e)) from None


def parse_recognizers(text: str) -> tuple[str, ...]:
    """Returns the recognizer names of a comma-separated list, each once, in its order."""
    try:
        return _table.select(text)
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


def parse_keep(text: str) -> tuple[str, ...]:
    """Returns the field names of a comma-separated list, each once."""
    names = tuple(dict.fromkeys(n.strip() for n in text.split(",") if n.strip()))
    if not names:
        raise argparse.ArgumentTypeError("no field named")
    return names


def parse_size(text: str) -> int:
    try:
        n = int(text)
    except ValueError:
        n = 0
    if n < 1:
        raise argparse.ArgumentTypeError(f"expected a positive number of bytes, got {text!r}")
    return n


def _version() -> str:
    try:
        from importlib.metadata import version

        return version("tavin.nlp.ner")
    except Exception:  # an uninstalled tree
        return "unknown"


class _VersionAction(argparse.Action):
    """--version: the version is looked up only when asked for (reading the
    package's metadata takes longer than the rest of the start)."""

    def __init__(self, option_strings, dest, **kwargs):
        super().__init__(option_strings, dest, nargs=0, help="print the version and exit")

    def __call__(self, parser, namespace, values, option_string=None):
        print(f"tavin-ner {_version()}")
        parser.exit(0)


def build_parser() -> argparse.ArgumentParser:
    """Returns the command line's parser."""
    parser = argparse.ArgumentParser(
        prog="tavin-ner", description=__doc__.splitlines()[0],
        epilog="Exit status: 0 when every line was read, 1 when some line failed, 2 for a usage error, "
               "a file that cannot be opened or an output that cannot be written, 141 when the output's "
               "reader went away.")
    parser.add_argument("files", nargs="*", metavar="FILE",
                        help="UTF-8 text files, one text per line; '-' or none for standard input")
    parser.add_argument("--field", metavar="NAME",
                        help="read JSON Lines: each line is an object whose str field NAME is the text; "
                             "the object is written back with the output key added")
    parser.add_argument("--reference-field", metavar="NAME",
                        help="with --field: the field holding each line's own reference (a date or date and "
                             "time, as --reference takes), so 今年 and 去年 resolve against it")
    parser.add_argument("--reference", type=parse_reference, default=None, metavar="DATE[THH:MM[:SS]]",
                        help="the 'now' of relative dates and times (default: the current local time)")
    parser.add_argument("--format", choices=FORMATS, default="jsonl",
                        help="jsonl (default): one object per line; csv, parquet: one row per entity")
    parser.add_argument("-o", "--output", metavar="FILE", help="write to FILE instead of standard output")
    parser.add_argument("--keep", type=parse_keep, default=(), metavar="FIELDS",
                        help="csv, parquet: comma-separated input fields to copy into every row, as columns "
                             "input.NAME (for plain text, 'text' is the line)")
    parser.add_argument("--output-key", default="entities", metavar="KEY",
                        help="the key the findings go under in JSON Lines (default: entities)")
    parser.add_argument("--recognizers", type=parse_recognizers, default=None, metavar="LIST",
                        help=f"the records of these recognizers, comma-separated, from {','.join(_table.NAMES)} "
                             "(default: entities; others write JSON Lines only)")
    parser.add_argument("--threads", type=parse_threads, default=None, metavar="N",
                        help="threads to recognize on (default: the machine's cores)")
    parser.add_argument("--max-line-bytes", type=parse_size, default=MAX_LINE_BYTES, metavar="N",
                        help=f"a longer line is an error line, read past in pieces (default: {MAX_LINE_BYTES})")
    parser.add_argument("--html", metavar="FILE", help="also write a page showing the findings, highlighted")
    parser.add_argument("--fold", action="store_true",
                        help="with --recognizers: fold full-width letters and digits to ASCII before "
                             "recognizing (entities read full-width forms as they are)")
    parser.add_argument("--quiet", action="store_true", help="no progress bar, no warnings and no summary")
    parser.add_argument("--version", action=_VersionAction)
    return parser


class Source:
    """One input: its name as given and a binary stream."""

    def __init__(self, name: str, stream, size: int | None, identity=None):
        self.name, self.stream, self.size, self.identity = name, stream, size, identity


def _identity(fd_or_path):
    """Returns (device, inode) of the regular file open on a descriptor or at
    a path, else None."""
    try:
        st = os.stat(fd_or_path)
    except OSError:
        return None
    import stat

    return (st.st_dev, st.st_ino) if stat.S_ISREG(st.st_mode) else None


def open_sources(paths: list[str]) -> list[Source]:
    """Opens every input up front, so a missing file stops the run before any output."""
    if not paths:
        paths = ["-"]
    sources = []
    for path in paths:
        if path == "-":
            stdin = sys.stdin.buffer if sys.stdin is not None else None
            if stdin is None:
                raise UsageError("cannot read standard input: it is closed")
            sources.append(Source("-", stdin, None, _identity(stdin.fileno())))
            continue
        try:
            stream = open(path, "rb")
        except OSError as e:
            close_sources(sources)
            raise UsageError(f"cannot open {path}: {e.strerror or e}") from None
        identity = _identity(stream.fileno())
        size = os.fstat(stream.fileno()).st_size if identity else None
        sources.append(Source(path, stream, size, identity))
    return sources


def close_sources(sources) -> None:
    for s in sources:
        if s.name != "-":
            s.stream.close()


class Line:
    """An input line on its way through: where it came from, its text (or why there is none)."""

    __slots__ = ("file", "number", "text", "query", "head", "fields", "error", "raw", "reference")

    def __init__(self, file: str, number: int):
        self.file, self.number = file, number
        self.text = None
        self.query = None      # what the recognizers read: the text, folded with --fold
        self.head = None       # the input object's bytes without its closing brace, for JSON Lines
        self.fields = None     # the input object, for JSON Lines
        self.error = None
        self.raw = None        # the line as read, kept for the error object when it cannot be used
        self.reference = None  # the line's own reference (--reference-field)


class TooLong:
    """A line past the limit: how many bytes it had, none of them kept."""

    def __init__(self, size: int):
        self.size = size


def read_raw_lines(stream, limit: int):
    """Yields each line of `stream` as bytes, or TooLong for a line over
    `limit` bytes, read past in pieces so that memory stays flat."""
    while True:
        raw = stream.readline(limit + 1)
        if not raw:
            return
        if len(raw) > limit and not raw.endswith(b"\n"):
            size = len(raw)
            del raw
            while True:
                piece = stream.readline(_SKIP_PIECE)
                size += len(piece)
                if not piece or piece.endswith(b"\n"):
                    break
            yield TooLong(size)
            continue
        yield raw


def _no_constant(name):
    raise ValueError(f"{name} is not JSON")


def strict_json(text: str):
    """Returns the value of the JSON `text`. Raises ValueError for text that
    is no JSON, NaN and Infinity included, and for nesting too deep to read."""
    try:
        return json.loads(text, parse_constant=_no_constant)
    except RecursionError:
        raise ValueError("nested too deeply") from None


def read_line(raw, file: str, number: int, args, fold=None) -> Line:
    """Returns line `number` of `file` as read from its bytes `raw` (or
    TooLong): its text, or the reason it has none."""
    line = Line(file, number)
    if isinstance(raw, TooLong):
        line.error = f"line longer than {args.max_line_bytes} bytes ({raw.size} bytes), not read"
        return line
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
    field = args.field
    if field is not None:
        line.raw = text
        try:
            obj = strict_json(text)
        except ValueError as e:
            line.error = f"invalid JSON: {e}"
            return line
        if not isinstance(obj, dict):
            line.error = f"a JSON {_json_type(obj)}, not an object"
            return line
        line.fields = obj
        if not isinstance(obj.get(field), str):
            line.error = (f"no field {field!r}" if field not in obj
                          else f"field {field!r} is a JSON {_json_type(obj[field])}, not a string")
            return line
        if args.output_key in obj:
            line.error = (f"the input has a field {args.output_key!r}, where the output goes "
                          "(name another with --output-key)")
            return line
        if args.reference_field is not None:
            value = obj.get(args.reference_field)
            try:
                line.reference = reference_of(value)
            except ValueError as e:
                line.error = (f"no field {args.reference_field!r}" if args.reference_field not in obj
                              else f"field {args.reference_field!r}: {e}")
                return line
        text = obj[field]
        line.head = raw.rstrip()[:-1]  # the object as written, its closing brace left for the output
        line.raw = None
    line.text = text
    # Folding keeps the length, so the findings' offsets hold in the text as given.
    line.query = fold(text) if fold else text
    return line


def _json_type(value) -> str:
    return {dict: "object", list: "array", str: "string", bool: "boolean", type(None): "null"}.get(
        type(value), "number")


_UTF8_JSON = json.JSONEncoder(ensure_ascii=False, default=str)
_ASCII_JSON = json.JSONEncoder(ensure_ascii=True, default=str)


def to_json(obj) -> bytes:
    """Returns obj as JSON in UTF-8. Text that cannot be written as UTF-8 (a
    lone surrogate from a JSON escape) stays escaped."""
    try:
        return _UTF8_JSON.encode(obj).encode("utf-8")
    except UnicodeEncodeError:
        return _ASCII_JSON.encode(obj).encode("ascii")


def error_object(line: Line) -> dict:
    out = {"file": line.file, "line": line.number, "error": line.error}
    if line.raw is not None:
        out["input"] = line.raw
    elif line.fields is not None:
        out["input"] = line.fields
    return out


def csv_field(value) -> str:
    """Returns `value` as one CSV field: a str as it is, None as nothing, any other JSON value as JSON."""
    if value is None:
        s = ""
    elif isinstance(value, str):
        s = value
    else:
        s = to_json(value).decode("utf-8")
    if any(c in s for c in ',"\r\n'):
        s = '"' + s.replace('"', '""') + '"'
    return s


_SURROGATE = re.compile("[\ud800-\udfff]")


def _utf8(s: str) -> bytes:
    """Returns `s` in UTF-8, a lone surrogate (which UTF-8 cannot hold) as U+FFFD."""
    try:
        return s.encode("utf-8")
    except UnicodeEncodeError:
        return _SURROGATE.sub("\ufffd", s).encode("utf-8")


class Output:
    """Where the rows go: standard output or --output, opened before any input is read."""

    def __init__(self, path: str | None):
        self.name = path or "standard output"
        if path is None:
            if sys.stdout is None:
                raise OutputError("cannot write standard output: it is closed")
            self.stream = sys.stdout.buffer
            try:
                self.identity = _identity(self.stream.fileno())
            except (OSError, ValueError):
                raise OutputError("cannot write standard output: it is closed") from None
            if self.identity is None and not _fd_writable(self.stream.fileno()):
                raise OutputError("cannot write standard output: it is closed")
        else:
            self.stream = None
            self.identity = None
        self.path = path

    def open(self) -> None:
        if self.path is not None:
            try:
                self.stream = open(self.path, "wb")
            except OSError as e:
                raise OutputError(f"cannot write {self.path}: {e.strerror or e}") from None
            self.identity = _identity(self.stream.fileno())

    def write(self, data: bytes) -> None:
        try:
            self.stream.write(data)
        except BrokenPipeError:
            raise
        except (OSError, ValueError) as e:
            raise OutputError(f"cannot write {self.name}: {getattr(e, 'strerror', None) or e}") from None

    def flush(self) -> None:
        try:
            self.stream.flush()
        except BrokenPipeError:
            raise
        except (OSError, ValueError) as e:
            raise OutputError(f"cannot write {self.name}: {getattr(e, 'strerror', None) or e}") from None

    def close(self) -> None:
        if self.path is not None and self.stream is not None:
            try:
                self.stream.close()
            except OSError as e:
                raise OutputError(f"cannot write {self.path}: {e.strerror or e}") from None


def _fd_writable(fd: int) -> bool:
    import fcntl

    try:
        flags = fcntl.fcntl(fd, fcntl.F_GETFL)
    except OSError:
        return False
    return (flags & os.O_ACCMODE) in (os.O_WRONLY, os.O_RDWR)


def refuse_input_as_output(sources, outputs) -> None:
    """Raises UsageError when an input is one of the output files (reading
    what the tool writes would never end), as cat refuses."""
    for name, identity in outputs:
        if identity is None:
            continue
        for s in sources:
            if s.identity == identity:
                raise UsageError(f"{s.name}: input file is output file ({name})")


class Stats:
    """What the run has read, how many lines failed, and what it found."""

    def __init__(self):
        self.lines = 0
        self.failed = 0
        self.found = collections.Counter()


class EntityWriter:
    """Entities of each chunk, found and serialised in the core: JSON Lines or CSV rows."""

    def __init__(self, args, out: Output):
        from tavin.nlp.ner import _entity_finder

        self.args, self.out, self.core = args, out, _entity_finder
        self.csv = args.format in ("csv", "parquet")
        # Kept input fields are named input.<name>, so none meets a column of ours.
        self.columns = ["file", "line", "error", *(f"input.{k}" for k in args.keep), *_entity_finder.CSV_COLUMNS]
        self.parquet = None
        self.file_heads = {}
        self.threads = args.threads
        # The engine's models are built here, on a first text, not inside
        # the first chunk.
        _entity_finder.jsonl([""], [b"{"], "x", False, None, 1)

    def start(self) -> None:
        if self.args.format == "csv":
            self.out.write(",".join(csv_field(c) for c in self.columns).encode("utf-8") + b"\n")
        elif self.args.format == "parquet":
            self.parquet = ParquetRows(self.out, self.columns, self.args.keep)

    def encode(self, chunk):
        """Returns what the core needs for `chunk`: (texts, heads, references),
        a text None where the head is a whole error line or row."""
        texts, heads, refs = [], [], []
        per_line_refs = self.args.reference_field is not None
        for line in chunk:
            if line.error is not None:
                texts.append(None)
                heads.append(self._error_row(line) if self.csv else to_json(error_object(line)) + b"\n")
            else:
                texts.append(line.query)
                heads.append(self._csv_prefix(line) if self.csv else self._json_head(line))
            refs.append(line.reference if line.reference is not None else self.args.reference)
        return texts, heads, (refs if per_line_refs else self.args.reference)

    def compute(self, work):
        texts, heads, refs = work
        if self.csv:
            return self.core.csv(texts, heads, refs, self.threads)
        return self.core.jsonl(texts, heads, self.args.output_key, self.args.field is None, refs, self.threads)

    def write(self, result, stats: Stats) -> None:
        data, counts = result
        stats.found.update(counts)
        if self.parquet is not None:
            self.parquet.write(data)
        else:
            self.out.write(data)

    def finish(self) -> None:
        if self.parquet is not None:
            self.parquet.close()

    def _json_head(self, line: Line) -> bytes:
        if line.head is not None:
            return line.head
        head = self.file_heads.get(line.file)
        if head is None:
            head = self.file_heads[line.file] = b'{"file": ' + to_json(line.file) + b', "line": '
        return head + str(line.number).encode()

    def _keep_cells(self, line: Line) -> list:
        if line.fields is not None:
            return [line.fields.get(k) for k in self.args.keep]
        return [line.text if k == "text" else None for k in self.args.keep]

    def _csv_prefix(self, line: Line) -> bytes:
        cells = [csv_field(line.file), str(line.number), "", *map(csv_field, self._keep_cells(line))]
        return _utf8(",".join(cells) + ",")

    def _error_row(self, line: Line) -> bytes:
        cells = [csv_field(line.file), str(line.number), csv_field(line.error)]
        if line.fields is not None:
            cells += map(csv_field, self._keep_cells(line))
        else:
            cells += [""] * len(self.args.keep)
        cells += [""] * len(self.core.CSV_COLUMNS)
        return _utf8(",".join(cells) + "\n")


class ParquetRows:
    """CSV rows of the core turned into Parquet row groups with pyarrow."""

    _TYPES = {"line": "int64", "offset": "int64", "length": "int64", "float": "float64", "seconds": "float64",
              "approx": "bool_", "from_closed": "bool_", "to_closed": "bool_"}

    def __init__(self, out: Output, columns, keep):
        import pyarrow as pa
        import pyarrow.csv as pacsv
        import pyarrow.parquet as pq

        self.pa, self.pacsv = pa, pacsv
        types = {c: getattr(pa, self._TYPES.get(c, "string"))() for c in columns}
        for k in keep:
            types[f"input.{k}"] = pa.string()
        self.schema = pa.schema([(c, types[c]) for c in columns])
        self.columns = list(columns)
        try:
            self.writer = pq.ParquetWriter(out.stream, self.schema)
        except (OSError, ValueError) as e:
            raise OutputError(f"cannot write {out.name}: {e}") from None
        self.out = out

    def write(self, data: bytes) -> None:
        if not data:
            return
        table = self.pacsv.read_csv(
            io.BytesIO(data),
            read_options=self.pacsv.ReadOptions(column_names=self.columns),
            # A kept field or a JSON text may hold a line break (quoted in the row).
            parse_options=self.pacsv.ParseOptions(newlines_in_values=True),
            convert_options=self.pacsv.ConvertOptions(column_types=self.schema, strings_can_be_null=True,
                                                       true_values=["true"], false_values=["false"]),
        )
        try:
            self.writer.write_table(table)
        except OSError as e:
            raise OutputError(f"cannot write {self.out.name}: {e}") from None

    def close(self) -> None:
        try:
            self.writer.close()
        except OSError as e:
            raise OutputError(f"cannot write {self.out.name}: {e}") from None


class RecordWriter:
    """The records of the package's recognizers (--recognizers), as JSON Lines."""

    def __init__(self, args, out: Output, names):
        self.args, self.out, self.names = args, out, names
        self.calls = _table.batch_calls(names, args.threads, args.reference)
        self.threads = args.threads
        self.single = None
        self.per_type = {name: collections.Counter() for name in names}

    def start(self) -> None:
        pass

    def encode(self, chunk):
        return chunk

    def compute(self, chunk):
        good = [line for line in chunk if line.error is None]
        findings = {id(line): {} for line in good}
        for name, call in self.calls.items():
            texts = [line.query for line in good]
            try:
                results = call(texts)
            except Exception:
                results = self._one_by_one(name, good)
            for line, found in zip(good, results):
                findings[id(line)][name] = found
        return chunk, findings

    def _one_by_one(self, name, lines):
        if self.single is None:
            self.single = _table.single_calls(self.names, self.args.reference)
        results = []
        for line in lines:
            try:
                results.append(self.single[name](line.query) if line.error is None else [])
            except Exception as e:
                line.error = f"{name} failed: {type(e).__name__}: {e}"
                results.append([])
        return results

    def write(self, result, stats: Stats) -> None:
        chunk, findings = result
        pieces = []
        for line in chunk:
            if line.error is not None:
                pieces.append(to_json(error_object(line)) + b"\n")
                continue
            found = findings[id(line)]
            value = {name: [record_fields(r) for r in found[name]] for name in self.names}
            for name in self.names:
                stats.found.update(f"{name} {r.type_ if hasattr(r, 'type_') else r.kind}" for r in found[name])
            if line.fields is not None:
                head = line.head
                pieces.append(head + (b", " if head.rstrip() != b"{" else b"") + to_json(self.args.output_key)
                              + b": " + to_json(value) + b"}\n")
            else:
                pieces.append(to_json({"file": line.file, "line": line.number, "text": line.text,
                                       self.args.output_key: value}) + b"\n")
        self.out.write(b"".join(pieces))

    def finish(self) -> None:
        pass


def iter_lines(sources, args, fold, progress, warn):
    """Yields every input line as a Line, in input order."""
    looked = False
    for source in sources:
        for number, raw in enumerate(read_raw_lines(source.stream, args.max_line_bytes), 1):
            line = read_line(raw, source.name, number, args, fold)
            if progress is not None:
                progress.update(raw.size if isinstance(raw, TooLong) else len(raw))
            if not looked and args.field is None and line.error is None and line.text.strip():
                looked = True
                if _looks_like_json_object(line.text):
                    warn(f"tavin-ner: warning: {source.name}:{number} looks like JSON; "
                         "it is read as plain text (name its text field with --field NAME)")
            yield line


def _looks_like_json_object(text: str) -> bool:
    text = text.strip()
    if not (text.startswith("{") and text.endswith("}")):
        return False
    try:
        return isinstance(strict_json(text), dict)
    except ValueError:
        return False


def iter_chunks(lines):
    """Yields lists of Line of bounded size. The first chunks are small, so
    that the core starts on the first lines while the rest are read."""
    chunk, size, budget = [], 0, _FIRST_CHUNK_LINES
    for line in lines:
        chunk.append(line)
        size += len(line.text) if line.text is not None else 0
        if len(chunk) >= budget or size >= _CHUNK_BYTES:
            yield chunk
            chunk, size, budget = [], 0, min(2 * budget, _CHUNK_LINES)
    if chunk:
        yield chunk


def _progress(sources, quiet):
    if quiet or sys.stderr is None or not sys.stderr.isatty():
        return None
    from tqdm import tqdm

    sizes = [s.size for s in sources]
    total = sum(sizes) if all(size is not None for size in sizes) else None
    return tqdm(total=total, unit="B", unit_scale=True, file=sys.stderr, desc="tavin-ner", leave=False)


def summary(stats: Stats, seconds: float) -> str:
    """Returns the closing report: lines, failures, findings per kind, time and rate."""
    rate = stats.lines / seconds if seconds > 0 else float("inf")
    rows = [f"tavin-ner: {stats.lines:,} lines ({stats.failed:,} failed) in {seconds:.2f} s, {rate:,.0f} lines/s"]
    if stats.found:
        kinds = ", ".join(f"{k} {n:,}" for k, n in stats.found.most_common())
        rows.append(f"  found {sum(stats.found.values()):,}: {kinds}")
    return "\n".join(rows)


class _Html:
    """--html: the page of the view, written as the lines go (the view's
    PageWriter), so that memory stays flat; opened before anything is read."""

    def __init__(self, path, names, args):
        from tavin.nlp.ner import display

        self.path = path
        self.calls = _table.batch_calls(names, args.threads, args.reference)
        try:
            self.stream = open(path, "w", encoding="utf-8", errors="surrogateescape")
            self.page = display.PageWriter(self.stream, names)
        except OSError as e:
            raise OutputError(f"cannot write {path}: {e.strerror or e}") from None

    def add(self, chunk) -> None:
        good = [line for line in chunk if line.error is None]
        texts = [line.query for line in good]
        results = {n: call(texts) for n, call in self.calls.items()}
        try:
            for i, line in enumerate(good):
                self.page.add(line.text, {n: results[n][i] for n in self.calls}, number=line.number)
        except OSError as e:
            raise OutputError(f"cannot write {self.path}: {e.strerror or e}") from None

    def close(self) -> None:
        try:
            self.page.close()
            self.stream.close()
        except OSError as e:
            raise OutputError(f"cannot write {self.path}: {e.strerror or e}") from None


def _quiet_stdout() -> None:
    """Points standard output at /dev/null, so that the interpreter's last
    flush at exit finds nothing to fail on."""
    try:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.close(devnull)
    except OSError:
        pass


def main(argv=None) -> int:
    """Runs the tool on `argv` (default: the process's arguments); returns the exit status."""
    parser = build_parser()
    args = parser.parse_args(argv)
    if args.reference_field is not None and args.field is None:
        parser.error("--reference-field needs --field (it names a field of JSON Lines input)")
    if args.recognizers not in (None, ("entities",)) and args.format != "jsonl":
        parser.error("--recognizers writes JSON Lines; csv and parquet rows are entities")
    if args.output_key in ("file", "line", "text") and args.field is None:
        parser.error(f"--output-key {args.output_key!r} is a key of the output itself")
    if args.format == "parquet":
        try:
            import pyarrow.parquet  # noqa: F401
        except ImportError:
            parser.exit(2, "tavin-ner: --format parquet needs pyarrow (pip install 'tavin.nlp.ner[parquet]')\n")
        if args.output is None and (sys.stdout is None or _identity(sys.stdout.fileno()) is None):
            parser.error("--format parquet writes a file: name it with --output FILE")

    def warn(message):
        if not args.quiet:
            print(message, file=sys.stderr)

    # The entities alone are the default, written by the core whether named or not.
    names = None if args.recognizers in (None, ("entities",)) else args.recognizers
    sources = []
    out = None
    html = None
    try:
        sources = open_sources(args.files)
        out = Output(args.output)
        outputs = [(out.name, out.identity if args.output is None else _identity(args.output))]
        if args.html:
            outputs.append((args.html, _identity(args.html)))
        refuse_input_as_output(sources, outputs)
        out.open()
        if args.html:
            from tavin.nlp.ner import display

            html = _Html(args.html, names or _table.DEFAULT, args)
        writer = EntityWriter(args, out) if names is None else RecordWriter(args, out, names)
        writer.start()
    except UsageError as e:
        close_sources(sources)
        parser.exit(2, f"tavin-ner: {e}\n")
    except OutputError as e:
        close_sources(sources)
        parser.exit(2, f"tavin-ner: {e}\n")

    fold = None
    if args.fold and names is not None:
        from tavin.nlp.ner import glyph_tools

        fold = glyph_tools.process_Q2B
    progress = _progress(sources, args.quiet)

    def report(message):
        if progress is not None:
            progress.write(message, file=sys.stderr)
        else:
            print(message, file=sys.stderr)

    stats = Stats()
    start = time.perf_counter()

    def take(chunk):
        for line in chunk:
            stats.lines += 1
            if line.error is not None:
                stats.failed += 1
                report(f"tavin-ner: {line.file}:{line.number}: {line.error}")

    # The core works on one chunk (without the interpreter lock) while this
    # thread reads the next and writes the one before. The worker takes the
    # lock back when its chunk is done; a short switch interval lets it have
    # the lock at once rather than wait out this thread's 5 ms turn, during
    # which its threads would sit idle.
    sys.setswitchinterval(1e-4)
    in_flight = 1
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=in_flight)
    pending = collections.deque()
    try:
        for chunk in iter_chunks(iter_lines(sources, args, fold, progress, warn)):
            work = writer.encode(chunk)
            pending.append((chunk, pool.submit(writer.compute, work)))
            if html is not None:
                html.add(chunk)
            if len(pending) > in_flight:
                done_chunk, done = pending.popleft()
                writer.write(done.result(), stats)
                take(done_chunk)
                out.flush()
        while pending:
            done_chunk, done = pending.popleft()
            writer.write(done.result(), stats)
            take(done_chunk)
        writer.finish()
        out.flush()
        out.close()
        if html is not None:
            html.close()
    except BrokenPipeError:
        # The reader went away (| head): stop quietly, as other filters do.
        _quiet_stdout()
        return BROKEN_PIPE_STATUS
    except OutputError as e:
        if args.output is None:
            _quiet_stdout()
        print(f"tavin-ner: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("tavin-ner: interrupted", file=sys.stderr)
        return 130
    finally:
        pool.shutdown(wait=True, cancel_futures=True)
        if progress is not None:
            progress.close()
        close_sources(sources)
    seconds = time.perf_counter() - start
    if not args.quiet:
        print(summary(stats, seconds), file=sys.stderr)
        if args.html:
            print(f"  view: {args.html}", file=sys.stderr)
    return 1 if stats.failed else 0


if __name__ == "__main__":
    sys.exit(main())
