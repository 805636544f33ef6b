"""The tool reads tables as other programs leave them: text in the code page
the .cpg file, the language driver or the text itself names, memo text of
dBASE III tables, currency in dBASE III tables, and numbers that are no
numbers as null — each run in a new process of the built program."""
import json
import os
import struct
import subprocess
import sys

import dbfread
import pytest

sys.path.insert(0, os.path.dirname(__file__))
from tool_reads_test import ORVANE, json_rows, run, table  # noqa: E402

NAME = [('NAME', 'C', 8, 0, 0)]


def one_name(tmp_path, stored, language_driver=0, cpg=None):
    path = tmp_path / 'town.dbf'
    path.write_bytes(table(0x03, NAME, [b' ' + stored.ljust(8)], language_driver=language_driver))
    if cpg is not None:
        (tmp_path / 'town.cpg').write_bytes(cpg)
    return path


@pytest.mark.parametrize('stored,driver,cpg,source,page', [
    ('Québec'.encode('cp1252'), 0x57, None, 'language driver', 'CP1252'),
    ('Québec'.encode('cp1252'), 0x00, b'1252\n', 'cpg file', 'CP1252'),
    ('Québec'.encode('cp1250'), 0x00, b'ANSI 1250', 'cpg file', 'CP1250'),
    ('Québec'.encode('latin-1'), 0x00, b'ISO-8859-1\r\n', 'cpg file', 'ISO-8859-1'),
    ('Québec'.encode('utf-8'), 0x00, b'UTF-8', 'cpg file', 'UTF-8'),
    ('Québec'.encode('utf-8'), 0x00, None, 'content', 'UTF-8'),
    ('Québec'.encode('utf-8'), 0x57, None, 'content', 'UTF-8'),      # the label is wrong
    ('Québec'.encode('cp437'), 0x00, None, 'default', 'CP437'),
    ('Québec'.encode('cp850'), 0x57, b'850', 'cpg file', 'CP850'),   # the .cpg file wins
])
def test_text_reads_in_the_code_page_resolved(tmp_path, stored, driver, cpg, source, page):
    path = one_name(tmp_path, stored, driver, cpg)
    assert json_rows(run('cat', str(path), '--format', 'json')) == [{'NAME': 'Québec'}]
    facts = json_rows(run('info', '--json', str(path)))[0]
    assert (facts['code_page'], facts['code_page_from']) == (page, source)
    if source == 'content' and driver:
        assert 'UTF-8' in facts['code_page_note']


@pytest.mark.parametrize('name', ['utf-8', 'cp1252', '1252', 'windows-1252', 'ISO-8859-15'])
def test_encoding_takes_any_name_iconv_knows(tmp_path, name):
    path = one_name(tmp_path, 'Québec'.encode('utf-8' if name == 'utf-8' else 'cp1252'))
    assert json_rows(run('cat', str(path), '--format', 'json', '--encoding', name)) == \
        [{'NAME': 'Québec'}]
    refused = run('cat', str(path), '--encoding', 'no-such-page')
    assert refused.returncode == 2 and b'no-such-page' in refused.stderr


def test_dbase3_memo_text_comes_from_the_dbt(tmp_path):
    dbf = pytest.importorskip('dbf')
    path = tmp_path / 'notes.dbf'
    written = dbf.Table(str(path), 'NAME C(8); NOTES M', dbf_type='db3', codepage='cp1252')
    written.open(dbf.READ_WRITE)
    written.append(('Anne', 'first line\r\nsecond: déjà'))
    written.append(('Bob', ''))
    written.close()
    assert open(path, 'rb').read(1) == b'\x83'
    expected = [dict(r) for r in dbfread.DBF(str(path), encoding='cp1252')]
    ours = json_rows(run('cat', str(path), '--format', 'json'))
    assert [r['NOTES'] or '' for r in ours] == [r['NOTES'] or '' for r in expected]
    assert ours[0]['NOTES'].endswith('déjà')


