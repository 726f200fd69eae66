# Independent reference for the header geometry report. Input: one header per
# line, "X Y SWPX SWPY NEPX NEPY SCAX SCAY UNIT" (corners and scales in units of
# 1/10000, the unit hex-encoded UTF-8, "-" for empty). Output: the reports,
# concatenated, as UTF-8 bytes on stdout.
import sys

UNITS = {"KM": ("km", 1000.0, 1000000.0), "M~": ("m", 1.0, 1000.0), "CM": ("cm", 0.01, 10.0),
         "MM": ("mm", 0.001, 1.0), "MY": ("\u00b5", 0.000001, 0.001), "DE": ("\u00b0", 111195.0, 111195000.0),
         "IN": ("\"", 0.0254, 25.4), "E~": ("E", 0.0001, 0.1), "F~": ("F", 0.00001, 0.01)}
NAMES = {"km": "Kilometer", "m": "Meter", "cm": "Zentimeter", "mm": "Millimeter", "\u00b5": "Mikrometer",
         "\u00b0": "Grad", "\"": "Zoll", "E": "Standardpixel (0.10 Millimeter)", "F": "Feinpixel (0.01 Millimeter)"}


def pixel(sw, ne, n):
    p = ((ne - sw) / 10000.0) / float(n - 1) if n >= 2 else 1.0
    return 1.0 if p == 0.0 else p


def floor12(q):
    return (-1e-12 if q < 0 else 1e-12) if abs(q) <= 1e-12 else q


def eight(v):
    # The program's formatter shows at most 15 significant digits from 1E15 on
    # (then zeros), the exact expansion below.
    if abs(v) < 1e15:
        return "%.8f" % v
    m, e = ("%.14e" % abs(v)).split("e")
    return ("-" if v < 0 else "") + m.replace(".", "") + "0" * (int(e) - 14) + ".00000000"


def field(v):
    t = (" " * 26 + eight(v))[-24:]
    return "**" + t[-21:] if t[0] != " " else t


def report(x, y, swx, swy, nex, ney, scx, scy, unit):
    key = (unit.upper().strip() + "~~~~~~~~")[:2]
    key = {"ME": "M~", "~~": "E~"}.get(key, key)
    sym, u, w = UNITS.get(key, ("??", 0.0001, 0.1))
    px, py = pixel(swx, nex, x), pixel(swy, ney, y)
    sx = 1.0 if scx == 0 else scx / 10000.0
    sy = 1.0 if scy == 0 else scy / 10000.0
    mx, my = w / sx, w / sy
    qx, qy = floor12(px * mx), floor12(py * my)
    d = [0.0] * 33
    d[2:27] = [sx, x * px, y * py, px, py, x * qx, y * qy, qx, qy, 25.4 / qx, 25.4 / qy, 10 / qx, 10 / qy, mx, my,
               1 / mx, 1 / my, scx / 10000.0, scy / 10000.0, u, 0.0, u * x * px, u * y * py, u * px, u * py]
    d[27], d[28], d[29], d[30], d[31], d[32] = d[3] - d[5], d[4] - d[6], d[7] - d[9], d[8] - d[10], d[23] - d[25], d[24] - d[26]
    n = [field(v) for v in d]
    s4 = (sym + "    ")[:4]
    c = lambda v: "%.4f" % (v / 10000.0)
    p = lambda v: "%.15g" % v
    L = ["", "DATEN DES FIXBILDKENNSATZES", "",
         "  Bildgröße:                 %d x %d" % (x, y),
         "  Geokoordinaten SW-Pixel:   " + c(swx) + ", " + c(swy),
         "  Geokoordinaten NO-Pixel:   " + c(nex) + ", " + c(ney),
         "  Referenzeinheit:           " + NAMES.get(sym, "<Unbekannt. Annahme: Standardpixel à 0.10 Millimeter>")
         + " (" + sym.strip() + ")",
         "  Referenzmaßstab (X/Y):     1 : " + p(d[19]) + ", 1 : " + p(d[20]), "", "",
         "GEOKOORDINATEN", "",
         "Geokoordinaten sind einheitenlos. Die Referenzeinheit wird lediglich zur Umrechnung in Kartenkoordinaten "
         "und zur Illustration genutzt.", "",
         "  Naturgröße (pixelaußen):   " + n[3] + " " + s4 + " x" + n[4] + " " + s4,
         "  Naturgröße (pixelmittig):  " + n[27] + " " + s4 + " x" + n[28] + " " + s4,
         "  Pixelgröße in der Natur:   " + n[5] + " " + s4 + " x" + n[6] + " " + s4, "", "",
         "KARTENKOORDINATEN", "",
         "Kartenkoordinaten sind Millimeterkoordinaten auf einem Ausgabemedium.", "",
         "  Kartengröße (pixelaußen):  " + n[7] + " mm   x" + n[8] + " mm",
         "  Kartengröße (pixelmittig): " + n[29] + " mm   x" + n[30] + " mm",
         "  Pixelgröße in der Karte:   " + n[9] + " mm   x" + n[10] + " mm", "",
         "  Auflösung der Karte (X/Y): " + n[11] + " dpi   " + n[12] + " dpi  ",
         " " * 29 + n[13] + " dpcm  " + n[14] + " dpcm  ", "",
         "UMRECHNUNGSFAKTOREN", "",
         "  Geo->Karte (X/Y):          " + n[15] + " " * 7 + n[16] + " " * 4,
         "  Karte->Geo (X/Y):          " + n[17] + " " * 7 + n[18] + " " * 4, "", "",
         "SONSTIGES", "",
         "  Referenzeinheit in m:      " + n[21] + " m   ", "",
         "  Bildgr. in m (pixelaußen): " + n[23] + " m    x" + n[24] + " m",
         "  Bildgr. in m (pixelmittig):" + n[31] + " m    x" + n[32] + " m",
         "  Pixelgröße in m:           " + n[25] + " m    x" + n[26] + " m"]
    assert len(L) == 43
    return "".join(line + "\r\n" for line in L)


out = []
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    unit = "" if f[8] == "-" else bytes.fromhex(f[8]).decode("utf-8")
    out.append(report(*[int(v) for v in f[:8]], unit))
sys.stdout.buffer.write("".join(out).encode("utf-8"))
