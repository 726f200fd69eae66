#!/usr/bin/python3
"""Runs the tests' Python scripts in processes forked from one that has
numpy, SciPy and GDAL loaded already.

The engine tests judge their results with several hundred short scripts
(numpy references, GDAL reading what we wrote); a fresh interpreter spends
most of such a run loading those modules. The test command starts this server
for each test run and names tests/python3_client.py in QUOREL_PYTHON, which
the tests use in place of /usr/bin/python3 (tests/python3.h); without it they
run Debian's python3 as before.

    python3_server.py SOCKET

Each connection carries one run: the client's arguments (a script and its
arguments, or -c and a code text), its working folder, environment and umask,
and its standard input, output and error as descriptors. The server forks a
runner, which takes all of that over and runs the script as __main__; it ends
as python3 would for what a script can see (exit handlers run, the script's
objects are finalised, so a GDAL dataset left open is written), and the server
answers with its status: the exit code, or minus the signal that ended it.
Where the client's environment differs in what the interpreter or the loaded
modules read at their start (PYTHON*, locale, GDAL, PROJ, BLAS settings) the
answer is FALLBACK and the client runs /usr/bin/python3 itself. A client that
goes away takes its runner (and the runner's process group) with it. The
server ends when the process that started it ends.
"""
import json
import os
import signal
import socket
import struct
import sys

FALLBACK = 1000
# Environment read when the interpreter or a preloaded module starts: a run
# that sets any of them differently needs an interpreter of its own.
STARTUP_PREFIXES = ('PYTHON', 'LC_', 'LANG', 'GDAL', 'CPL_', 'PROJ', 'OGR_', 'OPENBLAS', 'OMP_',
                    'MKL_', 'NPY_', 'NUMPY', 'SCIPY')


def preload():
    # What the scripts import (and the standard modules that loading pulls in
    # anyway); a module that is missing is simply not preloaded.
    for name in ('numpy', 'scipy.ndimage', 'osgeo.gdal', 'osgeo.ogr', 'osgeo.osr', 'subprocess',
                 'tempfile', 'struct', 'math', 're', 'decimal', 'hashlib', 'traceback', 'ctypes'):
        try:
            __import__(name)
        except Exception:  # noqa: BLE001 - a module that cannot load is left to the script
            pass


def startup_env(env):
    return {k: v for k, v in env.items() if k.startswith(STARTUP_PREFIXES)}


def receive(conn):
    """The request and the three descriptors, or None."""
    head, fds, _, _ = socket.recv_fds(conn, 4, 3)
    if len(head) < 4 or len(fds) != 3:
        for fd in fds:
            os.close(fd)
        return None
    (size,) = struct.unpack('!I', head)
    body = b''
    while len(body) < size:
        part = conn.recv(size - len(body))
        if not part:
            break
        body += part
    if len(body) != size:
        for fd in fds:
            os.close(fd)
        return None
    return json.loads(body.decode('utf-8')), fds


def answer(conn, status):
    try:
        conn.sendall(struct.pack('!i', status))
    except OSError:
        pass


