#!/usr/bin/python3
"""How long a window manager's own frames last, from the X server's record.

  x11_wm_frames.py record --out FILE -- COMMAND [ARGS...]
      Runs the command (the screen tests' binary, on the DISPLAY the screen
      runner gives it) while the X server records, through its RECORD
      extension, every request the clients send about windows (create, map,
      configure, properties, sent events) and every event about windows it
      delivers, each with the server's own time in milliseconds. Once the
      command has ended it works out, for each window the command mapped,
      the frame the user saw at each moment (the window manager's frame
      window, or the window with its frame extents), and writes the figures
      below to FILE as JSON. Exits with the command's status; 3 when it
      could not record.
  x11_wm_frames.py table LABEL=FILE...
      Prints one table of the figures of all the files, a row per label
      (files with the same label are runs of one setting): the median and
      the maximum of each figure in milliseconds.

The figures, each from the server's clock, not a test's thread:
  back     the way back from maximised: from the window manager's
           announcement (the change of _NET_WM_STATE that drops the
           maximised states) to the first frame inside the work area;
  steps    each frame the window manager shows of its own on that way
           (after the user's request, before the program's first request
           acts, and before the frame the window comes to rest at);
  out      how long a frame lay outside the work area on the way back
           before the program's first request acted (0 where none did);
  open     an opening: from the program's map request to its frame on the
           screen;
  open out how long a frame lay outside the work area from an opening
           until the program's first request after the map acted.
A request acts with the first move, size or showing of the frame after it.
A window the program takes back before the window manager shows it is no
opening. A way back or an opening whose end never came is named as not
measured, and the table then exits with 1.
"""
import json
import os
import signal
import statistics
import struct
import subprocess
import sys
import threading

from Xlib import X, Xatom, display
from Xlib.ext import record

# The requests and events the record holds: what builds, maps, moves and
# sizes windows, their properties and the messages clients send.
CREATE_WINDOW, DESTROY_WINDOW, MAP_WINDOW, UNMAP_WINDOW, CONFIGURE_WINDOW = 1, 4, 8, 10, 12
CHANGE_PROPERTY, DELETE_PROPERTY, SEND_EVENT = 18, 19, 25
CREATE_NOTIFY, DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY = 16, 17, 18, 19
REPARENT_NOTIFY, CONFIGURE_NOTIFY, PROPERTY_NOTIFY, CLIENT_MESSAGE = 21, 22, 28, 33
CW_OVERRIDE_REDIRECT = 1 << 9
SOURCE_USER = 2  # a state message from a pager or the user, not the application


