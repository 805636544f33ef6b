"""Tables of every kind as pandas DataFrames and numpy arrays: the values
dbfread gives (deleted records left out), the dtypes of each field type,
columns, where, chunksize and the deletion modes, and the package without
pandas."""
import datetime
import decimal
import math
import os
import subprocess
import sys

import dbfread
import numpy
import pandas
import pytest

import orvane

READER_TESTS = os.path.join(os.path.dirname(__file__), "..", "reader")
sys.path.insert(0, READER_TESTS)
import corpus  # noqa: E402
import peer_tables  # noqa: E402
from tool_reads_test import table as handmade  # noqa: E402


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    """python3-dbf's FoxPro 2, Visual FoxPro, dBASE III (F fields) and dBASE
    III with memo tables, each with record 2 deleted."""
    directory = tmp_path_factory.mktemp("written")
    peer_tables.write(str(directory))
    return directory


def plain(value):
    """A cell as a plain Python value: every kind of missing value is None."""
    if value is None or value is pandas.NA or value is pandas.NaT:
        return None
    if isinstance(value, float) and math.isnan(value):
        return None
    if isinstance(value, pandas.Timestamp):
        return value.to_pydatetime()
    if isinstance(value, numpy.generic):
        return value.item()
    return value


def same(ours, theirs):
    if isinstance(theirs, datetime.datetime) or isinstance(ours, datetime.datetime):
        theirs = datetime.datetime.combine(theirs, datetime.time()) \
            if type(theirs) is datetime.date else theirs
    if isinstance(ours, float) and isinstance(theirs, (float, int, decimal.Decimal)):
        return math.isclose(ours, float(theirs), rel_tol=1e-15)
    return ours == theirs


def assert_frames_match(ours, theirs):
    theirs = theirs.drop(columns=[c for c in theirs.columns if c.upper() == "_NULLFLAGS"])
    assert list(ours.columns) == list(theirs.columns)
    assert len(ours) == len(theirs)
    for name in ours.columns:
        for ours_cell, their_cell in zip(ours[name], theirs[name]):
            a, b = plain(ours_cell), plain(their_cell)
            assert same(a, b), (name, a, b)


@pytest.mark.parametrize("name", ["fox", "vfp", "gis", "memo3"])
def test_frames_hold_what_dbfread_reads(written, name):
    path = str(written / f"{name}.dbf")
    ours = orvane.read_dataframe(path)
    with orvane.Table.open(path, read_only=True) as table:
        code_page = table.encoding
    theirs = pandas.DataFrame(iter(dbfread.DBF(path, encoding=code_page)))
    assert_frames_match(ours, theirs)
    assert list(ours.index) == [1, 3, 4, 5] and ours.index.name == "recno"


@pytest.fixture(scope="module")
def corpus_tables(tmp_path_factory):
    """The real tables other software wrote (tests/reader/corpus.py)."""
    return corpus.corpus_tables(str(tmp_path_factory.mktemp("corpus")))


def test_corpus_tables_read_as_dbfread_reads_them(corpus_tables):
    if not corpus_tables:
        pytest.skip("no corpus table is installed or can be written here")
    for table in corpus_tables:
        theirs = dbfread.DBF(table.path, encoding=table.codec)
        with orvane.Table.open(table.path, read_only=True) as ours:
            assert (ours.code_page, ours.code_page_source) == (table.code_page, table.source), \
                table.writer
            records = list(ours)
        assert_frames_match(orvane.read_dataframe(table.path), pandas.DataFrame(iter(theirs)))
        expected = [{k: v for k, v in r.items() if k.upper() != "_NULLFLAGS"} for r in theirs]
        assert len(records) == len(expected), table.writer
        for record, wanted in zip(records, expected):
            assert list(record) == list(wanted), table.writer
            assert all(same(plain(a), plain(b)) for a, b in zip(record.values(),
                                                                 wanted.values())), \
                (table.writer, record, wanted)


