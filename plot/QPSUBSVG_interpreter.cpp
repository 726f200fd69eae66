// QPSUBSVG: the SVG interpreter command - reading the symbol file, the passes
// over the element directory, the drawing skeleton with its legend and the
// parser protocol.
#include <array>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBNET.h"
#include "plot/QPSUBSVG.h"

namespace {

constexpr const char* kCrLf = "\r\n";

// The encoding named by an XML declaration at the start of the text, lower case.
std::string declaredEncoding(const std::string& bytes) {
  // A leading UTF-8 byte order mark is skipped. The declaration is recognised only at the very
  // start of the text; without it the result is empty.
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (bytes.compare(start, 5, "<?xml") != 0) return {};
  const size_t end = bytes.find("?>", start);
  if (end == std::string::npos) return {};
  const std::string decl = platform::toLower(std::string_view(bytes).substr(start, end - start));
  size_t at = decl.find("encoding");
  if (at == std::string::npos) return {};
  at = decl.find_first_of("\"'", at);
  if (at == std::string::npos) return {};
  // The closing quote must match the opening one. For example, encoding="ISO-8859-1" yields
  // "iso-8859-1", because the whole declaration has been lower-cased.
  const size_t close = decl.find(decl[at], at + 1);
  if (close == std::string::npos) return {};
  return decl.substr(at + 1, close - at - 1);
}

// Pads to at least four digits: 7 gives "0007", and 12345 stays as it is.
std::string fourDigits(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

void line(std::string& out, const std::string& text) {
  out += text;
  out += kCrLf;
}

// Must run before SUBSvgTokenize, which rewrites SVGSourceLines in place. Section 1 therefore
// lists the lines as they were read, numbered from 0001.
void protocolHeader(const std::string& path) {
  SVGProtocol.clear();
  line(SVGProtocol, "");
  line(SVGProtocol, "QUOREL -- SVG-INTERPRETATION: PARSER PROTOCOL");
  line(SVGProtocol, "=============================================");
  line(SVGProtocol, "");
  line(SVGProtocol, "Filename:               " + path);
  line(SVGProtocol, "");
  line(SVGProtocol, "1. THE READ FILE");
  line(SVGProtocol, "----------------");
  line(SVGProtocol, "");
  for (int32_t i = 1; i <= SVGSourceLines.ubound(); ++i) line(SVGProtocol, fourDigits(i) + " " + SVGSourceLines(i));
}

// Writes the sections built by the tokenizer and by the passes. Token text is cut after 99
// characters and marked with "...". The LENGTH column counts characters, not bytes.
void protocolSections() {
  const std::string dashes(126, '-');
  line(SVGProtocol, "");
  line(SVGProtocol, "2. THE TOKEN LIST");
  line(SVGProtocol, "-----------------");
  line(SVGProtocol, "");
  line(SVGProtocol, "Number of Tokens: " + std::to_string(SVGTokens.v.empty() ? 0 : SVGTokens.ubound()));
  line(SVGProtocol, "");
  line(SVGProtocol, "INDEX   LENGTH  TYPE    TOKEN");
  line(SVGProtocol, dashes);
  for (int32_t i = 1; !SVGTokens.v.empty() && i <= SVGTokens.ubound(); ++i) {
    const std::string& t = SVGTokens(i);
    const size_t n = platform::charCount(t);
    const std::string type = SVGTokenTypes.has(i) ? SVGTokenTypes(i) : std::string();
    line(SVGProtocol, fourDigits(i) + "\t" + std::to_string(n) + "\t" + type + "\t" + platform::leftChars(t, 99) +
                          (n > 99 ? "..." : ""));
  }
  line(SVGProtocol, dashes);
  line(SVGProtocol, "");
  line(SVGProtocol, "3. THE ELEMENT DIRECTORY");
  line(SVGProtocol, "------------------------");
  line(SVGProtocol, "");
  for (int32_t i = 1; i <= SVGElementCount && static_cast<size_t>(i) < SVGElements.size(); ++i) {
    const SVGElement& e = SVGElements[static_cast<size_t>(i)];
    line(SVGProtocol, "Element " + std::to_string(i) + ": " + e.name);
    for (size_t j = 1; j < e.attributeNames.size(); ++j)
      line(SVGProtocol, "  Attribut " + std::to_string(i) + "." + std::to_string(j) + " " + e.attributeNames[j] +
                            "=\"" + e.attributeValues[j] + "\"");
  }
  line(SVGProtocol, "");
  line(SVGProtocol, "4. THE EXECUTION PROTOCOL");
  line(SVGProtocol, "-------------------------");
  line(SVGProtocol, "");
  SVGProtocol += SVGExecProtocol;
  line(SVGProtocol, "");
  line(SVGProtocol, "[Protocol End]");
}

// Builds a four-band colour from three channel values, with band 4 set to 0.
QRLList<float> grey(float r, float g, float b) {
  QRLList<float> z(1, 4);
  z(1) = r;
  z(2) = g;
  z(3) = b;
  z(4) = 0;
  return z;
}

QRLList<double> point(double x, double y) {
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  return p;
}

// Grids every 0.1, 0.5 and 1 mm, the axes and the millimetre numbers.
void drawSkeleton(ImageMatrix& target, int16_t targetNo) {
  // The grids are drawn from finest to coarsest, so the coarser lines lie over the finer ones.
  // Spacings of 10, 50 and 100 units correspond to the 0.1, 0.5 and 1 mm named above.
  const struct {
    double spacing;
    QRLList<float> z;
  } grids[] = {{10, grey(14, 18, 22)}, {50, grey(28, 36, 44)}, {100, grey(42, 54, 66)}};
  for (const auto& g : grids) {
    int32_t pen = 1;
    double xs = g.spacing, ys = g.spacing;
    SUBNetDrawLines(target, targetNo, pen, xs, ys, g.z);
  }
  const QRLList<float> axis = grey(84, 108, 132);
  PLTPlotLine(target, targetNo, point(-10000, 0), point(10000, 0), axis);
  PLTPlotLine(target, targetNo, point(0, -10000), point(0, 10000), axis);
  const FIXHeader& h = RMHeader[static_cast<size_t>(targetNo)];
  const double halfX = static_cast<double>(h.ImgXXXX.lo) / 2, halfY = static_cast<double>(h.ImgYYYY.lo) / 2;
  // Writes labels -50 to 50, 100 units apart along both axes, each 6 units off the axis. Negative
  // labels move a further 10 units left.
  for (int32_t w = -50; w <= 50; ++w) {
    const std::string text = std::to_string(w);
    const double shift = w < 0 ? -10 : 0;
    PLTSketchText(target, point(halfX + 6 + shift, halfY + 100.0 * w + 6), text, axis);
    PLTSketchText(target, point(halfX + 100.0 * w + 6 + shift, halfY + 6), text, axis);
  }
}

// Draws the legend in the colour returned by PLTMarkValue, headed by the signature name in upper
// case.
void drawLegend(ImageMatrix& target) {
  const std::array<float, 32> mark = PLTMarkValue();
  QRLList<float> z(1, 32);
  for (int32_t b = 1; b <= 32; ++b) z(b) = mark[static_cast<size_t>(b - 1)];
  const auto sign = [](char code, const char* text) { return std::string(1, code) + text; };
  PLTSketchText(target, point(16, 86), platform::toUpper(SVGSignatureName), z);
  PLTSketchText(target, point(16, 66), sign('\x04', " REGULAR POINT"), z);
  PLTSketchText(target, point(16, 56), sign('\x05', " CENTER OF THE CIRCLE/ELLIPSE"), z);
  PLTSketchText(target, point(16, 46), sign('\x02', " BÉZIER CONTROL POINT"), z);
  PLTSketchText(target, point(16, 36), sign('\x08', " FILL INITIATOR"), z);
  PLTSketchText(target, point(16, 16),
                "QUOREL SVG http://www.w3.org/TR/2003/REC-SVG11-20030114 SUBSET IMPLEMENTATION", z);
}

void status(HFServices& hf, const std::string& text) {
  hf.Text2().setText(text);
  hf.Text2().refresh();
}

}  // namespace

// Text declared in one of the four Latin encodings is converted with fromCp1252. Any other text
// only loses a leading byte order mark.
std::vector<std::string> SUBSvgSplitLines(const std::string& raw) {
  const std::string enc = declaredEncoding(raw);
  std::string text;
  if (enc == "windows-1252" || enc == "iso-8859-1" || enc == "latin1" || enc == "iso_8859-1")
    text = platform::fromCp1252(raw);
  else
    text = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? raw.substr(3) : raw;
  std::vector<std::string> lines;
  size_t pos = 0;
  // Splits at LF and drops one CR before it. "a\r\nb" gives "a" and "b". A text ending in LF gives
  // no empty last line, and an empty text gives no lines.
  while (pos < text.size()) {
    size_t f = text.find('\n', pos);
    const bool last = f == std::string::npos;
    if (last) f = text.size();
    size_t end = f;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.emplace_back(text, pos, end - pos);
    pos = last ? text.size() : f + 1;
  }
  return lines;
}

void SUBSvgInterpreter(ImageMatrix& /*source*/, int16_t /*sourceNo*/, ImageMatrix& target, int16_t targetNo,
                       int32_t mode) {
  // The marks end with the command, however it ends.
  struct MarksOff {
    // The destructor switches the marks off on every exit from the command, including a raised
    // fault.
    ~MarksOff() { PLTControlPointDisplay = 0; }
  } marksOff;
  HPTrapInRunGeneration([&] {
    const bool skeleton = mode != 0;
    const bool protocol = mode == 2;
    HFServices& hf = HFS();

    const std::string path = SUBDatOpenDialog("Scalable Vector Graphics-Datei öffnen", "SVG-Dateien|*.svg");
    // Error code 91 after the dialog ends the command with a status message only.
    if (FIXErrCode == 91) {
      status(hf, "SVG-Interpretation abgebrochen");
      return;
    }
    status(hf, "Plot aus SVG-Datei ...");

    const std::vector<std::string> lines = SUBSvgSplitLines(fixio::readWholeFile(path));
    for (size_t n = 1; n <= lines.size(); ++n)
      status(hf, "SVG-Browser: Datei »" + path + "«, Pass 1, Zeile " + std::to_string(n));
    // A file without any line leaves nothing to interpret.
    if (lines.empty()) platform::raiseFault(platform::kFaultSubscript);
    SVGSourceLines = QRLList<std::string>(1, static_cast<int32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) SVGSourceLines.v[i] = lines[i];

    if (protocol) protocolHeader(path);
    SVGExecProtocol.clear();
    SUBSvgTokenize();

    // The first pass only creates the image, so the store exists before the skeleton is drawn. The
    // skeleton comes next, so that the second pass draws the symbol over the grid.
    SUBSvgExecute(target, targetNo, -1, 0);
    if (skeleton) drawSkeleton(target, targetNo);

    PLTControlPointDisplay = 0;
    SUBSvgExecute(target, targetNo, 0, -1);
    status(hf, "Signatur " + SVGSignatureName + " geplottet.");

    // The third pass redraws with the control point marks on. Its protocol lines are discarded by
    // restoring the saved text, so the protocol lists the drawing only once.
    if (skeleton) {
      const std::string kept = SVGExecProtocol;
      PLTControlPointDisplay = -1;
      SUBSvgExecute(target, targetNo, 0, -1);
      drawLegend(target);
      PLTControlPointDisplay = 0;
      SVGExecProtocol = kept;
    }
    status(hf, "Signaturskelett " + SVGSignatureName + " geplottet.");

    if (protocol) protocolSections();
    int32_t shown = targetNo;
    hf.PICShoStore(shown);
    if (protocol) {
      hf.TextWindowSetCaption("SVG-Protokoll");
      hf.TextWindowSetText(SVGProtocol);
      hf.TextWindowSetFontIsMonospaced(true);
      hf.TextWindowShow(true);
    }
    // Outside test generation, all protocol buffers and the path errors are cleared after the
    // window has received its text.
    if (GLBTestGeneration == 0) {
      SVGProtocol.clear();
      SVGExecProtocol.clear();
      PLTPathErrors.clear();
    }
    status(hf, "Signaturplot " + SVGSignatureName + ": Fertig.");
  });
}
