"""`orvane check`: each kind of damage in a table of damaged fixtures is
found and named, on hand-made files and on copies of files other software
wrote; healthy tables other software wrote (python3-dbf's dBASE III, FoxPro,
Visual FoxPro and Clipper, Perl XBase, shapelib, GDAL, the reader's corpus)
have no problem, only notes, which --notes shows and --strict counts; --json
gives one object per finding with stable keys; directories are walked; the
exit status says clean / problems / could not check, and nothing is written."""
import shutil
import struct
import subprocess
import sys
from pathlib import Path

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
        assert list(problem) == ['file', 'finding', 'kind', 'block', 'entry', 'record',
                                 'message']
        assert problem['finding'] == 'problem'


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


# --- Tables other software writes -----------------------------------------

SOURCE = Path(__file__).resolve().parents[2]
CSV = 'id,poltract,Identifier,val\n1,abc,X1,0.1111049\n2,def,Y2,12345.678\n'


def write_other_tables(place):
    """Healthy tables from other software in `place`; gives their names."""
    subprocess.run(['/usr/bin/python3', str(SOURCE / 'tests/reader/peer_tables.py'), 'write',
                    str(place.path)], check=True, capture_output=True, timeout=120)
    place.perl(
        "use XBase; my $t = XBase->create(name => 'pl', field_names => ['NAME', 'PAY', 'BORN'],"
        " field_types => ['C', 'N', 'D'], field_lengths => [12, 9, 8],"
        " field_decimals => [undef, 2, undef]) or die XBase->errstr;"
        " $t->set_record(0, 'ANNE', 1234.5, '19620314'); $t->set_record(1, 'BOB', -7, undef);"
        " $t->close;")
    for args in (['dbfcreate', 'shp.dbf', '-s', 'Name', '20', '-n', 'Value', '12', '4', '-n',
                  'Count', '5', '0'],
                 ['dbfadd', 'shp.dbf', 'Anne', '3.25', '7'],
                 ['dbfadd', 'shp.dbf', 'Bob', '-1.5', '12']):
        subprocess.run(args, cwd=place.path, check=True, capture_output=True, timeout=60)
    place.python("import dbf\n"
                 "t = dbf.Table('clp', 'name C(300); n N(5,0)', dbf_type='clp')\n"
                 "t.open(dbf.READ_WRITE)\n"
                 "t.append(('x' * 300, 5))\n"
                 "t.close()\n")
    place.write('in.csv', CSV.encode())
    subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', 'gdal', 'in.csv', '-oo',
                    'AUTODETECT_TYPE=YES'], cwd=place.path, check=True, capture_output=True,
                   timeout=60)
    return ['fox.dbf', 'vfp.dbf', 'gis.dbf', 'memo3.dbf', 'pl.dbf', 'shp.dbf', 'gdal/in.dbf',
            'clp.dbf']


@pytest.fixture
def others(place):
    place.tables = write_other_tables(place)
    return place


def findings(place, *args):
    result = place.run('check', '--json', '--notes', *args)
    return result, result.json_lines()


def test_tables_other_software_writes_have_no_problem(others):
    for table in others.tables:
        result, found = findings(others, table)
        assert result.code == 0, table + result.out + result.err
        assert all(f['finding'] == 'note' for f in found), found
        plain = others.run('check', table)
        assert plain.code == 0 and ': ok, ' in plain.out, plain.out


# What other software writes that strict dBASE III rules forbid: each a note.
NOTES_OF_OTHERS = [
    ('gdal/in.dbf', 'name-case', 'field 2 (poltract)'),
    ('gdal/in.dbf', 'field-shape', 'N 24.15'),
    ('shp.dbf', 'name-case', 'field 3 (Count)'),
    ('gis.dbf', 'type-for-kind', 'type F'),
    ('vfp.dbf', 'end-mark', '0x1A'),
    ('fox.dbf', 'header-padding', 'header length'),
    ('clp.dbf', 'field-shape', 'C 300'),
]


def test_what_others_write_is_noted_and_strict_counts_it(others):
    for table, kind, words in NOTES_OF_OTHERS:
        result, found = findings(others, table)
        assert any(f['kind'] == kind and words in f['message'] for f in found), (table, found)
        quiet = others.run('check', table)
        assert f'[{kind}]' not in quiet.out and '(--notes shows them)' in quiet.out
        strict = others.run('check', '--strict', '--json', table)
        assert strict.code == 1, table
        assert any(f['kind'] == kind and f['finding'] == 'problem'
                   for f in strict.json_lines())


def field_offsets(data):
    """name (lower case) -> (offset in the record, length); the header length
    and the record length, of a table of the 32-byte header."""
    header_length, record_length = struct.unpack_from('<HH', data, 8)
    fields, offset, at = {}, 1, 32
    while data[at] not in (0x0D, 0x0A):
        name = data[at:at + 11].split(b'\0')[0].decode().lower()
        length = data[at + 16]
        fields[name] = (offset, length)
        offset, at = offset + length, at + 32
    return fields, header_length, record_length


