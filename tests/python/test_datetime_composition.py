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


def day_start(d, hour=0):
    return datetime.combine(d, datetime.min.time()) + timedelta(hours=hour)


@pytest.mark.parametrize("lower, shift", [("以后", 1), ("之后", 1), ("以来", 0)])
@pytest.mark.parametrize("link", ["且", "并且", "而且", ""])
@pytest.mark.parametrize("a, b", [(2019, 2021), (1998, 2003)])
def test_two_bounds_are_one_range(lower, shift, link, a, b):
    kind, value = only(f"{a}年{lower}{link}{b}年以前")
    assert kind == "daterange"
    assert (value["start"], value["end"]) == (str(date(a + shift, 1, 1)), str(date(b, 1, 1)))


@pytest.mark.parametrize("h, length", [(h, n) for h in range(1, 10) for n in (1, 3)])
def test_two_clock_bounds(h, length):
    kind, value = only(f"{h}点以后{h + length}点以前")
    assert kind == "timerange"
    assert (value["start"], value["end"]) == (f"{h:02d}:00:00", f"{h + length:02d}:00:00")


@pytest.mark.parametrize("text", ["2021年以后且2019年以前", "2019年以后三点以前", "2010年1月1日或之后、2011年1月8日之前"])
def test_bounds_that_stay_apart(text):
    assert len(MODEL.parse(text, reference=REFERENCE)) == 2


@pytest.mark.parametrize("lead", ["每个", "每年", "每逢"])
@pytest.mark.parametrize("holiday, timex", [("元旦", "XXXX-01-01"), ("国庆节", "XXXX-10-01"), ("春节", "XXXX-01-01"),
                                            ("除夕", "XXXX-12-30"), ("中秋", "XXXX-08-15")])
def test_holidays_of_every_year(lead, holiday, timex):
    kind, value = only(lead + holiday)
    assert (kind, value["timex"]) == ("set", timex)


@pytest.mark.parametrize("part, code", [("", ""), ("下午", "TAF"), ("晚上", "TEV")])
@pytest.mark.parametrize("every, day, timex", [("每周", "五", "XXXX-WXX-5"), ("每个周", "日", "XXXX-WXX-7"),
                                               ("每个月的", "15号", "XXXX-XX-15"), ("每月", "1号", "XXXX-XX-01"),
                                               ("每年的", "3月1日", "XXXX-03-01"), ("每年", "国庆节", "XXXX-10-01")])
def test_days_of_every_week_month_year(every, day, timex, part, code):
    kind, value = only(every + day + part)
    assert (kind, value["timex"]) == ("set", timex + code)


@pytest.mark.parametrize("text", ["1930 至 2029", "1930-2029", "从1930到2029", "1930年至2029", "从1930到2029年", "1930年-2029年"])
def test_years_joined_without_nian(text):
    kind, value = only(text)
    assert (kind, value["start"], value["end"]) == ("daterange", "1930-01-01", "2029-01-01")


def test_years_of_a_season():
    results = MODEL.parse("1997至1998赛季", reference=REFERENCE)
    assert [(r.text, r.resolution["values"][0]["start"], r.resolution["values"][0]["end"]) for r in results] == [
        ("1997至1998", "1997-01-01", "1998-01-01")]


@pytest.mark.parametrize("a, b", [(3, 5), (13, 15), (24, 26), (27, 29)])
@pytest.mark.parametrize("link", ["到", "至", "—"])
def test_days_with_no_month(a, b, link):
    # the start's past reading (this month's where it has come, else last month's), the end in its month
    start = date(2020, 1, a) if a <= TODAY.day else date(2019, 12, a)
    kind, value = only(f"{a}日{link}{b}日")
    assert kind == "daterange"
    assert (value["start"], value["end"]) == (str(start), str(start.replace(day=b)))


MONDAY = TODAY - timedelta(TODAY.weekday())
# the first reading of each: the past one where the date leaves the year or the week open
OPEN_DATES = {"周五": MONDAY - timedelta(3), "下周二": MONDAY + timedelta(8), "3月5日": date(2019, 3, 5),
              "国庆节": date(2019, 10, 1), "除夕": date(2019, 2, 4), "5号": date(2020, 1, 5)}


