// QPSUBSVG: one pass of the SVG symbol interpreter over the element directory -
// the svg element creates the image, g and the element ends keep the style
// levels, the seven drawing elements go through the plot library.
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"

namespace {

// Reads an offset from the shared table GLBJitter. The point loop passes i % 32, so its index
// stays within 0 to 31.
double jitter(int32_t i) { return GLBJitter[static_cast<size_t>(i)]; }

// Only ASCII letters, digits, '-' and '_' pass. SUBSvgFileName falls back to its fixed text as
// soon as one character of the id fails.
bool safeIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Appends to SVGExecProtocol, ending each line with CR LF. The interpreter later copies the whole
// text into section 4 of the parser protocol.
void addLine(const std::string& line) {
  SVGExecProtocol += line;
  SVGExecProtocol += "\r\n";
}

// A whole number of coordinates halved: "2", "2.5".
std::string pointCount(const QRLList<double>& points) {
  // Treats ubound as the number of coordinates, so a list with ubound 5 gives "2" plus ".5", that
  // is "2.5". A list whose ubound is below 1 gives "0".
  const int64_t n = points.ubound() < 1 ? 0 : points.ubound();
  std::string text = std::to_string(n / 2);
  if (n % 2 != 0) text += ".5";
  return text;
}

// The points rule: runs of blanks become one, the ends are trimmed, blanks
// separate the numbers; the tokenizer has already turned commas into blanks.
void readPoints(std::string value, QRLList<double>& points) {
  // Each pass turns every pair of blanks into one, so a run of n blanks shrinks to about n / 2 per
  // pass. For example 5 blanks become 3, then 2, then 1. Ten passes collapse runs of up to 1024
  // blanks into one.
  for (int pass = 0; pass < 10; ++pass) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] == ' ' && i + 1 < value.size() && value[i + 1] == ' ') {
        out += ' ';
        ++i;
      } else {
        out += value[i];
      }
    }
    value.swap(out);
  }
  value = platform::trimBlanks(value);
  // Once the ends are trimmed, every blank separates two numbers, and the numbers reach
  // QRLSplitDoubles separated by commas.
  for (char& c : value)
    if (c == ' ') c = ',';
  QRLSplitDoubles(value, points);
}

void jitterPoints(QRLList<double>& points) {
  // Adds one offset per coordinate, so the x and y of a point get different table entries;
  // coordinate 32 wraps back to entry 0.
  for (int32_t i = 1; i <= points.ubound(); ++i) points(i) += jitter(i % 32);
}

// The primitives may rebuild the pen tip, which resets the error byte; an
// element other than a fill or a path stroke leaves the byte as it finds it.
template <class Draw>
void keepingErrorByte(Draw&& draw) {
  const uint8_t kept = FIXErrCode;
  draw();
  FIXErrCode = kept;
}

// A fill exists only when band 1 is present and differs from -9999.0. Both the fill calls and the
// W447 warnings depend on this test.
bool hasFill() { return SVGFill.has(1) && SVGFill(1) != -9999.0f; }

// Holds the values of one pass. create lets an svg element build the image; draw lets the seven
// drawing elements render. The geometry fields are not cleared between elements, so the found
// flags in drawingElement decide whether a value was read for the current element.
struct Pass {
  ImageMatrix& pixels;
  int16_t store;
  bool create;
  bool draw;

  QRLList<double> p1{1, 2}, p2{1, 2};
  double radius = 0, rx = 0, ry = 0;
  QRLList<double> points;
  std::string pathData;
  QRLList<double> seed{1, 2};
  // The constructor sets band 2 to -9999.0 and every other band to 19999.0. fillShape draws the
  // outline in this vector and passes the same vector to PLTFill as its border, so the flood stops
  // at that outline.
  QRLList<float> fillBorder{1, 32};
  int32_t width = 0, height = 0;
  std::string id;

  Pass(ImageMatrix& px, int16_t s, bool c, bool d) : pixels(px), store(s), create(c), draw(d) {
    for (int32_t b = 1; b <= 32; ++b) fillBorder(b) = b == 2 ? -9999.0f : 19999.0f;
  }

  // Sets the store's file name and the signature name from the current id. An empty id, or one
  // with other characters, gives the fallback file name.
  void setNames() {
    RMFileName[static_cast<size_t>(store)] = SUBSvgFileName(id);
    SVGSignatureName = id;
  }

