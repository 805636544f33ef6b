"""`orvane export` into a SQLite file and into a PostgreSQL database: values
as dbfread reads them, the column types, existing tables, failures that
leave nothing behind, directories and --jobs, and names that try SQL."""
import os
import signal
import subprocess
import time

import pytest

from conftest import PostgresDestination
from export_tables import (CODE_PAGE_CASES, code_page_table, dbase3_memo_table, dbfread_rows,
                           foxpro_table, same, write_dbase3)

TABLE_MAKERS = {
    **{f'{codec}-{driver:02x}': (lambda d, args=(driver, codec, names): code_page_table(d, *args))
       for driver, codec, names in CODE_PAGE_CASES},
    'dbase3-memo': dbase3_memo_table,
    'foxpro': foxpro_table,
}


@pytest.mark.parametrize('maker', TABLE_MAKERS.values(), ids=TABLE_MAKERS.keys())
def test_values_arrive_as_dbfread_reads_them(work, destination, maker):
    name = maker(work.path)
    result = work.ok('export', destination.uri, name)
    table = name.rsplit('.', 1)[0].lower()
    expected = dbfread_rows(work.path / name)
    assert f'{name}: {len(expected)} record' in result.out
    rows = destination.rows(table)
    assert len(rows) == len(expected)
    for want, got in zip(expected, rows):
        assert all(same(w, g) for w, g in zip(want, got)), (want, got)


POSTGRES_TYPES = {
    'PEOPLE.DBF': [('name', 'character varying'), ('salary', 'numeric'), ('kids', 'integer'),
                   ('married', 'boolean'), ('born', 'date'), ('notes', 'text')],
    'FOX.DBF': [('name', 'character varying'), ('price', 'numeric'),
                ('stamp', 'timestamp without time zone'), ('qty', 'integer'),
                ('ratio', 'double precision'), ('ok', 'boolean'), ('note', 'text'),
                ('blob', 'bytea'), ('amount', 'numeric')],
}
SQLITE_TYPES = {
    'PEOPLE.DBF': [('name', 'text'), ('salary', 'numeric(9,2)'), ('kids', 'integer'),
                   ('married', 'boolean'), ('born', 'date'), ('notes', 'text')],
    'FOX.DBF': [('name', 'text'), ('price', 'text'), ('stamp', 'timestamp'),
                ('qty', 'integer'), ('ratio', 'real'), ('ok', 'boolean'), ('note', 'text'),
                ('blob', 'blob'), ('amount', 'numeric(12,3)')],
}


@pytest.mark.parametrize('maker', [dbase3_memo_table, foxpro_table])
def test_columns_take_the_types_of_their_fields(work, destination, maker):
    name = maker(work.path)
    work.ok('export', destination.uri, name)
    kinds = SQLITE_TYPES if destination.uri.endswith('.sqlite') else POSTGRES_TYPES
    columns = destination.columns(name[:-4].lower())
    assert [(column, kind.lower()) for column, kind in columns] == kinds[name]


def number_table(work, name, width, decimals, values):
    fields = [(b'AMOUNT', 'N', width, decimals)]
    return write_dbase3(work.path / name, fields, [(False, [v.encode()]) for v in values])


# (width, decimals, stored digits, the number that arrives)
NUMBER_CASES = [
    (9, 0, '-12345678', -12345678),
    (18, 0, '123456789012345678', 123456789012345678),
    (20, 0, '12345678901234567890', 12345678901234567890),
    (10, 2, '.5', 0.5),
    (10, 2, '+3', 3),
    (12, 4, '1.5E+3', 1500),
    (20, 9, '1234567890.123456789', '1234567890.123456789'),
    (10, 4, '0', 0),
    (10, 4, '-0.0500', -0.05),
    (10, 4, '0.0001', 0.0001),
    (10, 1, '10000.5', 10000.5),
    (12, 2, '-100000000', -100000000),
]


