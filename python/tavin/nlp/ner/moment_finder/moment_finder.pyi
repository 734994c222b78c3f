from datetime import datetime
from typing import Any, Iterable, List, Optional, Union

from tavin.nlp.ner.engine import Culture as Culture, recognize_datetime as recognize_datetime
from tavin.nlp.ner.finding_record import FindingRecord

class DateTimeFinding(FindingRecord):
    value: Any
    def __init__(self, word: Any, offset: Any, length: Any, type_: Any, value: Any) -> None: ...

class RangeTimeFinding(FindingRecord):
    dur_start: Any  # None for a range open at its start (2016年以前)
    dur_end: Any    # None for a range open at its end (三点以后)
    def __init__(self, word: Any, offset: Any, length: Any, type_: Any, dur_start: Any, dur_end: Any) -> None: ...

Finding = Union[DateTimeFinding, RangeTimeFinding]

class MomentFinder:
    """The one instance of the process: every MomentFinder() returns it.

    `reference` is the wall-clock "now" that relative expressions resolve
    against, a naive datetime; None means the current local time.
    """
    instance: Optional["MomentFinder"]
    is_first: bool
    culture: str
    def __init__(self) -> None: ...
    def recognize(self, text: str, *, reference: Optional[datetime] = None) -> List[Finding]:
        """识别三种类型知识点"""
    def recognize_many(self, texts: Iterable[str], threads: Optional[int] = None, *,
                       reference: Optional[datetime] = None) -> List[List[Finding]]: ...
    def recognize_date(self, text: str, *, reference: Optional[datetime] = None) -> List[DateTimeFinding]:
        """识别日期"""
    def recognize_time(self, text: str, *, reference: Optional[datetime] = None) -> List[DateTimeFinding]:
        """识别时间"""
    def recognize_dur(self, text: str, *, reference: Optional[datetime] = None) -> List[RangeTimeFinding]:
        """识别时段"""
    def recognize_date_time(self, text: str, *, reference: Optional[datetime] = None) -> List[DateTimeFinding]:
        """识别日期加时间"""
    def recognize_date_time_dur(self, text: str, *, reference: Optional[datetime] = None) -> List[RangeTimeFinding]:
        """识别时段"""
    def _recognize_result(self, text: str, time_type: str, *, reference: Optional[datetime] = None) -> List[Finding]: ...
    def _get_results(self, results: Iterable[Any]) -> List[Finding]:
        """处理识别结果"""
