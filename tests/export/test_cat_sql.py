"""`orvane cat --format sql`: a script psql runs, loading what `export`
would load into PostgreSQL."""
import subprocess

import pytest

from conftest import PostgresDestination
from export_tables import (CODE_PAGE_CASES, code_page_table, dbase3_memo_table, dbfread_rows,
                           foxpro_table, same)


def psql(destination, script):
    return subprocess.run(['psql', '-X', '-q', '-v', 'ON_ERROR_STOP=1', '-d', destination.uri],
                          input=script, capture_output=True, timeout=120)


@pytest.mark.parametrize('maker', [dbase3_memo_table, foxpro_table,
                                   lambda d: code_page_table(d, *CODE_PAGE_CASES[2])])
def test_the_script_loads_into_postgresql_as_export_does(work, database, maker):
    destination = PostgresDestination(*database)
    name = maker(work.path)
    script = work.ok('cat', name, '--format', 'sql').out
    loaded = psql(destination, script.encode())
    assert loaded.returncode == 0, loaded.stderr
    table = name.rsplit('.', 1)[0].lower()
    expected = dbfread_rows(work.path / name)
    rows = destination.rows(table)
    assert len(rows) == len(expected)
    for want, got in zip(expected, rows):
        assert all(same(w, g) for w, g in zip(want, got)), (want, got)
    work.ok('export', destination.uri, name, '--table', 'exported')
    assert destination.rows('exported') == rows


def test_the_script_is_one_transaction(work):
    name = dbase3_memo_table(work.path)
    lines = work.ok('cat', name, '--format', 'sql', '--fields', 'born,name',
                    '--deleted', 'include').out.splitlines()
    assert lines[:5] == ['BEGIN;', 'CREATE TABLE "people" (', '  "born" date,',
                         '  "name" varchar(12),', '  "_deleted" boolean']
    assert lines[6] == 'COPY "people" ("born", "name", "_deleted") FROM stdin;'
    assert lines[7:] == ['1962-03-14\tAnne\tf', '1999-12-31\tBob\tt', '\\N\tCarl\tf',
                         '2026-03-05\tDora\tf', '\\.', 'COMMIT;']


@pytest.mark.parametrize('args', [['--where', 'KIDS > 1'], ['--raw'], ['--order', 'X.NDX'],
                                  ['--fields', 'NOSUCH']])
def test_what_a_script_cannot_say_is_refused(work, args):
    name = dbase3_memo_table(work.path)
    result = work.run('cat', name, '--format', 'sql', *args)
    assert result.code == 2 and result.out == '' and result.err.startswith('orvane: ')
