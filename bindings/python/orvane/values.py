"""A run of column arrays (reader.ColumnRun) turned into Python values, one
list per column, without numpy:

  text, memo            str; None for a null (a missing memo, a null of Visual FoxPro)
  N, F without decimals int (float for digits that are no whole number)
  N, F with decimals    float, or Decimal with exact=True
  I                     int
  Y                     float, or Decimal with exact=True
  B (Visual FoxPro)     float
  D                     datetime.date
  T                     datetime.datetime
  L                     bool
  binary (G, P, W, Q)   bytes
Blank and unreadable values are None.
"""
from __future__ import annotations

import ctypes
import datetime
import decimal
from typing import Any, Callable, Dict, List

from . import _native
from .reader import ColumnRun, FieldPlan

_EPOCH = datetime.datetime(1970, 1, 1)
_EPOCH_ORDINAL = datetime.date(1970, 1, 1).toordinal()
# Days already made dates, shared by every date column: dates repeat, and a
# look-up is cheaper than building the date again. Emptied past _DAYS_LIMIT.
_days: Dict[int, datetime.date] = {}
_DAYS_LIMIT = 1 << 16

_TYPECODES = {_native.COLUMN_NUMBER: "d", _native.COLUMN_INTEGER: "q", _native.COLUMN_DATE: "i",
              _native.COLUMN_DATETIME: "q", _native.COLUMN_LOGICAL: "b"}


def _numbers(array, form: int, rows: int) -> list:
    return memoryview(array).cast("B").cast(_TYPECODES[form])[:rows].tolist()


def _nulls(run: ColumnRun, index: int) -> bytes:
    return ctypes.string_at(run.arrays[index].nulls, run.rows)


def _with_nulls(values: list, nulls: bytes) -> list:
    if 1 not in nulls:
        return values
    return [None if null else value for value, null in zip(values, nulls)]


def _date(days: int) -> datetime.date:
    date = _days.get(days)
    if date is None:
        if len(_days) > _DAYS_LIMIT:
            _days.clear()
        date = _days[days] = datetime.date.fromordinal(days + _EPOCH_ORDINAL)
    return date


def _texts(run: ColumnRun, index: int) -> List[bytes]:
    arrays = run.arrays[index]
    offsets = memoryview(arrays.offsets).cast("B").cast("q")[:run.rows + 1].tolist()
    data = ctypes.string_at(arrays.text, offsets[-1])
    return [data[a:b] for a, b in zip(offsets, offsets[1:])]


def _strings(run: ColumnRun, index: int) -> List[str]:
    """A TEXT_NUL column's values: the whole text cut at its NULs when no
    value holds one, else value by value."""
    arrays = run.arrays[index]
    length = memoryview(arrays.offsets).cast("B").cast("q")[run.rows]
    data = ctypes.string_at(arrays.text, length).decode("utf-8", "replace")
    if data.count("\0") == run.rows:
        return data.split("\0")[:-1]
    return [text[:-1].decode("utf-8", "replace") for text in _texts(run, index)]


def _number(text: bytes) -> Any:
    try:
        return int(text)
    except ValueError:
        return float(text.replace(b",", b"."))


def _decimal(text: bytes) -> Any:
    return decimal.Decimal(text.decode("ascii")) if text else None


# Text form: each value's conversion by the field's value kind (bytes as
# they are for any other kind).
_FROM_TEXT: Dict[int, Callable[[bytes], Any]] = {
    _native.VALUE_NUMBER: _decimal,
    _native.VALUE_CURRENCY: _decimal,
}


def column_values(run: ColumnRun, index: int, plan: FieldPlan) -> list:
    """Column ``index`` of the run as Python values."""
    form = run.form(index)
    arrays = run.arrays[index]
    nulls = _nulls(run, index)
    if form == _native.COLUMN_TEXT_NUL:
        return _with_nulls(_strings(run, index), nulls)
    if form == _native.COLUMN_TEXT:
        values: list = _texts(run, index)
        if plan.whole:
            values = [_number(t) if t else None for t in values]
        elif plan.kind in _FROM_TEXT:
            values = list(map(_FROM_TEXT[plan.kind], values))
        return _with_nulls(values, nulls)
    values = _numbers(arrays.values, form, run.rows)
    if form == _native.COLUMN_DATE:
        try:  # the common case: every day made a date before
            values = list(map(_days.__getitem__, values))
        except KeyError:
            values = list(map(_date, values))
    elif form == _native.COLUMN_DATETIME:
        values = [None if null else _EPOCH + datetime.timedelta(milliseconds=ms)
                  for ms, null in zip(values, nulls)]
    elif form == _native.COLUMN_LOGICAL:
        values = [value == 1 for value in values]
    return _with_nulls(values, nulls)
