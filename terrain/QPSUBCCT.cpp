// QPSUBCCT: the cubic coefficient table, its file, the direct solve and the
// checks that decide which of the two serves a line.
#include "terrain/QPSUBCCT.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fault.h"

namespace {

// Image store that holds the coefficient table; every function below reads or writes it through
// table() and the store arrays RMOccupied, RMHeader and RMFileName.
constexpr int32_t kTableStore = 23;
constexpr int32_t kN = 100;             // largest gap
// Row index is 100 g3 + g2 for gaps 1..100, so rows 101..10100 are filled; row 10100 is g3 = g2 =
// 100.
constexpr int64_t kRows = kN * (kN + 1);  // 10100

ImageMatrix& table() { return RMMat[kTableStore]; }

// The first 16 characters of the note are the tag.
bool tagged(const FIXHeader& h) {
  // Only 16 characters are compared. The note written at 836 has four digits plus twelve
  // characters, which is exactly 16.
  const FixStr<64> tag(kCctTag);
  for (size_t i = 0; i < 16; ++i)
    if (h.ComNote.c[i] != tag.c[i]) return false;
  return true;
}

// The array has exactly the table's bounds.
bool tableShaped(const ImageMatrix& m) {
  // Bounds run from -15 to n + 16 on both axes, a margin around 1..kN columns and 1..kRows rows,
  // and bands 1..3 hold the coefficients B, C and D.
  return m.xlo() == -15 && m.xhi() == kN + 16 && m.ylo() == -15 && m.yhi() == kRows + 16 && m.blo() == 1 &&
         m.bhi() == 3;
}

// Refreshes right away so the text shows during long loops that only yield at doEvents.
void text2(const std::string& s) {
  platform::StatusSink& t = HFS().Text2();
  t.setText(s);
  t.refresh();
}

// The solve without a trap: the generation calls it a million times inside
// its own. Scratch matrices are reused (the solve runs on the main thread).
void solve(double h1, double h2, double h3, double h4, double x1, double x2, double x3, double x4, double& A,
           double& B, double& C, double& D) {
  static MATMatrix M, b, R, c;
  MatZeros(4, 1, b);
  MatZeros(4, 4, M);
  // Each row i of M is 1, xi, xi², xi³ and b holds hi, so c = M⁻¹ b gives A, B, C and D of h = A +
  // Bx + Cx² + Dx³ through the four points. For example, heights 0, 1, 2, 3 at x 0, 1, 2, 3 give B
  // = 1 and A = C = D = 0.
  const double h[4] = {h1, h2, h3, h4};
  const double x[4] = {x1, x2, x3, x4};
  for (int32_t i = 1; i <= 4; ++i) {
    const double xi = x[i - 1];
    b(i, 1) = h[i - 1];
    M(i, 1) = 1.0;
    M(i, 2) = xi;
    M(i, 3) = xi * xi;
    M(i, 4) = xi * xi * xi;
  }
  MatInvers(M, R);
  MatMul(R, b, c);
  // A refused inversion hands back a 1 x 1 matrix: reading its second
  // coefficient is the index fault, so nothing is read beyond it.
  if (c.rows() != 4 || c.cols() != 1) platform::raiseFault(platform::kFaultSubscript);
  // Holds each coefficient to ±1e18, so near-singular systems yield large but finite values.
  auto clamp = [](double v) { return v > 1e18 ? 1e18 : (v < -1e18 ? -1e18 : v); };
  A = clamp(c(1, 1));
  B = clamp(c(2, 1));
  C = clamp(c(3, 1));
  D = clamp(c(4, 1));
}

// Marks the end of a generation or load that left no usable table.
void notLoaded() { CCTTableLoaded = false; }

}  // namespace

void SUBCctSolveCubic(float& h1, float& h2, float& h3, float& h4, float& x1, float& x2, float& x3, float& x4,
                      double& A, double& B, double& C, double& D) {
  HPTrapInRunGeneration([&] {
    // Solves into locals and copies out afterwards, so a fault raised inside solve leaves the
    // caller's A to D untouched.
    double a = A, bb = B, cc = C, dd = D;
    solve(h1, h2, h3, h4, x1, x2, x3, x4, a, bb, cc, dd);
    A = a;
    B = bb;
    C = cc;
    D = dd;
  });
}

