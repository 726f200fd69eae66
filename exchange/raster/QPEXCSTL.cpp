/*
 * Writes band 1 of store 0 as an ASCII STL relief. Every grid cell becomes two triangles with geo
 * x and y and the pixel value as height; unless only the surface is wanted, four side walls and a
 * base at height base close the solid. EXCStlExport turns the mode into a number form and a floor,
 * and stlExportFile walks the grid. Writer formats facets with CRLF line ends into Output's
 * buffer, and Output writes that buffer to the file in blocks of about one megabyte.
 */
#include "exchange/raster/QPEXCSTL.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "platform/fault.h"

namespace {

constexpr const char* kTitle = "STL-Export";

void stlStatus(const std::string& text) { HFSStatus(text); }

// How numbers are written: the general form (up to 15 significant digits) or
// a fixed pattern of minDec to maxDec decimals.
struct NumberForm {
  bool general = true;
  int minDec = 0, maxDec = 0;
};

// Appends v in the form; always with a decimal point, never "-0".
void appendNumber(std::string& out, double v, const NumberForm& f) {
  // When the digits do not fit in 64 bytes, to_chars reports an error and an overflow fault is
  // raised instead of writing a truncated number.
  char buf[64];
  std::to_chars_result r;
  if (f.general) {
    if (v == 0) v = 0;  // -0 becomes 0
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, f.maxDec);
  }
  if (r.ec != std::errc{}) platform::raiseFault(platform::kFaultOverflow);
  char* end = r.ptr;
  // Trailing zeros are trimmed back to minDec decimals: 2.5 in form {1, 3} prints as "2.500" and
  // becomes "2.5"; with minDec 0, "4.000" becomes "4".
  if (!f.general && f.maxDec > f.minDec) {
    char* point = std::find(buf, end, '.');
    char* keep = point + 1 + f.minDec;
    while (end > keep && end[-1] == '0') --end;
    if (end == point + 1) end = point;  // no decimals left
  }
  const char* begin = buf;
  // A negative number rounded to zero is written without its sign.
  if (*begin == '-' && std::all_of(begin + 1, static_cast<const char*>(end), [](char c) { return c == '0' || c == '.'; }))
    ++begin;
  out.append(begin, static_cast<size_t>(end - begin));
}

// Buffered writing of the target file.
class Output {
 public:
  explicit Output(const std::string& path) {
    // O_TRUNC empties any existing file at once; stlExportFile has already removed the old target
    // through FIXFilKill.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) fixio::raisePathFault(path, errno);
    // The extra 4096 bytes leave room for the facet appended after the buffer reaches kFlush,
    // since flushing happens only between facets.
    buf_.reserve(kFlush + 4096);
  }
  // Flushes what is left on an early exit, such as an aborted export, and swallows write errors
  // because a destructor must not throw; after close() fd_ is -1 and this does nothing.
  ~Output() {
    if (fd_ >= 0) {
      try {
        flush();
      } catch (...) {
      }
      ::close(fd_);
    }
  }
  std::string& buf() { return buf_; }
  void maybeFlush() {
    if (buf_.size() >= kFlush) flush();
  }
  void flush() {
    if (buf_.empty()) return;
    // Each block is written at offset pos_, which then grows by the block's size, so blocks follow
    // one another in the file.
    fixio::writeAt(fd_, buf_.data(), buf_.size(), pos_);
    pos_ += static_cast<int64_t>(buf_.size());
    buf_.clear();
  }
  void close() {
    // Unlike the destructor, this lets a failed final write reach the caller.
    flush();
    ::close(fd_);
    fd_ = -1;
  }

 private:
  static constexpr size_t kFlush = 1 << 20;
  int fd_ = -1;
  int64_t pos_ = 0;
  std::string buf_;
};

// x and y point into the precomputed coordinate strings, which must outlive every facet written
// from them; only z is formatted per vertex.
struct Vertex {
  const std::string* x;
  const std::string* y;
  double z;
};

class Writer {
 public:
  Writer(Output& out, NumberForm vertexForm) : out_(out), form_(vertexForm) {}

  // One facet; the normal in `normalForm`.
  void facet(double nx, double ny, double nz, const NumberForm& normalForm, const Vertex& a, const Vertex& b,
             const Vertex& c) {
    // Everything goes straight into Output's buffer, and maybeFlush runs only after the whole
    // facet, so each block ends on a facet boundary.
    std::string& s = out_.buf();
    s += " facet normal ";
    appendNumber(s, nx, normalForm);
    s += ' ';
    appendNumber(s, ny, normalForm);
    s += ' ';
    appendNumber(s, nz, normalForm);
    s += "\r\n  outer loop\r\n";
    vertex(a);
    vertex(b);
    vertex(c);
    s += "  endloop\r\n endfacet\r\n";
    out_.maybeFlush();
  }
  // Formats in the vertex form; used to build the coordinate strings once before the grid is
  // walked.
  std::string text(double v) const {
    std::string s;
    appendNumber(s, v, form_);
    return s;
  }

