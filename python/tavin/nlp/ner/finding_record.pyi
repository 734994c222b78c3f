from typing import Any

from typing_extensions import disjoint_base

@disjoint_base
class FindingRecord:
    """返回字段格式类"""
    word: Any
    offset: Any
    length: Any
    type_: Any
    def __init__(self, word: Any, offset: Any, length: Any, type_: Any) -> None: ...