void SUBCctLookup(float& h1, float& h2, float& h3, float& h4, float& x1, float& x2, float& x3, float& x4, float& A,
                  float& B, float& C, float& D) {
  (void)h3;
  (void)h4;
  HPTrapInRunGeneration([&] {
    // Gaps are rounded to whole numbers to pick a table cell; for example, x = 10, 12.4, 15.4,
    // 19.4 gives gaps 2, 3, 4, hence column 2 and row 403.
    const float g1 = std::nearbyint(x2 - x1);
    const float g2 = std::nearbyint(x3 - x2);
    const float g3 = std::nearbyint(x4 - x3);
    const ImageMatrix& m = table();
    const float row = 100.0f * g3 + g2;
    if (!(g1 >= static_cast<float>(m.xlo()) && g1 <= static_cast<float>(m.xhi()) &&
          row >= static_cast<float>(m.ylo()) && row <= static_cast<float>(m.yhi()) && m.blo() <= 1 && m.bhi() >= 3))
      platform::raiseFault(platform::kFaultSubscript);
    // The fault check above guarantees col and r lie inside the array, so at() cannot read outside
    // it.
    const int64_t col = static_cast<int64_t>(g1), r = static_cast<int64_t>(row);
    float a = 0.0f;
    const float t1 = m.at(col, r, 1), t2 = m.at(col, r, 2), t3 = m.at(col, r, 3);
    // The table holds the cubic through heights 0, 1, 2, 3 at x = 0, g1, g1+g2, g1+g2+g3, whose
    // constant term is 0. With equal height steps d = h2 - h1, the wanted curve is h1 + d times
    // that cubic in u = x - x1, so h3 and h4 are not read.
    const float d = h2 - h1;
    a = d * a;
    float b = d * t1;
    float c = d * t2;
    const float dd = d * t3;
    // These lines expand d(t1 u + t2 u² + t3 u³) in powers of x. Each step reuses the coefficient
    // just shifted; for example, b ends as d t1 - 2 d t2 x1 + 3 D x1².
    c = c - 3.0f * dd * x1;
    b = b - 3.0f * dd * x1 * x1 - 2.0f * c * x1;
    a = a - dd * x1 * x1 * x1 - c * x1 * x1 - b * x1;
    a = a + h1;
    A = a;
    B = b;
    C = c;
    D = dd;
  });
}

void SUBCctCheckTable() {
  // Code 1 means ready. The checks run in order -19, -18, -17, -16, and only the first failing one
  // is reported.
  CCTCode = 1;
  if (!CCTTableLoaded) CCTCode = -19;
  else if (RMOccupied[kTableStore] == 0) CCTCode = -18;
  else if (table().xhi() != kN + 16 || table().yhi() != kRows + 16 || table().bhi() != 3) CCTCode = -17;
  else if (!tagged(RMHeader[kTableStore])) CCTCode = -16;
}

void SUBCctCheckPoints(float& h1, float& h2, float& h3, float& h4, float& x1, float& x2, float& x3, float& x4) {
  CCTCode = 1;
  // When all four heights are equal, the constant h1 is the answer and gaps are not examined.
  if (h1 == h2 && h1 == h3 && h1 == h4) {
    CCTCode = 2;
    return;
  }
  const float d1 = h2 - h1, d2 = h3 - h2, d3 = h4 - h3;
  // The equality tests are exact in single precision. For example, heights 0, 0.1, 0.2, 0.3 can
  // fail on rounding alone.
  if (d1 != d2) {
    CCTCode = -11;
    return;
  }
  if (d2 != d3) {
    CCTCode = -10;
    return;
  }
  const float g1 = x2 - x1, g2 = x3 - x2, g3 = x4 - x3;
  // A zero gap is reported before a too large one, and a too large one before a too small one. A
  // negative gap falls to the < 1 codes, and a gap of 1.4 passes even though the lookup rounds it
  // to 1.
  if (g1 == 0.0f) CCTCode = -9;
  else if (g2 == 0.0f) CCTCode = -8;
  else if (g3 == 0.0f) CCTCode = -7;
  else if (g1 > 100.0f) CCTCode = -6;
  else if (g2 > 100.0f) CCTCode = -5;
  else if (g3 > 100.0f) CCTCode = -4;
  else if (g1 < 1.0f) CCTCode = -3;
  else if (g2 < 1.0f) CCTCode = -2;
  else if (g3 < 1.0f) CCTCode = -1;
}

