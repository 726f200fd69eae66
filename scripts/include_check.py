#!/usr/bin/env python3
"""Every unit includes what it uses: compiles each unit that a unity batch of a
built tree holds on its own, with its target's own command and -fsyntax-only.

In a unity batch a unit sees the includes of the units before it, so a unit
that leans on them builds there and fails in a build without batches. Units
kept out of the batches are compiled on their own by the build already.

  include_check.py BUILD_DIR [--jobs N] [--under DIR]... [--plant]

--under limits the check to units below the given folders (relative to the
source root). --plant checks, in place of the tree's units and with the first
batch's command, a planted batch: a unit that includes <vector> and one after
it that uses std::vector without including it. The batch compiles, the second
unit must not on its own; the check exits 0 only when exactly that unit is
reported, so a test can show that a leaning unit is caught.
"""
import argparse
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build_dir')
    ap.add_argument('--jobs', type=int, default=os.cpu_count())
    ap.add_argument('--under', action='append', default=[])
    ap.add_argument('--plant', action='store_true')
    o = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(o.build_dir, 'compile_commands.json')) as f:
        entries = json.load(f)
    under = [os.path.join(root, d.rstrip('/')) + '/' for d in o.under]
    jobs = []  # (unit, directory, command)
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
        for u in units:
            jobs.append((u, e['directory'], unit_command(args, batch, u)))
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
    print('include_check: %d units checked, %d lean on another unit\'s includes' % (len(jobs), len(failed)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
