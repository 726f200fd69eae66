#!/usr/bin/python3
"""End-to-end start of the program, as a user would: start the built binary
with a small Fix file on the command line (under xvfb-run), wait for the
splash wait to end, take a screenshot of the screen, find the image's
displayed grey values (black 255 / white 0: 255 - v) in the picture, then
close the window through the window system, check the exit status and that
the close wrote the settings record below HOME.

usage: e2e_start.py <quorel> <e2e_makefix>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

W, H = 40, 30


def value(x, y):
    return (7 * x + 13 * y) % 200 + 20


def screenshot():
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    # P6 header: magic, width, height, maxval, each followed by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    pos += 1
    return int(fields[1]), int(fields[2]), ppm[pos:]


def find_image(width, height, pixels):
    """Screen position of image pixel (1, H) (top left), or None."""
    def grey(sx, sy):
        i = 3 * (sy * width + sx)
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        return r if r == g == b else -1

    first, second = 255 - value(1, H), 255 - value(2, H)
    for sy in range(height - H):
        row = 3 * sy * width
        for sx in range(width - W):
            i = row + 3 * sx
            if pixels[i] != first or pixels[i + 1] != first or pixels[i + 2] != first:
                continue
            if grey(sx + 1, sy) != second:
                continue
            if all(grey(sx + x - 1, sy + H - y) == 255 - value(x, y) for y in range(1, H + 1) for x in range(1, W + 1)):
                return sx, sy
    return None


def windows(d, w):
    yield w
    for c in w.query_tree().children:
        yield from windows(d, c)


def close_main_window(d):
    delete = d.intern_atom("WM_DELETE_WINDOW")
    protocols = d.intern_atom("WM_PROTOCOLS")
    for w in windows(d, d.screen().root):
        try:
            name = w.get_wm_name()
        except Exception:
            continue
        if name == "Quorel" and w.get_attributes().map_state == X.IsViewable:
            ev = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            w.send_event(ev)
            d.flush()
            return True
    return False


def main():
    quorel, makefix = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp()
    subprocess.check_call([makefix, os.path.join(home, "e2e bild.fix")])
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb")
    env.pop("XDG_CONFIG_HOME", None)  # the settings go below HOME
    settings = os.path.join(home, ".config", "Quorel", "Quorel.ini")
    # The name contains a blank and arrives as two arguments: the program
    # joins them into one file name.
    proc = subprocess.Popen([quorel, os.path.join(home, "e2e"), "bild.fix"], env=env)
    try:
        found, deadline = None, time.time() + 40
        time.sleep(2.5)  # the splash wait alone takes 25 ticks
        while found is None and time.time() < deadline and proc.poll() is None:
            time.sleep(0.5)
            found = find_image(*screenshot())
        if found is None:
            print("image not found on the screen", file=sys.stderr)
            return 1
        print("image found at", found)
        d = display.Display()
        if not close_main_window(d):
            print("main window not found", file=sys.stderr)
            return 1
        rc = proc.wait(timeout=30)
        print("exit status", rc)
        if rc != 0:
            return 1
        # The close writes the whole settings record.
        if not os.path.exists(settings):
            print("no settings written at exit", file=sys.stderr)
            return 1
        with open(settings, encoding="utf-8", errors="replace") as f:
            record = f.read().lower()
        for key in ("optrelligexp", "fontvalue", "secoverpix", "file8"):
            if key not in record:
                print("settings record lacks", key, file=sys.stderr)
                return 1
        return 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
