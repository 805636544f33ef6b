"""Shared by the tests of `index`, `check`, `repair` and `pack`: a fresh
directory per test, the built program run there as a real process, and
table files written byte by byte (dBASE III layout), so that fixtures do not
come from the program under test.

CTest passes ORVANE_TOOL (the program) and ORVANE_APPEND_WORKLOAD.
"""
import os
import struct
import subprocess
from pathlib import Path

import pytest

from tool_run import Run


class Place:
    """A fresh directory with the helpers the tests use."""

    def __init__(self, path):
        self.path = Path(path)

    def run(self, *args):
        completed = subprocess.run([os.environ['ORVANE_TOOL'], *args], cwd=self.path,
                                   capture_output=True, timeout=300)
        return Run(completed)

    def ok(self, *args):
        result = self.run(*args)
        assert result.code == 0, f'{args}: {result.out} {result.err}'
        return result

    def perl(self, code, *args):
        return subprocess.run(['/usr/bin/perl', '-e', code, *args], cwd=self.path, check=True,
                              capture_output=True, timeout=120).stdout.decode('latin-1')

    def python(self, code):
        """Debian's Python, which has dbf and dbfread."""
        return subprocess.run(['/usr/bin/python3', '-c', code], cwd=self.path, check=True,
                              capture_output=True, timeout=120).stdout.decode()

    def read(self, name):
        return bytearray((self.path / name).read_bytes())

    def write(self, name, data):
        (self.path / name).write_bytes(bytes(data))
        return name

    def snapshot(self):
        return {p.name: (p.read_bytes(), p.stat().st_mtime_ns) for p in sorted(self.path.iterdir())}


@pytest.fixture
def place(tmp_path):
    return Place(tmp_path)


def table_bytes(fields, rows, deleted=()):
    """A dBASE III table: fields as (name, type, length, decimals), rows as
    lists of field texts (padded here), `deleted` the 0-based rows marked."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack('<BBBBIHH20x', 3, 126, 3, 5, len(rows), header_length,
                                record_length))
    for name, kind, length, decimals in fields:
        out += struct.pack('<11sc4xBB14x', name.encode(), kind.encode(), length, decimals)
    out += b'\r'
    for i, row in enumerate(rows):
        out += b'*' if i in deleted else b' '
        for (name, kind, length, decimals), text in zip(fields, row):
            text = str(text)
            out += (text.rjust(length) if kind == 'N' else text.ljust(length)).encode('latin-1')
    out += b'\x1a'
    return out


# Names with repeats, so that keys tie.
SYLLABLES = ['BA', 'BE', 'CO', 'DA', 'MI', 'RO', 'SU', 'TA']


def name_of(n):
    name = ''
    while True:
        name += SYLLABLES[n % 8]
        n //= 8
        if n == 0 or len(name) >= 10:
            return name


PEOPLE_FIELDS = [('NAME', 'C', 12, 0), ('PAY', 'N', 8, 2), ('OK', 'L', 1, 0), ('BORN', 'D', 8, 0)]


def people_rows(count):
    return [[name_of((n * 37) % 500), f'{(n * 7919) % 10000 / 100 - 40:.2f}', 'TF'[n % 2],
             f'19{50 + n % 40}0{1 + n % 9}1{n % 10}'] for n in range(1, count + 1)]


def header(data):
    """(record count, header length, record length) of table bytes."""
    return struct.unpack_from('<IHH', data, 4)
