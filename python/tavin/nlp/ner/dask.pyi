import datetime
from typing import Any, Dict, Hashable, Iterable, List, Optional, Sequence, Tuple, Union

__all__ = ["FIELDS", "recognize", "findings_of", "meta"]

FIELDS: Tuple[str, ...]

def findings_of(
    ids: Iterable[Hashable],
    texts: Iterable[str],
    recognizers: Union[str, Sequence[str]],
    reference: Optional[datetime.datetime] = ...,
    threads: Optional[int] = ...,
    sources: Optional[Iterable[Optional[str]]] = ...,
) -> List[Dict[str, Any]]: ...
def meta(index: Any = ..., text_id: Any = ...) -> Any: ...
def recognize(
    bag_or_series: Any,
    recognizers: Union[None, str, Sequence[str]] = ...,
    reference: Optional[datetime.datetime] = ...,
    threads: int = ...,
    *,
    include_path: bool = ...,
) -> Any: ...