  // Opens the root style level. width, height and id are read here; every other attribute goes to
  // the root style. SUBSvgStyleRootDone then copies the root style to the group level, so the
  // elements that follow start from it.
  void svgElement(int32_t i) {
    const SVGElement& e = SVGElements[static_cast<size_t>(i)];
    id.clear();
    bool hasWidth = false, hasHeight = false;
    SUBSvgStyleBegin(SVGStyleLevel::Root);
    for (size_t a = 1; a < e.attributeNames.size(); ++a) {
      const std::string& name = e.attributeNames[a];
      std::string value = e.attributeValues[a];
      if (name == "width") {
        width = platform::cint32(QRLStrToDbl(value));
        // A width of 2 or less counts as missing. width="2" therefore creates no image, even
        // though the field keeps the value.
        hasWidth = width > 2;
      } else if (name == "height") {
        height = platform::cint32(QRLStrToDbl(value));
        hasHeight = height > 2;
      } else if (name == "id") {
        id = platform::toLower(value);
      } else {
        SUBSvgStyleApply(SVGStyleLevel::Root, i, name, value);
      }
    }
    // The image is built only in a pass with create set and only when both sizes are valid. An svg
    // element without them leaves the store as it was.
    if (hasWidth && hasHeight && create) createImage();
    SVGSignatureName = id;
    SUBSvgStyleRootDone();
  }

  // The header and the array reach the store together, or not at all.
  void createImage() {
    // The image is one pixel wider and taller than the symbol, so coordinates run from -width/2 to
    // +width/2 inclusive. For example, width 200 gives X = 201 and a geo range of -100 * FIXDIV to
    // 100 * FIXDIV, with the origin at the centre.
    const uint8_t kept = FIXErrCode;
    FIXHeader h;
    int32_t X = width + 1, Y = height + 1;
    uint8_t bands = 3;
    FIXHdrInit(h, X, Y, bands, 0, "BYTE");
    // FIXHdrInit may report an error or change X or Y. Either raises the overflow fault before
    // anything is written to the store.
    if (FIXErrCode != 0 || X != width + 1 || Y != height + 1) platform::raiseFault(platform::kFaultOverflow);
    h.GeoSWPX = -int64_t{width} * FIXDIV / 2;
    h.GeoNEPX = int64_t{width} * FIXDIV / 2;
    h.GeoSWPY = -int64_t{height} * FIXDIV / 2;
    h.GeoNEPY = int64_t{height} * FIXDIV / 2;
    h.GeoNUni = "F";
    h.RadMode = "RGB";
    h.RadBLev = 255 * int64_t{FIXDIV};
    h.RadWLev = 0;
    ImageMatrix fresh;
    HFServices& hf = HFS();
    // The new pixels are cleared into a local matrix first. A failure raises the fault while
    // pixels and RMHeader still hold their old content.
    FIXMatClear(h, fresh, FixBandValues(GLBBandZero), &hf.Text2(), &hf.ProgressBar1());
    if (FIXErrCode != 0) platform::raiseFault(platform::kFaultOutOfMemory);
    const auto k = static_cast<size_t>(store);
    RMHeader[k] = h;
    pixels = std::move(fresh);
    RMOccupied[k] = -1;
    RMFileName[k] = SUBSvgFileName(id);
    // Image creation leaves the error byte as it found it, like the drawing primitives.
    FIXErrCode = kept;
  }

  void gElement(int32_t i) {
    const SVGElement& e = SVGElements[static_cast<size_t>(i)];
    SUBSvgStyleBegin(SVGStyleLevel::Group);
    for (size_t a = 1; a < e.attributeNames.size(); ++a) {
      const std::string& name = e.attributeNames[a];
      std::string value = e.attributeValues[a];
      if (name == "id") id = platform::toLower(value);
      else SUBSvgStyleApply(SVGStyleLevel::Group, i, name, value);
    }
    setNames();
  }

  // Element warnings pass the element index negated; the tokenizer passes token indexes unchanged.
  void warn(int32_t i, const char* code, const std::string& text) { SUBSvgProtocolEntry(-i, code, text); }

  // The d attribute drawn as SVG reads it: every path starts from (0, 0), so a
  // leading "m" is absolute whatever was drawn before (the fill outline of
  // the same path, or another symbol), and "z" returns to the subpath's start.
  void svgPath(const QRLList<float>& value) {
    PLTCurrentPoint = PLTControlPoint = PLTSubpathStart = {0, 0};
    PLTPath(pixels, store, pathData, value, true);
  }

  // Fill of polygon and path: the outline at pen 1 in the border value, then
  // the flood fill from the seed.
  void fillShape(int32_t i, bool polygon) {
    // The outline is drawn first so that the border exists before the flood starts. It is drawn at
    // pen 1, and the pen is restored before the fill.
    const int32_t kept = PENSIZE;
    PLTSet("PENSIZE", 1);
    if (polygon) {
      keepingErrorByte([&] { PLTPolygon(pixels, store, points, fillBorder); });
      addLine("P006/PGON/Contour:  " + pointCount(points) + " Points ");
    } else {
      keepingErrorByte([&] { svgPath(fillBorder); });
      addLine("P009/PATH/Contour:" + pathData);
    }
    PLTSet("PENSIZE", kept);
    // Clears any error left by the outline, so that W442 reports only an error raised by PLTFill.
    FIXErrCode = 0;
    PLTFill(pixels, store, seed, fillBorder, SVGFill);
    addLine(std::string(polygon ? "P007/PGON/Fill   :  " : "P010/PATH/Fill   :  ") + SUBSvgColorText(SVGFill));
    if (FIXErrCode != 0)
      warn(i, "W442",
           std::string(polygon ? "Fehler beim Füllen eines <polygon>-Elementes. Fehlercode "
                               : "Fehler beim Füllen eines <path>-Elementes. Fehlercode ") +
               std::to_string(FIXErrCode));
  }

