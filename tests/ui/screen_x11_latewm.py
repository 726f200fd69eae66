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
A splash window (_NET_WM_WINDOW_TYPE_SPLASH) and a window that asks for no
decorations (the Motif hints) are mapped as they are and never framed, as
window managers map such windows: their frame extents are none (with
LATEWM_REPARENT, as late as a framed window comes on the screen).

It keeps the root's _NET_WORKAREA at the screen less the struts of the dock
windows it finds, as a panel reserves them, and answers nothing else unless
asked to (it neither maximises nor minimises windows). It records every
configure request of a window that places or sizes it on the window itself,
as _QUOREL_LATEWM_REQUESTS (value mask, x, y, width, height each), for the
test to count.

Settings in the environment make it harder on the program:
LATEWM_FRAME=left,right,top,bottom gives frames of that size (larger than any
the program expects before it has seen one), and LATEWM_DROP=1 drops the
first configure request that moves a window after it framed the window,
however soon or late it comes, as a window manager may lose a request in a
change of its own; LATEWM_DROP=restore drops instead the first one after
each way back from maximised. (Requests that size a window where it is are
carried out: the toolkit sends the place and the size with every request, so
that the next one would make good a lost one of those.) It records each
request it drops on the window, as _QUOREL_LATEWM_DROPPED (the request's
place among the recorded ones, counted from 0, then its value mask, x, y,
width and height).

LATEWM_FRAME_RESIZABLE=left,right,top,bottom gives a window the user can
resize (its size hints give no least size equal to the largest) a frame of
that size instead, as window managers draw handles round those, and answers
with it (LATEWM_ANSWER); not with LATEWM_REPARENT.

LATEWM_REPARENT=MS takes each window into a frame window of its own, as
reparenting window managers do, and reports the frame at once; but, as a
busy one does, it maps the window inside the frame at once and places and
maps the frame only MS milliseconds later: until then the frame lies out of
sight past the screen's top-left corner, and the server has the window
mapped but not viewable. The frame goes where the window asks to be (its
place at the map request, or in a configure request since), by the window's
gravity. A moved frame is told to the window by a ConfigureNotify of its own,
as ICCCM asks, since the server tells the window nothing.

LATEWM_REPARENT_TOLD=1 (with LATEWM_REPARENT) tells the window, as it takes
it into the frame parked out of sight, where it then is on the root (a
ConfigureNotify of its own, as ICCCM asks of a window manager that moves a
window with its frame): the toolkit believes the window there until the
frame is placed and mapped and the window told anew.

