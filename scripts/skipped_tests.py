#!/usr/bin/env python3
"""Lists every test that GoogleTest skipped in a test run, and fails on a
skip that the list of declared skips does not name.

ctest counts a skipped test as passed, so a test whose judge or environment
went missing would look passed. Each test binary of the run writes its XML
report into REPORTS (the test command names the folder in
QUOREL_TEST_REPORTS; tests/test_report.h). A folder without any report, or a
report that cannot be read, fails as well: then the list would be empty for
want of reports, not for want of skips.

    skipped_tests.py DECLARED REPORTS

DECLARED holds one test a line: its name SUITE.TEST (shell wildcards allowed)
and, after white space, why it may skip; '#' starts a comment line.
"""
import fnmatch
import os
import re
import sys
import xml.etree.ElementTree as ET


def declared(path):
    """The declared names with their reasons, in the file's order."""
    out = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            fields = line.split(None, 1)
            if len(fields) < 2:
                raise SystemExit(f'{path}:{number}: a declared skip gives its reason after the name')
            out.append((fields[0], fields[1]))
    return out


def binary_of(report):
    """The test binary a report came from: its name less -PID-START.xml."""
    return re.sub(r'-\d+-\d*\.xml$', '', report)


def skipped(folder):
    """The number of reports read, the skipped tests ({name: {binary: reason}})
    and the reports that could not be read."""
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
            tests.setdefault(name, {})[binary_of(report)] = why
    return reports, tests, unreadable


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    allowed = declared(sys.argv[1])
    reports, tests, unreadable = skipped(sys.argv[2])
    undeclared = 0
    print(f'skipped tests: {len(tests)} (from {reports} test binary reports)')
    for name in sorted(tests):
        reason = next((why for pattern, why in allowed if fnmatch.fnmatchcase(name, pattern)), None)
        where = ', '.join(sorted(tests[name]))
        if reason is None:
            undeclared += 1
            print(f'  NOT DECLARED  {name} ({where}): ' + '; '.join(sorted(set(tests[name].values()))))
        else:
            print(f'  declared      {name} ({where}): {reason}')
    for problem in unreadable:
        print(f'  unreadable report {problem}')
    failed = False
    if undeclared:
        print(f'skipped_tests: {undeclared} skipped test(s) not declared in {sys.argv[1]}', file=sys.stderr)
        failed = True
    if unreadable or reports == 0:
        print(f'skipped_tests: {len(unreadable)} unreadable report(s), {reports} read in {sys.argv[2]}',
              file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