  void drawingElement(int32_t i, const std::string& kind) {
    const SVGElement& e = SVGElements[static_cast<size_t>(i)];
    // There is one flag per required attribute. The ellipse reuses fx2 and fy2 for rx and ry, and
    // fpts stands for either points or d.
    bool fx1 = false, fy1 = false, fx2 = false, fy2 = false, fr = false, fpts = false, fzx = false, fzy = false;
    SUBSvgStyleBegin(SVGStyleLevel::Element);
    for (size_t a = 1; a < e.attributeNames.size(); ++a) {
      const std::string& name = e.attributeNames[a];
      std::string value = e.attributeValues[a];
      // Style attributes are consumed first. At element level they change only the current stroke,
      // fill and pen; nothing is stored for later elements.
      if (SUBSvgStyleApply(SVGStyleLevel::Element, i, name, value)) continue;
      if (kind == "line") {
        if (name == "x1") p1(1) = QRLStrToDbl(value) + jitter(13), fx1 = true;
        else if (name == "y1") p1(2) = QRLStrToDbl(value) + jitter(14), fy1 = true;
        else if (name == "x2") p2(1) = QRLStrToDbl(value) + jitter(15), fx2 = true;
        else if (name == "y2") p2(2) = QRLStrToDbl(value) + jitter(16), fy2 = true;
      } else if (kind == "rect") {
        if (name == "x") p1(1) = QRLStrToDbl(value) + jitter(17), fx1 = true;
        else if (name == "y") p1(2) = QRLStrToDbl(value) + jitter(18), fy1 = true;
        else if (name == "height") p2(2) = QRLStrToDbl(value) + p1(2) + jitter(19), fy2 = true;
        else if (name == "width") p2(1) = QRLStrToDbl(value) + p1(1) + jitter(20), fx2 = true;
      } else if (kind == "circle" || kind == "ellipse") {
        // Unlike line and rect, circle and ellipse centres and radii get no jitter.
        if (name == "cx") p1(1) = QRLStrToDbl(value), fx1 = true;
        else if (name == "cy") p1(2) = QRLStrToDbl(value), fy1 = true;
        else if (kind == "circle" && name == "r") radius = QRLStrToDbl(value), fr = true;
        else if (kind == "ellipse" && name == "rx") rx = QRLStrToDbl(value), fx2 = true;
        else if (kind == "ellipse" && name == "ry") ry = QRLStrToDbl(value), fy2 = true;
      } else if (kind == "polyline" || kind == "polygon") {
        if (name == "points") readPoints(value, points), fpts = true;
        else if (kind == "polygon" && name == "zx") seed(1) = QRLStrToDbl(value), fzx = true;
        else if (kind == "polygon" && name == "zy") seed(2) = QRLStrToDbl(value), fzy = true;
      } else if (kind == "path") {
        if (name == "d") pathData = value, fpts = true;
        else if (name == "zx") seed(1) = QRLStrToDbl(value), fzx = true;
        else if (name == "zy") seed(2) = QRLStrToDbl(value), fzy = true;
      }
    }

    const std::string stroke = SUBSvgColorText(SVGStroke);
    if (kind == "line") {
      // A missing coordinate writes a warning and draws nothing. warn returns void, so the return
      // only ends the method.
      if (!(fx1 && fy1 && fx2 && fy2)) return warn(i, "W401", "<line>-Element nicht gezeichnet, weil x1, y1, x2 oder y2 fehlte(n)");
      keepingErrorByte([&] { PLTPlotLine(pixels, store, p1, p2, SVGStroke); });
      addLine("P001/LINE/Stroke :  " + stroke);
    } else if (kind == "rect") {
      if (!(fx1 && fy1 && fx2 && fy2))
        return warn(i, "W402", "<rect>-Element nicht gezeichnet, weil x, y, width oder height fehlte(n)");
      keepingErrorByte([&] { PLTPlotRect(pixels, store, p1, p2, SVGStroke, SVGFill); });
      addLine("P002/RECT/Str/F  :  " + stroke + " / " + SUBSvgColorText(SVGFill));
    } else if (kind == "circle") {
      if (!(fx1 && fy1 && fr))
        return warn(i, "W403", "<circle>-Element nicht gezeichnet, weil cx, cy oder r fehlte(n)");
      keepingErrorByte([&] { PLTPlotCircle(pixels, store, p1, radius, SVGStroke, SVGFill); });
      addLine("P003/CIRCLE/Str/F:  " + stroke + " / " + SUBSvgColorText(SVGFill));
    } else if (kind == "ellipse") {
      if (!(fx1 && fy1 && fx2 && fy2))
        return warn(i, "W404", "<ellipse>-Element nicht gezeichnet, weil cx, cy, rx oder ry fehlte(n)");
      keepingErrorByte([&] { PLTPlotEllipse(pixels, store, p1, rx, ry, SVGStroke, SVGFill); });
      addLine("P004/ELLIPS/Str/F:  " + stroke + " / " + SUBSvgColorText(SVGFill));
    } else if (kind == "polyline") {
      if (!fpts) return warn(i, "W405", "<polyline>-Element nicht gezeichnet, weil points fehlte");
      jitterPoints(points);
      keepingErrorByte([&] { PLTPolyline(pixels, store, points, SVGStroke); });
      addLine("P005/PLIN/Stroke :  " + pointCount(points) + " Points, " + stroke);
    } else if (kind == "polygon") {
      // The fill runs before the stroke, so the stroke is drawn on top of the fill outline. The
      // fill needs a fill colour and both seed coordinates zx and zy.
      if (fpts) {
        jitterPoints(points);
        if (hasFill() && fzx && fzy) fillShape(i, true);
        keepingErrorByte([&] { PLTPolygon(pixels, store, points, SVGStroke); });
        addLine("P008/PGON/Stroke :  " + pointCount(points) + " Points, " + stroke);
      } else {
        warn(i, "W406", "<polygon>-Element nicht gezeichnet, weil points fehlte");
      }
      // This check does not depend on points. A polygon with a fill but an incomplete seed gets
      // W447 even when it is not drawn at all.
      if (hasFill() && !(fzx && fzy))
        warn(i, "W447", "<polygon>-Element konnte nicht gefüllt werden, weil zx oder zy fehlte.");
    } else {  // path
      if (fpts) {
        if (hasFill() && fzx && fzy) fillShape(i, false);
        // Unlike the other drawing elements, the path stroke starts from a cleared error byte and
        // keeps the error it raises. W444 can then report that error.
        FIXErrCode = 0;
        svgPath(SVGStroke);
        addLine("P011/PATH/Data   :" + pathData);
        if (FIXErrCode != 0)
          warn(i, "W444", "Fehler beim Zeichnen eines <path>-Elementes. Fehlercode " + std::to_string(FIXErrCode));
      } else {
        warn(i, "W406", "<path>-Element nicht gezeichnet, weil das Datenattribut d fehlte");
      }
      if (hasFill() && !(fzx && fzy))
        warn(i, "W447", "<path>-Element konnte nicht gefüllt werden, weil zx oder zy fehlte.");
    }
  }

