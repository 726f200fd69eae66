#!/usr/bin/python3
"""The tests' Python scripts run through tests/python3_server.py as through
/usr/bin/python3: the same output, error text, exit status and files, in the
caller's folder, environment, arguments and input; a GDAL dataset left open
is written; a run whose startup environment differs gets an interpreter of
its own; a caller that goes away takes its script with it. Prints what
differs and exits 1, else exits 0.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = '/usr/bin/python3'
CLIENT = os.path.join(HERE, 'python3_client.py')

SCRIPT = r'''
import os, sys
print('argv', sys.argv[1:], 'cwd', os.path.basename(os.getcwd()), 'env', os.environ.get('CASE_VALUE'),
      'path0', os.path.basename(sys.path[0]), 'name', __name__, 'in', sys.stdin.read().strip())
sys.stderr.write('to stderr\n')
how = sys.argv[1]
if how == 'gdal':
    from osgeo import gdal
    import numpy as np
    d = gdal.GetDriverByName('GTiff').Create('left_open.tif', 5, 4, 1, gdal.GDT_Float32)
    d.GetRasterBand(1).WriteArray(np.full((4, 5), 2.5, np.float32))
elif how == 'raise':
    def inner():
        raise ValueError('raised in the script')
    inner()
elif how == 'text':
    sys.exit('ended with a text')
elif how == 'atexit':
    import atexit
    atexit.register(lambda: open('atexit.txt', 'w').write('ran'))
elif how == 'c-stdio':
    import ctypes
    ctypes.CDLL(None).printf(b'through C stdio\n')
elif how == 'signal':
    os.kill(os.getpid(), signal_number)
else:
    sys.exit(int(how))
'''.replace('signal_number', str(int(signal.SIGTERM)))

CASES = [
    # (name, arguments after the interpreter)
    ('exit 0', ['case.py', '0']),
    ('exit 3', ['case.py', '3']),
    ('uncaught exception', ['case.py', 'raise']),
    ('exit with a text', ['case.py', 'text']),
    ('dataset left open', ['case.py', 'gdal']),
    ('exit handler', ['case.py', 'atexit']),
    ('ended by a signal', ['case.py', 'signal']),
    ('written through C stdio', ['case.py', 'c-stdio']),
    ('code text', ['-c', 'import sys; print(sys.argv, __name__); sys.exit(4)', 'x', 'y']),
    ('unserved option', ['-u', '-c', 'print("unbuffered")']),
]


def run(interpreter, args, folder, env, stdin=b'given input\n'):
    """Exit status, output, error text (the folder's path made neutral) and
    the files the run left in its folder."""
    before = set(os.listdir(folder))
    p = subprocess.run(['sh', '-c', '"$0" "$@"', interpreter] + args, cwd=folder, env=env, input=stdin,
                       capture_output=True, timeout=60)
    files = {}
    for name in sorted(set(os.listdir(folder)) - before):
        path = os.path.join(folder, name)
        if name.endswith('.tif'):
            out = subprocess.run([REAL, '-c', 'from osgeo import gdal; import sys; '
                                  'print(gdal.Open(sys.argv[1]).ReadAsArray().tolist())', path],
                                 capture_output=True, text=True)
            files[name] = out.stdout.strip() or out.stderr.strip()
        else:
            with open(path, 'rb') as f:
                files[name] = f.read()
        os.remove(path)
    return p.returncode, p.stdout, p.stderr.replace(folder.encode(), b'FOLDER'), files


def main():
    failures = []
    top = tempfile.mkdtemp(prefix='quorel-python3-server-')
    server = None
    try:
        folder = os.path.join(top, 'work')
        os.mkdir(folder)
        with open(os.path.join(folder, 'case.py'), 'w') as f:
            f.write(SCRIPT)
        sock = os.path.join(top, 'socket')
        # Buffered as python3 is by default: what is left in a buffer at
        # the end must come out all the same.
        base = dict(os.environ)
        base.pop('PYTHONUNBUFFERED', None)
        server = subprocess.Popen([REAL, os.path.join(HERE, 'python3_server.py'), sock], env=base)
        deadline = time.monotonic() + 60
        while not os.path.exists(sock):
            if server.poll() is not None or time.monotonic() > deadline:
                print('the server did not start')
                return 1
            time.sleep(0.05)
        env = dict(base, CASE_VALUE='given', QUOREL_PY_SERVER=sock)
        env.pop('QUOREL_PYTHON', None)
        served = dict(env)
        for name, args in CASES:
            want = run(REAL, args, folder, env)
            got = run(CLIENT, args, folder, served)
            if got != want:
                failures.append(f'{name}: python3 gives {want!r}, the server {got!r}')

        # Served means forked from the loaded server: numpy is there before
        # the script asks; with another locale the run is python3's own.
        probe = ['-c', 'import sys; print("numpy" in sys.modules)']
        if run(CLIENT, probe, folder, served)[1] != b'True\n':
            failures.append('a plain run was not served')
        if run(CLIENT, probe, folder, dict(served, LC_ALL='C'))[1] != b'False\n':
            failures.append('a run with another locale was served by the loaded server')

        # A caller that goes away takes its script (and what it started) with it.
        marker = os.path.join(folder, 'late.txt')
        late = ('import subprocess, time; subprocess.Popen(["sleep", "31.7"]); time.sleep(3); '
                f'open({marker!r}, "w").write("late")')
        client = subprocess.Popen([CLIENT, '-c', late], cwd=folder, env=served)
        time.sleep(1.0)
        client.kill()
        client.wait()
        time.sleep(3.5)
        if os.path.exists(marker):
            failures.append('the script of a caller that was killed ran on')
        left = subprocess.run(['pgrep', '-f', '^sleep 31.7$'], capture_output=True)
        if left.stdout.strip():
            failures.append('what the script of a killed caller started ran on')
        if server.poll() is not None:
            failures.append(f'the server ended (status {server.returncode})')
    finally:
        if server is not None:
            server.kill()
            server.wait()
        shutil.rmtree(top, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
