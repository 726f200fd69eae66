#!/usr/bin/python3
"""The X11 screen test's runner and the test binaries leave nothing behind.

The runner, ended by SIGTERM, killed outright, or killed with its whole
process tree as ctest ends a test past its time, and when its test binary
hangs: the X server, the window manager and the test binary end with it, and
the X server removes its socket. Its temporary folder is removed on SIGTERM,
also on a SIGTERM during its clean-up, after which it ends soon though its
test binary outlives SIGTERM, and on a hang; after a kill the next run
removes it, but never the folder of a run that still lives. A test binary
killed or ended by SIGTERM leaves its folder, and the next test binary that
starts removes it, again never a live run's. Neither removes a folder whose
lock is held, as a run in another PID namespace holds it while its process
id is not to be seen here; nor one without a lock file that has just been
made. The runner signals a child's process group only while the group's
leader is unreaped, so that the group's id cannot name another group.

Works in a temporary folder of its own (the runners' and test binaries'
TMPDIR; each runner's working folder a sub-folder of it, so that every
process a runner starts is known by its working folder) and removes it.

usage: screen_x11_cleanup.py SCREEN_X11_PY TEST_BINARY
"""
import fcntl
import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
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


def group(pgid):
    """The live processes of the process group, by process id and start time."""
    return {(entry, fields[19]) for entry, fields in processes() if int(fields[2]) == pgid and fields[0] != "Z"}


def homes(work):
    return {n for n in os.listdir(work) if n.startswith("quorel-x11-")}


SLEEP = ("sleep", ["/bin/sleep", "300"])  # a test binary: the name it runs under, its command


