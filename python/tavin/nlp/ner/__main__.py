"""python -m tavin.nlp.ner: the command-line tool tavin-ner (see tavin.nlp.ner.cli)."""
import sys

from tavin.nlp.ner.cli import main

if __name__ == "__main__":
    sys.exit(main())
