"""Tables: open any table the dBASE family wrote, or create one; read its
records as Python values (through the one read path of the library, whatever
the table's kind, code page and memo file), write records from mappings to
the tables the library's calls write."""
from __future__ import annotations

import codecs
import ctypes
import os
import warnings
from itertools import repeat
from typing import Any, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from . import _native
from .errors import FieldValueError, TableError, check, error_for
from .fields import Field, encode
from .reader import ColumnRun, Reader, form_of
from .values import column_values

_lib = _native.lib
_CHUNK = 1024  # records read by one call while iterating
PathLike = Union[str, os.PathLike]
FieldSpec = Union[Field, Tuple[str, str, int], Tuple[str, str, int, int]]
# OpenDBF statuses that mean the file is not there, rather than a kind or a
# file the calls will not write (which are then read only).
_MISSING = (2, 3)


class Record(dict):
    """One record: a dict of field name to Python value, plus its record
    number, its raw bytes (deletion flag first) and whether it is deleted."""

    __slots__ = ("recno", "raw")
    recno: int
    raw: bytes

    @property
    def deleted(self) -> bool:
        """True when the record carries the deletion mark."""
        return self.raw[:1] == b"*"

    def __repr__(self) -> str:
        return f"Record({self.recno}, {dict.__repr__(self)})"


def _deleted_mode(deleted: str) -> int:
    try:
        return _native.DELETED_MODES[deleted]
    except KeyError:
        raise ValueError(f"deleted must be one of {', '.join(_native.DELETED_MODES)}, "
                         f"not {deleted!r}") from None


def _python_codec(code_page: str) -> str:
    try:
        return codecs.lookup(code_page).name
    except LookupError:
        return "cp437"


