/*
 * Imports a text list of X Y Z points into store 0 as a regular height grid, and exports store 0
 * back as such a list. Each import reads the file once to collect the extremes in LSTStatistics
 * and the distinct X and Y values, shows the analysis box, asks the grid settings, builds an empty
 * model with buildModel and then places every point with Gridder. The direct import parses the
 * file twice; the memory-buffered import scales each point to three int32 held in vectors; the
 * file-buffered import keeps them in three block files in a private temporary folder. The buffered
 * imports share the scale factors LSTFactorXY and LSTFactorZ, and all parts report through
 * FIXErrCode. The statistics must be complete before buildModel, and buildModel must run before a
 * Gridder is made, since the Gridder reads store 0's header.
 */
#include "exchange/terrain/QPEXCLST.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

// Pairs of label and pattern separated by "|", shared by the open and the save dialog.
constexpr const char* kListFilter =
    "Listendateien *.xyz|*.xyz|Listendateien *.asc|*.asc|Listendateien *.dgm|*.dgm|Listendateien *.dem|*.dem|"
    "Listendateien *.lst|*.lst|Textdateien|*.txt";
// Both the largest read buffer of EXCLstLineReader and the text size at which the export writes
// out what it has gathered.
constexpr size_t kLstReadChunk = 1 << 20;
// EXCLstScale refuses a scaled value whose magnitude reaches this bound, so the rounded result
// always fits an int32.
constexpr double kRefuse = 2147000001.0;
// readMem grows its three vectors by this many points at a time, so a long list costs one resize
// per 250000 lines rather than one per line.
constexpr int32_t kGrowth = 250000;

void lstStatus(const std::string& text) { HFSStatus(text); }

// Nearest 32-bit integer, half to even; beyond the range the overflow.
int32_t round32(double v) {
  // An empty result, for a value outside the 32-bit range, becomes the overflow fault instead of a
  // wrapped number.
  const auto r = platform::toInt32(v);
  if (!r) platform::raiseFault(platform::kFaultOverflow);
  return *r;
}

using ListFile = EXCLstLineReader;

// ---- settings --------------------------------------------------------------

struct ImportSettings {
  double gridX = 100, gridY = 100;
  // 0 until askSettings first runs; that call resets the record to its defaults and marks it -1,
  // so later dialogs start from the last answers of the run.
  int16_t initialised = 0;
  // After the dialog, order is exactly 0 or 1; 1 swaps the two coordinates in buildModel and in
  // Gridder.
  double scale = 10000, rounding = 0, order = 1;
};
// One record per variant: 0 for the direct, 1 for the memory-buffered and 2 for the file-buffered
// import, each keeping its own answers.
ImportSettings g_settings[3];

// The dialog; false when cancelled (code 91).
bool askSettings(ImportSettings& s) {
  if (!s.initialised) {
    s = ImportSettings{};
    s.initialised = -1;
  }
  bool aborted = false;
  // The four fields are edited in place within the bounds shown; only one grid width is asked,
  // which is why gridY is copied from gridX afterwards.
  QRLDialogDouble4("Listen-Import", "Es wird immer im Naturmaß in Metern importiert", "Rasterweite in Metern", 0.001,
                   1000000, s.gridX, "Rand runden auf ...", 0, 1e12, s.rounding, "0=XYH (Math), 1=YXH (Gauß-Krüger)",
                   0, 1, s.order, "Kartenmaßstabszahl", 1, 1e8, s.scale, aborted);
  if (aborted) {
    FIXErrCode = 91;
    return false;
  }
  s.gridY = s.gridX;
  // The dialog gives order as a double: 0.7 becomes 1 (YXH), 0.3 becomes 0 (XYH).
  s.order = s.order >= 0.5 ? 1 : 0;
  return true;
}

// ---- analysis message ---------------------------------------------------------

void addStats(double x, double y, double z) {
  // Only the six extremes are updated here; the callers reset LSTStatistics before a pass and keep
  // Count themselves.
  LSTStatisticsRec& s = LSTStatistics;
  if (x < s.MinX) s.MinX = x;
  if (x > s.MaxX) s.MaxX = x;
  if (y < s.MinY) s.MinY = y;
  if (y > s.MaxY) s.MaxY = y;
  if (z < s.MinZ) s.MinZ = z;
  if (z > s.MaxZ) s.MaxZ = z;
}

// The analysis box; false (code 90) on Cancel.
bool showAnalysis(const std::string& first, const std::string& last, const std::string& title) {
  const LSTStatisticsRec& s = LSTStatistics;
  // The bounding-box area per point, square-rooted, is the spacing of an even grid: 1000 points
  // over 100 m by 100 m give sqrt(10000 / 1000) ≈ 3.16 m. Both callers make sure Count is not 0
  // before this runs.
  const double area = (s.MaxY - s.MinY) * (s.MaxX - s.MinX);
  const double mean = std::sqrt(area / s.Count);
  const std::string nl = "\r\n";
  // One tab-separated row of the box: label, the value formatted by the pattern, then CRLF.
  auto line = [&](const char* label, double v, const char* pattern) {
    return std::string(label) + "\t" + QRLFormat(v, pattern) + nl;
  };
  const char* xy = "0000000.0000 m";
  const char* zp = "  00000.0000 m";
  std::string msg = first + nl + nl;
  msg += "Insgesamt Punkte ausgewertet \t" + QRLFormat(s.Count, "########0") + nl + nl;
  msg += line("Maximum-X     ", s.MaxX, xy) + line("Minimum-X     ", s.MinX, xy) +
         line("X-Differenz   ", s.MaxX - s.MinX, xy) + nl;
  msg += line("Maximum-Y     ", s.MaxY, xy) + line("Minimum-Y     ", s.MinY, xy) +
         line("Y-Differenz   ", s.MaxY - s.MinY, xy) + nl;
  msg += line("Maximum-Z(H)  ", s.MaxZ, zp) + line("Minimum-Z(H)  ", s.MinZ, zp) +
         line("Z(H)-Differenz", s.MaxZ - s.MinZ, zp) + nl;
  msg += line("Fläche        ", area, "      0.0000 m²") + line("ø Punktabstand", mean, "      0.0000 m") + nl;
  msg += last + nl;
  // Cancel sets code 90 so that the caller stops before the settings dialog and the model build.
  if (platform::MsgBox(msg, platform::kMbOKCancel, title) == platform::kIdCancel) {
    FIXErrCode = 90;
    return false;
  }
  return true;
}

// ---- grid offsets ----------------------------------------------------------------