def record_command(command):
    """Records the server while the command runs; returns the command's
    status and the recorded elements in the server's order."""
    ctrl = display.Display()
    if not ctrl.has_extension("RECORD"):
        print("x11_wm_frames: the X server has no RECORD extension", file=sys.stderr)
        return 3, None, None
    data = display.Display()
    names = ("_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
             "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_MOVERESIZE_WINDOW")
    atoms = {n: ctrl.intern_atom(n) for n in names}
    root = ctrl.screen().root
    # The windows on the root (frame windows) report their changes to this
    # connection, so that the record holds them whoever else listens.
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    area = root.get_full_property(atoms["_NET_WORKAREA"], Xatom.CARDINAL)
    none8 = (0, 0)
    none_ext = (0, 0, 0, 0)

    def span(requests, events=none8):
        return {"core_requests": requests, "core_replies": none8, "ext_requests": none_ext,
                "ext_replies": none_ext, "delivered_events": events, "device_events": none8,
                "errors": none8, "client_started": True, "client_died": True}

    ranges = [span((CREATE_WINDOW, CREATE_WINDOW), (CREATE_NOTIFY, PROPERTY_NOTIFY)),
              span((DESTROY_WINDOW, DESTROY_WINDOW)), span((MAP_WINDOW, MAP_WINDOW)),
              span((UNMAP_WINDOW, UNMAP_WINDOW)), span((CONFIGURE_WINDOW, CONFIGURE_WINDOW)),
              span((CHANGE_PROPERTY, DELETE_PROPERTY)), span((SEND_EVENT, SEND_EVENT))]
    context = ctrl.record_create_context(record.FromServerTime | record.FromClientTime, [record.AllClients], ranges)
    ctrl.sync()
    replies = []
    started = threading.Event()

    def take(reply):
        if reply.category == record.StartOfData:
            started.set()
        replies.append((reply.category, reply.id_base, reply.server_time, bytes(reply.data)))

    def run():
        try:
            data.record_enable_context(context, take)
        finally:
            started.set()

    reader = threading.Thread(target=run, daemon=True)
    reader.start()
    if not started.wait(10) or not replies or replies[0][0] != record.StartOfData:
        print("x11_wm_frames: the record did not start", file=sys.stderr)
        return 3, None, None
    # A SIGTERM (the screen runner's end of a run past its time) ends the
    # command; what was recorded until then is still worked out.
    child = subprocess.Popen(command)
    signal.signal(signal.SIGTERM, lambda *_: child.terminate())
    rc = child.wait()
    ctrl.record_disable_context(context)
    ctrl.sync()
    reader.join(20)
    if reader.is_alive():
        print("x11_wm_frames: the record did not end", file=sys.stderr)
        return 3, None, None
    ctrl.record_free_context(context)
    facts = {"mask": ctrl.display.info.resource_id_mask, "root": root.id, "atoms": atoms,
             "area": list(area.value[:4]) if area else None}
    ctrl.close()
    return rc, replies, facts


def elements(replies):
    """The recorded elements in order: (time, client's id base, 'req' or
    'ev' or 'start' or 'died', bytes); a client's start and end carry no
    time."""
    for category, base, _, raw in replies:
        if category in (record.ClientStarted, record.ClientDied):
            yield None, base, "start" if category == record.ClientStarted else "died", b""
        elif category == record.FromServer:
            at = 0
            while at + 36 <= len(raw):
                (time,) = struct.unpack_from("=I", raw, at)
                yield time, base, "ev", raw[at + 4:at + 36]
                at += 36
        elif category == record.FromClient:
            at = 0
            while at + 8 <= len(raw):
                (time,) = struct.unpack_from("=I", raw, at)
                (units,) = struct.unpack_from("=H", raw, at + 6)
                if units == 0:  # a big request: its length follows
                    (units,) = struct.unpack_from("=I", raw, at + 8)
                    body = raw[at + 4:at + 4 + 4 * units]
                    body = body[:4] + body[8:]
                else:
                    body = raw[at + 4:at + 4 + 4 * units]
                yield time, base, "req", body
                at += 4 + max(4 * units, 4)