@pytest.mark.parametrize("day", OPEN_DATES)
@pytest.mark.parametrize("part, start, end", [("凌晨", 0, 6), ("傍晚", 16, 20), ("晚上", 16, 20), ("夜", 20, 24)])
def test_parts_of_day_after_every_date(day, part, start, end):
    kind, value = only(day + part)
    assert kind == "datetimerange"
    expected_end = day_start(OPEN_DATES[day], end) - timedelta(seconds=1 if end == 24 else 0)
    assert (value["start"], value["end"]) == (str(day_start(OPEN_DATES[day], start)), str(expected_end))


@pytest.mark.parametrize("day", OPEN_DATES)
@pytest.mark.parametrize("part, clock, hour", [("凌晨", "3点", 3), ("夜", "11点", 23)])
def test_clock_in_a_part_after_every_date(day, part, clock, hour):
    kind, value = only(day + part + clock)
    assert (kind, value["value"]) == ("datetime", str(day_start(OPEN_DATES[day], hour)))


def valid_value(v):
    if v == "not resolved":
        return True
    for form in ("%Y-%m-%d %H:%M:%S", "%Y-%m-%d", "%H:%M:%S"):
        try:
            datetime.strptime(v, form)
            return True
        except ValueError:
            pass
    return False


@pytest.mark.parametrize("text", [f"{y}{m}月{d}日{tail}" for y in ("", "2019年", "9999年") for m in (0, 2, 4, 13)
                                  for d in (0, 29, 30, 31, 32) for tail in ("", "凌晨", "晚上8点", "以后且12月31日以前")]
                         + ["公元前500年", "99999年", "9999年下半年", "9999年12月31日以后", "999999999999天后", "25点以后"])
def test_impossible_dates_give_no_invalid_value(text):
    for r in MODEL.parse(text, reference=REFERENCE):
        if r.type_name != "datetimeV2.duration":
            for v in r.resolution["values"]:
                assert all(valid_value(v[k]) for k in ("value", "start", "end") if k in v), (r.text, v)


@pytest.mark.parametrize("text", ["25点", "13月", "公元前500年", "99999年", "1500到2000元", "1000到2000", "日本年号", "成本月报"])
def test_no_time_there(text):
    assert MODEL.parse(text, reference=REFERENCE) == []


@pytest.mark.parametrize("text, found", [("周五夜店", ["周五"]), ("春节夜市", ["春节"]), ("春节晚会", ["春节"]), ("国庆晚宴", ["国庆"]),
                                         ("周六早餐", ["周六"]), ("每周一至五天", ["每周一", "五天"]),
                                         ("每年春节假期", ["每年", "春节假期"])])
def test_words_that_end_the_date(text, found):
    assert [r.text for r in MODEL.parse(text, reference=REFERENCE)] == found


