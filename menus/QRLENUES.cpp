// The "Bildverwaltung" bodies: undo, clipboard, dump, resolution, the header
// dialogs, the auxiliary parameters, the operand stores, the black and white
// levels, the matrix size and the pixel placement.
#include "menus/QRLENUES.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <limits>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "menus/HF_menus_internal.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "raster/QPSUBSTA.h"

namespace {

// Bounds that let a whole-number dialog field take any int32 value; the B rows of kMatrixModes
// store them as doubles, which hold every int32 exactly, so lim in matrixMode turns them back
// unchanged.
constexpr int32_t kAnyMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kAnyMax = std::numeric_limits<int32_t>::max();
constexpr const char* kCrLf = "\r\n";

// Picture1 of the main window as it is drawn now.
void copyPictureToClipboard() {
  // Picture1 is looked up by object name anywhere below the main window; with no host or no such
  // widget the clipboard is left untouched.
  QMainWindow* host = HFMenuHost();
  QWidget* picture = host ? host->findChild<QWidget*>(QStringLiteral("Picture1")) : nullptr;
  if (!picture) return;
  const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
  platform::RgbImage image;
  image.width = shot.width();
  image.height = shot.height();
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(shot.constScanLine(y));
    // Same conversion as the print window: the RGB32 rows are copied pixel by pixel with the top
    // byte forced to 0xFF, so every pixel is opaque.
    for (int x = 0; x < image.width; ++x) image.at(x, y) = row[x] | 0xFF000000u;
  }
  platform::setClipboardImage(image);
}

