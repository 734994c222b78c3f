import datetime
import os
from typing import Any, Dict, Iterable, Mapping, Optional, Sequence, TextIO, Tuple, Union

__all__ = ["Page", "PageWriter", "render", "page", "value_text", "unit_text", "DEFAULT_RECOGNIZERS"]

DEFAULT_RECOGNIZERS: Tuple[str, ...]
PAGE_CHARS: int

_Names = Union[str, Iterable[str]]

def colour(kind: str) -> str: ...
def duration_text(iso: str) -> str: ...
def seconds_text(seconds: Any) -> str: ...
def value_text(found: Any) -> str: ...
def unit_text(found: Any) -> str: ...

class PageWriter:
    out: TextIO
    names: Tuple[str, ...]
    labels: Dict[str, str]
    title: str
    fragment: bool
    only_with_findings: bool
    max_texts: Optional[int]
    token: str
    texts: int
    shown: int
    findings: int
    not_shown: int
    kinds: Dict[str, int]
    pages: int
    def __init__(
        self, out: TextIO, recognizers: _Names = ..., title: str = ..., *,
        only_with_findings: bool = ..., max_texts: Optional[int] = ..., fragment: bool = ...,
    ) -> None: ...
    def __enter__(self) -> "PageWriter": ...
    def __exit__(self, *exc: Any) -> None: ...
    def add(self, text: str, found: Optional[Mapping[str, Sequence[Any]]], number: Any = ...) -> None: ...
    def close(self) -> None: ...

class Page(str):
    """An HTML page (a str) that notebooks show in place and that saves itself."""
    def _repr_html_(self) -> str: ...
    def save(self, path: Union[str, os.PathLike[str]]) -> None: ...

def page(
    documents: Iterable[Tuple[str, Optional[Mapping[str, Sequence[Any]]]]],
    recognizers: _Names = ...,
    title: str = ...,
    fragment: bool = ...,
    *,
    only_with_findings: bool = ...,
    max_texts: Optional[int] = ...,
) -> Page: ...
def render(
    text_or_texts: Union[str, Iterable[str]],
    recognizers: Union[None, str, Iterable[str]] = ...,
    reference: Optional[datetime.datetime] = ...,
    threads: Optional[int] = ...,
    title: str = ...,
    *,
    only_with_findings: bool = ...,
    max_texts: Optional[int] = ...,
) -> Page: ...
