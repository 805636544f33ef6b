"""The reader of every table kind (orvane_reader_* of orvane_c.h): a table's
facts and fields, and runs of records read into column arrays by one C call.

Each column is read in a form chosen by what its field decodes to
(``form_of``); ``ColumnRun`` holds the arrays of one run and grows a text
buffer that turns out too small. Turning a run into Python values is
``values.py``'s business, into numpy arrays ``frames.py``'s.
"""
from __future__ import annotations

import ctypes
import os
from dataclasses import dataclass
from typing import List, Optional, Sequence, Tuple

from . import _native
from .errors import ExpressionError, check, error_for
from .fields import Field

_lib = _native.lib

# The C type of each form's values (None: text), by COLUMN_* number.
FORM_CTYPES = (ctypes.c_double, ctypes.c_int64, ctypes.c_int32, ctypes.c_int64, ctypes.c_int8,
               None, None)

# Value kind: the form its values are read in, and with exact=True.
_FORMS = {
    _native.VALUE_TEXT: (_native.COLUMN_TEXT_NUL, _native.COLUMN_TEXT_NUL),
    _native.VALUE_NUMBER: (_native.COLUMN_NUMBER, _native.COLUMN_TEXT),
    _native.VALUE_INTEGER: (_native.COLUMN_INTEGER, _native.COLUMN_INTEGER),
    _native.VALUE_CURRENCY: (_native.COLUMN_NUMBER, _native.COLUMN_TEXT),
    _native.VALUE_LOGICAL: (_native.COLUMN_LOGICAL, _native.COLUMN_LOGICAL),
    _native.VALUE_DATE: (_native.COLUMN_DATE, _native.COLUMN_DATE),
    _native.VALUE_DATETIME: (_native.COLUMN_DATETIME, _native.COLUMN_DATETIME),
    _native.VALUE_MEMO: (_native.COLUMN_TEXT_NUL, _native.COLUMN_TEXT_NUL),
    _native.VALUE_BINARY: (_native.COLUMN_TEXT, _native.COLUMN_TEXT),
}


@dataclass(frozen=True)
class FieldPlan:
    """A field as the reader decodes it: its number, description and value kind."""

    number: int
    field: Field
    kind: int

    @property
    def whole(self) -> bool:
        """Digits without decimals (N, F): read as whole numbers."""
        return (self.kind == _native.VALUE_NUMBER and self.field.type.upper() in "NF"
                and self.field.decimals == 0)


def form_of(plan: FieldPlan, exact: bool) -> int:
    """The form a field's column is read in: numbers with decimals as double
    (as text for an exact Decimal), whole numbers as int64 either way, and
    so on."""
    if plan.whole:
        return _native.COLUMN_INTEGER
    return _FORMS[plan.kind][1 if exact else 0]


def _sentence() -> str:
    """What the last reader call that failed said."""
    length = ctypes.c_size_t(0)
    _lib.orvane_reader_error(None, 0, length)
    text = ctypes.create_string_buffer(length.value + 1)
    _lib.orvane_reader_error(text, length.value + 1, length)
    return text.raw[:length.value].decode("utf-8", "replace")


def _error(status: int, context: str):
    return error_for(status, _sentence() or context)


def checked(status: int, context: str) -> None:
    """Raises the reader's failure, with its sentence, unless ``status`` is success."""
    if status != _native.OK:
        raise _error(status, context)


