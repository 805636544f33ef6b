"""The outcome of one run of the built `orvane` program, as the tool's tests
read it: exit status, standard output and standard error as text."""
import csv
import io
import json


class Run:
    """The outcome of one run of the tool."""

    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout.decode('utf-8', 'replace')
        self.err = completed.stderr.decode('utf-8', 'replace')

    def json_lines(self):
        return [json.loads(line) for line in self.out.splitlines()]

    def csv_rows(self):
        return list(csv.reader(io.StringIO(self.out, newline='')))