@pytest.mark.parametrize('width, decimals, stored, arrives', NUMBER_CASES)
def test_numbers_keep_their_digits(work, destination, width, decimals, stored, arrives):
    number_table(work, 'num.dbf', width, decimals, [stored])
    work.ok('export', destination.uri, 'num.dbf')
    [[got]] = destination.rows('num')
    assert same(arrives, got if not isinstance(arrives, str) else str(got).rstrip('0'))


def test_deleted_records_are_left_out_unless_included(work, destination):
    name = dbase3_memo_table(work.path)
    work.ok('export', destination.uri, name, '--table', 'kept')
    work.ok('export', destination.uri, name, '--table', 'all', '--deleted', 'include')
    assert [row[0] for row in destination.rows('kept')] == ['Anne', 'Carl', 'Dora']
    rows = destination.rows('all')
    assert [(row[0], bool(row[-1])) for row in rows] == [
        ('Anne', False), ('Bob', True), ('Carl', False), ('Dora', False)]


def test_an_existing_table_is_refused_appended_to_or_replaced(work, destination):
    name = dbase3_memo_table(work.path)
    work.ok('export', destination.uri, name)
    before = destination.rows('people')
    refused = work.run('export', destination.uri, name)
    assert refused.code == 2
    assert refused.err.startswith('orvane: PEOPLE.DBF: ') and 'already has a table' in refused.err
    assert destination.rows('people') == before
    work.ok('export', destination.uri, name, '--append')
    assert destination.rows('people') == before + before
    work.ok('export', destination.uri, name, '--replace')
    assert destination.rows('people') == before


def misfit_table(work, name):
    """A table whose last value has more decimals than its field declares:
    no database column of the field's type keeps it as it is."""
    return number_table(work, name, 6, 1, ['1.5', '2.0', '-3.5', '1.25'])


def test_a_failing_load_leaves_nothing(work, destination):
    misfit_table(work, 'bad.dbf')
    result = work.run('export', destination.uri, 'bad.dbf')
    assert result.code == 2
    assert 'orvane: bad.dbf: record 4, field amount: 1.25 does not fit' in result.err
    assert 'bad.dbf: failed, nothing loaded' in result.out
    assert 'bad' not in destination.tables()


def test_a_failing_replace_keeps_the_table_it_would_replace(work, destination):
    number_table(work, 'bad.dbf', 6, 1, ['7.5'])
    work.ok('export', destination.uri, 'bad.dbf')
    misfit_table(work, 'bad.dbf')
    assert work.run('export', destination.uri, 'bad.dbf', '--replace').code == 2
    assert [float(row[0]) for row in destination.rows('bad')] == [7.5]


def test_no_table_starts_after_one_fails(work, destination):
    number_table(work, 'a.dbf', 5, 0, ['1', '2'])
    (work.path / 'b.dbf').write_bytes(b'\x03 not a table')
    number_table(work, 'c.dbf', 5, 0, ['3'])
    result = work.run('export', destination.uri, 'a.dbf', 'b.dbf', 'c.dbf', '--jobs', '1')
    assert result.code == 2
    assert result.out.splitlines() == [
        'a.dbf: 2 records into a', 'b.dbf: failed, nothing loaded', 'c.dbf: not loaded']
    assert result.err.startswith('orvane: b.dbf: ')
    assert destination.tables() == {'a'}


def test_directories_are_searched_and_tables_loaded_at_once(work, destination):
    releases = work.path / 'releases'
    (releases / 'older').mkdir(parents=True)
    names = ['ONE.DBF', 'two.dbf', 'Three.Dbf', 'older/four.dBf', 'older/FIVE.DBF']
    for i, name in enumerate(names):
        number_table(work, f'releases/{name}', 5, 0, [str(n) for n in range(i + 1)])
    (releases / 'readme.txt').write_text('not a table')
    result = work.ok('export', destination.uri, 'releases', '--jobs', '3')
    assert len(result.out.splitlines()) == len(names)
    assert destination.tables() == {'one', 'two', 'three', 'four', 'five'}
    for i, table in enumerate(['one', 'two', 'three', 'four', 'five']):
        assert sorted(int(row[0]) for row in destination.rows(table)) == list(range(i + 1))


