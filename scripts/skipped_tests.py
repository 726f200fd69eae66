#!/usr/bin/env python3
"""Lists every test that GoogleTest skipped in a test phase, and fails on a
skip that the list of declared skips does not declare for that phase with
the message it gave.

ctest counts a skipped test as passed, so a test whose judge or environment
went missing would look passed. Each test binary of the phase writes its XML
report into REPORTS (the test command names the folder in
QUOREL_TEST_REPORTS; tests/test_report.h). A folder without any report, or a
report that cannot be read, fails as well: then the list would be empty for
want of reports, not for want of skips.

    skipped_tests.py DECLARED PHASE REPORTS

PHASE names the test phase of the reports, as the test command names it
(optimised-tests, sanitizer-tests). DECLARED holds one declaration a line,
the fields apart by white space:

    PHASES  SUITE.TEST  "MESSAGE"  why it may skip

PHASES is one phase or several joined by commas; SUITE.TEST may hold shell
wildcards; MESSAGE, between double quotes, is a regular expression that the
skip's message (what the test printed with its skip) must contain. A skip is
declared only where all three match: a test that skips for another reason,
or in a phase where it never should, is a fault like any other. '#' starts a
comment line.
"""
import fnmatch
import os
import re
import sys
import xml.etree.ElementTree as ET

DECLARATION = re.compile(r'(\S+)\s+(\S+)\s+"([^"]*)"\s+(\S.*)')


def declared(path):
    """The declarations (phases, name pattern, message expression, reason),
    in the file's order."""
    out = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            m = DECLARATION.fullmatch(line)
            if not m:
                raise SystemExit(f'{path}:{number}: a declared skip gives its phases, its name, the message '
                                 f'between double quotes and its reason')
            phases, name, message, reason = m.groups()
            try:
                expression = re.compile(message)
            except re.error as e:
                raise SystemExit(f'{path}:{number}: the message "{message}" is no regular expression: {e}')
            out.append((phases.split(','), name, expression, reason))
    return out


def binary_of(report):
    """The test binary a report came from: its name less -PID-START.xml."""
    return re.sub(r'-\d+-\d*\.xml$', '', report)


def skipped(folder):
    """The number of reports read, the skips ({name: {binary: {message}}}:
    one binary runs in several ctest entries, each of which may skip the
    same test for a reason of its own) and the reports that could not be
    read."""
    reports, tests, unreadable = 0, {}, []
    for report in sorted(os.listdir(folder)):
        if not report.endswith('.xml'):
            continue
        try:
            root = ET.parse(os.path.join(folder, report)).getroot()
        except (OSError, ET.ParseError) as e:
            unreadable.append(f'{report}: {e}')
            continue
        reports += 1
        for case in root.iter('testcase'):
            if case.get('result') != 'skipped':
                continue
            name = f"{case.get('classname')}.{case.get('name')}"
            # The message starts with the location of the skip.
            why = ' / '.join(' '.join((s.get('message') or '').split()) for s in case.iter('skipped'))
            tests.setdefault(name, {}).setdefault(binary_of(report), set()).add(why)
    return reports, tests, unreadable


def judged(allowed, phase, name, message):
    """The reason a skip is declared for, or None and why it is not."""
    named = [d for d in allowed if fnmatch.fnmatchcase(name, d[1])]
    if not named:
        return None, 'no declaration names it'
    here = [d for d in named if phase in d[0]]
    if not here:
        elsewhere = sorted({p for d in named for p in d[0]})
        return None, f'declared for {", ".join(elsewhere)} only'
    for _, _, expression, reason in here:
        if expression.search(message):
            return reason, None
    wanted = ' or '.join(f'"{d[2].pattern}"' for d in here)
    return None, f'declared with the message {wanted}'


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    path, phase, folder = sys.argv[1:]
    allowed = declared(path)
    reports, tests, unreadable = skipped(folder)
    undeclared = 0
    print(f'skipped tests in {phase}: {len(tests)} (from {reports} test binary reports)')
    for name in sorted(tests):
        for binary, message in sorted((b, m) for b, messages in tests[name].items() for m in messages):
            reason, fault = judged(allowed, phase, name, message)
            if reason is None:
                undeclared += 1
                print(f'  NOT DECLARED  {name} ({binary}): {message} [{fault}]')
            else:
                print(f'  declared      {name} ({binary}): {reason}')
    for problem in unreadable:
        print(f'  unreadable report {problem}')
    failed = False
    if undeclared:
        print(f'skipped_tests: {undeclared} skip(s) not declared for {phase} in {path}', file=sys.stderr)
        failed = True
    if unreadable:
        print(f'skipped_tests: {len(unreadable)} unreadable report(s), {reports} read in {folder}', file=sys.stderr)
        failed = True
    elif reports == 0:
        print(f'skipped_tests: no test binary left a report in {folder}', file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