// The distinct values of one coordinate of a list, kept up to as many as an
// image may have columns. A list whose points sit on a grid has one value per
// column (or row), so once the dialog has fixed the grid width they tell
// whether every point lies the same distance off the multiples of it: cell
// centres, as other programs write them, lie half a cell off.
class AxisValues {
 public:
  void add(double v) {
    // Once many_ is set, collection has ended for good. A value equal to the previous one returns
    // without hashing, which saves work on lists where the same coordinate repeats line after
    // line.
    if (many_ || (v == last_ && count_ > 0)) return;
    // NaN marks a free slot and so cannot be stored, and an infinity has no offset: either ends
    // the collection, and gridOffset then gives none.
    if (!std::isfinite(v)) return giveUp();
    // -0 and +0 have different bits; turning -0 into +0 keeps the bitwise lookup from storing zero
    // twice.
    if (v == 0) v = 0;  // one zero, whatever its sign
    last_ = v;
    // The table is allocated at the first value and always has a power-of-two size (1024, then
    // doubled), which the mask relies on.
    if (slots_.empty()) slots_.assign(1024, kFree);
    const size_t mask = slots_.size() - 1;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Linear probing on the bit pattern: an equal value already present ends the call; the first
    // free slot takes the value.
    for (size_t i = hash(bits) & mask;; i = (i + 1) & mask) {
      uint64_t have;
      std::memcpy(&have, &slots_[i], 8);
      if (have == bits) return;
      if (have == kFreeBits) {
        slots_[i] = v;
        break;
      }
    }
    // More distinct values than an image may have columns cannot be one value per column, so the
    // table is dropped.
    if (++count_ > static_cast<size_t>(FIXMAXCOREX)) return giveUp();
    // The table is kept at most half full, so the probing loop always meets a free slot.
    if (2 * count_ > slots_.size()) grow();
  }

  // The offset in (0, g) from the multiples of g that every value shares,
  // when the offsets lie within `spread` of each other on the circle of
  // length g; their middle is taken. None when they do not, when the offset
  // is 0 (to within a millionth of g), or when there are more values than
  // an image has columns.
  std::optional<double> gridOffset(double g, double spread) const {
    if (many_ || count_ == 0) return std::nullopt;
    std::vector<double> o;
    o.reserve(count_);
    for (double v : slots_) {
      if (std::isnan(v)) continue;
      // r is v modulo g in [0, g); the two corrections catch floor rounding near multiples. With g
      // = 100: v = 250 gives 50, and v = -50 gives floor(-0.5) = -1, so -50 + 100 = 50.
      double r = v - std::floor(v / g) * g;
      if (r < 0) r += g;
      if (r >= g) r -= g;
      o.push_back(r);
    }
    std::sort(o.begin(), o.end());
    // The offsets cover the circle but for its largest gap.
    double gap = o.front() + g - o.back(), start = o.front();
    for (size_t i = 1; i < o.size(); ++i)
      if (o[i] - o[i - 1] > gap) {
        gap = o[i] - o[i - 1];
        start = o[i];
      }
    // g = 100 with offsets 49.9 and 50.1: the wrap gap is 99.8, the inner gap 0.2, so width 0.2,
    // start 49.9 and middle 50.0. Offsets 0.1 and 99.9 instead give start 99.9 and middle 100,
    // which wraps to 0 and is refused below.
    const double width = g - gap;
    // A spread wider than allowed, or one covering half the circle or more, has no shared offset.
    if (width > spread || width >= g / 2) return std::nullopt;
    double mid = start + width / 2;
    if (mid >= g) mid -= g;
    // An offset of nearly 0 means plain multiples, which buildModel handles without an offset.
    if (mid < 1e-6 * g || g - mid < 1e-6 * g) return std::nullopt;
    return mid;
  }

 private:
  static constexpr double kFree = std::numeric_limits<double>::quiet_NaN();
  static constexpr uint64_t kFreeBits = 0x7ff8000000000000ull;
  // Coordinates with few significant bits differ only in their high bits:
  // every bit is mixed into the low ones.
  static size_t hash(uint64_t b) {
    b ^= b >> 30;
    b *= 0xbf58476d1ce4e5b9ull;
    b ^= b >> 27;
    b *= 0x94d049bb133111ebull;
    return static_cast<size_t>(b ^ (b >> 31));
  }
  // Frees the table; many_ stays set, so later add calls return at once and gridOffset gives none.
  void giveUp() {
    many_ = true;
    std::vector<double>().swap(slots_);
  }
  // Doubles the table and reinserts every stored value; free slots are found with isnan here,
  // since no value can meet an equal one during reinsertion.
  void grow() {
    std::vector<double> old(slots_.size() * 2, kFree);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (double v : old) {
      if (std::isnan(v)) continue;
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      size_t i = hash(bits) & mask;
      while (!std::isnan(slots_[i])) i = (i + 1) & mask;
      slots_[i] = v;
    }
  }

  // Open-addressed table of distinct values with NaN in free slots; empty before the first add and
  // after giveUp.
  std::vector<double> slots_;
  size_t count_ = 0;
  // The previous value added, for the repeat shortcut; count_ > 0 keeps its start value from
  // matching.
  double last_ = 0;
  bool many_ = false;
};

// ---- geometry -------------------------------------------------------------------