def test_two_tables_of_one_name_change_nothing(work, destination):
    (work.path / 'x').mkdir()
    number_table(work, 'x/dup.dbf', 5, 0, ['1'])
    number_table(work, 'DUP.DBF', 5, 0, ['2'])
    result = work.run('export', destination.uri, 'DUP.DBF', 'x')
    assert result.code == 2 and 'would be table dup' in result.err
    assert 'dup' not in destination.tables()


INJECTION_FIELDS = [b'A";DROP', b"B');--", b'C"" x', b'D; DROP T']
INJECTION_TABLE = 't"; DROP TABLE victim; --.dbf'
INJECTION_VALUES = ["'); DROP TABLE victim; --", '\\.', 'a\tb', '"; DELETE']


def test_names_and_values_that_try_sql_arrive_as_data(work, destination):
    destination.query('CREATE TABLE victim (x integer)')
    fields = [(name, 'C', 30, 0) for name in INJECTION_FIELDS]
    write_dbase3(work.path / INJECTION_TABLE, fields,
                 [(False, [v.encode() for v in INJECTION_VALUES])])
    work.ok('export', destination.uri, INJECTION_TABLE)
    table = 't"; drop table victim; --'
    assert destination.tables() == {'victim', table}
    assert [c[0] for c in destination.columns(table)] == [n.decode().lower()
                                                        for n in INJECTION_FIELDS]
    assert destination.rows(table) == [INJECTION_VALUES]


def test_usage_errors_change_nothing(work, destination):
    name = dbase3_memo_table(work.path)
    for args in (['--replace', '--append'], ['--table', 'x', name]):
        assert work.run('export', destination.uri, name, *args).code == 2
    assert destination.tables() == set()


def test_schema_names_where_postgresql_tables_go(work, database):
    server, name = database
    destination = PostgresDestination(server, name)
    table = dbase3_memo_table(work.path)
    missing = work.run('export', destination.uri, table, '--schema', 'raw')
    assert missing.code == 2 and 'raw' in missing.err
    destination.query('CREATE SCHEMA raw')
    work.ok('export', destination.uri, table, '--schema', 'raw')
    assert destination.tables('raw') == {'people'} and destination.tables() == set()
    assert len(destination.rows('people', schema='raw')) == 3
    sqlite = work.run('export', work.path / 'x.sqlite', table, '--schema', 'raw')
    assert sqlite.code == 2 and '--schema is for PostgreSQL' in sqlite.err


def test_ctrl_c_leaves_no_table_behind(work, database):
    destination = PostgresDestination(*database)
    row = b' ' + b'x' * 200 + b'12345'
    fields = [(b'TEXT', 'C', 200, 0), (b'NUMBER', 'N', 5, 0)]
    write_dbase3(work.path / 'big.dbf', fields, [])
    data = bytearray((work.path / 'big.dbf').read_bytes()[:-1])
    count = 400000
    data[4:8] = count.to_bytes(4, 'little')
    (work.path / 'big.dbf').write_bytes(bytes(data) + row * count + b'\x1a')
    program = subprocess.Popen([os.environ['ORVANE_TOOL'], 'export', destination.uri, 'big.dbf'],
                               cwd=work.path, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while not destination.query("SELECT 1 FROM pg_stat_activity WHERE query LIKE 'COPY %%'"):
        assert program.poll() is None and time.monotonic() < deadline
        time.sleep(0.01)
    program.send_signal(signal.SIGINT)
    out, err = program.communicate(timeout=60)
    assert program.returncode == 2
    assert b'big.dbf: failed, nothing loaded' in out and b'interrupted' in err
    assert destination.tables() == set()
