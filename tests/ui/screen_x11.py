#!/usr/bin/python3
"""Runs the window tests' screen checks on a real X server with a real window
manager, where windows have frames, and a panel that takes a strip of the
screen, so that the available area is smaller than the screen.

Starts Xvfb on a display number it picks itself (-displayfd: one nobody
uses), the window manager on it (openbox, fluxbox with its own toolbar at
the bottom, icewm with its taskbar, or the stand-in that frames windows
late, screen_x11_latewm.py), and a dock window that reserves a strip at the
bottom (_NET_WM_STRUT_PARTIAL); waits until the window manager's work area shows the
strip, then runs the test binary there on Qt's xcb platform, at the given Qt
scale factor. A panel height of 0 opens no dock: the runner then waits until
the window manager's own work area (fluxbox's toolbar's strip, icewm's
taskbar's, the whole screen under openbox) is set and has stopped changing.

Every child runs in a process group of its own and is ended with the script:
on a normal end, on a failure, on Ctrl+C and on SIGTERM as a group, and,
should the script be killed outright, by the parent-death signal each child
gets. The X server is ended by SIGTERM in every case, so that it removes its
socket in /tmp/.X11-unix (see Server). A test binary that does not end in
time is named as hung and ended. A SIGTERM during the clean-up does not
break it off but hurries it: what is left of the children gets SIGKILL at
once, the X server is left to its keeper, the folder goes, and the script
ends soon, as one that sends SIGTERM and then, after a while, SIGKILL
wants it to; it says on stderr when that SIGTERM came and when it ended.
Every child and every member of its group has ended before the folder
goes, so that none writes it anew (a window manager's log), also when the
SIGTERM comes as a child starts. The test binary runs under a limit on its
address space (TEST_ADDRESS_LIMIT).

The window manager's HOME and the test binary's TMPDIR are one temporary
folder, quorel-x11-PID-START-XXXXXX, named after the runner's process id and
start time; a run that was killed leaves it, and the next run removes every
such folder whose runner has ended (a process id alone may since belong to
another process; with its start time it names one process only). A runner in
another PID namespace that shares the temporary folder (containers on one
host) is not in this runner's /proc and looks ended by its name; so the
runner holds a lock (flock) on the file .owner-lock in its folder for its
whole life, and a folder goes only when that lock can be taken as well. A
folder without the lock file (an older runner's, or one being made this
instant) goes by its name alone, once it has not changed for a minute.

usage: screen_x11.py [--wm openbox|fluxbox|icewm|late] [--scale FACTOR] [--timeout SECONDS]
                     WIDTHxHEIGHT PANEL_HEIGHT TEST_BINARY [ARGS...]
"""
import argparse
import ctypes
import fcntl
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)
HOME_PREFIX = "quorel-x11-"
HOME_LOCK = ".owner-lock"
LOCKLESS_QUIET_SECONDS = 60  # the maker puts the lock file in right after making the folder
_home_lock = None  # the descriptor that holds the lock on this run's folder, never closed
# The test binary's address space, in bytes. A fault that makes the program
# ask for a huge window (65534 x 65534 pixels take 16 GiB of backing store)
# then fails at once instead of growing the binary for minutes until the
# machine swaps. The largest screen runs peak at 1.07 GB of address space
# (VmPeak) on 8 cores and 0.60 GB with 2: each core adds a pooled thread of
# about 75 MB (its stack and its malloc arena's 64-MiB reserve). The limit
# is three times that, for as many cores as the machine has (3.4 GiB on 8);
# on a machine of 64 cores and more it no longer stops a 16-GiB window. The
# window manager and the X server are not limited.
TEST_ADDRESS_LIMIT = 3 * ((512 << 20) + (os.cpu_count() or 1) * (80 << 20))


def _own_group_ended_with_parent(death_signal, address_limit=None):
    """What each child runs before it starts: a group of its own, so that it
    and whatever it starts end together, a signal when its parent dies, and,
    if given, a limit on its address space in bytes."""
    def preexec():
        os.setpgid(0, 0)
        _libc.prctl(PR_SET_PDEATHSIG, death_signal, 0, 0, 0)
        if address_limit is not None:
            hard = resource.getrlimit(resource.RLIMIT_AS)[1]
            soft = address_limit if hard == resource.RLIM_INFINITY else min(address_limit, hard)
            resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
    return preexec


_children = []
_cleaning = False  # the clean-up has begun: a SIGTERM now hurries it
_hurried = False  # a SIGTERM came during the clean-up: it waits no more
_hurried_at = None  # when it came, on the monotonic clock
_spawning = False  # a child is being started: a SIGTERM now waits until it is listed
_deferred = None  # the signal that waited


