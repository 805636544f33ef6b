"""Orvane for Python: dBASE-style tables (.DBF), B-tree indexes (.NDX) and
expressions, through the Orvane library's C interface.

    import orvane
    with orvane.Table.open("ADDR.DBF") as table:
        for record in table:
            print(record.recno, record["LNAME"])
"""
from ._native import status_text, version
from .errors import (EngineError, Error, ExpressionError, FieldValueError, FileSystemError,
                     IndexFileError, TableError)
from .expression import Expression, compile
from .fields import Field
from .index import Index
from .table import Record, Table

__version__ = version()

__all__ = [
    "EngineError", "Error", "Expression", "ExpressionError", "Field", "FieldValueError",
    "FileSystemError", "Index", "IndexFileError", "Record", "Table", "TableError", "compile",
    "status_text", "version",
]
