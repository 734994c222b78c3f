import dataclasses
import datetime
from typing import Any, Callable, Dict, Iterable, List, Optional, Tuple, Union

__all__ = ["Recognizer", "TABLE", "NAMES", "DEFAULT", "row", "listed", "select", "batch_calls", "single_calls"]

_BatchCall = Callable[[List[str]], List[List[Any]]]
_Names = Union[None, str, Iterable[str]]

@dataclasses.dataclass(frozen=True)
class Recognizer:
    name: str
    call: str
    label: str
    default: bool
    open: Callable[[Optional[int], Optional[datetime.datetime]], _BatchCall]

TABLE: Tuple[Recognizer, ...]
NAMES: Tuple[str, ...]
DEFAULT: Tuple[str, ...]

def row(name: str) -> Recognizer: ...
def listed(names: Union[str, Iterable[str]]) -> Tuple[str, ...]: ...
def select(names: _Names = ...) -> Tuple[str, ...]: ...
def batch_calls(
    names: _Names, threads: Optional[int] = ..., reference: Optional[datetime.datetime] = ...
) -> Dict[str, _BatchCall]: ...
def single_calls(
    names: _Names, reference: Optional[datetime.datetime] = ...
) -> Dict[str, Callable[[str], List[Any]]]: ...
