"""`orvane check`: each kind of damage in a table of damaged fixtures is
found and named, clean files pass (including files written by independent
writers), --json gives one object per problem with stable keys, the exit
status says clean / problems / could not check, and nothing is written."""
import struct

import pytest

from inspect_support import PEOPLE_FIELDS, header, people_rows, place, table_bytes  # noqa: F401

ROWS = 2000  # enough keys of 12 characters for an index of three levels


def index_nodes(data):
    """(root, first branch, first leaf) of a dBASE III index of three levels."""
    root = struct.unpack_from('<I', data, 0)[0]
    branch = struct.unpack_from('<I', data, 512 * root + 4)[0]
    leaf = struct.unpack_from('<I', data, 512 * branch + 4)[0]
    return root, branch, leaf


ENTRY = 20  # key length 12 + 8, rounded to 4


def entry_at(block, i):
    return 512 * block + 4 + ENTRY * i


def damage_table(offset, value):
    def damage(place):
        data = place.read('P.DBF')
        data[offset:offset + len(value)] = value
        place.write('P.DBF', data)
    return damage


def record_at(n, field_offset):
    return 32 + 32 * len(PEOPLE_FIELDS) + 1 + (n - 1) * 30 + field_offset


def stale_count(place):
    data = place.read('P.DBF')
    struct.pack_into('<I', data, 4, ROWS - 3)
    place.write('P.DBF', data)


def cut_short(place):
    place.write('P.DBF', place.read('P.DBF')[:-12])


def missing_key(place):
    """A record appended after the index was built."""
    data = place.read('P.DBF')
    count, header_length, record_length = header(data)
    struct.pack_into('<I', data, 4, count + 1)
    place.write('P.DBF', data[:-1] + data[header_length:header_length + record_length] + b'\x1a')


def extra_entry(place):
    """A record whose key changed after the index was built."""
    damage_table(record_at(7, 1), b'ZZZZZZZZZZZZ')(place)


def keys_out_of_order(place):
    data = place.read('P.NDX')
    root, branch, leaf = index_nodes(data)
    last = data[512 * leaf] - 1
    for at in (entry_at(leaf, last) + 8, entry_at(branch, 0) + 8):
        data[at:at + 12] = b'ZZZZZZZZZZZZ'
    place.write('P.NDX', data)


def block_twice(place):
    data = place.read('P.NDX')
    root, branch, leaf = index_nodes(data)
    struct.pack_into('<I', data, entry_at(branch, 1), leaf)
    place.write('P.NDX', data)


def marked_damaged(place):
    data = place.read('P.NDX')
    data[0:4] = b'\0\0\0\0'
    place.write('P.NDX', data)


CASES = [
    ('a stale record count', stale_count, 'P.DBF', 'records-past-count', 'record', ROWS - 2),
    ('a cut-short record', cut_short, 'P.DBF', 'cut-short-record', 'record', ROWS),
    ('not a number in an N field', damage_table(record_at(5, 13), b'12x4'), 'P.DBF',
     'field-bytes', 'record', 5),
    ('an invalid date', damage_table(record_at(9, 22), b'19991332'), 'P.DBF', 'field-bytes',
     'record', 9),
    ('a deletion flag that is none', damage_table(record_at(11, 0), b'#'), 'P.DBF',
     'deletion-flag', 'record', 11),
    ('an index missing a key', missing_key, 'P.NDX', 'missing-key', 'record', ROWS + 1),
    ('an index with an extra entry', extra_entry, 'P.NDX', 'extra-entry', 'record', 7),
    ('keys out of order across nodes', keys_out_of_order, 'P.NDX', 'key-order', None, None),
    ('a block reached twice', block_twice, 'P.NDX', 'block-reached-twice', None, None),
    ('an index marked damaged by a failed write', marked_damaged, 'P.NDX', 'index-damaged',
     None, None),
]


@pytest.fixture
def people(place):
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(ROWS)))
    place.ok('index', 'P.DBF', 'P.NDX', '--key', 'NAME')
    return place


@pytest.mark.parametrize('what,damage,file,kind,where,number', CASES, ids=[c[0] for c in CASES])
def test_each_damage_is_found(people, what, damage, file, kind, where, number):
    assert people.run('check', 'P.DBF', 'P.NDX').code == 0
    damage(people)
    before = people.snapshot()
    result = people.run('check', 'P.DBF', 'P.NDX', '--json')
    assert result.code == 1, result.err
    problems = result.json_lines()
    found = [p for p in problems if p['kind'] == kind and p['file'] == file]
    assert found, problems
    if where:
        assert found[0][where] == number
    text = people.run('check', 'P.DBF', 'P.NDX')
    assert f'[{kind}]' in text.out
    assert people.snapshot() == before  # only reads


def test_json_has_stable_keys(people):
    damage_table(record_at(5, 13), b'12x4')(people)
    for problem in people.run('check', 'P.DBF', '--json').json_lines():
        assert list(problem) == ['file', 'kind', 'block', 'entry', 'record', 'message']


def test_clean_files_pass(people):
    result = people.run('check', 'P.DBF', 'P.NDX')
    assert result.code == 0, result.out
    assert 'ok' in result.out


def test_tables_from_independent_writers_pass(place):
    place.python(
        "import dbf\n"
        "t = dbf.Table('PY.DBF', 'NAME C(12); PAY N(9,2); OK L; BORN D', dbf_type='db3')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(('ANNE', 1234.5, True, dbf.Date(1962, 3, 14)))\n"
        "t.append(('BOB', -7.25, False, None))\n"
        "dbf.delete(t[1])\n"
        "t.close()\n")
    place.perl(
        "use XBase; my $t = XBase->create(name => 'pl', field_names => ['NAME', 'PAY', 'BORN'],"
        " field_types => ['C', 'N', 'D'], field_lengths => [12, 9, 8],"
        " field_decimals => [undef, 2, undef]) or die XBase->errstr;"
        " $t->set_record(0, 'ANNE', 1234.5, '19620314'); $t->set_record(1, 'BOB', -7, undef);"
        " $t->close;")
    for table in ('PY.DBF', 'pl.dbf'):
        result = place.run('check', table)
        assert result.code == 0, table + result.out + result.err
        place.ok('index', table, 'N.NDX', '--key', 'NAME')
        assert place.run('check', table, 'N.NDX').code == 0


def test_could_not_check(place):
    assert place.run('check', 'NONE.DBF').code == 2
    place.write('J.DBF', b'not a table at all')
    result = place.run('check', 'J.DBF')
    assert result.code == 2 and 'J.DBF' in result.err and '(115)' in result.err
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(3)))
    place.write('X.NDX', b'\0' * 1024)
    result = place.run('check', 'P.DBF', 'X.NDX')
    assert result.code == 2 and '(120)' in result.err