def damage_field(table, field, record, value):
    def damage(place):
        data = place.read(table)
        fields, header_length, record_length = field_offsets(data)
        offset, _ = fields[field] if field else (0, 1)
        at = header_length + (record - 1) * record_length + offset
        data[at:at + len(value)] = value
        place.write(table, data)
    return damage


def set_count(table, count):
    def damage(place):
        data = place.read(table)
        struct.pack_into('<I', data, 4, count)
        place.write(table, data)
    return damage


def cut(table, size):
    """Cuts `size` bytes off the end, or (negative) keeps only -size bytes."""
    def damage(place):
        place.write(table, place.read(table)[:-size])
    return damage


def remove(name):
    return lambda place: (place.path / name).unlink()


def memo_block_length(place):
    """Record 1's memo block in fox.fpt says it runs far past the file."""
    data = place.read('fox.dbf')
    fields, header_length, _ = field_offsets(data)
    offset, length = fields['notes']
    pointer = data[header_length + offset:header_length + offset + length]
    block = struct.unpack('<I', pointer)[0] if length == 4 else int(pointer)
    memo = place.read('fox.fpt')
    size = struct.unpack_from('>H', memo, 6)[0]
    struct.pack_into('>I', memo, block * size + 4, 0x7FFFFFF0)
    place.write('fox.fpt', memo)


DAMAGE_TO_OTHERS = [
    ('a stale count in a FoxPro table', set_count('fox.dbf', 3), 'fox.dbf', 'records-past-count',
     4),
    ('a count past the end of a Perl XBase table', set_count('pl.dbf', 5), 'pl.dbf',
     'count-past-end', 3),
    ('a Visual FoxPro table cut short', cut('vfp.dbf', 5), 'vfp.dbf', 'cut-short-record', 5),
    ('a deletion flag in a Visual FoxPro table', damage_field('vfp.dbf', None, 1, b'#'),
     'vfp.dbf', 'deletion-flag', 1),
    ('a date-time of letters in a Visual FoxPro table',
     damage_field('vfp.dbf', 'stamp', 3, b'garbage!'), 'vfp.dbf', 'field-bytes', 3),
    ('letters in a GDAL N 24.15 field', damage_field('gdal/in.dbf', 'val', 2, b'abc'),
     'gdal/in.dbf', 'field-bytes', 2),
    ('letters in a shapelib N field', damage_field('shp.dbf', 'value', 1, b'x'), 'shp.dbf',
     'field-bytes', 1),
    ('a month 13 in a python3-dbf dBASE III date', damage_field('gis.dbf', 'born', 1,
                                                                 b'19621314'),
     'gis.dbf', 'field-bytes', 1),
    ('a FoxPro memo file cut to its header', cut('fox.fpt', -512), 'fox.dbf', 'memo-pointer', None),
    ('a FoxPro memo block longer than its file', memo_block_length, 'fox.dbf', 'memo-length', 1),
    ('a dBASE III memo file missing', remove('memo3.dbt'), 'memo3.dbf', 'memo-file-missing', 1),
    ('a Visual FoxPro memo file missing', remove('vfp.fpt'), 'vfp.dbf', 'memo-file-missing', 1),
]


@pytest.mark.parametrize('what,damage,table,kind,record', DAMAGE_TO_OTHERS,
                         ids=[c[0] for c in DAMAGE_TO_OTHERS])
def test_damage_to_tables_others_wrote_is_found(others, what, damage, table, kind, record):
    damage(others)
    result, found = findings(others, table)
    assert result.code == 1, result.out + result.err
    hits = [f for f in found if f['kind'] == kind]
    assert hits and hits[0]['finding'] == 'problem', found
    if record is not None:
        assert hits[0]['record'] == record, hits
    assert f'[{kind}]' in others.run('check', table).out


def test_hand_made_notes_are_notes(place):
    """Notes no writer above happens to show, on hand-made tables."""
    fields = [('NAME', 'C', 6, 0), ('RATE', 'N', 12, 6), ('BORN', 'D', 8, 0)]
    data = table_bytes(fields, [['ANNE', '1.111049E-01', '00000000'], ['BOB', '2', '19620314']])
    data[32 + 32 * 3] = 0x0A  # the field list ended by a line feed
    place.write('N.DBF', data)
    result, found = findings(place, 'N.DBF')
    assert result.code == 0, found
    assert {f['kind'] for f in found} == {'number-form', 'date-zeros', 'field-list-end'}
    assert all(f['finding'] == 'note' for f in found)
    assert any('exponent form' in f['message'] for f in found)
    place.write('E.DBF', table_bytes([], [[], []]))
    result, found = findings(place, 'E.DBF')
    assert result.code == 0 and [f['kind'] for f in found] == ['no-fields'], found


