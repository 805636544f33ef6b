"""A table's columns as numpy arrays and pandas DataFrames, filled by the C
reader a run of records at a time: numbers, dates and flags go from the C
call's arrays into the result without a Python object per value; only text
(and exact decimals) become Python objects.

dtypes, by field:
  N, F with decimals; B; Y   float64 (Decimal objects with exact=True, for N, F, Y)
  N, F without decimals; I   int64; pandas' nullable Int64 when a value is blank
  D, T                       datetime64[ns]; NaT for blank or invalid
  L                          pandas' nullable boolean
  C, V, M                    object (str; None for a null or a missing memo)
  G, P, W, Q                 object (bytes)
numpy and pandas are optional: the package imports without them, and these
functions say what to install.
"""
from __future__ import annotations

import warnings
from typing import Iterator, List, Optional, Sequence

from . import _native
from .reader import ColumnRun, FieldPlan, form_of
from .values import column_values

_RUN = 65536  # records read by one call
_INSTALL = ("install numpy and pandas (Debian: apt install python3-pandas; "
            "pip: pip install pandas)")

_DTYPES = {_native.COLUMN_NUMBER: "float64", _native.COLUMN_INTEGER: "int64",
           _native.COLUMN_DATE: "int32", _native.COLUMN_DATETIME: "int64",
           _native.COLUMN_LOGICAL: "int8", _native.COLUMN_TEXT: "object",
           _native.COLUMN_TEXT_NUL: "object"}
# datetime64[ns] reaches from 1677-09-22 to 2262-04-11: days since 1970 within.
_NS_DAYS = (-106751, 106750)
_MS_PER_DAY = 86_400_000


def _numpy():
    try:
        import numpy
    except ImportError:
        raise ImportError(f"orvane's arrays need numpy: {_INSTALL}") from None
    return numpy


def _pandas():
    try:
        import pandas
    except ImportError:
        raise ImportError(f"orvane.read_dataframe needs pandas: {_INSTALL}") from None
    return pandas


class _Columns:
    """The values of up to ``limit`` rows of some columns, filled run by run."""

    def __init__(self, np, plans: List[FieldPlan], forms: List[int], limit: int) -> None:
        self.np = np
        self.plans, self.forms = plans, forms
        self.values = [np.empty(limit, _DTYPES[f]) for f in forms]
        self.nulls = [np.zeros(limit, "bool") for _ in forms]
        self.index = np.empty(limit, "int64")
        self.unreadable = [0] * len(forms)
        self.replaced = [0] * len(forms)
        self.rows = 0

    def take(self, run: ColumnRun) -> None:
        """Appends the rows of ``run``."""
        np, at, rows = self.np, self.rows, run.rows
        self.index[at:at + rows] = np.frombuffer(run.record_numbers, "int64", rows)
        for i, (plan, form) in enumerate(zip(self.plans, self.forms)):
            arrays, column = run.arrays[i], run.columns[i]
            self.nulls[i][at:at + rows] = np.frombuffer(arrays.nulls, "int8", rows) != 0
            if form in _native.TEXT_FORMS:
                self.values[i][at:at + rows] = column_values(run, i, plan)
            else:
                self.values[i][at:at + rows] = np.frombuffer(arrays.values, _DTYPES[form], rows)
            self.unreadable[i] += column.unreadable
            self.replaced[i] += column.replaced
        self.rows += rows

    def as_numbers(self, i: int) -> None:
        """Column ``i`` holds digits that are no whole number: float64 from now on."""
        self.values[i] = self.values[i].astype("float64")
        self.values[i][:self.rows][self.nulls[i][:self.rows]] = float("nan")
        self.forms[i] = _native.COLUMN_NUMBER

    def trimmed(self) -> None:
        """Cuts the arrays to the rows filled; copies them when skipped
        records left most of the room unused, so that it is freed."""
        rows = self.rows
        cut = (lambda a: a[:rows].copy()) if rows < len(self.index) // 2 else \
            (lambda a: a[:rows])
        self.values = list(map(cut, self.values))
        self.nulls = list(map(cut, self.nulls))
        self.index = cut(self.index)


def _read(table, plans: List[FieldPlan], forms: List[int], first: int, limit: int,
          deleted: int):
    """Up to ``limit`` rows from record ``first`` on, and the record to go on from."""
    np = _numpy()
    out = _Columns(np, plans, list(forms), limit)
    run = ColumnRun([(p.number, f) for p, f in zip(plans, forms)], max(1, min(_RUN, limit)))
    total, at = len(table), first
    while out.rows < limit and at <= total:
        wanted = min(run.size, limit - out.rows)
        records = None
        if not table.read_only:  # what the calls hold, written or not
            records, status = table._raw_run(at, min(run.size, total - at + 1))
            _native_check(status, at)
        after = run.read(table._reader, at, deleted, records, wanted)
        inexact = [i for i in range(run.count) if run.columns[i].inexact]
        for i in inexact:
            out.as_numbers(i)
            run.reform(i, _native.COLUMN_NUMBER)
        if inexact:
            after = run.read(table._reader, at, deleted, records, wanted)
        out.take(run)
        at = after
    out.trimmed()
    _warn(table, out)
    return out, at


def _native_check(status: int, at: int) -> None:
    from .errors import check
    check(status, f"record {at}")


