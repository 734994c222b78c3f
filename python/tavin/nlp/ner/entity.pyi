from dataclasses import dataclass
import datetime as _dt
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

KINDS: Tuple[str, ...]

@dataclass
class Entity:
    kind: str
    text: str
    offset: int
    length: int
    value: Dict[str, Any]
    alternatives: List[Entity] = ...

_Reference = Union[_dt.datetime, _dt.date, None]

def entities(text: str, reference: _Reference = None, kinds: Optional[Iterable[str]] = None, *,
             alternatives: bool = False) -> List[Entity]: ...
def entities_many(texts: Iterable[str], reference: Union[_Reference, Sequence[_Reference]] = None,
                  threads: Optional[int] = None, kinds: Optional[Iterable[str]] = None, *,
                  alternatives: bool = False) -> List[List[Entity]]: ...
