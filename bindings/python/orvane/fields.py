"""Fields: their description, and the conversion of field text to Python
values and back.

Field text to value, by field type:
  C  str, trailing blanks and NULs removed
  N  int when the field has no decimals, otherwise float (Decimal on request);
     None when blank
  F  as N
  D  datetime.date; None when blank or all zeros
  L  True for T t Y y, False for F f N n, None for ? or blank
  M  the memo's block number as int (memo texts live in another file), None when blank
"""
from __future__ import annotations

import datetime
import decimal
import math
from dataclasses import dataclass
from itertools import repeat
from typing import Any, Callable, List, Optional, Sequence

from .errors import FieldValueError


@dataclass(frozen=True)
class Field:
    """One field of a table: its name, type letter, length and decimals."""

    name: str
    type: str
    length: int
    decimals: int = 0


Decoder = Callable[[bytes], Any]
Encoder = Callable[[Any], bytes]


def _bad(field: Field, text: bytes) -> FieldValueError:
    return FieldValueError(f"field {field.name}: {text!r} is no {field.type} value")


def _character_decoder(field: Field, encoding: str) -> Decoder:
    def decode(text: bytes) -> str:
        return text.rstrip(b" \0").decode(encoding, "replace")
    return decode


def _number_decoder(field: Field, use_decimal: bool) -> Decoder:
    whole = field.decimals == 0 and not use_decimal
    convert = decimal.Decimal if use_decimal else float

    def decode(text: bytes) -> Any:
        if whole:
            try:
                return int(text)
            except ValueError:
                pass
        stripped = text.strip(b" \0")
        if not stripped:
            return None
        try:
            return convert(stripped.decode("ascii"))
        except (ValueError, UnicodeDecodeError, decimal.InvalidOperation):
            raise _bad(field, text) from None
    return decode


def _date_decoder(field: Field) -> Decoder:
    def decode(text: bytes) -> Optional[datetime.date]:
        if not text.strip(b" 0\0"):
            return None
        try:
            return datetime.date(int(text[:4]), int(text[4:6]), int(text[6:8]))
        except ValueError:
            raise _bad(field, text) from None
    return decode


_LOGICAL = {b"T": True, b"t": True, b"Y": True, b"y": True,
            b"F": False, b"f": False, b"N": False, b"n": False,
            b"?": None, b" ": None, b"": None, b"\0": None}


def _logical_decoder(field: Field) -> Decoder:
    def decode(text: bytes) -> Optional[bool]:
        try:
            return _LOGICAL[text]
        except KeyError:
            raise _bad(field, text) from None
    return decode


def _memo_decoder(field: Field) -> Decoder:
    def decode(text: bytes) -> Optional[int]:
        stripped = text.strip(b" \0")
        if not stripped:
            return None
        try:
            return int(stripped)
        except ValueError:
            raise _bad(field, text) from None
    return decode


def decoder(field: Field, encoding: str, use_decimal: bool) -> Decoder:
    """The function that turns this field's text into its Python value."""
    kind = field.type.upper()
    if kind == "C":
        return _character_decoder(field, encoding)
    if kind in ("N", "F"):
        return _number_decoder(field, use_decimal)
    if kind == "D":
        return _date_decoder(field)
    if kind == "L":
        return _logical_decoder(field)
    if kind == "M":
        return _memo_decoder(field)
    return lambda text: text  # a type this package does not know: the raw bytes


ColumnDecoder = Callable[[Sequence[bytes]], List[Any]]

# Date texts already converted, shared by every date field: dates repeat, and
# a dictionary look-up is cheaper than building the date again. Emptied when
# it grows past _DATE_CACHE_LIMIT.
_date_cache: dict = {}
_DATE_CACHE_LIMIT = 1 << 16


def _ascii_compatible(encoding: str) -> bool:
    try:
        return bytes(range(128)).decode(encoding) == "".join(map(chr, range(128)))
    except (UnicodeDecodeError, LookupError):
        return False


def column_decoder(field: Field, encoding: str, use_decimal: bool) -> ColumnDecoder:
    """The function that turns one field's texts of many records into their
    values, as decoder() would one by one. The common case runs through
    built-in conversions over the whole column; a column any of whose texts
    the quick conversion refuses is converted again text by text."""
    one = decoder(field, encoding, use_decimal)
    kind = field.type.upper()
    quick: Optional[Callable[[Sequence[bytes]], List[Any]]] = None
    if kind == "C" and _ascii_compatible(encoding):
        def quick(texts):
            return list(map(bytes.decode, map(bytes.rstrip, texts, repeat(b" \0")),
                            repeat("ascii")))
    elif kind in ("N", "F") and not use_decimal:
        quick = (lambda texts: list(map(int, texts))) if field.decimals == 0 else \
            (lambda texts: list(map(float, texts)))
    elif kind == "L":
        def quick(texts):
            return list(map(_LOGICAL.__getitem__, texts))
    elif kind == "D":
        def quick(texts):
            return list(map(_date_cache.__getitem__, texts))

        def one_date(text: bytes, convert=one) -> Optional[datetime.date]:
            if len(_date_cache) > _DATE_CACHE_LIMIT:
                _date_cache.clear()
            value = _date_cache[text] = convert(text)
            return value
        one = one_date

    def decode_all(texts: Sequence[bytes]) -> List[Any]:
        if quick is not None:
            try:
                return quick(texts)
            except (ValueError, KeyError, UnicodeDecodeError):
                pass
        return list(map(one, texts))
    return decode_all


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
