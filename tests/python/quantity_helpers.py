"""Word lists and record views shared by the quantity tests."""
import copy

# A small list with one unit per dimension and qualifiers for the stage tests.
# Each dimension has a unit, because a dimension with an empty list reports
# every number under its own tag.
BASIC_WORDS = {
    "link_words": ["-", "到"],
    "modify": {
        "time_prefix": ["时速", "每小时"],
        "prefix": ["约", "增加"],
        "suffix": ["左右", "多"],
    },
    "pat": {
        "length": ["米", "千米"],
        "weight": ["吨"],
        "speed": ["米每秒"],
        "power": ["瓦"],
        "person": ["人"],
        "acceleration": ["伽"],
        "age": ["岁"],
        "quantifier": ["个"],
        "volume": ["升"],
        "area": ["亩"],
        "degree": ["度"],
    },
    "others": {"default_micrometers": "米"},
    "normalizer": {
        "length_scaler": {"米": 1, "千米": 1000},
        "length_unit": "米",
        "weight_scaler": {"吨": 1000},
        "weight_unit": "千克",
        "speed_scaler": {"米每秒": 1},
        "speed_unit": "米每秒",
        "person_scaler": {"人": 1},
        "person_unit": "人",
    },
}


def words(base=None, drop=(), **changes):
    """A copy of `base` (BASIC_WORDS by default) with members replaced or dropped.

    Keyword arguments replace top-level members, except that a dict for
    "modify", "pat", "others" or "normalizer" is merged into that member;
    `drop` names members to remove, as key paths such as "pat.age".
    """
    doc = copy.deepcopy(BASIC_WORDS if base is None else base)
    for key, value in changes.items():
        if isinstance(value, dict) and isinstance(doc.get(key), dict):
            doc[key].update(value)
        else:
            doc[key] = value
    for path in drop:
        *parents, last = path.split(".")
        node = doc
        for p in parents:
            node = node[p]
        del node[last]
    return doc


def rows(records):
    """QuantityFinding records as (word, offset, length, type_, normalized, unit)."""
    return [(r.word, r.offset, r.length, r.type_, r.normalized, r.unit) for r in records]
