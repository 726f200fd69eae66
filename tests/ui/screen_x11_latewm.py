#!/usr/bin/python3
"""A stand-in window manager that frames windows late, for the screen test.

Real window managers give a window its frame (and report it as the
window's _NET_FRAME_EXTENTS) some time after it is mapped; on a busy
machine that may be while the program is still busy with the window. This
one does so at a known moment: it maps a window as it is, without a frame,
and frames it when it answers the window's first configure request after the
mapping (or 300 ms after the mapping, should none come). Framing means
reporting a frame of 1 pixel at the sides, 20 at the top and 4 at the bottom
round the client area, which stays where it is: as a window manager that
does not reparent draws it. Moves and resizes are carried out as asked.

It keeps the root's _NET_WORKAREA at the screen less the struts of the dock
windows it finds, as a panel reserves them, and answers nothing else (it
neither maximises nor minimises windows). It records every configure request
of a window that places or sizes it on the window itself, as
_QUOREL_LATEWM_REQUESTS (value mask, x, y, width, height each), for the test
to count.

Two settings in the environment make it harder on the program:
LATEWM_FRAME=left,right,top,bottom gives frames of that size (larger than any
the program expects before it has seen one), and LATEWM_DROP=1 drops the
first configure request that moves a window after it framed the window,
however soon or late it comes, as a window manager may lose a request in a
change of its own. (Requests that size a window where it is are carried out:
the toolkit sends the place and the size with every request, so that the
next one would make good a lost one of those.) It records each request it
drops on the window, as _QUOREL_LATEWM_DROPPED (the request's place among the
recorded ones, counted from 0, then its value mask, x, y, width and height).

usage: DISPLAY=... screen_x11_latewm.py
"""
import os
import select
import sys
import time

from Xlib import X, Xatom, display, error

FRAME = tuple(int(v) for v in os.environ.get("LATEWM_FRAME", "1,1,20,4").split(","))  # left, right, top, bottom
DROP = os.environ.get("LATEWM_DROP") == "1"
LATEST = 0.3


def main():
    d = display.Display()
    screen = d.screen()
    root = screen.root
    atom = d.intern_atom
    caught = error.CatchError(error.BadAccess)
    root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask, onerror=caught)
    d.sync()
    if caught.get_error():
        print("screen_x11_latewm: another window manager runs", file=sys.stderr)
        return 1

    check = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    check.change_property(atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [check.id])
    check.change_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, b"latewm")
    root.change_property(atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [check.id])
    root.change_property(atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                         [atom(n) for n in ("_NET_SUPPORTING_WM_CHECK", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                                            "_NET_CURRENT_DESKTOP", "_NET_NUMBER_OF_DESKTOPS")])
    root.change_property(atom("_NET_NUMBER_OF_DESKTOPS"), Xatom.CARDINAL, 32, [1])
    root.change_property(atom("_NET_CURRENT_DESKTOP"), Xatom.CARDINAL, 32, [0])

    def strut(w):
        for name in ("_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"):
            p = w.get_full_property(atom(name), Xatom.CARDINAL)
            if p and len(p.value) >= 4:
                return tuple(p.value[:4])
        return None

    def is_dock(w):
        p = w.get_full_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM)
        return bool(p) and atom("_NET_WM_WINDOW_TYPE_DOCK") in p.value

    docks = set()

    def set_work_area():
        left = right = top = bottom = 0
        for wid in list(docks):
            try:
                s = strut(d.create_resource_object("window", wid))
            except error.XError:
                docks.discard(wid)
                continue
            if s:
                left, right, top, bottom = max(left, s[0]), max(right, s[1]), max(top, s[2]), max(bottom, s[3])
        width, height = screen.width_in_pixels, screen.height_in_pixels
        root.change_property(atom("_NET_WORKAREA"), Xatom.CARDINAL, 32,
                             [left, top, width - left - right, height - top - bottom])

    for child in root.query_tree().children:
        try:
            if child.get_attributes().map_state == X.IsViewable and strut(child):
                docks.add(child.id)
        except error.XError:
            pass
    set_work_area()
    d.flush()

    def moves(request):
        # The window is the root's child: its place is on the root.
        g = request.window.get_geometry()
        return bool((request.value_mask & X.CWX and request.x != g.x) or
                    (request.value_mask & X.CWY and request.y != g.y))

    due = {}  # mapped windows not yet framed, with the time they are framed at the latest
    dropping = set()  # framed windows whose next request that moves them is dropped
    recorded = {}  # the number of requests recorded on each window

    def frame(wid):
        due.pop(wid, None)
        if DROP:
            dropping.add(wid)
        try:
            d.create_resource_object("window", wid).change_property(atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL,
                                                                      32, list(FRAME))
        except error.XError:
            pass

    while True:
        while d.pending_events():
            e = d.next_event()
            try:
                if e.type == X.MapRequest:
                    w = e.window
                    if is_dock(w):
                        docks.add(w.id)
                        w.map()
                        set_work_area()
                    else:
                        w.map()
                        due[w.id] = time.monotonic() + LATEST
                elif e.type == X.ConfigureRequest:
                    values = {}
                    for bit, name in ((X.CWX, "x"), (X.CWY, "y"), (X.CWWidth, "width"), (X.CWHeight, "height"),
                                      (X.CWBorderWidth, "border_width")):
                        if e.value_mask & bit:
                            values[name] = getattr(e, name)
                    if e.value_mask & X.CWStackMode:
                        values["stack_mode"] = e.stack_mode
                    geometry = e.value_mask & (X.CWX | X.CWY | X.CWWidth | X.CWHeight)
                    if geometry:
                        request = [geometry, e.x & 0xFFFFFFFF, e.y & 0xFFFFFFFF, e.width, e.height]
                        e.window.change_property(atom("_QUOREL_LATEWM_REQUESTS"), Xatom.CARDINAL, 32, request,
                                                 mode=X.PropModeAppend)
                        place = recorded.get(e.window.id, 0)
                        recorded[e.window.id] = place + 1
                    if geometry and e.window.id in dropping and moves(e):
                        dropping.discard(e.window.id)  # lost
                        e.window.change_property(atom("_QUOREL_LATEWM_DROPPED"), Xatom.CARDINAL, 32,
                                                 [place] + request, mode=X.PropModeAppend)
                    elif values:
                        e.window.configure(**values)
                    if e.window.id in due:
                        frame(e.window.id)
                elif e.type in (X.UnmapNotify, X.DestroyNotify):
                    due.pop(e.window.id, None)
                    dropping.discard(e.window.id)
                    if e.type == X.DestroyNotify:
                        recorded.pop(e.window.id, None)
                    if e.window.id in docks:
                        docks.discard(e.window.id)
                        set_work_area()
            except error.XError:
                pass
            d.flush()
        now = time.monotonic()
        for wid in [w for w, t in due.items() if t <= now]:
            frame(wid)
        d.flush()
        wait = min((t - now for t in due.values()), default=1.0)
        select.select([d.fileno()], [], [], max(0.0, min(wait, 1.0)))


if __name__ == "__main__":
    sys.exit(main())