void SUBCctCodeText() {
  const char* t;
  switch (CCTCode) {
    case 0: t = ": Kein CCT-Testergebnis."; break;
    case 1: t = ": CCT bereit."; break;
    case 2: t = ": h1 = h2 = h3 = h4. Triviale Lösung."; break;
    case -1: t = ": (x4-x3) < 0."; break;
    case -2: t = ": (x3-x2) < 0."; break;
    case -3: t = ": (x2-x1) < 0."; break;
    case -4: t = ": (x4-x3) > 100."; break;
    case -5: t = ": (x3-x2) > 100."; break;
    case -6: t = ": (x2-x1) > 100."; break;
    case -7: t = ": (x4-x3) = 0. Keine Lösung."; break;
    case -8: t = ": (x3-x2) = 0. Keine Lösung."; break;
    case -9: t = ": (x2-x1) = 0. Keine Lösung."; break;
    case -10: t = ": (h4-h3) <> (h3-h2)."; break;
    case -11: t = ": (h3-h2) <> (h2-h1)."; break;
    case -16: t = ": Tabellenanmerkung falsch."; break;
    case -17: t = ": Tabelle hat falsche Dimensionierung."; break;
    case -18: t = ": Tabellenbildspeicher ist freigegeben."; break;
    case -19: t = ": Tabelle ist nicht geladen."; break;
    default: t = ": Unbekannter CCT-Code."; break;
  }
  // Gives, for example, "CCT-Code -3: (x2-x1) < 0. Kein CCT möglich".
  CCTCodeText = "CCT-Code " + std::to_string(CCTCode) + t;
  if (CCTCode < 0) CCTCodeText += " Kein CCT möglich";
}

void SUBCctGenerate() {
  HPTrapInRunGeneration([] {
    HFServices& hf = HFS();
    platform::ProgressSink& bar = hf.ProgressBar1();
    // From here on store 23 no longer holds a finished table.
    notLoaded();
    // Marked occupied before the header exists, so the store counts as in use during the long
    // loop.
    RMOccupied[kTableStore] = -1;
    RMFileName[kTableStore] = "Arbeitsspeicher für CCT-Tabelle";

    FIXHeader hdr;
    int32_t X = kN, Y = static_cast<int32_t>(kRows);
    uint8_t bands = 3;
    // 100 columns, 10100 rows and 3 bands, matching tableShaped.
    FIXHdrInit(hdr, X, Y, bands, 1, "SIN");
    if (FIXErrCode == 0) FIXMatClear(hdr, table(), GLBBandZero, &hf.Text2(), &bar);
    if (FIXErrCode != 0) {
      text2("CCT-Tabellieren: In Initialphase abgebrochen.");
      return;
    }
    hdr.RadMode = "RGB";
    hdr.RadBLev = 100;   // 0.01
    hdr.RadWLev = -100;  // -0.01
    hdr.ComTitl = "Quorel Cube Coefficent Table";
    hdr.ComNote = QRLFormat(kN, "0000") + "$QRL$CCT$TAB";
    hdr.ComDesc = "Cube Coefficent Table for DEM-Generation by Quorel";
    RMHeader[kTableStore] = hdr;
    // The bar counts in hundreds of solutions, so 1,000,000 solves map to 10000 steps.
    bar.setMax(10000);

    for (int32_t g1 = 1; g1 <= kN; ++g1) {
      for (int32_t g2 = 1; g2 <= kN; ++g2) {
        ImageMatrix& m = table();
        for (int32_t g3 = 1; g3 <= kN; ++g3) {
          double A = 0, B = 0, C = 0, D = 0;
          // Heights 0..3 at unit steps are normalised; SUBCctLookup rescales them by the real step
          // and shifts them to x1.
          solve(0.0, 1.0, 2.0, 3.0, 0.0, g1, g1 + g2, g1 + g2 + g3, A, B, C, D);
          const int64_t row = 100 * int64_t{g3} + g2;
          // row() points at column xlo = -15, so column g1 sits at offset g1 + 15.
          m.row(row, 1)[g1 + 15] = static_cast<float>(B);
          m.row(row, 2)[g1 + 15] = static_cast<float>(C);
          m.row(row, 3)[g1 + 15] = static_cast<float>(D);
        }
        // k is the number of solves finished so far. For example, g1 = 1 and g2 = 1 gives k = 100
        // and a bar value of 1.
        const int32_t k = 10000 * (g1 - 1) + 100 * g2;
        bar.setMax(10000);
        bar.setValue(k / 100);
        hf.Text2().setText("CCT-Tabellengenerierung: Lösung " + QRLFormat(k, "######0") +
                           "/1000000 wird berechnet ...");
        platform::doEvents();
        // The abort is polled once per 100 solves, after doEvents has let the user press the
        // button.
        if (FIXAbortSignal == -1) {
          FIXAbortSignal = 0;
          FIXErrCode = 90;
          text2("CCT-Tabellengenerierung: abgebrochen.");
          GLBAbortSeen = -1;
          notLoaded();
          return;
        }
        // The events may have run a command on store 23: write on only into
        // the table's own bounds.
        if (!tableShaped(table())) {
          FIXErrCode = 86;
          FIXErrNumber = platform::kFaultSubscript;
          FIXErrDescription = platform::faultDescription(platform::kFaultSubscript);
          notLoaded();
          return;
        }
      }
      // Every fifth column block the partial table is displayed, and the bar's maximum is restored
      // after the display.
      if (g1 % 5 == 0) {
        const double max = bar.max();
        int32_t s = kTableStore;
        hf.PICShoStore(s);
        bar.setMax(max);
      }
    }
    int32_t s = kTableStore;
    hf.PICShoStore(s);
    // A fault while writing becomes error code 59 through FIXTrapFault, and the check below
    // reports it.
    try {
      FIXMatWrite(RMHeader[kTableStore], table(), kCctFileName, &hf.Text2(), &bar);
    } catch (...) {
      FIXTrapFault(59);
    }
    if (FIXErrCode != 0) {
      text2(std::string("CCT-Tabelle in Datei QCTab100.fix schreiben. Fehlercode ") + std::to_string(FIXErrCode));
      notLoaded();
      return;
    }
    text2(std::string("CCT-Tabelle berechnet, in Bildspeicher 23 und in Fixbild ") + kCctFileName +
          " gespeichert: Fertig.");
    CCTTableLoaded = true;
  });
  // A code of 86 that survives the trapped body, from the shape check or a trapped fault, leaves
  // no usable table.
  if (FIXErrCode == 86) notLoaded();
}