class Screen:
    """The windows as the record tells them, moment by moment."""

    def __init__(self, facts):
        self.mask = facts["mask"]
        self.root = facts["root"]
        a = facts["atoms"]
        self.state_atom, self.extents_atom = a["_NET_WM_STATE"], a["_NET_FRAME_EXTENTS"]
        self.area_atom, self.moveresize_atom = a["_NET_WORKAREA"], a["_NET_MOVERESIZE_WINDOW"]
        self.big = {a["_NET_WM_STATE_MAXIMIZED_VERT"], a["_NET_WM_STATE_MAXIMIZED_HORZ"],
                    a["_NET_WM_STATE_FULLSCREEN"]}
        self.area = tuple(facts["area"]) if facts["area"] else None
        self.program = set()  # the id bases of the clients that connected while recording
        self.parent, self.geometry, self.mapped = {}, {}, {}
        self.props = {}  # (window, atom): list of 32-bit values
        self.windows = {}  # the program's top-level windows: their story
        self.now = 0  # the time of the last element that had one
        self.seq = 0  # the element's place in the record: the server's order within a millisecond

    def owner(self, xid):
        return xid & ~self.mask

    def top(self, w):
        for _ in range(16):
            p = self.parent.get(w)
            if p is None:
                return None
            if p == self.root:
                return w
            w = p
        return None

    def enlarged(self, w):
        return bool(self.big & set(self.props.get((w, self.state_atom), [])))

    def frame(self, w):
        """The frame the user sees of the window now, or None off the screen."""
        t = self.top(w)
        if t is None or not self.mapped.get(w) or not self.mapped.get(t) or t not in self.geometry:
            return None
        x, y, width, height, b = self.geometry[t]
        if t != w:
            return x, y, width + 2 * b, height + 2 * b
        e = self.props.get((w, self.extents_atom), [0, 0, 0, 0])
        e = (list(e) + [0, 0, 0, 0])[:4]  # left, right, top, bottom
        return x + b - e[0], y + b - e[2], width + e[0] + e[1], height + e[2] + e[3]

    def inside(self, rect):
        if self.area is None or rect is None:
            return False
        ax, ay, aw, ah = self.area
        x, y, w, h = rect
        return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah

    def note(self, time):
        for w, story in self.windows.items():
            if not story["maps"]:
                continue  # never asked on the screen (the toolkit's helper windows)
            now = (self.frame(w), self.enlarged(w))
            if not story["frames"] or story["frames"][-1][1:3] != now:
                story["frames"].append((time, *now, self.seq))

    def take(self, time, base, kind, b):
        if kind == "start":
            self.program.add(base)  # connected after the record began: the program's
            return
        if kind == "died":
            for w, story in self.windows.items():
                if self.owner(w) == base:
                    story["withdrawn"].append(self.now)  # its windows went with it
            return
        self.now = time
        self.seq += 1
        if kind == "req":
            self.request(time, base, b)
        else:
            self.event(b)
        self.note(time)

    def request(self, time, base, b):
        op = b[0]
        if op == CREATE_WINDOW:
            wid, parent = struct.unpack_from("=II", b, 4)
            self.parent[wid] = parent
            (values,) = struct.unpack_from("=I", b, 28)
            override = False
            if values & CW_OVERRIDE_REDIRECT:
                index = bin(values & (CW_OVERRIDE_REDIRECT - 1)).count("1")
                override = bool(struct.unpack_from("=I", b, 32 + 4 * index)[0])
            if parent == self.root and base in self.program and not override:
                self.windows[wid] = {"frames": [], "maps": [], "asks": [], "wayback": [], "announced": [],
                                     "withdrawn": []}
        elif op == MAP_WINDOW:
            (w,) = struct.unpack_from("=I", b, 4)
            if w in self.windows and base == self.owner(w):
                self.windows[w]["maps"].append((time, self.enlarged(w), self.seq))
        elif op in (UNMAP_WINDOW, DESTROY_WINDOW):
            (w,) = struct.unpack_from("=I", b, 4)
            if w in self.windows and base == self.owner(w):
                self.windows[w]["withdrawn"].append(time)
        elif op == CONFIGURE_WINDOW:
            (w,) = struct.unpack_from("=I", b, 4)
            if w in self.windows and base == self.owner(w):
                self.windows[w]["asks"].append((time, self.seq))
        elif op in (CHANGE_PROPERTY, DELETE_PROPERTY):
            w, atom = struct.unpack_from("=II", b, 4)
            before = self.enlarged(w)
            if op == DELETE_PROPERTY:
                self.props.pop((w, atom), None)
            else:
                mode, fmt = b[1], b[16]
                (n,) = struct.unpack_from("=I", b, 20)
                if fmt != 32:
                    return
                values = list(struct.unpack_from(f"={n}I", b, 24))
                old = self.props.get((w, atom), [])
                self.props[(w, atom)] = values if mode == 0 else values + old if mode == 1 else old + values
                if w == self.root and atom == self.area_atom and len(values) >= 4:
                    self.area = tuple(values[:4])
            if w in self.windows and before and not self.enlarged(w) and base != self.owner(w):
                self.windows[w]["announced"].append(time)
        elif op == SEND_EVENT:
            event = b[12:44]
            if event[0] & 0x7f != CLIENT_MESSAGE or event[1] != 32 or base not in self.program:
                return
            w, kind = struct.unpack_from("=II", event, 4)
            data = struct.unpack_from("=5I", event, 12)
            if w not in self.windows:
                return
            if kind == self.state_atom and data[0] == 0 and data[3] == SOURCE_USER and self.big & set(data[1:3]):
                self.windows[w]["wayback"].append((time, self.seq))  # the user's (the test's) un-maximise
            elif kind in (self.state_atom, self.moveresize_atom):
                self.windows[w]["asks"].append((time, self.seq))

    def event(self, b):
        code = b[0] & 0x7f
        if b[0] & 0x80:
            return  # a client's word, not the server's state
        if code == CREATE_NOTIFY:
            parent, w = struct.unpack_from("=II", b, 4)
            self.parent[w] = parent
            self.geometry[w] = struct.unpack_from("=hhHHH", b, 12)
            self.mapped.setdefault(w, False)
        elif code in (MAP_NOTIFY, UNMAP_NOTIFY):
            (w,) = struct.unpack_from("=I", b, 8)
            self.mapped[w] = code == MAP_NOTIFY
        elif code == DESTROY_NOTIFY:
            (w,) = struct.unpack_from("=I", b, 8)
            self.mapped[w] = False
        elif code == REPARENT_NOTIFY:
            w, parent = struct.unpack_from("=II", b, 8)
            self.parent[w] = parent
            if parent == self.root:
                x, y = struct.unpack_from("=hh", b, 16)
                old = self.geometry.get(w, (0, 0, 1, 1, 0))
                self.geometry[w] = (x, y, *old[2:])
        elif code == CONFIGURE_NOTIFY:
            (w,) = struct.unpack_from("=I", b, 8)
            self.geometry[w] = struct.unpack_from("=hhHHH", b, 16)


