"""Tables for the export tests, made by other software or byte by byte, and
dbfread's reading of them to compare with what arrived in the database."""
import datetime
import decimal
import struct

import dbf
import dbfread


def write_dbase3(path, fields, records, language_driver=0):
    """A dBASE III table written byte by byte: `fields` as (name, type,
    length, decimals) with names as bytes, `records` as (deleted, [field
    bytes]) with each value padded to its field's length."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    header = struct.pack('<BBBBIHH20x', 0x03, 126, 1, 2, len(records), header_length,
                         record_length)
    header = header[:29] + bytes([language_driver]) + header[30:]
    descriptors = b''
    for name, kind, length, decimals in fields:
        descriptors += struct.pack('<11sc4xBB14x', name, kind.encode(), length, decimals)
    body = b''
    for deleted, values in records:
        body += b'*' if deleted else b' '
        for (_, kind, length, _), value in zip(fields, values):
            padded = value.rjust(length) if kind == 'N' else value.ljust(length)
            assert len(padded) == length, (value, length)
            body += padded
    path.write_bytes(header + descriptors + b'\r' + body + b'\x1a')
    return path.name


# Text in several code pages, each table labelled by its language driver byte:
# (driver byte, Python's codec, names).
CODE_PAGE_CASES = [
    (0x57, 'cp1252', ['Crème brûlée', 'Müller', 'Ñandú']),
    (0x64, 'cp852', ['Łódź', 'Příliš žluťoučký', 'Győr']),
    (0x65, 'cp866', ['Москва', 'Ёлка', 'Щука']),
    (0xC8, 'cp1250', ['Kraków', 'Žilina', 'Łeba']),
    (0xC9, 'cp1251', ['Київ', 'София', 'Эхо']),
    (0x26, 'cp866', ['Новгород', 'Тверь', 'Ясно']),
]


def code_page_table(directory, driver, codec, names):
    fields = [(b'NAME', 'C', 20, 0), (b'N', 'N', 3, 0)]
    records = [(False, [name.encode(codec), str(i).encode()]) for i, name in enumerate(names)]
    return write_dbase3(directory / f'cp_{codec}_{driver:02x}.dbf', fields, records, driver)


def dbase3_memo_table(directory):
    """python3-dbf's dBASE III table with memo text, dates, logicals (one
    unknown) and a deleted record."""
    table = dbf.Table(str(directory / 'PEOPLE.DBF'),
                      'NAME C(12); SALARY N(9,2); KIDS N(3,0); MARRIED L; BORN D; NOTES M',
                      dbf_type='db3')
    table.open(dbf.READ_WRITE)
    table.append(('Anne', 1234.5, 2, True, datetime.date(1962, 3, 14),
                  'first line\nsecond line\twith a tab and a \\ backslash'))
    table.append(('Bob', 99, 0, False, datetime.date(1999, 12, 31), ''))
    table.append(('Carl', -7.25, None, None, None, 'third'))
    table.append(('Dora', 0, 11, False, datetime.date(2026, 3, 5), 'x' * 3000))
    dbf.delete(table[1])
    table.close()
    return 'PEOPLE.DBF'


def foxpro_table(directory):
    """python3-dbf's Visual FoxPro table: currency, date-time, integer,
    double, logical, memo and general (binary) fields."""
    table = dbf.Table(str(directory / 'FOX.DBF'),
                      'NAME C(10); PRICE Y; STAMP T; QTY I; RATIO B; OK L; NOTE M; BLOB G; '
                      'AMOUNT N(12,3)',
                      dbf_type='vfp', codepage='cp1252')
    table.open(dbf.READ_WRITE)
    table.append(('first', decimal.Decimal('12.5'), datetime.datetime(2020, 1, 2, 3, 4, 5), 42,
                  1.5, True, 'a memo', b'\x00\x01\xff', decimal.Decimal('-1234.125')))
    table.append(('second', decimal.Decimal('-0.25'), datetime.datetime(1999, 12, 31, 23, 59, 58),
                  -7, -2.25e10, False, '', b'', decimal.Decimal('0')))
    table.append(('', None, None, 0, 0.0, None, 'Zürich', b'bytes', None))
    table.close()
    return 'FOX.DBF'


def dbfread_rows(path):
    """dbfread's records (deleted ones left out), as lists in field order."""
    table = dbfread.DBF(str(path), char_decode_errors='strict')
    return [list(record.values()) for record in table.records]


def same(expected, actual):
    """Whether a value arrived as dbfread reads it: empty text is NULL, numbers
    compare as numbers, dates and times by their ISO text (SQLite stores
    them as text), logicals by truth (SQLite stores 0 and 1)."""
    if expected in (None, '', b''):
        return actual is None
    if isinstance(expected, bool):
        return actual is not None and bool(actual) == expected
    if isinstance(expected, (int, float, decimal.Decimal)):
        return actual is not None and decimal.Decimal(str(actual)) == decimal.Decimal(str(expected))
    if isinstance(expected, (datetime.date, datetime.datetime)):
        text = actual.isoformat() if hasattr(actual, 'isoformat') else actual
        return text == expected.isoformat()
    if isinstance(expected, bytes):
        return actual is not None and bytes(actual) == expected
    return actual == expected
