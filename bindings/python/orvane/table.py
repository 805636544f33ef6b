"""Tables: open or create a .DBF file, read its records as Python values,
write records from mappings."""
from __future__ import annotations

import ctypes
import os
import struct
from itertools import count, repeat
from typing import Any, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from . import _native
from .errors import FieldValueError, TableError, check
from .fields import Field, column_decoder, decoder, encode

_lib = _native.lib
_CHUNK = 1024  # records read by one call while iterating
PathLike = Union[str, os.PathLike]
FieldSpec = Union[Field, Tuple[str, str, int], Tuple[str, str, int, int]]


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


def _name_bytes(path: PathLike) -> bytes:
    return os.fsencode(path)


class Table:
    """An open table. Use ``Table.open`` or ``Table.create``, as a context
    manager or with ``close()``."""

    def __init__(self, handle: int, encoding: str, use_decimal: bool) -> None:
        self._handle = handle
        self.encoding = encoding
        self._use_decimal = use_decimal
        self._load_layout()

    # --- opening and closing -------------------------------------------------

    @classmethod
    def open(cls, path: PathLike, *, encoding: str = "cp437", decimals: bool = False,
             buffered: bool = False) -> "Table":
        """Opens an existing table. Numbers with decimals read as float, or as
        Decimal with ``decimals=True``; character fields decode with ``encoding``."""
        mode = _native.MODE_OPEN | (_native.MODE_BUFFERED if buffered else 0)
        handle = cls._open(path, 0, mode)
        return cls(handle, encoding, decimals)

    @classmethod
    def create(cls, path: PathLike, fields: Sequence[FieldSpec], *, layout: int = 3,
               replace: bool = False, encoding: str = "cp437", decimals: bool = False,
               buffered: bool = False) -> "Table":
        """Creates a table (dBASE III layout, or 2 for dBASE II) with these
        fields, each a Field or a (name, type, length[, decimals]) tuple.
        An existing file is an error unless ``replace`` is true."""
        mode = _native.MODE_CREATE_REPLACE if replace else _native.MODE_CREATE_NEW
        mode |= _native.MODE_BUFFERED if buffered else 0
        handle = cls._open(path, layout, mode)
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
        except BaseException:
            _lib.orvane_close_dbf(ctypes.c_int16(handle), 2)
            raise
        return cls(handle, encoding, decimals)

    @staticmethod
    def _open(path: PathLike, layout: int, mode: int) -> int:
        name = _name_bytes(path)
        handle = ctypes.c_int16(0)
        check(_lib.orvane_open_dbf(handle, name, len(name), ctypes.c_int16(layout), mode),
              os.fspath(path))
        return handle.value

    def close(self) -> None:
        """Closes the table, writing its header; closing twice does nothing."""
        if self._handle:
            handle = ctypes.c_int16(self._handle)
            check(_lib.orvane_close_dbf(handle, _native.CLOSE_NORMAL), "close")
            self._handle = 0

    def __enter__(self) -> "Table":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    @property
    def closed(self) -> bool:
        return self._handle == 0

    def _live(self) -> int:
        if not self._handle:
            raise TableError(104, "table is closed")
        return self._handle

    # --- structure -----------------------------------------------------------

    def _load_layout(self) -> None:
        facts = self._status()
        self.layout: int = facts[0]
        self.record_length: int = facts[3]
        # The library reports the count as it was at opening; appends add to it here.
        self._count = int(facts[1])
        fields: List[Field] = []
        for number in range(1, facts[2] + 1):
            fields.append(self._field(number))
        self.fields: List[Field] = fields
        self.field_names: List[str] = [f.name for f in fields]
        self._decoders = [decoder(f, self.encoding, self._use_decimal) for f in fields]
        self._column_decoders = [column_decoder(f, self.encoding, self._use_decimal)
                                 for f in fields]
        offsets, position = [], 1
        for f in fields:
            offsets.append(position)
            position += f.length
        self._offsets = offsets
        # The record as one struct: the deletion flag, then each field's bytes.
        self._struct = struct.Struct("x" + "".join(f"{f.length}s" for f in fields))
        self._split = self._struct.unpack
        if position != self.record_length:
            raise TableError(115, "fields do not add up to the record length")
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

    def _field(self, number: int) -> Field:
        n = ctypes.c_int16(number)
        name = ctypes.create_string_buffer(16)
        name_length = ctypes.c_size_t(0)
        kind = ctypes.c_char()
        length, places = ctypes.c_int16(), ctypes.c_int16()
        check(_lib.orvane_return_str(self._handle, n, name, 16, name_length, ctypes.byref(kind),
                                     length, places), f"field {number}")
        return Field(name.raw[:name_length.value].decode("ascii", "replace"),
                     kind.value.decode("ascii", "replace"), length.value, places.value)

    def __len__(self) -> int:
        """The number of records, those appended since opening included."""
        return self._count

    @property
    def last_update(self) -> bytes:
        """The header's date of last update, as the library reports it."""
        return self._status()[4]

    # --- reading -------------------------------------------------------------

    def read_raw(self, recno: int) -> bytes:
        """Record ``recno`` (1-based) as its bytes, deletion flag first."""
        check(_lib.orvane_get_rec(self._live(), recno, self._buffer, self.record_length,
                                  self._length), f"record {recno}")
        return self._buffer.raw[:self._length.value]

    def decode(self, recno: int, raw: bytes) -> Record:
        """The record for these raw bytes."""
        record = Record(zip(self.field_names, [d(t) for d, t in zip(self._decoders,
                                                                    self._split(raw))]))
        record.recno = recno
        record.raw = raw
        return record

    def __getitem__(self, recno: int) -> Record:
        return self.decode(recno, self.read_raw(recno))

    def __iter__(self) -> Iterator[Record]:
        """Every record in record-number order, deleted ones included (see
        Record.deleted). Records are read _CHUNK at a time and converted a
        field at a time across the chunk."""
        handle, length = self._live(), self.record_length
        capacity = length * _CHUNK
        chunk_buffer = ctypes.create_string_buffer(capacity)
        read = ctypes.c_size_t(0)
        total = len(self)
        for first in range(1, total + 1, _CHUNK):
            wanted = min(_CHUNK, total - first + 1)
            status = _lib.orvane_get_records(handle, first, wanted, chunk_buffer, capacity, read)
            chunk = chunk_buffer.raw[:read.value * length]
            yield from self._decode_chunk(first, chunk)
            check(status, f"record {first + read.value}")

    def _decode_chunk(self, first: int, chunk: bytes) -> List[Record]:
        if not chunk:
            return []
        length = self.record_length
        columns = zip(*self._struct.iter_unpack(chunk))
        values = [decode(column) for decode, column in zip(self._column_decoders, columns)]
        records = list(map(Record, map(zip, repeat(self.field_names), zip(*values))))
        raws = [chunk[i:i + length] for i in range(0, len(chunk), length)]
        for record, recno, raw in zip(records, count(first), raws):
            record.recno = recno
            record.raw = raw
        return records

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
        return self.put_raw(0, self._record_bytes(values, None))

    def __setitem__(self, recno: int, values: Mapping[str, Any]) -> None:
        """Rewrites the fields named in ``values`` of record ``recno``; the others keep their values."""
        self.put_raw(recno, self._record_bytes(values, self.read_raw(recno)))

    def put_raw(self, recno: int, raw: bytes) -> int:
        """Writes raw record bytes as record ``recno`` (0 appends); returns the record number."""
        number = ctypes.c_double(recno)
        check(_lib.orvane_put_rec(self._live(), number, raw, len(raw)), f"record {recno}")
        self._count = max(self._count, int(number.value))
        return int(number.value)
