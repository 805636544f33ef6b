"""Expressions: compiled once by the library, evaluated against records."""
from __future__ import annotations

import ctypes
from typing import Optional, Union

from . import _native
from .errors import check
from .table import Record, Table

_lib = _native.lib
_RESULT_ROOM = 512


class Expression:
    """A compiled expression. ``type`` is 'C', 'N', 'L' or 'O' (empty expression)."""

    def __init__(self, text: str, code: bytes, result_type: str, encoding: str) -> None:
        self.text = text
        self.code = code
        self.type = result_type
        self.encoding = encoding

    def evaluate_raw(self, record: Union[Record, bytes, None] = None, recno: int = 0) -> bytes:
        """The value's text as the library gives it, for a Record or raw record bytes."""
        if isinstance(record, Record):
            raw, recno = record.raw, recno or record.recno
        else:
            raw = record or b""
        capacity = _RESULT_ROOM
        length = ctypes.c_size_t(0)
        while True:
            result = ctypes.create_string_buffer(capacity)
            status = _lib.orvane_eval_exp(self.code, len(self.code), recno, raw, len(raw), result,
                                          capacity, length)
            if status != _native.BUFFER_TOO_SMALL:
                break
            capacity = length.value
        check(status, self.text)
        return result.raw[:length.value]

    def evaluate(self, record: Union[Record, bytes, None] = None, recno: int = 0):
        """The value as Python: str for 'C', int or float for 'N', bool for 'L'."""
        text = self.evaluate_raw(record, recno)
        if self.type == "N":
            number = float(text)
            return int(number) if number.is_integer() and b"." not in text else number
        if self.type == "L":
            return text[:1] in (b"T", b"t", b"Y", b"y")
        return text.decode(self.encoding, "replace")

    __call__ = evaluate

    def __repr__(self) -> str:
        return f"Expression({self.text!r}, type={self.type!r})"


def compile(text: str, table: Optional[Table] = None) -> Expression:  # noqa: A001 - the name users expect
    """Compiles ``text`` over the fields of ``table`` (or with no table)."""
    encoding = table.encoding if table is not None else "cp437"
    source = text.encode(encoding)
    handle = table._live() if table is not None else 0
    capacity = _RESULT_ROOM
    length = ctypes.c_size_t(0)
    kind = ctypes.c_char(b"E")
    while True:
        code = ctypes.create_string_buffer(capacity)
        status = _lib.orvane_comp_exp(handle, source, len(source), code, capacity, length,
                                      ctypes.byref(kind))
        if status != _native.BUFFER_TOO_SMALL:
            break
        capacity = length.value
    check(status, text)
    return Expression(text, code.raw[:length.value], kind.value.decode("ascii"), encoding)
