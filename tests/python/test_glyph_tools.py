import pytest

from tavin.nlp.ner import glyph_tools as g


@pytest.mark.parametrize(
    "char, expected",
    [
        ("\uff21", "A"),
        ("\uff5e", "~"),
        ("\uff00", " "),  # the fold range starts at U+FF00
        ("\uff5f", "\uff5f"),  # just past it
        ("\uffe5", "\uffe5"),  # full-width yen is above the range
        ("\u3001", ","),
        ("\u3000", " "),
        ("\u201c", '"'),
        ("\u300b", ">"),
        ("a", "a"),
        ("中", "中"),
        ("\ud800", "\ud800"),  # a lone surrogate is an ordinary code point
        ("\U0001f600", "\U0001f600"),  # one character outside the BMP
        ("\x00", "\x00"),
    ],
)
def test_q2b(char, expected):
    assert g.Q2B(char) == expected
    assert g.Q2B(char=char) == expected


def test_q2b_returns_argument_itself_when_unchanged():
    ch = "中"
    assert g.Q2B(ch) is ch
    assert g.Q2B(b"a") == b"a"  # a one-byte string lies below the fold range


@pytest.mark.parametrize("bad", ["", "ab", 5, None, ["a"], b"ab"])
def test_q2b_type_errors(bad):
    with pytest.raises(TypeError):
        g.Q2B(bad)


def test_worked_examples():
    assert g.process_Q2B("Ｈｅｌｌｏ，ｗｏｒｌｄ！　１２３。（ａ）") == "Hello，world！ 123。(a)"
    assert g.remove_punctuation("a,b.c!d（e）f-g") == "ab.cd（e）fg"


def test_process_q2b_keeps_marks_and_length():
    text = "，！。（）０１２３４５６７８９\u3000\ud800\U0001f600\x00"
    out = g.process_Q2B(text)
    assert out == "，！。()0123456789 \ud800\U0001f600\x00"
    assert len(out) == len(text)
    assert g.process_Q2B("") == "" and g.remove_punctuation("") == ""


def test_process_q2b_changes_exactly_89_code_points():
    changed = [c for c in map(chr, range(0x110000)) if g.process_Q2B(c) != c]
    assert len(changed) == 89


def test_remove_punctuation_keeps_only_the_full_stop():
    import string

    assert g.remove_punctuation(string.punctuation) == "."
    assert g.remove_punctuation("。，、 x9\ud800") == "。，、 x9\ud800"


def test_non_str_iterables_follow_the_same_rules():
    assert g.process_Q2B(["\uff21", "，", "b"]) == "A，b"
    assert g.remove_punctuation(("a", "!", ".", "b")) == "a.b"


@pytest.mark.parametrize("fn", [g.process_Q2B, g.remove_punctuation])
@pytest.mark.parametrize("bad", [5, None, b"ab", [1]])
def test_text_functions_type_errors(fn, bad):
    with pytest.raises(TypeError):
        fn(bad)


def test_docstrings():
    assert g.process_Q2B.__doc__ == "全角转半角"
    assert g.remove_punctuation.__doc__ == "去除文本中的标点"
    assert g.Q2B.__doc__ == (
        "\n    全角转半角\n    全角空格为12288，半角空格为32\n"
        "    其他字符半角(33-126)与全角(65281-65374)的对应关系是：均相差65248\n"
        "    :return: unicode\n    "
    )
