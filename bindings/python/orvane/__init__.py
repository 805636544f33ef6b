"""Orvane for Python: dBASE-style tables (.DBF) of every kind the family
wrote, B-tree indexes (.NDX) and expressions, through the Orvane library's C
interface; tables as pandas DataFrames when pandas is installed.

    import orvane
    with orvane.Table.open("ADDR.DBF") as table:
        for record in table:
            print(record.recno, record["LNAME"])
    frame = orvane.read_dataframe("ADDR.DBF", columns=["LNAME", "ZIP"])
"""
from ._native import status_text, version
from .errors import (EngineError, Error, ExpressionError, FieldValueError, FileSystemError,
                     IndexFileError, TableError)
from .expression import Expression, compile
from .fields import Field
from .frames import read_dataframe
from .index import Index
from .table import Record, Table

__version__ = version()

__all__ = [
    "EngineError", "Error", "Expression", "ExpressionError", "Field", "FieldValueError",
    "FileSystemError", "Index", "IndexFileError", "Record", "Table", "TableError", "compile",
    "read_dataframe", "status_text", "version",
]
