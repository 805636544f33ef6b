"""`orvane info` and `orvane cat` on the dBASE family's other table kinds, run
as real processes: tables python3-dbf writes (FoxPro 2, Visual FoxPro, dBASE
III with F fields) must list the values dbfread reads from them, and
hand-made tables show the language driver, a missing memo file and damaged
files. Run with Debian's /usr/bin/python3 (python3-dbf, python3-dbfread,
python3-pytest); ORVANE names the built tool.
"""
import datetime
import decimal
import json
import os
import shutil
import struct
import subprocess
import sys

import dbfread
import pytest

sys.path.insert(0, os.path.dirname(__file__))
import corpus  # noqa: E402
import peer_tables  # noqa: E402

ORVANE = os.environ.get('ORVANE', 'orvane')


def run(*args, cwd=None):
    return subprocess.run([ORVANE, *args], cwd=cwd, capture_output=True, timeout=60)


def json_rows(result):
    assert result.returncode == 0, result.stderr.decode()
    return [json.loads(line) for line in result.stdout.decode().splitlines()]


def table(version, fields, records, back_link=0, language_driver=0, terminator=b'\r'):
    """A table of `version` with fields (name, type, length, decimals, flags)
    and records given whole (deletion flag first)."""
    header_length = 32 + 32 * len(fields) + 1 + back_link
    record_length = 1 + sum(f[2] for f in fields)
    header = bytearray(header_length)
    header[0] = version
    header[1:4] = bytes([126, 12, 12])
    struct.pack_into('<IHH', header, 4, len(records), header_length, record_length)
    header[29] = language_driver
    at = 32
    for name, kind, length, decimals, flags in fields:
        header[at:at + len(name)] = name.encode()
        header[at + 11] = ord(kind)
        header[at + 16:at + 19] = bytes([length, decimals, flags])
        at += 32
    header[at:at + 1] = terminator
    return bytes(header) + b''.join(records) + b'\x1a'


