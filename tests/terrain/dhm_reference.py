# An independent reference of the contour interpolation's estimate per empty
# pixel (before any post-processing), in the same single and double
# precision steps, for the constant, linear and cubic rules.
#   dhm_reference.py variant X Y radius N W [table.f32]
# reads src.f32 (the whole source array, margins included, rows bottom first)
# and writes ref.f32 (result band 1), k.f32 and sw.f32 (protocol bands).
import math
import sys

import numpy as np

f32 = np.float32
variant, X, Y, R, N, W = sys.argv[1], *map(int, sys.argv[2:7])
table = None
if len(sys.argv) > 7:
    table = np.fromfile(sys.argv[7], dtype=np.float32).reshape(3, 10100, 100)
PI = 3.14159265358979
EMPTY = f32(-9999.0)
src = np.fromfile('src.f32', dtype=np.float32).reshape(Y + 32, X + 32)
xlo, xhi, ylo, yhi = -15, X + 16, -15, Y + 16


def px(x, y):
    return src[y - ylo, x - xlo]


def ray(deg):
    rad = deg * PI / 180.0
    return math.sin(rad), math.cos(rad)


def search(x, y, r, j0, skip=None):
    s, c = r
    j = j0
    while 0.75 * j <= R:
        rr = 0.75 * j
        xs, ys = x + rr * s, y + rr * c
        j += 1
        if not (xlo < xs < xhi and ylo < ys < yhi):
            continue
        ix, iy = round(xs), round(ys)
        v = px(ix, iy)
        if v == EMPTY or (skip is not None and skip(v, xs, ys)):
            continue
        return dict(h=v, d=f32(math.sqrt((ix - x) ** 2 + (iy - y) ** 2)), j=j - 1, xs=xs, ys=ys)
    return None


def second(x, y, r, near):
    return search(x, y, r, near['j'] + 1,
                  lambda v, xs, ys: v == near['h'] and round(abs(xs - near['xs']) + abs(ys - near['ys'])) <= 3)


def weight(d):
    d = float(d)
    return f32([1.0, 1.0 / math.sqrt(abs(d)), 1.0 / abs(d), 1.0 / (d * d), 1.0 / abs(d * d * d)][W - 1])


def invert(M):
    # Gauss-Jordan without row exchanges, then the normalising pass.
    n = 4
    Wm = [row[:] for row in M]
    B = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for c in range(n):
        p = Wm[c][c]
        for j in range(n):
            f = -(Wm[j][c] / p)
            if j == c:
                continue
            for k in range(n):
                Wm[j][k] = f * Wm[c][k] + Wm[j][k]
                B[j][k] = f * B[c][k] + B[j][k]
    for j in range(n):
        g = 1.0 / Wm[j][j]
        for k in range(n):
            Wm[j][k] = g * Wm[j][k]
            B[j][k] = g * B[j][k]
    return B


def solve(h, xs):
    M = [[1.0, float(x), float(x) * float(x), float(x) * float(x) * float(x)] for x in xs]
    Rm = invert(M)
    c = []
    for i in range(4):
        s = 0.0
        for k in range(4):
            s += Rm[i][k] * float(h[k])
        c.append(min(max(s, -1e18), 1e18))
    return c


def check(h, x):
    if h[0] == h[1] and h[0] == h[2] and h[0] == h[3]:
        return 2
    if f32(h[1] - h[0]) != f32(h[2] - h[1]):
        return -11
    if f32(h[2] - h[1]) != f32(h[3] - h[2]):
        return -10
    g = [f32(x[1] - x[0]), f32(x[2] - x[1]), f32(x[3] - x[2])]
    for i, code in ((0, -9), (1, -8), (2, -7)):
        if g[i] == 0:
            return code
    for i, code in ((0, -6), (1, -5), (2, -4)):
        if g[i] > 100:
            return code
    for i, code in ((0, -3), (1, -2), (2, -1)):
        if g[i] < 1:
            return code
    return 1


def lookup(h, x):
    g1, g2, g3 = (int(round(float(f32(x[i + 1] - x[i])))) for i in range(3))
    row = 100 * g3 + g2
    t1, t2, t3 = (table[b, row - 1, g1 - 1] for b in range(3))
    d = f32(h[1] - h[0])
    x1 = x[0]
    A = f32(d * f32(0))
    B, C, D = f32(d * t1), f32(d * t2), f32(d * t3)
    C = f32(C - f32(f32(f32(3) * D) * x1))
    B = f32(f32(B - f32(f32(f32(f32(3) * D) * x1) * x1)) - f32(f32(f32(2) * C) * x1))
    A = f32(f32(f32(A - f32(f32(f32(D * x1) * x1) * x1)) - f32(f32(C * x1) * x1)) - f32(B * x1))
    A = f32(A + h[0])
    return [float(A), float(B), float(C), float(D)]


step = (360.0 if variant == 'kon' else 180.0) / N
ahead = [ray(k * step) for k in range(1, N + 1)]
behind = [ray(k * step + 180.0) for k in range(1, N + 1)]
out = np.zeros((Y + 32, X + 32), dtype=np.float32)
kk = np.zeros_like(out)
sw = np.zeros_like(out)
for y in range(ylo + 1, yhi):
    for x in range(xlo + 1, xhi):
        v0 = px(x, y)
        if v0 != EMPTY:
            out[y - ylo, x - xlo] = v0
            continue
        k, sumw, sumwv = 0, 0.0, 0.0
        for i in range(N):
            if variant == 'kon':
                a = search(x, y, ahead[i], 1)
                if a is None:
                    continue
                w, est = weight(a['d']), a['h']
            elif variant == 'lin':
                a = search(x, y, ahead[i], 1)
                if a is None:
                    continue
                b = search(x, y, behind[i], 1)
                if b is None:
                    continue
                est = f32(a['h'] + f32(f32(f32(b['h'] - a['h']) * a['d']) / f32(a['d'] + b['d'])))
                gap = f32(a['d'] + b['d'])
                w = weight(gap if gap != 0 else f32(1e-9))
            else:
                a1 = search(x, y, ahead[i], 1)
                a2 = a1 and second(x, y, ahead[i], a1)
                b1 = a2 and search(x, y, behind[i], 1)
                b2 = b1 and second(x, y, behind[i], b1)
                if not b2:
                    continue
                h = [a2['h'], a1['h'], b1['h'], b2['h']]
                xs = [f32(0), f32(a2['d'] - a1['d']), f32(a2['d'] + b1['d']), f32(a2['d'] + b2['d'])]
                code = check(h, xs)
                if -9 <= code <= -7:
                    continue
                if code == 2:
                    A, B, C, D = float(a1['h']), 0.0, 0.0, 0.0
                elif code == 1 and table is not None:
                    A, B, C, D = lookup(h, xs)
                else:
                    A, B, C, D = solve(h, xs)
                t = float(a2['d'])
                est = f32(A + B * t + C * t * t + D * t * t * t)
                d = f32(f32(f32(f32(f32(3) * a1['d']) + a2['d']) + f32(f32(3) * b1['d'])) + b2['d'])
                w = weight(d if d != 0 else f32(1e-9))
            k += 1
            sumw += float(w)
            sumwv += float(w) * float(est)
        kk[y - ylo, x - xlo] = k
        sw[y - ylo, x - xlo] = f32(sumw)
        out[y - ylo, x - xlo] = f32(sumwv / sumw) if sumw > 0 and k > 2 else EMPTY
out.tofile('ref.f32')
kk.tofile('k.f32')
sw.tofile('sw.f32')
