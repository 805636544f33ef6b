"""Shared fixtures of the Python package's tests: the package from the source
tree, the library named by ORVANE_LIBRARY (CTest points it at the build's
shared library), and a fresh temporary directory per test."""
import pathlib
import sys

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "bindings" / "python"))


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """A fresh directory, made the current one: the library's file names are relative."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


@pytest.fixture
def source_dir():
    return SOURCE
