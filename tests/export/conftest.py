"""Fixtures of the export tests: a fresh directory per test where the built
`orvane` runs as a real process, tables made there by other software, and a
real PostgreSQL server the tests start themselves (initdb and pg_ctl, as an
unprivileged user when run as root, listening only on a Unix socket in a
temporary directory), with a fresh database per test.
"""
import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'tool'))
from tool_run import Run  # noqa: E402

HERE = Path(__file__).resolve().parent


class Workdir:
    """A fresh directory where tables are made and the tool runs."""

    def __init__(self, path):
        self.path = path

    def run(self, *args):
        completed = subprocess.run([os.environ['ORVANE_TOOL'], *map(str, args)], cwd=self.path,
                                   capture_output=True, timeout=300)
        return Run(completed)

    def ok(self, *args):
        result = self.run(*args)
        assert result.code == 0, f'{args}: {result.err}'
        return result

    def python(self, script, *args):
        """Runs a script with Debian's Python, which has dbf, dbfread and psycopg2."""
        return subprocess.run(['/usr/bin/python3', '-c', script, *map(str, args)], cwd=self.path,
                              check=True, capture_output=True, timeout=120).stdout.decode()


@pytest.fixture
def work(tmp_path):
    return Workdir(tmp_path)


def _server_programs():
    found = sorted(glob.glob('/usr/lib/postgresql/*/bin/initdb'))
    if not found:
        return None
    bin_dir = Path(found[-1]).parent
    return bin_dir if (bin_dir / 'pg_ctl').exists() else None


def _as_server_user(command):
    """The command as the unprivileged user when this process is root: the
    server refuses to run as root."""
    if os.geteuid() != 0:
        return command
    return ['runuser', '-u', 'nobody', '--', *command]


class Server:
    """A PostgreSQL server on a Unix socket in `socket_dir`."""

    def __init__(self, socket_dir):
        self.socket_dir = socket_dir
        self.count = 0

    def uri(self, database):
        return f'postgresql:///{database}?host={self.socket_dir}&user=postgres'

    def connect(self, database='postgres'):
        import psycopg2
        return psycopg2.connect(host=str(self.socket_dir), dbname=database, user='postgres')

    def new_database(self):
        self.count += 1
        name = f'export_{self.count}'
        conn = self.connect()
        conn.autocommit = True
        with conn.cursor() as cursor:
            cursor.execute(f'CREATE DATABASE {name}')
        conn.close()
        return name


@pytest.fixture(scope='session')
def postgres_server():
    programs = _server_programs()
    if programs is None:
        pytest.skip('the PostgreSQL server (initdb, pg_ctl) is not installed')
    home = Path(tempfile.mkdtemp(prefix='orvane-pg-'))
    if os.geteuid() == 0:
        nobody = pwd.getpwnam('nobody')
        os.chown(home, nobody.pw_uid, nobody.pw_gid)
    data = home / 'data'
    subprocess.run(_as_server_user([str(programs / 'initdb'), '-D', str(data), '-U', 'postgres',
                                    '-A', 'trust', '-E', 'UTF8', '--locale=C']),
                   check=True, capture_output=True, timeout=120)
    options = f"-c listen_addresses='' -k {home} -c fsync=off -c full_page_writes=off"
    subprocess.run(_as_server_user([str(programs / 'pg_ctl'), '-D', str(data), '-w', '-l',
                                    str(home / 'log'), '-o', options, 'start']),
                   check=True, capture_output=True, timeout=120)
    try:
        yield Server(home)
    finally:
        subprocess.run(_as_server_user([str(programs / 'pg_ctl'), '-D', str(data), '-m', 'fast',
                                        'stop']), capture_output=True, timeout=120)
        shutil.rmtree(home, ignore_errors=True)


@pytest.fixture
def database(postgres_server):
    """A fresh database: (server, its name)."""
    return postgres_server, postgres_server.new_database()


def _quoted(name):
    return '"' + name.replace('"', '""') + '"'


class SqliteDestination:
    """A SQLite file in the test's directory, read back through the sqlite3 library."""

    def __init__(self, path):
        self.path = path
        self.uri = str(path)

    def query(self, sql, *params):
        import sqlite3
        with sqlite3.connect(self.path) as conn:
            return conn.execute(sql, params).fetchall()

    def tables(self):
        if not self.path.exists():
            return set()
        return {row[0] for row in self.query("SELECT name FROM sqlite_master WHERE type = 'table'")}

    def columns(self, table):
        return [(row[1], row[2]) for row in self.query(f'PRAGMA table_info({_quoted(table)})')]

    def rows(self, table):
        return [list(row) for row in self.query(f'SELECT * FROM {_quoted(table)} ORDER BY rowid')]


class PostgresDestination:
    """A fresh database on the tests' server, read back through psycopg2."""

    def __init__(self, server, name):
        self.server = server
        self.uri = server.uri(name)
        self.name = name

    def query(self, sql, *params):
        conn = self.server.connect(self.name)
        try:
            with conn.cursor() as cursor:
                cursor.execute(sql, params)
                return cursor.fetchall() if cursor.description else []
        finally:
            conn.commit()
            conn.close()

    def tables(self, schema='public'):
        return {row[0] for row in
                self.query('SELECT tablename FROM pg_tables WHERE schemaname = %s', schema)}

    def columns(self, table, schema='public'):
        return [tuple(row) for row in self.query(
            'SELECT column_name, data_type FROM information_schema.columns '
            'WHERE table_schema = %s AND table_name = %s ORDER BY ordinal_position',
            schema, table)]

    def rows(self, table, schema='public'):
        return [list(row) for row in
                self.query(f'SELECT * FROM {_quoted(schema)}.{_quoted(table)}')]


@pytest.fixture(params=['sqlite', 'postgres'])
def destination(request, work):
    """Each test that takes it runs against a SQLite file and a PostgreSQL database."""
    if request.param == 'sqlite':
        return SqliteDestination(work.path / 'out.sqlite')
    server, name = request.getfixturevalue('database')
    return PostgresDestination(server, name)
