"""`orvane import` and `orvane create`: a CSV read by a real parser comes back
unchanged through `cat`, fields are inferred, values that do not fit are
reported with their line and nothing is written."""
import csv
import io

import pytest

from conftest import dbfread_records

ROWS = [
    ['name', 'city', 'salary', 'married', 'born', 'zip'],
    ['Anne', 'London, UK', '1234.5', 'true', '1962-03-14', '007'],
    ['Bob "B"', 'Paris', '99', 'false', '1999-12-31', '12345'],
    ['Carl', 'New\nYork', '-7.25', '', '2000-02-29', ''],
    ['Zoë', 'Köln', '0', 'T', '', '1'],
]


def csv_text(rows):
    out = io.StringIO(newline='')
    csv.writer(out, lineterminator='\r\n').writerows(rows)
    return out.getvalue()


def test_import_then_cat_gives_back_the_values(work):
    work.write('people.csv', csv_text(ROWS))
    work.ok('import', 'people.csv', 'PEOPLE.DBF')
    rows = work.ok('cat', 'PEOPLE.DBF').csv_rows()
    assert rows[0] == [name.upper() for name in ROWS[0]]
    expected = [
        ['Anne', 'London, UK', '1234.50', 'true', '1962-03-14', '007'],
        ['Bob "B"', 'Paris', '99.00', 'false', '1999-12-31', '12345'],
        ['Carl', 'New\nYork', '-7.25', '', '2000-02-29', ''],
        ['Zoë', 'Köln', '0.00', 'true', '', '1'],
    ]
    assert rows[1:] == expected


def test_inferred_fields(work):
    work.write('people.csv', csv_text(ROWS))
    work.ok('import', 'people.csv', 'PEOPLE.DBF')
    fields = work.ok('info', 'PEOPLE.DBF', '--json').json_lines()[0]['fields']
    assert [(f['name'], f['type'], f['length'], f['decimals']) for f in fields] == [
        ('NAME', 'C', 7, 0), ('CITY', 'C', 10, 0), ('SALARY', 'N', 8, 2),
        ('MARRIED', 'L', 1, 0), ('BORN', 'D', 8, 0), ('ZIP', 'C', 5, 0)]


def test_dbfread_reads_an_imported_table(work):
    work.write('people.csv', csv_text(ROWS))
    work.ok('import', 'people.csv', 'PEOPLE.DBF')
    peer = dbfread_records(work, 'PEOPLE.DBF')
    assert [r['NAME'] for r in peer] == ['Anne', 'Bob "B"', 'Carl', 'Zo\ufffd']
    assert [r['SALARY'] for r in peer] == [1234.5, 99, -7.25, 0]
    assert [r['BORN'] for r in peer] == ['1962-03-14', '1999-12-31', '2000-02-29', None]


@pytest.mark.parametrize('field,line,message', [
    ('SALARY:N:5:1', 2, 'SALARY "1234.5" needs 6 characters, the field has 5'),
    ('SALARY:N:8:1', 4, 'SALARY "-7.25" has more than 1 decimals'),
    ('NAME:C:3', 2, 'NAME "Anne" is 4 characters long, the field holds 3'),
    ('CITY:D:8', 2, 'CITY "London, UK" is not a date'),
    ('ZIP:N:5', 5, None),
])
def test_values_that_do_not_fit_are_reported_with_their_line(work, field, line, message):
    work.write('people.csv', csv_text(ROWS))
    result = work.run('import', 'people.csv', 'OUT.DBF', '--field', field)
    if message is None:  # every value fits
        assert result.code == 0, result.err
        return
    assert result.code == 2
    assert f'people.csv: line {line}: {message}' in result.err
    assert 'nothing imported' in result.err
    assert not any(p.suffix.upper() == '.DBF' for p in work.path.iterdir())


def test_rows_of_the_wrong_width_and_bad_csv(work):
    work.write('short.csv', 'A,B\n1,2\n3\n')
    result = work.run('import', 'short.csv', 'OUT.DBF')
    assert result.code == 2 and 'line 3: 1 values, the header has 2' in result.err
    work.write('open.csv', 'A,B\n1,"2\n')
    result = work.run('import', 'open.csv', 'OUT.DBF')
    assert result.code == 2 and 'not well-formed CSV' in result.err


def test_a_failed_import_leaves_an_existing_table_as_it_was(work):
    work.write('good.csv', 'A\nx\n')
    work.ok('import', 'good.csv', 'T.DBF')
    before = work.snapshot()
    result = work.run('import', 'good.csv', 'T.DBF')
    assert result.code == 2 and 'exists' in result.err
    work.write('bad.csv', 'A\nxyz\n')
    result = work.run('import', 'bad.csv', 'T.DBF', '--replace', '--field', 'A:C:1')
    assert result.code == 2
    after = work.snapshot()
    assert after['T.DBF'] == before['T.DBF']
    work.ok('import', 'bad.csv', 'T.DBF', '--replace')
    assert work.ok('cat', 'T.DBF').csv_rows() == [['A'], ['xyz']]


def test_text_outside_the_code_page_is_refused(work):
    work.write('snow.csv', 'A\n\u2603\n')
    result = work.run('import', 'snow.csv', 'S.DBF')
    assert result.code == 2 and 'line 2: A' in result.err and 'cp437' in result.err


def test_create_both_layouts(work):
    work.ok('create', 'NEW3.DBF', '--field', 'NAME:C:20', '--field', 'PAY:N:9:2',
            '--field', 'BORN:D:8', '--field', 'OK:L:1', '--field', 'NOTE:M:10')
    facts = work.ok('info', 'NEW3.DBF', '--json').json_lines()[0]
    assert (facts['layout'], facts['memo'], facts['records'], facts['record_length']) == \
        (3, True, 0, 49)
    # A new file gets the name the calls would give it: blanks dropped, upper
    # case, .DBF added.
    work.ok('create', 'new 2', '--layout', '2', '--field', 'NAME:C:20', '--field', 'PAY:N:30:2')
    facts = work.ok('info', 'new2.dbf', '--json').json_lines()[0]
    assert (facts['layout'], facts['header_length'], facts['record_length']) == (2, 521, 51)
    result = work.run('create', 'BAD2.DBF', '--layout', '2', '--field', 'BORN:D:8')
    assert result.code == 2 and 'not allowed (103)' in result.err
    result = work.run('create', 'BAD.DBF', '--field', 'NAME-C-20')
    assert result.code == 2 and 'NAME:TYPE:LENGTH' in result.err
    assert sorted(p.name for p in work.path.iterdir()) == ['NEW2.DBF', 'NEW3.DBF']


def test_import_into_the_dbase2_layout(work):
    work.write('p.csv', 'NAME,PAY\nAnne,12.5\n')
    work.ok('import', 'p.csv', 'P2.DBF', '--layout', '2')
    assert work.ok('info', 'P2.DBF', '--json').json_lines()[0]['layout'] == 2
    assert work.ok('cat', 'P2.DBF').csv_rows() == [['NAME', 'PAY'], ['Anne', '12.5']]
