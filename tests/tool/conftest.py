"""Shared fixtures of the tool's tests: each test works in a fresh temporary
directory and runs the built `orvane` program there as a real process.

CTest passes the programs' paths in the environment: ORVANE_TOOL (the tool),
ORVANE_MAKE_INDEX (the index fixture maker) and ORVANE_SOURCE_DIR.
"""
import json
import os
import subprocess
from pathlib import Path

import pytest

from tool_run import Run

SOURCE = Path(os.environ.get('ORVANE_SOURCE_DIR', Path(__file__).resolve().parents[2]))
HERE = Path(__file__).resolve().parent


class Workdir:
    """A fresh directory with helpers to make fixtures and run programs in it."""

    def __init__(self, path):
        self.path = path

    def run(self, *args, stdin=None):
        completed = subprocess.run([os.environ['ORVANE_TOOL'], *args], cwd=self.path,
                                   input=stdin, capture_output=True, timeout=120)
        return Run(completed)

    def ok(self, *args):
        result = self.run(*args)
        assert result.code == 0, f'{args}: {result.err}'
        return result

    def make_index(self, table, index, expression):
        subprocess.run([os.environ['ORVANE_MAKE_INDEX'], table, index, expression],
                       cwd=self.path, check=True, timeout=120)

    def perl(self, script, *args):
        return subprocess.run(['/usr/bin/perl', str(script), *args], cwd=self.path, check=True,
                              capture_output=True, timeout=120).stdout.decode()

    def python(self, code):
        """Runs `code` with Debian's Python, which has dbf and dbfread."""
        return subprocess.run(['/usr/bin/python3', '-c', code], cwd=self.path, check=True,
                              capture_output=True, timeout=120).stdout.decode()

    def write(self, name, data):
        (self.path / name).write_bytes(data if isinstance(data, bytes) else data.encode())
        return name

    def snapshot(self):
        """Every file's bytes and modification time, to show nothing changed."""
        return {p.name: (p.read_bytes(), p.stat().st_mtime_ns)
                for p in sorted(self.path.iterdir())}


@pytest.fixture
def work(tmp_path):
    return Workdir(tmp_path)


# A table with every field type and a deleted record, written by Perl's XBase
# (the same writer the table tests use): NAME C12, CITY C20, SALARY N9.2,
# MARRIED L, BORN D; records ANNE, BOB (deleted), CARL, DORA.
@pytest.fixture
def xbase_table(work):
    work.perl(SOURCE / 'tests/table/xbase_write.pl', 'xb.dbf')
    return 'xb.dbf'


# A table written by python3-dbf with a memo field, an unknown logical and a
# blank date, and a deleted record.
PYDBF_WRITE = '''
import datetime, dbf
t = dbf.Table('PY.DBF', 'NAME C(12); SALARY N(9,2); MARRIED L; BORN D; NOTES M', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Anne', 1234.5, True, datetime.date(1962, 3, 14), 'first note'))
t.append(('Bob', 99, False, datetime.date(1999, 12, 31), ''))
t.append(('Carl', -7.25, None, None, 'third'))
t.append(('Dora', 0, False, datetime.date(2026, 3, 5), ''))
dbf.delete(t[1])
t.close()
'''


@pytest.fixture
def pydbf_table(work):
    work.python(PYDBF_WRITE)
    return 'PY.DBF'


# dbfread's view of a table as JSON lines: one object per record with
# "deleted" and the typed values (dates as ISO text, numbers as numbers).
DBFREAD_DUMP = '''
import datetime, decimal, json, sys, dbfread
t = dbfread.DBF(sys.argv[1], ignore_missing_memofile=True, char_decode_errors='replace')
def plain(v):
    if isinstance(v, (datetime.date,)): return v.isoformat()
    if isinstance(v, decimal.Decimal): return float(v)
    return v
for deleted, records in ((False, t.records), (True, t.deleted)):
    for r in records:
        print(json.dumps({'deleted': deleted, **{k: plain(v) for k, v in r.items()}}))
'''


def dbfread_records(work, table):
    out = subprocess.run(['/usr/bin/python3', '-c', DBFREAD_DUMP, table], cwd=work.path,
                         check=True, capture_output=True, timeout=120).stdout.decode()
    return [json.loads(line) for line in out.splitlines()]


def append_raw_record(path, record):
    """Appends `record` (deletion flag included) to a dBASE III table file as
    another program would: the bytes before the end mark, the count raised."""
    data = bytearray(path.read_bytes())
    assert data[-1] == 0x1A
    count = int.from_bytes(data[4:8], 'little') + 1
    data[4:8] = count.to_bytes(4, 'little')
    path.write_bytes(bytes(data[:-1]) + record + b'\x1a')
