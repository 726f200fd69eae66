#!/usr/bin/python3
"""The X11 screen test's runner and the test binaries leave nothing behind.

The runner, ended by SIGTERM, killed outright, or killed with its whole
process tree as ctest ends a test past its time, and when its test binary
hangs: the X server, the window manager and the test binary end with it, and
the X server removes its socket. Its temporary folder is removed on SIGTERM,
also on a SIGTERM during its clean-up, after which it ends soon (by its own
report) though its test binary outlives SIGTERM, and on a hang; after a kill
the next run removes it, but never the folder of a run that still lives. A
SIGTERM while the runner starts the window manager ends that too before the
folder goes, so that nothing writes the folder anew. The test binary runs
under the runner's address-space limit, the window manager and the X server
without it. A test binary killed or ended by SIGTERM leaves its folder, and
the next test binary that starts removes it, again never a live run's.
Neither removes a folder whose lock is held, as a run in another PID
namespace holds it while its process id is not to be seen here (a live
runner's or test binary's own folder, renamed to look so, is kept); nor one
without a lock file that has just been made. The runner signals a child's
process group only while the group's leader is unreaped, so that the
group's id cannot name another group, and reaps it only once every member
has ended.

Each case is a test of its own (CASES; the argument names it). It works in a
temporary folder of its own, made and locked as the runner makes its folders
(the runners' and test binaries' TMPDIR; each runner's working folder a
sub-folder of it, so that every process a runner starts is known by its
working folder), and removes it; a case that was killed leaves it to the
next case that starts.

usage: screen_x11_cleanup.py CASE SCREEN_X11_PY TEST_BINARY
"""
import fcntl
import importlib.util
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time


def processes():
    """Every process in /proc: its id and the fields of its stat after the
    name (state, parent, group, ...; the name may hold spaces)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                yield int(entry), f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue


def descendants(pid):
    """Every process below pid, by the parent links in /proc."""
    children = {}
    for entry, fields in processes():
        children.setdefault(int(fields[1]), []).append(entry)
    out, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            out.append(child)
            todo.append(child)
    return out


def working_in(*folders):
    """The live processes whose working folder lies in one of the folders, by name."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            cwd = os.readlink(f"/proc/{entry}/cwd").removesuffix(" (deleted)")
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        inside = any(cwd == f or cwd.startswith(f + "/") for f in folders)
        if inside and stat.rsplit(")", 1)[1].split()[0] != "Z":
            found[int(entry)] = stat[stat.index("(") + 1:stat.rindex(")")]
    return found


def socket_of(line):
    """The X server's socket of the display the runner names, and what tells
    that file from one another server makes there later."""
    path = "/tmp/.X11-unix/X" + re.search(r" on :(\d+) ", line)[1]
    st = os.stat(path)
    return path, (st.st_ino, st.st_ctime_ns)


def same_file(path, identity):
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return False
    return (st.st_ino, st.st_ctime_ns) == identity


