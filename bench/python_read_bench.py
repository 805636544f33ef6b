#!/usr/bin/python3
"""Reads every record of a 200,000-record table into Python values: the
orvane package beside the peers dbfread and python3-dbf, in one run, each
on the same file. Prints `name count ns_per_item` per reader (process CPU
time), ours first, each peer on a line of its own.

Then reads a 1,000,000-record table into a pandas DataFrame: orvane's
read_dataframe beside `pandas.DataFrame(iter(dbfread.DBF(path)))`, each in a
fresh child process that has imported what it needs before the clock starts.
Prints the wall time per record and the growth of the child's peak resident
memory per record (`python-dataframe[-dbfread]-peak-bytes`).

usage: python_read_bench.py [COUNT [FRAME_COUNT]]   (ORVANE_LIBRARY names the library)
"""
import datetime
import os
import pathlib
import subprocess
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


# The child that reads the DataFrame: imports first, then times the read and
# measures how far the peak resident memory grew during it. Prints
# "nanoseconds peak_kilobytes_grown records".
FRAME_CHILD = """
import resource, sys, time
sys.path.insert(0, sys.argv[2])
import pandas
import dbfread
import orvane
def read(path):
    if sys.argv[1] == "orvane":
        return orvane.read_dataframe(path)
    return pandas.DataFrame(iter(dbfread.DBF(path, encoding="cp437")))
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter_ns()
frame = read(sys.argv[3])
ns = time.perf_counter_ns() - start
grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
print(ns, grown, len(frame))
"""


def make_frame_table(path, count):
    """The table of make_table, written as record bytes: quicker for a million
    (and unbuffered: the engine's cache reaches only a file's first 16 MB)."""
    with orvane.Table.create(path, FIELDS) as table:
        for i in range(count):
            born = datetime.date(1950 + i % 60, 1 + i % 12, 1 + i % 28).strftime("%Y%m%d")
            record = (f" NAME{i:07d} {CITIES[i % 5]:<20}{i % 100:>3}{(i % 100000) / 4:>9.2f}"
                      f"{born}{'T' if i % 2 == 0 else 'F'}")
            table.put_raw(0, record.encode("ascii"))


def frame_child(reader, path, count):
    package = str(pathlib.Path(__file__).resolve().parents[1] / "bindings" / "python")
    out = subprocess.run([sys.executable, "-c", FRAME_CHILD, reader, package, path],
                         check=True, capture_output=True, text=True).stdout.split()
    ns, grown_kb, rows = (int(x) for x in out)
    if rows != count:
        sys.exit(f"{reader}: a frame of {rows} rows of {count}")
    return ns, grown_kb * 1024


def frames(count):
    make_frame_table("FRAME.DBF", count)
    results = {}
    for name, reader in (("python-dataframe", "orvane"),
                         ("python-dataframe-dbfread", "dbfread")):
        ns, peak = results[name] = frame_child(reader, "FRAME.DBF", count)
        print(f"{name} {count} {ns / count:.1f}", flush=True)
        print(f"{name}-peak-bytes {count} {peak / count:.1f}", flush=True)
    (ours_ns, ours_peak), (their_ns, their_peak) = results.values()
    print(f"# dbfread + pandas / read_dataframe: time {their_ns / ours_ns:.1f}x, "
          f"peak memory {their_peak / max(ours_peak, 1):.1f}x", file=sys.stderr)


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
    frame_count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        make_table("BENCH.DBF", count)
        ours = timed("python_read_orvane", count, read_orvane, "BENCH.DBF")
        for name, reader in (("python_read_dbfread", read_dbfread),
                             ("python_read_python3_dbf", read_python_dbf)):
            theirs = timed(name, count, reader, "BENCH.DBF")
            print(f"# {name} / python_read_orvane = {theirs / ours:.2f}", file=sys.stderr)
        frames(frame_count)


if __name__ == "__main__":
    main()
