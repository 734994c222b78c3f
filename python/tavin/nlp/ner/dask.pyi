import datetime
from typing import Any, Dict, Hashable, Iterable, List, Optional, Sequence, Tuple

__all__ = ["FIELDS", "recognize", "findings_of"]

FIELDS: Tuple[str, ...]

def findings_of(
    ids: Sequence[Hashable],
    texts: Iterable[str],
    recognizers: Sequence[str],
    reference: Optional[datetime.datetime] = ...,
    threads: Optional[int] = ...,
) -> List[Dict[str, Any]]: ...
def recognize(
    bag_or_series: Any,
    recognizers: Optional[Sequence[str]] = ...,
    reference: Optional[datetime.datetime] = ...,
    threads: Optional[int] = ...,
) -> Any: ...
