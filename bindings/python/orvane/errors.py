"""The package's exceptions: one root, Error, carrying the status number.

Which subclass a status raises is the table _CLASS_RANGES below; every one
derives from Error, so ``except orvane.Error`` catches them all.
"""
from __future__ import annotations

from . import _native


class Error(Exception):
    """A call of the library failed: ``status`` is its number, ``meaning`` its text."""

    def __init__(self, status: int, context: str = "") -> None:
        self.status = status
        self.meaning = _native.status_text(status)
        where = f"{context}: " if context else ""
        super().__init__(f"{where}{self.meaning} ({status})")


class FileSystemError(Error):
    """The file system refused (statuses 1..99: no such file, access denied, disk full, ...)."""


class EngineError(Error):
    """The engine's memory or work areas could not serve the call (pool, work area, internal)."""


class TableError(Error):
    """A table, its structure, a record or a field was refused."""


class IndexFileError(Error):
    """An index, a key or a search was refused."""


class ExpressionError(Error):
    """An expression failed to compile or to evaluate."""


class FieldValueError(Error, ValueError):
    """A value that does not fit its field, or field text that is no value of its type."""

    def __init__(self, message: str) -> None:
        Exception.__init__(self, message)
        self.status = None
        self.meaning = message


# First status, last status, class: statuses are looked up in this order.
_CLASS_RANGES = (
    (1, 99, FileSystemError),
    (100, 101, EngineError),
    (102, 117, TableError),
    (118, 118, EngineError),
    (119, 119, TableError),
    (120, 125, IndexFileError),
    (126, 127, EngineError),
    (129, 149, ExpressionError),
    (150, 150, IndexFileError),
)


def error_for(status: int, context: str = "") -> Error:
    """The exception of the right class for a failed call's status."""
    for first, last, cls in _CLASS_RANGES:
        if first <= status <= last:
            return cls(status, context)
    return Error(status, context)


def check(status: int, context: str = "") -> None:
    """Raises the status's exception unless it is success."""
    if status != _native.OK:
        raise error_for(status, context)
