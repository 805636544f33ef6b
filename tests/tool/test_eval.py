"""`orvane eval`: result type and results for one record or all, JSON
lines, and the compiled program as readable instructions."""


def test_results_for_every_record(work, xbase_table):
    out = work.ok('eval', xbase_table, 'SALARY * 2').out.splitlines()
    assert out == ['type N', '1\t2469', '2\t198', '3\t-14.5', '4\t0']


def test_one_record_as_json(work, xbase_table):
    result = work.ok('eval', xbase_table, "TRIM(NAME) + '/' + TRIM(CITY)", '--record', '3',
                     '--json')
    assert result.json_lines() == [{'record': 3, 'type': 'C', 'result': 'CARL/NEW YORK'}]
    result = work.ok('eval', xbase_table, 'SALARY > 100 .AND. MARRIED', '--json')
    assert [r['result'] for r in result.json_lines()] == [True, False, False, False]


def test_code_lists_the_compiled_program(work, xbase_table):
    out = work.ok('eval', xbase_table, 'SALARY > 100', '--code').out.splitlines()
    assert out[0] == 'type L'
    assert out[1].startswith('0000 PUSH_NUMERIC_FIELD')
    assert out[-1].endswith('END L')


def test_errors_name_the_call_and_status(work, xbase_table):
    result = work.run('eval', xbase_table, 'NOSUCH + 1')
    assert result.code == 2
    assert result.err.startswith('orvane: xb.dbf: CompEXP: bad field name (106)\n')
    result = work.run('eval', xbase_table, 'SALARY / 0', '--record', '1')
    assert result.code == 2 and 'EvalEXP: division by zero (141)' in result.err
    result = work.run('eval', xbase_table, 'NAME', '--record', '9')
    assert result.code == 2 and 'GetREC: record number out of range (113)' in result.err


def test_numbers_past_every_bound_do_not_wrap(work, xbase_table):
    for expression, expected in [('SUBSTR(NAME, 4294967296, 2)', ''),
                                 ('SUBSTR(NAME, 65537, 2)', ''),
                                 ('LEFT(NAME, 65536)', 'ANNE        ')]:
        result = work.ok('eval', xbase_table, expression, '--record', '1', '--json')
        assert result.json_lines()[0]['result'] == expected, expression
