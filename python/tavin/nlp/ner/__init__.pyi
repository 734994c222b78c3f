from tavin.nlp.ner.entity import entities as entities, entities_many as entities_many
from tavin.nlp.ner.finding_record import as_dict as as_dict
from tavin.nlp.ner.measure_recognizer.quantity_canonizer import QuantityCanonizer as QuantityCanonizer
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder as QuantityFinder
from tavin.nlp.ner.moment_finder.moment_finder import MomentFinder as MomentFinder
from tavin.nlp.ner.numeral_finder.numeral_finder import NumeralFinder as NumeralFinder

__all__ = ["QuantityFinder", "NumeralFinder", "MomentFinder", "QuantityCanonizer"]