def fpt(memos, block_size=64):
    data = bytearray(512)
    struct.pack_into('>H', data, 6, block_size)
    blocks = []
    for memo in memos:
        blocks.append(len(data) // block_size)
        data += struct.pack('>II', 1, len(memo)) + memo
        data += bytes(-len(data) % block_size)
    struct.pack_into('>I', data, 0, len(data) // block_size)
    return bytes(data), blocks


@pytest.fixture(scope='module')
def written(tmp_path_factory):
    directory = tmp_path_factory.mktemp('written')
    peer_tables.write(str(directory))
    return directory


def same(ours, theirs):
    """Whether our JSON value is dbfread's value."""
    if theirs is None or isinstance(theirs, bool):
        return ours is theirs or ours == theirs
    if isinstance(theirs, datetime.datetime):
        return ours == theirs.isoformat()
    if isinstance(theirs, datetime.date):
        return ours == theirs.isoformat()
    if isinstance(theirs, decimal.Decimal):
        return decimal.Decimal(str(ours)) == theirs
    if isinstance(theirs, (int, float)):
        return ours == theirs
    return ours == theirs.rstrip(' ')


@pytest.mark.parametrize('name', ['fox', 'vfp', 'gis'])
@pytest.mark.parametrize('deleted', ['skip', 'only'])
def test_cat_json_gives_dbfreads_values(written, name, deleted):
    path = str(written / (name + '.dbf'))
    ours = json_rows(run('cat', path, '--format', 'json', '--deleted', deleted))
    read = dbfread.DBF(path, load=True)
    theirs = read.records if deleted == 'skip' else read.deleted
    assert len(ours) == len(theirs) > 0
    for mine, their in zip(ours, theirs):
        their = {k: v for k, v in their.items() if k != '_NULLFLAGS'}
        assert list(mine) == list(their)
        for key in their:
            assert same(mine[key], their[key]), (key, mine[key], their[key])


@pytest.fixture(scope='module')
def corpus_tables(tmp_path_factory):
    return corpus.corpus_tables(str(tmp_path_factory.mktemp('corpus')))


def test_cat_json_reads_every_corpus_table(corpus_tables):
    """Tables other software wrote: `info` names the code page and where it
    came from, `cat --format json` gives dbfread's values in that page."""
    assert corpus_tables
    for entry in corpus_tables:
        facts = json_rows(run('info', '--json', entry.path))[0]
        assert (facts['code_page'], facts['code_page_from']) == (entry.code_page, entry.source), \
            entry.path
        ours = json_rows(run('cat', entry.path, '--format', 'json'))
        theirs = dbfread.DBF(entry.path, load=True, encoding=entry.codec).records
        assert len(ours) == len(theirs) > 0, entry.path
        for mine, their in zip(ours, theirs):
            assert list(mine) == list(their), entry.path
            for key in their:
                assert same(mine[key], their[key]), (entry.path, key, mine[key], their[key])


@pytest.mark.parametrize('name,kind,version', [
    ('fox', 'FoxPro 2 with memo', '0xF5'),
    ('vfp', 'Visual FoxPro', '0x30'),
    ('gis', 'dBASE III', '0x03'),
])
def test_info_says_which_kind(written, name, kind, version):
    facts = json_rows(run('info', '--json', str(written / (name + '.dbf'))))[0]
    assert (facts['format'], facts['version']) == (kind, version)
    assert facts['records'] == facts['records_in_file'] == 5
    assert facts['deleted'] == 1
    assert (facts['memo_file'] is None) == (name == 'gis')
    plain = run('info', str(written / (name + '.dbf')))
    assert plain.returncode == 0
    assert ('table, %s (read only)' % kind) in plain.stdout.decode().splitlines()[0]


def test_where_fields_and_formats(written):
    path = str(written / 'vfp.dbf')
    rows = json_rows(run('cat', path, '--format', 'json', '--fields', 'count,name',
                         '--where', 'AMOUNT > 0 .AND. COUNT < 100 .AND. OK'))
    assert rows == [{'COUNT': 1, 'NAME': 'Anne'}]
    csv = run('cat', path, '--format', 'csv', '--fields', 'name,notes', '--deleted', 'include')
    assert csv.returncode == 0
    assert csv.stdout.decode().splitlines()[:3] == [
        'NAME,NOTES', 'Anne,first memo', 'Bob,"second memo,']
    tsv = run('cat', path, '--format', 'tsv', '--no-header', '--fields', 'stamp,price,ratio')
    assert tsv.stdout.decode().splitlines()[0] == '2020-01-02T03:04:05\t12.3456\t1.5'


def test_where_over_a_type_the_language_lacks_is_refused(written):
    result = run('cat', str(written / 'vfp.dbf'), '--where', 'STAMP = "x"')
    assert result.returncode == 2
    assert b'expressions know fields of types C, N, F, L, D and I' in result.stderr


def test_missing_memo_file_shows_null_and_warns_once(written, tmp_path):
    shutil.copy(written / 'fox.dbf', tmp_path / 'fox.dbf')
    result = run('cat', str(tmp_path / 'fox.dbf'), '--format', 'json', '--fields', 'name,notes')
    rows = json_rows(result)
    assert rows[0]['NOTES'] is None
    assert rows[1]['NOTES'] is None
    warnings = result.stderr.decode().splitlines()
    assert len(warnings) == 1 and 'memo file is not beside it' in warnings[0], warnings
    quiet = run('cat', str(tmp_path / 'fox.dbf'), '--fields', 'name')
    assert quiet.returncode == 0 and quiet.stderr == b''
    facts = json_rows(run('info', '--json', str(tmp_path / 'fox.dbf')))[0]
    assert facts['memo_file'] == 'missing'


@pytest.mark.parametrize('driver,stored,text', [
    (0x01, b'\x82t\x82', 'été'),      # DOS 437
    (0x02, b'\x82t\x82', 'été'),      # DOS 850
    (0x03, b'\xe9t\xe9', 'été'),      # Windows 1252
    (0x57, b'\xe9t\xe9', 'été'),      # Windows 1252 (ANSI)
    (0xC9, b'\xe4\xe0', 'да'),         # Windows 1251
    (0x00, b'\x82t\x82', 'été'),      # none: the default, DOS 437
])
def test_language_driver_chooses_the_code_page(tmp_path, driver, stored, text):
    path = tmp_path / 'page.dbf'
    path.write_bytes(table(0x30, [('WORD', 'C', 6, 0, 0)], [b' ' + stored.ljust(6)],
                           back_link=263, language_driver=driver))
    assert json_rows(run('cat', str(path), '--format', 'json')) == [{'WORD': text}]
    forced = json_rows(run('cat', str(path), '--format', 'json', '--encoding', 'latin1'))
    assert forced == [{'WORD': stored.decode('latin1')}]


def test_line_feed_terminator_and_many_fields(tmp_path):
    fields = [('F%d' % i, 'F', 4, 1, 0) for i in range(300)]
    record = b' ' + b''.join(b'%4.1f' % (i / 10) for i in range(300))
    path = tmp_path / 'wide.dbf'
    path.write_bytes(table(0x03, fields, [record], terminator=b'\n'))
    facts = json_rows(run('info', '--json', str(path)))[0]
    assert facts['header_length'] == 32 + 32 * 300 + 1
    assert len(facts['fields']) == 300
    row = json_rows(run('cat', str(path), '--format', 'json'))[0]
    assert row['F299'] == 29.9 and row['F0'] == 0
    assert dbfread.DBF(str(path), load=True).records[0]['F299'] == 29.9


def damaged_tables():
    sound = table(0xF5, [('NAME', 'C', 4, 0, 0), ('N', 'N', 3, 0, 0)], [b' abcd  1'])
    no_terminator = bytearray(sound)
    no_terminator[32 + 64] = ord('X')
    short_header = bytearray(sound)
    struct.pack_into('<H', short_header, 8, 60)
    return [
        ('field 3 runs past the header (header length 97)', bytes(no_terminator), None),
        ('field 1 runs past the header (header length 60)', bytes(short_header), None),
        ('runs past the end of the memo file',
         table(0x30, [('M', 'M', 4, 0, 0)], [b' ' + struct.pack('<I', 8)], back_link=263),
         fpt([b'x'])[0][:512] + struct.pack('>II', 1, 0x7FFFFFFF) + b'x'),
    ]


@pytest.mark.parametrize('message,data,memo', damaged_tables(),
                         ids=['no terminator', 'short header', 'length past end'])
def test_damaged_files_give_a_message_and_status_2(tmp_path, message, data, memo):
    path = tmp_path / 'hurt.dbf'
    path.write_bytes(data)
    if memo is not None:
        (tmp_path / 'hurt.fpt').write_bytes(memo)
    for command in (['cat', str(path)], ['cat', str(path), '--format', 'json']):
        result = run(*command)
        assert result.returncode == 2
        err = result.stderr.decode()
        assert err.startswith('orvane: %s: ' % path) and message in err and err.rstrip().endswith('(115)'), err


def test_a_count_past_the_file_end_lists_what_is_there(tmp_path):
    data = bytearray(table(0xF5, [('NAME', 'C', 4, 0, 0)], [b' abcd', b' efgh']))
    struct.pack_into('<I', data, 4, 0xFFFFFFFF)
    path = tmp_path / 'claim.dbf'
    path.write_bytes(bytes(data))
    result = run('cat', str(path), '--format', 'json')
    assert result.returncode == 2 and b'the header counts 4294967295 records' in result.stderr
    assert [json.loads(line) for line in result.stdout.decode().splitlines()] == \
        [{'NAME': 'abcd'}, {'NAME': 'efgh'}]
    facts = json_rows(run('info', '--json', str(path)))[0]
    assert (facts['records'], facts['records_in_file']) == (0xFFFFFFFF, 2)


@pytest.mark.parametrize('data', [b'\x04' + bytes(40), b'not a table', b''])
def test_unknown_kinds_are_still_refused_as_before(tmp_path, data):
    path = tmp_path / 'odd.dbf'
    path.write_bytes(data)
    for command in ('cat', 'info'):
        result = run(command, str(path))
        assert result.returncode == 2
        assert result.stderr.decode() == 'orvane: %s: OpenDBF: not a table or header inconsistent (115)\n' % path


def test_a_known_kind_cut_inside_its_header_says_so(tmp_path):
    path = tmp_path / 'cut.dbf'
    path.write_bytes(b'\x30' + bytes(20))
    result = run('cat', str(path))
    assert result.returncode == 2
    assert result.stderr.decode() == 'orvane: %s: the file is 21 bytes, too short for a table header (115)\n' % path


def test_reading_opens_nothing_for_writing(written, tmp_path):
    for name in ('vfp.dbf', 'vfp.fpt'):
        shutil.copy(written / name, tmp_path / name)
        os.chmod(tmp_path / name, 0o444)
    before = {p.name: p.read_bytes() for p in tmp_path.iterdir()}
    assert run('cat', str(tmp_path / 'vfp.dbf'), '--where', 'COUNT > 0').returncode == 0
    assert run('info', str(tmp_path / 'vfp.dbf')).returncode == 0
    assert {p.name: p.read_bytes() for p in tmp_path.iterdir()} == before
