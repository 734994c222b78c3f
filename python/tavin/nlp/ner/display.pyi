import datetime
import os
from typing import Any, Dict, Iterable, List, Mapping, Optional, Sequence, Tuple, Union

__all__ = ["Page", "render", "page", "value_text", "unit_text", "DEFAULT_RECOGNIZERS"]

DEFAULT_RECOGNIZERS: Tuple[str, ...]
PAGE_CHARS: int

def colour(type_name: str) -> str: ...
def value_text(record: Any) -> str: ...
def unit_text(record: Any) -> str: ...

class Page(str):
    """An HTML page (a str) that notebooks show in place and that saves itself."""
    def _repr_html_(self) -> str: ...
    def save(self, path: Union[str, os.PathLike[str]]) -> None: ...

def page(
    documents: Sequence[Tuple[str, Optional[Mapping[str, Sequence[Any]]]]],
    recognizers: Sequence[str] = ...,
    title: str = ...,
    fragment: bool = ...,
) -> Page: ...
def render(
    text_or_texts: Union[str, Iterable[str]],
    recognizers: Union[None, str, Iterable[str]] = ...,
    reference: Optional[datetime.datetime] = ...,
    threads: Optional[int] = ...,
    title: str = ...,
) -> Page: ...