def segment(frames, start, end, first=None):
    """The frames from start to end: the one on at start (or, where given,
    at that place in the record, though it may have changed within the
    same millisecond), then each change, as (from, until, rect, enlarged)."""
    out = []
    on = max((i for i, f in enumerate(frames) if f[3] <= first), default=None) if first is not None else None
    for i, (t, rect, big, _) in enumerate(frames):
        until = frames[i + 1][0] if i + 1 < len(frames) else end
        if t >= end or (on is not None and i < on) or (until <= start and i != on):
            continue
        out.append((max(t, start), max(min(until, end), start), rect, big))
    return out


def outside_before(screen, frames, start, acted, end):
    """How long the frame lay outside the work area, not maximised, from
    start until the program's request acted (or end)."""
    stop = min(acted if acted is not None else end, end)
    return sum(until - t for t, until, rect, big in segment(frames, start, stop)
               if rect is not None and not big and not screen.inside(rect))


def acts(frames, asks, after, end):
    """When the program's first request after the element given (its place
    in the record) acted: the first move, size or showing of the frame after
    that request (None if it asked nothing before end)."""
    ask = next((seq for t, seq in asks if seq > after and t < end), None)
    if ask is None:
        return None
    return next((t for i, (t, rect, _, seq) in enumerate(frames)
                 if seq > ask and t < end and i > 0 and rect != frames[i - 1][1]), end)


