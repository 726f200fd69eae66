// libFuzzer target of the SVG interpreter: the input is a symbol file, read
// through the open dialog and drawn with skeleton and parser protocol into the
// accumulator; faults end in the command's trap as in the dispatcher.
// A line, curve or arc with one far point walks up to the library's stop (a
// million pen steps of a line, a hundred million samples of a curve, a
// billion pen steps of an arc), and a thick pen stamps its rim at every step
// and outline sample within the image: one far quadratic curve in a path
// takes half a minute under the sanitizers and draws nothing. So the harness
// first reads the file as the interpreter does (its own tokenizer, the image
// the svg element makes, the style levels), sizes every line, rectangle,
// circle, ellipse, polyline, polygon and path for both passes that draw it
// (plain and with the control points shown), with the library's own step
// rules (fuzz_plot_bound.h), and passes over an input whose walks together
// would work beyond its budgets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_plot_bound.h"
#include "fuzz/fuzz_util.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/PlotCommands.h"
#include "plot/QPSUBSVG.h"

namespace {

// The numbers of a points attribute, read as the interpreter reads them:
// blanks separate the numbers (the tokenizer has made commas blanks).
QRLList<double> pointsOf(const std::string& value) {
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
void elementWork(int32_t i, fuzz::PlotWork& w) {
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
    else if (name == "points") points = pointsOf(value);
    else if (name == "d") path = value;
  }
  outline = SVGStroke.has(1) && SVGStroke(1) != -9999.0f;
  fill = SVGFill.has(1) && SVGFill(1) != -9999.0f;
  if (kind == "line") {
    w.pen += fuzz::lineWork(px, hdr, x1, y1, x2, y2);
  } else if (kind == "rect") {
    double ax = 0, ay = 0, ex = 0, ey = 0;
    pltdetail::toImage(hdr, x1, y1, ax, ay);
    pltdetail::toImage(hdr, x1 + x2, y1 + y2, ex, ey);
    w.pen += fuzz::lineWork(px, hdr, ax, ay, ax, ey) + fuzz::lineWork(px, hdr, ax, ey, ex, ey) +
             fuzz::lineWork(px, hdr, ex, ey, ex, ay) + fuzz::lineWork(px, hdr, ex, ay, ax, ay);
  } else if (kind == "circle") {
    w.pen += fuzz::ovalWork(px, hdr, r, 1, outline, fill);
  } else if (kind == "ellipse") {
    w.pen += fuzz::ovalWork(px, hdr, rx, ry / (rx == 0 ? 0.000001 : rx), outline, fill);
  } else if (kind == "polyline" || kind == "polygon") {
    w.pen += fuzz::polylineWork(px, hdr, points, kind == "polygon");
    if (fill && kind == "polygon") {
      const int32_t kept = PENSIZE;
      PLTSet("PENSIZE", 1);
      w.pen += fuzz::polylineWork(px, hdr, points, true);
      PLTSet("PENSIZE", kept);
    }
  } else if (kind == "path") {
    // Every path starts from the origin; its fill outline first, at pen 1.
    for (int pass = fill ? 0 : 1; pass < 2; ++pass) {
      const int32_t kept = PENSIZE;
      if (pass == 0) PLTSet("PENSIZE", 1);
      PLTPair cur{0, 0}, ctl{0, 0}, start{0, 0};
      fuzz::pathWork(px, hdr, path, cur, ctl, start, w, true);
      if (pass == 0) PLTSet("PENSIZE", kept);
    }
  }
}

// Reads the file as the interpreter does and sums the work of its drawing
// elements in both drawing passes. Stops once beyond a budget.
fuzz::PlotWork svgWork(const uint8_t* data, size_t size) {
  fuzz::PlotWork w;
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
          elementWork(i, w);
        }
      }
    } catch (const platform::RuntimeFault&) {
      // the fault ends the pass, as the interpreter's trap does
    }
  }
  PLTControlPointDisplay = 0;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  GLBBandEmpty.fill(-9999);
  GLBBandZero.fill(0);
  GLBTestGeneration = 0;
  SVGSkeletonColourInit();
  FIXErrCode = 0;
  if (!svgWork(data, size).within()) return 0;
  const std::string path = fuzz::writeInput(data, size, "input.svg");
  h.answerOpen(path);
  FIXErrCode = 0;
  SUBSvgInterpreter(RMMat[4], 4, RMMat[0], 0, 2);
  return 0;
}
