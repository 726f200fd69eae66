#!/usr/bin/env python3
"""Every unit includes what it uses: compiles each unit that a unity batch of a
built tree holds on its own, with its target's own command and -fsyntax-only.

In a unity batch a unit sees the includes of the units before it, so a unit
that leans on them builds there and fails in a build without batches. Units
kept out of the batches are compiled on their own by the build already.

A unit compiles on its own or not by its own text, the project headers it
reaches and the compiler: nothing else. So the check keeps a record of the
units found whole (cmake/include_checked.txt: a digest of those three and the
unit's path) and compiles again only the units whose digest is not in it;
the first unit of a batch sees nothing before it and is left to the build.
--record checks every unit and, when none leans, writes the record anew:
run it after a change to many units, so that the test command stays quick.
A unit left out of the record is merely checked again, never passed unseen.

  include_check.py BUILD_DIR [--jobs N] [--under DIR]... [--record | --all | --plant]

--under limits the check to units below the given folders (relative to the
source root). --plant checks, in place of the tree's units and with the first
batch's command, a planted batch: a unit that includes <vector> and one after
it that uses std::vector without including it. The batch compiles, the second
unit must not on its own; the check exits 0 only when exactly that unit is
reported, so a test can show that a leaning unit is caught.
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
    """The batch's compile command for one unit: no object, no dependency file."""
    out = []
    skip = 0
    for a in args:
        if skip:
            skip -= 1
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = 1
            continue
        if a in ('-MD', '-MMD'):
            continue
        out.append(unit if a == batch else a)
    # Warnings are the builds' own business; here only errors count.
    return out + ['-fsyntax-only', '-w']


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
    exe = next(a for a in cmd if not a.endswith('ccache'))
    if exe not in cache:
        p = subprocess.run([exe, '--version'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        cache[exe] = p.stdout.splitlines()[0] if p.stdout else exe
    return cache[exe]


def digest(unit, cmd, root):
    """What decides whether the unit compiles on its own: the compiler, the
    unit's text and that of every project header it reaches (by path from the
    source root, so that every clone gives the same digest)."""
    h = hashlib.sha256(compiler_identity(cmd).encode())
    for f in project_closure(unit, root):
        h.update(b'\0' + os.path.relpath(f, root).encode() + b'\0')
        with open(f, 'rb') as fh:
            h.update(fh.read())
    return h.hexdigest()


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
    with open(os.path.join(o.build_dir, 'compile_commands.json')) as f:
        entries = json.load(f)
    under = [os.path.join(root, d.rstrip('/')) + '/' for d in o.under]
    jobs = []  # (unit, directory, command)
    keys = []  # every unit's digest and path, for --record
    known = 0
    record = os.path.join(root, RECORD)
    recorded = set()
    if os.path.isfile(record):
        with open(record) as f:
            recorded = {l.strip() for l in f if l.strip() and not l.startswith('#')}
    plant_dir = tempfile.mkdtemp(prefix='include_check_') if o.plant else None
    planted = None
    for e in entries:
        batch = e['file']
        if not re.search(r'/Unity/unity_[^/]*\.cxx$', batch):
            continue
        args = e['arguments'] if 'arguments' in e else shlex.split(e['command'])
        with open(batch) as f:
            units = UNIT.findall(f.read())
        if under:
            units = [u for u in units if any(u.startswith(d) for d in under)]
        if o.plant:
            planted = os.path.join(plant_dir, 'leaning.cpp')
            with open(os.path.join(plant_dir, 'first.cpp'), 'w') as f:
                f.write('#include <vector>\nstd::vector<int> first;\n')
            with open(planted, 'w') as f:
                f.write('int leaning() { std::vector<int> v(3); return static_cast<int>(v.size()); }\n')
            with open(os.path.join(plant_dir, 'batch.cxx'), 'w') as f:
                f.write('#include "%s/first.cpp"\n#include "%s"\n' % (plant_dir, planted))
            for u in ('batch.cxx', 'first.cpp', 'leaning.cpp'):
                u = os.path.join(plant_dir, u)
                jobs.append((u, e['directory'], unit_command(args, batch, u)))
            break
        for i, u in enumerate(units):
            cmd = unit_command(args, batch, u)
            key = '%s %s' % (digest(u, cmd, root), os.path.relpath(u, root))
            keys.append(key)
            if i == 0 and not under:
                continue  # compiled alone by the build itself
            if key in recorded and not (o.all or o.record):
                known += 1
                continue
            jobs.append((u, e['directory'], cmd))
    if not jobs and not o.plant and keys:
        print('include_check: %d units known to compile on their own, none to check' % known)
        return 0
    if not jobs:
        print('include_check: no unit of a unity batch found in %s' % o.build_dir)
        return 1

    def run(job):
        unit, directory, cmd = job
        p = subprocess.run(cmd, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return unit, p.returncode, p.stdout

    failed = []
    with ThreadPoolExecutor(max_workers=max(1, o.jobs)) as pool:
        for unit, rc, text in pool.map(run, jobs):
            if rc != 0:
                failed.append(unit)
                errors = [l for l in text.splitlines() if 'error' in l]
                print('include_check: %s does not compile on its own:' % os.path.relpath(unit, root))
                for l in errors[:10]:
                    print('  ' + l)
    if o.plant:
        shutil.rmtree(plant_dir)
        ok = failed == [planted]
        print('include_check: the planted leaning unit was %s' % ('caught' if ok else 'NOT caught alone'))
        return 0 if ok else 1
    print('include_check: %d units checked, %d known unchanged, %d lean on another unit\'s includes'
          % (len(jobs), known, len(failed)))
    if failed:
        return 1
    if o.record:
        with open(record, 'w') as f:
            f.write('# Units found to compile on their own (scripts/include_check.py --record):\n'
                    '# digest of the compiler, the unit and the project headers it reaches; path.\n')
            f.write(''.join(k + '\n' for k in sorted(set(keys), key=lambda k: k.split(' ', 1)[1])))
        print('include_check: record of %d units written to %s' % (len(set(keys)), RECORD))
    return 0


if __name__ == '__main__':
    sys.exit(main())
