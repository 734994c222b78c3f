"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

    python3 fuzz/make_seeds.py /path/to/peer-suites [bench/corpus/sentences.txt]

Sentences come from the peer suites' inputs (every model's suite, a few per
file), the benchmark corpus (a few sentences that hold a digit), the samples
and a handful of adversarial runs; each target's seeds
carry the leading bytes that target reads first. The corpus is kept small:
the fuzzers grow their own under build/fuzz/work.
"""
import hashlib
import json
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PER_FILE = 6

ADVERSARIAL = ["1万" * 40, "零" * 60, "点" * 60, "到到到5米到到6米", "1多" * 30, "3分之" * 20,
               "%" * 30, "1米2米3米4米5米", "约约约5米左右左右", "度" * 40, "1" * 200]


def corpus_sentences(path, count=24):
    if path is None or not pathlib.Path(path).exists():
        return []
    lines = pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    return [l for l in lines if any(c.isdigit() for c in l)][:count]


def sentences(peer_dir, corpus=None):
    out = corpus_sentences(corpus)
    for path in sorted(pathlib.Path(peer_dir).rglob("*.json")):
        cases = json.loads(path.read_text(encoding="utf-8-sig"))
        out += [c["Input"] for c in cases[:PER_FILE] if isinstance(c, dict) and c.get("Input")]
    out += [l for l in (ROOT / "samples" / "sentences.txt").read_text().splitlines() if l]
    return out + ADVERSARIAL


def write(target, seeds):
    d = ROOT / "fuzz" / "corpus" / target
    d.mkdir(parents=True, exist_ok=True)
    for s in seeds:
        (d / hashlib.sha1(s).hexdigest()[:16]).write_bytes(s)


def main():
    texts = sentences(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
    utf8 = [t.encode() for t in texts]
    # 2016-11-07 00:00:00 as seconds since 1970, the peer suites' reference day
    reference = struct.pack("<q", 1478476800)
    write("fuzz_engine_models", [bytes([i % 8]) + reference + t for i, t in enumerate(utf8)])
    write("fuzz_quantity", [b"\x00" + t for t in utf8[::3]] + [b"\x01" + bytes(range(0, 96, 1))])
    words = json.loads((ROOT / "python/tavin/nlp/ner/data/recognizer_word.json").read_text())
    units = "\n".join(words["pat"]["length"][:6]).encode()
    write("fuzz_regex", [b"\x00" + units + b"\x01" + t for t in utf8[::8]] +
          [b"\x01\\d+(?:\xe7\xb1\xb3|km)\x01" + utf8[0], b"\x00\xe5\xa4\x9a\xe7\xb1\xb3\n\xe7\xb1\xb3\x01" + "5多米".encode()])
    write("fuzz_python_float", [s.encode() for s in ["1.5", " -2e10 ", "１２.5", "1_000", "inf", "-nan", "1e999",
                                                      ".5", "5.", "0x10", "1__0", "\u3000 3 ", "١٢٣"]])
    write("fuzz_word_list", [(ROOT / "python/tavin/nlp/ner/data/recognizer_word.json").read_bytes(),
                             json.dumps({"link_words": ["-"], "modify": {}, "pat": {}}).encode()])
    write("fuzz_batch", batch_seeds(utf8, reference))


def batch_seeds(utf8, reference):
    """Lists of eight sentences: threads, flags, failing item, repeats, row,
    then the reference; the flags cycle through the failures."""
    seeds = []
    for k, start in enumerate(range(0, len(utf8), 12)):
        head = bytes([k % 5, (k * 7) % 32, 5 + k % 20, k % 16, k % 8])
        seeds.append(head + reference + b"\n".join(utf8[start:start + 8]))
    return seeds


if __name__ == "__main__":
    main()