class Run:
    """A runner started in a working folder of its own, with a test binary
    (/bin/sleep unless given); started once the X server and the test binary
    run. Its processes work in that folder or in its temporary folder."""

    def __init__(self, runner, work, name, *args, test=SLEEP):
        self.work = work
        self.folder = os.path.join(work, name)
        os.mkdir(self.folder)
        before = homes(work)
        self.proc = subprocess.Popen([sys.executable, runner, *args, "1024x768", "40", *test[1]],
                                     cwd=self.folder, env=dict(os.environ, TMPDIR=work), stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()  # printed once the window manager runs, before the test starts
        if not line.startswith("screen "):
            self.proc.kill()
            raise SystemExit(f"{name}: the runner did not start: {line!r} {self.proc.stderr.read()!r}")
        self.socket = socket_of(line)
        self.home = (homes(work) - before).pop()
        self.places = (self.folder, os.path.join(work, self.home))
        deadline = time.monotonic() + 10
        while not {"Xvfb", test[0]} <= set(working_in(*self.places).values()):
            if time.monotonic() > deadline:
                self.proc.kill()
                raise SystemExit(f"{name}: the runner's processes did not show up")
            time.sleep(0.05)

    def left_behind(self):
        """What the ended runner left: processes, the X server's socket."""
        deadline = time.monotonic() + 10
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


def runner_cases(runner, work, faults):
    dead = set()
    for wm, how in (("openbox", "SIGTERM"), ("fluxbox", "SIGTERM"), ("openbox", "SIGKILL"), ("fluxbox", "tree")):
        run = Run(runner, work, f"{how}-{wm}", "--wm", wm)
        if how == "tree":
            kill_tree(run.proc.pid)
        else:
            os.kill(run.proc.pid, getattr(signal, how))
        run.proc.communicate(timeout=30)
        if rest := run.left_behind():
            faults.append(f"{how} under {wm} left {rest}")
        if how == "SIGTERM" and run.home in homes(work):
            faults.append(f"SIGTERM under {wm} left the folder {run.home}")
        dead.add(run.home)
    # A SIGTERM during the clean-up, while the runner gives a test binary that
    # outlives SIGTERM its 5 s: the runner ends soon all the same (as one
    # that sends SIGTERM and, after a while, SIGKILL wants it to), and
    # removes its folder.
    run = Run(runner, work, "SIGTERM-in-clean-up",
              test=("sh", ["/bin/sh", "-c", "trap 'touch terminated' TERM; touch ready; while :; do sleep 0.1; done"]))
    # Once the test binary holds its trap (a loaded machine may run it late).
    deadline = time.monotonic() + 10
    while not os.path.exists(os.path.join(run.folder, "ready")) and time.monotonic() < deadline:
        time.sleep(0.02)
    os.kill(run.proc.pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while not os.path.exists(os.path.join(run.folder, "terminated")):
        if time.monotonic() > deadline:
            faults.append("a runner ended by SIGTERM gave its test binary no SIGTERM within 10 s")
            break
        time.sleep(0.02)
    os.kill(run.proc.pid, signal.SIGTERM)
    try:
        run.proc.communicate(timeout=3)
    except subprocess.TimeoutExpired:
        faults.append("a SIGTERM during the clean-up did not end the runner within 3 s")
        run.proc.kill()
        run.proc.communicate()
    if rest := run.left_behind():
        faults.append(f"a SIGTERM during the clean-up left {rest}")
    if run.home in homes(work):
        faults.append(f"a SIGTERM during the clean-up left the folder {run.home}")
        shutil.rmtree(os.path.join(work, run.home), ignore_errors=True)
    # The next run removes the killed runs' folders; one beside it that hangs
    # is named and ended, and removes neither its own folder nor the live one.
    planted = plant(work, "quorel-x11-")
    live = Run(runner, work, "live")
    if dead & homes(work):
        faults.append(f"a new run left the killed runs' folders {sorted(dead & homes(work))}")
    check_planted(work, *planted, "a new run", faults)
    hang = Run(runner, work, "hang", "--timeout", "1")
    _, err = hang.proc.communicate(timeout=30)
    if hang.proc.returncode != 124 or "sleep hung" not in err:
        faults.append(f"a hang ended with {hang.proc.returncode}: {err!r}")
    if rest := hang.left_behind():
        faults.append(f"a hang left {rest}")
    if live.home not in homes(work):
        faults.append("a run beside a live one removed the live one's folder")
    live.proc.terminate()
    live.proc.communicate(timeout=30)
    if rest := live.left_behind():
        faults.append(f"SIGTERM after the others left {rest}")
    if homes(work):
        faults.append(f"folders left: {sorted(homes(work))}")


def test_binary_cases(binary, work, faults):
    """A test binary killed and one ended by SIGTERM leave their folders; the
    next one's start removes them, not the folder of one still running."""
    tmp = os.path.join(work, "tests")
    os.mkdir(tmp)
    env = dict(os.environ, TMPDIR=tmp, QT_QPA_PLATFORM="offscreen")
    folders = {}
    for how in ("SIGKILL", "SIGTERM", "live"):
        before = set(os.listdir(tmp))
        proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def made():  # a folder counts once its lock is taken
            return {n for n in set(os.listdir(tmp)) - before if os.path.exists(os.path.join(tmp, n, ".owner-lock"))}
        deadline = time.monotonic() + 10
        while not made() and time.monotonic() < deadline:
            time.sleep(0.01)
        if not made():
            proc.kill()
            raise SystemExit(f"the test binary made no locked folder in {tmp}")
        folders[how] = made().pop()
        if how != "live":
            proc.send_signal(getattr(signal, how))
            proc.wait(timeout=30)
        else:
            running = proc
    planted = plant(tmp, "quorel-test-")
    subprocess.run([binary, "--gtest_filter=-*"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, timeout=60)
    check_planted(tmp, *planted, "a test binary's start", faults)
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


def stop_cases(runner, faults):
    """The runner's stop() ends a child's whole group and signals it only
    while the leader is unreaped: a leader that ends on SIGTERM, one with a
    member that outlives SIGTERM, one that had ended before."""
    spec = importlib.util.spec_from_file_location("screen_x11", runner)
    x11 = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(x11)
    for what, script in (("a leader", "echo; exec sleep 300"),
                         ("a member ignoring SIGTERM", "(trap '' TERM; echo; exec sleep 300) & exec sleep 300"),
                         ("an ended leader", "echo")):
        proc = x11.spawn(["/bin/sh", "-c", script], stdout=subprocess.PIPE)
        proc.stdout.readline()  # the member ignores SIGTERM; the leader has run to its end
        proc.stdout.close()
        if what == "an ended leader":
            os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT)  # ended, not reaped
        members = group(proc.pid)
        reaped, late = [], []
        real_killpg, real_waitpid = os.killpg, os.waitpid

        def killpg(pgid, sig):
            if pgid in reaped:
                late.append(signal.Signals(sig).name)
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
            faults.append(f"stop() of {what} signalled its group after reaping the leader: {late}")
        if proc.pid not in reaped:
            faults.append(f"stop() of {what} did not reap the leader")
        deadline = time.monotonic() + 5
        while members & group(proc.pid) and time.monotonic() < deadline:
            time.sleep(0.02)
        if members & group(proc.pid):
            faults.append(f"stop() of {what} left members of its group: {sorted(members & group(proc.pid))}")


def main():
    runner, binary = (os.path.abspath(a) for a in sys.argv[1:3])
    work = tempfile.mkdtemp(prefix="quorel-cleanup-")
    faults = []
    try:
        stop_cases(runner, faults)
        runner_cases(runner, work, faults)
        test_binary_cases(binary, work, faults)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("\n".join(faults) if faults else "the runner and the test binaries left nothing behind")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