void resolution() {
  double dpcm = 0;
  // Only the last output, the resolution in dots per centimetre, is requested; its sign is dropped
  // before the dialog shows it.
  FIXCoordGetPixelParameters(RMHeader[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, &dpcm);
  double value = std::fabs(dpcm);
  QRLENUESMemory& m = QRLENUESMenu;
  // The defaults apply on first use only; later calls start from the unit and mode left in
  // QRLENUESMenu.
  if (m.resolutionUnit == 0) m.resolutionUnit = 2;
  if (m.resolutionMode == 0) m.resolutionMode = 3;
  double unused = 1;
  bool aborted = false;
  QRLDialogDouble4("Bildauflösung umstellen",
                   std::string("Die Bildauflösung wird umgestellt, indem Quorel Referenzmaßstab oder Geokoordinaten "
                               "umstellt, bei Geokoordinaten gibt es 3 Subtypen.") +
                       kCrLf +
                       "Soll das Bild vergrößert/verkleinert (resampelt) werden, bitte die Funktionen des "
                       "Geometriemenüs nutzen.",
                   "Neue Auflösung", 0.01, 1e18, value, "Einheit: 1=dpi, 2=dpcm, 3=dpmm", 1, 3, m.resolutionUnit,
                   "1=Scal, 2=SW/Save 3=SW/0, 4=Zentrieren", 1, 4, m.resolutionMode, "", 1, 1, unused, aborted);
  if (aborted) return;
  // Turns the entered value into dots per centimetre whatever unit was picked: 254 dpi becomes 100
  // and 4 dpmm becomes 40, while unit 2 passes through.
  switch (static_cast<int>(std::floor(m.resolutionUnit))) {
    case 1: value /= 2.54; break;
    case 3: value *= 10; break;
    default: break;
  }
  // The mode is rounded to a whole number and sent with the converted resolution as the HDR
  // command.
  HFMenuSqueeze("Bildauflösung umstellen", "HDR", static_cast<int32_t>(platform::roundHalfEven(m.resolutionMode)), 0,
                0, 0, value);
}

void auxParameters() {
  FIXHeader& h = RMHeader[0];
  // Only the lo part of each AuxPar is edited; the four are written back together, and only when
  // the dialog was not aborted.
  int32_t a1 = h.AuxPar1.lo, a2 = h.AuxPar2.lo, a3 = h.AuxPar3.lo, a4 = h.AuxPar4.lo;
  bool aborted = false;
  QRLDialogLong4("Parameter AuxPar 1 bis AuxPar 4", "", "Aux Parameter 1", kAnyMin, kAnyMax, a1, "Aux Parameter 2",
                 kAnyMin, kAnyMax, a2, "Aux Parameter 3", kAnyMin, kAnyMax, a3, "Aux Parameter 4", kAnyMin, kAnyMax,
                 a4, aborted);
  if (aborted) return;
  h.AuxPar1.lo = a1;
  h.AuxPar2.lo = a2;
  h.AuxPar3.lo = a3;
  h.AuxPar4.lo = a4;
}

// A header dialog of another unit, shown on the accumulator's header.
void headerDialog(HFMenuBody b) {
  // The reset of RMShown before the body runs is what puts the dialog on the accumulator, as
  // QRLMenuMatrixSize also does.
  RMShown = 0;
  HFMenuRun(b);
}

// The operand menus of store n ("SOP" 8, "TOP" 9).
void operand(int16_t Index, int32_t n, const std::string& tag) {
  // Index takes the odd item numbers 1 to 15, and any other value does nothing; n is 8 or 9, so
  // this one body serves both operand menus.
  switch (Index) {
    // Cases 1 and 9 pass the two store numbers to RegisterKopie in opposite order; case 9 then
    // also shows store 0 through PICShoStore.
    case 1: HFMenuSqueeze("RegisterKopie", "NIL", 0, n); break;
    case 3: HFMenuSqueeze(tag + " Öffnen", "NIL"); break;
    case 5: HFMenuSqueeze("Bitmap-" + tag + "-Import", "NIL"); break;
    case 7: HFMenuSqueeze("Tiff-" + tag + "-Import", "NIL"); break;
    case 9: {
      HFMenuSqueeze("RegisterKopie", "NIL", n, 0);
      int32_t accumulator = 0;
      HFS().PICShoStore(accumulator);
      break;
    }
    case 11: HFMenuSqueeze(tag + " aus Akku observieren", "NIL"); break;
    case 13: HFMenuSqueeze("Akku mit " + tag + " kompromittieren", "HDR"); break;
    case 15:
      // The header stays: only the pixels and the name go.
      RMOccupied[static_cast<size_t>(n)] = 0;
      RMFileName[static_cast<size_t>(n)].clear();
      // The matrix is shrunk to 1 rather than removed; the status line names the store, e.g. "Bild
      // 8 entladen ..." for the secondary operand.
      RMMat[static_cast<size_t>(n)].shrink(1);
      HFSStatus("Bild " + std::to_string(n) + " entladen und Bildspeicher freigegeben");
      break;
    default: break;
  }
}

// ---- matrix size ------------------------------------------------------------------------------------
struct MatrixMode {
  // key goes to the GEO command as its last argument, next to the numbers of the mode, e.g.
  // "(G2)".
  const char* key;
  const char* caption;
  // Labels, limits of the four fields.
  std::array<const char*, 4> label;
  // Column and row counts of the B modes run from 1 to 262144; G sizes start at 0, and the other G
  // fields span plus and minus kWide.
  std::array<double, 4> min, max;
};
constexpr double kWide = 1e18;
// Indexed like QRLENUESMenu.matrixSize: 0 to 3 are B1 to B4, and 4 to 7 are G1 to G4.
const MatrixMode kMatrixModes[8] = {
    {"(B1)",
     "Bildmatrixgröße nach Bildkoordinaten ändern (Bildgröße und Position)",
     {"Neue Spaltenzahl (Pixel)", "Neue Zeilenzahl (Pixel)", "SW-Eckposition X (Pixel)", "SW-Eckposition Y (Pixel)"},
     {1, 1, kAnyMin, kAnyMin},
     {262144, 262144, kAnyMax, kAnyMax}},
    {"(B2)",
     "Bildmatrixgröße nach Bildkoordinaten ändern (2 Positionen)",
     {"SW-Eckposition X (Pixel)", "SW-Eckposition Y (Pixel)", "NO-Eckposition X (Pixel)", "NO-Eckposition Y (Pixel)"},
     {kAnyMin, kAnyMin, kAnyMin, kAnyMin},
     {kAnyMax, kAnyMax, kAnyMax, kAnyMax}},
    {"(B3)",
     "Bildmatrixgröße nach Bildkoordinaten ändern (Bildgröße und Verschiebung)",
     {"Neue Spaltenzahl (Pixel)", "Neue Zeilenzahl (Pixel)", "Verschiebung X (Pixel)", "Verschiebung Y (Pixel)"},
     {1, 1, kAnyMin, kAnyMin},
     {262144, 262144, kAnyMax, kAnyMax}},
    {"(B4)",
     "Bildmatrixgröße nach Bildkoordinaten ändern (2 Verschiebungen)",
     {"Verschiebung SW-Ecke X (Pixel)", "Verschiebung SW-Ecke Y (Pixel)", "Verschiebung NO-Ecke X (Pixel)",
      "Verschiebung NO-Ecke Y (Pixel)"},
     {kAnyMin, kAnyMin, kAnyMin, kAnyMin},
     {kAnyMax, kAnyMax, kAnyMax, kAnyMax}},
    {"(G1)",
     "Bildmatrixgröße nach Geokoordinaten ändern (Bildgröße und Position)",
     {"Bildgröße X", "Bildgröße Y", "SW-Eckkoordinate X", "SW-Eckkoordinate Y"},
     {0, 0, -kWide, -kWide},
     {kWide, kWide, kWide, kWide}},
    {"(G2)",
     "Bildmatrixgröße nach Geokoordinaten ändern (2 Positionen)",
     {"SW-Eckkoordinate X", "SW-Eckkoordinate Y", "NO-Eckkoordinate X", "NO-Eckkoordinate Y"},
     {-kWide, -kWide, -kWide, -kWide},
     {kWide, kWide, kWide, kWide}},
    {"(G3)",
     "Bildmatrixgröße nach Geokoordinaten ändern (Bildgröße und Verschiebung)",
     {"Bildgröße X", "Bildgröße Y", "Verschiebung SW-Ecke X", "Verschiebung SW-Ecke Y"},
     {0, 0, -kWide, -kWide},
     {kWide, kWide, kWide, kWide}},
    {"(G4)",
     "Bildmatrixgröße nach Geokoordinaten ändern (2 Verschiebungen)",
     {"Verschiebung SW-Ecke X", "Verschiebung SW-Ecke Y", "Verschiebung NO-Ecke X", "Verschiebung NO-Ecke Y"},
     {-kWide, -kWide, -kWide, -kWide},
     {kWide, kWide, kWide, kWide}},
};

// Appended to the help texts of G3 and G4, which are modes 6 and 7.
const char* kFallingNote =
    "(Voraussetzung: Nach NO steigende Geokoordinaten. Bei nach NO fallenden Geokoordinaten ist es umgekehrt.) ";

// Help text under the dialog of a mode; G1 and G2 (modes 4 and 5) get none. Mode 1 gives the
// current column and row counts as the north-east corner to pass in order to grow the picture.
std::string matrixText(int mode) {
  const FIXHeader& h = RMHeader[0];
  switch (mode) {
    case 0: return "SW-Eckpositionen < (1, 1) ergänzen außen, SW-Eckpositionen > (1, 1) schneiden innen ab.";
    case 1:
      return "Nach außen ergänzen: SW-Eckpositionen < (1, 1) und NO-Eckpositionen > (" +
             std::to_string(h.ImgXXXX.lo) + ", " + std::to_string(h.ImgYYYY.lo) + " ) wählen.";
    case 2: return "Negative Verschiebungen ergänzen außen, positive Verschiebungen schneiden innen ab.";
    case 3: return "Nach außen ergänzen: In der SW-Ecke negative, in der NO-Ecke positive Werte angeben.";
    case 6:
      return std::string("Negative Verschiebungen ergänzen das Bild in der SW-Ecke nach außen. ") + kCrLf + kFallingNote;
    case 7:
      return std::string("Negative Werte in der SW-Ecke und positive Werte in der NO-Ecke ergänzen das Bild nach "
                         "außen.") +
             kCrLf + kFallingNote;
    default: return "";
  }
}

// The first values of a mode, from the accumulator's header.
void fillRow(int mode, QRLMatrixSizeRow& row) {
  const FIXHeader& h = RMHeader[0];
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  const double swx = fixCur(h.GeoSWPX), swy = fixCur(h.GeoSWPY), nex = fixCur(h.GeoNEPX), ney = fixCur(h.GeoNEPY);
  // The starting values describe the unchanged image: B1 keeps X by Y at corner (1, 1), B2 spans
  // (1, 1) to (X, Y), and every shift is 0. G1 and G3 take the size from the corner distance, e.g.
  // SW x 1000 and NE x 1500 give 500.
  switch (mode) {
    case 0: row.i = {X, Y, 1, 1}; break;
    case 1: row.i = {1, 1, X, Y}; break;
    case 2: row.i = {X, Y, 0, 0}; break;
    case 3: row.i = {0, 0, 0, 0}; break;
    case 4: row.r = {std::fabs(nex - swx), std::fabs(ney - swy), swx, swy}; break;
    case 5: row.r = {swx, swy, nex, ney}; break;
    case 6: row.r = {std::fabs(nex - swx), std::fabs(ney - swy), 0, 0}; break;
    default: row.r = {0, 0, 0, 0}; break;
  }
  // From here on only the dialog changes the row, so the next choice of the mode offers the values
  // entered last.
  row.initialized = true;
}

void matrixMode(int mode) {
  QRLMatrixSizeRow& row = QRLENUESMenu.matrixSize[static_cast<size_t>(mode)];
  if (!row.initialized) fillRow(mode, row);
  const MatrixMode& d = kMatrixModes[mode];
  bool aborted = false;
  // Modes 0 to 3 edit row.i and the others edit row.r; the other array keeps its zeros, so both
  // can be sent every time.
  if (mode < 4) {
    auto lim = [](double v) { return static_cast<int32_t>(v); };
    QRLDialogLong4(d.caption, matrixText(mode), d.label[0], lim(d.min[0]), lim(d.max[0]), row.i[0], d.label[1],
                   lim(d.min[1]), lim(d.max[1]), row.i[1], d.label[2], lim(d.min[2]), lim(d.max[2]), row.i[2],
                   d.label[3], lim(d.min[3]), lim(d.max[3]), row.i[3], aborted);
  } else {
    QRLDialogDouble4(d.caption, matrixText(mode), d.label[0], d.min[0], d.max[0], row.r[0], d.label[1], d.min[1],
                     d.max[1], row.r[1], d.label[2], d.min[2], d.max[2], row.r[2], d.label[3], d.min[3], d.max[3],
                     row.r[3], aborted);
  }
  if (aborted) return;
  // The call carries only r[0] and r[1], so r[2] and r[3] go through CMDExtraPar1 and
  // CMDExtraPar2, set before it; in B modes all four reals are 0.
  CMDExtraPar1 = row.r[2];
  CMDExtraPar2 = row.r[3];
  HFMenuSqueeze("Bildmatrixgröße ändern", "GEO", row.i[0], row.i[1], row.i[2], row.i[3], row.r[0], row.r[1], d.key);
}

void matrixByControlPoints() {
  // Two control points are needed; with fewer, a message says how many exist and nothing is
  // changed.
  if (GEOPointCount < 2) {
    const std::string two = std::string(kCrLf) + kCrLf;
    std::string text = GEOPointCount == 1
                           ? "Die Bildmatrixgrößenänderung nach 2 Passpunkten ist nicht möglich, weil nur ein "
                             "Passpunkt vorhanden ist. "
                           : "Die Bildmatrixgrößenänderung nach 2 Passpunkten ist nicht möglich, weil keine "
                             "Passpunkte vorhanden sind. ";
    text += two + "Bitte zuerst über Geometrie/Passpunktdialog 2 Passpunkte eingeben:" + two +
            "\tPasspunkt 1 = SW-Punkt = linke untere Ecke" + kCrLf + "\tPasspunkt 2 = NO-Punkt = rechte obere Ecke" +
            two + "(Hinweis: Basispunkte werden für die Bildmatrixgrößenänderung nicht benötigt.) ";
    platform::MsgBox(text, platform::kMbOK, "Bildmatrixgrößenänderung nach 2 Passpunkten");
    return;
  }
  // Columns 2 and 3 of a point's row in GEOPointSet are used as its geo X and Y and are converted
  // to image positions below.
  const double g1x = GEOPointSet(1, 2), g1y = GEOPointSet(1, 3), g2x = GEOPointSet(2, 2), g2y = GEOPointSet(2, 3);
  double i1x = 0, i1y = 0, i2x = 0, i2y = 0;
  FIXCoordGeo2Img(RMHeader[0], g1x, g1y, i1x, i1y);
  FIXCoordGeo2Img(RMHeader[0], g2x, g2y, i2x, i2y);
  // Only the image positions decide which point is which corner; on a tie P1
  // is the north-east one.
  const bool p1East = i1x >= i2x, p1North = i1y >= i2y;
  // As in matrixMode, the NE values travel in CMDExtraPar1 and CMDExtraPar2 and the SW values are
  // the two reals, in G2 order.
  CMDExtraPar1 = p1East ? g1x : g2x;
  CMDExtraPar2 = p1North ? g1y : g2y;
  HFMenuSqueeze("Bildmatrixgröße ändern", "GEO", 0, 0, 0, 0, p1East ? g2x : g1x, p1North ? g2y : g1y, "(G2)");
}

}  // namespace

