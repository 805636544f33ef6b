"""Fields: their description, and the conversion of Python values to field
text for writing. Reading field text is the library's (see values.py)."""
from __future__ import annotations

import datetime
import decimal
import math
from dataclasses import dataclass
from typing import Any, Callable

from .errors import FieldValueError


@dataclass(frozen=True)
class Field:
    """One field of a table: its name, type letter, length and decimals, and
    whether Visual FoxPro may mark its value null."""

    name: str
    type: str
    length: int
    decimals: int = 0
    nullable: bool = False


Encoder = Callable[[Any], bytes]


def _fit(field: Field, text: bytes, value: Any) -> bytes:
    if len(text) > field.length:
        raise FieldValueError(f"field {field.name}: {value!r} does not fit in {field.length}")
    return text


def encode(field: Field, value: Any, encoding: str) -> bytes:
    """The field text for a Python value: exactly the field's length, or FieldValueError."""
    if value is None:
        return b" " * field.length
    if isinstance(value, (bytes, bytearray)):
        return _fit(field, bytes(value), value).ljust(field.length, b" ")
    kind = field.type.upper()
    if kind == "C":
        try:
            text = str(value).encode(encoding)
        except UnicodeEncodeError:
            raise FieldValueError(f"field {field.name}: {value!r} is not {encoding}") from None
        return _fit(field, text, value).ljust(field.length, b" ")
    if kind in ("N", "F"):
        if isinstance(value, bool) or not isinstance(value, (int, float, decimal.Decimal)):
            raise FieldValueError(f"field {field.name}: {value!r} is not a number")
        if isinstance(value, (float, decimal.Decimal)) and not math.isfinite(value):
            raise FieldValueError(f"field {field.name}: {value!r} has no field text")
        text = f"{value:.{field.decimals}f}".encode("ascii")
        return _fit(field, text, value).rjust(field.length, b" ")
    if kind == "D":
        if not isinstance(value, datetime.date):
            raise FieldValueError(f"field {field.name}: {value!r} is not a date")
        return _fit(field, value.strftime("%Y%m%d").encode("ascii"), value)
    if kind == "L":
        if not isinstance(value, bool):
            raise FieldValueError(f"field {field.name}: {value!r} is not a bool")
        return b"T" if value else b"F"
    raise FieldValueError(f"field {field.name}: type {field.type} takes bytes only")