def test_dtypes_follow_the_field_types(written):
    frame = orvane.read_dataframe(str(written / "vfp.dbf"))
    assert {name: str(dtype) for name, dtype in frame.dtypes.items()} == {
        "NAME": "object", "AMOUNT": "float64", "RATE": "float64", "OK": "boolean",
        "BORN": "datetime64[ns]", "NOTES": "object", "STAMP": "datetime64[ns]",
        "PRICE": "float64", "COUNT": "int64", "RATIO": "float64", "MAYBE": "Int64"}
    assert frame.loc[1, "STAMP"] == pandas.Timestamp(2020, 1, 2, 3, 4, 5)
    assert frame["MAYBE"].isna().tolist() == [False, False, True, False]
    exact = orvane.read_dataframe(str(written / "vfp.dbf"), exact=True)
    assert exact.loc[1, "PRICE"] == decimal.Decimal("12.3456")
    assert exact.loc[5, "AMOUNT"] == decimal.Decimal("99999.99")
    assert exact["COUNT"].dtype == "int64"


PEOPLE = [("NAME", "C", 10), ("AGE", "N", 3), ("BORN", "D", 8), ("OK", "L", 1),
          ("PAY", "N", 8, 2)]


@pytest.fixture
def people(workdir):
    """PEOPLE.DBF: five people, the second deleted, with blanks in AGE and OK."""
    with orvane.Table.create("PEOPLE.DBF", PEOPLE) as table:
        for n, (name, age, ok) in enumerate([("Ann", 30, True), ("Bob", 41, False),
                                             ("Cid", None, None), ("Dot", 7, True),
                                             ("Eve", 66, False)]):
            table.append({"NAME": name, "AGE": age, "OK": ok, "PAY": n * 1.5,
                          "BORN": datetime.date(1960 + n, 1, 1 + n)})
        table.put_raw(2, b"*" + table.read_raw(2)[1:])
    return "PEOPLE.DBF"


@pytest.mark.parametrize("options, names, recnos", [
    ({}, ["NAME", "AGE", "BORN", "OK", "PAY"], [1, 3, 4, 5]),
    ({"columns": ["pay", "NAME"]}, ["PAY", "NAME"], [1, 3, 4, 5]),
    ({"deleted": "include"}, ["NAME", "AGE", "BORN", "OK", "PAY"], [1, 2, 3, 4, 5]),
    ({"deleted": "only", "columns": ["NAME"]}, ["NAME"], [2]),
    ({"where": "AGE > 20"}, ["NAME", "AGE", "BORN", "OK", "PAY"], [1, 5]),
    ({"where": "AGE > 20", "deleted": "include"}, ["NAME", "AGE", "BORN", "OK", "PAY"],
     [1, 2, 5]),
    ({"where": "OK .AND. PAY > 1"}, ["NAME", "AGE", "BORN", "OK", "PAY"], [4]),
])
def test_columns_where_and_deleted_choose_what_is_read(people, options, names, recnos):
    frame = orvane.read_dataframe(people, **options)
    assert list(frame.columns) == names and list(frame.index) == recnos


def test_chunks_make_up_the_whole_frame(people):
    whole = orvane.read_dataframe(people, deleted="include")
    chunks = list(orvane.read_dataframe(people, deleted="include", chunksize=2))
    assert [len(c) for c in chunks] == [2, 2, 1]
    pandas.testing.assert_frame_equal(pandas.concat(chunks), whole)
    skipped = list(orvane.read_dataframe(people, chunksize=3, where="AGE > 20"))
    assert [list(c.index) for c in skipped] == [[1, 5]]


def test_blank_values_read_as_missing(people):
    frame = orvane.read_dataframe(people)
    assert str(frame["AGE"].dtype) == "Int64" and frame.loc[3, "AGE"] is pandas.NA
    assert frame.loc[3, "OK"] is pandas.NA and frame.loc[4, "OK"] == True  # noqa: E712
    assert frame.loc[1, "BORN"] == pandas.Timestamp(1960, 1, 1)
    assert orvane.read_dataframe(people, columns=["NAME"])["NAME"].tolist() == \
        ["Ann", "Cid", "Dot", "Eve"]


