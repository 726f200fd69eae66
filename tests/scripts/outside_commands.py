#!/usr/bin/env python3
"""Every outside command a test runs goes through tests/judge.h, which runs
it without a shell, looks at how it ended and fails the test with its error
text. This check fails, naming file and line, where a test source
(tests/**.cpp, tests/**.h) runs one another way: popen, system, an exec or
posix_spawn call, or a command line that runs python3 from PATH instead of
the judges' python3.

    outside_commands.py SOURCE_ROOT     checks the project's tests
    outside_commands.py --self-test     checks the check on planted files
"""
import os
import re
import sys
import tempfile

# The runner itself and the header that names the judges' python3.
ALLOWED = {'tests/judge.h', 'tests/python3.h'}

CALLS = [
    (re.compile(r'\b_?popen\s*\('), 'popen'),
    # QLocale::system() and a member named system are no commands.
    (re.compile(r'(?<![\w.>:])(?:std\s*::\s*|::\s*)?system\s*\('), 'system'),
    (re.compile(r'\b(?:execl|execlp|execle|execv|execvp|execvpe|execve|fexecve)\s*\('), 'exec'),
    (re.compile(r'\bposix_spawnp?\s*\('), 'posix_spawn'),
]
# python3 at the head of a command line held in a string, with a script or an
# option after it: "cd x && python3 a.py", "python3 -c ...". The word alone
# ("python3" as a program for judge::run) names the judges' python3.
PYTHON_IN_COMMAND = re.compile(r'(?:^|[\s;&|(`/])python3\s+(?:-|\S+\.py\b|\'|\\")')


def code_and_strings(text):
    """The text with comments and raw strings blanked (their line breaks
    kept), and the ordinary string literals with their line numbers."""
    out, strings = [], []
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            chunk = text[i:j]
            out.append(re.sub(r'[^\n]', ' ', chunk))
            line += chunk.count('\n')
            i = j
        elif c == 'R' and text.startswith('"', i + 1) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            open_paren = text.find('(', i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(')' + delim + '"', open_paren)
            j = n if open_paren < 0 or end < 0 else end + len(delim) + 2
            chunk = text[i:j]
            out.append('R""' + re.sub(r'[^\n]', ' ', chunk[3:]))
            line += chunk.count('\n')
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            if c == '"':
                strings.append((line, text[i + 1:j]))
            out.append(text[i:j + 1])
            i = j + 1
        else:
            if c == '\n':
                line += 1
            out.append(c)
            i += 1
    return ''.join(out), strings


def findings(path, shown):
    """(shown:line, what) for each outside command run another way."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    code, strings = code_and_strings(text)
    found = []
    for pattern, what in CALLS:
        for m in pattern.finditer(code):
            found.append((code.count('\n', 0, m.start()) + 1, what))
    for line, s in strings:
        if PYTHON_IN_COMMAND.search(s):
            found.append((line, 'python3 from PATH'))
    return [(f'{shown}:{line}', what) for line, what in sorted(found)]


def check(root):
    found = []
    tests = os.path.join(root, 'tests')
    for folder, dirs, files in os.walk(tests):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, root)
            if shown not in ALLOWED:
                found += findings(path, shown)
    return found


def report(found):
    for where, what in found:
        print(f'{where}: runs an outside command by {what}, not through tests/judge.h '
              f'(judge::run, judge::python)')


def self_test():
    cases = [
        # (what, file, content, the lines named; empty: passes)
        ('a bare popen', 'a_test.cpp', 'int f() {\n  FILE* p = popen("tiffinfo x", "r");\n}\n', [2]),
        ('popen of the global namespace', 'b.h', '#pragma once\nauto p = ::popen(cmd.c_str(), "r");\n', [2]),
        ('std::system', 'c_test.cpp', '\n\nint r = std::system("iconv a > b");\n', [3]),
        ('a bare system', 'd_test.cpp', 'ASSERT_EQ(system(cmd), 0);\n', [1]),
        ('an exec', 'e_test.cpp', 'void g() { execvp("gdalinfo", argv); }\n', [1]),
        ('posix_spawn', 'f_test.cpp', 'x;\nposix_spawnp(&pid, "tiffdump", 0, 0, argv, environ);\n', [2]),
        ('python3 from PATH', 'g_test.cpp', 'run("cd \'" + dir + "\' && python3 check.py");\n', [1]),
        ('python3 first on a command line', 'h_test.cpp', '\nstd::string c = "python3 -c \\"print(1)\\"";\n', [2]),
        ('python3 by env', 'j_test.cpp', 'judge::run({"sh", "-c", "/usr/bin/env python3 a.py"});\n', [1]),
        ('only the judge', 'i_test.cpp',
         '#include "tests/judge.h"\n'
         '// popen("no"), system("no") in a comment\n'
         '/* execv("no") */\n'
         'const judge::Verdict v = judge::run({"python3", "check.py"});\n'
         'EXPECT_EQ(QLocale().name(), QLocale::system().name());\n'
         'const char* url = "http://x"; int popenings = 0; s.system(1);\n'
         'const std::string py = R"PY(\nimport os\nos.system("python3 x")\n)PY";\n'
         'EXPECT_TRUE(judge::python(py).answered());\n'
         'SCOPED_TRACE("a module python3 lacks"); const char* s = "python3 (/nonexistent/python3)";\n', []),
        ('the judge itself', 'judge.h', 'FILE* p = ::popen(x, "r"); execv(p, a);\n', []),
    ]
    failed = 0
    with tempfile.TemporaryDirectory(prefix='outside-commands-') as root:
        for what, name, content, lines in cases:
            os.makedirs(os.path.join(root, 'tests', 'sub'), exist_ok=True)
            where = os.path.join(root, 'tests', name if name == 'judge.h' else os.path.join('sub', name))
            with open(where, 'w', encoding='utf-8') as f:
                f.write(content)
            found = check(root)
            shown = os.path.relpath(where, root)
            got = sorted(int(w.rsplit(':', 1)[1]) for w, _ in found if w.rsplit(':', 1)[0] == shown)
            others = [w for w, _ in found if w.rsplit(':', 1)[0] != shown]
            if got != lines or others:
                failed += 1
                print(f'FAIL {what}: named lines {got}, expected {lines}; others {others}')
            else:
                print(f'ok   {what}: {"named " + shown + ":" + ",".join(map(str, got)) if got else "passes"}')
            os.remove(where)
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = check(sys.argv[1])
    report(found)
    if found:
        print(f'{len(found)} outside command(s) run around tests/judge.h')
        return 1
    print('every outside command of the tests goes through tests/judge.h')
    return 0


if __name__ == '__main__':
    sys.exit(main())
