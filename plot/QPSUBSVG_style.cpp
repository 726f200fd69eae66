// QPSUBSVG: the style levels of the SVG symbol interpreter (default, root,
// group, element) and the four style procedures.
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"

namespace {

// Copies the 32 entries of GLBBandEmpty. This is the colour for "none" and the default fill.
QRLList<float> bandEmpty() {
  QRLList<float> v(1, 32);
  for (int32_t b = 1; b <= 32; ++b) v(b) = GLBBandEmpty[static_cast<size_t>(b - 1)];
  return v;
}

// Copies between levels band by band over the bands both vectors have.
void copyColour(const QRLList<float>& from, QRLList<float>& to) {
  // An empty target is first sized to bands 1 to 32, so that the copy has bands to write into.
  if (to.v.empty()) to.redim(1, 32);
  QRLCopyLongArray(from, to);
}

void setColour(std::string& value, QRLList<float>& target) {
  QRLList<float> converted;
  SUBSvgColorToRgb(value, "RGB", converted);
  // The conversion always runs. For "none" its result is then replaced by the empty band colour.
  if (platform::toLower(value) == "none") target = bandEmpty();
  else target = std::move(converted);
}

void replaceAllIn(std::string& s, std::string_view what, std::string_view with) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  size_t pos = 0;
  for (size_t f = s.find(what); f != std::string::npos; f = s.find(what, pos)) {
    out.append(s, pos, f - pos);
    out.append(with);
    pos = f + what.size();
  }
  out.append(s, pos, std::string::npos);
  s.swap(out);
}

}  // namespace

void SUBSvgStyleFill(std::string& value) { setColour(value, SVGFill); }

// "none" sets the pen to 0. A later stroke colour finds that 0 and restores a width from the
// group, then the root, then the default, taking the first one that is not 0.
void SUBSvgStyleStroke(std::string& value) {
  setColour(value, SVGStroke);
  if (platform::toLower(value) == "none") {
    PLTSet("PENSIZE", 0);
    return;
  }
  if (PENSIZE == 0) PLTSet("PENSIZE", SVGGroupWidth);
  if (PENSIZE == 0) PLTSet("PENSIZE", SVGRootWidth);
  if (PENSIZE == 0) PLTSet("PENSIZE", SVGDefaultWidth);
}

void SUBSvgStyleStrokeWidth(std::string& value) { PLTSet("PENSIZE", QRLStrToDbl(value)); }

// Lower-cases the text, puts a blank after every colon and turns semicolons and commas into
// blanks. "stroke:red;fill:none" becomes the pairs "stroke:" red and "fill:" none. Any unknown key
// sets FIXErrCode to 87, which is cleared at the start.
void SUBSvgStyleAttribute(std::string& value) {
  FIXErrCode = 0;
  std::string s = platform::toLower(value);
  replaceAllIn(s, ":", ": ");
  replaceAllIn(s, ";", " ");
  replaceAllIn(s, ",", " ");
  s = platform::trimBlanks(s);
  const std::vector<std::string_view> parts = qrlnum::splitAt(s, ' ');
  // Pairs from part 0: key i, value i + 1; a last key without a value is left.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::string_view key = parts[i];
    std::string v(parts[i + 1]);
    if (key == "stroke-width:") SUBSvgStyleStrokeWidth(v);
    else if (key == "stroke:") SUBSvgStyleStroke(v);
    else if (key == "fill:") SUBSvgStyleFill(v);
    else FIXErrCode = 87;  // "Unbekannte Angabe im style-Attribut"
  }
}

void SUBSvgStyleReset() {
  SUBSvgColorToRgb("black", "RGB", SVGDefaultStroke);
  SVGRootStroke = SVGDefaultStroke;
  SVGGroupStroke = SVGDefaultStroke;
  SVGStroke = SVGDefaultStroke;
  SVGDefaultFill = bandEmpty();
  SVGRootFill = SVGDefaultFill;
  SVGGroupFill = SVGDefaultFill;
  SVGFill = SVGDefaultFill;
  SVGDefaultWidth = SVGRootWidth = SVGGroupWidth = 10;
  PLTSet("PENSIZE", 10);
}

// The root level starts from the default pen width. Groups and elements start from the group
// level's values.
void SUBSvgStyleBegin(SVGStyleLevel level) {
  switch (level) {
    case SVGStyleLevel::Root:
      copyColour(SVGRootStroke, SVGStroke);
      copyColour(SVGRootFill, SVGFill);
      PLTSet("PENSIZE", SVGDefaultWidth);
      break;
    case SVGStyleLevel::Group:
    case SVGStyleLevel::Element:
      copyColour(SVGGroupStroke, SVGStroke);
      copyColour(SVGGroupFill, SVGFill);
      PLTSet("PENSIZE", SVGGroupWidth);
      break;
  }
}

// Points at the stored values of the root or group level; the element level has none. Returns
// false for an attribute that is not a style attribute, so the caller treats it as geometry.
bool SUBSvgStyleApply(SVGStyleLevel level, int32_t element, const std::string& name, std::string& value) {
  QRLList<float>* stroke = nullptr;
  QRLList<float>* fill = nullptr;
  int32_t* width = nullptr;
  if (level == SVGStyleLevel::Root) {
    stroke = &SVGRootStroke;
    fill = &SVGRootFill;
    width = &SVGRootWidth;
  } else if (level == SVGStyleLevel::Group) {
    stroke = &SVGGroupStroke;
    fill = &SVGGroupFill;
    width = &SVGGroupWidth;
  }
  if (name == "fill") {
    SUBSvgStyleFill(value);
    if (fill) copyColour(SVGFill, *fill);
  } else if (name == "stroke") {
    SUBSvgStyleStroke(value);
    if (width) *width = PENSIZE;
    if (stroke) copyColour(SVGStroke, *stroke);
  } else if (name == "stroke-width") {
    SUBSvgStyleStrokeWidth(value);
    if (width) *width = PENSIZE;
  } else if (name == "style") {
    SUBSvgStyleAttribute(value);
    if (FIXErrCode != 0) SUBSvgProtocolEntry(-element, "W445", "Unbekanntes Argument im Style-Attribut");
    if (fill) copyColour(SVGFill, *fill);
    if (width) *width = PENSIZE;
    if (stroke) copyColour(SVGStroke, *stroke);
  } else {
    return false;
  }
  return true;
}

// Hands the root style down to the group level. The end of a group does the same, so after "</g>"
// the next elements start from the root style again.
void SUBSvgStyleRootDone() {
  copyColour(SVGRootStroke, SVGGroupStroke);
  copyColour(SVGRootFill, SVGGroupFill);
  SVGGroupWidth = SVGRootWidth;
}

void SUBSvgStyleGroupEnd() { SUBSvgStyleRootDone(); }

// After "</svg>", every level returns to the default colours and width.
void SUBSvgStyleSvgEnd() {
  copyColour(SVGDefaultStroke, SVGRootStroke);
  copyColour(SVGDefaultStroke, SVGGroupStroke);
  copyColour(SVGDefaultStroke, SVGStroke);
  copyColour(SVGDefaultFill, SVGRootFill);
  copyColour(SVGDefaultFill, SVGGroupFill);
  copyColour(SVGDefaultFill, SVGFill);
  SVGRootWidth = SVGGroupWidth = SVGDefaultWidth;
}