class Table:
    """An open table. Use ``Table.open`` or ``Table.create``, as a context
    manager or with ``close()``."""

    def __init__(self, path: PathLike, reader: Reader, handle: int, encoding: Optional[str],
                 use_decimal: bool, deleted: str, refusal: int = 0) -> None:
        self.path = os.fspath(path)
        self._reader = reader
        self._handle = handle
        self._refusal = refusal
        self._use_decimal = use_decimal
        self._deleted = _deleted_mode(deleted)
        self.code_page = reader.text(_native.READER_CODE_PAGE)
        self.code_page_source = reader.text(_native.READER_CODE_PAGE_SOURCE)
        self.kind = reader.text(_native.READER_KIND_NAME)
        self.encoding = encoding or _python_codec(self.code_page)
        self._load_layout()

    # --- opening and closing -------------------------------------------------

    @classmethod
    def open(cls, path: PathLike, *, encoding: Optional[str] = None, decimals: bool = False,
             buffered: bool = False, deleted: str = "skip", read_only: bool = False) -> "Table":
        """Opens an existing table of any kind. Its text is decoded from
        ``encoding`` when given, else from the code page its .cpg file, its
        language driver byte or its text names. Numbers with decimals read as
        float, or as Decimal with ``decimals=True``. Iteration leaves deleted
        records out unless ``deleted`` is "include" or "only". Kinds the
        library's calls do not write (dBASE IV, FoxPro, Visual FoxPro), and
        every table with ``read_only=True``, are read only: a write raises
        TableError."""
        _deleted_mode(deleted)
        handle, refusal = 0, 0
        if not read_only:
            mode = _native.MODE_OPEN | (_native.MODE_BUFFERED if buffered else 0)
            status, handle = cls._call_open(path, 0, mode)
            if status in _MISSING:
                check(status, os.fspath(path))
            refusal = status
        try:
            reader = Reader(path, encoding)
        except BaseException:
            if handle:
                _lib.orvane_close_dbf(ctypes.c_int16(handle), _native.CLOSE_NORMAL)
            raise
        return cls(path, reader, handle, encoding, decimals, deleted, refusal)

    @classmethod
    def create(cls, path: PathLike, fields: Sequence[FieldSpec], *, layout: int = 3,
               replace: bool = False, encoding: str = "cp437", decimals: bool = False,
               buffered: bool = False, deleted: str = "skip") -> "Table":
        """Creates a table (dBASE III layout, or 2 for dBASE II) with these
        fields, each a Field or a (name, type, length[, decimals]) tuple.
        An existing file is an error unless ``replace`` is true."""
        mode = _native.MODE_CREATE_REPLACE if replace else _native.MODE_CREATE_NEW
        mode |= _native.MODE_BUFFERED if buffered else 0
        status, handle = cls._call_open(path, layout, mode)
        check(status, os.fspath(path))
        try:
            for given in fields:
                field = given if isinstance(given, Field) else Field(*given)
                number = ctypes.c_int16(0)
                name = field.name.encode("ascii")
                kind = field.type.encode("ascii")
                check(_lib.orvane_define_str(handle, number, name, len(name), kind, len(kind),
                                             field.length, field.decimals),
                      f"field {field.name}")
            check(_lib.orvane_commit_str(handle), os.fspath(path))
            reader = Reader(path, encoding)
        except BaseException:
            _lib.orvane_close_dbf(ctypes.c_int16(handle), 2)
            raise
        return cls(path, reader, handle, encoding, decimals, deleted)

    @staticmethod
    def _call_open(path: PathLike, layout: int, mode: int) -> Tuple[int, int]:
        name = os.fsencode(path)
        handle = ctypes.c_int16(0)
        status = _lib.orvane_open_dbf(handle, name, len(name), ctypes.c_int16(layout), mode)
        return status, handle.value

    def close(self) -> None:
        """Closes the table, writing its header when it was open for writing;
        closing twice does nothing."""
        self._reader.close()
        if self._handle:
            handle = ctypes.c_int16(self._handle)
            check(_lib.orvane_close_dbf(handle, _native.CLOSE_NORMAL), "close")
            self._handle = 0
        self._closed = True

    def __enter__(self) -> "Table":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    @property
    def closed(self) -> bool:
        return self._closed

    @property
    def read_only(self) -> bool:
        """True for a table opened for reading only."""
        return not self._handle

    def _live(self) -> int:
        if self._closed:
            raise TableError(104, "table is closed")
        return self._handle

    def _writable(self) -> int:
        if self._live():
            return self._handle
        if self._refusal > 99:  # the calls' own refusal: a kind they do not write
            why = f"a {self.kind} table, which this package reads but does not write"
        elif self._refusal:
            why = f"the file cannot be opened for writing ({_native.status_text(self._refusal)})"
        else:
            why = "opened read-only"
        raise error_for(self._refusal or _native.BAD_MODE, f"{self.path}: {why}")

    # --- structure -----------------------------------------------------------

    def _load_layout(self) -> None:
        self._closed = False
        reader = self._reader
        self.layout: int = reader.layout
        self.record_length: int = reader.record_length
        self._plans = reader.plan(None)
        self.fields: List[Field] = [p.field for p in self._plans]
        self.field_names: List[str] = [f.name for f in self.fields]
        # The library reports the count as it was at opening; appends add to it here.
        self._count = reader.record_count
        if self._handle:
            self._count = int(self._status()[1])
        self._run = ColumnRun([(p.number, form_of(p, self._use_decimal)) for p in self._plans],
                              _CHUNK)
        self._offsets = [1 + sum(f.length for f in self.fields[:i])
                         for i in range(len(self.fields))]
        self._buffer = ctypes.create_string_buffer(max(self.record_length, 1))
        self._length = ctypes.c_size_t(0)

    def _status(self) -> Tuple[int, float, int, int, bytes]:
        layout, memo, fields, length = (ctypes.c_int16() for _ in range(4))
        count = ctypes.c_double()
        date = ctypes.create_string_buffer(16)
        date_length = ctypes.c_size_t()
        check(_lib.orvane_status_dbf(self._live(), layout, memo, count, fields, length, date,
                                     16, date_length), "status")
        return layout.value, count.value, fields.value, length.value, date.raw[:date_length.value]

    def __len__(self) -> int:
        """The number of records, deleted ones and those appended since opening included."""
        return self._count

    @property
    def last_update(self) -> bytes:
        """The header's date of last update, as YYYYMMDD."""
        return self._reader.text(_native.READER_LAST_UPDATE).encode("ascii")

    # --- reading -------------------------------------------------------------

    def _raw_run(self, first: int, count: int) -> Tuple[bytes, int]:
        """Records ``first`` .. (at most ``count``) as bytes, and the status
        of the read that ended the run."""
        self._live()
        if not self._handle:
            return self._reader.records(first, count), _native.OK
        capacity = self.record_length * count
        buffer = ctypes.create_string_buffer(max(capacity, 1))
        read = ctypes.c_size_t(0)
        status = _lib.orvane_get_records(self._handle, first, count, buffer, capacity, read)
        return buffer.raw[:read.value * self.record_length], status

    def read_raw(self, recno: int) -> bytes:
        """Record ``recno`` (1-based) as its bytes, deletion flag first."""
        raw, status = self._raw_run(recno, 1)
        if status == _native.OK and not raw:
            status = 113
        check(status, f"record {recno}")
        return raw

    def decode(self, recno: int, raw: bytes) -> Record:
        """The record for these raw bytes."""
        return self._decode(recno, raw, _native.DELETED_MODES["include"])[0]

    def __getitem__(self, recno: int) -> Record:
        return self.decode(recno, self.read_raw(recno))

    def records(self, deleted: Optional[str] = None, where: Optional[str] = None
                ) -> Iterator[Record]:
        """Records in record-number order: those without the deletion mark
        (or as ``deleted`` says: "skip", "include", "only"), and of those the
        ones for which the expression ``where`` is true. Records are read and
        converted _CHUNK at a time, a column at a time."""
        mode = self._deleted if deleted is None else _deleted_mode(deleted)
        total = len(self)
        warned: set = set()
        self._reader.where(where)
        try:
            for first in range(1, total + 1, _CHUNK):
                raw, status = self._raw_run(first, min(_CHUNK, total - first + 1))
                yield from self._decode(first, raw, mode, warned)
                check(status, f"record {first + len(raw) // max(self.record_length, 1)}")
        finally:
            if where and not self._closed:
                self._reader.where(None)

    def __iter__(self) -> Iterator[Record]:
        """Every record without the deletion mark, unless the table was opened
        with another ``deleted``."""
        return self.records()

    def _decode(self, first: int, raw: bytes, deleted: int,
                warned: Optional[set] = None) -> List[Record]:
        length = self.record_length
        last = first + len(raw) // length
        records: List[Record] = []
        at = first
        while at < last:
            start = (at - first) * length
            records_left = raw[start:]
            after = self._read_run(at, deleted, records_left)
            self._warn(set() if warned is None else warned)
            records.extend(self._run_records(raw, first))
            at = after
        return records

    def _read_run(self, first: int, deleted: int, raw: bytes) -> int:
        run = self._run
        after = run.read(self._reader, first, deleted, raw)
        inexact = [i for i in range(run.count) if run.columns[i].inexact]
        for index in inexact:  # digits that are no whole number: read them as text
            run.reform(index, _native.COLUMN_TEXT)
        return run.read(self._reader, first, deleted, raw) if inexact else after

    def _warn(self, warned: set) -> None:
        """One warning per field (per walk) whose values the run could not read."""
        run = self._run
        for column, plan in zip(run.columns[:run.count], self._plans):
            name = plan.field.name
            if column.unreadable and name not in warned:
                warned.add(name)
                warnings.warn(f"{self.path}: field {name}: values that cannot be read as "
                              f"type {plan.field.type} read as None (in records "
                              f"{run.record_numbers[0]}..{run.record_numbers[run.rows - 1]})",
                              stacklevel=4)

    def _run_records(self, raw: bytes, first: int) -> List[Record]:
        run, length = self._run, self.record_length
        values = [column_values(run, i, plan) for i, plan in enumerate(self._plans)]
        records = list(map(Record, map(zip, repeat(self.field_names), zip(*values))))
        for record, recno in zip(records, run.record_numbers[:run.rows]):
            record.recno = recno
            start = (recno - first) * length
            record.raw = raw[start:start + length]
        return records

    # --- whole columns (numpy) and DataFrames (pandas) -----------------------

    def column(self, name: str, *, deleted: Optional[str] = None,
               where: Optional[str] = None, exact: bool = False):
        """One field's values as a numpy array (see orvane.frames)."""
        from . import frames
        return frames.column(self, name, deleted=deleted, where=where, exact=exact)

    def to_pandas(self, columns: Optional[Sequence[str]] = None, where: Optional[str] = None,
                  deleted: Optional[str] = None, exact: bool = False,
                  chunksize: Optional[int] = None):
        """The table as a pandas DataFrame indexed by record number, or with
        ``chunksize`` an iterator of DataFrames of that many records (see
        orvane.read_dataframe)."""
        from . import frames
        return frames.table_frames(self, columns, where, deleted, exact, chunksize)

    # --- writing -------------------------------------------------------------

    def _record_bytes(self, values: Mapping[str, Any], base: Optional[bytes]) -> bytes:
        record = bytearray(base if base is not None else b" " * self.record_length)
        known = {f.name.upper(): (f, offset) for f, offset in zip(self.fields, self._offsets)}
        for name, value in values.items():
            try:
                field, offset = known[name.upper()]
            except KeyError:
                raise FieldValueError(f"no field named {name}") from None
            record[offset:offset + field.length] = encode(field, value, self.encoding)
        return bytes(record)

    def append(self, values: Mapping[str, Any]) -> int:
        """Adds a record from a mapping of field name to value (fields left
        out are blank); returns its record number."""
        self._writable()
        return self.put_raw(0, self._record_bytes(values, None))

    def __setitem__(self, recno: int, values: Mapping[str, Any]) -> None:
        """Rewrites the fields named in ``values`` of record ``recno``; the
        others keep their values."""
        self._writable()
        self.put_raw(recno, self._record_bytes(values, self.read_raw(recno)))

    def put_raw(self, recno: int, raw: bytes) -> int:
        """Writes raw record bytes as record ``recno`` (0 appends); returns the record number."""
        number = ctypes.c_double(recno)
        check(_lib.orvane_put_rec(self._writable(), number, raw, len(raw)), f"record {recno}")
        self._count = max(self._count, int(number.value))
        return int(number.value)
