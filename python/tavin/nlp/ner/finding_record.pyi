from typing import Any, Dict, List, Sequence, overload

class FindingRecord:
    """返回字段格式类"""
    word: Any
    offset: Any
    length: Any
    type_: Any
    def __init__(self, word: Any, offset: Any, length: Any, type_: Any) -> None: ...
    def __setstate__(self, state: Any) -> None: ...

@overload
def as_dict(records: FindingRecord) -> Dict[str, Any]: ...
@overload
def as_dict(records: Sequence[FindingRecord]) -> List[Dict[str, Any]]: ...
@overload
def as_dict(records: Any) -> Any: ...
