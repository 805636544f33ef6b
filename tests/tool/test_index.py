"""`cat --order` and `find` follow an index in the order that Perl's
XBase::Index, an independent reader, walks it."""
import random

import pytest

from conftest import HERE


@pytest.fixture
def people(work):
    """P.DBF: 600 records (ID = record number, NAME, PAY) with repeated names
    so that keys tie, and its indexes on NAME and on PAY."""
    rng = random.Random(11)
    syllables = ['BA', 'BE', 'CO', 'DA', 'MI', 'RO', 'SU', 'TA']
    lines = ['ID,NAME,PAY']
    for n in range(1, 601):
        name = ''.join(rng.choice(syllables) for _ in range(rng.randint(1, 4)))
        lines.append(f'{n},{name},{rng.randint(-5000, 5000) / 100:.2f}')
    work.write('p.csv', '\n'.join(lines) + '\n')
    work.ok('import', 'p.csv', 'P.DBF')
    work.make_index('P.DBF', 'NAME.NDX', 'NAME')
    work.make_index('P.DBF', 'PAY.NDX', 'PAY')
    return 'P.DBF'


def perl_order(work, index):
    return [int(n) for n in work.perl(HERE / 'xbase_walk.pl', index).split()]


def ids(result):
    return [int(row[0]) for row in result.csv_rows()[1:]]


@pytest.mark.parametrize('index', ['NAME.NDX', 'PAY.NDX'])
def test_order_follows_the_index_as_xbase_walks_it(work, people, index):
    expected = perl_order(work, index)
    assert sorted(expected) == list(range(1, 601))
    assert ids(work.ok('cat', people, '--order', index, '--fields', 'ID')) == expected


def test_order_skips_deleted_records_unless_asked(work, people):
    data = bytearray((work.path / people).read_bytes())
    header_length = int.from_bytes(data[8:10], 'little')
    record_length = int.from_bytes(data[10:12], 'little')
    for number in (5, 77):
        data[header_length + (number - 1) * record_length] = ord('*')
    (work.path / people).write_bytes(bytes(data))
    expected = perl_order(work, 'NAME.NDX')
    listed = ids(work.ok('cat', people, '--order', 'NAME.NDX', '--fields', 'ID'))
    assert listed == [n for n in expected if n not in (5, 77)]
    listed = ids(work.ok('cat', people, '--order', 'NAME.NDX', '--deleted', 'only'))
    assert listed == [n for n in expected if n in (5, 77)]


@pytest.mark.parametrize('prefix', ['BA', 'ROSU', 'S', 'TATATATA', 'X'])
def test_find_lists_the_keys_that_begin_with_the_prefix(work, people, prefix):
    names = {int(row[0]): row[1] for row in work.ok('cat', people).csv_rows()[1:]}
    expected = [n for n in perl_order(work, 'NAME.NDX') if names[n].startswith(prefix)]
    result = work.ok('find', 'NAME.NDX', people, prefix, '--fields', 'ID')
    assert ids(result) == expected


def test_find_on_a_numeric_index_matches_the_number(work, people):
    pays = {int(row[0]): float(row[2]) for row in work.ok('cat', people).csv_rows()[1:]}
    wanted = pays[42]
    expected = [n for n in perl_order(work, 'PAY.NDX') if pays[n] == wanted]
    result = work.ok('find', 'PAY.NDX', people, repr(wanted), '--format', 'json')
    assert [row['ID'] for row in result.json_lines()] == expected


def test_find_with_a_prefix_longer_than_the_key(work, people):
    result = work.run('find', 'NAME.NDX', people, 'B' * 40)
    assert result.code == 2 and 'GetKEY' in result.err and '(125)' in result.err


def test_an_index_naming_records_the_table_lacks(work, people):
    work.write('few.csv', 'ID,NAME,PAY\n1,A,1\n')
    work.ok('import', 'few.csv', 'FEW.DBF')
    result = work.run('cat', 'FEW.DBF', '--order', 'NAME.NDX')
    assert result.code == 2 and 'GetREC of record' in result.err and '(113)' in result.err


def test_info_of_an_index(work, people):
    facts = work.ok('info', 'NAME.NDX', 'PAY.NDX', '--json').json_lines()
    assert [(f['kind'], f['key_expression'], f['numeric'], f['keys']) for f in facts] == [
        ('index', 'NAME', False, 600), ('index', 'PAY', True, 600)]
    assert facts[0]['key_length'] == 8 and facts[1]['key_length'] == 8
    # 600 keys of 16-byte entries (31 a node) need more than one level.
    assert all(f['depth'] >= 2 and not f['damaged'] for f in facts)


def test_order_through_a_cut_index_stops_with_an_error(work, people):
    data = (work.path / 'NAME.NDX').read_bytes()
    work.write('NAME.NDX', data[:len(data) // 2])
    result = work.run('cat', people, '--order', 'NAME.NDX')
    assert result.code == 2 and result.out == ''
    assert 'NAME.NDX: its tree is damaged' in result.err and 'orvane repair' in result.err
    result = work.run('find', 'NAME.NDX', people, 'BA')
    assert result.code == 2 and result.out == ''


def test_order_through_an_index_of_another_table_is_refused(work, people):
    work.write('o.csv', 'CODE,CITY\n1,Leeds\n2,York\n')
    work.ok('import', 'o.csv', 'O.DBF')
    work.make_index('O.DBF', 'CITY.NDX', 'CITY')
    result = work.run('cat', people, '--order', 'CITY.NDX')
    assert result.code == 2 and result.out == ''
    assert 'its key expression "CITY" does not compile over the fields of P.DBF' in result.err
    work.write('n.csv', 'CODE\nabc\n')
    work.ok('import', 'n.csv', 'N.DBF')  # CODE is text here
    work.ok('index', 'O.DBF', 'NUM.NDX', '--key', 'CODE')
    result = work.run('cat', 'N.DBF', '--order', 'NUM.NDX')
    assert result.code == 2
    assert 'its keys are numbers; its key expression "CODE" gives text' in result.err


@pytest.mark.parametrize('prefix', ['abc', '', ' ', '1x', 'nan', '12..5'])
def test_find_refuses_a_prefix_that_is_no_number_for_a_numeric_index(work, people, prefix):
    result = work.run('find', 'PAY.NDX', people, prefix)
    assert result.code == 2 and result.out == ''
    assert 'its keys are numbers; the prefix' in result.err and 'is not a number' in result.err