def spawn(args, address_limit=None, **kwargs):
    """Starts a child and lists it among those the clean-up ends. A SIGTERM
    while it starts takes effect once it is listed: raised in the middle of
    Popen, it would leave a running child that nothing ends before the
    folder goes, and a window manager that writes its log there then makes
    the folder anew."""
    global _spawning
    _spawning = True
    try:
        proc = subprocess.Popen(args, preexec_fn=_own_group_ended_with_parent(signal.SIGKILL, address_limit),
                                **kwargs)
        _children.append(proc)
    finally:
        _spawning = False
    if _deferred is not None:
        raise SystemExit(128 + _deferred)
    return proc


def end_of(proc, seconds, until_hurried=False):
    """The child's end (os.waitid's report) within the time (or, if asked,
    until the clean-up is hurried), or None. The child is left unreaped, a
    zombie: until it is reaped its process id, which is also its group's id,
    can name no other process or group, so the group may still be signalled.
    Not Popen.wait: SIGTERM and Ctrl+C raise in the middle of a wait, and
    may leave its lock taken."""
    deadline = time.monotonic() + seconds
    while True:
        end = os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        if end is not None or time.monotonic() > deadline or (until_hurried and _hurried):
            return end
        time.sleep(0.02)


def exit_code(end):
    """The child's exit code as Popen gives it: a signal's as its negative."""
    return end.si_status if end.si_code == os.CLD_EXITED else -end.si_status


def live_members(pgid):
    """The process ids of the group's members that have not ended (an
    unreaped one has)."""
    members = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()  # the name before ")" may hold spaces
            except (OSError, IndexError):
                continue
            if fields[0] != "Z" and int(fields[2]) == pgid:
                members.append(int(entry))
    return members


