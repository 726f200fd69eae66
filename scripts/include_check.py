#!/usr/bin/env python3
"""Every unit includes what it uses and compiles without a warning: compiles
each unit that a unity batch of a built tree holds on its own, with its
target's own command (warning flags included), -fsyntax-only and -Werror.

In a unity batch a unit sees the includes of the units before it, so a unit
that leans on them builds there and fails in a build without batches. And
clang keeps quiet about a definition nothing uses when it lies in an included
file, as every unit of a batch does: the default configuration, without
batches, would warn. So when the tree's compiler is not clang and clang++ is
installed, every unit is compiled on its own with clang++ as well, every unit
of a batch and every unit the tree compiles alone, with the tree's command
less the flags clang does not take. With the tree's own compiler the first
unit of a batch is left to the build: it sees nothing before it, and GCC
reports in a batch what it reports alone; a clang tree checks it too.

A unit compiles on its own or not by its own text, the project headers it
reaches, the compiler and its flags: nothing else. So the check keeps a record
of the units found whole (cmake/include_checked.txt: a digest of those four,
paths in the flags taken from the source root and the build tree, and the
unit's path) and compiles again only the units whose digest is not in it; a
change of the flags or of the check's own options checks every unit again.
--record checks the units the record does not know (a known digest passed
with the very same text, headers, compiler and flags) and, when none fails,
writes the record anew with every unit as it is now (units since changed or
gone drop out); with --all as well it checks every unit first. Run it after
a change, so that the test command stays quick. A unit left out of the
record is merely checked again, never passed unseen.

  include_check.py BUILD_DIR [--jobs N] [--under DIR]... [--record [--all] | --all | --plant]

--under limits the check to units below the given folders (relative to the
source root). --plant checks, in place of the tree's units and with the first
batch's command, planted units: a batch of a unit that includes <vector> and
one after it that uses std::vector without including it, a unit with an
unused local variable and one with an unused constant that only clang reports.
The batch compiles; the check exits 0 only when exactly the leaning unit and
the unused variable are reported with every compiler and the unused constant
with clang, so a test can show that each is caught.
"""
import argparse
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

UNIT = re.compile(r'^#include "([^"]+)"', re.M)


def unit_command(args, batch, unit):
    """The batch's compile command for one unit: no object, no dependency
    file, no precompiled headers (they would include what the unit leaves out)."""
    out = []
    skip = 0
    for i, a in enumerate(args):
        if skip:
            skip -= 1
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = 1
            continue
        if a == '-Xclang' and args[i + 1:i + 2] in (['-include-pch'], ['-include']):
            skip = 3
            continue
        if a == '-include' and args[i + 1:i + 2] and args[i + 1].endswith('cmake_pch.hxx'):
            skip = 1
            continue
        if a in ('-MD', '-MMD', '-Winvalid-pch'):
            continue
        out.append(unit if a == batch else a)
    # A warning fails the builds, so it fails here too.
    return out + ['-fsyntax-only', '-Werror']


def compiler_index(cmd):
    """Where the compiler stands in a command (after a launcher such as ccache)."""
    return next(i for i, a in enumerate(cmd) if not os.path.basename(a).endswith('ccache'))