  // Styles are reset at the start of every pass, so each pass starts from the default colours and
  // pen 10. Index 0 is the empty entry the tokenizer puts first, so the loop starts at 1 and stops
  // at whichever bound is reached first. Structure elements are handled even when draw is off, so
  // a creation pass still builds the image and sets the names.
  void run() {
    PLTInitIfNeeded();
    PLTSet("COORDMODE", 1);
    SUBSvgStyleReset();
    for (int32_t i = 1; i <= SVGElementCount && static_cast<size_t>(i) < SVGElements.size(); ++i) {
      const std::string& name = SVGElements[static_cast<size_t>(i)].name;
      if (name == "svg") svgElement(i);
      else if (name == "g") gElement(i);
      else if (name == "/g") SUBSvgStyleGroupEnd();
      else if (name == "/svg") SUBSvgStyleSvgEnd();
      else if (draw && (name == "line" || name == "rect" || name == "circle" || name == "ellipse" ||
                        name == "polyline" || name == "polygon" || name == "path"))
        drawingElement(i, name);
    }
  }
};

}  // namespace

// An empty id, or one with any character outside safeIdChar, gives "<SVG-Bild>". Otherwise, for
// example, id "house" gives SVGFilePrefix + "house.fix".
std::string SUBSvgFileName(const std::string& id) {
  if (id.empty()) return "<SVG-Bild>";
  for (char c : id)
    if (!safeIdChar(c)) return "<SVG-Bild>";
  return SVGFilePrefix + id + ".fix";
}

void SUBSvgExecute(ImageMatrix& pixels, int16_t store, int16_t create, int16_t draw) {
  // The store index is checked here, before Pass uses it to index RMHeader and RMFileName.
  if (store < 0 || store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  Pass pass(pixels, store, create != 0, draw != 0);
  HPTrapInRunGeneration([&] { pass.run(); });
}
