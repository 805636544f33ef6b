"""What every subcommand shares: help with an example, usage errors and
failures with exit status 2 and a message naming the file, the call and the
status; and no command changes a file it only reads."""
import pytest

COMMANDS = ['info', 'cat', 'create', 'import', 'find', 'eval']


@pytest.mark.parametrize('command', COMMANDS)
def test_every_subcommand_has_help_with_an_example(work, command):
    result = work.ok(command, '--help')
    assert 'Example' in result.out


def test_usage_errors(work):
    for args in [(), ('nosuch',), ('cat',), ('cat', 'a', '--format', 'xml'), ('info', '--bad')]:
        result = work.run(*args)
        assert result.code == 2, args
        assert result.out == '' and result.err.startswith('orvane: '), args


@pytest.mark.parametrize('args', [
    ('info', 'JUNK.DBF'), ('cat', 'JUNK.DBF'), ('eval', 'JUNK.DBF', '1'),
    ('cat', 'JUNK.DBF', '--order', 'JUNK.NDX'),
])
def test_a_file_that_is_not_a_table(work, args):
    work.write('JUNK.DBF', 'hello, world\n' * 40)
    result = work.run(*args)
    assert result.code == 2
    assert result.err == 'orvane: JUNK.DBF: OpenDBF: not a table or header inconsistent (115)\n'
    assert result.out == ''


def test_a_file_that_is_not_an_index(work, xbase_table):
    work.write('JUNK.NDX', b'\xff' * 1024)
    for args, call in [(('find', 'JUNK.NDX', xbase_table, 'A'), 'OpenNDX'),
                       (('info', 'JUNK.NDX'), 'reading the index')]:
        result = work.run(*args)
        assert result.code == 2
        assert result.err == \
            f'orvane: JUNK.NDX: {call}: not an index or its tree is damaged (120)\n'


def test_a_missing_file(work):
    result = work.run('cat', 'NONE.DBF')
    assert result.code == 2 and result.err == 'orvane: NONE.DBF: OpenDBF: no such file (2)\n'


def test_reading_commands_change_no_file(work, xbase_table):
    work.make_index(xbase_table, 'XB.NDX', 'NAME')
    before = work.snapshot()
    for args in [('info', xbase_table, 'XB.NDX'), ('cat', xbase_table, '--order', 'XB.NDX'),
                 ('find', 'XB.NDX', xbase_table, 'C'), ('eval', xbase_table, 'SALARY * 2'),
                 ('cat', xbase_table, '--format', 'table', '--deleted', 'include')]:
        work.ok(*args)
    assert work.snapshot() == before
