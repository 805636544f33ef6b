#!/usr/bin/python3
"""Reads every record of a 200,000-record table into Python values: the
orvane package beside the peers dbfread and python3-dbf, in one run, each
on the same file. Prints `name count ns_per_item` per reader (process CPU
time), ours first, each peer on a line of its own.

usage: python_read_bench.py [COUNT]   (ORVANE_LIBRARY names the library)
"""
import datetime
import os
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "bindings" / "python"))

import dbf  # noqa: E402
import dbfread  # noqa: E402

import orvane  # noqa: E402

FIELDS = [("NAME", "C", 12), ("CITY", "C", 20), ("AGE", "N", 3), ("SALARY", "N", 9, 2),
          ("BORN", "D", 8), ("MARRIED", "L", 1)]
CITIES = ["LONDON", "PARIS", "NEW YORK", "OSLO", "LIMA"]


def make_table(path, count):
    with orvane.Table.create(path, FIELDS, buffered=True) as table:
        for i in range(count):
            table.append({"NAME": f"NAME{i:07d}", "CITY": CITIES[i % 5], "AGE": i % 100,
                          "SALARY": (i % 100000) / 4,
                          "BORN": datetime.date(1950 + i % 60, 1 + i % 12, 1 + i % 28),
                          "MARRIED": i % 2 == 0})


def read_orvane(path):
    with orvane.Table.open(path) as table:
        return sum(1 for _ in table)


def read_dbfread(path):
    return sum(1 for _ in dbfread.DBF(path, encoding="cp437"))


def read_python_dbf(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        return sum(1 for record in table if list(record) is not None)
    finally:
        table.close()


def timed(name, count, reader, path):
    start = time.process_time_ns()
    read = reader(path)
    ns = time.process_time_ns() - start
    if read != count:
        sys.exit(f"{name}: read {read} records of {count}")
    print(f"{name} {count} {ns / count:.1f}", flush=True)
    return ns


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 200_000
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        make_table("BENCH.DBF", count)
        ours = timed("python_read_orvane", count, read_orvane, "BENCH.DBF")
        for name, reader in (("python_read_dbfread", read_dbfread),
                             ("python_read_python3_dbf", read_python_dbf)):
            theirs = timed(name, count, reader, "BENCH.DBF")
            print(f"# {name} / python_read_orvane = {theirs / ours:.2f}", file=sys.stderr)


if __name__ == "__main__":
    main()
