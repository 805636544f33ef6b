"""Indexes and expressions through the Python package."""
import random

import pytest

import orvane


@pytest.fixture
def names(workdir):
    rng = random.Random(7)
    words = ["".join(rng.choice("ABCDEFGHIJ") for _ in range(rng.randint(1, 8)))
             for _ in range(300)]
    table = orvane.Table.create("NAMES.DBF", [("NAME", "C", 8), ("N", "N", 5)])
    for i, word in enumerate(words):
        table.append({"NAME": word, "N": i})
    yield table, words
    table.close()


def test_iteration_in_key_order(names):
    table, words = names
    with orvane.Index.create("NAMES.NDX", "NAME", table) as index:
        assert index.key_length == 8 and index.expression == "NAME"
        entries = list(index)
    expected = sorted((w.ljust(8), recno) for recno, w in enumerate(words, 1))
    assert sorted(entries) == expected
    assert [key for key, _ in entries] == sorted(w.ljust(8) for w in words)


def test_find_by_prefix(names):
    table, words = names
    with orvane.Index.create("NAMES.NDX", "NAME", table) as index:
        for prefix in ("A", "BC", words[10][:3], "JJJJJJJJ"):
            matches = [w for w in words if w.startswith(prefix)]
            recno = index.find(prefix)
            if matches:
                assert recno is not None and words[recno - 1] == min(matches)
            else:
                assert recno is None
        assert index.find("A" * 9) is None  # longer than the key


def test_add_delete_and_reopen(names):
    table, words = names
    with orvane.Index.create("NAMES.NDX", "NAME", table) as index:
        index.delete(words[0].ljust(8), 1)
        index.add(" " * 8, 999)
        assert index.first() == (" " * 8, 999)
    with orvane.Index.open("NAMES.NDX") as index:
        assert index.expression == "NAME" and len(list(index)) == len(words)
        assert (words[0].ljust(8), 1) not in list(index)
        with pytest.raises(orvane.IndexFileError) as gone:
            index.delete(words[0].ljust(8), 1)
        assert gone.value.status == 122


def test_unique_index_refuses_a_duplicate(workdir):
    with orvane.Table.create("U.DBF", [("CODE", "C", 3)]) as table:
        table.append({"CODE": "ABC"})
        with orvane.Index.create("U.NDX", "CODE", table, unique=True) as index:
            assert index.unique
            with pytest.raises(orvane.IndexFileError) as dup:
                index.add("ABC", 2)
            assert dup.value.status == 124


def test_numeric_index_yields_numbers(names):
    table, _ = names
    with orvane.Index.create("N.NDX", "N*-1", table) as index:
        assert index.numeric
        keys = [key for key, _ in index]
        assert keys == sorted(-n for n in range(300))
        assert index.find(-5) == 6


@pytest.mark.parametrize("text, kind, value", [
    ("NAME", "C", None),
    ("N*2+1", "N", None),
    ("N > 100", "L", None),
    ("'ab'+'cd'", "C", "abcd"),
    ("7/2", "N", 3.5),
    ("UPPER('x') = 'X'", "L", True),
])
def test_expressions(names, text, kind, value):
    table, words = names
    expression = orvane.compile(text, table)
    assert expression.type == kind
    record = table[150]
    got = expression(record)
    if value is not None:
        assert got == value
    elif kind == "C":
        assert got == words[149].ljust(8)
    elif kind == "N":
        assert got == 149 * 2 + 1
    else:
        assert got is True


@pytest.mark.parametrize("text, status", [
    ("N +* 2", 134),
    ("NAME + 1", 137),
    ("(N", 136),
    ("'open", 132),
    ("NOSUCHFIELD1", 133),
])
def test_compile_failures_raise(names, text, status):
    table, _ = names
    with pytest.raises(orvane.ExpressionError) as failure:
        orvane.compile(text, table)
    assert failure.value.status == status
    assert failure.value.meaning == orvane.status_text(status)


def test_evaluation_failure_raises(workdir):
    with pytest.raises(orvane.ExpressionError) as failure:
        orvane.compile("1/0")()
    assert failure.value.status == 141