class Reader:
    """An open orvane_reader: the table read-only, through the one read path."""

    def __init__(self, path, encoding: Optional[str] = None) -> None:
        name = os.fsencode(path)
        code_page = (encoding or "").encode("ascii", "replace")
        handle = ctypes.c_void_p()
        checked(_lib.orvane_reader_open(name, len(name), code_page, len(code_page), handle),
                os.fspath(path))
        self._handle = handle
        layout, version, fields, length, memo = (ctypes.c_int16() for _ in range(5))
        count = ctypes.c_double()
        check(_lib.orvane_reader_table(handle, layout, version, count, fields, length, memo))
        self.layout, self.version = layout.value, version.value
        self.record_count, self.record_length = int(count.value), length.value
        self.memo_state = memo.value
        self.plans: List[FieldPlan] = [self._plan(n) for n in range(1, fields.value + 1)]

    def _plan(self, number: int) -> FieldPlan:
        name = ctypes.create_string_buffer(256)
        name_length = ctypes.c_size_t()
        kind = ctypes.c_char()
        length, decimals, nullable, value_kind = (ctypes.c_int16() for _ in range(4))
        check(_lib.orvane_reader_field(self._handle, number, name, 256, name_length,
                                       ctypes.byref(kind), length, decimals, nullable,
                                       value_kind), f"field {number}")
        field = Field(name.raw[:name_length.value].decode("ascii", "replace"),
                      kind.value.decode("latin-1"), length.value, decimals.value,
                      bool(nullable.value))
        return FieldPlan(number, field, value_kind.value)

    def close(self) -> None:
        if self._handle:
            _lib.orvane_reader_close(ctypes.byref(self._handle))
            self._handle = None

    def text(self, what: int) -> str:
        """One of the table's texts (READER_* of _native)."""
        length = ctypes.c_size_t(0)
        _lib.orvane_reader_text(self._handle, what, None, 0, length)
        buffer = ctypes.create_string_buffer(length.value + 1)
        check(_lib.orvane_reader_text(self._handle, what, buffer, length.value + 1, length))
        return buffer.raw[:length.value].decode("utf-8", "replace")

    def records(self, first: int, count: int) -> bytes:
        """Records ``first`` .. on (at most ``count``) as their bytes, back to back."""
        capacity = max(count * self.record_length, 1)
        buffer = ctypes.create_string_buffer(capacity)
        read = ctypes.c_size_t(0)
        checked(_lib.orvane_reader_records(self._handle, first, count, buffer, capacity, read),
                f"record {first}")
        return buffer.raw[:read.value * self.record_length]

    def where(self, condition: Optional[str]) -> None:
        """Sets the condition records must meet ("" or None: every record);
        one that does not compile raises ExpressionError, whatever its status."""
        text = (condition or "").encode("ascii")
        status = _lib.orvane_reader_where(self._handle, text, len(text))
        if status != _native.OK:
            raise ExpressionError(status, _sentence() or f"where {condition!r}")

    def plan(self, names: Optional[Sequence[str]]) -> List[FieldPlan]:
        """The plans of the fields named (letter case ignored), or of every field."""
        if names is None:
            return list(self.plans)
        known = {p.field.name.upper(): p for p in self.plans}
        try:
            return [known[name.upper()] for name in names]
        except KeyError as missing:
            raise error_for(119, f"no field named {missing.args[0]}") from None


class _Arrays:
    """The arrays of one column of a run."""

    __slots__ = ("values", "nulls", "text", "offsets")

    def __init__(self, column, number: int, form: int, size: int, text_size: int) -> None:
        column.field, column.form = number, form
        ctype = FORM_CTYPES[form]
        self.nulls = (ctypes.c_int8 * size)()
        column.nulls = ctypes.addressof(self.nulls)
        self.values = self.text = self.offsets = None
        if ctype is not None:
            self.values = (ctype * size)()
            column.values = ctypes.addressof(self.values)
            column.text, column.text_capacity, column.offsets = None, 0, None
            return
        column.values = None
        self.offsets = (ctypes.c_int64 * (size + 1))()
        column.offsets = ctypes.addressof(self.offsets)
        self.set_text(column, text_size)

    def set_text(self, column, size: int) -> None:
        self.text = ctypes.create_string_buffer(max(size, 1))
        column.text = ctypes.addressof(self.text)
        column.text_capacity = len(self.text)


class ColumnRun:
    """The arrays one call of orvane_reader_columns fills: up to ``size`` rows
    of the given (field number, form) columns, with each row's record number
    and deletion mark."""

    _TEXT_PER_ROW = 16  # first guess at a text column's bytes per row

    def __init__(self, columns: Sequence[Tuple[int, int]], size: int) -> None:
        self.size = size
        self.count = len(columns)
        self.columns = (_native.Column * max(self.count, 1))()
        self.arrays = [_Arrays(column, number, form, size, size * self._TEXT_PER_ROW)
                       for column, (number, form) in zip(self.columns, columns)]
        self.record_numbers = (ctypes.c_int64 * size)()
        self.deleted = (ctypes.c_int8 * size)()
        self.rows = 0

    def form(self, index: int) -> int:
        return self.columns[index].form

    def reform(self, index: int, form: int) -> None:
        """Reads column ``index`` in another form from the next read on."""
        column = self.columns[index]
        self.arrays[index] = _Arrays(column, column.field, form, self.size,
                                     self.size * self._TEXT_PER_ROW)

    def read(self, reader: Reader, first: int, deleted: int,
             records: Optional[bytes] = None, count: Optional[int] = None) -> int:
        """Fills up to ``count`` rows (the run's size when None) from record
        ``first`` on (from ``records``, when given: their bytes, the first
        numbered ``first``); returns the record to go on from. Text buffers
        too small for a record grow and the run is read again."""
        rows = ctypes.c_size_t(0)
        next_record = ctypes.c_double(0)
        length = len(records) if records is not None else 0
        while True:
            status = _lib.orvane_reader_columns(
                reader._handle, first, count or self.size, deleted, records, length, self.columns,
                self.count, self.record_numbers, self.deleted, rows, next_record)
            if status != _native.BUFFER_TOO_SMALL:
                break
            self._grow()
        checked(status, f"record {int(next_record.value)}")
        self.rows = rows.value
        return int(next_record.value)

    def _grow(self) -> None:
        for column, arrays in zip(self.columns, self.arrays):
            if column.form in _native.TEXT_FORMS and column.text_length > column.text_capacity:
                arrays.set_text(column, max(column.text_length, 2 * column.text_capacity))
