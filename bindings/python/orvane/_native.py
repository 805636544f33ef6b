"""The shared library and the C functions of orvane_c.h, declared for ctypes.

The library is found, in order: the file named by the environment variable
ORVANE_LIBRARY; the system's search for ``liborvane`` (an installed library);
``liborvane.so.1`` by the dynamic loader's own search path.
"""
from __future__ import annotations

import ctypes
import ctypes.util
import os

_i16 = ctypes.c_int16
_p16 = ctypes.POINTER(ctypes.c_int16)
_dbl = ctypes.c_double
_pdbl = ctypes.POINTER(ctypes.c_double)
_text = ctypes.c_char_p
_buf = ctypes.c_void_p
_size = ctypes.c_size_t
_psize = ctypes.POINTER(ctypes.c_size_t)
_pchar = ctypes.POINTER(ctypes.c_char)
_reader = ctypes.c_void_p
_preader = ctypes.POINTER(ctypes.c_void_p)
_pi64 = ctypes.POINTER(ctypes.c_int64)
_pi8 = ctypes.POINTER(ctypes.c_int8)


class Column(ctypes.Structure):
    """orvane_column: one column of a run of orvane_reader_columns."""

    _fields_ = [("field", ctypes.c_int16), ("form", ctypes.c_int16),
                ("values", ctypes.c_void_p), ("nulls", ctypes.c_void_p),
                ("text", ctypes.c_void_p), ("text_capacity", ctypes.c_size_t),
                ("offsets", ctypes.c_void_p), ("text_length", ctypes.c_size_t),
                ("unreadable", ctypes.c_size_t), ("replaced", ctypes.c_size_t),
                ("inexact", ctypes.c_size_t)]


_pcolumn = ctypes.POINTER(Column)

# name: argument types, in the order of orvane_c.h; every function returns int.
_SIGNATURES = {
    "orvane_open_dbf": (_p16, _text, _size, _p16, _i16),
    "orvane_close_dbf": (_p16, _i16),
    "orvane_status_dbf": (_i16, _p16, _p16, _pdbl, _p16, _p16, _buf, _size, _psize),
    "orvane_define_str": (_i16, _p16, _text, _size, _text, _size, _i16, _i16),
    "orvane_commit_str": (_i16,),
    "orvane_return_str": (_i16, _p16, _buf, _size, _psize, _pchar, _p16, _p16),
    "orvane_get_rec": (_i16, _dbl, _buf, _size, _psize),
    "orvane_get_records": (_i16, _dbl, _size, _buf, _size, _psize),
    "orvane_put_rec": (_i16, _pdbl, _text, _size),
    "orvane_get_fld": (_i16, _p16, _buf, _size, _psize, _buf, _size, _psize, _text, _size),
    "orvane_put_fld": (_i16, _p16, _buf, _size, _psize, _text, _size, _buf, _size, _psize),
    "orvane_open_ndx": (_p16, _text, _size, _p16, _p16, _buf, _size, _psize, _p16, _p16, _i16),
    "orvane_close_ndx": (_p16,),
    "orvane_add_key": (_i16, _text, _size, _dbl),
    "orvane_delete_key": (_i16, _text, _size, _dbl),
    "orvane_get_key": (_i16, _buf, _size, _psize, _pdbl, _i16),
    "orvane_comp_exp": (_i16, _text, _size, _buf, _size, _psize, _pchar),
    "orvane_eval_exp": (_text, _size, _dbl, _text, _size, _buf, _size, _psize),
    "orvane_reader_open": (_text, _size, _text, _size, _preader),
    "orvane_reader_close": (_preader,),
    "orvane_reader_error": (_buf, _size, _psize),
    "orvane_reader_table": (_reader, _p16, _p16, _pdbl, _p16, _p16, _p16),
    "orvane_reader_text": (_reader, _i16, _buf, _size, _psize),
    "orvane_reader_field": (_reader, _i16, _buf, _size, _psize, _pchar, _p16, _p16, _p16, _p16),
    "orvane_reader_records": (_reader, _dbl, _size, _buf, _size, _psize),
    "orvane_reader_where": (_reader, _text, _size),
    "orvane_reader_columns": (_reader, _dbl, _size, _i16, _buf, _size, _pcolumn, _size, _buf,
                              _buf, _psize, _pdbl),
}


def _load() -> ctypes.CDLL:
    path = os.environ.get("ORVANE_LIBRARY") or ctypes.util.find_library("orvane")
    lib = ctypes.CDLL(path or "liborvane.so.1")
    for name, argtypes in _SIGNATURES.items():
        function = getattr(lib, name)
        function.argtypes = argtypes
        function.restype = ctypes.c_int
    lib.orvane_status_text.argtypes = (ctypes.c_int,)
    lib.orvane_status_text.restype = ctypes.c_char_p
    lib.orvane_version.argtypes = ()
    lib.orvane_version.restype = ctypes.c_char_p
    return lib


lib = _load()

# Status numbers the package itself looks at (the values of orvane_c.h).
OK = 0
KEY_NOT_FOUND = 122
END_OF_INDEX = 123
BUFFER_TOO_SMALL = 200
BAD_MODE = 117

KEY_FIRST, KEY_PREVIOUS, KEY_FIND, KEY_NEXT, KEY_LAST, KEY_GREATER = -2, -1, 0, 1, 2, 3
MODE_OPEN, MODE_CREATE_NEW, MODE_CREATE_REPLACE = 0, 1, 2
MODE_BUFFERED = 4
CLOSE_NORMAL = 0

# Deletion modes, value kinds, reader texts and column forms of orvane_c.h.
DELETED_MODES = {"skip": 0, "include": 1, "only": 2}
(VALUE_NULL, VALUE_TEXT, VALUE_NUMBER, VALUE_INTEGER, VALUE_CURRENCY, VALUE_LOGICAL, VALUE_DATE,
 VALUE_DATETIME, VALUE_MEMO, VALUE_BINARY) = range(10)
(READER_KIND_NAME, READER_PATH, READER_CODE_PAGE, READER_CODE_PAGE_SOURCE, READER_CODE_PAGE_NOTE,
 READER_MEMO_PATH, READER_LAST_UPDATE) = range(7)
(COLUMN_NUMBER, COLUMN_INTEGER, COLUMN_DATE, COLUMN_DATETIME, COLUMN_LOGICAL, COLUMN_TEXT,
 COLUMN_TEXT_NUL) = range(7)
TEXT_FORMS = (COLUMN_TEXT, COLUMN_TEXT_NUL)


def status_text(status: int) -> str:
    """The library's meaning of a status number."""
    return lib.orvane_status_text(status).decode("ascii")


def version() -> str:
    """The version of the loaded library."""
    return lib.orvane_version().decode("ascii")