void SUBCctLoad() {
  FIXErrCode = 0;
  HPTrapInRunGeneration([] {
    HFServices& hf = HFS();
    // A table already loaded with the tag and full bounds is kept, and no dialog is shown.
    if (CCTTableLoaded && tagged(RMHeader[kTableStore]) && table().xhi() > 100 && table().yhi() > 10100) {
      text2("CCT-Tabelle laden: Tabelle befindet sich bereits in Bildspeicher 23");
      return;
    }
    const std::string chosen = SUBDatOpenDialog("Position des CCT-Bildes QCTab100.fix", "*.fix|*.*");
    // The chosen file's header goes into a record of its own: store 23's
    // header changes only together with its pixels.
    FIXHeader probe;
    // A cancelled dialog leaves FIXErrCode set, so no header is read and the path continues to the
    // question box.
    if (FIXErrCode == 0) FIXHdrRead(probe, chosen);
    if (FIXErrCode != 0 || !tagged(probe)) {
      const std::string nl = "\r\n";
      const int answer = platform::MsgBox("Das CCT-Bild QCTab100.fix wurde nicht gefunden." + nl + nl +
                                              "(Hinweis: Es befindet sich meist auf der Installations-CD von Quorel)" +
                                              nl + nl + "Soll QCTab100.fix neu berechnet werden?" + nl + nl,
                                          platform::kMbYesNoCancel, "CCT-Tabelle erzeugen");
      // Only Yes starts the generation; No and Cancel end with store 23 unchanged.
      if (answer == platform::kIdYes) SUBCctGenerate();
      return;
    }
    // The table file of the chosen file's folder, by explicit path: the
    // current folder stays where it is.
    const std::string path = (std::filesystem::path(chosen).parent_path() / kCctFileName).string();
    // Only the occupied mark changes before the read; the header and pixels are replaced only
    // after a successful read.
    RMOccupied[kTableStore] = -1;
    FIXHeader hdr;
    ImageMatrix read;
    FIXMatRead(hdr, read, path, &hf.Text2(), &hf.ProgressBar1());
    if (FIXErrCode != 0) {
      text2("CCT-Tabelle aus Datei QCTab100.fix in Bildspeicher 23 geladen: Fehlercode " +
            std::to_string(FIXErrCode));
      notLoaded();
      return;
    }
    // The header and the moved array are set together, so store 23 never pairs a new header with
    // old pixels.
    RMHeader[kTableStore] = hdr;
    table() = std::move(read);
    int32_t s = kTableStore;
    hf.PICShoStore(s);
    text2("CCT-Tabelle aus Datei QCTab100.fix in Bildspeicher 23 geladen: Fertig.");
    CCTTableLoaded = true;
  });
  // A fault trapped during the load that leaves code 86 also clears the loaded flag.
  if (FIXErrCode == 86) notLoaded();
}

void SUBCctUnload() {
  CCTTableLoaded = false;
  RMOccupied[kTableStore] = 0;
  // Shrinks the store to a single element; together with the cleared note, both SUBCctCheckTable
  // and the shortcut in SUBCctLoad then fail.
  table().redim(1, 1, 1, 1, 1, 1);
  RMHeader[kTableStore].ComNote = "";
  text2("CCT-Tabelle entladen: Bildspeicher 23 gelöscht, entladen und freigegeben.");
}
