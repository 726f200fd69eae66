#!/usr/bin/env python3
"""SHA-256 of the fixed blocks of the RT manual, taken from the language
reference document (Markdown) given as the first argument.

The blocks are the fenced ```text sections that begin with the instruction
list, the predefined symbols, the number-format table and the error codes.
The instruction list loses its line for the "format" instruction, which the
language does not have, its misspelt "greather" reads "greater" and "nicht in
fertigen Programm" reads "nicht im fertigen Programm"; in the predefined
symbols "im Metern" reads "in Metern". Each block is hashed as UTF-8 lines,
each ended by LF.
RTA_manual_test.cpp holds the printed hashes and compares them with the
blocks of RTAManualText.
"""
import hashlib
import re
import sys

STARTS = [
    ("instructions", "Einfache Befehle"),
    ("symbols", "Bei jedem Programmstart"),
    ("formats", "Zur Feineinstellung"),
    ("errors", "100: "),
]


def blocks(text):
    found = {}
    for body in re.findall(r"```text\n(.*?)```", text, re.S):
        lines = body.split("\n")[:-1]
        for key, start in STARTS:
            if lines and lines[0].startswith(start):
                if key == "instructions":
                    lines = [l.replace("greather", "greater").replace("nicht in fertigen", "nicht im fertigen")
                             for l in lines if not l.startswith("format  ")]
                if key == "symbols":
                    lines = [l.replace("im Metern", "in Metern") for l in lines]
                found[key] = "".join(l.rstrip(" ") + "\n" for l in lines)
    return found


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    found = blocks(text)
    for key, _ in STARTS:
        print(key, hashlib.sha256(found[key].encode("utf-8")).hexdigest())


if __name__ == "__main__":
    main()