def _warn(table, out: _Columns) -> None:
    for plan, unreadable, replaced in zip(out.plans, out.unreadable, out.replaced):
        name = plan.field.name
        if unreadable:
            warnings.warn(f"{table.path}: field {name}: {unreadable} values that cannot be "
                          f"read as type {plan.field.type} read as null", stacklevel=4)
        if replaced:
            warnings.warn(f"{table.path}: field {name}: {replaced} texts with bytes that are "
                          f"not {table.code_page} (now U+FFFD)", stacklevel=4)


def _dates(np, days, nulls, unit_per_day: int = 1):
    """Days (or milliseconds) since 1970 as datetime64[ns], NaT for nulls and
    for values beyond what datetime64[ns] holds."""
    low, high = (_NS_DAYS[0] * unit_per_day, _NS_DAYS[1] * unit_per_day)
    outside = (days < low) | (days > high)
    missing = nulls | outside
    values = np.where(missing, 0, days).astype("int64")
    result = values.astype("datetime64[D]" if unit_per_day == 1 else "datetime64[ms]")
    result = result.astype("datetime64[ns]")
    result[missing] = np.datetime64("NaT")
    return result, int((outside & ~nulls).sum())


def _array(out: _Columns, i: int, pd=None):
    """Column ``i`` as the array of its dtype (pandas' extension arrays with ``pd``)."""
    np = out.np
    values, nulls, form = out.values[i], out.nulls[i], out.forms[i]
    if form == _native.COLUMN_INTEGER and nulls.any():
        if pd is not None:
            return pd.arrays.IntegerArray(values, nulls)
        result = values.astype("float64")
        result[nulls] = np.nan
        return result
    if form in (_native.COLUMN_DATE, _native.COLUMN_DATETIME):
        per_day = 1 if form == _native.COLUMN_DATE else _MS_PER_DAY
        result, outside = _dates(np, values, nulls, per_day)
        if outside:
            warnings.warn(f"field {out.plans[i].field.name}: {outside} dates outside "
                          "1677..2262, which datetime64[ns] cannot hold, read as NaT",
                          stacklevel=4)
        return result
    if form == _native.COLUMN_LOGICAL:
        flags = values != 0
        if pd is not None:
            return pd.arrays.BooleanArray(flags, nulls)
        if not nulls.any():
            return flags
        result = flags.astype("object")
        result[nulls] = None
        return result
    return values


def _selection(table, columns: Optional[Sequence[str]], exact: bool):
    plans = table._reader.plan(columns)
    return plans, [form_of(p, exact) for p in plans]


def _frame(pd, out: _Columns):
    data = {p.field.name: _array(out, i, pd) for i, p in enumerate(out.plans)}
    return pd.DataFrame(data, index=pd.Index(out.index, name="recno"))


def table_frames(table, columns: Optional[Sequence[str]], where: Optional[str],
                 deleted: Optional[str], exact: bool, chunksize: Optional[int]):
    """Table.to_pandas: one DataFrame, or an iterator of them with ``chunksize``."""
    from .table import _deleted_mode
    pd = _pandas()
    mode = table._deleted if deleted is None else _deleted_mode(deleted)
    plans, forms = _selection(table, columns, exact)
    if chunksize is not None:
        if chunksize < 1:
            raise ValueError("chunksize must be at least 1")
        return _chunks(pd, table, plans, forms, where, mode, chunksize)
    table._reader.where(where)
    try:
        out, _ = _read(table, plans, forms, 1, len(table), mode)
    finally:
        table._reader.where(None)
    return _frame(pd, out)


def _chunks(pd, table, plans, forms, where, mode, chunksize) -> Iterator:
    at = 1
    while at <= len(table):
        table._reader.where(where)  # another read of the table may have changed it
        try:
            out, at = _read(table, plans, forms, at, chunksize, mode)
        finally:
            table._reader.where(None)
        if out.rows:
            yield _frame(pd, out)


def column(table, name: str, *, deleted: Optional[str], where: Optional[str], exact: bool):
    """Table.column: one field's values as a numpy array: float64 (NaN for
    blank), int64 (float64 with NaN when a value is blank), datetime64[ns]
    (NaT), bool (object with None when a value is blank), object for text."""
    from .table import _deleted_mode
    mode = table._deleted if deleted is None else _deleted_mode(deleted)
    plans, forms = _selection(table, [name], exact)
    table._reader.where(where)
    try:
        out, _ = _read(table, plans, forms, 1, len(table), mode)
    finally:
        table._reader.where(None)
    return _array(out, 0)


def read_dataframe(path, columns: Optional[Sequence[str]] = None, where: Optional[str] = None,
                   encoding: Optional[str] = None, deleted: str = "skip", exact: bool = False,
                   chunksize: Optional[int] = None):
    """Reads a table of any kind the dBASE family wrote into a pandas
    DataFrame indexed by record number: ``columns`` a list of field names
    (every field when None), ``where`` an expression of the library's
    language each record must make true (evaluated in C), ``encoding`` the
    code page when the table's own labels are wrong, ``deleted`` "skip",
    "include" or "only", ``exact`` Decimal objects for numbers with decimals
    and currency. With ``chunksize`` an iterator of DataFrames of that many
    records each, for tables larger than memory."""
    _pandas()
    from .table import Table
    table = Table.open(path, encoding=encoding, deleted=deleted, read_only=True)
    try:
        result = table.to_pandas(columns, where, None, exact, chunksize)
    except BaseException:
        table.close()
        raise
    if chunksize is None:
        table.close()
        return result
    return _closing(table, result)


def _closing(table, frames: Iterator) -> Iterator:
    try:
        yield from frames
    finally:
        table.close()
