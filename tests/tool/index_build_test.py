"""`orvane index`: indexes of every record, walked identically by Perl's
XBase::Index (an independent reader) and passing `check`; unique, numeric
and dBASE II indexes; the block-number limit stops with status 150 and
leaves no file under the index's name."""
import struct

from inspect_support import PEOPLE_FIELDS, people_rows, place, table_bytes  # noqa: F401

WALK = ("use XBase::Index; my $i = XBase::Index->new($ARGV[0], type => 'ndx')"
        " or die XBase::Index->errstr; $i->prepare_select;"
        " while (my ($k, $r) = $i->fetch) { print \"$k\\t$r\\n\" }")


def perl_walk(place, index):
    return [tuple(line.rsplit('\t', 1)) for line in place.perl(WALK, index).splitlines()]


def test_perl_walks_what_index_builds(place):
    # Up to two levels: XBase::Index lists some branch entries a second time
    # in deeper trees.
    rows = people_rows(250)
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, rows, deleted={3, 4}))
    place.ok('index', 'P.DBF', 'P.NDX', '--key', 'NAME')
    expected = sorted(((row[0].ljust(12), n) for n, row in enumerate(rows, start=1)))
    walked = [(key, int(record)) for key, record in perl_walk(place, 'P.NDX')]
    assert walked == expected
    info = place.ok('check', 'P.DBF', 'P.NDX')
    assert 'P.NDX: ok, 250 keys' in info.out
    # Written under a temporary name and renamed: nothing else is left.
    assert sorted(p.name for p in place.path.iterdir()) == ['P.DBF', 'P.NDX']


def test_names_resolve_as_the_calls_resolve_them(place):
    place.write('addr.dbf', table_bytes(PEOPLE_FIELDS, people_rows(30)))
    place.ok('index', 'ADDR', 'names', '--key', 'NAME')
    assert (place.path / 'NAMES.NDX').exists()
    place.ok('index', 'addr.dbf', 'names.ndx', '--key', 'PAY')  # replaces NAMES.NDX
    assert sorted(p.name for p in place.path.iterdir()) == ['NAMES.NDX', 'addr.dbf']
    assert place.run('check', 'Addr', 'Names').code == 0


def test_deep_index_passes_check(place):
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(5000)))
    place.ok('index', 'P.DBF', 'P.NDX', '--key', 'UPPER(NAME)+BORN')
    result = place.ok('check', 'P.DBF', 'P.NDX')
    depth = int(result.out.split('depth ')[1].split()[0])
    assert depth >= 3


def test_unique_keeps_the_first_record_of_each_key(place):
    rows = people_rows(20) * 3
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, rows))
    result = place.ok('index', 'P.DBF', 'U.NDX', '--key', 'NAME', '--unique')
    first = {}
    for n, row in enumerate(rows, start=1):
        first.setdefault(row[0].ljust(12), n)
    assert f'{len(rows) - len(first)} records share their key' in result.err
    walked = [(key, int(record)) for key, record in perl_walk(place, 'U.NDX')]
    assert walked == sorted(first.items())
    assert place.run('check', 'P.DBF', 'U.NDX').code == 0


def test_numeric_and_dbase2_indexes_pass_check(place):
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(400)))
    place.ok('index', 'P.DBF', 'PAY.NDX', '--key', 'PAY')
    place.ok('index', 'P.DBF', 'PAY2.NDX', '--key', 'PAY', '--layout', '2')
    place.ok('index', 'P.DBF', 'NAME2.NDX', '--key', 'NAME', '--layout', '2')
    result = place.run('check', 'P.DBF', 'PAY.NDX', 'PAY2.NDX', 'NAME2.NDX')
    assert result.code == 0, result.out


def test_bad_keys_are_refused_without_a_file(place):
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(3)))
    for key in ('NOSUCHFIELD', 'OK', 'NAME+'):
        result = place.run('index', 'P.DBF', 'X.NDX', '--key', key)
        assert result.code == 2 and result.err.startswith('orvane: '), key
    assert not (place.path / 'X.NDX').exists()
    assert sorted(p.name for p in place.path.iterdir()) == ['P.DBF']


def test_block_number_limit_stops_with_150(place):
    # Keys of 100 characters, four to a node: full nodes hold 209,700 keys in
    # 65,534 blocks; one key more needs more than 65,535 blocks. The last
    # record repeats the key before it, so a unique index of them just fits.
    count = 209701
    fields = [('KEY', 'C', 100, 0)]
    record_length = 101
    head = bytearray(struct.pack('<BBBBIHH20x', 3, 126, 3, 5, count, 32 + 32 + 1, record_length))
    head += struct.pack('<11sc4xBB14x', b'KEY', b'C', 100, 0) + b'\r'
    body = b''.join(b' ' + b'%0100d' % min(n, count - 2) for n in range(count))
    place.write('BIG.DBF', head + body + b'\x1a')
    place.write('OLD.NDX', b'kept')  # no index: written over only when asked
    result = place.run('index', 'BIG.DBF', 'OLD.NDX', '--key', 'KEY', '--replace')
    assert result.code == 2
    assert '65535 blocks' in result.err and '(150)' in result.err
    assert place.read('OLD.NDX') == b'kept'  # the old file is untouched
    assert sorted(p.name for p in place.path.iterdir()) == ['BIG.DBF', 'OLD.NDX']
    result = place.run('index', 'BIG.DBF', 'NEW.NDX', '--key', 'KEY')
    assert result.code == 2
    assert not (place.path / 'NEW.NDX').exists()
    place.ok('index', 'BIG.DBF', 'NEW.NDX', '--key', 'KEY', '--unique')
    result = place.ok('check', 'BIG.DBF', 'NEW.NDX')
    assert 'NEW.NDX: ok, 209700 keys' in result.out