def figures(screen, last_time):
    out = {"back": [], "steps": [], "out": [], "open": [], "open out": [], "open max": [], "unmeasured": []}
    for w, story in screen.windows.items():
        frames = story["frames"]
        # When it left the screen (time, place in the record), and the end.
        ends = [(t, seq) for t, rect, _, seq in frames if rect is None] + [(last_time + 1, float("inf"))]
        for t_map, maximised, seq_map in story["maps"]:
            end, seq_end = next(e for e in ends if e[1] > seq_map)
            on = next((t for t, rect, _, seq in frames if seq_map <= seq < seq_end and rect is not None), None)
            if on is None and any(t_map <= t < end for t in story["withdrawn"]):
                continue  # taken back before the window manager showed it: no opening
            if on is None:
                out["unmeasured"].append(f"window {w:#x}: mapped at {t_map}, never on the screen")
                continue
            out["open max" if maximised else "open"].append(on - t_map)
            if not maximised:
                out["open out"].append(outside_before(screen, frames, on, acts(frames, story["asks"], seq_map, end),
                                                      end))
        for t_user, seq_user in story["wayback"]:
            end = next(e for e in ends if e[1] > seq_user)[0]
            announced = next((t for t in story["announced"] if t_user <= t < end), None)
            if announced is None:
                out["unmeasured"].append(f"window {w:#x}: un-maximised at {t_user}, never announced")
                continue
            inside = next((t for t, until, rect, big in segment(frames, announced, end)
                           if not big and screen.inside(rect)), None)
            if inside is None:
                out["unmeasured"].append(f"window {w:#x}: un-maximised at {t_user}, never inside")
                continue
            out["back"].append(inside - announced)
            acted = acts(frames, story["asks"], seq_user, end)
            # Each frame after the one it had, but the last (where it came to
            # rest: the test looks on for a while before it ends the window).
            shown = segment(frames, t_user, end, seq_user)
            for t, until, rect, big in shown[1:-1]:
                if acted is None or t < acted:
                    out["steps"].append(until - t)
            out["out"].append(outside_before(screen, frames, t_user, acted, end))
    return out


def cmd_record(argv):
    if "--out" not in argv or "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[argv.index("--out") + 1]
    command = argv[argv.index("--") + 1:]
    rc, replies, facts = record_command(command)
    if replies is None:
        return 3
    screen = Screen(facts)
    last = 0
    for time, base, kind, b in elements(replies):
        screen.take(time, base, kind, b)
        last = max(last, time or 0)
    result = figures(screen, last)
    result["rc"] = rc
    result["area"] = list(screen.area) if screen.area else None
    with open(out, "w") as f:
        json.dump(result, f)
    return rc


def cell(values):
    if not values:
        return "-"
    return f"{statistics.median(values):g}/{max(values):g}"


def cmd_table(argv):
    runs = {}
    for arg in argv:
        label, _, path = arg.partition("=")
        runs.setdefault(label, []).append(path)
    columns = [("back", "back"), ("steps", "steps"), ("out", "out"), ("open", "open"), ("open out", "open out"),
               ("open max", "open max.")]
    head = f"{'setting':34} {'runs':>5}" + "".join(f" {title:>15}" for _, title in columns)
    print(head)
    print(f"{'':34} {'':>5}" + "".join(f" {'n med/max ms':>15}" for _ in columns))
    missing = []
    for label, paths in runs.items():
        merged = {key: [] for key, _ in columns}
        failed = measured = 0
        for path in paths:
            try:
                with open(path) as f:
                    r = json.load(f)
            except (OSError, ValueError):
                missing.append(f"{label}: no figures ({os.path.basename(path)})")
                continue
            measured += 1
            failed += r["rc"] != 0
            for key, _ in columns:
                merged[key] += r[key]
            missing += [f"{label}: {u}" for u in r["unmeasured"]]
        runs_cell = f"{measured}" + (f"({failed}F)" if failed else "")
        print(f"{label:34} {runs_cell:>5}" + "".join(f" {len(merged[k]):>3} {cell(merged[k]):>11}"
                                                     for k, _ in columns))
    for m in missing:
        print("not measured: " + m)
    return 1 if missing else 0


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("record", "table"):
        print(__doc__, file=sys.stderr)
        return 2
    return (cmd_record if sys.argv[1] == "record" else cmd_table)(sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