void QRLMenuImageManagement(int16_t& Index) {
  switch (Index) {
    case 11: HFMenuSqueeze("Rückgängig", "MOV"); break;
    case 31: copyPictureToClipboard(); break;
    case 41: HFMenuSqueeze("Dump", "NIL"); break;
    case 43: HFMenuSqueeze("Dump/Edit", "NIL"); break;
    case 51: resolution(); break;
    case 81: headerDialog(HFMenuBody::QFDIAISC); break;
    case 83: headerDialog(HFMenuBody::QFDIAGSC); break;
    // Item 85 runs the radiometric header body directly, without the RMShown reset that the other
    // header dialogs get.
    case 85: HFMenuRun(HFMenuBody::QRLMenuRadiometricHeader); break;
    case 87: auxParameters(); break;
    case 89: headerDialog(HFMenuBody::QFDIACSC); break;
    default: break;  // 30 and 32 are disabled items
  }
}

void QRLMenuSecondaryOperand(int16_t& Index) { operand(Index, 8, "SOP"); }
void QRLMenuTertiaryOperand(int16_t& Index) { operand(Index, 9, "TOP"); }

void QRLMenuColourNorm(int16_t& Index) {
  double black = 0, white = 0;
  // Cases 1 to 4 set fixed levels 255 apart, and 1 and 3 put black above white; any Index not
  // listed returns before a command is sent.
  switch (Index) {
    case 1: black = 255, white = 0; break;
    case 2: black = 0, white = 255; break;
    case 3: black = 127.5, white = -127.5; break;
    case 4: black = -127.5, white = 127.5; break;
    case 11:
    case 13:
    case 15: {
      // Statistics of the accumulator matrix are computed once with step 2; then the minimum and
      // maximum, the 1 and 99 points or the 5 and 95 points are read from the STA globals.
      int32_t step = 2;
      SUBStaImageStatistics(RMMat[0], 0, step);
      if (Index == 11) black = STAMinimum, white = STAMaximum;
      if (Index == 13) black = STAPoint1, white = STAPoint99;
      if (Index == 15) black = STAPoint5, white = STAPoint95;
      break;
    }
    default: return;
  }
  // Black and white levels are sent as the two reals of the HDR command SWPegelSetzen.
  HFMenuSqueeze("SWPegelSetzen", "HDR", 0, 0, 0, 0, black, white);
}

void QRLMenuMatrixSize(int16_t& Index) {
  RMShown = 0;
  // Items 1 to 4 map to modes 0 to 3 and items 11 to 14 to modes 4 to 7 (12 gives 5, G2); item 31
  // uses two control points, and RMShown is reset even for items that match none.
  if (Index >= 1 && Index <= 4) matrixMode(Index - 1);
  else if (Index >= 11 && Index <= 14) matrixMode(Index - 11 + 4);
  else if (Index == 31) matrixByControlPoints();
}

void QRLMenuPixelPlacement(int16_t& Index) {
  // 41 sends 1 and 42 sends -1 to the same command; any other Index does nothing.
  if (Index == 41) HFMenuSqueeze("Pixel hälftig umsampeln", "GEO", 1);
  if (Index == 42) HFMenuSqueeze("Pixel hälftig umsampeln", "GEO", -1);
}
