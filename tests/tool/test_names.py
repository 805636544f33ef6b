"""Names: every command resolves each file name once, as the calls do
(blanks dropped, case ignored, .DBF or .NDX added to a name without a dot),
and works on that file from then on; a name two files answer to is refused
with both named; a name the calls cannot take is refused, with the limit it
passes, before anything is read or written."""
import pytest

from inspect_support import PEOPLE_FIELDS, header, people_rows, table_bytes

DELETED = {3, 4}


def table(rows, deleted=()):
    return bytes(table_bytes(PEOPLE_FIELDS, people_rows(rows), deleted))


@pytest.mark.parametrize('name', ['P', 'p', 'p.dbf', 'P.DBF', ' p .dbf'])
def test_pack_works_on_the_table_the_calls_find(work, name):
    work.write('P.DBF', table(20, DELETED))
    result = work.ok('pack', name)
    assert '18 records kept' in result.out
    assert header((work.path / 'P.DBF').read_bytes())[0] == 18
    assert sorted(p.name for p in work.path.iterdir()) == ['P.DBF']


def test_index_and_repair_find_lower_case_files(work):
    work.write('p.dbf', table(30))
    work.ok('index', 'P', 'name', '--key', 'NAME')
    assert sorted(p.name for p in work.path.iterdir()) == ['NAME.NDX', 'p.dbf']
    work.ok('repair', 'P.DBF', 'Name', '--no-backup')
    assert work.run('check', 'p', 'name').code == 0
    assert sorted(p.name for p in work.path.iterdir()) == ['NAME.NDX', 'p.dbf']


@pytest.mark.parametrize('args', [
    ('info', 'a.dbf'), ('cat', 'a'), ('check', 'A.DBF'), ('eval', 'a.dbf', '1'),
    ('find', 'X.NDX', 'B', 'A'), ('find', 'I.NDX', 'a', 'A'), ('cat', 'B.DBF', '--order', 'x'),
    ('pack', 'a.dbf'), ('repair', 'A'), ('index', 'a', 'I.NDX', '--key', 'NAME'),
    ('index', 'B', 'x.ndx', '--key', 'NAME'),
    ('create', 'a.dbf', '--field', 'N:C:1', '--replace'),
    ('import', 'in.csv', 'A', '--replace'),
])
def test_a_name_two_files_answer_to_is_refused(work, args):
    work.write('a.dbf', table(5, {1}))
    work.write('A.DBF', table(7, {2}))
    work.write('B.DBF', table(7))
    work.make_index('B.DBF', 'X.NDX', 'NAME')
    work.make_index('B.DBF', 'I.NDX', 'NAME')
    work.write('x.ndx', (work.path / 'X.NDX').read_bytes())
    work.write('in.csv', 'N\n1\n')
    before = work.snapshot()
    result = work.run(*args)
    assert result.code == 2, result.err
    index = any(arg.lower() in ('x', 'x.ndx') for arg in args)
    wanted = ('X.NDX', 'x.ndx') if index else ('A.DBF', 'a.dbf')
    assert f'the files {wanted[0]} and {wanted[1]} all answer to this name' in result.err
    assert result.out == ''
    assert work.snapshot() == before


@pytest.mark.parametrize('command', [
    ('import', 'in.csv'), ('create', '--field', 'N:C:1'),
])
@pytest.mark.parametrize('name,length', [
    ('D' * 124 + '.DBF', 128),  # over the limit with its extension
    ('D' * 124, 124),  # .DBF added makes 128
])
def test_a_name_the_calls_cannot_take_is_refused_at_once(work, command, name, length):
    work.write('in.csv', 'N\n1\n')
    args = [command[0], *command[1:2], name, *command[2:]] if command[0] == 'import' else \
        [command[0], name, *command[1:]]
    result = work.run(*args)
    assert result.code == 2
    assert f'a name of {length} characters: the calls take at most 127' in result.err
    # The message quotes a few dozen characters of the name, not all of it.
    assert '"' + 'D' * 40 + '"... (' in result.err and 'D' * 41 not in result.err
    assert sorted(p.name for p in work.path.iterdir()) == ['in.csv']


def test_a_new_table_gets_the_name_the_calls_give_it(work):
    work.write('in.csv', 'N\n1\n')
    work.ok('import', 'in.csv', 'my people')
    assert sorted(p.name for p in work.path.iterdir()) == ['MYPEOPLE.DBF', 'in.csv']
    assert work.ok('cat', 'My People').csv_rows() == [['N'], ['1']]