def stop(proc):
    """Ends the child's whole process group: SIGTERM; SIGKILL to what is left
    once the leader has ended, or after 5 s, or once the clean-up is
    hurried; waits until every member has ended (one may still write into
    the folder on its way out); then reaps the leader, which keeps the
    group's id its own until then."""
    if proc is None or proc.returncode is not None:
        return  # reaped: its number may name another group by now
    for sig, seconds, until_hurried in ((signal.SIGTERM, 5, True), (signal.SIGKILL, float("inf"), False)):
        try:
            os.killpg(proc.pid, sig)
            # A group a test stopped (a starved window manager) takes the
            # signal once it runs again.
            os.killpg(proc.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass
        end = end_of(proc, seconds, until_hurried)
    deadline = time.monotonic() + 10  # SIGKILL ends them but for one stuck in the kernel
    while live_members(proc.pid) and time.monotonic() < deadline:
        time.sleep(0.02)
    os.waitpid(proc.pid, 0)  # it has ended: returns at once
    proc.returncode = exit_code(end)


def start_time(pid):
    """The process's start time (clock ticks after boot), or None once it has ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[19]  # field 22; the name before ")" may hold spaces
    except (OSError, IndexError):
        return None


def remove_unless_locked(folder):
    """Removes the folder of a runner that looks ended unless its lock is
    held; the lock is taken first and held while the folder goes."""
    try:
        lock = os.open(os.path.join(folder, HOME_LOCK), os.O_RDONLY)
    except FileNotFoundError:
        try:
            quiet = time.time() - os.stat(folder).st_mtime > LOCKLESS_QUIET_SECONDS
        except OSError:
            return  # removed meanwhile
        if quiet:
            shutil.rmtree(folder, ignore_errors=True)
        return
    except OSError:
        return
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        pass  # held: the runner lives, in whatever PID namespace
    else:
        shutil.rmtree(folder, ignore_errors=True)
    finally:
        os.close(lock)


def make_home(prefix=HOME_PREFIX):
    """A temporary folder named after this process (prefix, process id, start
    time), made after removing the folders of that prefix whose maker has
    ended, and locked for this process's life. The lock file is locked under
    another name and renamed into place, so that no other run finds it
    before the lock is held. Other scripts that start runners make their own
    folders by it too, under a prefix of their own."""
    global _home_lock
    base = tempfile.gettempdir()
    pattern = re.compile(re.escape(prefix) + r"(\d+)-(\d+)-")
    for name in os.listdir(base):
        owner = pattern.match(name)
        if owner and start_time(int(owner[1])) != owner[2]:
            remove_unless_locked(os.path.join(base, name))
    home = tempfile.mkdtemp(prefix=f"{prefix}{os.getpid()}-{start_time(os.getpid())}-", dir=base)
    lock = os.path.join(home, HOME_LOCK)
    _home_lock = os.open(lock + "-new", os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)  # not inherited by exec
    fcntl.flock(_home_lock, fcntl.LOCK_EX)
    os.rename(lock + "-new", lock)
    return home


class Server:
    """Xvfb on a display number of its own, below a keeper process.

    ctest ends a test past its time by killing the test's whole process tree
    outright, and an X server killed so leaves its socket behind. So the
    server's parent is a keeper outside that tree (it has left the runner's
    session, and its parent has ended): it waits for the runner's end, seen
    as the end of a pipe that only the runner holds open, however the runner
    ended; then it ends the server with SIGTERM, on which the server removes
    its socket, and it closes the report pipe once the server has ended.
    Should the keeper itself be killed, the server gets SIGTERM as its
    parent-death signal."""

    def __init__(self):
        self.life = self.report = self.name = None

    def start(self, width, height, home):
        command = ["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"]
        life_read, self.life = os.pipe()
        self.report, report_write = os.pipe()
        first = os.fork()
        if first == 0:
            try:
                os.close(self.life)
                os.close(self.report)
                # The keeper may outlive the runner a while: the lock on the
                # folder must go free with the runner.
                if _home_lock is not None:
                    os.close(_home_lock)
                os.setsid()
                if os.fork() == 0:
                    self._keep(command, life_read, report_write, home)
            finally:
                os._exit(0)
        os.close(life_read)
        os.close(report_write)
        os.waitpid(first, 0)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(self.report, 1)
            if not chunk:
                break
            number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb gave no display number")
        self.name = ":" + number.decode().strip()

    @staticmethod
    def _keep(command, life, report, home):
        # It holds none of the runner's output pipes (ctest reads a test's
        # output until every holder has closed it) and ends only as told.
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        server = subprocess.Popen(command + ["-displayfd", str(report)], pass_fds=(report,), cwd=home,
                                  preexec_fn=_own_group_ended_with_parent(signal.SIGTERM))
        while server.poll() is None and not select.select([life], [], [], 0.2)[0]:
            pass  # the pipe turns readable only at its end: the runner writes nothing
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        os._exit(0)  # closes the report pipe: the server has ended

    def stop(self):
        """Has the keeper end the server, and waits for that, unless the
        clean-up is hurried: the keeper ends it all the same."""
        if self.life is not None:
            os.close(self.life)
            self.life = None
        if self.report is not None:
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline and not _hurried:
                if select.select([self.report], [], [], 0.2)[0] and not os.read(self.report, 64):
                    break
            os.close(self.report)
            self.report = None


def work_area(d):
    prop = d.screen().root.get_full_property(d.intern_atom("_NET_WORKAREA"), Xatom.CARDINAL)
    return tuple(prop.value[:4]) if prop else None


def open_panel(d, strip):
    """A dock window over the bottom strip that reserves it."""
    s = d.screen()
    width, height = s.width_in_pixels, s.height_in_pixels
    w = s.root.create_window(0, height - strip, width, strip, 0, s.root_depth, X.InputOutput, X.CopyFromParent,
                             background_pixel=s.black_pixel)
    w.change_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                      [d.intern_atom("_NET_WM_WINDOW_TYPE_DOCK")])
    w.change_property(d.intern_atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, [0, 0, 0, strip])
    w.change_property(d.intern_atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                      [0, 0, 0, strip, 0, 0, 0, 0, 0, 0, 0, width - 1])
    w.set_wm_name("Leiste")
    w.map()
    d.flush()
    return w


def window_manager(name, home):
    if name == "openbox":
        return ["openbox", "--sm-disable"]
    if name == "late":
        return [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_x11_latewm.py")]
    if name == "icewm":
        # icewm as it comes, with its taskbar at the bottom.
        return ["icewm"]
    # fluxbox with its toolbar at the bottom (inside the panel's strip, if
    # there is a panel), as the package sets it up for a new user.
    conf = os.path.join(home, ".fluxbox")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "init"), "w") as f:
        f.write("session.screen0.toolbar.visible: true\n"
                "session.screen0.toolbar.placement: BottomCenter\n"
                "session.screen0.toolbar.autoHide: false\n"
                "session.screen0.toolbar.maxOver: false\n")
    return ["fluxbox", "-rc", os.path.join(conf, "init")]


def wait_for(what, test, seconds=60, ended=lambda: False):  # a window manager on a starved machine took over 20 s to start
    """Waits until test() holds; gives up at once where ended() tells that
    what it waits on will never come."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if test():
            return
        if ended():
            raise RuntimeError("gave up waiting for " + what)
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def steady(read, quiet=1.0):
    """A test that holds once read() gives a value, the same for quiet seconds."""
    last = [None, 0.0]

    def test():
        value, now = read(), time.monotonic()
        if value != last[0]:
            last[:] = [value, now]
        return value is not None and now - last[1] >= quiet
    return test


