"""`orvane pack`: every record not marked deleted is kept, in order, the
named indexes are rebuilt over the packed table, and a pack that fails
leaves every file as it was."""
from inspect_support import PEOPLE_FIELDS, header, people_rows, place, table_bytes  # noqa: F401

DUMP = ("import dbfread\n"
        "for r in dbfread.DBF('P.DBF', load=True, char_decode_errors='replace'):\n"
        "    print(r['NAME'], r['PAY'])\n")


def test_pack_keeps_undeleted_records_in_order(place):
    rows = people_rows(500)
    deleted = {0, 1, 7, 100, 101, 102, 499}
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, rows, deleted))
    place.ok('index', 'P.DBF', 'NAME.NDX', '--key', 'NAME')
    place.ok('index', 'P.DBF', 'PAY.NDX', '--key', 'PAY')
    result = place.ok('pack', 'P.DBF', 'NAME.NDX', 'PAY.NDX')
    assert '493 records kept' in result.out
    kept = [row for i, row in enumerate(rows) if i not in deleted]
    listed = place.python(DUMP).splitlines()
    assert listed == [f'{row[0]} {float(row[1])}' for row in kept]
    assert header(place.read('P.DBF'))[0] == 493
    assert place.run('check', 'P.DBF', 'NAME.NDX', 'PAY.NDX').code == 0
    assert sorted(p.name for p in place.path.iterdir()) == ['NAME.NDX', 'P.DBF', 'PAY.NDX']


def test_failed_pack_changes_nothing(place):
    place.write('P.DBF', table_bytes(PEOPLE_FIELDS, people_rows(20), {3}))
    place.ok('index', 'P.DBF', 'NAME.NDX', '--key', 'NAME')
    place.write('BAD.NDX', b'\0' * 1024)
    before = place.snapshot()
    result = place.run('pack', 'P.DBF', 'NAME.NDX', 'BAD.NDX')
    assert result.code == 2 and 'BAD.NDX' in result.err
    assert place.snapshot() == before
