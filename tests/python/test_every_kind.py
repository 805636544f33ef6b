"""orvane.Table reads every table kind the family wrote as dbfread does: the
kinds the library's calls do not write read-only, text in the code page the
.cpg file, the language driver or the text names, memo text, and deleted
records left out unless asked for."""
import decimal
import os
import struct
import sys
import warnings

import dbfread
import pytest

import orvane

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reader"))
import peer_tables  # noqa: E402
from tool_reads_test import fpt, table as handmade  # noqa: E402


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    directory = tmp_path_factory.mktemp("written")
    peer_tables.write(str(directory))
    return directory


def plain(records):
    """Records as dicts without _NullFlags, decimals as floats (dbfread reads
    currency as Decimal, numbers as float)."""
    return [{k: float(v) if isinstance(v, decimal.Decimal) else v for k, v in r.items()
             if k.upper() != "_NULLFLAGS"} for r in records]


@pytest.mark.parametrize("name, kind", [("fox", "FoxPro 2 with memo"),
                                        ("vfp", "Visual FoxPro"),
                                        ("gis", "dBASE III"),
                                        ("memo3", "dBASE III with memo")])
def test_records_are_what_dbfread_reads(written, name, kind):
    path = str(written / f"{name}.dbf")
    with orvane.Table.open(path) as table:
        assert table.kind == kind
        live = list(table)
        deleted = list(table.records(deleted="only"))
        everything = list(table.records(deleted="include"))
        theirs = dbfread.DBF(path, encoding=table.encoding, load=True)
    assert plain(theirs.records) == plain(live)
    assert plain(theirs.deleted) == plain(deleted)
    assert [r.recno for r in everything] == [1, 2, 3, 4, 5]
    assert [r.recno for r in deleted] == [2] and deleted[0].deleted


def test_memo_text_is_read_from_the_memo_file(written):
    with orvane.Table.open(str(written / "fox.dbf")) as table:
        notes = [r["NOTES"] for r in table.records(deleted="include")]
    assert notes == [n or None for n in peer_tables.NOTES]


def test_kinds_the_calls_do_not_write_are_read_only(written):
    with orvane.Table.open(str(written / "vfp.dbf")) as table:
        assert table.read_only and len(table) == 5
        assert table[2].deleted and table[2].recno == 2
        with pytest.raises(orvane.TableError, match="Visual FoxPro table, which this package "
                                                    "reads but does not write"):
            table.append({"NAME": "Zed"})
        with pytest.raises(orvane.TableError):
            table[1] = {"NAME": "Zed"}
    with orvane.Table.open(str(written / "gis.dbf"), read_only=True) as table:
        with pytest.raises(orvane.TableError, match="opened read-only"):
            table.put_raw(0, b" " * table.record_length)


def one_town(path, stored, driver=0, cpg=None):
    path.write_bytes(handmade(0x03, [("TOWN", "C", 12, 0, 0)], [b" " + stored.ljust(12)],
                              language_driver=driver))
    if cpg is not None:
        path.with_suffix(".cpg").write_bytes(cpg)
    return str(path)


@pytest.mark.parametrize("text, codec, driver, cpg, page, source", [
    ("Québec", "cp1252", 0x57, None, "CP1252", "language driver"),
    ("Québec", "cp850", 0x02, None, "CP850", "language driver"),
    ("Łódź", "cp852", 0x64, None, "CP852", "language driver"),
    ("Москва", "cp866", 0x65, None, "CP866", "language driver"),
    ("Αθήνα", "cp1253", 0xCB, None, "CP1253", "language driver"),
    ("Łódź", "cp1250", 0x00, b"ANSI 1250", "CP1250", "cpg file"),
    ("Québec", "utf-8", 0x00, b"UTF-8\r\n", "UTF-8", "cpg file"),
    ("Québec", "utf-8", 0x57, None, "UTF-8", "content"),
    ("Québec", "cp437", 0x00, None, "CP437", "default"),
])
def test_text_is_decoded_from_the_code_page_resolved(workdir, text, codec, driver, cpg, page,
                                                     source):
    path = one_town(workdir / "town.dbf", text.encode(codec), driver, cpg)
    with orvane.Table.open(path) as table:
        assert (table.code_page, table.code_page_source) == (page, source)
        assert [r["TOWN"] for r in table] == [text]
    assert orvane.read_dataframe(path)["TOWN"].tolist() == [text]


def test_encoding_overrides_every_label(workdir):
    path = one_town(workdir / "town.dbf", "Québec".encode("cp1252"), 0x65)
    with orvane.Table.open(path, encoding="1252") as table:
        assert table.code_page_source == "option" and table[1]["TOWN"] == "Québec"
    with pytest.raises(orvane.Error, match="no-such-page"):
        orvane.Table.open(path, encoding="no-such-page")


def test_missing_memo_reads_as_none_with_a_warning(workdir):
    memo, blocks = fpt([b"kept"])
    records = [b" " + struct.pack("<I", blocks[0]), b" " + struct.pack("<I", 999)]
    (workdir / "notes.dbf").write_bytes(handmade(0x30, [("NOTE", "M", 4, 0, 0)], records,
                                                 back_link=263))
    (workdir / "notes.fpt").write_bytes(memo)
    with orvane.Table.open("notes.dbf") as table:
        with pytest.warns(UserWarning, match="field NOTE"):
            assert [r["NOTE"] for r in table] == ["kept", None]
    os.remove(workdir / "notes.fpt")
    with orvane.Table.open("notes.dbf") as table:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            assert [r["NOTE"] for r in table] == [None, None]
        assert len(caught) == 1


def test_iteration_leaves_deleted_records_out_as_the_table_was_opened(workdir):
    with orvane.Table.create("D.DBF", [("N", "N", 3)]) as table:
        for n in range(4):
            table.append({"N": n})
        table.put_raw(3, b"*" + table.read_raw(3)[1:])
        assert [r["N"] for r in table] == [0, 1, 3]
    for deleted, values in (("skip", [0, 1, 3]), ("include", [0, 1, 2, 3]), ("only", [2])):
        with orvane.Table.open("D.DBF", deleted=deleted) as table:
            assert [r["N"] for r in table] == values
    with pytest.raises(ValueError, match="deleted must be one of skip, include, only"):
        orvane.Table.open("D.DBF", deleted="all")
