#!/usr/bin/env python3
"""scripts/skipped_tests.py passes a test phase only where every skip in its
reports is declared for that phase with the message the test gave, and
fails on anything else, naming the skip: on planted GoogleTest reports in a
temporary folder of its own, with planted declarations and with the
project's own (tests/declared_skips.txt).

    skipped_tests_test.py SKIPPED_TESTS_PY DECLARED_SKIPS_TXT
"""
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import quoteattr

PLANTED = '''# a comment line, and an empty one

optimised-tests  Folder.NotForRoot  "folder\\.cpp:\\d+ permissions do not bind root$"  root
sanitizer-tests,optimised-tests  Trap.*  "the address-space limit"  the sanitizers' shadow memory
'''


def report(*skips):
    """A report as GoogleTest writes it: one test that ran, and each skip
    (SUITE.TEST, message) with the place of the skip before its message."""
    cases = ['<testcase name="Ran" status="run" result="completed" classname="Other" />']
    for name, message in skips:
        suite, test = name.split('.')
        text = f'/src/tests/{suite.lower()}.cpp:12\n{message}'
        cases.append(f'<testcase name="{test}" status="run" result="skipped" classname="{suite}">'
                     f'<skipped message={quoteattr(text, {chr(10): "&#x0A;"})}><![CDATA[{text}]]></skipped>'
                     f'</testcase>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuites name="AllTests"><testsuite name="s">'
            + ''.join(cases) + '</testsuite></testsuites>\n')


ROOT = ('Folder.NotForRoot', 'permissions do not bind root')
TRAP = 'the address-space limit does not mix with the sanitizer\'s shadow memory'

# (what, declarations (None: the project's own), phase, {report: content},
#  passes, the skips it must name as not declared)
CASES = [
    ('no skip', PLANTED, 'optimised-tests', {'a-1-2.xml': report()}, True, []),
    ('a declared skip', PLANTED, 'optimised-tests', {'a-1-2.xml': report(ROOT)}, True, []),
    ('an undeclared skip', PLANTED, 'optimised-tests', {'a-1-2.xml': report(ROOT, ('Judge.Missing', 'no gdal'))},
     False, ['Judge.Missing']),
    ('a wildcard declaration', PLANTED, 'sanitizer-tests',
     {'a-1-2.xml': report(('Trap.Load', TRAP)), 'b-3-4.xml': report(('Trap.Swap', TRAP))}, True, []),
    ('a wildcard that matches no other suite', PLANTED, 'sanitizer-tests',
     {'a-1-2.xml': report(('Trap.Load', TRAP), ('TrapDoor.Load', TRAP))}, False, ['TrapDoor.Load']),
    ('the right name with a wrong message', PLANTED, 'optimised-tests',
     {'a-1-2.xml': report(('Folder.NotForRoot', 'a fault, not root'))}, False, ['Folder.NotForRoot']),
    ('the declared message but from another place', PLANTED, 'optimised-tests',
     {'a-1-2.xml': report(ROOT).replace('folder.cpp', 'other.cpp')}, False, ['Folder.NotForRoot']),
    ('a declared skip in the wrong phase', PLANTED, 'sanitizer-tests', {'a-1-2.xml': report(ROOT)}, False,
     ['Folder.NotForRoot']),
    ('one entry skips for a reason of its own, a later one as declared', PLANTED, 'optimised-tests',
     {'a-1-2.xml': report(('Folder.NotForRoot', 'a fault')), 'a-3-4.xml': report(ROOT)}, False,
     ['Folder.NotForRoot']),
    ('an unreadable report', PLANTED, 'optimised-tests',
     {'a-1-2.xml': report(ROOT), 'b-3-4.xml': report()[:60]}, False, []),
    ('an empty folder', PLANTED, 'optimised-tests', {}, False, []),
    ('a declaration without its phase and message', 'Folder.NotForRoot  root\n', 'optimised-tests',
     {'a-1-2.xml': report(ROOT)}, False, []),
    ('a folder without a report', PLANTED, 'optimised-tests', {'notes.txt': 'no report'}, False, []),
    # The project's own declarations, with the messages its tests print.
    ('root in the optimised build', None, 'optimised-tests',
     {'platform_tests-1-2.xml': report(('SettingsFile.UnwritableFolderFailsWithTheSystemError',
                                        'folder permissions do not bind root')).replace('settingsfile.cpp',
                                                                                        'settings_test.cpp')},
     True, []),
    ('the trap tests in the sanitizer build', None, 'sanitizer-tests',
     {'core_tests-1-2.xml': report(('StoreTrapTest.AFailedCopyLeavesTheTargetWhole', TRAP)).replace(
         'storetraptest.cpp', 'QPDIPBAS_stores_test.cpp')}, True, []),
    ('the trap tests in the optimised build', None, 'optimised-tests',
     {'core_tests-1-2.xml': report(('StoreTrapTest.AFailedCopyLeavesTheTargetWhole', TRAP)).replace(
         'storetraptest.cpp', 'QPDIPBAS_stores_test.cpp')}, False, ['StoreTrapTest.AFailedCopyLeavesTheTargetWhole']),
    ('a narrow screen', None, 'optimised-tests',
     {'ui_tests-1-2.xml': report(('WindowScreenFit.MainWindowShowsItsStateLabelsWhole',
                                  'the state labels need a screen of 1024 pixels or more')).replace(
         'windowscreenfit.cpp', 'WindowScreenFit_test.cpp')}, True, []),
    ('the state labels skipped for another reason', None, 'optimised-tests',
     {'ui_tests-1-2.xml': report(('WindowScreenFit.MainWindowShowsItsStateLabelsWhole',
                                  'a fault, not a narrow screen')).replace(
         'windowscreenfit.cpp', 'WindowScreenFit_test.cpp')}, False,
     ['WindowScreenFit.MainWindowShowsItsStateLabelsWhole']),
]


def main():
    script, own = sys.argv[1:]
    faults = []
    with tempfile.TemporaryDirectory(prefix='quorel-skipped-test-') as work:
        for number, (what, declarations, phase, reports, passes, named) in enumerate(CASES):
            folder = os.path.join(work, str(number))
            os.mkdir(folder)
            declared = own
            if declarations is not None:
                declared = os.path.join(folder, 'declared.txt')
                with open(declared, 'w', encoding='utf-8') as f:
                    f.write(declarations)
            reports_folder = os.path.join(folder, 'reports')
            os.mkdir(reports_folder)
            for name, content in reports.items():
                with open(os.path.join(reports_folder, name), 'w', encoding='utf-8') as f:
                    f.write(content)
            run = subprocess.run([sys.executable, script, declared, phase, reports_folder],
                                 capture_output=True, text=True, timeout=60)
            said = run.stdout + run.stderr
            if (run.returncode == 0) != passes:
                faults.append(f'{what}: exit {run.returncode}, expected {"0" if passes else "a failure"}\n{said}')
                continue
            if run.returncode not in (0, 1):
                faults.append(f'{what}: exit {run.returncode}, not a plain failure\n{said}')
                continue
            undeclared = sorted({line.split()[2] for line in run.stdout.splitlines()
                                 if line.startswith('  NOT DECLARED ')})
            if undeclared != sorted(set(named)):
                faults.append(f'{what}: named {undeclared} as not declared, expected {sorted(set(named))}\n{said}')
    for fault in faults:
        print(fault)
    print(f'{len(CASES) - len(faults)} of {len(CASES)} cases as expected')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
