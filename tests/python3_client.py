#!/usr/bin/python3 -IS
"""Runs a Python script as /usr/bin/python3 would, in a process forked from
the server the test command started (tests/python3_server.py, named in
QUOREL_PY_SERVER), which has numpy, SciPy and GDAL loaded already. Without a
server, with arguments other than a script or -c and a code text, or where the
server answers that the run needs an interpreter of its own, it becomes
/usr/bin/python3 with the same arguments. Exits as the script did.

    python3_client.py SCRIPT [ARG...] | -c CODE [ARG...]
"""
import json
import os
import signal
import socket
import struct
import sys

REAL = '/usr/bin/python3'
FALLBACK = 1000


def real():
    os.execv(REAL, [REAL] + sys.argv[1:])


def main():
    args = sys.argv[1:]
    path = os.environ.get('QUOREL_PY_SERVER', '')
    if not path or not args or not ((args[0] == '-c' and len(args) >= 2) or not args[0].startswith('-')):
        real()
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        conn.connect(path)
    except OSError:
        real()
    umask = os.umask(0)
    os.umask(umask)
    body = json.dumps({'argv': args, 'cwd': os.getcwd(), 'env': dict(os.environ), 'umask': umask}).encode('utf-8')
    socket.send_fds(conn, [struct.pack('!I', len(body))], [0, 1, 2])
    conn.sendall(body)
    got = b''
    while len(got) < 4:
        part = conn.recv(4 - len(got))
        if not part:
            break
        got += part
    if len(got) != 4:
        sys.stderr.write('python3_client: the server ended before the script did\n')
        os._exit(1)
    (status,) = struct.unpack('!i', got)
    if status == FALLBACK:
        conn.close()
        real()
    if status < 0:
        try:
            signal.signal(-status, signal.SIG_DFL)
        except (OSError, ValueError):
            pass  # SIGKILL and SIGSTOP have no handler to reset
        os.kill(os.getpid(), -status)
        os._exit(128 - status)
    os._exit(status)


main()