def clang_takes(clang, flag, cache={}):
    """Whether clang++ takes a flag of the tree's command (GCC's own are left out)."""
    if flag not in cache:
        p = subprocess.run([clang, '-x', 'c++', '-fsyntax-only', '-Werror', flag, os.devnull],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cache[flag] = p.returncode == 0
    return cache[flag]


def clang_command(cmd, clang):
    """The unit's command with clang++ in place of the tree's compiler, less
    the warning, code generation and machine flags clang does not take."""
    i = compiler_index(cmd)
    out = [clang]
    for a in cmd[i + 1:]:
        if a.startswith(('-W', '-f', '-m')) and not clang_takes(clang, a):
            continue
        out.append(a)
    return out


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
RECORD = os.path.join('cmake', 'include_checked.txt')


def project_closure(unit, root):
    """The unit and every project header it reaches through #include "...",
    found beside the including file or from the source root."""
    seen = set()
    todo = [unit]
    while todo:
        f = todo.pop()
        if f in seen or not os.path.isfile(f):
            continue
        seen.add(f)
        with open(f, 'rb') as h:
            text = h.read().decode('utf-8', 'replace')
        for name in INCLUDE.findall(text):
            for base in (os.path.dirname(f), root):
                cand = os.path.normpath(os.path.join(base, name))
                if cand.startswith(root + '/') and os.path.isfile(cand):
                    todo.append(cand)
                    break
    return sorted(seen)


def compiler_identity(cmd, cache={}):
    exe = cmd[compiler_index(cmd)]
    if exe not in cache:
        p = subprocess.run([exe, '--version'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        cache[exe] = p.stdout.splitlines()[0] if p.stdout else exe
    return cache[exe]


def flags(unit, cmd, root, build):
    """The command's arguments after the compiler, the unit named as such and
    paths taken from the build tree and the source root, so that every clone
    and every build folder of the same configuration gives the same flags."""
    out = []
    for a in cmd[compiler_index(cmd) + 1:]:
        if a == unit:
            out.append('<unit>')
            continue
        out.append(a.replace(build, '<build>').replace(root, '<src>'))
    return out


def digest(unit, cmd, root, build):
    """What decides whether the unit compiles on its own: the compiler and its
    flags, the unit's text and that of every project header it reaches (by
    path from the source root, so that every clone gives the same digest)."""
    h = hashlib.sha256(compiler_identity(cmd).encode())
    for a in flags(unit, cmd, root, build):
        h.update(b'\0' + a.encode())
    h.update(b'\0\0')
    for f in project_closure(unit, root):
        h.update(b'\0' + os.path.relpath(f, root).encode() + b'\0')
        with open(f, 'rb') as fh:
            h.update(fh.read())
    return h.hexdigest()


def is_clang(cmd):
    return 'clang' in compiler_identity(cmd)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build_dir')
    ap.add_argument('--jobs', type=int, default=os.cpu_count())
    ap.add_argument('--under', action='append', default=[])
    ap.add_argument('--plant', action='store_true')
    ap.add_argument('--record', action='store_true')
    ap.add_argument('--all', action='store_true')
    o = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(o.build_dir)
    with open(os.path.join(o.build_dir, 'compile_commands.json')) as f:
        entries = json.load(f)
    under = [os.path.join(root, d.rstrip('/')) + '/' for d in o.under]
    jobs = []  # (unit, directory, command, compiler)
    keys = []  # every compilation's digest and unit path, for --record
    known = 0
    record = os.path.join(root, RECORD)
    recorded = set()
    if os.path.isfile(record):
        with open(record) as f:
            recorded = {l.strip() for l in f if l.strip() and not l.startswith('#')}
    clang = None
    tree_clang = bool(entries) and is_clang(shlex.split(entries[0]['command']) if 'command' in entries[0]
                                            else entries[0]['arguments'])
    if not tree_clang:
        clang = shutil.which('clang++')
        if not clang:
            print('include_check: clang++ not found, units checked with the tree\'s compiler only')

    def label(cmd):
        return 'clang++' if is_clang(cmd) else os.path.basename(cmd[compiler_index(cmd)])

    def add(unit, directory, cmd):
        """Queues one compilation unless the record knows it."""
        nonlocal known
        key = '%s %s' % (digest(unit, cmd, root, build), os.path.relpath(unit, root))
        keys.append(key)
        if key in recorded and not o.all:
            known += 1
            return
        jobs.append((unit, directory, cmd, label(cmd)))

    plant_dir = tempfile.mkdtemp(prefix='include_check_') if o.plant else None
    planted = {}
    for e in entries:
        source = e['file']
        args = e['arguments'] if 'arguments' in e else shlex.split(e['command'])
        if not re.search(r'/Unity/unity_[^/]*\.cxx$', source):
            # Compiled on its own by the build, with the tree's compiler only.
            if clang and not o.plant and source.endswith(('.cpp', '.cc', '.cxx')) and \
                    (not under or any(source.startswith(d) for d in under)):
                add(source, e['directory'], clang_command(unit_command(args, source, source), clang))
            continue
        batch = source
        with open(batch) as f:
            units = UNIT.findall(f.read())
        if under:
            units = [u for u in units if any(u.startswith(d) for d in under)]
        if o.plant:
            texts = {
                'first.cpp': '#include <vector>\nstd::vector<int> first;\n',
                'leaning.cpp': 'int leaning() { std::vector<int> v(3); return static_cast<int>(v.size()); }\n',
                'unused_local.cpp': 'int unusedLocal() {\n  int unused = 0;\n  return 1;\n}\n',
                'unused_const.cpp': 'namespace {\nconstexpr int kUnused = 1;\n}  // namespace\n'
                                    'int unusedConst() { return 2; }\n',
            }
            for name, text in texts.items():
                with open(os.path.join(plant_dir, name), 'w') as f:
                    f.write(text)
            with open(os.path.join(plant_dir, 'batch.cxx'), 'w') as f:
                f.write('#include "%s/first.cpp"\n#include "%s/leaning.cpp"\n' % (plant_dir, plant_dir))
            for name in ['batch.cxx'] + list(texts):
                u = os.path.join(plant_dir, name)
                planted[name] = u
                cmd = unit_command(args, batch, u)
                jobs.append((u, e['directory'], cmd, label(cmd)))
                if clang:
                    cc = clang_command(cmd, clang)
                    jobs.append((u, e['directory'], cc, label(cc)))
            break
        for i, u in enumerate(units):
            cmd = unit_command(args, batch, u)
            # The first unit of a batch sees nothing before it, and GCC warns
            # in a batch as it warns alone: the build has compiled it. Clang
            # keeps quiet there about unused definitions.
            if not (i == 0 and not under and not tree_clang):
                add(u, e['directory'], cmd)
            if clang:
                add(u, e['directory'], clang_command(cmd, clang))
    if not jobs and not o.plant and keys:
        print('include_check: %d compilations known to pass, none to check' % known)
        if not o.record:
            return 0
    elif not jobs:
        print('include_check: no unit of a unity batch found in %s' % o.build_dir)
        return 1

    def run(job):
        unit, directory, cmd, compiler = job
        p = subprocess.run(cmd, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return unit, compiler, p.returncode, p.stdout

    failed = set()
    with ThreadPoolExecutor(max_workers=max(1, o.jobs)) as pool:
        for unit, compiler, rc, text in pool.map(run, jobs):
            if rc != 0:
                failed.add((unit, compiler))
                errors = [l for l in text.splitlines() if 'error' in l]
                print('include_check: %s fails on its own (%s):'
                      % (os.path.relpath(unit, root), compiler))
                for l in errors[:10]:
                    print('  ' + l)
    compilers = sorted({c for _, _, _, c in jobs})
    if o.plant:
        shutil.rmtree(plant_dir)
        expected = set()
        for c in compilers:
            expected |= {(planted['leaning.cpp'], c), (planted['unused_local.cpp'], c)}
            if c == 'clang++':
                expected.add((planted['unused_const.cpp'], c))
        ok = failed == expected
        print('include_check: the planted units were %s (%s)'
              % ('caught' if ok else 'NOT caught as planted', ', '.join(compilers)))
        for unit, c in sorted(expected - failed):
            print('  not caught: %s (%s)' % (os.path.basename(unit), c))
        for unit, c in sorted(failed - expected):
            print('  caught without cause: %s (%s)' % (os.path.basename(unit), c))
        return 0 if ok else 1
    print('include_check: %d compilations checked (%s), %d known unchanged, %d failed'
          % (len(jobs), ', '.join(compilers), known, len(failed)))
    if failed:
        return 1
    if o.record:
        with open(record, 'w') as f:
            f.write('# Units found to compile on their own without a warning (scripts/include_check.py --record):\n'
                    '# digest of the compiler, its flags, the unit and the project headers it reaches; path.\n')
            f.write(''.join(k + '\n' for k in sorted(set(keys), key=lambda k: (k.split(' ', 1)[1], k))))
        print('include_check: record of %d compilations written to %s' % (len(set(keys)), RECORD))
    return 0


if __name__ == '__main__':
    sys.exit(main())
