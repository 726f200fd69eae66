// The Filter menu: fixed linear filters (mean, Gauß, Schwarzbach/Meier,
// Laplace, linear gradients), the free filter from a kernel file, rank,
// segmentation, anti-aliasing and gradient filters. Every item issues one
// command of type UNI; the linear ones first write the elements of the filter
// kernel that their command reads, the rest of the kernel keeps its values.
//
// Kernels are written as one reads them, the northern row first; the filters
// count kernel row 1 as the southern one, so the rows go in upside down.
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "matlib/commands/QPSUBMAT.h"
#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"

namespace {

using Rows = std::initializer_list<std::initializer_list<float>>;

// A square or rectangular kernel, northern row first, each row west to east.
void kernel(Rows rows) {
  int32_t r = static_cast<int32_t>(rows.size());
  for (const auto& row : rows) {
    int32_t c = 1;
    for (float v : row) GLBFilterMatrix[r][c++] = v;
    --r;
  }
}

// A one-dimensional kernel of the cascaded filter: row 1.
void kernelRow(std::span<const float> row) {
  int32_t c = 1;
  for (float v : row) GLBFilterMatrix[1][c++] = v;
}
void kernelRow(std::initializer_list<float> row) { kernelRow(std::span<const float>(row.begin(), row.size())); }

void ones(int32_t rows, int32_t cols) {
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= cols; ++c) GLBFilterMatrix[r][c] = 1;
}

void fir(int32_t size, double gain, double offset = 0) {
  HFMenuSqueeze("FIR-Filter", "UNI", size, size, 0, 0, gain, offset);
}
void cascade(int32_t n, int32_t repetitions, double gain, const char* name = "FIR-Filter, kaskadiert") {
  HFMenuSqueeze(name, "UNI", n, 0, repetitions, 0, gain, 0);
}

void rank(int32_t n, const char* kind) { HFMenuSqueeze("Rangordnungsfilter", "UNI", n, 0, 0, 0, 0, 0, kind); }

// The window sizes of the minimum and maximum items, by Index within a block of ten.
constexpr int32_t kRankSizes[9] = {2, 3, 4, 5, 6, 7, 9, 17, 33};

constexpr float kBinomial17[17] = {1,    16,    120,   560,  1820, 4368, 8008, 11440, 12870,
                                                      11440, 8008, 4368, 1820, 560,  120,  16,   1};
constexpr float kSchwarzbach17[17] = {1,    -8,   0,    104, -4, -648, -512, 1576, 3078,
                                                         1576, -512, -648, -4,  104, 0,   -8,   1};

}  // namespace

// ---- mean ---------------------------------------------------------------------------------------------
void mnuMittel3m3_Click() {
  ones(3, 3);
  fir(3, 1.0 / 9);
}
void mnuMittel5m5_Click() {
  ones(5, 5);
  fir(5, 1.0 / 25);
}
void mnuMittel9m9_Click() {
  ones(9, 9);
  cascade(9, 1, 1.0 / 81);
}
void mnuMittel17m17_Click() {
  ones(1, 17);
  cascade(17, 1, 1.0 / 289);
}
void mnuMittel33m33_Click() {
  ones(1, 33);
  cascade(33, 1, 1.0 / 1089);
}

// ---- Gauß ---------------------------------------------------------------------------------------------
void mnuGauss_Click(int16_t Index) {
  switch (Index) {
    case 1:
      kernel({{1, 2, 1}, {2, 20, 2}, {1, 2, 1}});
      fir(3, 1.0 / 32);
      break;
    case 3:
      kernel({{1, 2, 1}, {2, 4, 2}, {1, 2, 1}});
      fir(3, 1.0 / 16);
      break;
    case 5:
      kernelRow({1, 4, 6, 4, 1});
      // The 5 x 5 item has always sent this spelling; the dispatcher keys on
      // the first 16 characters, so it reaches the cascaded filter all the same.
      cascade(5, 1, 1.0 / 256, "FIR-Filter, kaskasiert");
      break;
    case 9:
      kernelRow({1, 8, 28, 56, 70, 56, 28, 8, 1});
      cascade(9, 1, 1.0 / 65536);
      break;
    case 17:
      kernelRow(kBinomial17);
      cascade(17, 1, 1.0 / 4294967296.0);
      break;
    case 33:
      kernelRow(kBinomial17);
      cascade(17, 2, 1.0 / 4294967296.0);
      break;
    default: break;
  }
}

void mnuGaussLueckensensitiv_Click(int16_t Index) {
  if (Index != 3 && Index != 5 && Index != 9 && Index != 17 && Index != 33) return;
  int32_t n = Index;
  MatBinomialKernel(n, GLBGapFilterKernel);
  HFMenuSqueeze("FIR-Filter, lückensensitiv", "UNI", n, n, 0, 0, 1.0 / std::ldexp(1.0, 2 * n - 2), 0);
}

// ---- Schwarzbach/Meier ---------------------------------------------------------------------------------
void mnuSchwarzbach_Click(int16_t Index) {
  switch (Index) {
    case 5:
      kernel({{1, -2, -6, -2, 1}, {-2, 4, 12, 4, -2}, {-6, 12, 36, 12, -6}, {-2, 4, 12, 4, -2}, {1, -2, -6, -2, 1}});
      fir(5, 1.0 / 64);
      break;
    case 9:
      kernelRow({1, -4, -8, 20, 46, 20, -8, -4, 1});
      cascade(9, 1, 1.0 / 4096);
      break;
    case 17:
      kernelRow(kSchwarzbach17);
      cascade(17, 1, 1.0 / 16777216);
      break;
    case 33:
      kernelRow(kSchwarzbach17);
      cascade(17, 2, 1.0 / 16777216);
      break;
    default: break;
  }
}

