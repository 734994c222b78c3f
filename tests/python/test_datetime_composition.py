"""The date-time model through the package, on sentences built from parts: a date, a part of
the day and a clock; a quantity and a word of direction; two weekdays. Expected values come
from Python's datetime and the reference of each case, not from the engine's rules."""

import itertools
from datetime import date, datetime, timedelta

import pytest

from tavin.nlp.ner import engine as e

REFERENCE = datetime(2020, 1, 15, 10, 0)  # a Wednesday
TODAY = REFERENCE.date()
MODEL = e.DateTimeRecognizer(e.Culture.Chinese).get_datetime_model()


def only(text, reference=REFERENCE):
    results = MODEL.parse(text, reference=reference)
    assert [r.text for r in results] == [text], [r.text for r in results]
    return results[0].type_name.split(".")[1], results[0].resolution["values"][0]


DATES = {"今天": TODAY, "明天": TODAY + timedelta(1), "后天": TODAY + timedelta(2), "昨天": TODAY - timedelta(1),
         "下周五": TODAY + timedelta(9), "2020年3月5日": date(2020, 3, 5)}
PARTS = {"上午": 0, "早上": 0, "下午": 12, "晚上": 12, "晚": 12}
CLOCKS = {"八点": (8, 0), "8点半": (8, 30), "八点一刻": (8, 15), "8:45": (8, 45), "八点十分": (8, 10), "九点整": (9, 0)}


@pytest.mark.parametrize("day, part, clock", list(itertools.product(DATES, PARTS, CLOCKS)))
def test_date_part_clock(day, part, clock):
    h, m = CLOCKS[clock]
    kind, value = only(day + part + clock)
    assert kind == "datetime"
    expected = datetime.combine(DATES[day], datetime.min.time()) + timedelta(hours=h + PARTS[part], minutes=m)
    assert value["value"] == expected.strftime("%Y-%m-%d %H:%M:%S")


UNITS = {"秒": 1, "分钟": 60, "小时": 3600, "个小时": 3600, "天": 86400, "周": 604800, "个月": 2592000, "年": 31536000}
COUNTS = {"8.5": 8.5, "1.5": 1.5, "0.5": 0.5, "三": 3, "两": 2, "十二": 12}


@pytest.mark.parametrize("count, unit", list(itertools.product(COUNTS, UNITS)))
def test_quantities(count, unit):
    kind, value = only(count + unit)
    assert kind == "duration"
    assert float(value["value"]) == pytest.approx(COUNTS[count] * UNITS[unit])


@pytest.mark.parametrize("count, unit, word", list(itertools.product(["1.5", "两", "10"], ["小时", "分钟"], ["后", "前"])))
def test_time_from_now(count, unit, word):
    amount = {"1.5": 1.5, "两": 2, "10": 10}[count] * {"小时": 3600, "分钟": 60}[unit]
    kind, value = only(count + unit + word)
    assert kind == "datetime"
    expected = REFERENCE + timedelta(seconds=amount if word == "后" else -amount)
    assert value["value"] == expected.strftime("%Y-%m-%d %H:%M:%S")


WEEKDAYS = "一二三四五六日"


@pytest.mark.parametrize("a, b", [(a, b) for a in range(7) for b in range(a + 1, 7)])
@pytest.mark.parametrize("week, shift", [("", 0), ("下", 7), ("上", -7)])
def test_weekday_ranges(a, b, week, shift):
    monday = TODAY - timedelta(TODAY.weekday())
    kind, value = only(f"{week}周{WEEKDAYS[a]}到周{WEEKDAYS[b]}")
    assert kind == "daterange"
    assert (value["start"], value["end"]) == (str(monday + timedelta(shift + a)), str(monday + timedelta(shift + b)))


@pytest.mark.parametrize("text", ["马上出发", "移动4/5G网络", "最后一天", "这件事十分重要", "晚一点再说", "21世纪出版社",
                                  "入住当天前台说", "工作日"])
def test_not_times(text):
    assert MODEL.parse(text, reference=REFERENCE) == []
