#!/usr/bin/env python3
"""Writes generation_page_de.txt: the generation-information page for the
test's version data (see QPSUBHLP_pages_test.cpp) after 98765 ticks, in a
locale with the decimal comma. Reals by '%.15G' with the separator swapped,
paddings by str.ljust."""
import os

here = os.path.dirname(os.path.abspath(__file__))


def real(v):
    return ("%.15G" % v).replace(".", ",")


def whole(v):
    return "%d" % v


out = []
line = out.append


def row(w, label, value):
    line(label.ljust(w) + "\t" + value)


def heading(h):
    line(h)
    line("-" * len(h))
    line("")


title = "Generierungsinformation zu Quorel Test"
line("")
line(title)
line("=" * len(title))
line("")
row(31, "Programmname:", "Quorel Test")
row(31, "Ausgabe:", "4.1.320")
row(31, "Dateibeschreibung:", "Beschreibung")
row(31, "Programmkommentar:", "Kommentar mit Ümlaut")
row(31, "Programmpfad:", "/opt/quorel/bin")
row(31, "Exe-Name:", "quorel")
line("")
row(31, "Laufzeit ab Programmstart (s):", "00009876.5")
line("")
heading("Gelinkte Bibliotheken")
row(14, "Fixlib:", "Fixpoint Image File Format Library FIXLIB 03.01.17 vom 10.08.2018")
row(14, "Matlib:", "Math Matrix Library MATLIB 1.2.026 vom 28.11.2018")
row(14, "Idalib:", "Int Digit Array Arithmetics Library IDALIB 2.4 vom 30.11.2018")
row(14, "Plotlib:", "Float Plot Library PLTLIB 01.03.11 vom 23.11.2015")
row(14, "Qrllib:", "Quorel Internal Module Library QRLLIB 01.03.01 vom 06.04.2013")
line("")
heading("Hauptkonstanten")
for label, value in [
    ("Maximale Farbkanalanzahl:", "32"),
    ("Maximale Bildgrösse:", "262144 * 262144"),
    ("Maximale Kachelanzahl:", "360 * 360"),
    ("Maximale Überlappungskacheln:", "30 * 30"),
    ("Maximale Passpunktanzahl:", "1200"),
    ("Maximale Bildanzeigegrösse:", "4096 * 2048"),
    ("Maximale Zeichenstiftgrösse:", "50"),
    ("Maximale Zeichenpinselgröße:", "50"),
    ("Maximale Geometrieaussenpixel:", "1000"),
    ("Maximale Anzahl RTA-Symbole:", "999999"),
    ("Maximale Sektorüberlappung:", "1200"),
]:
    row(30, label, value)
line("")
heading("Weitere Konstanten")
for label, value in [
    ("Minimale RAF-Schriftgröße:", 5), ("Maximale RAF-Schriftgröße:", 200),
    ("Minimale RAF-Sperrung:", 80), ("Maximale RAF-Sperrung:", 250),
    ("Minimaler RAF-Grauwert:", -256), ("Maximaler RAF-Grauwert:", 256),
]:
    row(30, label, whole(value))
line("")
heading("Mathematische und naturwissenschaftliche Konstanten")
row(30, "Long-Wertebereich:", real(-9.22337203685E+18) + " ... " + real(9.22337203685E+18))
row(30, "Integer-Wertebereich:", "-2147483648 ... 2147483647")
row(30, "Fixpoint-Wertebereich:", real(-214748.3648) + " ... " + real(214748.3647))
row(30, "Fixpoint-Divisor:", "10000")
r = 111195 * 180 / 3.14159265358979
for label, value in [
    ("Seemeile in Metern:", 1853.25), ("Äquatorialgrad in Metern:", 111195.0),
    ("Erdradius, sphärisch:", r), ("Erdradius am Pol:", r), ("Erdradius am Äquator:", r),
    ("Pi:", 3.14159265358979), ("Tau:", 6.28318530717958), ("e:", 2.71828182845906),
    ("Weak Epsilon:", 1e-06), ("Standard Epsilon:", 1e-18), ("Single Epsilon:", 1e-36),
    ("Double Epsilon:", 1e-304),
]:
    row(30, label, real(value))
line("")
heading("In Bibliotheken und Unterprogrammen definierte Konstanten")
row(30, "Idaarithmetik bis Matrizen:", "200 * 200")
row(30, "Minimale Idaziffernlänge:", "40")
row(30, "Maximale Idaziffernlänge:", "608")
row(30, "Füll-Stacktiefe:", "1000000")
row(30, "Füll-Timeoutzähler:", "100000000")
row(30, "Füll-Richtungswechsellimit:", "32")
for label, value in [
    ("RT - größte Zahl:", 9.999999999999E+99), ("RT - kleinste Zahl:", -9.999999999999E+99),
    ("RT - kleinste Zahl >0:", 1e-99), ("RT - größte Zahl <0:", -1e-99),
    ("RT - noch zu 0 addierbar:", 1e-12), ("RT - noch zu 0 addierbar:", -1e-12),
]:
    row(30, label, real(value))
line("")
row(30, "Einkanal-Bildspeicheranzahl:", "8")
line("-" * 27)
line("")
for label, value in [
    ("Bildspeicheranzahl:", 32), ("Byte-Bildspeicheranzahl:", 8), ("Einkanal-Bildspeicheranzahl:", 8),
    ("Zeilenblockanzahl:", 362), ("Einkanal-Zeilenblockanzahl:", 8), ("Pixelvektorenanzahl:", 8),
]:
    row(30, label, whole(value))
line("")
row(30, "Seite steht im Modul", "QPSUBHLP")
line("")

with open(os.path.join(here, "generation_page_de.txt"), "w", encoding="utf-8", newline="") as f:
    f.write("".join(l + "\r\n" for l in out))
