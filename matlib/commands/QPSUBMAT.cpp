// QPSUBMAT: matrix slots, matrix <-> image store, dump and the matrix commands.
#include "matlib/commands/QPSUBMAT.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"

namespace {

// Every function below that indexes the store tables by n calls this first. A store number below
// 0, or not below RMStoreCount, then becomes the subscript fault instead of an out-of-range index.
void requireStore(int32_t n) {
  if (n < 0 || n >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
}

// Largest number of rows and columns a dump shows.
constexpr int32_t kDumpLimit = 60;

}  // namespace

void MatFromRM(const ImageMatrix& arr, int32_t n, MATMatrix& M) {
  requireStore(n);
  const int32_t X = RMHeader[static_cast<size_t>(n)].ImgXXXX.lo;
  const int32_t Y = RMHeader[static_cast<size_t>(n)].ImgYYYY.lo;
  // The header decides the size; it must not promise more than the array holds.
  if (X < 1 || Y < 1 || !arr.contains(1, 1, 1) || !arr.contains(X, Y, 1))
    platform::raiseFault(platform::kFaultSubscript);
  // The copy fills a local matrix and moves it into M only after the last row, so M is replaced in
  // one step.
  MATMatrix R(Y, X);
  for (int32_t j = 1; j <= Y; ++j) {
    // Image rows are taken bottom-up. With Y = 3, matrix row 1 reads image row 3 and matrix row 3
    // reads image row 1. The offset 1 - xlo moves the pointer from the array's first column to
    // column 1, so the margin is skipped; for example, it moves 16 elements when xlo is -15.
    const float* px = arr.row(Y - j + 1, 1) + (1 - arr.xlo());
    double* r = R.row(j);
    for (int32_t i = 0; i < X; ++i) r[i] = static_cast<double>(px[i]);
  }
  M = std::move(R);
}

void MatToRM(const MATMatrix& M, ImageMatrix& arr, int32_t n, int16_t show) {
  requireStore(n);
  const int32_t R = M.rows(), C = M.cols();
  // The array first: when memory cannot hold it, store n stays as it was.
  arr.redimImage(C, R, 1, 0.0f);
  int32_t X = C, Y = R;
  uint8_t NoB = 1;
  FIXHeader& hdr = RMHeader[static_cast<size_t>(n)];
  FIXHdrInit(hdr, X, Y, NoB, 1, "SIN");
  hdr.RadMode = "MONO";
  // Store n is flagged with -1 in RMOccupied and named as built from a matrix, so it no longer
  // carries the name of a loaded file.
  RMOccupied[static_cast<size_t>(n)] = -1;
  RMFileName[static_cast<size_t>(n)] = "<Bild aus MAT-Matrix erzeugt>";
  for (int32_t j = 1; j <= R; ++j) {
    // This uses the same row flip and margin offset as MatFromRM, so MatToRM followed by MatFromRM
    // on one store gives the rows back in their original order.
    float* px = arr.row(R - j + 1, 1) + (1 - arr.xlo());
    const double* m = M.row(j);
    // Clamping to +-1E38 keeps each element inside the range of float, about 3.4E38, before the
    // narrowing cast.
    for (int32_t i = 0; i < C; ++i) px[i] = static_cast<float>(std::clamp(m[i], -1e38, 1e38));
  }
  // Only -1 shows the store; any other value just fills it.
  if (show == -1) {
    int32_t store = n;
    HFS().PICShoStore(store, false);
  }
}

std::string MatDumpCell(double v) {
  // Clamping to +-9.9E99 keeps the exponent at two digits, matching the "E+00" part of the
  // exponential format.
  v = std::clamp(v, -9.9e99, 9.9e99);
  const double a = std::fabs(v);
  // Zero always takes the fixed format. A nonzero value takes the exponential format when its size
  // is at most 1E-6, or when it is at or below -1000, or at or above 10000. So -999.5 and 9999
  // stay fixed, while -1000 and 12345 switch.
  const bool exponential = v != 0 && ((a > 0 && a <= 1e-6) || v <= -1000 || v >= 10000);
  // The point whatever the locale.
  std::string text = QRLFormat(v, exponential ? "0.00E+00" : "###0.00000000", '.');
  // A text shorter than 14 characters gets leading blanks, so a 10-character text gets four. A
  // longer text is kept whole and widens its column.
  if (text.size() < 14) text.insert(0, 14 - text.size(), ' ');
  return text;
}

void MatDump(const MATMatrix& M, const std::string& title) {
  // Only the first 60 rows and columns are formatted; the caption still gives the full size.
  const int32_t rows = std::min(M.rows(), kDumpLimit), cols = std::min(M.cols(), kDumpLimit);
  std::string text;
  for (int32_t j = 1; j <= rows; ++j) {
    for (int32_t k = 1; k <= cols; ++k) text += MatDumpCell(M(j, k));
    // Every row gets "  ..." when columns are cut. When rows are cut, a closing line puts a
    // 10-character "     ...  " under each shown column.
    if (M.cols() > kDumpLimit) text += "  ...";
    text += "\r\n";
  }
  if (M.rows() > kDumpLimit)
    for (int32_t k = 1; k <= cols; ++k) text += "     ...  ";
  HFServices& hf = HFS();
  hf.TextWindowUnload();
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowSetHelpPage("Matrizen");
  hf.TextWindowSetCaption(title + " (" + std::to_string(M.rows()) + "," + std::to_string(M.cols()) + ")");
  hf.TextWindowSetLocked(true);
  hf.TextWindowSetText(text);
  hf.TextWindowShow(true);
}

void SUBMatCommand(const std::string& name, int32_t number, const std::string& fileName) {
  // The code is cleared first, so the failure of an earlier command cannot reach FIXErrCode
  // through this one; the copy at the end happens on every path.
  MATErrCode = 0;
  MATSlot& s1 = MATSlots[1];
  MATSlot& s2 = MATSlots[2];
  MATSlot& s3 = MATSlots[3];
  if (name == "MatAdd") {
    MatAdd(s1.Matrix, s2.Matrix, s3.Matrix);
  } else if (name == "MatMul") {
    MatMul(s1.Matrix, s2.Matrix, s3.Matrix, &HFS().Text2(), &HFS().ProgressBar1());
  } else if (name == "MatInvers") {
    // OPTMatAriTyp 2 to 5 sets MATZidDigits to 40, 80, 160 or 320 before the inversion; every
    // other value sets 0.
    switch (OPTMatAriTyp) {
      case 2: MATZidDigits = 40; break;
      case 3: MATZidDigits = 80; break;
      case 4: MATZidDigits = 160; break;
      case 5: MATZidDigits = 320; break;
      default: MATZidDigits = 0; break;
    }
    MatInvers(s1.Matrix, s3.Matrix, &HFS().Text2(), &HFS().ProgressBar1());
  } else if (name == "MatDump") {
    MatDump(s1.Matrix, "Matrixdump der Datei \xC2\xBB" + fileName + "\xC2\xAB");
  } else if (name == "MatRead") {
    // A slot number outside 1..4 reads nothing and leaves the error code at 0.
    if (number >= 1 && number <= 4) {
      MATSlot& s = MATSlots[static_cast<size_t>(number)];
      MatRead(fileName, s.USERCOM, s.USER1, s.USER2, s.Matrix);
    }
  } else if (name == "MatWrite") {
    // Slot 3's own comment and numbers are not written.
    MatWrite(s3.Matrix, "QUOREL Matrixdatei", 1, 1, fileName);
  } else if (name == "MatFromRM") {
    // Both image transfers use store 0 and its array RMMat[0]. Slot 3 receives the image, slot 1
    // supplies it, and MatToRM shows store 0 afterwards.
    MatFromRM(RMMat[0], 0, s3.Matrix);
  } else if (name == "MatToRM") {
    MatToRM(s1.Matrix, RMMat[0], 0, -1);
  } else {
    // Names are compared whole and with case, so "matadd", or a name with trailing characters,
    // lands here.
    MATErrCode = 24;
  }
  FIXErrCode = MATErrCode;
}
