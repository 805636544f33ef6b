"""The commands that write files: a writer never destroys what it does not
understand (a file where its index goes, records past the header's count,
input that cannot be read twice), and replaces a file only one way: a new
file beside it, unguessable, given the old file's mode and owner, renamed
over the file a symbolic link leads to; a backup is whole or absent."""
import fcntl
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import threading
from pathlib import Path

import pytest

from conftest import Workdir
from inspect_support import PEOPLE_FIELDS, header, people_rows, table_bytes

TOOL = os.environ.get('ORVANE_TOOL', '')


def table(rows, deleted=()):
    return bytes(table_bytes(PEOPLE_FIELDS, people_rows(rows), deleted))


def names(work):
    return sorted(p.name for p in work.path.iterdir())


def test_an_index_is_not_written_over_a_table(work):
    work.write('T.DBF', table(2000))
    work.write('OTHER.DBF', table(2000, {5}))
    before = work.snapshot()
    result = work.run('index', 'T.DBF', 'OTHER.DBF', '--key', 'NAME')
    assert result.code == 2 and 'OTHER.DBF: exists and is no index; give --replace' in result.err
    result = work.run('index', 'T.DBF', 't.dbf', '--key', 'NAME', '--replace')
    assert result.code == 2 and 'is the table T.DBF itself' in result.err
    assert work.snapshot() == before
    work.ok('index', 'T.DBF', 'OTHER.DBF', '--key', 'NAME', '--replace')
    assert work.ok('info', 'OTHER.DBF', '--json').json_lines()[0]['kind'] == 'index'


def test_records_past_the_count_are_not_packed_away(work):
    data = bytearray(table(10, {1}))
    data[4] = 7  # the header counts 7 of the 10 records, as after a crash
    work.write('P.DBF', bytes(data))
    before = work.snapshot()
    result = work.run('pack', 'P.DBF')
    assert result.code == 2
    assert 'counts 7 records, the file holds 10; run `orvane repair P.DBF` first' in result.err
    assert work.snapshot() == before
    work.ok('repair', 'P.DBF', '--no-backup')
    assert '9 records kept' in work.ok('pack', 'P.DBF').out


PEOPLE_CSV = 'NAME,CITY\nAnne,Leeds\nBob,"Paris, TX"\nCarl,York\n'


@pytest.mark.parametrize('source', ['/dev/stdin', '-'])
def test_import_reads_a_pipe_once(work, source):
    result = work.run('import', source, 'T.DBF', stdin=PEOPLE_CSV.encode())
    assert result.code == 0, result.err
    assert work.ok('cat', 'T.DBF').csv_rows()[1:] == [
        ['Anne', 'Leeds'], ['Bob', 'Paris, TX'], ['Carl', 'York']]


def test_import_reads_a_fifo_once(work):
    os.mkfifo(work.path / 'in.csv')

    def feed():
        with open(work.path / 'in.csv', 'w') as fifo:
            fifo.write(PEOPLE_CSV)
    writer = threading.Thread(target=feed)
    writer.start()
    result = work.run('import', 'in.csv', 'T.DBF')
    writer.join()
    assert result.code == 0, result.err
    assert len(work.ok('cat', 'T.DBF').csv_rows()) == 4


def test_a_byte_order_mark_is_no_part_of_the_first_name(work):
    work.write('bom.csv', b'\xef\xbb\xbfNAME,PAY\nAnne,1\n')
    work.ok('import', 'bom.csv', 'B.DBF')
    fields = work.ok('info', 'B.DBF', '--json').json_lines()[0]['fields']
    assert [f['name'] for f in fields] == ['NAME', 'PAY']


def test_messages_quote_a_few_dozen_characters_on_one_line(work):
    long_value = 'x' * 30 + '\n' + 'y' * 500
    work.write('long.csv', f'A\n"{long_value}"\n')
    result = work.run('import', 'long.csv', 'L.DBF', '--field', 'A:C:5')
    assert result.code == 2
    line = next(line for line in result.err.splitlines() if 'line 2' in line)
    assert ('A "' + 'x' * 30 + '\\n' + 'y' * 9 + '"... (531 bytes) is 531 characters long'
            in line)
    assert len(line) < 160


