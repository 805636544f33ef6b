"""Tables through the Python package: records as Python values, writing from
mappings, raw bytes, and the failures each raise."""
import datetime
import decimal

import pytest

import orvane

PEOPLE = [("NAME", "C", 10), ("AGE", "N", 3), ("BORN", "D", 8), ("OK", "L", 1),
          ("PAY", "N", 8, 2)]


def make_people(path="PEOPLE.DBF", **options):
    table = orvane.Table.create(path, PEOPLE, **options)
    table.append({"NAME": "Miller", "AGE": 41, "BORN": datetime.date(1985, 4, 12), "OK": True,
                  "PAY": 1234.5})
    table.append({"name": "Abbott", "AGE": 7})
    table.append({"NAME": "Kowalski", "AGE": -3, "OK": False, "PAY": -0.25})
    return table


def test_records_read_as_python_values(workdir):
    with make_people() as table:
        assert [f.name for f in table.fields] == ["NAME", "AGE", "BORN", "OK", "PAY"]
        assert table.fields[4] == orvane.Field("PAY", "N", 8, 2)
        assert len(table) == 3
        records = list(table)
    assert [r.recno for r in records] == [1, 2, 3]
    assert records[0] == {"NAME": "Miller", "AGE": 41, "BORN": datetime.date(1985, 4, 12),
                          "OK": True, "PAY": 1234.5}
    assert records[1] == {"NAME": "Abbott", "AGE": 7, "BORN": None, "OK": None, "PAY": None}
    assert records[2]["AGE"] == -3 and records[2]["OK"] is False
    assert records[0].raw == b" Miller    " + b" 41" + b"19850412" + b"T" + b" 1234.50"
    assert not records[0].deleted


def test_reopened_table_gives_the_same_records(workdir):
    with make_people() as table:
        before = list(table)
    with orvane.Table.open("PEOPLE.DBF") as table:
        assert list(table) == before
        assert table[2] == before[1] and table[2].recno == 2


def test_setitem_changes_only_the_named_fields(workdir):
    with make_people() as table:
        table[2] = {"PAY": 3, "OK": True}
        assert table[2] == {"NAME": "Abbott", "AGE": 7, "BORN": None, "OK": True, "PAY": 3.0}
        assert table[1]["PAY"] == 1234.5


def test_decimals_on_request(workdir):
    with make_people(decimals=True) as table:
        assert table[1]["PAY"] == decimal.Decimal("1234.50")
        assert table[1]["AGE"] == decimal.Decimal(41)


def test_deleted_mark_and_raw_bytes_round_trip(workdir):
    with make_people() as table:
        raw = b"*" + table.read_raw(1)[1:]
        table.put_raw(1, raw)
        assert table[1].deleted and table.read_raw(1) == raw


@pytest.mark.parametrize("values, message", [
    ({"NAME": "x" * 11}, "does not fit"),
    ({"AGE": 1000}, "does not fit"),
    ({"AGE": "12"}, "not a number"),
    ({"PAY": float("nan")}, "no field text"),
    ({"BORN": "19850412"}, "not a date"),
    ({"OK": 1}, "not a bool"),
    ({"NOPE": 1}, "no field named NOPE"),
])
def test_values_that_do_not_fit_raise(workdir, values, message):
    with make_people() as table:
        with pytest.raises(orvane.FieldValueError, match=message):
            table.append(values)
        assert len(table) == 3


@pytest.mark.parametrize("stored, error", [
    (b"12x", "AGE"),
    (b"20191301", "BORN"),
    (b"Q", "OK"),
])
def test_field_text_that_is_no_value_reads_as_none_with_a_warning(workdir, stored, error):
    with make_people() as table:
        raw = bytearray(table.read_raw(1))
        offsets = {"AGE": 11, "BORN": 14, "OK": 22}
        raw[offsets[error]:offsets[error] + len(stored)] = stored
        table.put_raw(1, bytes(raw))
        with pytest.warns(UserWarning, match=f"field {error}: .*in records 1..3"):
            records = list(table)
        assert records[0][error] is None and records[1]["AGE"] == 7
        assert table.read_raw(1) == bytes(raw)


