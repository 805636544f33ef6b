#!/usr/bin/python3
"""Writes the family's other table kinds with python3-dbf, and dumps any table
as dbfread reads it, for the reader tests to compare against.

    peer_tables.py write DIR    writes fox.dbf (FoxPro 2, .fpt memo),
                                   vfp.dbf (Visual FoxPro, .fpt memo),
                                   gis.dbf (dBASE III with F fields) and
                                   memo3.dbf (dBASE III, .dbt memo) in DIR
    peer_tables.py dump PATH [CODEC]  one line per record: deleted flag,
                                   then FIELD=VALUE for each field,
                                   tab-separated, text read in CODEC (a
                                   Python codec, cp1252 when not given)

VALUE is canonical so a C++ test can write the same text: null, true, false,
numbers in their shortest form (integral floats without ".0"), dates as
YYYY-MM-DD, date-times as YYYY-MM-DDTHH:MM:SS[.mmm], bytes as hex, text with
trailing blanks removed and tabs, newlines and backslashes escaped.

Run with Debian's own /usr/bin/python3 (python3-dbf, python3-dbfread).
"""
import datetime
import decimal
import os
import sys

NOTES = ['first memo', 'second memo,\nover two lines', '', 'x' * 700, 'fourth']


def rows(kind):
    for n in range(5):
        row = {
            'name': ['Anne', 'Bob', '', 'Dora Dee', 'Eve'][n],
            'amount': [1234.5, -7.25, None, 0, 99999.99][n],
            'rate': [3.125, None, -0.5, 1e3, 2.0][n],
            'ok': [True, False, None, True, False][n],
            'born': [datetime.date(1962, 3, 14), None, datetime.date(2000, 2, 29),
                     datetime.date(1999, 12, 31), datetime.date(2026, 1, 1)][n],
        }
        if kind == 'memo3':
            row = {'name': row['name'], 'notes': NOTES[n] or None}
        elif kind != 'gis':
            row['notes'] = NOTES[n] or None
        if kind == 'vfp':
            row.update({
                'stamp': [datetime.datetime(2020, 1, 2, 3, 4, 5), None,
                          datetime.datetime(1999, 12, 31, 23, 59, 59),
                          datetime.datetime(2026, 12, 12, 0, 0, 0),
                          datetime.datetime(1901, 6, 1, 12, 30, 0)][n],
                'price': [decimal.Decimal('12.3456'), decimal.Decimal('-7'), decimal.Decimal(0),
                          decimal.Decimal('922337203685.4775'), decimal.Decimal('0.0001')][n],
                'count': [1, -2147483647, 2147483646, 0, 42][n],
                'ratio': [1.5, -0.1, 1e300, 0.0, 3.0][n],
                'maybe': [5, None, -3, None, 0][n],
            })
        yield row


LAYOUTS = {
    'fox': ('fp', 'name C(12); amount N(10,2); rate F(12,4); ok L; born D; notes M'),
    'vfp': ('vfp', 'name C(12); amount N(10,2); rate F(12,4); ok L; born D; notes M; '
                   'stamp T; price Y; count I; ratio B; maybe N(6,0) NULL'),
    'gis': ('db3', 'name C(12); amount N(10,2); rate F(12,4); ok L; born D'),
    'memo3': ('db3', 'name C(12); notes M'),
}


def write(directory):
    import dbf
    for name, (kind, layout) in LAYOUTS.items():
        table = dbf.Table(os.path.join(directory, name), layout, dbf_type=kind)
        table.open(dbf.READ_WRITE)
        for row in rows(name):
            table.append({k: v for k, v in row.items() if v is not None})
        dbf.delete(table[1])
        table.close()


def canonical(value):
    if value is None:
        return 'null'
    if value is True:
        return 'true'
    if value is False:
        return 'false'
    if isinstance(value, float) and value.is_integer() and abs(value) < 1e16:
        return '%d' % value
    if isinstance(value, (int, float, decimal.Decimal)):
        return str(value)
    if isinstance(value, datetime.datetime):
        text = value.strftime('%Y-%m-%dT%H:%M:%S')
        return text + ('.%03d' % (value.microsecond // 1000) if value.microsecond else '')
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, bytes):
        return value.hex()
    text = value.rstrip(' \0')
    return text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def dump(path, codec='cp1252'):
    import dbfread
    table = dbfread.DBF(path, load=True, encoding=codec)
    for kind, records in (('record', table.records), ('deleted', table.deleted)):
        for record in records:
            fields = ['%s=%s' % (k, canonical(v)) for k, v in record.items()
                      if k != '_NULLFLAGS']
            print('\t'.join([kind] + fields))


if __name__ == '__main__':
    {'write': write, 'dump': dump}[sys.argv[1]](*sys.argv[2:])