 private:
  void vertex(const Vertex& v) {
    std::string& s = out_.buf();
    s += "   vertex ";
    s += *v.x;
    s += ' ';
    s += *v.y;
    s += ' ';
    appendNumber(s, v.z, form_);
    s += "\r\n";
  }
  Output& out_;
  NumberForm form_;
};

void stlExportFile(const std::string& path, NumberForm form, bool hasFloor, double floor, bool surfaceOnly, double base,
                bool invert) {
  const FIXHeader& hdr = RMHeader[0];
  const ImageMatrix& m = RMMat[0];
  const int32_t X = hdr.ImgXXXX.lo, Y = hdr.ImgYYYY.lo;
  // Rejects an empty grid, or a matrix that does not hold (1, 1) and (X, Y) in band 1, before the
  // target is touched.
  if (X < 1 || Y < 1 || !m.contains(1, 1, 1) || !m.contains(X, Y, 1)) platform::raiseFault(platform::kFaultSubscript);

  // The old target is deleted before writing, so after an abort or a failure only the part written
  // so far remains.
  FIXFilKill(hdr, path);
  if (FIXErrCode != 0) return;
  Output out(path);
  out.buf() += "solid relief\r\n";
  Writer w(out, form);

  // Geo coordinates of the columns and rows, written once.
  std::vector<std::string> xs(static_cast<size_t>(X) + 1), ys(static_cast<size_t>(Y) + 1);
  for (int32_t i = 1; i <= X; ++i) {
    double gx = 0, gy = 0;
    FIXCoordImg2Geo(hdr, i, 1, gx, gy);
    xs[static_cast<size_t>(i)] = w.text(gx);
  }
  for (int32_t j = 1; j <= Y; ++j) {
    double gx = 0, gy = 0;
    FIXCoordImg2Geo(hdr, 1, j, gx, gy);
    ys[static_cast<size_t>(j)] = w.text(gy);
  }
  const auto h = [&](int32_t i, int32_t j) {
    const double v = m.at(i, j, 1);
    // Heights below floor are raised to it: with base 0 and mode 3 the floor is 0.01, so the
    // surface stays that far above the base plane.
    return hasFloor && v < floor ? floor : v;
  };
  // invert only flips the sign of every normal; the vertex order stays the same.
  const double s = invert ? -1.0 : 1.0;
  const NumberForm general;

  platform::ProgressSink& bar = HFS().ProgressBar1();
  // One bar step per 20 columns, while progress is reported once per column.
  bar.setMax(static_cast<double>(static_cast<float>(X) / 20.0f));
  for (int32_t i = 1; i <= X - 1; ++i) {
    const std::string* x0 = &xs[static_cast<size_t>(i)];
    const std::string* x1 = &xs[static_cast<size_t>(i) + 1];
    for (int32_t j = 1; j <= Y - 1; ++j) {
      const double h00 = h(i, j), h10 = h(i + 1, j), h01 = h(i, j + 1), h11 = h(i + 1, j + 1);
      const std::string* y0 = &ys[static_cast<size_t>(j)];
      const std::string* y1 = &ys[static_cast<size_t>(j) + 1];
      const Vertex p00{x0, y0, h00}, p10{x1, y0, h10}, p01{x0, y1, h01}, p11{x1, y1, h11};
      double ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
      // Both edge vectors use unit steps in x and y, so the normal ignores the geo spacing of the
      // grid.
      MatCross3(1, 0, h10 - h00, 0, 1, h01 - h00, ax, ay, az);
      MatCross3(1, 0, h11 - h01, 0, 1, h11 - h10, bx, by, bz);
      // Each normal is divided by its length, then multiplied by s.
      const double la = s / std::sqrt(ax * ax + ay * ay + az * az);
      const double lb = s / std::sqrt(bx * bx + by * by + bz * bz);
      // The cell is split along the diagonal from (i+1, j) to (i, j+1): the first triangle holds
      // p10, p01, p00 and the second p11, p01, p10.
      w.facet(ax * la, ay * la, az * la, form, p10, p01, p00);
      w.facet(bx * lb, by * lb, bz * lb, form, p11, p01, p10);
    }
    if (DIPBasProgress(i, kTitle) != 0) return;  // the file keeps what was written
  }

  if (!surfaceOnly) {
    bar.setValue(bar.min());
    const std::string* xW = &xs[1];
    const std::string* xE = &xs[static_cast<size_t>(X)];
    const std::string* yS = &ys[1];
    const std::string* yN = &ys[static_cast<size_t>(Y)];
    const auto face = [](const char* text) {
      stlStatus(text);
      QRLWait(3, false);
    };
    face("STL-Export: Seitenfläche Süd ...");
    for (int32_t i = 1; i <= X - 1; ++i) {
      const std::string* xi = &xs[static_cast<size_t>(i)];
      const std::string* xi1 = &xs[static_cast<size_t>(i) + 1];
      const double hA = h(i, 1), hB = h(i + 1, 1);
      // Each wall segment is two triangles between the base and the floored edge heights, with a
      // fixed axis normal in the general form; the south wall lies at row 1, east at column X,
      // north at row Y and west at column 1.
      w.facet(0, -s, 0, general, {xi1, yS, base}, {xi, yS, hA}, {xi, yS, base});
      w.facet(0, -s, 0, general, {xi1, yS, hB}, {xi, yS, hA}, {xi1, yS, base});
    }
    face("STL-Export: Seitenfläche Ost ...");
    for (int32_t j = 1; j <= Y - 1; ++j) {
      const std::string* yj = &ys[static_cast<size_t>(j)];
      const std::string* yj1 = &ys[static_cast<size_t>(j) + 1];
      const double hA = h(X, j), hB = h(X, j + 1);
      w.facet(s, 0, 0, general, {xE, yj1, base}, {xE, yj, hA}, {xE, yj, base});
      w.facet(s, 0, 0, general, {xE, yj1, hB}, {xE, yj, hA}, {xE, yj1, base});
    }
    face("STL-Export: Seitenfläche Nord ...");
    for (int32_t i = 1; i <= X - 1; ++i) {
      const std::string* xi = &xs[static_cast<size_t>(i)];
      const std::string* xi1 = &xs[static_cast<size_t>(i) + 1];
      const double hA = h(i, Y), hB = h(i + 1, Y);
      w.facet(0, s, 0, general, {xi, yN, base}, {xi, yN, hA}, {xi1, yN, base});
      w.facet(0, s, 0, general, {xi1, yN, base}, {xi, yN, hA}, {xi1, yN, hB});
    }
    face("STL-Export: Seitenfläche West ...");
    for (int32_t j = 1; j <= Y - 1; ++j) {
      const std::string* yj = &ys[static_cast<size_t>(j)];
      const std::string* yj1 = &ys[static_cast<size_t>(j) + 1];
      const double hA = h(1, j), hB = h(1, j + 1);
      w.facet(-s, 0, 0, general, {xW, yj, base}, {xW, yj, hA}, {xW, yj1, base});
      w.facet(-s, 0, 0, general, {xW, yj1, base}, {xW, yj, hA}, {xW, yj1, hB});
    }
    face("STL-Export: Grundfläche ...");
    // The base is one rectangle at height base, without the floor, split into two triangles over
    // the full extent.
    w.facet(0, 0, -s, general, {xW, yS, base}, {xW, yN, base}, {xE, yN, base});
    w.facet(0, 0, -s, general, {xW, yS, base}, {xE, yN, base}, {xE, yS, base});
  }
  out.buf() += "endsolid relief\r\n";
  // The closing line is added before close() writes the last block.
  out.close();
  bar.setValue(bar.min());
  stlStatus("STL-Export: Fertig.");
}

}  // namespace