def start_time(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[19]


def ended_pid():
    proc = subprocess.Popen(["/bin/true"])
    proc.wait()
    return proc.pid


# Folders of runs, as a starting run finds them beside its own: whose owner
# has ended (as a run in another PID namespace looks: its process is not to
# be seen) or lives, with a lock file whose lock is held or free, or without
# one, changed last an hour ago or just now; and whether the starting run
# must leave them.
PLANTED = (  # name, owner lives, lock file, lock held, an hour old, kept
    ("held", False, True, True, True, True),
    ("free", False, True, False, False, False),
    ("free-owner-lives", True, True, False, True, True),
    ("lockless-old", False, False, False, True, False),
    ("lockless-new", False, False, False, False, True),
)


def plant(base, prefix):
    """Makes the folders of PLANTED under base; gives the names of those to be
    kept and of those to go, and the descriptors that hold the locks."""
    dead, me = f"{ended_pid()}-1", f"{os.getpid()}-{start_time(os.getpid())}"
    kept, gone, locks = set(), set(), []
    for name, lives, lock_file, held, old, keep in PLANTED:
        folder = os.path.join(base, f"{prefix}{me if lives else dead}-{name}")
        os.mkdir(folder)
        if lock_file:
            lock = os.open(os.path.join(folder, ".owner-lock"), os.O_RDWR | os.O_CREAT, 0o600)
            if held:
                fcntl.flock(lock, fcntl.LOCK_EX)
                locks.append(lock)
            else:
                os.close(lock)
        if old:
            os.utime(folder, (time.time() - 3600,) * 2)
        (kept if keep else gone).add(os.path.basename(folder))
    return kept, gone, locks


def check_planted(base, kept, gone, locks, who, faults):
    left = set(os.listdir(base))
    if kept - left:
        faults.append(f"{who} removed {sorted(kept - left)}")
    if gone & left:
        faults.append(f"{who} left {sorted(gone & left)}")
    for lock in locks:
        os.close(lock)
    for name in kept:
        shutil.rmtree(os.path.join(base, name), ignore_errors=True)


def kept_while_it_looks_ended(base, prefix, name, start_next, who, faults):
    """The folder of a run that lives but looks ended (renamed to an owner
    not to be seen, as a run in another PID namespace looks) is kept by the
    next start: only the lock its owner holds tells that it lives. The
    folder gets its name back afterwards."""
    folder, disguised = os.path.join(base, name), os.path.join(base, f"{prefix}{ended_pid()}-1-live")
    os.rename(folder, disguised)
    try:
        start_next()
    finally:
        if os.path.isdir(disguised):
            shutil.rmtree(folder, ignore_errors=True)  # the live run may have written its old path anew meanwhile
            os.rename(disguised, folder)
        else:
            faults.append(f"{who} removed the folder of a live run that looks ended, though its owner holds its lock")


def make_home_as_a_run(case, base, prefix):
    """Makes a folder under base as a starting run does (removing those of
    ended runs first), in a process that then ends; gives its path."""
    return subprocess.run([sys.executable, "-c", "import sys; sys.path.insert(0, sys.argv[1]); import screen_x11; "
                           "print(screen_x11.make_home(sys.argv[2]))", os.path.dirname(case.runner), prefix],
                          env=dict(os.environ, TMPDIR=base), check=True, timeout=WAIT, capture_output=True,
                          text=True).stdout.strip()


def group(pgid):
    """The live processes of the process group, by process id and start time."""
    return {(entry, fields[19]) for entry, fields in processes() if int(fields[2]) == pgid and fields[0] != "Z"}


def homes(work):
    return {n for n in os.listdir(work) if n.startswith("quorel-x11-")}


SLEEP = ("sleep", ["/bin/sleep", "300"])  # a test binary: the name it runs under, its command
WAIT = 60  # seconds for what ends or shows up at once on a quiet machine; a starved one may take a while
# How soon the runner ends after a SIGTERM during its clean-up, by its own
# report: it sends SIGKILL to what is left and waits for nothing else, where
# not hurried it would give the test binary 5 s.
HURRIED_END_SECONDS = 3


class Case:
    """What a case works with: the runner and its module, the test binary,
    the case's folder and the faults found."""

    def __init__(self, runner, x11, binary, work):
        self.runner, self.x11, self.binary, self.work = runner, x11, binary, work
        self.faults = []


class Run:
    """A runner started in a working folder of its own, with a test binary
    (/bin/sleep unless given); started once the X server and the test binary
    run. Its processes work in that folder or in its temporary folder."""

    def __init__(self, case, name, *args, test=SLEEP):
        work = case.work
        self.folder = os.path.join(work, name)
        os.mkdir(self.folder)
        before = homes(work)
        self.proc = subprocess.Popen([sys.executable, case.runner, *args, "1024x768", "40", *test[1]],
                                     cwd=self.folder, env=dict(os.environ, TMPDIR=work), stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()  # printed once the window manager runs, before the test starts
        if not line.startswith("screen "):
            self.proc.kill()
            raise SystemExit(f"{name}: the runner did not start: {line!r} {self.proc.stderr.read()!r}")
        self.socket = socket_of(line)
        self.home = (homes(work) - before).pop()
        self.places = (self.folder, os.path.join(work, self.home))
        deadline = time.monotonic() + WAIT
        while not {"Xvfb", test[0]} <= set(working_in(*self.places).values()):
            if time.monotonic() > deadline:
                self.proc.kill()
                raise SystemExit(f"{name}: the runner's processes did not show up")
            time.sleep(0.05)

    def left_behind(self):
        """What the ended runner left: processes, the X server's socket."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline and (working_in(*self.places) or same_file(*self.socket)):
            time.sleep(0.05)
        rest = working_in(*self.places)
        for pid in rest:
            signal_if_alive(pid, signal.SIGKILL)
        return [f"{name} ({pid})" for pid, name in rest.items()] + ([self.socket[0]] if same_file(*self.socket) else [])


def signal_if_alive(pid, sig):
    """A process may end on its own between the look and the signal."""
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


def kill_tree(pid):
    """As ctest ends a test past its time: the process stopped, everything
    below it killed, then the process."""
    os.kill(pid, signal.SIGSTOP)
    for child in reversed(descendants(pid)):
        signal_if_alive(child, signal.SIGKILL)
    os.kill(pid, signal.SIGKILL)


def ended_by(case, how, wm):
    """A runner ended by SIGTERM, SIGKILL or the kill of its whole tree leaves
    no process and no socket; on SIGTERM it removes its folder too."""
    run = Run(case, f"{how}-{wm}", "--wm", wm)
    if how == "tree":
        kill_tree(run.proc.pid)
    else:
        os.kill(run.proc.pid, getattr(signal, how))
    run.proc.communicate(timeout=WAIT)
    if rest := run.left_behind():
        case.faults.append(f"{how} under {wm} left {rest}")
    if how == "SIGTERM" and run.home in homes(case.work):
        case.faults.append(f"SIGTERM under {wm} left the folder {run.home}")


def sigterm_in_clean_up(case):
    """A SIGTERM during the clean-up, while the runner gives a test binary that
    outlives SIGTERM its 5 s: the runner ends soon all the same (as one that
    sends SIGTERM and, after a while, SIGKILL wants it to), and removes its
    folder."""
    run = Run(case, "SIGTERM-in-clean-up",
              test=("sh", ["/bin/sh", "-c", "trap 'touch terminated' TERM; touch ready; while :; do sleep 0.1; done"]))
    # Once the test binary holds its trap (a loaded machine may run it late).
    deadline = time.monotonic() + WAIT
    while not os.path.exists(os.path.join(run.folder, "ready")) and time.monotonic() < deadline:
        time.sleep(0.02)
    os.kill(run.proc.pid, signal.SIGTERM)
    deadline = time.monotonic() + WAIT
    while not os.path.exists(os.path.join(run.folder, "terminated")):
        if time.monotonic() > deadline:
            case.faults.append(f"a runner ended by SIGTERM gave its test binary no SIGTERM within {WAIT} s")
            break
        time.sleep(0.02)
    os.kill(run.proc.pid, signal.SIGTERM)
    try:
        _, err = run.proc.communicate(timeout=WAIT)
    except subprocess.TimeoutExpired:
        run.proc.kill()
        _, err = run.proc.communicate()
    report = re.search(r"hurried the clean-up at ([\d.]+) s, which ended at ([\d.]+) s", err)
    if not report:
        case.faults.append(f"a runner given a SIGTERM during the clean-up did not report its hurried end: {err!r}")
    elif float(report[2]) - float(report[1]) > HURRIED_END_SECONDS:
        case.faults.append(f"a SIGTERM during the clean-up ended the runner only after "
                           f"{float(report[2]) - float(report[1]):.3f} s")
    if rest := run.left_behind():
        case.faults.append(f"a SIGTERM during the clean-up left {rest}")
    if run.home in homes(case.work):
        case.faults.append(f"a SIGTERM during the clean-up left the folder {run.home}")


# Run as the runner: its window manager a stand-in that writes into its home
# every 10 ms, a SIGTERM that comes right as that starts (the runner has yet to
# wait for anything), and a runner that then takes its time to end, as a busy
# interpreter's end can.
START_SIGTERM = r"""
import os, signal, subprocess, sys, time
sys.path.insert(0, os.path.dirname(sys.argv[1]))
import screen_x11
sys.argv = sys.argv[1:]
writer = ["/bin/sh", "-c", 'while :; do mkdir -p "$HOME/.cache/wm"; sleep 0.01; done']
screen_x11.window_manager = lambda name, home: writer
real = subprocess.Popen


class Popen(real):
    def __init__(self, args, *rest, **kwargs):
        super().__init__(args, *rest, **kwargs)
        if args is writer:
            signal.raise_signal(signal.SIGTERM)  # runs the runner's handler before this returns


subprocess.Popen = Popen
try:
    screen_x11.main()
finally:
    time.sleep(3)
"""


def sigterm_as_the_window_manager_starts(case):
    """The window manager that a SIGTERM meets as it starts is ended before
    the folder goes: its writes do not bring the folder back."""
    folder = os.path.join(case.work, "SIGTERM-at-start")
    os.mkdir(folder)
    before = homes(case.work)
    proc = subprocess.run([sys.executable, "-c", START_SIGTERM, case.runner, "1024x768", "40", *SLEEP[1]],
                          cwd=folder, env=dict(os.environ, TMPDIR=case.work), capture_output=True, text=True,
                          timeout=2 * WAIT)
    if proc.returncode != 128 + signal.SIGTERM:
        case.faults.append(f"a SIGTERM as the window manager starts ended the runner with {proc.returncode}: "
                           f"{proc.stderr!r}")
    places = [folder] + [os.path.join(case.work, name) for name in homes(case.work) - before]
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline and working_in(*places):
        time.sleep(0.05)
    if rest := working_in(*places):
        case.faults.append(f"a SIGTERM as the window manager starts left {rest}")
        for pid in rest:
            signal_if_alive(pid, signal.SIGKILL)
    if places[1:]:
        case.faults.append(f"the folder of a runner ended as its window manager started came back: "
                           f"{[os.listdir(home) for home in places[1:]]}")


def end_live(case, live, after):
    """Ends the live run beside a killed or hanging one with SIGTERM: it
    leaves nothing behind, and no run's folder is left."""
    live.proc.terminate()
    live.proc.communicate(timeout=WAIT)
    if rest := live.left_behind():
        case.faults.append(f"SIGTERM after {after} left {rest}")
    if homes(case.work):
        case.faults.append(f"folders left: {sorted(homes(case.work))}")


def reclaim(case):
    """The next run removes a killed run's folder, and of the planted ones
    those it may, but not a live run's that looks ended. A case's own folder
    goes the same way."""
    killed = Run(case, "killed")
    os.kill(killed.proc.pid, signal.SIGKILL)
    killed.proc.communicate(timeout=WAIT)
    if rest := killed.left_behind():
        case.faults.append(f"SIGKILL left {rest}")
    planted = plant(case.work, "quorel-x11-")
    live = Run(case, "live")
    if killed.home in homes(case.work):
        case.faults.append(f"a new run left the killed run's folder {killed.home}")
    check_planted(case.work, *planted, "a new run", case.faults)
    kept_while_it_looks_ended(case.work, "quorel-x11-", live.home,
                              lambda: shutil.rmtree(make_home_as_a_run(case, case.work, "quorel-x11-")),
                              "a new run", case.faults)
    end_live(case, live, "a kill")
    cases = os.path.join(case.work, "cases")
    os.mkdir(cases)
    planted = plant(cases, CASE_PREFIX)
    make_home_as_a_run(case, cases, CASE_PREFIX)
    check_planted(cases, *planted, "a new case", case.faults)


def hang(case):
    """A run whose test binary hangs is named and ended, and removes its own
    folder but not that of a live run beside it."""
    live = Run(case, "live")
    hang = Run(case, "hang", "--timeout", "1")
    _, err = hang.proc.communicate(timeout=WAIT)
    if hang.proc.returncode != 124 or "sleep hung" not in err:
        case.faults.append(f"a hang ended with {hang.proc.returncode}: {err!r}")
    if rest := hang.left_behind():
        case.faults.append(f"a hang left {rest}")
    if live.home not in homes(case.work):
        case.faults.append("a run beside a live one removed the live one's folder")
    end_live(case, live, "a hang beside it")


def window_manager_ends(case):
    """A window manager that ends as it starts fails the run at once, and the
    runner's report tells how it ended and what it wrote."""
    folder = os.path.join(case.work, "ends")
    os.mkdir(folder)
    env = dict(os.environ, TMPDIR=case.work, LATEWM_FRAME="not a frame")
    run = subprocess.run([sys.executable, case.runner, "--wm", "late", "1024x768", "40", *SLEEP[1]], cwd=folder,
                         env=env, capture_output=True, text=True, timeout=WAIT)
    if run.returncode == 0 or "window manager ended with 1" not in run.stderr or "ValueError" not in run.stderr:
        case.faults.append(f"a window manager that ended as it started: the run ended with {run.returncode}: "
                           f"{run.stderr[-2000:]!r}")
    if rest := working_in(case.work):
        case.faults.append(f"it left {rest}")
    if left := homes(case.work):
        case.faults.append(f"it left its folder {left}")


def address_limit(case):
    """The test binary runs under the runner's address-space limit; the window
    manager and the X server as the runner does."""
    run = Run(case, "limit", test=("sleep", ["/bin/sh", "-c", "cat /proc/$$/limits > limits; exec sleep 300"]))
    running = {name: pid for pid, name in working_in(*run.places).items()}

    def limit(limits):  # the soft limit
        with open(limits) as f:
            return re.search(r"^Max address space\s+(\S+)", f.read(), re.M)[1]
    mine = limit("/proc/self/limits")
    seen = {"test binary": limit(os.path.join(run.folder, "limits"))}
    for name in ("openbox", "Xvfb"):
        seen[name] = limit(f"/proc/{running[name]}/limits") if name in running else f"not seen in {running}"
    hard = resource.getrlimit(resource.RLIMIT_AS)[1]
    wanted = case.x11.TEST_ADDRESS_LIMIT if hard == resource.RLIM_INFINITY else min(case.x11.TEST_ADDRESS_LIMIT, hard)
    expected = {"test binary": str(wanted), "openbox": mine, "Xvfb": mine}
    if seen != expected:
        case.faults.append(f"address-space limits {seen}, expected {expected}")
    run.proc.terminate()
    run.proc.communicate(timeout=WAIT)
    if rest := run.left_behind():
        case.faults.append(f"SIGTERM left {rest}")


def test_binary(case):
    """A test binary killed and one ended by SIGTERM leave their folders; the
    next one's start removes them, not the folder of one still running, also
    when that looks ended."""
    binary, faults = case.binary, case.faults
    tmp = os.path.join(case.work, "tests")
    os.mkdir(tmp)
    env = dict(os.environ, TMPDIR=tmp, QT_QPA_PLATFORM="offscreen")
    folders = {}
    for how in ("SIGKILL", "SIGTERM", "live"):
        before = set(os.listdir(tmp))
        proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def made():  # a folder counts once its lock is taken
            return {n for n in set(os.listdir(tmp)) - before if os.path.exists(os.path.join(tmp, n, ".owner-lock"))}
        deadline = time.monotonic() + WAIT
        while not made() and time.monotonic() < deadline:
            time.sleep(0.01)
        if not made():
            proc.kill()
            raise SystemExit(f"the test binary made no locked folder in {tmp}")
        folders[how] = made().pop()
        if how != "live":
            proc.send_signal(getattr(signal, how))
            proc.wait(timeout=WAIT)
        else:
            running = proc
    planted = plant(tmp, "quorel-test-")

    def start():
        subprocess.run([binary, "--gtest_filter=-*"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=60)
    start()
    check_planted(tmp, *planted, "a test binary's start", faults)
    kept_while_it_looks_ended(tmp, "quorel-test-", folders["live"], start, "a test binary's start", faults)
    left = set(os.listdir(tmp))
    for how in ("SIGKILL", "SIGTERM"):
        if folders[how] in left:
            faults.append(f"the folder of a test binary ended by {how} outlived the next run")
    if folders["live"] not in left:
        faults.append("a test binary's start removed the folder of one still running")
    if left - {folders["live"]}:
        faults.append(f"a test binary left {sorted(left - {folders['live']})}")
    running.kill()
    running.wait()


def stop(case):
    """The runner's stop() ends a child's whole group, signals it only while
    the leader is unreaped, and returns only once every member has ended: a
    leader that ends on SIGTERM, one with a member that outlives SIGTERM, the
    same member slow to end on SIGKILL (as a starved one is, or one in the
    middle of a write), one that had ended before."""
    x11 = case.x11
    for what, script, slow in (("a leader", "echo; exec sleep 300", False),
                               ("a member ignoring SIGTERM", "(trap '' TERM; echo; exec sleep 300) & exec sleep 300",
                                False),
                               ("a member slow to end", "(trap '' TERM; echo; exec sleep 300) & exec sleep 300", True),
                               ("an ended leader", "echo", False)):
        proc = x11.spawn(["/bin/sh", "-c", script], stdout=subprocess.PIPE)
        proc.stdout.readline()  # the member ignores SIGTERM; the leader has run to its end
        proc.stdout.close()
        if what == "an ended leader":
            os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT)  # ended, not reaped
        members = group(proc.pid)
        reaped, late, timers = [], [], []
        real_killpg, real_waitpid = os.killpg, os.waitpid

        def killpg(pgid, sig):
            if pgid in reaped:
                late.append(signal.Signals(sig).name)
            if slow and sig == signal.SIGKILL:
                timers.append(threading.Timer(1, real_killpg, (pgid, sig)))
                timers[-1].start()
            else:
                real_killpg(pgid, sig)

        def waitpid(pid, options):
            out = real_waitpid(pid, options)
            if out[0]:
                reaped.append(out[0])
            return out
        os.killpg, os.waitpid = killpg, waitpid
        try:
            x11.stop(proc)
        finally:
            os.killpg, os.waitpid = real_killpg, real_waitpid
        if late:
            case.faults.append(f"stop() of {what} signalled its group after reaping the leader: {late}")
        if proc.pid not in reaped:
            case.faults.append(f"stop() of {what} did not reap the leader")
        if members & group(proc.pid):
            case.faults.append(f"stop() of {what} returned before members of its group ended: "
                               f"{sorted(members & group(proc.pid))}")
        for timer in timers:
            timer.join()
        deadline = time.monotonic() + WAIT
        while members & group(proc.pid) and time.monotonic() < deadline:
            time.sleep(0.02)
        for pid, _ in members & group(proc.pid):
            signal_if_alive(pid, signal.SIGKILL)


CASE_PREFIX = "quorel-cleanup-"
CASES = {
    "stop": stop,
    **{f"{how.lower()}_{wm}": (lambda case, how=how, wm=wm: ended_by(case, how, wm))
       for how, wm in (("SIGTERM", "openbox"), ("SIGTERM", "fluxbox"), ("SIGKILL", "openbox"), ("tree", "fluxbox"))},
    "sigterm_in_clean_up": sigterm_in_clean_up,
    "sigterm_as_the_window_manager_starts": sigterm_as_the_window_manager_starts,
    "reclaim": reclaim,
    "hang": hang,
    "address_limit": address_limit,
    "window_manager_ends": window_manager_ends,
    "test_binary": test_binary,
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        raise SystemExit(f"usage: {sys.argv[0]} {'|'.join(CASES)} SCREEN_X11_PY TEST_BINARY")
    name = sys.argv[1]
    runner, binary = (os.path.abspath(a) for a in sys.argv[2:4])
    spec = importlib.util.spec_from_file_location("screen_x11", runner)
    x11 = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(x11)
    case = Case(runner, x11, binary, x11.make_home(CASE_PREFIX))
    try:
        CASES[name](case)
    finally:
        shutil.rmtree(case.work, ignore_errors=True)
    print("\n".join(case.faults) if case.faults else f"{name}: the runner and the test binaries left nothing behind")
    return 1 if case.faults else 0


if __name__ == "__main__":
    sys.exit(main())
