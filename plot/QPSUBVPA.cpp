// QPSUBVPA: one VPA instruction line. The line is cut into fields (double
// quotes protect blanks, which become "~"); field 0 is the keyword, the rest
// its parameters. An instruction with fewer parameters than it needs, an
// unknown keyword or an empty line does nothing.
#include "plot/QPSUBVPA.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"

// The fields of a line: quotes dropped (blanks and tabs inside them become
// "~"), tabs made blanks, runs of blanks one blank, split at the blanks.
std::vector<std::string> vpaFields(const std::string& line) {
  // In place and by whole fields: a line can carry megabytes of path data.
  std::string work(line.size(), '\0');
  size_t n = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted && (c == ' ' || c == '\t')) {
      work[n++] = '~';
    } else {
      work[n++] = c == '\t' ? ' ' : c;
    }
  }
  work.resize(n);
  std::vector<std::string> fields;
  if (work.empty()) return fields;
  // A run of blanks ends a field; one at the start or the end leaves an empty
  // first or last field.
  for (size_t i = 0;;) {
    const size_t j = work.find(' ', i);
    if (j == std::string::npos) {
      fields.emplace_back(work, i);
      break;
    }
    fields.emplace_back(work, i, j - i);
    i = work.find_first_not_of(' ', j);
    if (i == std::string::npos) {
      fields.emplace_back();
      break;
    }
  }
  return fields;
}

namespace {

// The parameter readers of one line.
struct VpaLine {
  std::vector<std::string> f;
  bool has(size_t i) const { return i < f.size(); }

