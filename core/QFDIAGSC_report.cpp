/*
 * Builds the geometry report of a fix image header. The reference unit text and the pixel
 * parameters come from FIXCoordGetPixelParameters into d[2..26]. Pixel-centred sizes are derived
 * as differences, and each number is formatted into a fixed 24-character column. Labelled lines
 * are then appended, each ended by CR LF. Every formatted number passes through commasToPoints, so
 * a comma separator shows as a point.
 */
#include "core/QFDIAGSC_report.h"

#include <algorithm>
#include <array>

#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

std::string commasToPoints(std::string s) {
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

// A number column: eight decimals right-aligned in 24 characters; a number
// that needs them all is marked "**" and keeps its last 21 characters.
std::string field(double v) {
  // The 26 leading blanks make sure 24 characters can always be taken from the end. For example,
  // 12.5 formats as "12.50000000" (11 characters), so last24 begins with 13 blanks and is returned
  // unchanged. A formatted number of 24 or more characters leaves no blank in front, and takes the
  // "**" path.
  const std::string text = std::string(26, ' ') + commasToPoints(QRLFormat(v, "#############0.00000000", '.'));
  const std::string last24 = text.substr(text.size() - 24);
  if (last24[0] != ' ') return "**" + last24.substr(3);
  return last24;
}

std::string plain(double v) { return commasToPoints(platform::formatNumber(v)); }

// The unit text is compared exactly as the header gives it. Any text not listed falls back to the
// standard-pixel assumption.
std::string unitName(const std::string& s) {
  if (s == "km") return "Kilometer";
  if (s == "m") return "Meter";
  if (s == "cm") return "Zentimeter";
  if (s == "mm") return "Millimeter";
  if (s == "µ") return "Mikrometer";
  if (s == "°") return "Grad";
  if (s == "\"") return "Zoll";
  if (s == "E") return "Standardpixel (0.10 Millimeter)";
  if (s == "F") return "Feinpixel (0.01 Millimeter)";
  return "<Unbekannt. Annahme: Standardpixel à 0.10 Millimeter>";
}

}  // namespace

std::string QFDIAGSCGeometryReport(const FIXHeader& Hdr) {
  std::string s;
  std::array<double, 33> d{};  // D(1..32); D(1) and D(22) stay 0
  FIXCoordGetPixelParameters(Hdr, &s, &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10], &d[11],
                             &d[12], &d[13], &d[14], &d[15], &d[16], &d[17], &d[18], &d[19], &d[20], &d[21], &d[22],
                             &d[23], &d[24], &d[25], &d[26]);
  d[1] = 0;
  d[22] = 0;
  // The pixel-centred size is the outer size less one pixel. For example, an outer width of 1000
  // with a pixel width of 10 gives 990 between the first and last pixel centres. Rows 29..30 and
  // 31..32 do the same for map millimetres and metres.
  d[27] = d[3] - d[5];
  d[28] = d[4] - d[6];
  d[29] = d[7] - d[9];
  d[30] = d[8] - d[10];
  d[31] = d[23] - d[25];
  d[32] = d[24] - d[26];
  std::array<std::string, 33> n;
  for (size_t k = 1; k <= 32; ++k) n[k] = field(d[k]);

  // The unit is padded with blanks and then cut to 4 characters, so the unit column keeps its
  // width. For example, "m" becomes "m" followed by three blanks.
  const std::string s4 = platform::leftChars(s + "    ", 4);
  const auto corner = [](int64_t v) { return commasToPoints(QRLFormat(fixCur(v), "#0.0000", '.')); };

  std::string r;
  // Every line, the last one included, gets CR LF appended.
  const auto line = [&r](const std::string& text) { r += text + "\r\n"; };
  line("");
  line("DATEN DES FIXBILDKENNSATZES");
  line("");
  line("  Bildgröße:                 " + std::to_string(Hdr.ImgXXXX.lo) + " x " + std::to_string(Hdr.ImgYYYY.lo));
  line("  Geokoordinaten SW-Pixel:   " + corner(Hdr.GeoSWPX) + ", " + corner(Hdr.GeoSWPY));
  line("  Geokoordinaten NO-Pixel:   " + corner(Hdr.GeoNEPX) + ", " + corner(Hdr.GeoNEPY));
  line("  Referenzeinheit:           " + unitName(s) + " (" + platform::trimBlanks(s) + ")");
  line("  Referenzmaßstab (X/Y):     1 : " + plain(d[19]) + ", 1 : " + plain(d[20]));
  line("");
  line("");
  line("GEOKOORDINATEN");
  line("");
  line("Geokoordinaten sind einheitenlos. Die Referenzeinheit wird lediglich zur Umrechnung in Kartenkoordinaten und "
       "zur Illustration genutzt.");
  line("");
  line("  Naturgröße (pixelaußen):   " + n[3] + " " + s4 + " x" + n[4] + " " + s4);
  line("  Naturgröße (pixelmittig):  " + n[27] + " " + s4 + " x" + n[28] + " " + s4);
  line("  Pixelgröße in der Natur:   " + n[5] + " " + s4 + " x" + n[6] + " " + s4);
  line("");
  line("");
  line("KARTENKOORDINATEN");
  line("");
  line("Kartenkoordinaten sind Millimeterkoordinaten auf einem Ausgabemedium.");
  line("");
  line("  Kartengröße (pixelaußen):  " + n[7] + " mm   x" + n[8] + " mm");
  line("  Kartengröße (pixelmittig): " + n[29] + " mm   x" + n[30] + " mm");
  line("  Pixelgröße in der Karte:   " + n[9] + " mm   x" + n[10] + " mm");
  line("");
  line("  Auflösung der Karte (X/Y): " + n[11] + " dpi   " + n[12] + " dpi  ");
  // The 29 blanks take the place of the label, so the dpcm values stand under the dpi values of
  // the line above.
  line(std::string(29, ' ') + n[13] + " dpcm  " + n[14] + " dpcm  ");
  line("");
  line("UMRECHNUNGSFAKTOREN");
  line("");
  line("  Geo->Karte (X/Y):          " + n[15] + std::string(7, ' ') + n[16] + std::string(4, ' '));
  line("  Karte->Geo (X/Y):          " + n[17] + std::string(7, ' ') + n[18] + std::string(4, ' '));
  line("");
  line("");
  line("SONSTIGES");
  line("");
  line("  Referenzeinheit in m:      " + n[21] + " m   ");
  line("");
  line("  Bildgr. in m (pixelaußen): " + n[23] + " m    x" + n[24] + " m");
  line("  Bildgr. in m (pixelmittig):" + n[31] + " m    x" + n[32] + " m");
  line("  Pixelgröße in m:           " + n[25] + " m    x" + n[26] + " m");
  return r;
}