// Builds store 0 from the statistics and the settings: header, name and a
// pixel array of -9999. snapDown selects the buffered imports' rule. When all
// points of an axis lie the same offset off the multiples of the grid width
// (to within `spread`), the nodes of that axis are that offset plus multiples
// of it; otherwise they are the multiples themselves.
void buildModel(const ImportSettings& s, bool snapDown, const std::string& name, const AxisValues& xs,
                const AxisValues& ys, double spread) {
  const LSTStatisticsRec& st = LSTStatistics;
  double minX = st.MinX, maxX = st.MaxX, minY = st.MinY, maxY = st.MaxY;
  const double g = s.gridX;
  // A millionth of g is added to the tolerance so that values equal up to the rounding of the
  // modulo count as one offset; the direct import passes spread 0, so for it only that rounding
  // tolerance applies.
  const std::optional<double> offX = xs.gridOffset(g, spread + 1e-6 * g), offY = ys.gridOffset(g, spread + 1e-6 * g);
  // The border rounding is a 16-bit whole number.
  const double rr = platform::roundHalfEven(s.rounding);
  if (!(rr <= 32767)) platform::raiseFault(platform::kFaultOverflow);
  const int32_t r = static_cast<int32_t>(rr);
  // The extent is widened by r and cut to a multiple of r by integer division. With r = 10: minX
  // 123 gives 113 / 10 × 10 = 110, and maxX 187 gives 197 / 10 × 10 = 190.
  if (r > 0) {
    minX = static_cast<double>(round32(minX - r) / r) * r;
    minY = static_cast<double>(round32(minY - r) / r) * r;
    maxX = static_cast<double>(round32(maxX + r) / r) * r;
    maxY = static_cast<double>(round32(maxY + r) / r) * r;
  }
  // With an offset, the nearest node offset + k·g; without one, the nearest multiple of g for the
  // direct import, or the multiple at or below v for the buffered ones. With g = 100 and v = 360:
  // 400 direct, 300 buffered, and with offset 50, round(3.1) × 100 + 50 = 350.
  auto snap = [&](double v, const std::optional<double>& off) {
    if (off) return static_cast<double>(round32((v - *off) / g)) * g + *off;
    if (!snapDown) return static_cast<double>(round32(v / g)) * g;
    const double f = std::floor(v / g);
    // The floor gets the same 32-bit range limit that round32 applies to the other two cases.
    if (!(std::fabs(f) < 2147483648.0)) platform::raiseFault(platform::kFaultOverflow);
    return f * g;
  };
  minX = snap(minX, offX);
  minY = snap(minY, offY);
  maxX = snap(maxX, offX);
  maxY = snap(maxY, offY);
  // Nodes from the lowest to the highest inclusive, so one more than the spans: span 1000 with g
  // 100 gives 11. Snapped ends give whole multiples, which is why rounding is used whenever nodes
  // lie on an offset.
  auto count = [&](double span, bool onNodes) -> int64_t {
    const double q = span / g;
    if (!snapDown || onNodes) return static_cast<int64_t>(round32(q)) + 1;
    const double f = std::floor(q);
    if (!(std::fabs(f) < 2147483648.0)) platform::raiseFault(platform::kFaultOverflow);
    return static_cast<int64_t>(f) + 1;
  };
  // C counts the nodes along the list's first coordinate and R along its second, before any swap.
  int64_t C = count(maxX - minX, offX.has_value()), R = count(maxY - minY, offY.has_value());
  // Larger than an image may be: refused before anything changes.
  if (C < 1 || R < 1 || C > FIXMAXCOREX || R > FIXMAXCOREX) platform::raiseFault(platform::kFaultOverflow);
  double swx = minX, swy = minY;
  // The north-east corner is the last node, not the largest coordinate, so the header and the node
  // counts agree.
  double nex = static_cast<double>(C - 1) * g + minX, ney = static_cast<double>(R - 1) * g + minY;
  // In YXH order the list's second coordinate becomes the image's X axis: counts and both corners
  // are swapped here, and Gridder swaps each point the same way.
  if (s.order == 1) {
    std::swap(C, R);
    std::swap(swx, swy);
    std::swap(nex, ney);
  }
  FIXHeader h;
  int32_t c32 = static_cast<int32_t>(C), r32 = static_cast<int32_t>(R);
  uint8_t bands = 1;
  FIXHdrInit(h, c32, r32, bands, 1, "FIXPOINT");
  // A header that FIXHdrInit refuses stops the build with the overflow fault before store 0 is
  // touched.
  if (FIXErrCode != 0) platform::raiseFault(platform::kFaultOverflow);
  h.GeoNUni = "M";
  h.GeoScaX = h.GeoScaY = fixToCur(s.scale);
  // The white and black levels take the lowest and highest height of the analysis.
  h.RadWLev = fixToCur(st.MinZ);
  h.RadBLev = fixToCur(st.MaxZ);
  h.GeoSWPX = fixToCur(swx);
  h.GeoSWPY = fixToCur(swy);
  h.GeoNEPX = fixToCur(nex);
  h.GeoNEPY = fixToCur(ney);
  ImageMatrix& m = RMMat[0];
  // The room for the image plus a 16-pixel margin on each side is checked before store 0's header,
  // occupation and name are replaced.
  if (!m.fitsMemory(-15, c32 + 16, -15, r32 + 16, 1, 1)) platform::raiseFault(platform::kFaultOutOfMemory);
  RMHeader[0] = h;
  RMOccupied[0] = -1;
  RMFileName[0] = name;
  const float empty = -9999.0f;
  // Every pixel starts at -9999, the value that pixels without a point keep.
  FIXMatClear(RMHeader[0], m, FixBandValues(&empty, 1), &HFS().Text2(), &HFS().ProgressBar1());
  if (FIXErrCode != 0) platform::raiseFault(platform::kFaultOutOfMemory);
}

// Places one point into store 0's band 1 (the last point of a pixel wins).
class Gridder {
 public:
  // Reads the column and row counts from store 0's header, so buildModel must have run first; the
  // references stay bound to store 0.
  Gridder(bool yxh) : h_(RMHeader[0]), m_(RMMat[0]), yxh_(yxh) {
    C_ = h_.ImgXXXX.lo;
    R_ = h_.ImgYYYY.lo;
  }
  void put(double x, double y, double z) {
    double px = 0, py = 0;
    if (yxh_) FIXCoordGeo2Img(h_, y, x, px, py);
    else FIXCoordGeo2Img(h_, x, y, px, py);
    // In YXH order a tiny bias lifts an exact half before half-to-even rounding, so 2.5 goes to 3
    // instead of 2; XYH keeps pure half-to-even.
    const double bias = yxh_ ? 0.0000001 : 0.0;
    const double cx = platform::roundHalfEven(px + bias), cy = platform::roundHalfEven(py + bias);
    // Positions outside 1 .. size + 15 are dropped without notice; the margin reached above the
    // image lies within what buildModel checked with fitsMemory.
    if (!(cx >= 1 && cx < C_ + 16 && cy >= 1 && cy < R_ + 16)) return;
    const int64_t col = static_cast<int64_t>(cx), row = static_cast<int64_t>(cy);
    // Band 1, with the column taken relative to the matrix's first column xlo; a later point on
    // the same pixel overwrites an earlier one.
    m_.row(row, 1)[col - m_.xlo()] = static_cast<float>(z);
  }

 private:
  const FIXHeader& h_;
  ImageMatrix& m_;
  bool yxh_;
  int64_t C_ = 0, R_ = 0;
};

// ---- the direct import -------------------------------------------------------------

void importDirect(const std::string& path) {
  std::string line;
  double x, y, z;
  // Pass 1 reads every line, counting the parsed points and collecting extremes and distinct
  // coordinates; the file is then opened again for placement.
  LSTStatistics = LSTStatisticsRec{};
  AxisValues xs, ys;
  {
    ListFile f(path);
    int64_t lines = 0;
    while (f.remaining() > 7 && f.readLine(line)) {
      ++lines;
      // Lines with fewer than three words are skipped and not counted.
      if (EXCLstParseLine(line, x, y, z) == 0) {
        LSTStatistics.Count += 1;
        addStats(x, y, z);
        xs.add(x);
        ys.add(y);
      }
      if (lines % 10000 == 0)
        lstStatus("Listenimport/Analysieren (Pass 1): Zugriff " + std::to_string(lines) + ", Pixel " +
               QRLFormat(LSTStatistics.Count, "#####0") + " gelesen ...");
    }
  }
  // No point: the mean distance has nothing to divide by.
  if (LSTStatistics.Count == 0) platform::raiseFault(platform::kFaultDivisionByZero);
  if (!showAnalysis("Listenanalyse - fertig:", "Jetzt kann importiert werden ...", "Listen-Import/Analysieren"))
    return;
  ImportSettings& s = g_settings[0];
  if (!askSettings(s)) return;
  // Nearest-multiple snapping and no spread beyond the rounding tolerance.
  buildModel(s, false, "<Aus Lst importiert>", xs, ys, 0);
  const bool yxh = s.order == 1;
  Gridder grid(yxh);
  ListFile f(path);
  int64_t points = 0;
  const int64_t every = yxh ? 1000 : 10000;
  while (f.remaining() > 7 && f.readLine(line)) {
    // The same parse as pass 1, so exactly the counted lines are placed.
    if (EXCLstParseLine(line, x, y, z) != 0) continue;
    grid.put(x, y, z);
    if (++points % every == 0) {
      lstStatus("Listenimport/Lesen (Pass 4), Pixel " + QRLFormat(static_cast<double>(points), "#####0") +
             " gelesen ...");
      platform::doEvents();
    }
  }
  // The run ends with code 0 once every point has been placed.
  FIXErrCode = 0;
  lstStatus("Listen-Import: Fertig.");
}

