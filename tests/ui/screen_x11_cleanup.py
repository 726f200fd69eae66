#!/usr/bin/python3
"""The X11 screen test's runner leaves nothing behind: ended by SIGTERM or
killed outright while the test binary runs, and when the test binary hangs,
the X server, the window manager and the test binary end with it.

usage: screen_x11_cleanup.py SCREEN_X11_PY
"""
import os
import signal
import subprocess
import sys
import time


def descendants(pid):
    """Every process below pid, by the parent links in /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            out.append(child)
            todo.append(child)
    return out


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def start(runner, *args):
    proc = subprocess.Popen([sys.executable, runner, *args, "1024x768", "40", "/bin/sleep", "300"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = proc.stdout.readline()  # printed once the window manager runs and the test starts
    if not line.startswith("screen "):
        proc.kill()
        raise SystemExit(f"the runner did not start: {line!r} {proc.stderr.read()!r}")
    deadline = time.time() + 10
    while time.time() < deadline:
        below = descendants(proc.pid)
        names = set()
        for pid in below:
            try:
                with open(f"/proc/{pid}/comm") as f:
                    names.add(f.read().strip())
            except OSError:
                pass
        if {"Xvfb", "sleep"} <= names:
            return proc, below
        time.sleep(0.05)
    proc.kill()
    raise SystemExit("the runner's children did not show up")


def left_behind(pids):
    deadline = time.time() + 10
    while time.time() < deadline and any(alive(p) for p in pids):
        time.sleep(0.05)
    return [p for p in pids if alive(p)]


def main():
    runner = sys.argv[1]
    faults = []
    for how, sig in (("SIGTERM", signal.SIGTERM), ("SIGKILL", signal.SIGKILL)):
        for wm in ("openbox", "fluxbox"):
            proc, below = start(runner, "--wm", wm)
            os.kill(proc.pid, sig)
            proc.wait(timeout=20)
            rest = left_behind(below)
            if rest:
                faults.append(f"{how} under {wm} left {rest}")
                for p in rest:
                    os.kill(p, signal.SIGKILL)
    # A test binary that hangs is ended and named.
    proc, below = start(runner, "--timeout", "1")
    out, err = proc.communicate(timeout=30)
    if proc.returncode != 124 or "sleep hung" not in err:
        faults.append(f"a hang ended with {proc.returncode}: {err!r}")
    if left_behind(below):
        faults.append("a hang left processes behind")
    print("\n".join(faults) if faults else "the runner left nothing behind")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