def test_currency_in_a_dbase3_table_is_a_number(tmp_path):
    path = tmp_path / 'money.dbf'
    path.write_bytes(table(0x03, [('PRICE', 'Y', 8, 4, 0)], [b' ' + struct.pack('<q', 1234567)]))
    assert json_rows(run('cat', str(path), '--format', 'json')) == [{'PRICE': 123.4567}]


def test_numbers_that_are_no_numbers_are_null_with_one_warning(tmp_path):
    path = tmp_path / 'wide.dbf'
    records = [b' ' + v for v in (b'  12', b'****', b' 1x2', b'    ', b'  -3')]
    path.write_bytes(table(0x03, [('N', 'N', 4, 0, 0)], records))
    result = run('cat', str(path), '--format', 'json')
    assert [r['N'] for r in json_rows(result)] == [12, None, None, None, -3]
    warnings = result.stderr.decode().splitlines()
    assert warnings == [f'orvane: {path}: warning: field N: 2 records hold values that are not '
                        'of its type N; shown as null']


def test_a_table_the_calls_write_reads_through_the_same_path(tmp_path):
    subprocess.run([ORVANE, 'create', str(tmp_path / 'T.DBF'), '--field', 'NAME:C:8'],
                   check=True, capture_output=True)
    data = bytearray((tmp_path / 'T.DBF').read_bytes())
    data[-1:] = b' ' + 'Zürich'.encode('cp437').ljust(8) + b'\x1a'
    struct.pack_into('<I', data, 4, 1)
    (tmp_path / 'T.DBF').write_bytes(bytes(data))
    assert json_rows(run('cat', str(tmp_path / 'T.DBF'), '--format', 'json')) == \
        [{'NAME': 'Zürich'}]
    assert json.loads(run('info', '--json', str(tmp_path / 'T.DBF')).stdout)['layout'] == 3


def test_where_and_eval_over_a_visual_foxpro_table_make_no_file(tmp_path):
    path = tmp_path / 'vfp.dbf'
    fields = [('NAME', 'C', 6, 0, 0), ('COUNT', 'I', 4, 0, 0), ('AMOUNT', 'N', 6, 2, 0)]
    records = [b' Anne  ' + struct.pack('<i', 7) + b'  1.50',
               b' Bob   ' + struct.pack('<i', -3) + b' 12.00']
    path.write_bytes(table(0x30, fields, records, back_link=263))
    before = sorted(os.listdir(tmp_path))
    env = dict(os.environ, TMPDIR=str(tmp_path))
    where = subprocess.run([ORVANE, 'cat', str(path), '--format', 'json', '--where',
                            'COUNT > 0 .AND. AMOUNT < 5'], capture_output=True, env=env)
    assert json_rows(where) == [{'NAME': 'Anne', 'COUNT': 7, 'AMOUNT': 1.5}]
    evaluated = subprocess.run([ORVANE, 'eval', str(path), 'TRIM(NAME)+STR(COUNT,3)'],
                               capture_output=True, env=env)
    assert evaluated.stdout.decode().splitlines() == ['type C', '1\tAnne  7', '2\tBob -3']
    assert sorted(os.listdir(tmp_path)) == before


@pytest.mark.parametrize('fmt,delimiter', [('csv', ','), ('tsv', '\t')])
def test_a_one_column_table_keeps_its_empty_rows(tmp_path, fmt, delimiter):
    import csv
    path = tmp_path / 'one.dbf'
    path.write_bytes(table(0x03, NAME, [b' Anne    ', b' ' * 9, b' Bob     ']))
    result = run('cat', str(path), '--format', fmt)
    assert result.returncode == 0
    rows = list(csv.reader(result.stdout.decode().splitlines(), delimiter=delimiter))
    assert rows == [['NAME'], ['Anne'], [''], ['Bob']]