def test_corpus_tables_have_no_problem(place):
    """The reader's corpus: tables Debian packages ship and other programs write."""
    sys.path.insert(0, str(SOURCE / 'tests/reader'))
    import corpus  # noqa: E402
    (place.path / 'corpus').mkdir()
    tables = corpus.corpus_tables(str(place.path / 'corpus'))
    assert tables
    for table in tables:
        result = place.run('check', table.path)
        assert result.code == 0, table.writer + ': ' + result.out + result.err


# --- Directories ----------------------------------------------------------

def test_a_directory_is_walked_table_by_table(others):
    tree = others.path / 'tree'
    (tree / 'sub' / 'deeper').mkdir(parents=True)
    shutil.copy(others.path / 'pl.dbf', tree / 'A.DBF')
    shutil.copy(others.path / 'fox.dbf', tree / 'sub' / 'fox.Dbf')
    shutil.copy(others.path / 'fox.fpt', tree / 'sub' / 'fox.fpt')
    shutil.copy(others.path / 'gis.dbf', tree / 'sub' / 'deeper' / 'gis.dbf')
    (tree / 'notes.txt').write_text('not a table')
    result = others.run('check', 'tree')
    assert result.code == 0, result.out + result.err
    lines = result.out.splitlines()
    assert [line.split(':')[0] for line in lines[:-1]] == [
        'tree/A.DBF', 'tree/sub/deeper/gis.dbf', 'tree/sub/fox.Dbf']
    assert lines[-1] == '3 tables: 3 ok, 0 with problems, 0 could not be checked'

    set_count('tree/A.DBF', 9)(others)
    (tree / 'sub' / 'JUNK.DBF').write_bytes(b'junk')
    def files():
        return {p: (p.read_bytes(), p.stat().st_mtime_ns) for p in tree.rglob('*') if p.is_file()}
    before = files()
    result = others.run('check', 'tree')
    assert result.code == 2
    assert 'tree/A.DBF: 1 problem (count-past-end)' in result.out and 'JUNK.DBF' in result.err
    assert result.out.splitlines()[-1] == \
        '4 tables: 2 ok, 1 with problems, 1 could not be checked'
    assert files() == before
    noted = others.run('check', '--notes', 'tree').out
    assert 'tree/sub/deeper/gis.dbf: ok, 5 records, dBASE III, 1 note (type-for-kind)' in noted
    kinds = [f['kind'] for f in others.run('check', '--json', 'tree').json_lines()]
    assert kinds == ['count-past-end']
    assert others.run('check', 'tree', 'X.NDX').code == 2


# --- Repair of every kind, and of directories ------------------------------

def test_repair_mends_count_and_end_of_every_kind_and_says_what_it_leaves(others):
    set_count('vfp.dbf', 2)(others)
    cut('fox.dbf', 7)(others)
    memo = others.read('vfp.fpt')
    assert others.run('check', 'vfp.dbf').code == 1
    result = others.run('repair', 'vfp.dbf')
    assert result.code == 0, result.err
    assert 'Visual FoxPro table: repair mends the record count and end mark only' in result.out
    assert others.run('check', 'vfp.dbf').code == 0
    assert others.read('vfp.fpt') == memo
    result = others.run('repair', 'fox.dbf', 'X.NDX')
    assert result.code == 2
    others.ok('index', 'pl.dbf', 'X.NDX', '--key', 'NAME')
    before = others.read('fox.dbf')
    result = others.run('repair', 'fox.dbf', 'X.NDX')
    assert result.code == 2 and 'cannot rebuild .NDX indexes' in result.err
    assert others.read('fox.dbf') == before  # nothing changed
    result = others.run('repair', 'fox.dbf')
    assert result.code == 0 and 'FoxPro 2 with memo table' in result.out
    check = others.run('check', '--json', 'fox.dbf')
    assert check.code == 0, check.out
    assert 'dropped' in result.err


def test_repair_walks_a_directory(others):
    tree = others.path / 'tree'
    (tree / 'sub').mkdir(parents=True)
    shutil.copy(others.path / 'pl.dbf', tree / 'A.DBF')
    shutil.copy(others.path / 'vfp.dbf', tree / 'sub' / 'v.Dbf')
    shutil.copy(others.path / 'vfp.fpt', tree / 'sub' / 'v.fpt')
    set_count('tree/A.DBF', 1)(others)
    cut('tree/sub/v.Dbf', 3)(others)
    result = others.run('repair', 'tree')
    assert result.code == 0, result.out + result.err
    assert result.out.splitlines()[-1] == \
        '2 tables: 2 ok, 0 with problems, 0 could not be repaired'
    assert 'tree/A.DBF: record count 1 -> 2' in result.out
    assert others.run('check', 'tree').code == 0
    assert others.run('repair', 'tree', 'X.NDX').code == 2
