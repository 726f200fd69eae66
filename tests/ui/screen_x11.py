#!/usr/bin/python3
"""Runs the window tests' screen checks on a real X server with a real window
manager, where windows have frames, and a panel that takes a strip of the
screen, so that the available area is smaller than the screen.

Starts Xvfb on a display number it picks itself (-displayfd: one nobody
uses), openbox on it, and a dock window that reserves a strip at the bottom
(_NET_WM_STRUT_PARTIAL); waits until the window manager's work area shows the
strip, then runs the test binary there on Qt's xcb platform. Everything it
started is ended by its process id, also when the test fails.

usage: screen_x11.py WIDTHxHEIGHT PANEL_HEIGHT TEST_BINARY [ARGS...]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display


def start_server(width, height, home):
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(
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
        server.kill()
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


def wait_for(what, test, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def describe(d, manager):
    return f"work area {work_area(d)}, window manager {'running' if manager.poll() is None else 'ended'}"


def stop(proc):
    if proc and proc.poll() is None:
        os.kill(proc.pid, signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.kill(proc.pid, signal.SIGKILL)
            proc.wait()


def main():
    width, height = (int(v) for v in sys.argv[1].split("x"))
    strip = int(sys.argv[2])
    command = sys.argv[3:]
    home = tempfile.mkdtemp(prefix="quorel-x11-")
    server = manager = None
    try:
        server, name = start_server(width, height, home)
        env = dict(os.environ, DISPLAY=name, HOME=home, QT_QPA_PLATFORM="xcb")
        for var in ("XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(var, None)
        d = display.Display(name)
        # The panel is there before the window manager, which takes in the
        # windows it finds as it starts: a window mapped while it starts up
        # may be missed.
        open_panel(d, strip)
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, cwd=home, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            wait_for("the panel's strip in the work area", lambda: work_area(d) == (0, 0, width, height - strip))
        except RuntimeError as e:
            raise RuntimeError(f"{e} ({describe(d, manager)})")
        print(f"screen {width} x {height} on {name}, work area {work_area(d)}", flush=True)
        rc = subprocess.call(command, env=env)
        d.close()
        return rc
    finally:
        stop(manager)
        stop(server)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