def test_failures_carry_status_and_meaning(workdir):
    with pytest.raises(orvane.FileSystemError) as missing:
        orvane.Table.open("MISSING.DBF")
    assert missing.value.status == 2 and missing.value.meaning == "no such file"
    make_people().close()
    with pytest.raises(orvane.FileSystemError) as exists:
        orvane.Table.create("PEOPLE.DBF", PEOPLE)
    assert exists.value.status == 80
    with orvane.Table.open("PEOPLE.DBF") as table:
        with pytest.raises(orvane.TableError) as out_of_range:
            table[4]
        assert out_of_range.value.status == 113
    with pytest.raises(orvane.TableError) as bad_type:
        orvane.Table.create("BAD.DBF", [("X", "Q", 3)])
    assert bad_type.value.status == 103
    assert isinstance(bad_type.value, orvane.Error)


def test_not_a_table_is_refused(workdir):
    (workdir / "JUNK.DBF").write_bytes(b"\x03" + b"\xff" * 40)
    with pytest.raises(orvane.TableError) as junk:
        orvane.Table.open("JUNK.DBF")
    assert junk.value.status == 115


def test_closed_table_refuses_calls(workdir):
    table = make_people()
    table.close()
    table.close()
    assert table.closed
    with pytest.raises(orvane.TableError):
        table[1]


def test_dbase2_layout(workdir):
    with orvane.Table.create("OLD.DBF", [("CODE", "C", 4), ("QTY", "N", 5)], layout=2) as table:
        assert table.layout == 2
        table.append({"CODE": "AB", "QTY": 12})
    with orvane.Table.open("OLD.DBF") as table:
        assert table.layout == 2 and list(table) == [{"CODE": "AB", "QTY": 12}]


def test_version_is_the_library_version():
    assert orvane.version() == orvane.__version__
    assert orvane.version().count(".") == 2


def test_iteration_and_single_reads_agree_on_odd_field_texts(workdir):
    # Texts the quick whole-column conversions refuse or could read
    # differently: blanks, NULs, signs, a leading zero, zero dates, '?'.
    odd = [
        (b"Zo\x89", b"   ", b"00000000", b"?", b"        "),
        (b"A\0\0", b"-0 ", b"        ", b" ", b"   -1.50"),
        (b"  lead", b"007", b"20240229", b"y", b"1e3     "),
        (b"", b"\0\0\0", b"19991231", b"n", b"\0" * 8),
    ]
    with orvane.Table.create("ODD.DBF", PEOPLE) as table:
        for _ in range(3):  # more than one row of each, across the column
            for name, age, born, ok, pay in odd:
                table.put_raw(0, b" " + name.ljust(10) + age + born + ok + pay)
        assert len(table) == 12
        iterated = list(table)
        singles = [table[n] for n in range(1, 13)]
    assert iterated == singles
    assert [r.raw for r in iterated] == [r.raw for r in singles]
    assert iterated[0] == {"NAME": "Zoë", "AGE": None, "BORN": None, "OK": None, "PAY": None}
    assert iterated[1]["NAME"] == "A" and iterated[1]["AGE"] == 0
    assert iterated[1]["PAY"] == -1.5 and iterated[2]["PAY"] == 1000.0
    assert iterated[2]["NAME"] == "  lead" and iterated[2]["AGE"] == 7


def test_iteration_crosses_chunks(workdir):
    with orvane.Table.create("MANY.DBF", [("N", "N", 6)], buffered=True) as table:
        for n in range(2500):
            table.append({"N": n})
        assert [r["N"] for r in table] == list(range(2500))
        assert [r.recno for r in table][-1] == 2500