def test_table_column_gives_numpy_arrays(people):
    with orvane.Table.open(people) as table:
        assert table.column("PAY").tolist() == [0.0, 3.0, 4.5, 6.0]
        ages = table.column("AGE")
        assert ages.dtype == numpy.float64 and numpy.isnan(ages[1])
        assert table.column("AGE", where="AGE > 0").dtype == numpy.int64
        assert table.column("BORN").dtype == numpy.dtype("datetime64[ns]")
        assert table.column("OK").tolist() == [True, None, True, False]
        assert table.column("NAME", deleted="only").tolist() == ["Bob"]
        frame = table.to_pandas(columns=["NAME"])
        assert list(frame.index) == [1, 3, 4, 5]


@pytest.mark.parametrize("options, error", [
    ({"columns": ["NOPE"]}, orvane.TableError),
    ({"where": "AGE >"}, orvane.ExpressionError),
    ({"where": "AGE + 1"}, orvane.ExpressionError),
    ({"deleted": "sometimes"}, ValueError),
    ({"chunksize": 0}, ValueError),
])
def test_wrong_arguments_raise(people, options, error):
    with pytest.raises(error):
        result = orvane.read_dataframe(people, **options)
        list(result) if options.get("chunksize") is not None else None


def test_where_names_only_fields_the_language_knows(written):
    path = str(written / "vfp.dbf")
    assert list(orvane.read_dataframe(path, where="amount < 0 .OR. ok").index) == [1, 4]
    with pytest.raises(orvane.ExpressionError, match="count.*bad field name"):
        orvane.read_dataframe(path, where="count > 0")


def test_whole_numbers_with_a_fraction_turn_the_column_to_float(workdir):
    fields = [("N", "N", 5, 0, 0)]
    records = [b"    1", b"  1.5", b"     ", b"   -3"]
    with open("ODD.DBF", "wb") as out:
        out.write(handmade(0x03, fields, [b" " + r for r in records]))
    frame = orvane.read_dataframe("ODD.DBF")
    assert frame["N"].dtype == numpy.float64
    assert [plain(v) for v in frame["N"]] == [1.0, 1.5, None, -3.0]
    with orvane.Table.open("ODD.DBF") as table:
        assert [r["N"] for r in table] == [1, 1.5, None, -3]


def test_long_text_grows_the_buffers(workdir):
    with orvane.Table.create("WIDE.DBF", [("TEXT", "C", 254), ("N", "N", 6)]) as table:
        for n in range(3000):
            table.append({"TEXT": chr(ord("a") + n % 26) * (254 - n % 7), "N": n})
    frame = orvane.read_dataframe("WIDE.DBF")
    assert frame["TEXT"].str.len().tolist() == [254 - n % 7 for n in range(3000)]
    assert frame["N"].tolist() == list(range(3000))


# python3 run in a child with pandas and numpy made impossible to import.
NO_PANDAS = """
import sys
sys.modules["pandas"] = None
sys.modules["numpy"] = None
sys.path.insert(0, sys.argv[1])
import orvane
with orvane.Table.open(sys.argv[2]) as table:
    print(len(list(table)))
    try:
        table.column("NAME")
    except ImportError as error:
        print(error)
try:
    orvane.read_dataframe(sys.argv[2])
except ImportError as error:
    print(error)
"""


def test_the_package_works_without_pandas_and_says_what_to_install(people, source_dir):
    child = subprocess.run([sys.executable, "-c", NO_PANDAS,
                            str(source_dir / "bindings" / "python"), people],
                           capture_output=True, text=True, check=True)
    lines = child.stdout.splitlines()
    assert lines[0] == "4"
    assert "numpy" in lines[1] and "install" in lines[1]
    assert "pandas" in lines[2] and "install" in lines[2]
