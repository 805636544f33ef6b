"""Every writing command stopped at many points: by SIGKILL, which leaves no
chance to clean up, and by SIGINT or SIGTERM, which the command answers by
removing what it made. Each file a command writes holds afterwards what it
held before or the whole new file (the file an uninterrupted run makes), and
nothing else is left in the directory. A pack stopped while it puts its
files in place leaves indexes marked as a failed write marks them, which
`check` names and `repair` mends.

One point cannot be made clean: a new file is unnamed while it is written,
but must be given a name just before it is renamed over the old one (no call
renames an unnamed file over another). SIGKILL between those two calls
leaves it under its name (ORV + ten letters + .TMP); the next command that
writes in the directory removes it, and the tests check that it does."""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import pytest

from inspect_support import PEOPLE_FIELDS, people_rows, table_bytes

TOOL = os.environ.get('ORVANE_TOOL', '')
MAKE_INDEX = os.environ.get('ORVANE_MAKE_INDEX', '')
ROWS = 40000


def seed_table(path, rows, deleted=(), count=None):
    data = table_bytes(PEOPLE_FIELDS, people_rows(rows), deleted)
    if count is not None:
        data[4:8] = count.to_bytes(4, 'little')
    path.write_bytes(bytes(data))


def seed_index(directory, table, index, key):
    subprocess.run([MAKE_INDEX, table, index, key], cwd=directory, check=True, timeout=120)


def seed_import(d):
    with open(d / 'big.csv', 'w') as out:
        out.write('NAME,PAY,CITY\n')
        for i in range(60000):
            out.write(f'name{i},{i * 3 % 1000}.5,city{i % 97}\n')
    seed_table(d / 'T.DBF', 10)


def seed_create(d):
    seed_table(d / 'T.DBF', 10)


def seed_index_command(d):
    seed_table(d / 'P.DBF', ROWS)
    seed_table(d / 'OLD.DBF', 30)
    seed_index(d, 'OLD.DBF', 'P.NDX', 'NAME')
    (d / 'OLD.DBF').unlink()


def seed_pack(d):
    seed_table(d / 'P.DBF', ROWS, set(range(0, ROWS, 7)))
    seed_index(d, 'P.DBF', 'P.NDX', 'NAME')
    seed_index(d, 'P.DBF', 'PAY.NDX', 'PAY')


def seed_repair(d):
    seed_table(d / 'P.DBF', 30)
    seed_index(d, 'P.DBF', 'P.NDX', 'NAME')
    seed_table(d / 'P.DBF', ROWS, count=30)  # appends the index never saw


# name: (what makes the files, the command, the files it writes)
SCENARIOS = {
    'import': (seed_import, ['import', 'big.csv', 'T.DBF', '--replace'], ['T.DBF']),
    'create': (seed_create, ['create', 'T.DBF', '--field', 'NAME:C:20', '--replace'], ['T.DBF']),
    'index': (seed_index_command, ['index', 'P.DBF', 'P.NDX', '--key', 'UPPER(NAME)'], ['P.NDX']),
    'pack': (seed_pack, ['pack', 'P.DBF', 'P.NDX', 'PAY.NDX'], ['P.DBF', 'P.NDX', 'PAY.NDX']),
    'repair': (seed_repair, ['repair', 'P.DBF', 'P.NDX'],
               ['P.DBF', 'P.DBF.bak', 'P.NDX', 'P.NDX.bak']),
}


def contents(directory):
    return {p.name: p.read_bytes() for p in directory.iterdir()}


class Outcome:
    """The files of a scenario before a command and after an uninterrupted run."""

    def __init__(self, base, name):
        self.seed_dir = base / 'seed'
        self.seed_dir.mkdir()
        seed, self.args, self.written = SCENARIOS[name]
        seed(self.seed_dir)
        self.before = contents(self.seed_dir)
        done = self.trial_dir(base / 'done')
        started = time.monotonic()
        subprocess.run([TOOL, *self.args], cwd=done, check=True, capture_output=True,
                       timeout=300)
        self.seconds = time.monotonic() - started
        self.after = contents(done)

    def trial_dir(self, path):
        shutil.copytree(self.seed_dir, path)
        return path

    def states(self, name):
        """What file `name` may hold: before, after, or (an index of pack)
        after with the mark of a failed write, the root 0."""
        states = {'before': self.before.get(name), 'after': self.after.get(name)}
        if name.endswith('.NDX') and self.args[0] == 'pack':
            states['marked'] = b'\0\0\0\0' + self.after[name][4:]
        return states


def state_of(outcome, directory, name):
    path = directory / name
    data = path.read_bytes() if path.exists() else None
    for state, expected in outcome.states(name).items():
        if data == expected:
            return state
    return None


NEW_FILE = re.compile(r'ORV[A-Z0-9]{10}\.TMP')


def assert_abandoned_file_removed(directory):
    """A new file a SIGKILL left under its name goes with the next command
    that writes in the directory."""
    left = [p.name for p in directory.iterdir() if NEW_FILE.fullmatch(p.name)]
    if not left:
        return
    subprocess.run([TOOL, 'create', 'ZZ.DBF', '--field', 'N:C:1'], cwd=directory, check=True,
                   capture_output=True, timeout=120)
    (directory / 'ZZ.DBF').unlink()
    assert not any(NEW_FILE.fullmatch(p.name) for p in directory.iterdir()), left


