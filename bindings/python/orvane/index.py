"""Indexes: create a .NDX file from a table and a key expression, find keys,
walk the keys in order."""
from __future__ import annotations

import ctypes
import os
from typing import Iterator, Optional, Tuple, Union

from . import _native
from .errors import IndexFileError, check
from .expression import compile as compile_expression
from .table import Table

_lib = _native.lib
_MAX_KEY = 100
PathLike = Union[str, os.PathLike]


class Index:
    """An open index. Iterating yields (key, record number) in key order: a
    character key as its full text (str, blanks kept), a numeric key as a number."""

    def __init__(self, handle: int, expression: str, key_length: int, unique: bool,
                 numeric: bool, encoding: str) -> None:
        self._handle = handle
        self.expression = expression
        self.key_length = key_length
        self.unique = unique
        self.numeric = numeric
        self.encoding = encoding
        self._key = ctypes.create_string_buffer(_MAX_KEY + 1)

    @classmethod
    def _call_open(cls, path: PathLike, expression: bytes, layout: int, unique: bool,
                   key_length: int, numeric: bool, mode: int, encoding: str) -> "Index":
        name = os.fsencode(path)
        handle = ctypes.c_int16(0)
        fmt, uniq = ctypes.c_int16(layout), ctypes.c_int16(-1 if unique else 0)
        length, num = ctypes.c_int16(key_length), ctypes.c_int16(1 if numeric else 0)
        text = ctypes.create_string_buffer(expression, _MAX_KEY + 1)
        text_length = ctypes.c_size_t(len(expression))
        check(_lib.orvane_open_ndx(handle, name, len(name), fmt, uniq, text, _MAX_KEY + 1,
                                   text_length, length, num, mode), os.fspath(path))
        return cls(handle.value, text.raw[:text_length.value].decode(encoding, "replace"),
                   length.value, uniq.value != 0, num.value != 0, encoding)

    @classmethod
    def open(cls, path: PathLike, *, encoding: str = "cp437", buffered: bool = False) -> "Index":
        """Opens an existing index."""
        mode = _native.MODE_OPEN | (_native.MODE_BUFFERED if buffered else 0)
        return cls._call_open(path, b"", 3, False, 0, False, mode, encoding)

    @classmethod
    def create(cls, path: PathLike, expression: str, table: Table, *, unique: bool = False,
               layout: int = 3, replace: bool = False, buffered: bool = True,
               numeric_width: int = 19) -> "Index":
        """Creates an index on ``expression`` over ``table`` and adds the key of
        every record. A numeric expression makes a numeric index whose keys
        read back ``numeric_width`` characters wide."""
        compiled = compile_expression(expression, table)
        if compiled.type not in ("C", "N"):
            raise IndexFileError(137, f"{expression}: a key is text or a number")
        numeric = compiled.type == "N"
        blank = b" " * table.record_length
        key_length = numeric_width if numeric else len(compiled.evaluate_raw(blank))
        mode = _native.MODE_CREATE_REPLACE if replace else _native.MODE_CREATE_NEW
        mode |= _native.MODE_BUFFERED if buffered else 0
        index = cls._call_open(path, expression.encode(table.encoding), layout, unique,
                               key_length, numeric, mode, table.encoding)
        try:
            for record in range(1, len(table) + 1):
                key = compiled.evaluate_raw(table.read_raw(record), record)
                check(_lib.orvane_add_key(index._handle, key, len(key), record), f"record {record}")
        except BaseException:
            index.close()
            raise
        return index

    def close(self) -> None:
        """Writes back what changed and closes the index; closing twice does nothing."""
        if self._handle:
            handle = ctypes.c_int16(self._handle)
            check(_lib.orvane_close_ndx(handle), "close")
            self._handle = 0

    def __enter__(self) -> "Index":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def _live(self) -> int:
        if not self._handle:
            raise IndexFileError(104, "index is closed")
        return self._handle

    def _key_bytes(self, key: Union[str, bytes, int, float]) -> bytes:
        if isinstance(key, bytes):
            return key
        return str(key).encode(self.encoding)

    def add(self, key: Union[str, bytes, int, float], recno: int) -> None:
        """Adds a key with its record number."""
        text = self._key_bytes(key)
        check(_lib.orvane_add_key(self._live(), text, len(text), recno), "add")

    def delete(self, key: Union[str, bytes, int, float], recno: int = 0) -> None:
        """Deletes the entry with this key and record number (0: the first with the key)."""
        text = self._key_bytes(key)
        check(_lib.orvane_delete_key(self._live(), text, len(text), recno), "delete")

    def _get(self, mode: int, text: bytes = b"") -> Optional[Tuple[Union[str, int, float], int]]:
        self._key.raw = text[:_MAX_KEY].ljust(_MAX_KEY + 1, b"\0")
        length = ctypes.c_size_t(len(text))
        recno = ctypes.c_double(0)
        status = _lib.orvane_get_key(self._live(), self._key, _MAX_KEY + 1, length, recno, mode)
        if status in (_native.KEY_NOT_FOUND, _native.END_OF_INDEX):
            return None
        check(status, "key")
        return self._key_value(self._key.raw[:length.value]), int(recno.value)

    def _key_value(self, text: bytes) -> Union[str, int, float]:
        if not self.numeric:
            return text.decode(self.encoding, "replace")
        number = float(text)
        return int(number) if number.is_integer() else number

    def find(self, key: Union[str, bytes, int, float]) -> Optional[int]:
        """The record number of the first key that begins with ``key`` (or, for a
        numeric index, equals it); None when there is none."""
        text = self._key_bytes(key)
        if len(text) > (_MAX_KEY if self.numeric else self.key_length):
            return None  # longer than any key: nothing begins with it
        found = self._get(_native.KEY_FIND, text)
        return found[1] if found else None

    def first(self) -> Optional[Tuple[Union[str, int, float], int]]:
        """The lowest key and its record number, or None for an empty index."""
        return self._get(_native.KEY_FIRST)

    def last(self) -> Optional[Tuple[Union[str, int, float], int]]:
        """The highest key and its record number, or None for an empty index."""
        return self._get(_native.KEY_LAST)

    def __iter__(self) -> Iterator[Tuple[Union[str, int, float], int]]:
        """(key, record number) pairs in key order, from the lowest."""
        entry = self._get(_native.KEY_FIRST)
        while entry is not None:
            yield entry
            entry = self._get(_native.KEY_NEXT)
