"""One pass of one recognizer call over the first sentences of a corpus, for
`recognizer_instructions.sh` to count under callgrind.

    python bench/recognizer_pass.py CALL CORPUS LINES COUNT

Reads the first LINES non-empty lines of CORPUS, builds the recognizer, calls
it once on a sentence of its own (so that any work of a first call is not
counted) and then on the first COUNT lines (0: none). Everything but those
calls is the same for every COUNT, so the difference of two counts is the
calls' own cost.
"""
import datetime
import itertools
import sys

# The date-time readings resolve against a fixed "now", so two runs count the same work.
REFERENCE = datetime.datetime(2020, 1, 15, 10, 0)
WARM_UP = "2019年3月5日下午三点他花了一千二百五十元买了3公斤苹果，涨了5%"


def _numeral(kind):
    def open_():
        from tavin.nlp.ner import NumeralFinder

        return getattr(NumeralFinder(), kind)
    return open_


def _quantity_finder():
    from tavin.nlp.ner import QuantityFinder

    return QuantityFinder().recognize


def _quantity_canonizer():
    from tavin.nlp.ner import QuantityCanonizer

    return QuantityCanonizer().normalize


def _moment_finder():
    from tavin.nlp.ner import MomentFinder

    recognize = MomentFinder().recognize
    return lambda text: recognize(text, reference=REFERENCE)


def _entities():
    from tavin.nlp.ner import entities

    return lambda text: entities(text, reference=REFERENCE)


CALLS = {
    "NumeralFinder.recognize": _numeral("recognize"),
    "NumeralFinder.recognize_number": _numeral("recognize_number"),
    "NumeralFinder.recognize_ordinal": _numeral("recognize_ordinal"),
    "NumeralFinder.recognize_percentage": _numeral("recognize_percentage"),
    "NumeralFinder.recognize_age": _numeral("recognize_age"),
    "NumeralFinder.recognize_currency": _numeral("recognize_currency"),
    "QuantityFinder.recognize": _quantity_finder,
    "QuantityCanonizer.normalize": _quantity_canonizer,
    "MomentFinder.recognize": _moment_finder,
    "entities": _entities,
}


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(CALLS))
        return 0
    if len(argv) != 5 or argv[1] not in CALLS:
        print(__doc__.strip(), "\nCALL is one of:", ", ".join(CALLS), file=sys.stderr)
        return 2
    name, corpus, lines, count = argv[1], argv[2], int(argv[3]), int(argv[4])
    with open(corpus, encoding="utf-8") as f:
        sentences = list(itertools.islice(filter(None, (line.strip() for line in f)), lines))
    call = CALLS[name]()
    call(WARM_UP)
    for sentence in sentences[:count]:
        call(sentence)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