// ---- the memory-buffered import ----------------------------------------------------

// The plain decimal leading number of a word; 0 when there is none.
double plainNumber(std::string_view w) {
  size_t i = 0;
  const size_t n = w.size();
  bool negative = false;
  // A sign is taken only in front; a word like "-" alone has no digits and reads 0.
  if (i < n && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  while (i < n && w[i] >= '0' && w[i] <= '9') ++i, ++digits;
  if (i < n && w[i] == '.') {
    ++i;
    while (i < n && w[i] >= '0' && w[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  size_t end = i;
  bool dExp = false;
  // An exponent counts only when a digit follows the letter and its optional sign: "1E" reads 1,
  // "1E3" and "1D3" read 1000.
  if (i < n && (w[i] == 'E' || w[i] == 'e' || w[i] == 'D' || w[i] == 'd')) {
    size_t j = i + 1;
    if (j < n && (w[j] == '+' || w[j] == '-')) ++j;
    if (j < n && w[j] >= '0' && w[j] <= '9') {
      while (j < n && w[j] >= '0' && w[j] <= '9') ++j;
      dExp = w[i] == 'D' || w[i] == 'd';
      end = j;
    }
  }
  // Characters after the number are ignored, so "12abc" reads 12.
  const std::string_view body = w.substr(start, end - start);
  double v = 0;
  std::from_chars_result res{};
  // The plain case parses in place; a D exponent or a leading point needs a changed copy, since
  // from_chars accepts neither.
  if (!dExp && body[0] != '.') {
    res = std::from_chars(body.data(), body.data() + body.size(), v);
  } else {
    std::string text(body);
    for (char& c : text)
      if (c == 'D' || c == 'd') c = 'e';
    // from_chars wants a digit before the point
    if (text[0] == '.') text.insert(text.begin(), '0');
    res = std::from_chars(text.data(), text.data() + text.size(), v);
    // On overflow or underflow strtod gives HUGE_VAL or a value near zero, where from_chars leaves
    // v unchanged.
    if (res.ec == std::errc::result_out_of_range) v = std::strtod(text.c_str(), nullptr);
  }
  if (res.ec == std::errc::result_out_of_range) {
    if (!dExp && body[0] != '.') v = std::strtod(std::string(body).c_str(), nullptr);
  } else if (res.ec != std::errc()) {
    // Any other from_chars error reads 0.
    v = 0;
  }
  return negative ? -v : v;
}

struct MemBuffer {
  // Scaled integer coordinates; index 0 is unused, and point k sits at index k for k = 1 .. count.
  std::vector<int32_t> x, y, z;
};

// Reads all points into the buffer; code 32 when a point was refused.
int64_t readMem(const std::string& path, MemBuffer& b) {
  FIXErrCode = 0;
  b.x.assign(1, 0);
  b.y.assign(1, 0);
  b.z.assign(1, 0);
  ListFile f(path);
  HFS().ProgressBar1().setMax(platform::roundHalfEven(static_cast<double>(f.length()) / 32.0) / 20.0);
  std::string line;
  int64_t count = 0;
  double x, y, z;
  while (f.readLine(line)) {
    ++count;
    // When the next index lies past the end, all three vectors grow by kGrowth: at size 1 the
    // first line makes them 250001 long, indices 0 .. 250000.
    if (count >= static_cast<int64_t>(b.x.size())) {
      const size_t upper = b.x.size() - 1 + kGrowth;
      try {
        b.x.resize(upper + 1);
        b.y.resize(upper + 1);
        b.z.resize(upper + 1);
      } catch (const std::bad_alloc&) {
        platform::raiseFault(platform::kFaultOutOfMemory);
      }
      lstStatus("Speichergepufferter Listenimport: Redimensionierung auf " + std::to_string(upper));
      // Three int32 per point, so upper × 12 bytes, shown in megabytes.
      HFS().Text1().setText("BUFFER SIZE " + QRLFormat(static_cast<double>(upper) * 12 / 1000000, "####") +
                            " MBYTE");
    }
    int32_t ix, iy, iz;
    // A line that does not split into three words gives no point; a scaled value out of range
    // gives none either and also sets code 32, after which reading goes on.
    bool ok = EXCLstParseBuffered(line, x, y, z);
    if (ok) {
      ok = EXCLstScale(x, LSTFactorXY, ix) && EXCLstScale(y, LSTFactorXY, iy) && EXCLstScale(z, LSTFactorZ, iz);
      if (!ok) FIXErrCode = 32;
    }
    if (ok) {
      const auto k = static_cast<size_t>(count);
      b.x[k] = ix;
      b.y[k] = iy;
      b.z[k] = iz;
    } else {
      // The index is given back, so the next parsed point takes this slot.
      --count;
    }
    // Every 1000 stored points DIPBasProgress may report an abort; reading then stops and keeps
    // the points so far.
    if (count > 0 && count % 1000 == 0 &&
        DIPBasProgress(static_cast<int32_t>(count), "Speichergepufferter Listenimport/Lesen (Pass 2)") != 0)
      break;
  }
  return count;
}

// A number in plain notation, a leading blank when not negative.
std::string plainText(double v, bool lead) {
  char buf[64];
  // Fixed notation with the shortest digits that read back to v, never an exponent: 0.5 gives
  // "0.5", 2147000000 gives "2147000000".
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  return (lead && v >= 0 ? " " : "") + s;
}

// The texts of one buffered variant.
struct BufferedTexts {
  const char* name;       // "Speichergepufferter Listenimport"
  const char* dashName;   // "Speichergepufferter Listen-Import"
  const char* refusal;    // start of the refusal message
  const char* analysed;   // status after the analysis pass, or nullptr
};
// No analysed text: the memory variant shows no status after its analysis pass.
constexpr BufferedTexts kMemTexts{"Speichergepufferter Listenimport", "Speichergepufferter Listen-Import",
                                  "Punkte nicht verwertbar. Koordinatenbeträge müssen kleiner sein, als ", nullptr};
constexpr BufferedTexts kFileTexts{"Dateigepufferter Listenimport", "Dateigepufferter Listen-Import",
                                   "Punkte (teilweise?) nicht verwertbar. Koordinatenbeträge müssen kleiner sein, als ",
                                   "Dateigepufferter Listenimport/Analysieren ..."};

// Analysis, boxes, dialog and build of a buffered import once the points are
// read. forEach(f) calls f(k, x, y, z) for the scaled points in order and
// returns false on an operator abort (f returns false to stop).
template <class ForEach>
void buildBuffered(const BufferedTexts& t, const std::string& path, int64_t count, int16_t readCode,
                   ImportSettings& s, ForEach forEach) {
  // The buffers hold each value times its factor; dividing gives it back, so a stored 1234567 with
  // factor 10 is 123456.7. The factors are read once here and must be those the points were scaled
  // with.
  const double fxy = LSTFactorXY, fz = LSTFactorZ;
  // The count comes from the reader, since the analysis pass does not count; with 0 points the
  // pass below does nothing.
  LSTStatistics.Count = static_cast<double>(count);
  int64_t seen = 0;
  AxisValues xs, ys;
  // Pass 3 calls forEach with false; the memory variant ignores the flag, and the file variant
  // uses it to choose its status texts.
  forEach([&](int32_t x, int32_t y, int32_t z) {
    addStats(x / fxy, y / fxy, z / fz);
    xs.add(x / fxy);
    ys.add(y / fxy);
    if (++seen % 10000 == 0)
      lstStatus(std::string(t.name) + "/Analysieren (Pass 3): Pixel " + QRLFormat(static_cast<double>(seen), "#####0") +
             " gelesen ...");
    return true;
  }, false);
  if (t.analysed) lstStatus(t.analysed);
  // With no point, the message names the largest usable magnitudes (2147000000 over each factor)
  // when the reader stopped with code 32, otherwise it reports an empty list; the reader's code
  // stays as the result.
  if (count == 0) {
    const std::string text = readCode == 32 ? t.refusal + plainText(2147000000.0 / fxy, true) + ", Höhenbeträge <" +
                                                  plainText(2147000000.0 / fz, true) +
                                                  ". Es wird der direkte Import empfohlen. Abbruch."
                                            : "Es wurden keine Punkte gefunden. Abbruch";
    platform::MsgBox(text, platform::kMbOK, t.name);
    FIXErrCode = readCode;
    return;
  }
  if (!showAnalysis("Schnelle Listenanalyse - fertig:", "Jetzt kann schnell importiert werden ...",
                    std::string(t.dashName) + "/Analysieren (Pass 3)"))
    return;
  if (!askSettings(s)) return;
  // Points are kept to a step of 1 / LSTFactorXY: offsets within one step
  // of each other count as one.
  buildModel(s, true, "<Aus Liste XYZ " + path + " importiert>", xs, ys, 1.0 / fxy);
  Gridder grid(s.order == 1);
  HFS().ProgressBar1().setMax(static_cast<double>(count) / 20.0);
  const std::string title = std::string(t.name) + "/Modellaufbau (Pass 4)";
  int64_t k = 0;
  // After an abort reported by DIPBasProgress, the callback returns false; forEach passes that
  // back as done = false, which sets code 90.
  const bool done = forEach([&](int32_t x, int32_t y, int32_t z) {
    grid.put(x / fxy, y / fxy, z / fz);
    return !(++k % 1000 == 0 && DIPBasProgress(static_cast<int32_t>(k), title) != 0);
  }, true);
  if (!done) {
    FIXErrCode = 90;
    return;
  }
  FIXErrCode = 0;
  lstStatus(std::string(t.dashName) + ": Fertig.");
}

void importMem(const std::string& path) {
  LSTStatistics = LSTStatisticsRec{};
  lstStatus("Speichergepufferter Listenimport: Datei lesen ...");
  MemBuffer b;
  const int64_t count = readMem(path, b);
  // Only 0 and 32 go on; 32, some points refused, keeps the points read and is handed on as
  // readCode.
  if (FIXErrCode != 0 && FIXErrCode != 32) return;
  const int16_t readCode = FIXErrCode;
  if (GLBTestGeneration) platform::MsgBox(std::to_string(count) + " Punkte importiert");
  // Walks indices 1 .. count in read order; the flag is not needed here.
  buildBuffered(kMemTexts, path, count, readCode, g_settings[1], [&](auto&& f, bool) {
    for (int64_t k = 1; k <= count; ++k) {
      const auto i = static_cast<size_t>(k);
      if (!f(b.x[i], b.y[i], b.z[i])) return false;
    }
    return true;
  });
}

// ---- the file-buffered import -----------------------------------------------------

void writeBlock(const LSTTmpFiles& files, const std::vector<int32_t>* buf, int64_t block, int32_t perBlock) {
  // Each file holds one axis, and block b starts at byte b × perBlock × 4: with perBlock 1000000,
  // block 2 starts at byte 8000000.
  const int64_t off = block * perBlock * 4;
  for (int q = 0; q < 3; ++q) fixio::writeAt(files.fd[q], buf[q].data(), static_cast<size_t>(perBlock) * 4, off);
}

void readBlock(const LSTTmpFiles& files, std::vector<int32_t>* buf, int64_t block, int32_t perBlock) {
  const int64_t off = block * perBlock * 4;
  for (int q = 0; q < 3; ++q) {
    const size_t want = static_cast<size_t>(perBlock) * 4;
    // A short read means the file ends inside the block and raises the input-past-end fault.
    if (fixio::readAt(files.fd[q], buf[q].data(), want, off) != want)
      platform::raiseFault(platform::kFaultInputPastEnd);
  }
}

void lstImportFile(const std::string& path, int32_t perBlock, int32_t blocks) {
  LSTStatistics = LSTStatisticsRec{};
  LSTTmpFiles files;
  // The files go on every way out, a fault included.
  struct Remover {
    LSTTmpFiles& f;
    ~Remover() { EXCLstTmpFilesRemove(f); }
  } remover{files};
  lstStatus("Dateigepufferter Listenimport: Datei lesen ...");
  // Each file is reserved for blocks × perBlock values of 4 bytes: the defaults 1000000 × 200 give
  // 800000000 bytes.
  const int64_t count = EXCLstReadFile(path, files, perBlock, int64_t{perBlock} * blocks * 4, blocks);
  if (FIXErrCode != 0 && FIXErrCode != 32) return;
  const int16_t readCode = FIXErrCode;
  if (GLBTestGeneration) platform::MsgBox(std::to_string(count) + " Punkte importiert");
  std::vector<int32_t> buf[3];
  for (auto& b : buf) b.resize(static_cast<size_t>(perBlock));
  // Only blocks that received points are read, ceil(count / perBlock) capped at blocks: count
  // 2500000 with perBlock 1000000 gives 3.
  const int64_t toRead = std::min<int64_t>(count > 0 ? (count - 1) / perBlock + 1 : 0, blocks);
  int64_t slots = 0;
  buildBuffered(kFileTexts, path, count, readCode, g_settings[2], [&](auto&& f, bool building) {
    for (int64_t blk = 0; blk < toRead; ++blk) {
      readBlock(files, buf, blk, perBlock);
      for (int32_t i = 0; i < perBlock; ++i) {
        // During analysis every 100000 slots, empty ones included, are shown as RECORD.
        if (!building && ++slots % 100000 == 0) HFS().Text1().setText("RECORD " + plainText(double(slots), true));
        const int32_t x = buf[0][static_cast<size_t>(i)], y = buf[1][static_cast<size_t>(i)],
                      z = buf[2][static_cast<size_t>(i)];
        // Blocks are read whole; slots never filled still hold kLstEmptySlot and are skipped,
        // which covers the tail of the last block.
        if (x == kLstEmptySlot || y == kLstEmptySlot || z == kLstEmptySlot) continue;
        if (!f(x, y, z)) return false;
      }
      if (building) HFS().Text1().setText("BLOCK " + std::to_string(blk + 1) + " (MAX " + std::to_string(blocks) + ")");
    }
    return true;
  });
  HFS().Text1().setText("");
  if (FIXErrCode == 0) lstStatus("Dateigepufferter Listen-Import: Fertig.");
}

// ---- export ----------------------------------------------------------------------

void lstExportFile(const std::string& path, char sep, int32_t dXY, int32_t dZ) {
  HPSetErrorSubtext("Fehler bei Listen-Export");
  const FIXHeader& h = RMHeader[0];
  const ImageMatrix& m = RMMat[0];
  const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  // Store 0 must have at least one pixel and its matrix must hold both corners of band 1;
  // otherwise the subscript fault is raised before any file is touched.
  if (X < 1 || Y < 1 || !m.contains(1, 1, 1) || !m.contains(X, Y, 1)) platform::raiseFault(platform::kFaultSubscript);
  struct stat old {};
  // The permission bits of a file being replaced are copied onto the new one.
  const bool existed = ::stat(path.c_str(), &old) == 0;
  // Output goes to a replacement file that takes the path only at commit, so an abort leaves an
  // existing file as it was.
  fixio::ReplaceFile file(path);
  if (existed) ::fchmod(file.fd(), old.st_mode & 07777);
  int64_t offset = 0;
  std::string out;
  out.reserve(kLstReadChunk + 4096);
  auto flush = [&]() {
    fixio::writeAt(file.fd(), out.data(), out.size(), offset);
    offset += static_cast<int64_t>(out.size());
    out.clear();
  };
  HFS().ProgressBar1().setMax(static_cast<double>(X) / 20.0);
  // The Y text depends only on the row and is formatted once per row; the X text once per column.
  std::vector<std::string> ys(static_cast<size_t>(Y));
  for (int32_t y = 1; y <= Y; ++y) {
    double gx = 0, gy = 0;
    FIXCoordImg2Geo(h, 1, y, gx, gy);
    ys[static_cast<size_t>(y - 1)] = EXCLstFormatNumber(gy, dXY, false);
  }
  // Lines run column by column, each over all rows: 2 columns and 3 rows give (1,1) (1,2) (1,3)
  // (2,1) (2,2) (2,3).
  for (int32_t x = 1; x <= X; ++x) {
    double gx = 0, gy = 0;
    FIXCoordImg2Geo(h, x, 1, gx, gy);
    const std::string xs = EXCLstFormatNumber(gx, dXY, false) + sep;
    for (int32_t y = 1; y <= Y; ++y) {
      float v = m.row(y, 1)[x - m.xlo()];
      // NaN and infinities are written as -9999, the empty value the imports use.
      if (!std::isfinite(v)) v = -9999.0f;
      out += xs;
      out += ys[static_cast<size_t>(y - 1)];
      out += sep;
      out += EXCLstFormatNumber(v, dZ, true);
      out += "\r\n";
    }
    // The text is written out only after a whole column, so one column may take it past the chunk
    // size.
    if (out.size() >= kLstReadChunk) flush();
    if (DIPBasProgress(x, "Listen-Export") != 0) return;  // the temporary file goes
  }
  flush();
  file.commit();
  HFSProgressToMinimum();
  lstStatus("Listen-Export: Fertig.");
}

template <class F>
// Asks for the list; no name: the box and code 50 (the dialog left 91).
void withFile(const char* title, const char* noFileTitle, F body) {
  HPTrapInRunGeneration([&] {
    const std::string path = SUBDatOpenDialog(title, kListFilter);
    if (path.empty()) {
      platform::MsgBox("Es wurde keine Datei ausgewählt", platform::kMbOK, noFileTitle);
      FIXErrCode = 50;
      return;
    }
    // Code 0 is set before body runs, so the importers start from a clean code.
    FIXErrCode = 0;
    body(path);
  });
}

}  // namespace

EXCLstLineReader::EXCLstLineReader(const std::string& path) {
  // A failed open raises a path fault naming the file.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) fixio::raisePathFault(path, errno);
  length_ = fixio::fileLength(fd_);
  // A chunk, but no more than the file holds (a list that grows while it is
  // read still reads whole, in more calls): a short list does not clear a
  // megabyte at every open.
  buf_.resize(static_cast<size_t>(std::clamp<int64_t>(length_, 4096, static_cast<int64_t>(kLstReadChunk))));
}

EXCLstLineReader::~EXCLstLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Lines end at CR, LF or CRLF, and the end is dropped; a line may span buffer refills, so it is
// appended piece by piece. False only when no byte is left at the call, so a last line without an
// end still reads as true.
bool EXCLstLineReader::readLine(std::string& line) {
  line.clear();
  if (!more()) return false;
  for (;;) {
    const char* b = buf_.data() + pos_;
    const char* e = buf_.data() + len_;
    const char* q = b;
    while (q < e && *q != '\r' && *q != '\n') ++q;
    line.append(b, q);
    take(static_cast<size_t>(q - b));
    if (q < e) {
      const char c = *q;
      take(1);
      // CR followed by LF is one end, even when the LF opens the next buffer, since more() refills
      // first.
      if (c == '\r' && more() && buf_[pos_] == '\n') take(1);
      return true;
    }
    if (!more()) return true;
  }
}

// Refills the buffer once it is used up; EINTR repeats the read, other errors record the system
// error and raise a file fault. At end of file the buffer is left empty and the result is false.
bool EXCLstLineReader::more() {
  if (pos_ < len_) return true;
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data(), buf_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    platform::setLastSystemError(errno);
    platform::raiseFileFault(errno);
  }
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  return n > 0;
}

void EXCLstResetFactors() {
  // Factor 10 keeps one decimal of X and Y, 10000 keeps four of the heights: 123.25 × 10 = 1232.5
  // rounds half to even to 1232.
  LSTFactorXY = 10;
  LSTFactorZ = 10000;
}

namespace {
// QRLStrToDbl of a word, with a short cut for the plain decimals that lists
// are made of (sign, digits, one point): the same value, without the general
// reader's copies. Everything else goes to QRLStrToDbl.
double listNumber(std::string_view w) {
  const size_t n = w.size();
  // Empty and very long words go to the general reader.
  if (n == 0 || n > 40) return QRLStrToDbl(w);
  size_t i = 0;
  const bool negative = w[0] == '-';
  if (w[0] == '-' || w[0] == '+') ++i;
  const size_t start = i;
  size_t digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = w[i];
    // Any other character, such as an exponent letter or a second point, hands the whole word to
    // QRLStrToDbl.
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.' && !point) point = true;
    else return QRLStrToDbl(w);
  }
  if (digits == 0) return QRLStrToDbl(w);
  double v = 0;
  // from_chars gets the text after the sign, since it refuses a leading "+"; the sign is applied
  // afterwards.
  const auto res = std::from_chars(w.data() + start, w.data() + n, v);
  // A word that from_chars does not take whole goes to the general reader as well.
  if (res.ec != std::errc() || res.ptr != w.data() + n) return QRLStrToDbl(w);
  if (v == 0.0) return 0.0;  // no negative zero
  return negative ? -v : v;
}
}  // namespace

uint8_t EXCLstParseLine(std::string_view line, double& X, double& Y, double& Z) {
  // Returns 0 with the last three words as X, Y and Z, or 1 with all three 0 when the line has
  // fewer than three words. Earlier words are ignored: "17 100.5 200.25 3" gives X 100.5, Y
  // 200.25, Z 3.
  X = Y = Z = 0;
  // The last three words, found from the end.
  auto isBlank = [](char c) { return c == ' ' || c == ';' || c == '#' || c == ':' || c == ',' || c == '\t'; };
  std::string_view words[3];
  size_t found = 0;
  size_t e = line.size();
  while (found < 3) {
    while (e > 0 && isBlank(line[e - 1])) --e;
    if (e == 0) break;
    size_t b = e;
    while (b > 0 && !isBlank(line[b - 1])) --b;
    words[2 - found] = line.substr(b, e - b);
    ++found;
    e = b;
  }
  if (found < 3) return 1;
  X = listNumber(words[0]);
  Y = listNumber(words[1]);
  Z = listNumber(words[2]);
  return 0;
}

bool EXCLstParseBuffered(std::string_view line, double& X, double& Y, double& Z) {
  X = Y = Z = 0;
  // Tab and "," are blanks. A run of n blanks between words comes out of the
  // three replacement passes (four, three, two blanks to one, each once from
  // the left) as n3 blanks, that is n3 - 1 empty words; found from the end
  // without building the changed line.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == ','; };
  size_t e = line.size();
  while (e > 0 && blank(line[e - 1])) --e;
  std::string_view words[3];
  int found = 0;
  while (found < 3) {
    // Fewer than three words, empty ones included, is no point.
    if (e == 0) return false;
    size_t b = e;
    while (b > 0 && !blank(line[b - 1])) --b;
    words[2 - found++] = line.substr(b, e - b);
    if (found == 3) break;
    size_t r = b;
    while (r > 0 && blank(line[r - 1])) --r;
    if (r == 0) return false;  // leading blanks are trimmed, not a separator
    size_t n = b - r;
    // n = 11 goes 11 → 2 + 3 = 5 → 1 + 2 = 3 → 1 + 1 = 2, one empty word, while n = 5 ends at 1.
    // So "1", eleven blanks, "2 3" reads X 0 from the empty word, Y 2 and Z 3.
    n = n / 4 + n % 4;
    n = n / 3 + n % 3;
    n = n / 2 + n % 2;
    for (size_t k = 1; k < n && found < 3; ++k) words[2 - found++] = std::string_view{};
    e = r;
  }
  X = plainNumber(words[0]);
  Y = plainNumber(words[1]);
  Z = plainNumber(words[2]);
  return true;
}

bool EXCLstScale(double value, int32_t factor, int32_t& out) {
  // NaN fails the test as well; otherwise rounding is half to even: 0.75 × 10 = 7.5 gives 8, 0.25
  // × 10 = 2.5 gives 2.
  const double v = value * factor;
  if (!(std::fabs(v) < kRefuse)) return false;
  out = static_cast<int32_t>(platform::roundHalfEven(v));
  return true;
}

std::string EXCLstFormatNumber(double value, int32_t decimals, bool height) {
  std::string pattern;
  // 0 to 16 decimals fix the places; other values choose a default, five places for coordinates
  // and a width by magnitude for heights.
  if (decimals == 0) {
    pattern = "0";
  } else if (decimals >= 1 && decimals <= 16) {
    pattern = "0." + std::string(static_cast<size_t>(decimals), '0');
  } else if (!height) {
    pattern = "0.00000";
  } else {
    // For heights the last matching test wins: |v| from 0.1 up keeps four places, below 0.1 eight,
    // below 1e-5 twelve, below 1e-12 (zero included) four again, and above 999999999 an exponent
    // form.
    const float a = std::fabs(static_cast<float>(value));
    pattern = "0.0000";
    if (a < 0.1f) pattern = "0.00000000";
    if (a < 0.00001f) pattern = "0.000000000000";
    if (a < 1e-12f) pattern = "0.0000";
    if (a > 999999999.0f) pattern = "0.00000000E-00";
  }
  std::string s = QRLFormat(value, pattern, '.');
  // Any comma left in QRLFormat's text becomes a point.
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

void EXCLstSetPrecision(int32_t decimalsXY, int32_t decimalsZ) {
  // Decimals are clamped to 0 .. 8, so the factors run from 1 to 100000000: three decimals give
  // 1000 and a shown largest magnitude of 2100000. Only points scaled after this call use the new
  // factors.
  decimalsXY = std::clamp(decimalsXY, 0, 8);
  decimalsZ = std::clamp(decimalsZ, 0, 8);
  LSTFactorXY = static_cast<int32_t>(std::lround(std::pow(10.0, decimalsXY)));
  LSTFactorZ = static_cast<int32_t>(std::lround(std::pow(10.0, decimalsZ)));
  FIXErrCode = 0;
  auto general = [](double v) { return plainText(v, false); };
  lstStatus("Liste XYZ gepuffert importieren: Nachkommastellenanzahl für XY auf " + std::to_string(decimalsXY) +
         ", für Z auf " + std::to_string(decimalsZ) + " gesetzt. Maximal importierbarer Betrag XY " +
         general(2100000000.0 / LSTFactorXY) + "/Höhe " + general(2100000000.0 / LSTFactorZ) + ".");
}

void EXCLstImport() {
  withFile("Quellbild für Listen-Import", "Listen-Auswahl", [](const std::string& p) { importDirect(p); });
}

void EXCLstImportMem() {
  withFile("Quellbild für speichergepufferten Listen-Import", "Listen-Auswahl/schnell",
           [](const std::string& p) { importMem(p); });
}

// 1000000 points per block and 200 blocks, up to 200000000 points.
void EXCLstImportFile() { EXCLstImportFileBlocks(1000000, 200); }

void EXCLstImportFileBlocks(int32_t perBlock, int32_t blocks) {
  withFile("Quellbild für dateigepufferten Listen-Import", "Listen-Auswahl/schnell",
           [&](const std::string& p) { lstImportFile(p, perBlock, blocks); });
}

int64_t EXCLstReadFile(const std::string& listPath, LSTTmpFiles& files, int32_t perBlock, int64_t reservedLength,
                       int32_t blocks) {
  FIXErrCode = 0;
  lstStatus("Dateigepufferter Listenimport: Binärdateien anlegen ...");
  // A private folder: the current directory may be unwritable or shared.
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorel_lst_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder with access for
  // its owner only.
  if (!::mkdtemp(tmpl.data())) fixio::raisePathFault(tmpl, errno);
  files.dir = tmpl;
  const char* names[3] = {"zz_tmp_lstx.bin", "zz_tmp_lsty.bin", "zz_tmp_lstz.bin"};
  for (int q = 0; q < 3; ++q) {
    files.path[q] = files.dir + "/" + names[q];
    files.fd[q] = ::open(files.path[q].c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (files.fd[q] < 0) fixio::raisePathFault(files.path[q], errno);
    const int32_t zero = 0;
    // A write at reservedLength - 1 makes each file at least reservedLength bytes long before the
    // blocks are filled.
    fixio::writeAt(files.fd[q], &zero, 4, reservedLength - 1);
  }
  std::vector<int32_t> buf[3];
  // Every slot starts as kLstEmptySlot and every block of every file is written with it (pass 0),
  // so unfilled slots read back as empty.
  for (auto& b : buf) b.assign(static_cast<size_t>(perBlock), kLstEmptySlot);
  const char* axis[3] = {"X", "Y", "Z"};
  for (int q = 0; q < 3; ++q)
    for (int32_t k = 1; k <= blocks; ++k) {
      fixio::writeAt(files.fd[q], buf[q].data(), static_cast<size_t>(perBlock) * 4, int64_t{k - 1} * perBlock * 4);
      lstStatus(std::string("Dateigepufferter Listenimport/Binärdatei ") + axis[q] + " initialisieren (Pass 0): Block " +
             std::to_string(k) + " von " + std::to_string(blocks));
    }
  lstStatus("Dateigepufferter Listenimport/Binärdateien initialisiert.");

  ListFile f(listPath);
  HFS().ProgressBar1().setMax(platform::roundHalfEven(static_cast<double>(f.length()) / 32.0) / 20.0);
  std::string line, final = "Dateigepufferter Listenimport: Dateiende erreicht.";
  int64_t count = 0;
  bool pending = false;
  double x, y, z;
  while (f.readLine(line)) {
    const int64_t n = count + 1;
    // Past blocks × perBlock stored points reading stops, with a final message naming that count.
    if ((n - 1) / perBlock >= blocks) {
      final = "Dateigepufferter Listenimport: " + plainText(static_cast<double>(int64_t{perBlock} * blocks), true) +
              " Punkte eingelesen.";
      break;
    }
    int32_t ix, iy, iz;
    bool ok = EXCLstParseBuffered(line, x, y, z);
    if (ok) {
      ok = EXCLstScale(x, LSTFactorXY, ix) && EXCLstScale(y, LSTFactorXY, iy) && EXCLstScale(z, LSTFactorZ, iz);
      if (!ok) FIXErrCode = 32;
    }
    if (ok) {
      // Point n goes to slot (n - 1) mod perBlock of block (n - 1) / perBlock; when a new block
      // starts, the finished one is written and the buffers reset. With perBlock 1000, point 1001
      // writes block 0 and takes slot 0 of block 1.
      const int64_t slot = (n - 1) % perBlock;
      if (n > 1 && slot == 0) {
        const int64_t block = (n - 1) / perBlock;
        HFS().Text1().setText("FILE BLOCK " + std::to_string(block) + " (MAX " + std::to_string(blocks) + ")");
        writeBlock(files, buf, block - 1, perBlock);
        for (auto& b : buf) std::fill(b.begin(), b.end(), kLstEmptySlot);
      }
      buf[0][static_cast<size_t>(slot)] = ix;
      buf[1][static_cast<size_t>(slot)] = iy;
      buf[2][static_cast<size_t>(slot)] = iz;
      pending = true;
      count = n;
      // An abort sets code 90 and returns the count without writing the buffered block.
      if (count % 1000 == 0 &&
          DIPBasProgress(static_cast<int32_t>(count), "Dateigepufferter Listenimport/Lesen (Pass 2)") != 0) {
        FIXErrCode = 90;
        return count;
      }
    }
  }
  // The block that holds the last stored point; pending is false only when no point was stored,
  // and then nothing is written.
  const int64_t last = count > 0 ? std::min<int64_t>((count - 1) / perBlock, blocks) : 0;
  lstStatus("Dateigepufferter Listenimport: Schreiben des letzten (" + std::to_string(last) + ".) Blockes in die Dateien ...");
  HFS().Text1().setText("");
  if (pending) writeBlock(files, buf, last, perBlock);
  lstStatus(final);
  return count;
}

void EXCLstTmpFilesRemove(LSTTmpFiles& files) {
  // Descriptors are set to -1 after closing, so a second call closes nothing twice. In a test
  // generation the folder is kept; otherwise it is removed with its contents and errors are
  // ignored.
  for (int q = 0; q < 3; ++q) {
    if (files.fd[q] >= 0) ::close(files.fd[q]);
    files.fd[q] = -1;
  }
  if (GLBTestGeneration || files.dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(files.dir, ec);
  files.dir.clear();
}

void EXCLstExport(int16_t tabFlag, int32_t decimalsXY, int32_t decimalsZ) {
  // tabFlag -1 selects a tab, any other value a blank. Cancel of the save dialog (91) only shows a
  // status, and any other dialog code ends without export.
  HPTrapInRunGeneration([&] {
    const std::string path = SUBDatSaveDialog("Zielbild für Listen-Export", kListFilter);
    if (FIXErrCode == 91) {
      lstStatus("Listen-Export abgebrochen");
      return;
    }
    if (FIXErrCode != 0) return;
    lstExportFile(path, tabFlag == -1 ? '\t' : ' ', decimalsXY, decimalsZ);
  });
}
