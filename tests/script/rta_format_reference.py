#!/usr/bin/env python3
"""Independent reference of the printn number texts and the code listing's
value column, written from the rules with Python's decimal module: the value
is rounded half away from zero on its shortest text (repr).

Prints one case per line: format, b, c, a as repr, then the printn text and
the value-column text, separated by tabs (texts between | |)."""
import random
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext

getcontext().prec = 1000


def round_text(x, decimals):
    d = Decimal(repr(abs(x))).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    s = format(d, 'f')
    ip, _, fp = s.partition('.')
    return ip.lstrip('0'), fp


def fixed(x, min_int, decimals):
    ip, fp = round_text(x, decimals)
    ip = ip.rjust(min_int, '0')
    return ip + ('.' + fp if decimals else '')


def half_even_count(x):
    x = min(max(x, 0.0), 10000.0)
    return int(min(max(round(x), 0), 80))  # Python's round: halves to even


def printn(fmt, a, b, c):
    B, C = half_even_count(b), half_even_count(c)
    if fmt < 0 or fmt > 19:
        fmt = 0
    base = fmt % 10
    comma = base % 2 == 1
    plus = base in (2, 3, 6, 7)
    nosign = base in (8, 9)
    zeros = base >= 4
    s = 0 if a == 0 else (-1 if a < 0 else 1)
    width = 0
    if B > 0:
        width = B + C + 2 if C > 0 else B + 1
        if nosign and s >= 0:
            B += 1
        min_int = B if zeros else 1
        plen = B + (C + 1 if C > 0 else 0)
    else:
        min_int = 1
        plen = (3 + C) if C > 0 else 2
    r = fixed(a, min_int, C)
    if fmt >= 10 and B > 0 and len(r) > plen:
        r = '*' * plen
    if comma:
        r = r.replace('.', ',')
    if s > 0:
        r = ('+' if plus else '' if nosign else ' ') + r
    elif s == 0:
        r = ('\u00b1' if plus else '' if nosign else ' ') + r
    else:
        r = '-' + r
    return r.rjust(width)


def value_column(v):
    if v == int(v) and -999999 < v < 9999999:
        t = fixed(v, 1, 0)
        t = ('-' + t if v < 0 and t.strip('0') else t).rjust(7)
    elif v != int(v) and abs(v) > 0.001 and -9999 < v < 99999:
        t = fixed(v, 1, 1)
        t = ('-' + t if v < 0 and t.strip('0.') else t).rjust(7)
    else:
        d = Decimal(repr(abs(v)))
        e = d.adjusted()
        m = d.scaleb(-e).quantize(Decimal('0.1'), rounding=ROUND_HALF_UP)
        if m >= 10:
            e += 1
            m = d.scaleb(-e).quantize(Decimal('0.1'), rounding=ROUND_HALF_UP)
        t = ('-' if v < 0 else '') + format(m, 'f') + 'E' + ('-' if e < 0 else '') + '%02d' % abs(e)
        t = '*******' if len(t) > 7 else t.rjust(7)
    return t


def count_arg(rng):
    k = rng.random()
    if k < 0.15:
        return -rng.uniform(0, 5)
    if k < 0.3:
        return rng.randint(0, 20) + 0.5
    if k < 0.4:
        return rng.uniform(80, 20000)
    return float(rng.randint(0, 12))


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    rng = random.Random(20261212)
    out = []
    for _ in range(n):
        fmt = rng.randint(-3, 25)
        b, c = count_arg(rng), count_arg(rng)
        a = rng.choice((-1, 1)) * 10 ** (rng.uniform(-20, 300) if rng.random() < 0.5 else rng.uniform(-5, 8))
        if rng.random() < 0.3:
            a = round(a, rng.randint(0, 4)) if abs(a) < 1e15 else a
        if rng.random() < 0.05:
            a = 0.0
        out.append('%d\t%r\t%r\t%r\t|%s|\t|%s|' % (fmt, b, c, a, printn(fmt, a, b, c), value_column(a)))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
