// Python prelude of the giant-image tests that judge files with GDAL and
// numpy: load(path, X, Y, B, t) reads a Fix file through VRT raw bands
// (rows stored south first in 32-byte slots behind the 512-byte header) as an
// array [band][row from the north][column]; t is 'f4' (SINGLE) or 'u1' (BYTE).
// The path goes into the VRT's XML escaped: a folder may hold & or <.
#pragma once
#include <string>

inline std::string giantNumpyPrelude() {
  return "import sys, numpy as np\n"
         "from xml.sax.saxutils import escape\n"
         "from osgeo import gdal\n"
         "def load(p, X, Y, B=1, t='f4'):\n"
         "  size, gt = (4, 'Float32') if t == 'f4' else (1, 'Byte')\n"
         "  R = (size * X + 31) // 32 * 32\n"
         "  bands = ''\n"
         "  for b in range(B):\n"
         "    bands += ('<VRTRasterBand dataType=\"%s\" band=\"%d\" subClass=\"VRTRawRasterBand\">'\n"
         "              '<SourceFilename relativetoVRT=\"0\">%s</SourceFilename><ImageOffset>%d</ImageOffset>'\n"
         "              '<PixelOffset>%d</PixelOffset><LineOffset>%d</LineOffset><ByteOrder>LSB</ByteOrder>'\n"
         "              '</VRTRasterBand>') % (gt, b + 1, escape(p), 512 + b * Y * R + (Y - 1) * R, size, -R)\n"
         "  vrt = '<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\">%s</VRTDataset>' % (X, Y, bands)\n"
         "  a = gdal.Open(vrt).ReadAsArray()\n"
         "  return a.reshape(B, Y, X)\n"
         "d = sys.argv[1]\n"
         "bad = []\n"
         "def check(name, ok):\n"
         "  if not ok: bad.append(name)\n";
}
// The closing line: "bad []" when every check held.
inline std::string giantNumpyEnd() { return "print('bad', bad)\n"; }
