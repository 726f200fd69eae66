#!/usr/bin/env python3
"""The spelling check of the program's texts: slips once found in messages,
captions, menu items, reports and the help text stay mended.

Every source file of the program (C++ sources and headers, UTF-8) and the
help text help/Quorehtx.txt (Windows-1252) are searched for the misspelt
forms listed in forbidden_slips.txt beside this script, one a line: a plain
text, found wherever it stands, or "word:" before a text that counts only as
a whole word, or "nocase:" for a search without regard to case. Lines
starting with "#" and empty lines are comments.

  check_texts.py SOURCE_ROOT
  check_texts.py --plant

It prints every hit as "file:line: slip" and exits 1 when there is one.
--plant writes a small tree with slips into a temporary folder, checks it and
exits 0 only when every planted slip is reported, so a test can show that the
check finds slips in both encodings.

Texts that a file, a settings key, a command key or a peer reads keep their
historic spelling and are therefore not listed (e.g. the CCT file's header
"Quorel Cube Coefficent Table", the command name "FIR-Filter, kaskasiert",
the coefficient files' titles with "Inverstansformation", the help marker
"#GLOASSAR").
"""
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Folders whose files are no program text.
SKIPPED_FOLDERS = {"tests", "bench", "fuzz", "cmake", "scripts", ".git", ".ci"}
SOURCE_SUFFIXES = (".cpp", ".h", ".in")
HELP_TEXT = os.path.join("help", "Quorehtx.txt")


def read_slips(path):
    slips = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("word:"):
                text = line[len("word:"):]
                slips.append((text, re.compile(r"(?<!\w)" + re.escape(text) + r"(?!\w)")))
            elif line.startswith("nocase:"):
                text = line[len("nocase:"):]
                slips.append((text, re.compile(re.escape(text), re.IGNORECASE)))
            else:
                slips.append((line, re.compile(re.escape(line))))
    return slips


def program_files(root):
    for folder, subfolders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build")]
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.relpath(path, root) == HELP_TEXT:
                yield path, "cp1252"
            elif name.endswith(SOURCE_SUFFIXES):
                yield path, "utf-8"


def find_slips(root, slips):
    hits = []
    for path, encoding in program_files(root):
        with open(path, encoding=encoding, errors="strict") as f:
            text = f.read()
        for number, line in enumerate(text.splitlines(), 1):
            for slip, pattern in slips:
                if pattern.search(line):
                    hits.append((os.path.relpath(path, root), number, slip))
    return hits


def plant(slips):
    """A tree with one slip in a source and one in the help text: both must be found."""
    root = tempfile.mkdtemp(prefix="check_texts_")
    try:
        os.makedirs(os.path.join(root, "menus"))
        os.makedirs(os.path.join(root, "help"))
        os.makedirs(os.path.join(root, "tests"))
        with open(os.path.join(root, "menus", "planted.cpp"), "w", encoding="utf-8") as f:
            f.write('const char* k = "AUflösung in dpi - Echofeld";\n')
        with open(os.path.join(root, "help", "Quorehtx.txt"), "wb") as f:
            f.write("#PAG=Tjm/Topojobmatritzen\r\n#GLOSSAR\r\nÄußerst andersweitig.\r\n".encode("cp1252"))
        # A test may quote a slip (to say it is gone); it is not a program text.
        with open(os.path.join(root, "tests", "quoted.cpp"), "w", encoding="utf-8") as f:
            f.write('EXPECT_EQ(s.find("Pokradius"), npos);\n')
        hits = find_slips(root, slips)
        expected = {("menus/planted.cpp", 1, "AUflösung"), ("help/Quorehtx.txt", 1, "Topojobmatritzen"),
                    ("help/Quorehtx.txt", 3, "andersweitig")}
        found = {(f.replace(os.sep, "/"), n, s) for f, n, s in hits}
        if found != expected:
            print("planted slips not reported as expected:", sorted(found ^ expected))
            return 1
        print("all planted slips reported")
        return 0
    finally:
        shutil.rmtree(root)


def main(argv):
    slips = read_slips(os.path.join(HERE, "forbidden_slips.txt"))
    if len(argv) == 2 and argv[1] == "--plant":
        return plant(slips)
    if len(argv) != 2:
        print(__doc__)
        return 2
    hits = find_slips(argv[1], slips)
    for path, number, slip in hits:
        print(f"{path}:{number}: {slip}")
    print(f"{len(hits)} slips found in the program's texts")
    return 1 if hits else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
