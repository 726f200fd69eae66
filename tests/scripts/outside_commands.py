#!/usr/bin/env python3
"""Every outside command a test runs goes through tests/judge.h, which runs
it without a shell, looks at how it ended and fails the test with its error
text. This check fails, naming file and line, where a test source
(tests/**.cpp, .h, .hpp, .inc and the other C++ kinds) runs one another way:
popen, system, an exec or posix_spawn call, a QProcess, or python3 from PATH
instead of the judges' python3: a command line in a string literal, raw or
not, that runs python3 with a script, an option, a quoted or a shell
variable's argument, or with a script name appended from a variable; an
argument list that runs python3 through env; a Python program that starts
'python3' from its own argument list.

    outside_commands.py SOURCE_ROOT     checks the project's tests
    outside_commands.py --self-test     checks the check on planted files
"""
import os
import re
import sys
import tempfile

# The runner itself and the header that names the judges' python3.
ALLOWED = {'tests/judge.h', 'tests/python3.h'}
# The C++ sources and headers the check reads, the included fragments too.
SOURCES = ('.cpp', '.cc', '.cxx', '.h', '.hh', '.hpp', '.hxx', '.inc', '.ipp', '.tpp')

CALLS = [
    (re.compile(r'\b_?popen\s*\('), 'popen'),
    # QLocale::system() and a member named system are no commands.
    (re.compile(r'(?<![\w.>:])(?:std\s*::\s*|::\s*)?system\s*\('), 'system'),
    (re.compile(r'\b(?:execl|execlp|execle|execv|execvp|execvpe|execve|fexecve)\s*\('), 'exec'),
    (re.compile(r'\bposix_spawnp?\s*\('), 'posix_spawn'),
    # Any QProcess runs its program around the judge (QProcessEnvironment,
    # another word, does not match).
    (re.compile(r'\bQProcess\b'), 'QProcess'),
    # An argument list whose program is env and whose command python3:
    # {"env", "python3", ...}, {"/usr/bin/env", "-S", "A=1", "python3", ...}.
    (re.compile(r'"(?:/usr)?(?:/bin/)?env"\s*,\s*(?:"(?:-|[A-Za-z_]\w*=)[^"\n]*"\s*,\s*)*"python3"'),
     'python3 from PATH'),
]
# python3 at the head of a command line held in a string, with a script, an
# option, a quoted argument or a shell variable after it ("cd x && python3
# a.py", "python3 -c ...", "env python3 \"$1\"", "python3 $script"), or at
# its end with blanks, a script name to be appended ("python3 " + script).
# The word alone ("python3" as a program for judge::run) names the judges'
# python3, as it does in a message ("a module python3 lacks").
PYTHON_IN_COMMAND = re.compile(r'(?:^|[\s;&|(`/])python3(?:\s+(?:-|\S+\.py\b|\'|\\?"|\$)|[ \t]+$)')
# python3 as the program of an argument list in a Python program held in a
# string: subprocess.run(['python3', 'x.py']) (in an ordinary C++ literal
# its double quotes are escaped).
PYTHON_IN_PROGRAM = re.compile(r'(?:\'|\\?")python3(?:\'|\\?")\s*[,\])]')


def raw_prefix(text, i):
    """Whether the R at i opens a raw string: it stands alone or after an
    encoding prefix (u8R"(...)", LR"(...)"), not at the end of a name."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == '_'):
        j -= 1
    return text[j:i] in ('', 'u8', 'u', 'U', 'L')


def code_and_strings(text):
    """The text with comments and raw strings blanked (their line breaks
    kept), and the string literals, raw ones too, with the line numbers they
    begin on."""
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
        elif c == 'R' and text.startswith('"', i + 1) and raw_prefix(text, i):
            open_paren = text.find('(', i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(')' + delim + '"', open_paren)
            j = n if open_paren < 0 or end < 0 else end + len(delim) + 2
            chunk = text[i:j]
            if open_paren >= 0 and end >= 0:
                strings.append((line, text[open_paren + 1:end]))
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
        # A raw string's lines apart, so that the line named is the one with
        # the command.
        for k, part in enumerate(s.split('\n')):
            if PYTHON_IN_COMMAND.search(part) or PYTHON_IN_PROGRAM.search(part):
                found.append((line + k, 'python3 from PATH'))
    return [(f'{shown}:{line}', what) for line, what in sorted(found)]


def check(root):
    found = []
    tests = os.path.join(root, 'tests')
    for folder, dirs, files in os.walk(tests):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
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
        ('python3 by env in an argument list', 'k_test.cpp',
         'judge::run({"env", "python3", "a.py"});\n'
         'judge::run({"/usr/bin/env", "-S", "PYTHONPATH=x", "python3", p});\n', [1, 2]),
        ('a script name from a variable', 'l_test.cpp',
         'run({"sh", "-c", "cd x && python3 " + script});\n'
         'cmd << "python3 " << script;\n'
         'judge::run({"sh", "-c", "python3 $1", "sh", script});\n', [1, 2, 3]),
        ('a command line in a raw string', 'm_test.cpp',
         'const char* sh = R"SH(\ncd "$1"\npython3 check.py\n)SH";\n'
         'judge::run({"sh", "-c", u8R"(python3 "$0")", p});\n', [3, 5]),
        ('a Python program that starts python3', 'n_test.cpp',
         'const std::string a = R"PY(\nimport subprocess\nsubprocess.run(["python3", sys.argv[1]])\n)PY";\n'
         'const std::string b = "subprocess.run([\'python3\', \'x.py\'], check=True)\\n";\n', [3, 5]),
        ('a QProcess', 'o_test.cpp', '#include <QProcess>\nQProcess p;\np.start("gdalinfo", {f});\n'
         'QProcess::execute("tiffinfo", {f});\n', [1, 2, 4]),
        ('a header of another kind', 'p_util.hpp', 'auto p = popen("tiffinfo x", "r");\n', [1]),
        ('an included fragment', 'q_cases.inc', '\n{"x", std::system("gdalinfo x")},\n', [2]),
        ('the judges\' python3 and words that only name it', 'r_test.cpp',
         'judge::run({"python3", "x.py"});\n'
         'judge::run({"env"}); judge::run({"python3", "-c", "import sys; print(sys.argv[1])", p});\n'
         'const std::string m = "the judges\' python3 gave no answer: " + out;\n'
         'QProcessEnvironment e;\n'
         '// QProcess p; "python3 " + script in a comment\n'
         'const std::string py = R"PY(\nimport subprocess\nsubprocess.run([\'proj\', \'-f\', sys.argv[1]])\n)PY";\n'
         'judge::python(R"(import sys\nprint(sys.argv[1]))", {path});\n', []),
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