LATEWM_SHIFT=DX,DY,MS (with LATEWM_REPARENT): MS milliseconds after it has
carried out the first configure request that moves a window once its frame
is mapped, it moves the frame by DX, DY on its own, as a window manager
placing a window by a rule of its own, and tells the window only MS
milliseconds after that; the window's place as the server has it and as the
toolkit believes it differ meanwhile. It records that move on the window as
_QUOREL_LATEWM_SHIFTED (the number of requests recorded before it, then the
client area's new x and y).

LATEWM_MAXIMISE=MS answers _NET_WM_STATE messages that maximise a window
(both ways) or take it back: maximised, the frame fills the work area, and
the state is announced once it does; on the way back it takes two steps, as
real window managers do: first it puts the window at the place it had
before, still at the maximised size, then announces the normal state, and
MS milliseconds later gives it the size it had before (where it is then),
which ends the way back: it records that on the window as
_QUOREL_LATEWM_BACK (the number of requests recorded before it), so that a
test acts as the user only once the window manager has done with its steps.
A window asked to be mapped maximised is mapped so, and the state is
written by the stand-in itself (as a window manager takes over the state a
window asks for); its way back goes to where it asked to be.
LATEWM_KEEP=1 (with LATEWM_MAXIMISE) maximises as icewm does: the frame's
sides and bottom reach past the work area's edges, and a window asked to be
mapped maximised is mapped so; on the way back, a window that had no place
of its own before (one mapped maximised) stays just where it had it
maximised, at the maximised size, and the normal state is announced; where
the window carries _QUOREL_LATEWM_OWN_WAY_BACK (MS), the stand-in gives it a
normal geometry of its own (two thirds of the work area, in its middle) MS
milliseconds after that announcement, and records on the window, as
_QUOREL_LATEWM_OWN_GEOMETRY, the number of requests recorded before the
announcement and the microseconds that passed between the two. Each
configure request of such a window after the announcement is recorded on it
as _QUOREL_LATEWM_SINCE_ANNOUNCED: its place among the recorded ones and the
microseconds since the announcement (at the latest, the server had it then).
LATEWM_AWAY=MS (with LATEWM_KEEP): MS milliseconds after it mapped a window
maximised, it takes the window off the screen, as a window manager does with
a window the user sends to another desktop (it unmaps it, and the window
stays maximised and in the normal state), makes the work area 20 pixels
shorter at the bottom, as for a panel grown meanwhile, and maximises the
window anew for it. It records that on the window as _QUOREL_LATEWM_AWAY
(the number of requests recorded before it).

LATEWM_MOVE=MS (with LATEWM_REPARENT) carries out a _NET_MOVERESIZE_WINDOW
message (a move or resize the user asks for through a pager or a tool,
north-west gravity, the frame's place, the client area's size, given as
asked, off the window's size steps too) at once, and tells the window only
MS milliseconds later, as a busy window manager does: meanwhile the server
has the window at the user's place and the toolkit believes it where it was.
LATEWM_MOVE_TOLD_FIRST=1 (with LATEWM_MOVE) takes the steps the other way
round, as a busy window manager may: it tells the window the user's place
and size at once and carries them out MS milliseconds later, or before a
configure request of the window that comes first: meanwhile the toolkit has
the window at the user's place and the server where it was.
LATEWM_MOVE_PLACE_FIRST=1 (with LATEWM_MOVE) carries out the move in two
steps, as openbox does on a busy machine: the frame's new place at once, the
new size MS milliseconds later (or before a configure request of the window
that comes first), and tells the window after that: meanwhile the server has
the window at the user's place with its old size, which the user never asked
for, and the toolkit believes it where it was.
LATEWM_REQUEST_LATE=MS (with LATEWM_MOVE) carries out the first configure
request of a window after a user's move of it only MS milliseconds after it
came, as a busy window manager does (a request sent once more meanwhile is
carried out at once), and then records that on the window as
_QUOREL_LATEWM_LATE (the number of requests recorded by then).

LATEWM_ANSWER=told offers _NET_REQUEST_FRAME_EXTENTS, the question which
frame a window not yet mapped will get, and answers it (the frame as
_NET_FRAME_EXTENTS, and, as openbox does, a ConfigureNotify of its own that
tells the window a place it does not have: its frame at the screen's
top-left corner) only when told to: each time a client sets the root's
_QUOREL_LATEWM_ANSWER, every question asked until then is answered. It
maps a window where its size hints place it, by their gravity, as window
managers do. Where
a window is mapped while it waits for an answer and has had none yet, it
records that on the window as _QUOREL_LATEWM_UNANSWERED_MAP; where the
question comes for a window already asked to be mapped (the question is
for windows not yet mapped, and deletes a frame the window manager has
given), as _QUOREL_LATEWM_ASKED_MAPPED.

LATEWM_SIZE_AFTER_MAP=MS (with LATEWM_REPARENT) carries out the first
configure request of a window not yet mapped at once, and keeps the sizes
the window asks for after it until the map request: it frames the window
for the last of them, and gives the window that size only MS milliseconds
after it has placed and mapped the frame, as a busy window manager that
takes the window in before it gets to the rest (the frame, on the screen
at its size from the start, shows what of the window lies inside it).

LATEWM_TALLER=1 maps each window one device pixel taller than it is when
it asks to be mapped, as a window manager that keeps windows to size steps
of its own rounds a size between two steps up; later requests are carried
out as asked.

LATEWM_PLACE=borderless (with LATEWM_REPARENT) places a window that tells no
place of its own (no position in its size hints) as a window manager that
reckons without the frame: its client area at the work area's top-left
corner, the frame past the area's left and top edges by its border and
title bar. LATEWM_PLACE=corner maps a window that tells no place of its own
with its frame at the work area's top-left corner, as icewm places such a
window by a rule of its own.

LATEWM_HOLD_UNMAPPED=1 carries out the configure requests of a window not
yet asked to be mapped only at its map request, all at once, as a busy
window manager that gets to a window only as it maps it: until then the
server has the window where it was created, though the client has asked
for another place.

usage: DISPLAY=... screen_x11_latewm.py
"""
import os
import select
import sys
import time

from Xlib import X, Xatom, Xutil, display, error
from Xlib.protocol import event

FRAME = tuple(int(v) for v in os.environ.get("LATEWM_FRAME", "1,1,20,4").split(","))  # left, right, top, bottom
FRAME_RESIZABLE = tuple(int(v) for v in os.environ.get("LATEWM_FRAME_RESIZABLE", ",".join(map(str, FRAME))).split(","))
DROP = set(os.environ.get("LATEWM_DROP", "").split(","))
DROP_FRAMED = "1" in DROP
DROP_RESTORED = "restore" in DROP
REPARENT = int(os.environ["LATEWM_REPARENT"]) / 1000 if os.environ.get("LATEWM_REPARENT") else None
REPARENT_TOLD = os.environ.get("LATEWM_REPARENT_TOLD") == "1"
SHIFT = tuple(int(v) for v in os.environ["LATEWM_SHIFT"].split(",")) if os.environ.get("LATEWM_SHIFT") else None
MAXIMISE = int(os.environ["LATEWM_MAXIMISE"]) / 1000 if os.environ.get("LATEWM_MAXIMISE") else None
MOVE = int(os.environ["LATEWM_MOVE"]) / 1000 if os.environ.get("LATEWM_MOVE") else None
MOVE_TOLD_FIRST = os.environ.get("LATEWM_MOVE_TOLD_FIRST") == "1"
MOVE_PLACE_FIRST = os.environ.get("LATEWM_MOVE_PLACE_FIRST") == "1"
REQUEST_LATE = int(os.environ["LATEWM_REQUEST_LATE"]) / 1000 if os.environ.get("LATEWM_REQUEST_LATE") else None
ANSWER = os.environ.get("LATEWM_ANSWER") == "told"
KEEP = os.environ.get("LATEWM_KEEP") == "1"
AWAY = int(os.environ["LATEWM_AWAY"]) / 1000 if os.environ.get("LATEWM_AWAY") and KEEP else None
SIZE_AFTER_MAP = int(os.environ["LATEWM_SIZE_AFTER_MAP"]) / 1000 if os.environ.get("LATEWM_SIZE_AFTER_MAP") else None
TALLER = os.environ.get("LATEWM_TALLER") == "1"
BORDERLESS = os.environ.get("LATEWM_PLACE") == "borderless"
CORNER = os.environ.get("LATEWM_PLACE") == "corner"
HOLD_UNMAPPED = os.environ.get("LATEWM_HOLD_UNMAPPED") == "1"
LATEST = 0.3


def signed(v):
    """A 32-bit value of a property or client message as the signed number it holds."""
    return v - (1 << 32) if v >= 1 << 31 else v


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
    supported = ["_NET_SUPPORTING_WM_CHECK", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP",
                 "_NET_NUMBER_OF_DESKTOPS"]
    if MAXIMISE is not None:
        supported += ["_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"]
    if MOVE is not None:
        supported += ["_NET_MOVERESIZE_WINDOW"]
    if ANSWER:
        supported += ["_NET_REQUEST_FRAME_EXTENTS"]
        root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask | X.PropertyChangeMask)
    root.change_property(atom("_NET_SUPPORTED"), Xatom.ATOM, 32, [atom(n) for n in supported])
    root.change_property(atom("_NET_NUMBER_OF_DESKTOPS"), Xatom.CARDINAL, 32, [1])
    root.change_property(atom("_NET_CURRENT_DESKTOP"), Xatom.CARDINAL, 32, [0])
    state = atom("_NET_WM_STATE")
    moveresize = atom("_NET_MOVERESIZE_WINDOW")
    frame_question = atom("_NET_REQUEST_FRAME_EXTENTS")
    answer_now = atom("_QUOREL_LATEWM_ANSWER")
    maximised_atoms = (atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"))
    left, right, top, bottom = FRAME

    def strut(w):
        for name in ("_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"):
            p = w.get_full_property(atom(name), Xatom.CARDINAL)
            if p and len(p.value) >= 4:
                return tuple(p.value[:4])
        return None

    def is_dock(w):
        p = w.get_full_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM)
        return bool(p) and atom("_NET_WM_WINDOW_TYPE_DOCK") in p.value

    def undecorated(w):
        """Whether the window is a splash or asks for no decorations (the Motif
        hints' flags name the decorations, 2, and they are none)."""
        p = w.get_full_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM)
        if p and atom("_NET_WM_WINDOW_TYPE_SPLASH") in p.value:
            return True
        p = w.get_full_property(atom("_MOTIF_WM_HINTS"), X.AnyPropertyType)
        return bool(p) and len(p.value) >= 3 and bool(p.value[0] & 2) and p.value[2] == 0

    docks = set()
    work = [0, 0, screen.width_in_pixels, screen.height_in_pixels]

    def set_work_area():
        sl = sr = st = sb = 0
        for wid in list(docks):
            try:
                s = strut(d.create_resource_object("window", wid))
            except error.XError:
                docks.discard(wid)
                continue
            if s:
                sl, sr, st, sb = max(sl, s[0]), max(sr, s[1]), max(st, s[2]), max(sb, s[3])
        width, height = screen.width_in_pixels, screen.height_in_pixels
        work[:] = [sl, st, width - sl - sr, height - st - sb]
        root.change_property(atom("_NET_WORKAREA"), Xatom.CARDINAL, 32, list(work))

    for child in root.query_tree().children:
        try:
            if child.get_attributes().map_state == X.IsViewable and strut(child):
                docks.add(child.id)
        except error.XError:
            pass
    set_work_area()
    d.flush()

    due = {}  # mapped windows not yet framed, with the time they are framed at the latest
    dropping = set()  # framed windows whose next request that moves them is dropped
    recorded = {}  # the number of requests recorded on each window
    frames = {}  # window -> its frame window (LATEWM_REPARENT)
    framed_on_screen = set()  # windows whose frame window is placed and mapped
    wanted = {}  # window -> where its client area goes once its frame is placed (root coordinates)
    shifting = set()  # windows whose next request that moves them is followed by a move of the stand-in's own
    restore = {}  # maximised window -> its client area before (x, y, width, height)
    since_announced = {}  # window kept where it was maximised -> when its normal state was announced (LATEWM_KEEP)
    timers = []  # (time, what to do)
    questions = []  # windows whose question for their frame waits to be answered (LATEWM_ANSWER)
    late_next = set()  # windows whose next configure request is carried out late (LATEWM_REQUEST_LATE)
    moving_later = {}  # a user's move (or its size) not carried out yet, by window (LATEWM_MOVE_TOLD_FIRST, _PLACE_FIRST)
    answered = set()  # windows that have had an answer
    map_asked = set()  # windows the client has asked to map and not unmapped since
    configured_unmapped = set()  # windows not yet mapped whose first configure request has been carried out
    size_after_map = {}  # window: the size it asked for last before its map request (SIZE_AFTER_MAP)
    held = {}  # window not yet asked to be mapped: what its configure requests asked for (HOLD_UNMAPPED)

    def window(wid):
        return d.create_resource_object("window", wid)

    def client_place(w):
        """The window's client area on the root: x, y, width, height."""
        g = w.get_geometry()
        if w.id in frames and w.id not in framed_on_screen:
            x, y = wanted[w.id]
        else:
            t = root.translate_coords(w, 0, 0)
            x, y = t.x, t.y
        return x, y, g.width, g.height

    def gravity_offset(w, width, height):
        """Where the window's gravity puts its client area against the place it asks for (ICCCM)."""
        g = 1  # north-west
        try:
            p = w.get_full_property(Xatom.WM_NORMAL_HINTS, Xatom.WM_SIZE_HINTS)
            if p and len(p.value) >= 18 and p.value[0] & (1 << 9):
                g = p.value[17]
        except error.XError:
            pass
        if g == X.StaticGravity:
            return 0, 0
        column = (g - 1) % 3 if 1 <= g <= 9 else 0
        row = (g - 1) // 3 if 1 <= g <= 9 else 0
        dx = (0, -(left + right) // 2, -(left + right))[column] + left
        dy = (0, -(top + bottom) // 2, -(top + bottom))[row] + top
        return dx, dy

    def tell(w):
        """A ConfigureNotify of the stand-in's own, with the client area's place on the root."""
        try:
            x, y, width, height = client_place(w)
            w.send_event(event.ConfigureNotify(window=w, event=w, x=x, y=y, width=width, height=height,
                                               border_width=0, above_sibling=X.NONE, override=0),
                         event_mask=X.StructureNotifyMask)
        except error.XError:
            pass

    def put(w, x=None, y=None, width=None, height=None, told=True):
        """Places and sizes a window's client area (root coordinates), its frame with it."""
        if w.id not in frames:
            values = {k: v for k, v in (("x", x), ("y", y), ("width", width), ("height", height)) if v is not None}
            if values:
                w.configure(**values)
            return
        f = frames[w.id]
        size = {k: v for k, v in (("width", width), ("height", height)) if v is not None}
        if size:
            w.configure(**size)
            g = w.get_geometry()
            f.configure(width=g.width + left + right, height=g.height + top + bottom)
        if x is not None or y is not None:
            cx, cy, _, _ = client_place(w)
            cx = cx if x is None else x
            cy = cy if y is None else y
            wanted[w.id] = (cx, cy)
            if w.id in framed_on_screen:
                f.configure(x=cx - left, y=cy - top)
        if told and w.id in framed_on_screen:
            tell(w)

    def frame(wid):
        due.pop(wid, None)
        if DROP_FRAMED:
            dropping.add(wid)
        if SHIFT:
            shifting.add(wid)
        try:
            w = window(wid)
            w.change_property(atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32,
                              list(FRAME_RESIZABLE if resizable(w) else FRAME))
        except error.XError:
            pass

    def resizable(w):
        """Whether the size hints let the user resize the window: no least size, or one below the largest."""
        p = w.get_full_property(Xatom.WM_NORMAL_HINTS, Xatom.WM_SIZE_HINTS)
        if not p or len(p.value) < 9 or (p.value[0] & (Xutil.PMinSize | Xutil.PMaxSize)) != \
                (Xutil.PMinSize | Xutil.PMaxSize):
            return True
        return tuple(p.value[5:7]) != tuple(p.value[7:9])

    def place_hinted(w):
        """Whether the window's size hints tell a place of its own."""
        p = w.get_full_property(Xatom.WM_NORMAL_HINTS, Xatom.WM_SIZE_HINTS)
        return bool(p) and len(p.value) >= 5 and bool(p.value[0] & (Xutil.USPosition | Xutil.PPosition))

    def place_by_hints(w):
        """Puts a window about to be mapped where its size hints place it (ICCCM)."""
        if not place_hinted(w):
            return
        p = w.get_full_property(Xatom.WM_NORMAL_HINTS, Xatom.WM_SIZE_HINTS)
        g = w.get_geometry()
        dx, dy = gravity_offset(w, g.width, g.height)
        w.configure(x=signed(p.value[1]) + dx, y=signed(p.value[2]) + dy)

    def answer(wid):
        w = window(wid)
        w.change_property(atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32,
                          list(FRAME_RESIZABLE if resizable(w) else FRAME))
        g = w.get_geometry()
        w.send_event(event.ConfigureNotify(window=w, event=w, x=left, y=top, width=g.width, height=g.height,
                                           border_width=0, above_sibling=X.NONE, override=0),
                     event_mask=X.StructureNotifyMask)

    def take_in(w):
        """Takes the window into a frame window, parked out of sight until it is placed and mapped."""
        g = w.get_geometry()
        dx, dy = gravity_offset(w, g.width, g.height)
        wanted[w.id] = (g.x + dx, g.y + dy)
        if BORDERLESS and not place_hinted(w):
            wanted[w.id] = (work[0], work[1])
        later = size_after_map.pop(w.id, None)
        width, height = later if later else (g.width, g.height)
        fw, fh = width + left + right, height + top + bottom
        f = root.create_window(-fw - 100, -fh - 100, fw, fh, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                               background_pixel=screen.black_pixel,
                               event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        frames[w.id] = f
        w.change_save_set(X.SetModeInsert)
        w.reparent(f, left, top)
        w.change_property(atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32, list(FRAME))
        w.map()
        if REPARENT_TOLD:
            t = root.translate_coords(w, 0, 0)
            g = w.get_geometry()
            w.send_event(event.ConfigureNotify(window=w, event=w, x=t.x, y=t.y, width=g.width, height=g.height,
                                               border_width=0, above_sibling=X.NONE, override=0),
                         event_mask=X.StructureNotifyMask)

        def place_and_map():
            if frames.get(w.id) is not f:
                return
            x, y = wanted[w.id]
            f.configure(x=x - left, y=y - top)
            f.map()
            framed_on_screen.add(w.id)
            tell(w)
            frame(w.id)
            if later:
                timers.append((time.monotonic() + SIZE_AFTER_MAP,
                               lambda: frames.get(w.id) is f and w.configure(width=width, height=height)))

        timers.append((time.monotonic() + REPARENT, place_and_map))

    def let_go(wid):
        """The window leaves the screen: its frame goes."""
        f = frames.pop(wid, None)
        place = wanted.pop(wid, None)
        framed_on_screen.discard(wid)
        if f is None:
            return
        try:
            w = window(wid)
            x, y = place if place else (0, 0)
            w.reparent(root, x, y)
        except error.XError:
            pass
        try:
            f.destroy()
        except error.XError:
            pass

    def maximised_now(w):
        p = w.get_full_property(state, Xatom.ATOM)
        return bool(p) and all(a in p.value for a in maximised_atoms)

    def set_state(w, maximised):
        p = w.get_full_property(state, Xatom.ATOM)
        others = [a for a in (p.value if p else []) if a not in maximised_atoms]
        w.change_property(state, Xatom.ATOM, 32, others + (list(maximised_atoms) if maximised else []))

    def maximise(w):
        ax, ay, aw, ah = work
        if KEEP:
            # The frame's sides and bottom past the edges, its title bar
            # inside.
            put(w, ax, ay + top - left, aw, ah - top + left)
        else:
            put(w, ax + left, ay + top, aw - left - right, ah - top - bottom)

    def take_away(w):
        """Off the screen, as on another desktop, and maximised anew for a shorter work area."""
        w.unmap()
        work[3] -= 20
        root.change_property(atom("_NET_WORKAREA"), Xatom.CARDINAL, 32, list(work))
        maximise(w)
        w.change_property(atom("_QUOREL_LATEWM_AWAY"), Xatom.CARDINAL, 32, [recorded.get(w.id, 0)])

    def own_way_back(w, announced, before):
        """A normal geometry of the stand-in's own for a window that had none."""
        ax, ay, aw, ah = work
        width, height = aw * 2 // 3, ah * 2 // 3
        put(w, ax + (aw - width) // 2, ay + (ah - height) // 2, width, height)
        d.flush()
        late = int((time.monotonic() - announced) * 1e6)  # the server may have it from now on
        w.change_property(atom("_QUOREL_LATEWM_OWN_GEOMETRY"), Xatom.CARDINAL, 32, [before, late])

    def change_state(e):
        w = e.window
        if w.id not in map_asked:
            return  # not yet managed: the client sets the state itself (EWMH)
        action, first, second = e.data[1][0], e.data[1][1], e.data[1][2]
        if not ({first, second} & set(maximised_atoms)):
            return
        now = maximised_now(w)
        want = {0: False, 1: True, 2: not now}.get(action, now)
        if want == now:
            return
        if want:
            restore[w.id] = client_place(w)
            maximise(w)
            set_state(w, True)
            return
        if KEEP and w.id not in restore:
            # Stamped before the announcement goes out: a client hears of it
            # only later, so a request is never reckoned nearer to it than it
            # was, however long the stand-in waits for the processor here.
            announced = time.monotonic()
            set_state(w, False)
            d.flush()
            since_announced[w.id] = announced
            p = w.get_full_property(atom("_QUOREL_LATEWM_OWN_WAY_BACK"), Xatom.CARDINAL)
            if p and p.value:
                before = recorded.get(w.id, 0)
                timers.append((announced + p.value[0] / 1000, lambda: own_way_back(w, announced, before)))
            return
        x, y, width, height = restore.pop(w.id, client_place(w))
        if DROP_RESTORED:
            dropping.add(w.id)
        put(w, x, y)  # the place first, still at the maximised size
        set_state(w, False)

        def size():
            try:
                put(w, width=width, height=height)
                w.change_property(atom("_QUOREL_LATEWM_BACK"), Xatom.CARDINAL, 32, [recorded.get(w.id, 0)],
                                  mode=X.PropModeAppend)
            except error.XError:
                pass

        timers.append((time.monotonic() + MAXIMISE, size))

    def moves(request):
        x, y, width, height = client_place(request.window)
        if request.window.id in frames:
            dx, dy = gravity_offset(request.window, width, height)
        else:
            dx = dy = 0
        return bool((request.value_mask & X.CWX and request.x + dx != x) or
                    (request.value_mask & X.CWY and request.y + dy != y))

    def shift(w):
        """Moves the window on the stand-in's own, and tells it only a while later."""
        if w.id not in framed_on_screen:
            return
        cx, cy, _, _ = client_place(w)
        x, y = cx + SHIFT[0], cy + SHIFT[1]
        put(w, x, y, told=False)
        w.change_property(atom("_QUOREL_LATEWM_SHIFTED"), Xatom.CARDINAL, 32,
                          [recorded.get(w.id, 0), x & 0xFFFFFFFF, y & 0xFFFFFFFF])
        timers.append((time.monotonic() + SHIFT[2] / 1000, lambda: tell(w)))

    def user_move(e):
        """The user's move of a framed window: carried out at once, told MOVE later."""
        w = e.window
        if w.id not in framed_on_screen:
            return
        flags, x, y, width, height = e.data[1][:5]
        if REQUEST_LATE is not None:
            late_next.add(w.id)
        to = (signed(x) + left if flags & (1 << 8) else None, signed(y) + top if flags & (1 << 9) else None,
              width if flags & (1 << 10) else None, height if flags & (1 << 11) else None)
        if MOVE_TOLD_FIRST:
            now = client_place(w)
            told = [now[i] if to[i] is None else to[i] for i in range(4)]
            w.send_event(event.ConfigureNotify(window=w, event=w, x=told[0], y=told[1], width=told[2],
                                               height=told[3], border_width=0, above_sibling=X.NONE, override=0),
                         event_mask=X.StructureNotifyMask)
            moving_later[w.id] = to
            timers.append((time.monotonic() + MOVE, lambda: carry_out_move(w)))
            return
        if MOVE_PLACE_FIRST:
            put(w, to[0], to[1], told=False)
            moving_later[w.id] = (None, None, to[2], to[3])

            def size_then_tell():
                carry_out_move(w)
                tell(w)
            timers.append((time.monotonic() + MOVE, size_then_tell))
            return
        put(w, *to, told=False)
        timers.append((time.monotonic() + MOVE, lambda: tell(w)))

    def carry_out_move(w):
        """A move told first (LATEWM_MOVE_TOLD_FIRST) or its size (LATEWM_MOVE_PLACE_FIRST), carried out now,
        if it is not yet."""
        to = moving_later.pop(w.id, None)
        if to is not None:
            put(w, *to, told=False)

    def configure_request(e):
        w = e.window
        if w.id in late_next:
            late_next.discard(w.id)

            def late():
                configure_request(e)
                w.change_property(atom("_QUOREL_LATEWM_LATE"), Xatom.CARDINAL, 32, [recorded.get(w.id, 0)])
            timers.append((time.monotonic() + REQUEST_LATE, late))
            return
        carry_out_move(w)  # the window manager's own step first
        geometry = e.value_mask & (X.CWX | X.CWY | X.CWWidth | X.CWHeight)
        place = recorded.get(w.id, 0)
        request = [geometry, e.x & 0xFFFFFFFF, e.y & 0xFFFFFFFF, e.width, e.height]
        if geometry:
            w.change_property(atom("_QUOREL_LATEWM_REQUESTS"), Xatom.CARDINAL, 32, request, mode=X.PropModeAppend)
            if w.id in since_announced:
                late = int((time.monotonic() - since_announced[w.id]) * 1e6)
                w.change_property(atom("_QUOREL_LATEWM_SINCE_ANNOUNCED"), Xatom.CARDINAL, 32, [place, late],
                                  mode=X.PropModeAppend)
            recorded[w.id] = place + 1
        moving = bool(geometry) and moves(e)
        if moving and w.id in dropping:
            dropping.discard(w.id)  # lost
            w.change_property(atom("_QUOREL_LATEWM_DROPPED"), Xatom.CARDINAL, 32, [place] + request,
                              mode=X.PropModeAppend)
            if w.id in frames:
                tell(w)  # where it stays
        elif w.id in frames:
            width = e.width if e.value_mask & X.CWWidth else None
            height = e.height if e.value_mask & X.CWHeight else None
            dx, dy = gravity_offset(w, e.width, e.height)
            x = e.x + dx if e.value_mask & X.CWX else None
            y = e.y + dy if e.value_mask & X.CWY else None
            put(w, x, y, width, height)
            if e.value_mask & X.CWStackMode:
                frames[w.id].configure(stack_mode=e.stack_mode)
            if moving and w.id in shifting and w.id in framed_on_screen:
                shifting.discard(w.id)
                timers.append((time.monotonic() + SHIFT[2] / 1000, lambda: shift(w)))
        else:
            values = {}
            for bit, name in ((X.CWX, "x"), (X.CWY, "y"), (X.CWWidth, "width"), (X.CWHeight, "height"),
                              (X.CWBorderWidth, "border_width")):
                if e.value_mask & bit:
                    values[name] = getattr(e, name)
            if e.value_mask & X.CWStackMode:
                values["stack_mode"] = e.stack_mode
            if values and HOLD_UNMAPPED and w.id not in map_asked:
                held.setdefault(w.id, {}).update(values)  # carried out at the map request
            elif values and SIZE_AFTER_MAP is not None and REPARENT is not None and w.id not in map_asked \
                    and w.id in configured_unmapped:
                g = w.get_geometry()
                width, height = size_after_map.get(w.id, (g.width, g.height))
                size_after_map[w.id] = (values.get("width", width), values.get("height", height))  # see take_in()
            elif values:
                w.configure(**values)
                if w.id not in map_asked:
                    configured_unmapped.add(w.id)
        if w.id in due:
            frame(w.id)

    while True:
        while d.pending_events():
            e = d.next_event()
            try:
                if e.type == X.MapRequest:
                    w = e.window
                    map_asked.add(w.id)
                    if w.id in held:
                        w.configure(**held.pop(w.id))
                    if w.id in questions and w.id not in answered:
                        w.change_property(atom("_QUOREL_LATEWM_UNANSWERED_MAP"), Xatom.CARDINAL, 32, [1])
                    if ANSWER:
                        place_by_hints(w)
                    if CORNER and not place_hinted(w) and not is_dock(w):
                        own = FRAME_RESIZABLE if resizable(w) else FRAME
                        w.configure(x=work[0] + own[0], y=work[1] + own[2])
                    if (KEEP or MAXIMISE is not None) and maximised_now(w):
                        # Asked to be mapped maximised: maximised, and the
                        # state written by the stand-in itself, as a window
                        # manager takes it over; the way back (but as
                        # icewm) to where the window asked to be.
                        if not KEEP:
                            restore[w.id] = client_place(w)
                        maximise(w)
                        set_state(w, True)
                        if KEEP and AWAY is not None:
                            timers.append((time.monotonic() + AWAY, lambda w=w: take_away(w)))
                    if TALLER and not is_dock(w):
                        w.configure(height=w.get_geometry().height + 1)
                    if is_dock(w):
                        docks.add(w.id)
                        w.map()
                        set_work_area()
                    elif undecorated(w):
                        def map_as_it_is(w=w):
                            if w.id in map_asked:  # not withdrawn meanwhile
                                w.map()
                                w.change_property(atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32, [0, 0, 0, 0])
                        if REPARENT is not None:
                            timers.append((time.monotonic() + REPARENT, map_as_it_is))
                        else:
                            map_as_it_is()
                    elif REPARENT is not None:
                        if w.id not in frames:
                            take_in(w)
                        else:
                            w.map()
                    else:
                        w.map()
                        due[w.id] = time.monotonic() + LATEST
                    configured_unmapped.discard(w.id)
                elif e.type == X.ConfigureRequest:
                    configure_request(e)
                elif e.type == X.ClientMessage and MAXIMISE is not None and e.client_type == state:
                    change_state(e)
                elif e.type == X.ClientMessage and MOVE is not None and e.client_type == moveresize:
                    user_move(e)
                elif e.type == X.ClientMessage and ANSWER and e.client_type == frame_question:
                    if e.window.id in map_asked:
                        e.window.change_property(atom("_QUOREL_LATEWM_ASKED_MAPPED"), Xatom.CARDINAL, 32, [1])
                    if e.window.id not in questions:
                        questions.append(e.window.id)
                elif e.type == X.PropertyNotify and ANSWER and e.window.id == root.id and e.atom == answer_now:
                    for wid in questions:
                        answered.add(wid)
                        try:
                            answer(wid)
                        except error.XError:
                            pass
                    questions.clear()
                elif e.type in (X.UnmapNotify, X.DestroyNotify):
                    wid = e.window.id
                    map_asked.discard(wid)
                    due.pop(wid, None)
                    if e.type == X.DestroyNotify:
                        configured_unmapped.discard(wid)
                        size_after_map.pop(wid, None)
                        held.pop(wid, None)
                        if wid in questions:
                            questions.remove(wid)
                        answered.discard(wid)
                    dropping.discard(wid)
                    shifting.discard(wid)
                    restore.pop(wid, None)
                    since_announced.pop(wid, None)
                    if wid in frames and (e.type == X.DestroyNotify or e.event.id != root.id):
                        let_go(wid)
                    if e.type == X.DestroyNotify:
                        recorded.pop(wid, None)
                    if wid in docks:
                        docks.discard(wid)
                        set_work_area()
            except error.XError:
                pass
            d.flush()
        now = time.monotonic()
        for wid in [w for w, t in due.items() if t <= now]:
            frame(wid)
        ready = [t for t in timers if t[0] <= now]
        timers[:] = [t for t in timers if t[0] > now]
        for _, what in ready:
            try:
                what()
            except error.XError:
                pass
        d.flush()
        wait = min([t - now for t in due.values()] + [t - now for t, _ in timers], default=1.0)
        select.select([d.fileno()], [], [], max(0.0, min(wait, 1.0)))


if __name__ == "__main__":
    sys.exit(main())