void EXCStlExport(int32_t mode, bool surfaceOnly, double base, bool invert) {
  HPTrapInRunGeneration([&] {
    NumberForm form;
    double offset = 0.001;
    bool hasFloor = true;
    // Mode -2 writes whole numbers with floor offset 1; -1 exactly four decimals; 1 to 10 one to
    // mode decimals with offset 10^(1-d), so mode 3 gives {1, 3} and floor base + 0.01; 11 to 20
    // the same forms as mode - 10 without floor; any other mode the general form with offset
    // 0.001.
    if (mode == -2) {
      form = {false, 0, 0};
      offset = 1;
    } else if (mode == -1) {
      form = {false, 4, 4};
    } else if (mode >= 1 && mode <= 20) {
      const int d = mode > 10 ? mode - 10 : mode;
      form = {false, 1, d};
      offset = std::pow(10.0, 1 - d);
      hasFloor = mode <= 10;
    }
    const double floor = base + offset;

    const std::string path = SUBDatSaveDialog("Zielbild für STL-Export", "STL-Dateien*.stl|*.stl|Textdateien|*.txt");
    // Cancel gets its own status; otherwise the chosen path goes straight to the export.
    if (FIXErrCode == 91) {
      stlStatus("STL-Export abgebrochen");
      return;
    }
    stlExportFile(path, form, hasFloor, floor, surfaceOnly, base, invert);
  });
}
