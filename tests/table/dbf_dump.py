#!/usr/bin/python3
"""Dumps a .DBF table as the independent reader dbfread sees it, one fact per
line, for the table tests to compare with what the library wrote:

    version V / date Y M D (the header's raw bytes) / count N
    header_length N / record_length N
    field NAME TYPE LENGTH DECIMALS      (one line per field)
    record HEX / deleted HEX             (the field bytes of each record, raw)

Run with Debian's own /usr/bin/python3 and its python3-dbfread.
"""
import sys

import dbfread


def main(path):
    table = dbfread.DBF(path, raw=True, load=True, ignore_missing_memofile=True)
    header = table.header
    print('version', header.dbversion)
    print('date', header.year, header.month, header.day)
    print('count', header.numrecords)
    print('header_length', header.headerlen)
    print('record_length', header.recordlen)
    for field in table.fields:
        print('field', field.name, field.type, field.length, field.decimal_count)
    for kind, records in (('record', table.records), ('deleted', table.deleted)):
        for record in records:
            print(kind, b''.join(record.values()).hex())


if __name__ == '__main__':
    main(sys.argv[1])
