// What the plot harnesses decide before a run: the state each sets up, and
// the work of an input's walks under it (fuzz_plot_bound.h). An input whose
// walks together would work beyond a budget is passed over. The harnesses
// (fuzz_vpa_plot_file, fuzz_svg_path, fuzz_svg_interpreter) call these, and
// so does the test that holds every bound to the seeds it passes over.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "fuzz/fuzz_plot_bound.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/PlotCommands.h"
#include "plot/QPSUBSVG.h"
#include "plot/QPSUBVPA.h"

namespace fuzz {

// ---- Plot files (.vpa) ----

// Samples of one oval a plot-file run may take: a fraction of a second under
// the sanitizers on a busy machine. The harness lowers the library's bound to
// this: a larger oval draws nothing, as one beyond the library's bound does in
// the program.
inline constexpr int64_t kMostOvalSamples = int64_t{1} << 18;

// Store 0 as the target and store 8 as the signature, both cleared, the plot
// library to be initialised again, and PATH to start at the origin (so that a
// run does not depend on the runs before it).
inline void vpaFreshStores() {
  GLBBandEmpty.fill(-9999);
  GLBBandZero.fill(0);
  for (int k : {0, 8}) {
    int32_t X = k == 0 ? 64 : 5, Y = X;
    uint8_t nb = 3;
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "FIXPOINT");
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues(GLBBandZero));
    RMOccupied[k] = -1;
  }
  PLTIsInit = 0;
  PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = {0, 0};
}

// The plot point of field i of a line (a fault ends the line, as it then
// draws nothing).
inline PLTPair vpaPointOf(const std::vector<std::string>& f, size_t i) {
  QRLList<double> p(1, 2, 0.0);
  QRLSplitPair(f[i], p);
  return PLTPair{p(1), p(2)};
}

// Runs the SET, INIT, IMAGENEW and IMAGESET lines of the file (read as the
// assembler reads it) and sums the work of its curves, lines, arcs, ovals and
// points and of the pen tip's builds, PATH lines walked from the current
// point on, under the state those leave when each comes. Stops once beyond a
// budget.
inline PlotWork vpaFileWork(const uint8_t* data, size_t size) {
  PLTOvalMaxSamples = kMostOvalSamples;
  vpaFreshStores();
  PLTInitIfNeeded();
  PlotWork w;
  PLTPair cur = PLTCurrentPoint, ctl = PLTControlPoint, start = PLTSubpathStart;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && w.within()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string raw(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    VPALine = platform::fromCp1252(raw);
    const std::vector<std::string> f = vpaFields(VPALine);
    if (f.empty()) continue;
    const std::string key = platform::toUpper(f[0]);
    const ImageMatrix& px = RMMat[0];
    const FIXHeader& hdr = RMHeader[0];
    try {
      if (key == "SET" || key == "INIT" || key == "IMAGENEW" || key == "IMAGESET") {
        uint8_t result = 0;
        SUBVpaExecute(RMMat[0], 0, result);
      } else if ((key == "BEZIER" && f.size() > 5) || (key == "QBEZIER" && f.size() > 4)) {
        const size_t k = key == "BEZIER" ? 4 : 3;
        std::array<PLTPair, 4> p{};
        for (size_t i = 0; i < k; ++i) p[i] = vpaPointOf(f, i + 1);
        w.curve += curveWork(px, hdr, p, static_cast<int>(k), kMostCurveWork - w.curve);
      } else if (key == "ARC" && f.size() > 8) {
        const PLTPair p = vpaPointOf(f, 1), q = vpaPointOf(f, 7);
        w.pen += arcWork(px, hdr, p[0], p[1], QRLVal(f[2]), QRLVal(f[3]), QRLVal(f[4]), QRLVal(f[5]), QRLVal(f[6]),
                         q[0], q[1]);
      } else if (key == "POINT" && f.size() > 2) {
        const PLTPair p = vpaPointOf(f, 1);
        w.pen += pointWork(px, hdr, p[0], p[1]);
      } else if (key == "LINE" && f.size() > 3) {
        const PLTPair p = vpaPointOf(f, 1), q = vpaPointOf(f, 2);
        w.pen += lineWork(px, hdr, p[0], p[1], q[0], q[1]);
      } else if (key == "RECT" && f.size() > 3) {
        const PLTPair p = vpaPointOf(f, 1), q = vpaPointOf(f, 2);
        double ax = 0, ay = 0, ex = 0, ey = 0;
        pltdetail::toImage(hdr, p[0], p[1], ax, ay);
        pltdetail::toImage(hdr, q[0], q[1], ex, ey);
        // The outline's four sides; a fill walks only the pixels within the window.
        w.pen += lineWork(px, hdr, ax, ay, ax, ey) + lineWork(px, hdr, ax, ey, ex, ey) +
                 lineWork(px, hdr, ex, ey, ex, ay) + lineWork(px, hdr, ex, ay, ax, ay);
      } else if (key == "CIRCLE" && f.size() > 3) {
        w.pen += ovalWork(px, hdr, QRLVal(f[2]), 1, true, f.size() > 4);
      } else if (key == "ELLIPSE" && f.size() > 4) {
        const double h1 = QRLVal(f[2]), h2 = QRLVal(f[3]);
        w.pen += ovalWork(px, hdr, h1, h2 / (h1 == 0 ? 0.000001 : h1), true, f.size() > 5);
      } else if ((key == "POLYLINE" || key == "POLYGON") && f.size() > 2) {
        QRLList<double> list;
        QRLSplitDoubles(f[1], list);
        w.pen += polylineWork(px, hdr, list, key == "POLYGON");
      } else if (key == "PATH" && f.size() > 2) {
        std::string quoted = f[1], path;
        QRLUnquote(quoted, path);
        pathWork(px, hdr, path, cur, ctl, start, w);
      }
    } catch (const platform::RuntimeFault&) {
      // the line faults before it walks
    }
  }
  return w;
}

