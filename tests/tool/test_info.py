"""`orvane info`: a table's layout and counts (header and file), deleted
records, fields; text for people and one JSON object per file."""
import json

from inspect_support import table_bytes


def test_table_facts_as_json(work, xbase_table, pydbf_table):
    facts = work.ok('info', xbase_table, pydbf_table, '--json').json_lines()
    assert list(facts[0]) == ['file', 'kind', 'layout', 'version', 'memo', 'memo_file', 'records',
                              'records_in_file', 'deleted', 'record_length', 'header_length',
                              'last_update', 'code_page', 'code_page_from', 'fields']
    assert [(f['file'], f['memo'], f['records'], f['deleted'], f['record_length'])
            for f in facts] == [('xb.dbf', False, 4, 1, 51), ('PY.DBF', True, 4, 1, 41)]
    assert facts[0]['fields'][2] == {'number': 3, 'name': 'SALARY', 'type': 'N', 'length': 9,
                                     'decimals': 2, 'nullable': False}


def test_table_facts_as_text(work, xbase_table):
    out = work.ok('info', xbase_table).out.splitlines()
    assert out[0] == 'xb.dbf: table, dBASE III layout'
    assert '  deleted:           1' in out
    assert '    3  SALARY      N          9         2' in out


def test_a_file_cut_short_holds_fewer_records_than_its_header_says(work, xbase_table):
    path = work.path / xbase_table
    path.write_bytes(path.read_bytes()[:-60])
    facts = work.ok('info', xbase_table, '--json').json_lines()[0]
    assert (facts['records'], facts['records_in_file']) == (4, 2)


def test_info_goes_on_after_a_bad_file(work, xbase_table):
    work.write('junk.dbf', 'not a table at all')
    result = work.run('info', 'junk.dbf', xbase_table, '--json')
    assert result.code == 2
    assert result.err == 'orvane: junk.dbf: OpenDBF: not a table or header inconsistent (115)\n'
    assert [f['file'] for f in result.json_lines()] == [xbase_table]


def test_json_replaces_bytes_that_are_not_utf8(work):
    data = table_bytes([('NAME', 'C', 5, 0)], [['ab']])
    data[32:37] = b'N\xe9\xff\0\0'  # a field name of bytes no UTF-8 text holds
    work.write('U.DBF', bytes(data))
    for args in [('info', 'U.DBF', '--json'), ('check', 'U.DBF', '--json', '--notes')]:
        result = work.run(*args)
        assert result.code in (0, 1), result.err
        line = json.loads(result.out.splitlines()[0])
        assert '\ufffd' in json.dumps(line, ensure_ascii=False)
    fields = work.ok('info', 'U.DBF', '--json').json_lines()[0]['fields']
    assert fields[0]['name'] == 'N\ufffd\ufffd'
