#!/usr/bin/python3
"""Runs the window tests' screen checks on a real X server with a real window
manager, where windows have frames, and a panel that takes a strip of the
screen, so that the available area is smaller than the screen.

Starts Xvfb on a display number it picks itself (-displayfd: one nobody
uses), the window manager on it (openbox, fluxbox with its own toolbar, or
the stand-in that frames windows late, screen_x11_latewm.py),
and a dock window that reserves a strip at the bottom
(_NET_WM_STRUT_PARTIAL); waits until the window manager's work area shows the
strip, then runs the test binary there on Qt's xcb platform, at the given Qt
scale factor. Every child runs in a process group of its own and is ended
with the script: on a normal end, on a failure, on Ctrl+C and on SIGTERM as
a group, and, should the script be killed outright, by the parent-death
signal each child gets. A test binary that does not end in time is named as
hung and ended.

usage: screen_x11.py [--wm openbox|fluxbox|late] [--scale FACTOR] [--timeout SECONDS]
                     WIDTHxHEIGHT PANEL_HEIGHT TEST_BINARY [ARGS...]
"""
import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _own_group_ended_with_parent():
    """Runs in each child before it starts: a group of its own, so that it
    and whatever it starts end together; SIGKILL when the script dies."""
    os.setpgid(0, 0)
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


_children = []


def spawn(args, **kwargs):
    proc = subprocess.Popen(args, preexec_fn=_own_group_ended_with_parent, **kwargs)
    _children.append(proc)
    return proc


def stop(proc):
    """Ends the child's whole process group: SIGTERM, then SIGKILL."""
    if proc is None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)  # what the group's leader left behind
    except ProcessLookupError:
        pass
    proc.wait()


def start_server(width, height, home):
    read_fd, write_fd = os.pipe()
    server = spawn(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=home)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        raise RuntimeError("Xvfb gave no display number")
    return server, ":" + number.decode().strip()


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
    # fluxbox with its toolbar at the bottom, inside the panel's strip, as
    # the package sets it up for a new user.
    conf = os.path.join(home, ".fluxbox")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "init"), "w") as f:
        f.write("session.screen0.toolbar.visible: true\n"
                "session.screen0.toolbar.placement: BottomCenter\n"
                "session.screen0.toolbar.autoHide: false\n"
                "session.screen0.toolbar.maxOver: false\n")
    return ["fluxbox", "-rc", os.path.join(conf, "init")]


def wait_for(what, test, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def describe(d, manager):
    return f"work area {work_area(d)}, window manager {'running' if manager.poll() is None else 'ended'}"


def _terminate(signum, _frame):
    raise SystemExit(128 + signum)  # the finally blocks end the children


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wm", choices=("openbox", "fluxbox", "late"), default="openbox")
    parser.add_argument("--scale", default="1")
    parser.add_argument("--timeout", type=float, default=240)
    parser.add_argument("screen")
    parser.add_argument("panel", type=int)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    strip = args.panel
    signal.signal(signal.SIGTERM, _terminate)
    home = tempfile.mkdtemp(prefix="quorel-x11-")
    try:
        server, name = start_server(width, height, home)
        env = dict(os.environ, DISPLAY=name, HOME=home, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=args.scale)
        for var in ("XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_SCREEN_SCALE_FACTORS",
                    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"):
            env.pop(var, None)
        d = display.Display(name)
        # The panel is there before the window manager, which takes in the
        # windows it finds as it starts: a window mapped while it starts up
        # may be missed.
        open_panel(d, strip)
        manager = spawn(window_manager(args.wm, home), env=env, cwd=home, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        try:
            wait_for("the panel's strip in the work area", lambda: work_area(d) == (0, 0, width, height - strip))
        except RuntimeError as e:
            raise RuntimeError(f"{e} ({describe(d, manager)})")
        print(f"screen {width} x {height} on {name} under {args.wm}, scale {args.scale}, work area {work_area(d)}",
              flush=True)
        test = spawn(args.command, env=env)
        try:
            rc = test.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print(f"screen_x11: {os.path.basename(args.command[0])} hung: no end after {args.timeout:.0f} s "
                  f"under {args.wm} on {width} x {height}, scale {args.scale}", file=sys.stderr, flush=True)
            rc = 124
        d.close()
        return rc
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)  # one clean-up only
        for proc in reversed(_children):
            stop(proc)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