def month_end(y, m):
    return date(y + m // 12, m % 12 + 1, 1)


# Ranges over months and their parts: (first day, day after the last), with the days of each part.
MONTH_PARTS = {"": (1, None), "初": (1, 11), "上旬": (1, 11), "中旬": (11, 21), "下旬": (21, None), "底": (21, None)}


@pytest.mark.parametrize("a, b", [(a, b) for a in MONTH_PARTS for b in MONTH_PARTS if a or b])
@pytest.mark.parametrize("m1, m2", [(3, 5), (10, 1)])
def test_ranges_over_parts_of_months(a, b, m1, m2):
    kind, value = only(f"从2019年{m1}月{a}到{m2}月{b}")
    y2 = 2019 if m2 > m1 else 2020  # an end whose month comes earlier is in the next year
    first, after = MONTH_PARTS[a][0], MONTH_PARTS[b][1]
    end = date(y2, m2, after) if after else month_end(y2, m2)
    assert kind == "daterange"
    assert (value["start"], value["end"]) == (str(date(2019, m1, first)), str(end))


@pytest.mark.parametrize("text, tenths, mod", [("初", (0, 3), "start"), ("初期", (0, 3), "start"), ("中期", (3, 7), "mid"),
                                               ("末", (7, 10), "end"), ("后期", (7, 10), "end")])
@pytest.mark.parametrize("whole, first, span", [("二十世纪九十年代", 1990, 10), ("19世纪", 1800, 100)])
def test_parts_of_decades_and_centuries(text, tenths, mod, whole, first, span):
    kind, value = only(whole + text)
    assert (kind, value["Mod"]) == ("daterange", mod)
    assert (value["start"], value["end"]) == tuple(str(date(first + span * t // 10, 1, 1)) for t in tenths)


@pytest.mark.parametrize("verb", ["启动", "实施", "施行", "生效"])
def test_since_closed_by_a_verb_of_starting(verb):
    results = MODEL.parse("从2021年3月1日" + verb, reference=REFERENCE)
    assert [r.text for r in results] == ["从2021年3月1日"]
    value = results[0].resolution["values"][0]
    assert (value["Mod"], value["start"]) == ("since", "2021-03-01")


@pytest.mark.parametrize("text, timex", [("每季度", "P3M"), ("每半年", "P6M"), ("每两个季度", "P6M"), ("每半小时", "PT30M"),
                                         ("每两周", "P2W"), ("每隔三天", "P3D")])
def test_sets_of_quarters_and_halves(text, timex):
    assert only(text) == ("set", {"timex": timex, "type": "set", "value": "not resolved"})


@pytest.mark.parametrize("text", ["八十年代初恋", "九十年代初中生", "从北京启动"])
def test_no_part_or_bound_in_other_words(text):
    for r in MODEL.parse(text, reference=REFERENCE):
        assert r.text != text and "Mod" not in r.resolution["values"][0]


@pytest.mark.parametrize("n", range(1, 11))
def test_days_of_the_lunar_new_year(n):
    numeral = "一二三四五六七八九十"[n - 1]
    new_year = date(2020, 1, 25)  # 正月初一 in the reference's year
    assert only(f"春节初{numeral}") == ("date", {"timex": str(new_year + timedelta(n - 1)), "type": "date",
                                                "value": str(new_year + timedelta(n - 1))})


# Clocks short of the hour, and ranges whose end passes midnight.
SHORT_OF = {"五分": 5, "十分": 10, "一刻": 15, "二十分钟": 20}
SHORT_PARTS = {"下午": 12, "晚上": 12}


@pytest.mark.parametrize("part, words, hour", list(itertools.product(SHORT_PARTS, SHORT_OF, [5, 8, 11])))
def test_clock_short_of_the_hour(part, words, hour):
    expected = datetime.combine(TODAY, datetime.min.time()) + timedelta(hours=hour + SHORT_PARTS[part],
                                                                        minutes=-SHORT_OF[words])
    for text in (f"明天{part}差{words}{hour}点", f"明天{part}{hour}点差{words}"):
        kind, value = only(text)
        assert kind == "datetime"
        assert value["value"] == (expected + timedelta(1)).strftime("%Y-%m-%d %H:%M:%S")


@pytest.mark.parametrize("day, shift", [("今天", 0), ("明天", 1), ("昨天", -1)])
@pytest.mark.parametrize("start, end, hours", [("十点", "十二点", 2), ("9点", "凌晨2点", 5), ("11点", "12点", 1)])
def test_evening_ranges_past_midnight(day, shift, start, end, hours):
    begin = datetime.combine(TODAY + timedelta(shift), datetime.min.time()) + timedelta(hours=int(
        {"十点": 10, "9点": 9, "11点": 11}[start]) + 12)
    kind, value = only(f"{day}晚上{start}到{end}")
    assert kind == "datetimerange"
    assert value["start"] == begin.strftime("%Y-%m-%d %H:%M:%S")
    finish = begin + timedelta(hours=hours)
    assert value["end"] == finish.strftime("%Y-%m-%d %H:%M:%S")
    assert f",{finish.date()}T" in value["timex"]


@pytest.mark.parametrize("text", ["差一点就迟到了", "还差五分", "三点许多人", "下午三时许可证"])
def test_short_and_about_words_alone(text):
    for r in MODEL.parse(text, reference=REFERENCE):
        assert "差" not in r.text and "许" not in r.text


# Parts of the day as bounds and as the ends of ranges, with their hours as resolved.
PART_HOURS = {"上午": (8, 12), "中午": (11, 13), "下午": (12, 16), "晚上": (16, 20)}
RANGE_DAYS = {"今天": 0, "明天": 1, "后天": 2}


@pytest.mark.parametrize("day, part, word", list(itertools.product(RANGE_DAYS, PART_HOURS, ["之前", "以前", "以后", "之后", "起"])))
def test_parts_of_the_day_as_bounds(day, part, word):
    kind, value = only(day + part + word)
    assert kind == "datetimerange"
    lower = word in ("以后", "之后", "起")
    hour = PART_HOURS[part][1 if word in ("以后", "之后") else 0]
    expected = day_start(TODAY + timedelta(RANGE_DAYS[day]), hour)
    assert value["Mod"] == {"之前": "before", "以前": "before", "以后": "after", "之后": "after", "起": "since"}[word]
    assert value["start" if lower else "end"] == expected.strftime("%Y-%m-%d %H:%M:%S")


@pytest.mark.parametrize("d1, d2", [(a, b) for a in RANGE_DAYS for b in RANGE_DAYS if RANGE_DAYS[b] > RANGE_DAYS[a]])
@pytest.mark.parametrize("p1, p2", list(itertools.product(PART_HOURS, PART_HOURS)))
def test_ranges_over_parts_of_days(d1, d2, p1, p2):
    kind, value = only(f"{d1}{p1}到{d2}{p2}")
    assert kind == "datetimerange"
    assert value["start"] == day_start(TODAY + timedelta(RANGE_DAYS[d1]), PART_HOURS[p1][0]).strftime("%Y-%m-%d %H:%M:%S")
    assert value["end"] == day_start(TODAY + timedelta(RANGE_DAYS[d2]), PART_HOURS[p2][1]).strftime("%Y-%m-%d %H:%M:%S")


@pytest.mark.parametrize("text, found", [("他明天前往北京", "明天"), ("上午前来报到", "上午"), ("晚上后来下雨了", "晚上"),
                                         ("交涉了整个晚上后", "晚上")])
def test_words_beginning_with_before_or_after(text, found):
    assert [r.text for r in MODEL.parse(text, reference=REFERENCE)] == [found]


@pytest.mark.parametrize("start, day", [("", TODAY), ("明天", TODAY + timedelta(1)), ("2020年2月29日", date(2020, 2, 29))])
@pytest.mark.parametrize("next_word", ["次日", "第二天"])
def test_range_to_the_next_day(start, day, next_word):
    kind, value = only(f"{start}晚上10点至{next_word}凌晨2点")
    assert kind == "datetimerange"
    assert value["start"] == day_start(day, 22).strftime("%Y-%m-%d %H:%M:%S")
    assert value["end"] == day_start(day + timedelta(1), 2).strftime("%Y-%m-%d %H:%M:%S")


@pytest.mark.parametrize("text, first, last", [("八时至十时", 8, 10), ("从早上8点一直到晚上6点", 8, 18), ("下午三点与五点之间", 15, 17)])
def test_clock_ranges_in_other_words(text, first, last):
    kind, value = only(text)
    assert kind == "timerange"
    assert (value["start"], value["end"]) == (f"{first:02d}:00:00", f"{last:02d}:00:00")


@pytest.mark.parametrize("part, hours", [("中午", 13), ("晚上", 20), ("下午", 16)])
def test_from_now_to_a_part_of_tomorrow(part, hours):
    kind, value = only(f"从现在到明天{part}")
    assert kind == "datetimerange"
    assert value["start"] == REFERENCE.strftime("%Y-%m-%d %H:%M:%S")
    assert value["end"] == day_start(TODAY + timedelta(1), hours).strftime("%Y-%m-%d %H:%M:%S")
@pytest.mark.parametrize("every", ["每天", "每日", "每天的"])
@pytest.mark.parametrize("part, shift", [("", 0), ("上午", 0), ("下午", 12)])
@pytest.mark.parametrize("link", ["到", "至", "-"])
def test_a_span_of_every_day(every, part, shift, link):
    kind, value = only(f"{every}{part}3点{link}5点")
    assert (kind, value["timex"]) == ("set", f"(T{3 + shift:02d},T{5 + shift:02d},PT2H)")


@pytest.mark.parametrize("lead", ["每", "每个", "每逢", "每到", "每当"])
@pytest.mark.parametrize("day, timex", [("周五", "XXXX-WXX-5"), ("星期天", "XXXX-WXX-7"), ("周末", "XXXX-WXX-WE")])
def test_every_such_day(lead, day, timex):
    assert only(lead + day) == ("set", {"timex": timex, "type": "set", "value": "not resolved"})


@pytest.mark.parametrize("text", ["每天三点到明天五点", "每逢周五天", "每到周一至五天"])
def test_no_span_of_every_day(text):
    assert len(MODEL.parse(text, reference=REFERENCE)) != 1 or MODEL.parse(text, reference=REFERENCE)[0].text != text


RANGE_PARTS = {"上午": (0, [(8, 10), (9, 11)]), "下午": (12, [(3, 5), (2, 4)]), "晚上": (12, [(7, 9), (8, 10)])}
CN = "零一二三四五六七八九"


def cn(n):
    return CN[n] if n < 10 else "十" + (CN[n - 10] if n > 10 else "")
RANGE_LINKS = ["到", "至", "-", "~"]


@pytest.mark.parametrize("day", ["今天", "明天", "下周五", "2020年3月5日"])
@pytest.mark.parametrize("part", RANGE_PARTS)
@pytest.mark.parametrize("link", RANGE_LINKS)
@pytest.mark.parametrize("form", ["{a}点{link}{b}点", "{a}{link}{b}点", "{ca}点{link}{cb}点", "{a}点{link}{b}点半", "{a}点{link}{b}点之间"])
def test_clock_ranges_in_a_part_of_a_date(day, part, link, form):
    shift, pairs = RANGE_PARTS[part]
    for a, b in pairs:
        text = day + part + form.format(a=a, b=b, ca=cn(a), cb=cn(b), link=link)
        kind, value = only(text)
        end = day_start(DATES[day], b + shift) + timedelta(minutes=30 if "半" in form else 0)
        assert kind == "datetimerange", text
        assert (value["start"], value["end"]) == (str(day_start(DATES[day], a + shift)), str(end)), text


@pytest.mark.parametrize("word, days, a, b", [("今晚", 0, 19, 21), ("明早", 1, 8, 10), ("明晚", 1, 19, 21), ("今天晚上", 0, 19, 21)])
@pytest.mark.parametrize("link", RANGE_LINKS)
def test_clock_ranges_after_a_word_of_day_and_part(word, days, a, b, link):
    kind, value = only(f"{word}{a % 12}{link}{b % 12}点")
    day = TODAY + timedelta(days)
    assert (kind, value["start"], value["end"]) == ("datetimerange", str(day_start(day, a)), str(day_start(day, b)))


@pytest.mark.parametrize("text", ["明天下午3到5个人", "今晚7到9位客人", "明天上午3到5次"])
def test_no_clock_range_after_a_part_without_an_hour(text):
    assert [r.text for r in MODEL.parse(text, reference=REFERENCE)] == [text[:text.index("午") + 1 if "午" in text else 2]]


# Demonstratives, this weekend, holidays with their day, regional parts of the day, idioms.

@pytest.mark.parametrize("word, start, end", [
    ("这一年", date(2020, 1, 1), date(2021, 1, 1)), ("本年度", date(2020, 1, 1), date(2021, 1, 1)),
    ("今年", date(2020, 1, 1), TODAY), ("这一周", MONDAY, MONDAY + timedelta(7)),
    ("這一個星期", MONDAY, MONDAY + timedelta(7)), ("这一个月", date(2020, 1, 1), date(2020, 2, 1))])
def test_this_period(word, start, end):
    kind, value = only(word)
    assert (kind, value["start"], value["end"]) == ("daterange", str(start), str(end))


@pytest.mark.parametrize("word", ["此刻", "此时此刻", "当下", "这会儿", "這會兒"])
def test_words_for_now(word):
    assert only(word) == ("datetime", {"timex": "PRESENT_REF", "type": "datetime",
                                       "value": REFERENCE.strftime("%Y-%m-%d %H:%M:%S")})


@pytest.mark.parametrize("text", ["如此刻骨铭心", "因此刻意回避", "当下载完成后", "当下雨的时候", "国庆路", "五一广场",
                                  "一日千里", "三天两头", "一年到头", "一天到晚", "一时半会"])
def test_no_time_in_other_words(text):
    assert MODEL.parse(text, reference=REFERENCE) == []


@pytest.mark.parametrize("shift", range(-2, 6))
def test_weekend_with_no_week_is_this_weeks(shift):
    said = REFERENCE + timedelta(shift)
    saturday = said.date() - timedelta(said.weekday()) + timedelta(5)
    year, week, _ = saturday.isocalendar()
    results = MODEL.parse("周末去哪", reference=said)
    assert [r.text for r in results] == ["周末"]
    value = results[0].resolution["values"]
    assert value == [{"timex": f"{year:04d}-W{week:02d}-WE", "type": "daterange", "start": str(saturday),
                      "end": str(saturday + timedelta(2))}]


@pytest.mark.parametrize("period", ["假期", "黄金周", "长假", "期间"])
def test_eleven_as_the_national_day_before_its_period(period):
    kind, value = only("十一" + period)
    assert (kind, value["start"], value["end"]) == ("daterange", "2020-10-01", "2020-10-08")


@pytest.mark.parametrize("part, hour", [("朝早七點", 7), ("下晝三點", 15), ("晏晝三點", 15), ("夜晚十點", 22)])
def test_cantonese_parts_of_the_day(part, hour):
    kind, value = only("聽日" + part)
    expected = datetime.combine(TODAY + timedelta(1), datetime.min.time()) + timedelta(hours=hour)
    assert (kind, value["value"]) == ("datetime", expected.strftime("%Y-%m-%d %H:%M:%S"))


@pytest.mark.parametrize("text, start, end", [
    ("今明两天", TODAY, TODAY + timedelta(2)), ("明后天", TODAY + timedelta(1), TODAY + timedelta(3)),
    ("今明后三天", TODAY, TODAY + timedelta(3)), ("今明两年", date(2020, 1, 1), date(2022, 1, 1))])
def test_neighbouring_days_named_at_once(text, start, end):
    kind, value = only(text)
    assert (kind, value["start"], value["end"]) == ("daterange", str(start), str(end))


@pytest.mark.parametrize("text, day", [("圣诞节前一天", date(2020, 12, 24)), ("国庆节后一天", date(2020, 10, 2)),
                                       ("2021年元旦前一天", date(2020, 12, 31))])
def test_the_day_before_or_after_a_holiday(text, day):
    assert only(text) == ("date", {"timex": str(day), "type": "date", "value": str(day)})


# Counts said roughly, windows with 的, years in two Chinese digits.

@pytest.mark.parametrize("text, seconds, mod", [
    ("三个多月", 3 * 2592000, "more"), ("一个多小时", 3600, "more"), ("半个多钟头", 1800, "more"),
    ("两个多星期", 2 * 604800, "more"), ("一年多", 31536000, "more"), ("两天多", 2 * 86400, "more"),
    ("三十来分钟", 30 * 60, "approx"), ("20来天", 20 * 86400, "approx"), ("十来年", 10 * 31536000, "approx")])
def test_counts_more_and_about(text, seconds, mod):
    kind, value = only(text)
    assert (kind, value["Mod"], float(value["value"])) == ("duration", mod, seconds)


@pytest.mark.parametrize("word, sign", [("过去", -1), ("最近", -1), ("未来", 1), ("今后", 1), ("接下来", 1)])
@pytest.mark.parametrize("count, unit, days", [("三", "天", 3), ("两", "周", 14), ("5", "天", 5)])
def test_windows_with_de(word, sign, count, unit, days):
    kind, value = only(word + "的" + count + unit)
    start, end = (TODAY - timedelta(days), TODAY) if sign < 0 else (TODAY + timedelta(1), TODAY + timedelta(1 + days))
    assert (kind, value["start"], value["end"]) == ("daterange", str(start), str(end))


@pytest.mark.parametrize("text, year", [("九八年", 1998), ("九七年的时候", 1997), ("二〇年", 2020), ("一九年的销量", 2019),
                                        ("八八年", 1988)])
def test_years_in_two_chinese_digits(text, year):
    results = MODEL.parse(text, reference=REFERENCE)
    assert [r.text for r in results] == [text[:3]]
    value = results[0].resolution["values"][0]
    assert (value["timex"], value["start"], value["end"]) == (str(year), str(date(year, 1, 1)), str(date(year + 1, 1, 1)))


@pytest.mark.parametrize("text, start, end", [
    ("2020年前三季度", date(2020, 1, 1), date(2020, 10, 1)), ("前两个季度", date(2020, 1, 1), date(2020, 7, 1)),
    ("去年前三季度", date(2019, 1, 1), date(2019, 10, 1)), ("这一年", date(2020, 1, 1), date(2021, 1, 1)),
    ("这一个月", date(2020, 1, 1), date(2020, 2, 1)), ("这一周", TODAY - timedelta(TODAY.weekday()),
                                                   TODAY + timedelta(7 - TODAY.weekday()))])
def test_spans_of_a_year_month_and_week(text, start, end):
    kind, value = only(text)
    assert (kind, value["start"], value["end"]) == ("daterange", str(start), str(end))


@pytest.mark.parametrize("text", ["几十年来", "数十天", "上百年的历史", "当月初", "当年底", "三个多人"])
def test_not_counts_of_time(text):
    assert MODEL.parse(text, reference=REFERENCE) == []


@pytest.mark.parametrize("day", [1, 9, 15, 20, 31])
@pytest.mark.parametrize("after", ["", "见", "，"])
def test_bare_chinese_days(day, after):
    numeral = ("" if day < 20 else "一二三"[day // 10 - 1]) + ("十" if day >= 10 else "") + " 一二三四五六七八九"[day % 10].strip()
    results = MODEL.parse(numeral + "号" + after, reference=REFERENCE)
    assert [r.text for r in results] == [numeral + "号"]
    timex = results[0].resolution["values"][0]["timex"]
    assert timex == f"XXXX-XX-{day:02d}"


@pytest.mark.parametrize("text", ["12号", "三号楼", "十号线", "三十二号", "将近", "前后"])
def test_not_bare_days(text):
    assert MODEL.parse(text, reference=REFERENCE) == []


@pytest.mark.parametrize("text, found, seconds", [("两个季度", "两个季度", 2 * 3 * 2592000), ("将近一年", "一年", 31536000),
                                                 ("接近三天", "三天", 3 * 86400), ("前后三个月", "三个月", 3 * 2592000)])
def test_quarters_and_nearly(text, found, seconds):
    results = MODEL.parse(text, reference=REFERENCE)
    assert [(r.text, r.type_name) for r in results] == [(found, "datetimeV2.duration")]
    assert float(results[0].resolution["values"][0]["value"]) == seconds


@pytest.mark.parametrize("word", ["过", "再过"])
@pytest.mark.parametrize("count, n", [("两", 2), ("3", 3)])
def test_passing_from_now(word, count, n):
    results = MODEL.parse(word + count + "天再说", reference=REFERENCE)
    assert [r.text for r in results] == [word + count + "天"]
    assert results[0].resolution["values"][0]["value"] == str(TODAY + timedelta(n))


@pytest.mark.parametrize("text, start", [("上上个月", date(2019, 11, 1)), ("下下个月", date(2020, 3, 1)),
                                         ("大前年", date(2017, 1, 1)), ("大后年", date(2023, 1, 1))])
def test_two_months_and_years_away(text, start):
    kind, value = only(text)
    assert (kind, value["start"]) == ("daterange", str(start))


@pytest.mark.parametrize("shift, n, de", [("两天后", 2, ""), ("两天后", 2, "的"), ("三天以后", 3, ""), ("两天前", -2, "的"),
                                         ("过两天", 2, "的")])
def test_days_from_now_with_a_clock(shift, n, de):
    kind, value = only(shift + de + "下午三点")
    expected = datetime.combine(TODAY + timedelta(n), datetime.min.time()) + timedelta(hours=15)
    assert (kind, value["value"]) == ("datetime", expected.strftime("%Y-%m-%d %H:%M:%S"))


@pytest.mark.parametrize("year", ["2019年", "今年"])
@pytest.mark.parametrize("link", ["-", "至"])
def test_months_said_once(year, link):
    once = MODEL.parse(f"{year}1{link}6月", reference=REFERENCE)
    twice = MODEL.parse(f"{year}1月{link}6月", reference=REFERENCE)
    assert [r.text for r in once] == [f"{year}1{link}6月"]
    y = 2019 if year == "2019年" else TODAY.year
    assert once[0].resolution == twice[0].resolution
    assert once[0].resolution["values"][0]["start"] == str(date(y, 1, 1))


@pytest.mark.parametrize("text, seconds", [("一两天", 86400), ("两三年", 2 * 31536000), ("三两个月", 2 * 2592000),
                                           ("一两个小时", 3600)])
def test_rough_pairs_with_liang(text, seconds):
    kind, value = only(text)
    assert (kind, value["Mod"], float(value["value"])) == ("duration", "approx", seconds)


# Words that point back to the date named last: the day, month or year counted from it.
ANCHOR_DAYS = {"2019年3月5日": date(2019, 3, 5), "二〇一六年二月二十九日": date(2016, 2, 29), "1998年12月31日": date(1998, 12, 31)}
DAY_WORDS = {"次日": 1, "翌日": 1, "第二天": 1, "当天": 0, "同日": 0, "前一天": -1}


@pytest.mark.parametrize("anchor, word", list(itertools.product(ANCHOR_DAYS, DAY_WORDS)))
def test_anaphora_counts_from_the_date_named(anchor, word):
    results = MODEL.parse(f"{anchor}开幕，{word}闭幕", reference=REFERENCE)
    assert [r.text for r in results] == [anchor, word]
    assert results[1].resolution["values"][0]["value"] == str(ANCHOR_DAYS[anchor] + timedelta(DAY_WORDS[word]))


@pytest.mark.parametrize("text, word, start", [("1998年7月他来到北京，次年又去了上海", "次年", date(1999, 1, 1)),
                                               ("1998年7月他来到北京，同年9月入学", "同年9月", date(1998, 9, 1)),
                                               ("2020年12月3日签约，次月交付", "次月", date(2021, 1, 1)),
                                               ("1997年他来到北京，这一年他十次去看望她", "这一年", date(1997, 1, 1))])
def test_anaphora_of_years_and_months(text, word, start):
    results = MODEL.parse(text, reference=REFERENCE)
    assert [r.text for r in results][1] == word
    assert results[1].resolution["values"][0]["start"] == str(start)


@pytest.mark.parametrize("text", ["当天", "同年", "2015年入学，想当年", "2019年3月5日，当天空变暗时", "2019年3月5日，同年龄的孩子"])
def test_anaphora_not_read(text):
    assert all(text.startswith(r.text) for r in MODEL.parse(text, reference=REFERENCE))


def test_this_year_with_no_year_told_is_the_reference_year():
    assert only("这一年") == ("daterange", {"timex": "2020", "type": "daterange", "start": "2020-01-01",
                                                     "end": "2021-01-01"})


SEASON_START = {"春": 3, "夏": 6, "秋": 9, "冬": 12}


@pytest.mark.parametrize("a, b", list(itertools.product(SEASON_START, SEASON_START)))
def test_ranges_of_seasons(a, b):
    kind, value = only(f"2018年{a}到2019年{b}")
    assert kind == "daterange"
    end_month = SEASON_START[b] + 3
    end = date(2019 + (end_month > 12), (end_month - 1) % 12 + 1, 1)
    assert (value["start"], value["end"]) == (str(date(2018, SEASON_START[a], 1)), str(end))


@pytest.mark.parametrize("text, timex, mod", [("今年早春", "2020-SP", "start"), ("深秋", "FA", "end"), ("冬日", "WI", None),
                                              ("2019年初夏", "2019-SU", "start")])
def test_season_parts(text, timex, mod):
    kind, value = only(text)
    assert (kind, value["timex"], value.get("Mod"), value["value"]) == ("daterange", timex, mod, "not resolved")


@pytest.mark.parametrize("text, expected", [("2025年除夕午夜", datetime(2025, 1, 29)), ("2025年除夕夜零点", datetime(2025, 1, 29)),
                                            ("2025年跨年夜零时", datetime(2026, 1, 1)), ("2025年元旦零点", datetime(2025, 1, 1)),
                                            ("2025年新春午夜", datetime(2025, 1, 29))])
def test_midnight_that_opens_a_year(text, expected):
    kind, value = only(text)
    assert (kind, value["value"]) == ("datetime", expected.strftime("%Y-%m-%d %H:%M:%S"))


@pytest.mark.parametrize("end, to", [("明天", TODAY + timedelta(1)), ("下周五", TODAY + timedelta(9)),
                                     ("年底", date(TODAY.year + 1, 1, 1)), ("月底", date(TODAY.year, TODAY.month + 1, 1))])
@pytest.mark.parametrize("start", ["从现在到", "现在至"])
def test_from_now_to_a_date(start, end, to):
    kind, value = only(start + end)
    assert (kind, value["start"], value["end"]) == ("daterange", str(TODAY), str(to))


@pytest.mark.parametrize("day", ["今天", "明天", "2019年12月31日"])
@pytest.mark.parametrize("clock", ["24点", "24时", "24:00"])
def test_clock_of_24_ends_the_day(day, clock):
    start = {"今天": TODAY, "明天": TODAY + timedelta(1), "2019年12月31日": date(2019, 12, 31)}[day]
    kind, value = only(day + clock)
    assert (kind, value["value"]) == ("datetime", f"{start + timedelta(1)} 00:00:00")


@pytest.mark.parametrize("text", ["25点", "24点30分", "24:30"])
def test_clocks_past_the_day_are_no_time(text):
    assert MODEL.parse(text, reference=REFERENCE) == []



@pytest.mark.parametrize("text, length", [("等了半个多小时之后", "半个多小时"), ("开了大概两个小时后", "两个小时"),
                                          ("过了三天以后", "三天")])
def test_a_length_spent_is_no_time_from_now(text, length):
    results = MODEL.parse(text, reference=REFERENCE)
    assert [(r.text, r.type_name) for r in results] == [(length, "datetimeV2.duration")]
