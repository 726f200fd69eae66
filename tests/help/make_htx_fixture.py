#!/usr/bin/env python3
"""Writes htx_fixture.txt (Windows-1252, CR LF) and htx_fixture_expected.txt
(UTF-8, one help line per LF-ended line: the source's lines without comment
lines, trailing blanks cut) for the help compiler's build test."""
import os

here = os.path.dirname(os.path.abspath(__file__))


def cp1252(b):
    try:
        return bytes([b]).decode("cp1252")
    except UnicodeDecodeError:
        return chr(b)  # the five undefined bytes: the C1 control of that number


lines = [
    b"; Kommentar vor der ersten Hilfezeile",
    b";;; dreifacher Kommentar",
    b"#PAG=Erste Seite",
    b"#CHAPTER",
    'Text mit "Anführungszeichen", \\Backslash\\ und „typografischen“ ‘Zeichen’ – × · ² ³ ƒ µ'.encode("cp1252"),
    "Umlaute: ÄÖÜäöüß   ".encode("cp1252"),
    b"   eingerueckt, Blanks am Ende   ",
    b"",
    b"      ",
    b'""',
    b"#pag=zweite seite",
    b"#Glossar",
    b"Zeile mit ??= und ??/ und /* Kommentar */ und // auch",
    b"Zeile endet mit Backslash\\",
    b"#chapter",
    b"Steuerzeichen: \x01\x02\tx\x0b\x0c\x1b\x7f0 und alle hohen Bytes: " + bytes(range(0x80, 0x100)),
    b"Nullzeichen: a\x00" + b"0b \\0 \\x41",
    b";Kommentar mit Backslash am Ende\\",
    b";Kommentar mit Backslash und Blanks am Ende\\   ",
    b"Hilfezeile mit Backslash und Blanks am Ende\\   ",
    b"#Pag=Dritte Seite",
    b"#MONO",
    b"lang: " + b"abc\"\\" * 20000,
    b"#END",
    b"Nach dem Ende",
]
with open(os.path.join(here, "htx_fixture.txt"), "wb") as f:
    f.write(b"\r\n".join(lines) + b"\r\n")
with open(os.path.join(here, "htx_fixture_expected.txt"), "w", encoding="utf-8", newline="\n") as f:
    for l in lines:
        if l.startswith(b";"):
            continue
        f.write("".join(cp1252(b) for b in l).rstrip(" ") + "\n")