  QRLList<double> point(size_t i) const {
    QRLList<double> p(1, 2, 0.0);
    QRLSplitPair(f[i], p);
    return p;
  }
  QRLList<float> grey(size_t i) const {
    QRLList<float> z;
    QRLSplitLongs(f[i], z);
    return z;
  }
  QRLList<double> list(size_t i) const {
    QRLList<double> l;
    QRLSplitDoubles(f[i], l);
    return l;
  }
  double number(size_t i) const { return QRLVal(f[i]); }
  std::string unquoted(size_t i) const {
    std::string raw = f[i], out;
    QRLUnquote(raw, out);
    return out;
  }
};

// The empty grey vector: draw no outline or no fill.
QRLList<float> vpaEmpty() {
  QRLList<float> z(1, 32, 0.0f);
  z(1) = -9999.0f;
  return z;
}

// The register-cross channel of a channel number, nullptr for another number.
PLTCrossTableData* vpaChannel(const std::string& field) {
  const int32_t c = platform::cint32(QRLStrToDbl(field));
  if (c == 1) return &PLTCrossTable1;
  if (c == 2) return &PLTCrossTable2;
  return nullptr;
}

// A fixed-point header field from a number; beyond its range the overflow fault.
void vpaFixed(int64_t& field, double v) { field = fixToCur(v); }

bool vpaDrawing(const std::string& key, const VpaLine& L, ImageMatrix& px, int32_t store) {
  auto need = [&](size_t n) { return L.has(n); };  // fields 1..n present
  if (key == "PIXEL") {
    if (need(2)) PLTPlotPixel(px, store, L.point(1), L.grey(2));
  } else if (key == "FATPIXEL") {
    if (need(2)) PLTPlotFatPixel(px, store, L.point(1), L.grey(2));
  } else if (key == "POINT") {
    if (need(2)) PLTPlotPoint(px, store, L.point(1), L.grey(2));
  } else if (key == "LINE") {
    if (need(3)) PLTPlotLine(px, store, L.point(1), L.point(2), L.grey(3), false);
  } else if (key == "BEZIER") {
    if (need(5)) PLTPlotBezier(px, store, L.point(1), L.point(2), L.point(3), L.point(4), L.grey(5));
  } else if (key == "QBEZIER") {
    if (need(4)) PLTPlotQBezier(px, store, L.point(1), L.point(2), L.point(3), L.grey(4));
  } else if (key == "ARC") {
    if (need(8)) {
      const double rx = L.number(2), ry = L.number(3), angle = L.number(4), f1 = L.number(5), f2 = L.number(6);
      PLTPlotArc(px, store, L.point(1), rx, ry, angle, f1, f2, L.point(7), L.grey(8));
    }
  } else if (key == "CIRCLE") {
    if (need(3)) PLTPlotCircle(px, store, L.point(1), L.number(2), L.grey(3), L.has(4) ? L.grey(4) : vpaEmpty());
  } else if (key == "ELLIPSE") {
    if (need(4))
      PLTPlotEllipse(px, store, L.point(1), L.number(2), L.number(3), L.grey(4), L.has(5) ? L.grey(5) : vpaEmpty());
  } else if (key == "RECT") {
    if (need(3)) PLTPlotRect(px, store, L.point(1), L.point(2), L.grey(3), L.has(4) ? L.grey(4) : vpaEmpty());
  } else if (key == "POLYLINE") {
    if (need(2)) PLTPolyline(px, store, L.list(1), L.grey(2));
  } else if (key == "POLYGON") {
    if (need(2)) PLTPolygon(px, store, L.list(1), L.grey(2));
  } else if (key == "PATH") {
    if (need(2)) PLTPath(px, store, L.unquoted(1), L.grey(2));
  } else if (key == "FILL") {
    if (need(3)) PLTFill(px, store, L.point(1), L.grey(2), L.grey(3));
  } else if (key == "PIXELSIGN") {
    if (need(2)) {
      int32_t code = platform::cint32(L.number(2));
      PLTPixelSign(px, store, L.point(1), code);
    }
  } else if (key == "PIXELTEXT") {
    if (need(2)) {
      // A blank, then fields 2... joined by blanks, in the escaped form that
      // the plot library's text unescapes.
      std::string text;
      for (size_t i = 2; i < L.f.size(); ++i) text += " " + L.f[i];
      PLTPixelText(px, store, L.point(1), text);
    }
  } else if (key == "POINTSIGN") {
    if (need(1)) PLTPointSign(px, store, RMMat[8], 8, L.point(1));
  } else if (key == "BRUSH") {
    if (need(2)) PLTBrush(px, store, L.point(1), L.grey(2));
  } else if (key == "COPYBRUSH") {
    if (need(2)) PLTCopyBrush(px, store, L.point(1), L.point(2));
  } else if (key == "FILTERBRUSH") {
    if (need(1)) PLTFilterBrush(px, store, L.point(1));
  } else if (key == "CROSSOPEN" || key == "CROSSCLOSE" || key == "CROSSABORT") {
    if (!need(1)) return true;
    PLTCrossTableData* t = vpaChannel(L.f[1]);
    if (t == nullptr) return true;
    if (key == "CROSSOPEN") PLTCrossOpen(px, store, *t);
    else if (key == "CROSSCLOSE") PLTCrossClose(px, store, *t);
    else PLTCrossAbort(px, store, *t);
  } else if (key == "CROSSSET") {
    if (!need(3)) return true;
    PLTCrossTableData* t = vpaChannel(L.f[3]);
    const int32_t n = platform::cint32(QRLStrToDbl(L.f[2]));
    if (t != nullptr) PLTCrossSet(px, store, L.point(1), n, *t);
  } else if (key == "CROSSCLEAR") {
    if (!need(2)) return true;
    PLTCrossTableData* t = vpaChannel(L.f[2]);
    const int32_t n = platform::cint32(QRLStrToDbl(L.f[1]));
    if (t != nullptr) PLTCrossClear(px, store, n, *t);
  } else {
    return false;
  }
  return true;
}

// IMAGENEW columns rows bands model: a new empty FIXPOINT image in store 0.
// Store 0 changes only once the new array exists.
void vpaImageNew(const VpaLine& L) {
  if (!L.has(3)) return;
  int32_t X = platform::cint32(L.number(1));
  int32_t Y = platform::cint32(L.number(2));
  const double b = std::nearbyint(L.number(3));
  if (!(b >= 0 && b <= 255)) platform::raiseFault(platform::kFaultOverflow);
  int32_t bands = static_cast<int32_t>(b);
  if (!L.has(4)) return;
  const std::string model = platform::toUpper(L.unquoted(4));
  if (model == "MONO") bands = 1;
  else if (model == "RGB") bands = 3;
  else if (model == "CMYK") bands = 4;
  // A store holds at most 32 bands; the grey vectors of every later
  // instruction could not fill more.
  if (bands > 32) platform::raiseFault(platform::kFaultOverflow);
  FIXHeader h;
  uint8_t nb = static_cast<uint8_t>(bands);
  FIXHdrInit(h, X, Y, nb, 1, "FIXPOINT");
  if (FIXErrCode != 0) platform::raiseFault(platform::kFaultOutOfMemory);
  h.RadMode = model;
  ImageMatrix m;
  FIXMatClear(h, m, FixBandValues(GLBBandZero), &HFS().Text2(), &HFS().ProgressBar1());
  if (FIXErrCode != 0 || m.size() == 0) platform::raiseFault(platform::kFaultOutOfMemory);
  RMOccupied[0] = -1;
  RMHeader[0] = h;
  std::swap(RMMat[0], m);
}

// IMAGESET key value: one header field of store 0.
void vpaImageSet(const VpaLine& L) {
  if (!L.has(2)) return;
  const std::string key = platform::toUpper(L.unquoted(1));
  const std::string text = L.unquoted(2);
  const double number = QRLStrToDbl(L.f[2]);
  FIXHeader h = RMHeader[0];
  auto whole = [&] {
    const double v = std::nearbyint(std::clamp(number, -2147483648.0, 2147483647.0));
    return static_cast<int32_t>(v);
  };
  auto localeFixed = [&] {
    const std::optional<double> v = QRLParseLocaleNumber(text);
    if (!v) platform::raiseFault(platform::kFaultTypeMismatch);
    return fixToCur(*v);
  };
  if (key == "DATTYPE") {
    static const char* const types[][2] = {
        {"VOI", "VOID"},     {"BIN", "BINARY"},   {"NON", "NONARY"},  {"BYT", "BYTE"},
        {"CHA", "CHAR"},     {"SHO", "SHORT"},    {"REL", "RELIEF"},  {"TET", "TETRABYT"},
        {"INT", "INTEGER"},  {"FIX", "FIXPOINT"}, {"SIN", "SINGLE"},  {"OCT", "OCTABYTE"},
        {"LON", "LONG"},     {"CUR", "CURRENCY"}, {"DOU", "DOUBLE"},  {"COM", "COMPLEX"}};
    const std::string k = platform::leftChars(platform::toUpper(text), 3);
    for (const auto& t : types)
      if (k == t[0]) h.ImgDTyp = t[1];
  } else if (key == "GEOTYPE") {
    h.GeoType = text;
  } else if (key == "GEOSTYP") {
    h.GeoTyp2 = text;
  } else if (key == "GEOSWPX") {
    vpaFixed(h.GeoSWPX, number);
  } else if (key == "GEOSWPY") {
    vpaFixed(h.GeoSWPY, number);
  } else if (key == "GEONEPX") {
    vpaFixed(h.GeoNEPX, number);
  } else if (key == "GEONEPY") {
    vpaFixed(h.GeoNEPY, number);
  } else if (key == "REFUNIT") {
    static const char* const units[][2] = {{"KM", "KM"}, {"DE", "DEGREE"}, {"M~", "M"}, {"CM", "CM"}, {"MM", "MM"},
                                           {"IN", "INCH"}, {"MY", "MY"},    {"E~", "E"}, {"F~", "F"}};
    const std::string k = platform::leftChars(platform::toUpper(text) + "~", 2);
    for (const auto& u : units)
      if (k == u[0]) h.GeoNUni = u[1];
  } else if (key == "MAPSCAL") {
    vpaFixed(h.GeoScaX, number);
  } else if (key == "MAPSCXY") {
    vpaFixed(h.GeoScaY, number);
  } else if (key == "RADTYPE") {
    h.RadType = text;
  } else if (key == "RADSTYP") {
    h.RadTyp2 = text;
  } else if (key == "RADBLEV") {
    h.RadBLev = localeFixed();
  } else if (key == "RADWLEV") {
    h.RadWLev = localeFixed();
  } else if (key.size() == 7 && key.rfind("AUXPAR", 0) == 0 && key[6] >= '1' && key[6] <= '6') {
    FixLong* aux[6] = {&h.AuxPar1, &h.AuxPar2, &h.AuxPar3, &h.AuxPar4, &h.AuxPar5, &h.AuxPar6};
    aux[key[6] - '1']->lo = whole();
  } else if (key == "COMTITL") {
    h.ComTitl = text;
  } else if (key == "COMNOTE") {
    h.ComNote = text;
  } else if (key == "COMDESC") {
    h.ComDesc = text;
  } else {
    return;
  }
  RMHeader[0] = h;
}

// STOP / PAUSE [text]: the box; false when the operator cancelled.
bool vpaStop(const VpaLine& L, bool pause, int32_t store) {
  if (pause) {
    int32_t s = store;
    HFS().PICShoStore(s);
  }
  const std::string text = L.has(1) ? QRLUnescape(L.f[1]) : std::string();
  HFSStatus(text);
  const std::string title = std::string(pause ? "Vektorplotassembler-Pause in Zeile " : "Vektorplotassembler-Stop in Zeile ") +
                            std::to_string(VPALineNumber);
  return platform::MsgBox(text + "\r\n\r\nWeiter plotten ... ", platform::kMbOKCancel, title) != platform::kIdCancel;
}

}  // namespace

void SUBVpaExecute(ImageMatrix& pixels, int32_t store, uint8_t& result) {
  HPTrapInRunGeneration([&] {
    VpaLine L;
    L.f = vpaFields(VPALine);
    uint8_t outcome = 0;
    if (!L.f.empty()) {
      const std::string key = platform::toUpper(L.f[0]);
      if (!vpaDrawing(key, L, pixels, store)) {
        if (key == "IMAGENEW") {
          vpaImageNew(L);
        } else if (key == "IMAGESET") {
          vpaImageSet(L);
        } else if (key == "SET") {
          if (L.has(2)) PLTSet(L.f[1], L.list(2));
        } else if (key == "INIT") {
          PLTInit();
        } else if (key == "SHOW") {
          int32_t s = store;
          HFS().PICShoStore(s);
        } else if (key == "STOP" || key == "PAUSE") {
          if (!vpaStop(L, key == "PAUSE", store)) outcome = 90;
        }
      }
    }
    result = outcome;
  });
}

void SUBVpaDescription(std::string& text) {
  PLTInitIfNeeded();
  text = PLTManualText;
}