def assert_whole(outcome, directory, killed=False):
    """Every written file is in one of its states, nothing else changed,
    no other file is there; and what a pack left half-way is mended by
    `repair`."""
    states = {name: state_of(outcome, directory, name) for name in outcome.written}
    assert None not in states.values(), states
    if killed:
        assert_abandoned_file_removed(directory)
    present = {p.name for p in directory.iterdir()}
    expected = {n for n in outcome.before} | {n for n in outcome.written
                                              if (directory / n).exists()}
    assert present == expected, present ^ expected
    for name in outcome.before:
        if name not in outcome.written:
            assert (directory / name).read_bytes() == outcome.before[name], name
    if outcome.args[0] == 'pack':
        assert_pack_states(outcome, directory, states)
    if outcome.args[0] == 'repair':
        # A file is replaced only once its backup is whole.
        for name in ('P.DBF', 'P.NDX'):
            if states[name] == 'after':
                assert states[name + '.bak'] == 'after', states


def assert_pack_states(outcome, directory, states):
    table = states['P.DBF']
    indexes = [states['P.NDX'], states['PAY.NDX']]
    if table == 'before':
        assert all(s in ('before', 'marked') for s in indexes), states
    else:
        assert all(s in ('marked', 'after') for s in indexes), states
    if 'marked' in indexes:
        checked = subprocess.run([TOOL, 'check', 'P.DBF', 'P.NDX', 'PAY.NDX', '--json'],
                                 cwd=directory, capture_output=True, timeout=120)
        assert checked.returncode == 1
        assert b'"index-damaged"' in checked.stdout
        subprocess.run([TOOL, 'repair', 'P.DBF', 'P.NDX', 'PAY.NDX', '--no-backup'],
                       cwd=directory, check=True, capture_output=True, timeout=300)
        assert subprocess.run([TOOL, 'check', 'P.DBF', 'P.NDX', 'PAY.NDX'], cwd=directory,
                              capture_output=True, timeout=120).returncode == 0


def stop(outcome, directory, delay, how):
    child = subprocess.Popen([TOOL, *outcome.args], cwd=directory, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    time.sleep(delay)
    child.send_signal(how)
    child.wait(timeout=300)
    return child.returncode


def delays(outcome, count):
    return [outcome.seconds * k / count for k in range(count + 1)]


@pytest.fixture(params=sorted(SCENARIOS))
def outcome(request, tmp_path):
    return Outcome(tmp_path, request.param)


def test_sigkill_anywhere_leaves_the_old_file_or_the_new(outcome, tmp_path):
    for i, delay in enumerate(delays(outcome, 12)):
        directory = outcome.trial_dir(tmp_path / f'kill{i}')
        stop(outcome, directory, delay, signal.SIGKILL)
        assert_whole(outcome, directory, killed=True)


@pytest.mark.parametrize('how', [signal.SIGINT, signal.SIGTERM])
def test_sigint_and_sigterm_remove_what_the_command_made(outcome, tmp_path, how):
    for i, delay in enumerate(delays(outcome, 4)):
        directory = outcome.trial_dir(tmp_path / f'stop{i}')
        code = stop(outcome, directory, delay, how)
        assert code in (0, -how), code
        assert_whole(outcome, directory)


def open_new_file(pid, directory):
    """Whether process `pid` has a file of `directory` open that has no name
    there: the new file it writes."""
    try:
        for fd in os.listdir(f'/proc/{pid}/fd'):
            target = os.readlink(f'/proc/{pid}/fd/{fd}')
            if target.startswith(str(directory) + '/') and target.endswith(' (deleted)'):
                return True
    except (FileNotFoundError, ProcessLookupError):
        pass
    return False


@pytest.mark.skipif(not sys.platform.startswith('linux'), reason='reads /proc')
def test_while_it_writes_the_directory_shows_nothing_new(outcome, tmp_path):
    """Stopped (SIGSTOP) while /proc shows it writing a new file that has no
    name, the command shows nothing in the directory but the files it
    writes, old or new; killed then, it leaves them whole."""
    directory = outcome.trial_dir(tmp_path / 'watched')
    child = subprocess.Popen([TOOL, *outcome.args], cwd=directory, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    caught = False
    while child.poll() is None and not caught:
        if not open_new_file(child.pid, directory):
            continue
        child.send_signal(signal.SIGSTOP)
        caught = open_new_file(child.pid, directory)  # still so, now that it stands still
        if caught:
            allowed = set(outcome.before) | set(outcome.written)
            assert {p.name for p in directory.iterdir()} <= allowed
            child.send_signal(signal.SIGKILL)
        else:
            child.send_signal(signal.SIGCONT)
    child.wait(timeout=300)
    assert_whole(outcome, directory, killed=caught)


def identities(directory, names):
    found = {}
    for name in names:
        try:
            info = os.stat(directory / name)
            found[name] = (info.st_ino, info.st_mtime_ns)
        except FileNotFoundError:
            found[name] = None
    return found


@pytest.mark.parametrize('how', [signal.SIGKILL, signal.SIGTERM])
def test_stopped_as_it_puts_its_first_file_in_place(outcome, tmp_path, how):
    """Watched until one of its files changes, then stopped at once: the
    points between the renames of a command that replaces several files."""
    directory = outcome.trial_dir(tmp_path / 'renaming')
    first = identities(directory, outcome.written)
    child = subprocess.Popen([TOOL, *outcome.args], cwd=directory, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    while child.poll() is None and identities(directory, outcome.written) == first:
        pass
    if child.poll() is None:
        child.send_signal(how)
    child.wait(timeout=300)
    assert_whole(outcome, directory, killed=how == signal.SIGKILL)