def serve(path):
    """Returns the request in a runner process; in the server it never
    returns (it leaves the process when its starter is gone)."""
    preload()
    # What is loaded now is never garbage: the runners' collections leave it
    # alone (and so do not copy every page of it on the fork's first write).
    import gc
    gc.collect()
    gc.freeze()
    own_startup_env = startup_env(os.environ)
    starter = os.getppid()
    os.pidfd_open  # noqa: B018 - without it (Linux before 5.3) the server does not start
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path + '.new')
    server.listen(64)
    # The name appears only once the server takes connections.
    os.rename(path + '.new', path)
    import selectors
    sel = selectors.DefaultSelector()
    sel.register(server, selectors.EVENT_READ, ('accept', None))
    runs = {}  # pid -> (connection, pidfd)
    while os.getppid() == starter:
        for key, _ in sel.select(1.0):
            kind, pid = key.data
            if kind == 'accept':
                conn, _ = server.accept()
                conn.settimeout(10.0)
                try:
                    got = receive(conn)
                except (OSError, ValueError):
                    got = None
                if got is None:
                    conn.close()
                    continue
                req, fds = got
                if startup_env(req['env']) != own_startup_env:
                    for fd in fds:
                        os.close(fd)
                    answer(conn, FALLBACK)
                    conn.close()
                    continue
                sys.stdout.flush()
                sys.stderr.flush()
                pid = os.fork()
                if pid == 0:
                    # The runner keeps none of the server's descriptors.
                    sel.close()
                    server.close()
                    conn.close()
                    for other, pidfd in runs.values():
                        other.close()
                        os.close(pidfd)
                    req['fds'] = fds
                    return req
                try:
                    os.setpgid(pid, pid)  # also here: the runner may not have got to it yet
                except OSError:
                    pass
                for fd in fds:
                    os.close(fd)
                pidfd = os.pidfd_open(pid)
                runs[pid] = (conn, pidfd)
                sel.register(pidfd, selectors.EVENT_READ, ('ended', pid))
                sel.register(conn, selectors.EVENT_READ, ('client', pid))
            elif kind == 'ended':
                conn, pidfd = runs.pop(pid)
                sel.unregister(pidfd)
                if conn.fileno() in sel.get_map():
                    sel.unregister(conn)
                os.close(pidfd)
                _, status = os.waitpid(pid, 0)
                answer(conn, -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
                conn.close()
            else:
                # The client sends nothing more: readable means it went
                # away, and the runner and what it started end too.
                conn, _ = runs[pid]
                try:
                    gone = conn.recv(1, socket.MSG_PEEK) == b''
                except OSError:
                    gone = True
                if gone:
                    sel.unregister(conn)
                    try:
                        os.killpg(pid, signal.SIGKILL)
                    except OSError:
                        pass
    os._exit(0)


def become(req):
    """Takes over the client's process state, as a fresh python3 of it would
    have it."""
    os.setpgid(0, 0)
    for i, fd in enumerate(req['fds']):
        os.dup2(fd, i)
        os.close(fd)
    os.chdir(req['cwd'])
    os.umask(req['umask'])
    os.environ.clear()
    os.environ.update(req['env'])
    import tempfile
    tempfile.tempdir = None


def exit_code(e):
    """The status python3 ends with for a SystemExit."""
    if e.code is None:
        return 0
    if isinstance(e.code, int):
        return e.code & 0xff
    try:
        sys.stderr.write(str(e.code) + '\n')
    except Exception:  # noqa: BLE001
        pass
    return 1


def run(req):
    become(req)
    args = req['argv']
    import types
    main = types.ModuleType('__main__')
    main.__builtins__ = __builtins__
    if args[0] == '-c':
        sys.argv = ['-c'] + args[2:]
        sys.path[0] = ''
    else:
        sys.argv = list(args)
        sys.path[0] = os.path.dirname(os.path.abspath(args[0]))
        main.__file__ = os.path.abspath(args[0])  # as python3 gives it
    sys.modules['__main__'] = main
    code = 0
    try:
        if args[0] == '-c':
            text, name = args[1], '<string>'
        else:
            with open(main.__file__, 'rb') as f:
                text, name = f.read(), main.__file__
        exec(compile(text, name, 'exec'), main.__dict__)
    except SystemExit as e:
        code = exit_code(e)
    except BaseException:  # noqa: BLE001 - reported as python3 reports it
        import traceback
        t, v, tb = sys.exc_info()
        # Without the runner's own frame, as python3 shows it.
        traceback.print_exception(t, v, tb.tb_next)
        del t, v, tb
        code = 1
    # What python3's own shutdown does that a script may rely on: exit
    # handlers run, and the script's objects are finalised (a GDAL dataset
    # left open is written then). Tearing down every loaded module would
    # cost half a second and serves nothing the script left.
    import atexit
    import gc
    try:
        atexit._run_exitfuncs()
    except SystemExit as e:
        code = exit_code(e)
    main.__dict__.clear()
    sys.modules.pop('__main__', None)
    del main
    gc.collect()
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except Exception:  # noqa: BLE001
            code = code or 120
    # And what C code wrote through its own buffers (GDAL's progress, say).
    try:
        import ctypes
        ctypes.CDLL(None).fflush(None)
    except Exception:  # noqa: BLE001
        pass
    os._exit(code)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.stderr.write('usage: python3_server.py SOCKET\n')
        sys.exit(2)
    run(serve(sys.argv[1]))
