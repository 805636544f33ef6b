"""The package reads what the independent writers write (python3-dbf, Perl's
XBase) and gets the values the independent reader dbfread gets from the same
files; dbfread reads what the package writes."""
import datetime
import subprocess

import dbf
import dbfread
import orvane


def dbfread_records(path):
    """dbfread's (live records, deleted records), each a list of plain dicts."""
    table = dbfread.DBF(str(path), encoding="cp437", ignore_missing_memofile=True)
    return [dict(r) for r in table.records], [dict(r) for r in table.deleted]


def orvane_records(path):
    with orvane.Table.open(path) as table:
        records = list(table.records(deleted="include"))
    return ([dict(r) for r in records if not r.deleted],
            [dict(r) for r in records if r.deleted])


ROWS = [
    ("Zoë", 5, datetime.date(2001, 2, 3), True, 12.25),
    ("", None, None, None, None),
    ("Bob", -12, datetime.date(1999, 12, 31), False, -0.5),
    ("Very long!", 999, datetime.date(1900, 1, 1), True, 99999.99),
]


def test_python_dbf_table_matches_dbfread(workdir):
    table = dbf.Table("PYDBF.DBF", "NAME C(10); AGE N(3,0); BORN D; OK L; PAY N(8,2)",
                      dbf_type="db3", codepage="cp437")
    table.open(dbf.READ_WRITE)
    for row in ROWS:
        table.append(row)
    dbf.delete(table[2])
    table.close()

    live, deleted = orvane_records("PYDBF.DBF")
    assert (live, deleted) == dbfread_records(workdir / "PYDBF.DBF")
    assert live[0]["NAME"] == "Zoë" and deleted[0]["NAME"] == "Bob"


def test_perl_xbase_table_matches_dbfread(workdir, source_dir):
    script = source_dir / "tests" / "table" / "xbase_write.pl"
    subprocess.run(["/usr/bin/perl", str(script), "xbase.dbf"], check=True)
    live, deleted = orvane_records("xbase.dbf")
    assert (live, deleted) == dbfread_records(workdir / "xbase.dbf")
    assert len(live) == 3 and len(deleted) == 1


def test_dbfread_reads_what_the_package_writes(workdir):
    fields = [("NAME", "C", 10), ("AGE", "N", 3), ("BORN", "D", 8), ("OK", "L", 1),
              ("PAY", "N", 8, 2)]
    names = ("NAME", "AGE", "BORN", "OK", "PAY")
    with orvane.Table.create("MINE.DBF", fields) as table:
        for row in ROWS:
            table.append(dict(zip(names, row)))
    live, deleted = dbfread_records(workdir / "MINE.DBF")
    assert deleted == []
    assert live == [dict(zip(names, row)) for row in ROWS]


def test_python_dbf_empty_table(workdir):
    table = dbf.Table("EMPTY.DBF", "CODE C(4)", dbf_type="db3")
    table.open(dbf.READ_WRITE)
    table.close()
    with orvane.Table.open("EMPTY.DBF") as mine:
        assert len(mine) == 0 and list(mine) == []
        assert mine.fields == [orvane.Field("CODE", "C", 4)]