// Whether the plot-file harness runs the file; afterwards the stores are
// fresh again for the run.
inline bool vpaFileRuns(const uint8_t* data, size_t size) {
  const bool runs = vpaFileWork(data, size).within();
  vpaFreshStores();
  return runs;
}

// ---- SVG path text ----

// The path harness's store 0 (40 x 30, two bands), made once, and its pen:
// three pixels, image coordinates, PATH starting at the origin.
inline void svgPathStore() {
  static const bool ready = [] {
    int32_t X = 40, Y = 30;
    uint8_t nb = 2;
    FIXHdrInit(RMHeader[0], X, Y, nb, 1, "SINGLE");
    RMMat[0].redimImage(X, Y, nb);
    PLTInit();
    return true;
  }();
  (void)ready;
  COORDMODE = 0;
  PLTSet("PENSIZE", 3);
  PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = {0, 0};
}

// The work of the path text as PATH walks it into the path harness's store.
inline PlotWork svgPathWork(const std::string& text) {
  svgPathStore();
  PlotWork w;
  PLTPair cur = PLTCurrentPoint, ctl = PLTControlPoint, start = PLTSubpathStart;
  pathWork(RMMat[0], RMHeader[0], text, cur, ctl, start, w);
  return w;
}

inline bool svgPathRuns(const std::string& text) { return svgPathWork(text).within(); }

// ---- SVG symbol files ----

// The numbers of a points attribute, read as the interpreter reads them:
// blanks separate the numbers (the tokenizer has made commas blanks).
inline QRLList<double> svgPointsOf(const std::string& value) {
  std::string text;
  for (char c : value)
    if (!(c == ' ' && !text.empty() && text.back() == ' ')) text += c;
  text = platform::trimBlanks(text);
  for (char& c : text)
    if (c == ' ') c = ',';
  QRLList<double> points;
  QRLSplitDoubles(text, points);
  return points;
}

