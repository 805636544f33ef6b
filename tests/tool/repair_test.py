"""`orvane repair`: a workload killed with SIGKILL part-way through appends
(buffered and immediate mode) and through adding keys is repaired: the
records whose append had returned are there, the index agrees with the
table, and `check` passes. Also: backups, a cut-short record reported, and
a damaged index rebuilt from its own key expression."""
import os
import signal
import subprocess

import pytest

from inspect_support import PEOPLE_FIELDS, header, people_rows, place, table_bytes  # noqa: F401


def name_of(n):
    """The workload's name of record n (append_workload.cpp)."""
    v = n * 2654435761 % 1000003
    name = ''
    for _ in range(12):
        name += chr(ord('A') + v % 26)
        v //= 7
    return name


def kill_workload(place, mode, with_index, records):
    child = subprocess.Popen([os.environ['ORVANE_APPEND_WORKLOAD'], mode] +
                             (['index'] if with_index else []),
                             cwd=place.path, stdout=subprocess.PIPE)
    returned = []
    while len(returned) < records:
        returned.append(int(child.stdout.readline()))
    child.send_signal(signal.SIGKILL)
    child.wait()
    # Lines the child wrote before it died are appends that had returned too.
    returned += [int(line) for line in child.stdout.read().split()]
    return returned


def records_of(place, name):
    data = place.read(name)
    count, header_length, record_length = header(data)
    return [bytes(data[header_length + i * record_length:header_length + (i + 1) * record_length])
            for i in range(count)]


@pytest.mark.parametrize('mode', ['immediate', 'buffered'])
@pytest.mark.parametrize('with_index', [False, True])
def test_killed_workload_is_repaired(place, mode, with_index):
    returned = kill_workload(place, mode, with_index, 2500)
    assert returned == list(range(1, len(returned) + 1))
    files = ['T.DBF'] + (['T.NDX'] if with_index else [])
    if mode == 'immediate':
        assert place.run('check', *files).code == 1  # the count is stale at least
    place.ok('repair', *files)
    checked = place.run('check', *files)
    assert checked.code == 0, checked.out + checked.err
    records = records_of(place, 'T.DBF')
    # Every record in the file is one the workload wrote, in order.
    for n, record in enumerate(records, start=1):
        assert record == b' ' + name_of(n).encode() + b'%8d' % n
    if mode == 'immediate':
        # Each append wrote its record before it returned.
        assert len(records) >= len(returned)
    # Buffered appends reach the file only when their block leaves the
    # engine's cache (or at close); those still in it die with the process,
    # so only the records that reached the file can come back.


def test_backups_keep_what_repair_changes(place):
    good = table_bytes(PEOPLE_FIELDS, people_rows(40))
    damaged = good[:-15]  # a cut-short last record, no end mark
    damaged[4] = 30  # a stale count
    place.write('P.DBF', damaged)
    place.ok('index', 'P.DBF', 'P.NDX', '--key', 'NAME')
    index_before = place.read('P.NDX')
    result = place.ok('repair', 'P.DBF', 'P.NDX')
    assert 'record 40 was cut short' in result.err and 'P.DBF.bak' in result.err
    assert place.read('P.DBF.bak') == damaged
    assert place.read('P.NDX.bak') == index_before
    assert header(place.read('P.DBF'))[0] == 39
    expected = good[:-(1 + 30)] + b'\x1a'
    expected[4] = 39
    assert place.read('P.DBF') == expected
    assert place.run('check', 'P.DBF', 'P.NDX').code == 0


def test_no_backup_leaves_none(place):
    damaged = table_bytes(PEOPLE_FIELDS, people_rows(5))[:-1]
    place.write('P.DBF', damaged)
    place.ok('repair', 'P.DBF', '--no-backup')
    assert not (place.path / 'P.DBF.bak').exists()
    assert place.run('check', 'P.DBF').code == 0


def test_index_marked_damaged_is_rebuilt(place):
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(300)))
    place.ok('index', 'P.DBF', 'P.NDX', '--key', 'UPPER(NAME)+STR(PAY,8,2)')
    index = place.read('P.NDX')
    index[0:4] = b'\0\0\0\0'  # the mark a failed write leaves
    place.write('P.NDX', index)
    assert 'index-damaged' in place.run('check', 'P.DBF', 'P.NDX').out
    place.ok('repair', 'P.DBF', 'P.NDX')
    assert place.run('check', 'P.DBF', 'P.NDX').code == 0


def test_clean_table_is_left_alone(place):
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(10)))
    before = place.snapshot()
    result = place.ok('repair', 'P.DBF')
    assert 'right' in result.out
    assert place.snapshot() == before


def test_what_repair_cannot_mend(place):
    assert place.run('repair', 'NONE.DBF').code == 2
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(3)))
    place.write('X.NDX', b'\0' * 1024)
    before = place.snapshot()
    result = place.run('repair', 'P.DBF', 'X.NDX')
    assert result.code == 2 and 'X.NDX' in result.err
    assert place.snapshot() == before  # nothing changed


@pytest.mark.parametrize('what,tail,count', [
    ('padding after the end mark', b'\x1a' + b'\0' * 80, 40),
    ('blanks after the end mark', b'\x1a' + b' ' * 80, 40),
    ('a record of no deletion flag past the count', b'\0' + b'x' * 29 + b' ' * 90 + b'\x1a', 30),
])
def test_repair_stops_at_the_end_mark_and_at_a_record_of_no_flag(place, what, tail, count):
    good = table_bytes(PEOPLE_FIELDS, people_rows(40))
    damaged = good[:-1] + tail
    damaged[4] = count
    place.write('P.DBF', damaged)
    result = place.ok('repair', 'P.DBF')
    assert 'record count %d -> 40' % count in result.out, what
    assert 'is no record and is dropped; it is kept in' in result.err, what
    assert place.read('P.DBF') == good, what
    assert place.read('P.DBF.bak') == damaged, what
    assert place.run('check', 'P.DBF').code == 0, what