def test_the_new_file_keeps_the_mode_and_follows_links(work):
    (work.path / 'real').mkdir()
    work.write('real/P.DBF', table(30, {0}))
    os.chmod(work.path / 'real/P.DBF', 0o640)
    os.symlink('real/P.DBF', work.path / 'L.DBF')
    os.symlink('real/P.NDX', work.path / 'L.NDX')  # leads nowhere yet
    work.ok('index', 'L', 'real/P.NDX', '--key', 'NAME')
    os.chmod(work.path / 'real/P.NDX', 0o600)
    work.ok('pack', 'L.DBF', 'L.NDX')
    for name in ('L.DBF', 'L.NDX'):
        assert (work.path / name).is_symlink()
    assert header((work.path / 'real/P.DBF').read_bytes())[0] == 29
    assert oct((work.path / 'real/P.DBF').stat().st_mode & 0o777) == oct(0o640)
    assert oct((work.path / 'real/P.NDX').stat().st_mode & 0o777) == oct(0o600)
    assert sorted(p.name for p in (work.path / 'real').iterdir()) == ['P.DBF', 'P.NDX']
    assert work.run('check', 'L', 'L.NDX').code == 0
    work.write('in.csv', 'N\n1\n')
    work.ok('import', 'in.csv', 'L', '--replace')
    assert (work.path / 'L.DBF').is_symlink()
    assert work.ok('cat', 'real/P.DBF').csv_rows() == [['N'], ['1']]


def test_a_link_planted_under_the_old_temporary_names_is_not_written_through(work):
    """The names were ORVNEW<pid>.DBF and ORV<pid>I.TMP: plant links under the
    names of the next process numbers and see the file they lead to kept."""
    work.write('victim', b'keep me')
    work.write('T.DBF', table(50))
    work.write('in.csv', 'N\n1\n')
    last = int(open('/proc/sys/kernel/ns_last_pid').read())
    for pid in range(last + 1, last + 200):
        for name in (f'ORVNEW{pid}.DBF', f'ORV{pid % 100000}I.TMP', f'ORV{pid % 100000}T.TMP'):
            os.symlink('victim', work.path / name)
    planted = set(names(work))
    work.ok('import', 'in.csv', 'NEW.DBF')
    work.ok('index', 'T.DBF', 'T.NDX', '--key', 'NAME')
    work.ok('pack', 'T.DBF', 'T.NDX')
    assert (work.path / 'victim').read_bytes() == b'keep me'
    assert set(names(work)) == planted | {'NEW.DBF', 'T.NDX'}


def test_new_files_a_killed_command_left_named_go_with_the_next_writer(work):
    """Only a file of the new files' name that no living command holds locked."""
    work.write('ORVABANDONED1.TMP', b'left by a command killed while renaming')
    work.write('ORVINUSE00002.TMP', b'a living command\'s')
    work.write('ORVSHORT.TMP', b'not a name the tool gives')
    work.write('in.csv', 'N\n1\n')
    with open(work.path / 'ORVINUSE00002.TMP', 'rb') as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        work.ok('import', 'in.csv', 'T.DBF')
    assert names(work) == ['ORVINUSE00002.TMP', 'ORVSHORT.TMP', 'T.DBF', 'in.csv']


def full_disk(limit):
    """A child whose writes stop at `limit` bytes per file, as on a full disk."""
    def setup():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return setup


def run_with_full_disk(work, limit, *args):
    return subprocess.run([TOOL, *args], cwd=work.path, capture_output=True, timeout=120,
                          preexec_fn=full_disk(limit))