// The work of drawing element i under the current styles and control-point
// display, as the interpreter draws it into store 0.
inline void svgElementWork(int32_t i, PlotWork& w) {
  const SVGElement& e = SVGElements[static_cast<size_t>(i)];
  const ImageMatrix& px = RMMat[0];
  const FIXHeader& hdr = RMHeader[0];
  const std::string& kind = e.name;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0, rx = 0, ry = 0;
  bool outline = false, fill = false;
  std::string path;
  QRLList<double> points;
  SUBSvgStyleBegin(SVGStyleLevel::Element);
  for (size_t a = 1; a < e.attributeNames.size(); ++a) {
    const std::string& name = e.attributeNames[a];
    std::string value = e.attributeValues[a];
    if (SUBSvgStyleApply(SVGStyleLevel::Element, i, name, value)) continue;
    if (name == "x1" || name == "x" || name == "cx") x1 = QRLStrToDbl(value);
    else if (name == "y1" || name == "y" || name == "cy") y1 = QRLStrToDbl(value);
    else if (name == "x2" || name == "width") x2 = QRLStrToDbl(value);
    else if (name == "y2" || name == "height") y2 = QRLStrToDbl(value);
    else if (name == "r") r = QRLStrToDbl(value);
    else if (name == "rx") rx = QRLStrToDbl(value);
    else if (name == "ry") ry = QRLStrToDbl(value);
    else if (name == "points") points = svgPointsOf(value);
    else if (name == "d") path = value;
  }
  outline = SVGStroke.has(1) && SVGStroke(1) != -9999.0f;
  fill = SVGFill.has(1) && SVGFill(1) != -9999.0f;
  if (kind == "line") {
    w.pen += lineWork(px, hdr, x1, y1, x2, y2);
  } else if (kind == "rect") {
    double ax = 0, ay = 0, ex = 0, ey = 0;
    pltdetail::toImage(hdr, x1, y1, ax, ay);
    pltdetail::toImage(hdr, x1 + x2, y1 + y2, ex, ey);
    w.pen += lineWork(px, hdr, ax, ay, ax, ey) + lineWork(px, hdr, ax, ey, ex, ey) +
             lineWork(px, hdr, ex, ey, ex, ay) + lineWork(px, hdr, ex, ay, ax, ay);
  } else if (kind == "circle") {
    w.pen += ovalWork(px, hdr, r, 1, outline, fill);
  } else if (kind == "ellipse") {
    w.pen += ovalWork(px, hdr, rx, ry / (rx == 0 ? 0.000001 : rx), outline, fill);
  } else if (kind == "polyline" || kind == "polygon") {
    w.pen += polylineWork(px, hdr, points, kind == "polygon");
    if (fill && kind == "polygon") {
      const int32_t kept = PENSIZE;
      PLTSet("PENSIZE", 1);
      w.pen += polylineWork(px, hdr, points, true);
      PLTSet("PENSIZE", kept);
    }
  } else if (kind == "path") {
    // Every path starts from the origin; its fill outline first, at pen 1.
    for (int pass = fill ? 0 : 1; pass < 2; ++pass) {
      const int32_t kept = PENSIZE;
      if (pass == 0) PLTSet("PENSIZE", 1);
      PLTPair cur{0, 0}, ctl{0, 0}, start{0, 0};
      pathWork(px, hdr, path, cur, ctl, start, w, true);
      if (pass == 0) PLTSet("PENSIZE", kept);
    }
  }
}

// Prepares the interpreter's state as the harness does before each run.
inline void svgFreshState() {
  GLBBandEmpty.fill(-9999);
  GLBBandZero.fill(0);
  GLBTestGeneration = 0;
  SVGSkeletonColourInit();
  FIXErrCode = 0;
}

// Reads the file as the interpreter does and sums the work of its drawing
// elements in both drawing passes. Stops once beyond a budget.
inline PlotWork svgFileWork(const uint8_t* data, size_t size) {
  svgFreshState();
  PlotWork w;
  const std::vector<std::string> lines = SUBSvgSplitLines(std::string(reinterpret_cast<const char*>(data), size));
  if (lines.empty()) return w;
  SVGSourceLines = QRLList<std::string>(1, static_cast<int32_t>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) SVGSourceLines.v[i] = lines[i];
  SVGExecProtocol.clear();
  SUBSvgTokenize();
  FIXErrCode = 0;
  SUBSvgExecute(RMMat[0], 0, -1, 0);  // the image, as the first pass makes it
  for (int16_t display : {0, -1}) {
    PLTControlPointDisplay = display;
    try {
      PLTInitIfNeeded();
      PLTSet("COORDMODE", 1);
      SUBSvgStyleReset();
      for (int32_t i = 1; i <= SVGElementCount && static_cast<size_t>(i) < SVGElements.size() && w.within(); ++i) {
        const SVGElement& e = SVGElements[static_cast<size_t>(i)];
        if (e.name == "svg") {
          SUBSvgStyleBegin(SVGStyleLevel::Root);
          for (size_t a = 1; a < e.attributeNames.size(); ++a) {
            const std::string& name = e.attributeNames[a];
            std::string value = e.attributeValues[a];
            if (name != "width" && name != "height" && name != "id")
              SUBSvgStyleApply(SVGStyleLevel::Root, i, name, value);
          }
          SUBSvgStyleRootDone();
        } else if (e.name == "g") {
          SUBSvgStyleBegin(SVGStyleLevel::Group);
          for (size_t a = 1; a < e.attributeNames.size(); ++a) {
            const std::string& name = e.attributeNames[a];
            std::string value = e.attributeValues[a];
            if (name != "id") SUBSvgStyleApply(SVGStyleLevel::Group, i, name, value);
          }
        } else if (e.name == "/g") {
          SUBSvgStyleGroupEnd();
        } else if (e.name == "/svg") {
          SUBSvgStyleSvgEnd();
        } else if (e.name == "line" || e.name == "rect" || e.name == "circle" || e.name == "ellipse" ||
                   e.name == "polyline" || e.name == "polygon" || e.name == "path") {
          svgElementWork(i, w);
        }
      }
    } catch (const platform::RuntimeFault&) {
      // the fault ends the pass, as the interpreter's trap does
    }
  }
  PLTControlPointDisplay = 0;
  return w;
}

// Whether the SVG interpreter's harness runs the file.
inline bool svgFileRuns(const uint8_t* data, size_t size) { return svgFileWork(data, size).within(); }

}  // namespace fuzz