// ---- high-passes and linear gradients: the offset puts the zero response at mid-grey ----------------------
void mnuLaplace3m3_Click() {
  kernel({{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}});
  fir(3, 0.25, 127.5);
}
void mnuLaplace5m5_Click() {
  kernel({{-1, -3, -4, -3, -1}, {-3, 0, 6, 0, -3}, {-4, 6, 20, 6, -4}, {-3, 0, 6, 0, -3}, {-1, -3, -4, -3, -1}});
  fir(5, 0.0625, 127.5);
}
void mnuLineargradientNWSO_Click() {
  kernel({{-2, -1, 0}, {-1, 0, 1}, {0, 1, 2}});
  fir(3, 0.25, 127.5);
}
void mnuLineargradientNS_Click() {
  kernel({{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}});
  fir(3, 0.25, 127.5);
}
void mnuLineargradientSWNO_Click() {
  kernel({{0, 1, 2}, {-1, 0, 1}, {-2, -1, 0}});
  fir(3, 0.25, 127.5);
}
void mnuLineargradientWO_Click() {
  kernel({{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}});
  fir(3, 0.25, 127.5);
}

// ---- free filter ---------------------------------------------------------------------------------------
// The file's matrix is a convolution kernel listed from its top row: its row
// r becomes kernel row r counted from the bottom and its columns are taken
// in reverse, which turns it by 180° into the correlation the filter computes.
void mnuFreieFilter_Click() {
  FIXErrCode = 0;
  const std::string path = SUBDatOpenDialog("Filter-Matrixdatei mit Impulsantwort", "Filtermatrizen|*.fir");
  if (FIXErrCode != 0) return;
  HFMenuSqueeze("MatRead", "NIL", 1, 0, 0, 0, 0, 0, path);
  if (FIXErrCode != 0) return;
  const MATSlot& slot = MATSlots[1];
  const MATMatrix& M = slot.Matrix;
  const int32_t R = M.rows(), C = M.cols();
  if (R > 33 || C > 33) {
    HFSStatus("Freier Filter abgebrochen: Impulsantwortgröße darf 33*33 nicht überschreiten.");
    return;
  }
  for (int32_t r = 1; r <= R; ++r)
    for (int32_t c = 1; c <= C; ++c) GLBFilterMatrix[r][C - c + 1] = static_cast<float>(M(r, c));
  HFMenuSqueeze("FIR-Filter", "UNI", C, R, 0, 0, slot.USER1, slot.USER2);
}

// ---- rank filters ------------------------------------------------------------------------------------------
void mnuMedianFilter_Click(int16_t Index) {
  switch (Index) {
    case 1: rank(3, "Median"); break;
    case 2: rank(5, "Median"); break;
    case 3: rank(9, "Median"); break;
    case 11: rank(3, "Median-Rounded"); break;
    case 12: rank(5, "Median-Rounded"); break;
    case 13: rank(9, "Median-Rounded"); break;
    default: break;
  }
}

void mnuRangordnungsfilter_Click(int16_t Index) {
  if (Index >= 10 && Index <= 18) rank(kRankSizes[Index - 10], "Minimum");
  if (Index >= 20 && Index <= 28) rank(kRankSizes[Index - 20], "Minimum-Rounded");
}

void mnuRangordnungsfilter2_Click(int16_t Index) {
  if (Index >= 30 && Index <= 38) rank(kRankSizes[Index - 30], "Maximum");
  if (Index >= 40 && Index <= 48) rank(kRankSizes[Index - 40], "Maximum-Rounded");
}

// ---- segmentation, image improvement, gradients ------------------------------------------------------------
void mnuSegmentierungsfilter_Click(int16_t Index) {
  switch (Index) {
    case 10: HFMenuSqueeze("Fadenerosion", "UNI"); break;
    case 20: HFMenuSqueeze("Fadenfilter", "UNI"); break;
    case 110: HFMenuSqueeze("Nachbarnzähler", "UNI", 8); break;
    case 120: HFMenuSqueeze("Nachbarnzähler", "UNI", 4); break;
    default: break;
  }
}

void mnuAntialiasing_Click(int16_t Index) {
  switch (Index) {
    case 10: HFMenuSqueeze("Staubfilter", "UNI"); break;
    case 20: HFMenuSqueeze("AntialiasingI", "UNI"); break;
    case 30: HFMenuSqueeze("AntialiasingII", "UNI"); break;
    default: break;
  }
}

void mnuGradient_Click(int16_t Index) {
  const char* kind = nullptr;
  switch (Index) {
    case 1: kind = "PUNKT"; break;
    case 2: kind = "PREWITT"; break;
    case 3: kind = "SOBEL"; break;
    case 11: kind = "DX"; break;
    case 12: kind = "DY"; break;
    default: return;
  }
  HFMenuSqueeze("Gradientenfilter", "UNI", 0, 0, 0, 0, 0, 0, kind);
}
