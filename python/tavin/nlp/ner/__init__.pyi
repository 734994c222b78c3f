from tavin.nlp.ner.measure_recognizer.quantity_canonizer import QuantityCanonizer as QuantityCanonizer
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder as QuantityFinder
from tavin.nlp.ner.numeral_finder.numeral_finder import NumeralFinder as NumeralFinder

__all__ = ["QuantityFinder", "NumeralFinder", "QuantityCanonizer"]
