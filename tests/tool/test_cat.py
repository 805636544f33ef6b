"""`orvane cat`: values agree with dbfread and dbview on tables other
programs wrote; formats, field choice, filters, raw bytes and code pages."""
import csv
import io
import subprocess

import pytest

from conftest import append_raw_record, dbfread_records


@pytest.mark.parametrize('fixture', ['xbase_table', 'pydbf_table'])
def test_cat_json_agrees_with_dbfread(work, fixture, request):
    table = request.getfixturevalue(fixture)
    peer = dbfread_records(work, table)
    for deleted, option in ((False, 'skip'), (True, 'only')):
        ours = work.ok('cat', table, '--format', 'json', '--deleted', option).json_lines()
        theirs = [r for r in peer if r['deleted'] == deleted]
        assert len(ours) == len(theirs) > 0
        for mine, other in zip(ours, theirs):
            for name, value in mine.items():
                if name == 'NOTES':  # the memo text lives in a file the tool does not read
                    continue
                expected = other[name]
                if isinstance(expected, float):
                    assert value == pytest.approx(expected), name
                elif expected is None or expected == '':
                    assert value in (None, ''), name
                else:
                    assert value == expected, name


def test_cat_agrees_with_dbview(work, xbase_table):
    dbview = subprocess.run(['dbview', '-b', '-t', '-d', '\t', xbase_table], cwd=work.path,
                            check=True, capture_output=True).stdout.decode()
    theirs = [line.rstrip('\t').split('\t') for line in dbview.splitlines()]
    ours = work.ok('cat', xbase_table, '--raw', '--format', 'tsv', '--no-header').out
    assert [[v.strip() for v in line.split('\t')] for line in ours.splitlines()] == theirs


def test_deleted_include_lists_every_record_in_file_order(work, xbase_table):
    rows = work.ok('cat', xbase_table, '--deleted', 'include', '--fields', 'name').csv_rows()
    assert rows == [['NAME'], ['ANNE'], ['BOB'], ['CARL'], ['DORA']]


def test_typed_values_in_csv(work, xbase_table):
    rows = work.ok('cat', xbase_table).csv_rows()
    assert rows[0] == ['NAME', 'CITY', 'SALARY', 'MARRIED', 'BORN']
    assert rows[1] == ['ANNE', 'LONDON', '1234.50', 'true', '1962-03-14']
    assert rows[3] == ['DORA', '', '0.00', 'false', '2026-03-05']


def test_fields_where_and_table_format(work, xbase_table):
    out = work.ok('cat', xbase_table, '--fields', 'salary,Name', '--where', 'SALARY < 100',
                  '--format', 'table').out.splitlines()
    assert out == ['   SALARY  NAME',
                   '---------  ------------',
                   '    -7.25  CARL',
                   '     0.00  DORA']


def test_raw_gives_stored_bytes(work, xbase_table):
    rows = work.ok('cat', xbase_table, '--raw', '--fields', 'NAME,SALARY,BORN').csv_rows()
    assert rows[1] == ['ANNE        ', '  1234.50', '19620314']


def test_csv_quotes_and_tsv_escapes_round_trip(work):
    text = 'a,b "c"\nd\te'
    work.write('in.csv', f'NOTE\n"{text.replace(chr(34), chr(34) * 2)}"\n')
    work.ok('import', 'in.csv', 'Q.DBF')
    assert work.ok('cat', 'Q.DBF').csv_rows() == [['NOTE'], [text]]
    assert work.ok('cat', 'Q.DBF', '--format', 'tsv').out == 'NOTE\na,b "c"\\nd\\te\n'
    assert work.ok('cat', 'Q.DBF', '--format', 'json').json_lines() == [{'NOTE': text}]


# The byte 0x81 is u-umlaut in CP437 and CP850, a control in Latin-1; 0xFC is
# u-umlaut in CP1252 and Latin-1.
@pytest.mark.parametrize('encoding,byte,text', [
    ('cp437', b'\x81', 'ü'), ('cp850', b'\x81', 'ü'), ('cp1252', b'\xfc', 'ü'),
    ('latin1', b'\xfc', 'ü'), ('CP437', b'\x9b', '¢'),
])
def test_encoding_converts_text_to_utf8(work, encoding, byte, text):
    work.ok('create', 'E.DBF', '--field', 'NAME:C:5')
    append_raw_record(work.path / 'E.DBF', b' x' + byte + b'   ')
    assert work.ok('cat', 'E.DBF', '--encoding', encoding).csv_rows()[1] == ['x' + text]


def test_text_the_code_page_cannot_show_is_reported(work):
    work.ok('create', 'E.DBF', '--field', 'NAME:C:3')
    append_raw_record(work.path / 'E.DBF', b' a\x81 ')
    result = work.run('cat', 'E.DBF', '--encoding', 'cp1252')
    assert result.code == 0
    assert 'warning: field NAME: 1 values hold bytes that are not CP1252 (first: record 1)' \
        in result.err
    assert result.out.splitlines()[1] == 'a\ufffd'  # the byte replaced, the value kept
    strict = work.run('cat', 'E.DBF', '--encoding', 'cp1252', '--strict')
    assert strict.code == 2 and 'field NAME' in strict.err


def test_where_must_be_logical_and_fields_must_exist(work, xbase_table):
    result = work.run('cat', xbase_table, '--where', 'NAME')
    assert result.code == 2 and 'logical' in result.err
    result = work.run('cat', xbase_table, '--fields', 'NOPE')
    assert result.code == 2 and 'no field named NOPE' in result.err
    result = work.run('cat', xbase_table, '--where', 'SALARY >')
    assert result.code == 2 and 'CompEXP' in result.err


def test_a_table_beyond_the_buffered_reach_is_read_whole(work):
    """A table of 17 MB: records past the first 16 MB come through a second,
    immediate handle, in file order and one by one alike."""
    rows = 210000
    lines = ''.join(f'{n},{"x" * 70}{n:08}\n' for n in range(1, rows + 1))
    work.write('big.csv', 'N,TEXT\n' + lines)
    work.ok('import', 'big.csv', 'BIG.DBF')
    assert (work.path / 'BIG.DBF').stat().st_size > 16 * 1024 * 1024
    out = work.ok('cat', 'BIG.DBF', '--fields', 'N').out.split()
    assert out[1:] == [str(n) for n in range(1, rows + 1)]
    tail = work.ok('eval', 'BIG.DBF', 'RIGHT(TEXT, 8)', '--record', str(rows)).out.split()
    assert tail == ['type', 'C', str(rows), f'{rows:08}']


@pytest.mark.parametrize('command,lines', [
    (('cat',), 4),                     # header row and the three records not deleted
    (('eval', 'NAME'), 5),             # the type line and all four records
    (('cat', '--format', 'json'), 3),
])
def test_a_header_counting_records_the_file_lacks(work, xbase_table, command, lines):
    """A count of four thousand million over four records: the records the
    file holds are listed, the mismatch is reported, the exit status is 2."""
    path = work.path / xbase_table
    data = bytearray(path.read_bytes())
    data[4:8] = (4000000000).to_bytes(4, 'little')
    path.write_bytes(bytes(data))
    result = work.run(command[0], xbase_table, *command[1:])
    assert result.code == 2
    assert 'the header counts 4000000000 records, the file holds 4 whole records' in result.err
    assert len(result.out.splitlines()) == lines
    facts = work.ok('info', xbase_table, '--json').json_lines()[0]
    assert (facts['records'], facts['records_in_file'], facts['deleted']) == (4000000000, 4, 1)