def describe(d, manager, log):
    """What the runner waited on: the work area, whether the window manager
    runs (or how it ended) and, where it ended, the end of what it wrote."""
    end = manager.poll()
    text = f"work area {work_area(d)}, window manager {'running' if end is None else f'ended with {end}'}"
    if end is not None:
        try:
            with open(log, "rb") as f:
                f.seek(max(0, os.path.getsize(log) - 2000))
                text += "; it wrote:\n" + f.read().decode(errors="replace")
        except OSError as e:
            text += f"; its output unreadable: {e}"
    return text


def _terminate(signum, _frame):
    """Ends the run through its clean-up (the finally blocks end the
    children); during the clean-up it only hurries it, never breaks it off;
    while a child starts, it waits until the child is listed (spawn)."""
    global _hurried, _hurried_at, _deferred
    if _cleaning:
        if not _hurried:
            _hurried_at = time.monotonic()
        _hurried = True
        return
    if _spawning:
        _deferred = signum
        return
    raise SystemExit(128 + signum)


def main():
    global _cleaning
    parser = argparse.ArgumentParser()
    parser.add_argument("--wm", choices=("openbox", "fluxbox", "icewm", "late"), default="openbox")
    parser.add_argument("--scale", default="1")
    parser.add_argument("--timeout", type=float, default=240)
    parser.add_argument("screen")
    parser.add_argument("panel", type=int)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    strip = args.panel
    signal.signal(signal.SIGTERM, _terminate)
    home = make_home()
    server = Server()
    try:
        server.start(width, height, home)
        name = server.name
        env = dict(os.environ, DISPLAY=name, HOME=home, TMPDIR=home, QT_QPA_PLATFORM="xcb",
                   QT_SCALE_FACTOR=args.scale)
        for var in ("XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_SCREEN_SCALE_FACTORS",
                    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"):
            env.pop(var, None)
        d = display.Display(name)
        # The panel is there before the window manager, which takes in the
        # windows it finds as it starts: a window mapped while it starts up
        # may be missed.
        if strip:
            open_panel(d, strip)
        # What the window manager writes is kept, for a start that fails.
        log = os.path.join(home, "window-manager.log")
        with open(log, "wb") as out:
            manager = spawn(window_manager(args.wm, home), env=env, cwd=home, stdout=out, stderr=subprocess.STDOUT)
        try:
            ended = lambda: manager.poll() is not None  # noqa: E731
            if strip:
                wait_for("the panel's strip in the work area", lambda: work_area(d) == (0, 0, width, height - strip),
                         ended=ended)
            else:
                # A window manager may set its work area more than once as it
                # starts (fluxbox once its toolbar is placed).
                wait_for("a steady work area", steady(lambda: work_area(d)), ended=ended)
        except RuntimeError as e:
            raise RuntimeError(f"{e} ({describe(d, manager, log)})")
        print(f"screen {width} x {height} on {name} under {args.wm}, scale {args.scale}, work area {work_area(d)}",
              flush=True)
        # The window manager's process group, for a test that starves it.
        env["QUOREL_WINDOW_MANAGER_GROUP"] = str(manager.pid)
        test = spawn(args.command, address_limit=TEST_ADDRESS_LIMIT, env=env)
        end = end_of(test, args.timeout)  # reaped by stop(), after its group has been ended
        if end is not None:
            rc = exit_code(end)
        else:
            print(f"screen_x11: {os.path.basename(args.command[0])} hung: no end after {args.timeout:.0f} s "
                  f"under {args.wm} on {width} x {height}, scale {args.scale}", file=sys.stderr, flush=True)
            rc = 124
        d.close()
        return rc
    finally:
        # Python runs a signal's handler between calls and loop turns, so
        # none runs between the end of the work and this line.
        _cleaning = True
        for proc in reversed(_children):
            stop(proc)
        server.stop()
        shutil.rmtree(home, ignore_errors=True)
        if _hurried:
            # On the monotonic clock, which every process shares: whoever
            # sent the signals can tell how soon the runner ended.
            try:
                print(f"screen_x11: a SIGTERM hurried the clean-up at {_hurried_at:.3f} s, "
                      f"which ended at {time.monotonic():.3f} s", file=sys.stderr, flush=True)
            except OSError:
                pass  # nobody reads it any more


if __name__ == "__main__":
    sys.exit(main())