def test_an_older_backup_is_kept_until_the_new_one_is_whole(work):
    data = bytearray(table(4000))
    data[4:8] = (3000).to_bytes(4, 'little')
    work.write('P.DBF', bytes(data))
    work.write('P.DBF.bak', b'an older backup')
    before = work.snapshot()
    result = run_with_full_disk(work, 64 * 1024, 'repair', 'P.DBF')
    assert result.returncode == 2 and b'File too large' in result.stderr
    assert work.snapshot() == before
    result = work.ok('repair', 'P.DBF')
    assert (work.path / 'P.DBF.bak').read_bytes() == bytes(data)
    assert header((work.path / 'P.DBF').read_bytes())[0] == 4000
    assert names(work) == ['P.DBF', 'P.DBF.bak']


@pytest.mark.parametrize('args', [
    ('import', 'big.csv', 'P.DBF', '--replace'), ('pack', 'P.DBF', 'P.NDX'),
    ('index', 'P.DBF', 'P.NDX', '--key', 'NAME'),
])
def test_a_full_disk_leaves_every_file_as_it_was(work, args):
    work.write('P.DBF', table(3000, {1}))
    work.make_index('P.DBF', 'P.NDX', 'NAME')
    work.write('big.csv', 'N\n' + 'x' * 90000 + '\n')
    before = work.snapshot()
    result = run_with_full_disk(work, 40 * 1024, *args)
    assert result.returncode == 2, result.stderr
    assert work.snapshot() == before


def run_as_nobody(work, *args):
    return subprocess.run(['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups',
                           TOOL, *args], cwd=work.path, capture_output=True, timeout=120)


@pytest.fixture
def shared():
    """A fresh directory an unprivileged user (nobody) owns, outside pytest's
    own directory (which other pytest runs close to everyone but root)."""
    if os.geteuid() != 0:
        pytest.skip('making files of another user needs root; this run is not root')
    path = Path(tempfile.mkdtemp(prefix='orvane-shared-', dir='/tmp'))
    os.chown(path, 65534, 65534)
    os.chmod(path, 0o755)
    yield Workdir(path)
    shutil.rmtree(path)


def test_a_table_keeps_its_owner_when_root_packs_it(shared):
    shared.write('P.DBF', table(40, {2}))
    os.chown(shared.path / 'P.DBF', 65534, 65534)
    os.chmod(shared.path / 'P.DBF', 0o640)
    shared.ok('pack', 'P.DBF')
    info = (shared.path / 'P.DBF').stat()
    assert (info.st_uid, info.st_gid, info.st_mode & 0o777) == (65534, 65534, 0o640)


def test_an_unprivileged_user_keeps_its_own_mode(shared):
    shared.write('P.DBF', table(40, {2}))
    os.chown(shared.path / 'P.DBF', 65534, 65534)
    os.chmod(shared.path / 'P.DBF', 0o600)
    result = run_as_nobody(shared, 'pack', 'P.DBF')
    assert result.returncode == 0, result.stderr
    info = (shared.path / 'P.DBF').stat()
    assert (info.st_uid, info.st_mode & 0o777) == (65534, 0o600)
    assert header((shared.path / 'P.DBF').read_bytes())[0] == 39


def test_a_file_of_another_owner_is_not_taken_over(shared):
    """nobody may write root's table, and the directory, but cannot give a
    new file root's ownership: the table is left as it is."""
    shared.write('P.DBF', table(40, {2}))
    os.chmod(shared.path / 'P.DBF', 0o666)
    shared.make_index('P.DBF', 'P.NDX', 'NAME')
    os.chmod(shared.path / 'P.NDX', 0o666)
    before = shared.snapshot()
    for args in [('pack', 'P.DBF'), ('index', 'P.DBF', 'P.NDX', '--key', 'NAME')]:
        result = run_as_nobody(shared, *args)
        assert result.returncode == 2
        assert b'cannot give the new file the owner of the old one (user 0, group 0)' in \
            result.stderr
        assert shared.snapshot() == before
