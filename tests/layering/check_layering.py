#!/usr/bin/env python3
"""The layering check: one folder builds one library, and a source includes
only headers of libraries its own library links (directly or through its
links).

Input: the target list that CMake writes at generate time (one line per
target: kind, name, folder, links, sources). Exceptions sit in
layering_exceptions.txt beside this script, one exact "source -> include" pair
a line with its reason; there is no pattern form.

  check_layering.py TARGETS_FILE SOURCE_ROOT BINARY_DIR [--plant TARGET INCLUDE]

--plant adds a source to TARGET that includes INCLUDE; the check must then
fail. It exits 0 only when the planted include is reported, so a test can show
that a climbing include is caught.
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Folders that hold no library code of their own.
NOT_LIBRARY_FOLDERS = ("tests", "bench", "fuzz", "cmake", "scripts", "build", ".git", ".ci")


def read_targets(path, root, binary):
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            kind, name, folder, links, sources = line.split("\t")
            folder = os.path.relpath(folder, root)
            srcs = []
            for s in sources.split("|"):
                if not s:
                    continue
                if not os.path.isabs(s):
                    s = os.path.join(root, folder, s)
                s = os.path.abspath(s)
                if s.startswith(binary + os.sep) or not s.startswith(root + os.sep):
                    continue  # generated (moc) files
                srcs.append(os.path.relpath(s, root))
            targets[name] = {
                "kind": kind,
                "folder": folder,
                "links": [l for l in links.split("|") if l],
                "sources": srcs,
            }
    return targets


def read_exceptions(path):
    allowed = set()
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            body = line.split("#", 1)[0].strip()
            if not body:
                continue
            if "#" not in line or not line.split("#", 1)[1].strip():
                sys.exit(f"layering_exceptions.txt:{n}: an exception needs its reason after '#'")
            src, _, inc = body.partition("->")
            src, inc = src.strip(), inc.strip()
            if not src or not inc or "*" in src + inc:
                sys.exit(f"layering_exceptions.txt:{n}: one exact 'source -> include' pair a line")
            allowed.add((src, inc))
    return allowed


def closure(targets, name):
    seen, stack = set(), [name]
    while stack:
        t = stack.pop()
        for l in targets[t]["links"]:
            if l in targets and l not in seen:
                seen.add(l)
                stack.append(l)
    return seen


def find_cycle(targets):
    state = {}
    def visit(t, path):
        state[t] = 1
        for l in targets[t]["links"]:
            if l not in targets:
                continue
            if state.get(l) == 1:
                return path + [t, l]
            if l not in state:
                c = visit(l, path + [t])
                if c:
                    return c
        state[t] = 2
        return None
    for t in targets:
        if t not in state:
            c = visit(t, [])
            if c:
                return c
    return None


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    targets_file, root, binary = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3])
    plant = None
    if len(argv) == 7 and argv[4] == "--plant":
        plant = (argv[5], argv[6])
    targets = read_targets(targets_file, root, binary)
    allowed = read_exceptions(os.path.join(os.path.dirname(os.path.abspath(__file__)), "layering_exceptions.txt"))
    problems = []

    libraries = {n: t for n, t in targets.items() if t["kind"] == "lib"}
    folder_of = {}
    for n, t in libraries.items():
        if t["folder"] in folder_of:
            problems.append(f"folder {t['folder']} builds two libraries: {folder_of[t['folder']]} and {n}")
        folder_of[t["folder"]] = n

    # Every library's units lie in its own folder, and every unit in a library
    # folder is built by that folder's library.
    for n, t in libraries.items():
        for s in t["sources"]:
            if os.path.dirname(s) != t["folder"]:
                problems.append(f"{s}: built by {n}, whose folder is {t['folder']}")
    built = {s for t in libraries.values() for s in t["sources"]}
    names = defaultdict(list)
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        top = rel.split(os.sep)[0]
        if top in NOT_LIBRARY_FOLDERS or top.startswith("build"):
            dirnames[:] = []
            continue
        for f in filenames:
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.normpath(os.path.join(rel, f))
            names[f].append(path)
            if rel == "app":
                continue
            if rel not in folder_of:
                problems.append(f"{path}: its folder {rel} builds no library")
            elif f.endswith(".cpp") and path not in built:
                problems.append(f"{path}: lies in {rel} but {folder_of[rel]} does not build it")
    for f, paths in names.items():
        if len(paths) > 1:
            problems.append(f"unit name {f} is used in several folders: {', '.join(sorted(paths))}")

    cycle = find_cycle(targets)
    if cycle:
        problems.append("link cycle: " + " -> ".join(cycle))

    # Includes: a header's library is the library of its folder.
    def check_include(target, src, inc):
        if inc.startswith("tests/"):
            if targets[target]["kind"] != "test":
                return f"{src}: includes the test header {inc}"
            return None
        owner = folder_of.get(os.path.dirname(inc))
        if owner is None:
            if os.path.exists(os.path.join(root, inc)):
                return f"{src}: includes {inc}, which lies in a folder without a library"
            return None  # a system or generated header
        if owner == target or owner in closure(targets, target):
            return None
        if (src, inc) in allowed:
            return None
        return f"{src}: includes {inc} of {owner}, which {target} does not link (a climbing include)"

    planted_found = False
    for n, t in targets.items():
        files = list(t["sources"])
        if t["kind"] == "lib":
            folder = os.path.join(root, t["folder"])
            files += [os.path.join(t["folder"], f) for f in os.listdir(folder) if f.endswith(".h")]
        for src in sorted(set(files)):
            full = os.path.join(root, src)
            if not src.endswith((".cpp", ".h")) or not os.path.exists(full):
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                if "/" not in inc:
                    continue  # a unit of the same folder
                msg = check_include(n, src, inc)
                if msg:
                    problems.append(msg)
        if plant and plant[0] == n:
            msg = check_include(n, os.path.join(t["folder"], "planted.cpp"), plant[1])
            if msg:
                problems.append(msg)
                planted_found = True

    for p in problems:
        print(p)
    if plant:
        if planted_found:
            print(f"planted include {plant[1]} in {plant[0]} was caught")
            return 0
        print(f"planted include {plant[1]} in {plant[0]} was NOT caught")
        return 1
    if problems:
        print(f"{len(problems)} layering problem(s)")
        return 1
    print(f"layering: {len(targets)} targets, {len(libraries)} libraries, no problem")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
