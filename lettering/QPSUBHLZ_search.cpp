// The contour-number search: random start points on the thread image, a walk
// along the thread from character to character, a dozen reasons to reject a
// try, and every accepted number into the position set. With a protocol it
// counts the events, writes one character per try and draws the tries into
// store 18.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "lettering/QPSUBHLZ.h"
#include "lettering/QPSUBRAF.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/random.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"

namespace {

// This marks an empty pixel. It stands for pixels outside the arrays, for pixels already used up,
// and is the pen value in the protocol image.
constexpr float kHlzEmpty = -9999.0f;

// Nearest whole number, halves to even.
double hlzNearest(double v) { return platform::roundHalfEven(v); }

// record prints code c as the letter '@' + c. So 10 is J, 12 is L, 13 to 16 are M to P, 17 to 20
// are Q to T and 22 to 24 are V to X, which matches the legend drawn in finish.
const char* hlzEventText(int code) {
  switch (code) {
    case 1: return "LetzteZahl    -- Juchheisassa! Alle Zahlen gesetzt";
    case 2: return "Timeout     -- Zähler maximal zulässiger Versuche abgelaufen";
    case 3: return "Aufgabe     -- Zu viele aufeinanderfolgende Fehlversuche";
    case 10: return "PosGefunden.";
    case 12: return "KeinTreffer -- Der Startpunkt liegt nicht auf einer Höhenlinie";
    case 13: return "AusO        -- Faden nähert sich zu sehr dem O-Bildrand";
    case 14: return "AusS        -- Faden nähert sich zu sehr dem S-Bildrand";
    case 15: return "AusW        -- Faden nähert sich zu sehr dem W-Bildrand";
    case 16: return "AusN        -- Faden nähert sich zu sehr dem N-Bildrand";
    case 17: return "FehlstartW  -- 1. Fadenschritt ging nicht so, wie von der Exposition gefordert, nach W";
    case 18: return "FehlstartN  -- 1. Fadenschritt ging nicht so, wie von der Exposition gefordert, nach N";
    case 19: return "FehlstartO  -- 1. Fadenschritt ging nicht so, wie von der Exposition gefordert, nach O";
    case 20: return "FehlstartS  -- 1. Fadenschritt ging nicht so, wie von der Exposition gefordert, nach S";
    case 22: return "LinZuKurz   -- Höhenlinie im Fadenbild zu Ende bevor die Dickte der HLZ erreicht wurde";
    case 23: return "LinZuWirr   -- Fadenverlängerung führt nicht zu größerer Streckenlänge";
    case 24: return "LinZuKrumm  -- Winkel zwischen zwei Ziffern grösser, als maximal zulässig";
    default: return "";
  }
}

// This builds a 1-based two-element (x, y) list for the plot calls.
QRLList<double> hlzPoint(double x, double y) {
  QRLList<double> p(1, 2);
  p(1) = x;
  p(2) = y;
  return p;
}

struct HlzPoint {
  int32_t x = 0, y = 0;
};

// The ten settings as they stood when the run began: the configuration
// dialog is modeless and may change them while the search yields.
struct HlzSettings {
  double MaxAngle = 0;
  int32_t MaxNumbCounter = 0, MinDigitDistance = 0, Timeout = 0, ThreadMode = 0, ProtocolMode = 0;
  std::string DecimalSign;
  int32_t RandomStart = 0, MaxDecimalDigits = 0, ParameterC24 = 0;
};

// A code of 0 means no event yet. The walk and the angle test stop at the first nonzero code.
struct HlzEvent {
  int code = 0;
  HlzPoint at;
};

// One run of the search with its state and protocol.
class HlzSearch {
 public:
  // The thread image is held by reference and modified during the run, by borderFrame and useUp.
  // The caller's image is therefore consumed.
  HlzSearch(ImageMatrix& threads, int32_t threadStore, const ImageMatrix& aspect, int32_t aspectStore,
            int32_t terrainStore, int32_t targetStore, const std::string& fontName, int32_t fontSize,
            uint8_t fontSpacing, std::span<const float> grey, std::array<int32_t, 4> values, double equidistance,
            std::array<int32_t, 3> ratios, int16_t quiet)
      : threads_(threads),
        threadStore_(threadStore),
        aspect_(aspect),
        aspectStore_(aspectStore),
        terrainStore_(terrainStore),
        targetStore_(targetStore),
        fontName_(fontName),
        size_(fontSize),
        spacing_(fontSpacing),
        grey_(grey),
        values_(values),
        e_(equidistance),
        ratios_(ratios),
        quiet_(quiet) {}

  void run();

 private:
  // The thread and aspect pixels; outside the arrays a pixel is empty.
  float thread(int64_t x, int64_t y) const {
    return threads_.contains(x, y, 1) ? threads_.at(x, y, 1) : kHlzEmpty;
  }
  // A used-up pixel can be neither a start point nor a step target again. This keeps the walk from
  // stepping back and keeps numbers from overlapping.
  void useUp(int64_t x, int64_t y) {
    if (threads_.contains(x, y, 1)) threads_.at(x, y, 1) = kHlzEmpty;
  }
  double aspectAt(const HlzPoint& p) const {
    return aspect_.contains(p.x, p.y, 1) ? aspect_.at(p.x, p.y, 1) : kHlzEmpty;
  }
  // Painting happens only at protocol level 3, when store 18 exists.
  void paint(int64_t x, int64_t y, float v) {
    if (level_ == 3 && RMMat[18].contains(x, y, 1)) RMMat[18].at(x, y, 1) = v;
  }
  void line(double x1, double y1, double x2, double y2) {
    QRLList<float> pen(1, 1, kHlzEmpty);
    PLTPlotLine(RMMat[18], 18, hlzPoint(x1, y1), hlzPoint(x2, y2), pen, false);
  }
  // This sets a 32-entry value list, all entries 255 except the first.
  void textValue(double first) {
    QRLList<double> v(1, 32, 255.0);
    v(1) = first;
    PLTSet("TEXTVALUE", v);
  }
  void tryTextSettings() {
    PLTSet("TEXTSHIFT", hlzPoint(5, 0));
    PLTSet("TEXTSIZE", 1);
    textValue(static_cast<double>(tryGrey_));
  }

  void prepareProtocolImage();
  void fillHeader();
  void borderFrame();
  std::vector<HlzPoint> tryNumber(const std::u32string& text, HlzEvent& ev);
  bool walk(const std::u32string& text, std::vector<HlzPoint>& pts, HlzEvent& ev);
  void store(double h, const std::u32string& text, const std::vector<HlzPoint>& pts);
  void record(const HlzEvent& ev);
  void finish(int lastCode);
  std::string protocolText(int lastCode) const;

  ImageMatrix& threads_;
  int32_t threadStore_;
  const ImageMatrix& aspect_;
  int32_t aspectStore_, terrainStore_, targetStore_;
  std::string fontName_;
  int32_t size_;
  uint8_t spacing_;
  std::span<const float> grey_;
  std::array<int32_t, 4> values_;
  double e_;
  std::array<int32_t, 3> ratios_;
  int16_t quiet_;

  HlzSettings set_;
  // Protocol level: 0 off, 1 short, 2 adds the event protocol, 3 adds the protocol image in store
  // 18.
  int level_ = 0;
  int32_t W_ = 0, H_ = 0;
  // D_ is the half side of the square cleared around each placed number.
  int32_t D_ = 0;
  int64_t S_ = 0;
  // budget_ is the total number of tries allowed, and giveUp_ the number of consecutive failures
  // allowed.
  int64_t budget_ = 0, giveUp_ = 0, pixels_ = 0;
  // tries_ is 1-based. It counts the current try and is raised after every event that lets the
  // loop continue.
  int64_t tries_ = 1;
  int32_t found_ = 0;
  int64_t fails_ = 0;
  int32_t tryGrey_ = 0;
  // These are indexed by event code 0 to 26, so one slot exists for each letter '@' to 'Z'.
  std::array<int64_t, 27> counters_{};
  std::array<std::string, 27> texts_{};
};

// This allocates store 18 as a one-band W_ by H_ image and copies the georeference of the aspect
// store into it. A failed allocation raises an out-of-memory fault.
void HlzSearch::prepareProtocolImage() {
  RMOccupied[18] = -1;
  RMFileName[18] = "<Protokollbild für Höhenlinienzahlensatz>";
  int32_t X = W_, Y = H_;
  uint8_t NoB = 1;
  FIXHdrInit(RMHeader[18], X, Y, NoB, 1, "FIX");
  FIXMatClear(RMHeader[18], RMMat[18], GLBBandZero);
  if (FIXErrCode != 0) platform::raiseFault(platform::kFaultOutOfMemory);
  const FIXHeader& a = RMHeader[static_cast<size_t>(aspectStore_)];
  RMHeader[18].GeoSWPX = a.GeoSWPX;
  RMHeader[18].GeoSWPY = a.GeoSWPY;
  RMHeader[18].GeoNEPX = a.GeoNEPX;
  RMHeader[18].GeoNEPY = a.GeoNEPY;
}

// The header is filled, copied, and restored after HLZInitPosSet. Whatever that call does to
// HLZPosHeader, these values survive it.
void HlzSearch::fillHeader() {
  HLZPosHeaderRecord& h = HLZPosHeader;
  h.RAF_Font_Name = fontName_;
  h.RAF_Font_Size = size_;
  h.RAF_Font_Spacing = spacing_;
  for (size_t b = 0; b < grey_.size(); ++b) h.RAF_Font_Value[b] = grey_[b];
  h.Equidistance = e_;
  h.Image_XXXX = W_;
  h.Image_YYYY = H_;
  FIXHeader terrain = RMHeader[static_cast<size_t>(terrainStore_)];
  FIXHdrToText(terrain, h.Image_Header);
  h.Reserved = 0;
  const HLZPosHeaderRecord keep = h;
  HLZInitPosSet();
  HLZPosHeader = keep;
}

void HlzSearch::borderFrame() {
  // B is the smallest of the rounded halves of D_, W_ and H_. For example, D_ 30 with a 1000 by
  // 800 image gives B = 15. Every thread pixel within B of an edge is cleared, so no start or walk
  // can use it.
  const double B = std::min({hlzNearest(D_ / 2.0), hlzNearest(W_ / 2.0), hlzNearest(H_ / 2.0)});
  for (int64_t y = threads_.ylo(); y <= threads_.yhi(); ++y) {
    float* row = threads_.row(y, 1);
    const bool whole = y <= B || y >= H_ - B;
    for (int64_t x = threads_.xlo(); x <= threads_.xhi(); ++x)
      if (whole || x <= B || x >= W_ - B) row[x - threads_.xlo()] = kHlzEmpty;
  }
  // At level 3 the cleared border is outlined in the protocol image.
  if (level_ == 3) {
    line(B, B, W_ - B, B);
    line(W_ - B, B, W_ - B, H_ - B);
    line(W_ - B, H_ - B, B, H_ - B);
    line(B, H_ - B, B, B);
  }
}

// Walks from the start point pts[1] to the points of characters 2..L.
// false: the try ended with ev.
bool HlzSearch::walk(const std::u32string& text, std::vector<HlzPoint>& pts, HlzEvent& ev) {
  // For each character i, this follows the thread from pts[i] until the straight distance to
  // pts[i] reaches the advance to character i+1, and then stores that pixel as pts[i+1]. The first
  // step of the number is forced by the aspect. Later steps take the first non-empty
  // four-neighbour.
  const auto L = static_cast<int64_t>(text.size());
  bool firstStep = true;
  const double half = size_ / 2.0;
  for (int64_t i = 1; i <= L - 1; ++i) {
    platform::doEvents();
    HFS().Text1().setText(std::to_string(found_) + "/" + std::to_string(fails_) + "/" + std::to_string(giveUp_));
    HFS().Text1().refresh();
    const int64_t advance = HLZAdvance(text[static_cast<size_t>(i - 1)], text[static_cast<size_t>(i)], size_, S_);
    const HlzPoint start = pts[static_cast<size_t>(i)];
    HlzPoint cur = start;
    int32_t lastDistance = 0;
    for (;;) {
      paint(cur.x, cur.y, static_cast<float>(tryGrey_));
      ev.at = cur;
      // Points closer than half the font size to an edge end the try, with codes 15 (x), 14 (y),
      // 13 (x high) or 16 (y high).
      if (cur.x < half) ev.code = 15;
      else if (cur.y < half) ev.code = 14;
      else if (cur.x > W_ - half) ev.code = 13;
      else if (cur.y > H_ - half) ev.code = 16;
      if (ev.code != 0) return false;
      const double d = QRLDistanceLong({start.x, start.y}, {cur.x, cur.y});
      // With ThreadMode on, a straight distance that falls below the last rounded one means the
      // thread turns back on itself. That is code 23.
      if (set_.ThreadMode != 0 && d < lastDistance) {
        ev.code = 23;
        return false;
      }
      if (d >= static_cast<double>(advance)) {
        pts[static_cast<size_t>(i + 1)] = cur;
        break;
      }
      lastDistance = platform::cint32(hlzNearest(d));
      // The pixel is used up before stepping on, so the neighbour search cannot return to it.
      useUp(cur.x, cur.y);
      // firstStep is never reset per character. The forced step is made once per number, on the
      // first pixel whose aspect yields a direction.
      if (firstStep) {
        if (level_ == 3) {
          paint(cur.x, cur.y, kHlzEmpty);
          if (i == 1) {
            paint(cur.x - 1, cur.y, kHlzEmpty);
            paint(cur.x + 1, cur.y, kHlzEmpty);
            paint(cur.x, cur.y - 1, kHlzEmpty);
            paint(cur.x, cur.y + 1, kHlzEmpty);
          }
        }
        // The aspect chooses the first step. From 0 to 45 and above 315 the step is dx -1, from 45
        // to 135 it is dy +1, from 135 to 225 it is dx +1, and from 225 to 315 it is dy -1. For
        // example, 90 gives dy +1, or code 18 if that pixel is empty. A negative aspect, such as
        // the empty value, gives no direction, and the normal neighbour order applies.
        const double a = aspectAt(cur);
        int dx = 0, dy = 0, code = 0;
        if (a >= 0 && a <= 45) dx = -1, code = 17;
        else if (a > 45 && a <= 135) dy = 1, code = 18;
        else if (a > 135 && a <= 225) dx = 1, code = 19;
        else if (a > 225 && a <= 315) dy = -1, code = 20;
        else if (a > 315) dx = -1, code = 17;
        if (code != 0) {
          if (thread(cur.x + dx, cur.y + dy) == kHlzEmpty) {
            ev.code = code;
            return false;
          }
          cur.x += dx;
          cur.y += dy;
          firstStep = false;
          continue;
        }
      }
      // The neighbours are tried in a fixed order: +x, +y, -x, -y. If all four are empty, the
      // thread ended before the number fit, which is code 22.
      if (thread(cur.x + 1, cur.y) != kHlzEmpty) ++cur.x;
      else if (thread(cur.x, cur.y + 1) != kHlzEmpty) ++cur.y;
      else if (thread(cur.x - 1, cur.y) != kHlzEmpty) --cur.x;
      else if (thread(cur.x, cur.y - 1) != kHlzEmpty) --cur.y;
      else {
        ev.code = 22;
        return false;
      }
    }
  }
  // The status shows found, consecutive failures, and the failure limit.
  platform::doEvents();
  HFS().Text1().setText(std::to_string(found_) + "/" + std::to_string(fails_) + "/" + std::to_string(giveUp_));
  HFS().Text1().refresh();
  return true;
}

// Each accepted number is appended at 1-based index found_ + 1. Its value and text are written
// there, and its per-character positions, rotations and bends are pushed onto HLZDigitSet.
void HlzSearch::store(double h, const std::u32string& text, const std::vector<HlzPoint>& pts) {
  const auto L = static_cast<int32_t>(text.size());
  std::vector<double> a(static_cast<size_t>(L) + 1), rotation, bend;
  // The aspect at each character point feeds the rotation and bend of the glyphs.
  for (int32_t j = 1; j <= L; ++j) a[static_cast<size_t>(j)] = aspectAt(pts[static_cast<size_t>(j)]);
  HLZRotationAndBend(a, rotation, bend);
  const int32_t value = HLZIntensity(h, values_, e_, ratios_);
  const int32_t n = found_ + 1;
  HLZValues.v.resize(static_cast<size_t>(n) + 1);
  HLZTexts.v.resize(static_cast<size_t>(n) + 1);
  HLZValues(n) = value;
  HLZTexts(n) = platform::fromU32(text);
  HLZDigits d;
  d.DigitX.redim(0, L);
  d.DigitY.redim(0, L);
  d.DigitRotation.redim(0, L);
  d.DigitBend.redim(0, L);
  for (int32_t j = 1; j <= L; ++j) {
    const auto k = static_cast<size_t>(j);
    d.DigitX(j) = pts[k].x;
    d.DigitY(j) = pts[k].y;
    d.DigitRotation(j) = rotation[k];
    d.DigitBend(j) = bend[k];
  }
  HLZDigitSet.v.push_back(std::move(d));
  if (level_ == 3)
    for (int32_t j = 1; j <= L; ++j)
      PLTPixelText(RMMat[18], 18, hlzPoint(pts[static_cast<size_t>(j)].x, pts[static_cast<size_t>(j)].y),
                   std::to_string(j));
  found_ = n;
}

// Every event is counted. At level 2 and above it also becomes one protocol character: + for code
// 10, . for code 12, and the code letter otherwise.
void HlzSearch::record(const HlzEvent& ev) {
  if (level_ == 0) return;
  const char letter = static_cast<char>('@' + ev.code);
  // During the run the protocol text holds the event protocol alone.
  if (level_ >= 2 && HLZProtocolText.size() <= 65535) {
    // A new line starts every 100 tries (tries 1, 101, 201 and so on), headed by the four-digit
    // try number. Characters stop being appended once the text exceeds 65535 characters.
    if (tries_ % 100 == 1) HLZProtocolText += "\r\n" + QRLFormat(static_cast<double>(tries_), "0000") + " ";
    HLZProtocolText += ev.code == 10 ? '+' : ev.code == 12 ? '.' : letter;
  }
  ++counters_[static_cast<size_t>(ev.code)];
  texts_[static_cast<size_t>(ev.code)] = hlzEventText(ev.code);
  // Codes 13 to 24 are marked in the protocol image with their letter at the point where the try
  // ended.
  if (level_ == 3 && ev.code >= 13 && ev.code <= 24) {
    PLTPixelText(RMMat[18], 18, hlzPoint(ev.at.x, ev.at.y), std::string(1, letter));
    paint(ev.at.x, ev.at.y, kHlzEmpty);
  }
}

std::string HlzSearch::protocolText(int lastCode) const {
  std::string t;
  auto ln = [&t](const std::string& s = {}) {
    t += s;
    t += "\r\n";
  };
  auto num = [](int64_t v) { return std::to_string(v); };
  ln("PROTOKOLL HÖHENLINIENZAHLENPOSITIONIERUNG");
  ln("=========================================");
  ln();
  ln("EINGANGSPARAMETER");
  ln("-----------------");
  ln();
  ln("Normhöhenlinienbildspeicher:          " + num(threadStore_));
  ln("Expositionsbildspeicher:              " + num(aspectStore_));
  ln("Höhenmodellbildspeicher:              " + num(terrainStore_));
  ln("Zielbildspeicher (wird ignoriert):    " + num(targetStore_));
  ln("Schriftname:         [für Pos-Datei]  " + fontName_);
  ln("Schriftgrösse:       [für Pos-Datei]  " + num(size_));
  ln("Schriftsperrung:     [für Pos-Datei]  " + num(spacing_) + " (" + num(S_) + ")");
  std::string grey;
  for (float g : grey_) grey += QRLFormat(g, "000") + " ";
  ln("Schriftgrauwertfeld: [für Pos-Datei]  " + grey);
  ln();
  ln("Äquidistanz:         [für Pos-Datei]  " + platform::formatNumber(e_));
  ln();
  ln("Bildhauptdaten:      [für Pos-Datei]  " + HLZPosHeader.Image_Header);
  ln();
  ln();
  ln("Maximalwinkel zwischen zwei Ziffern:  " + platform::formatNumber(set_.MaxAngle));
  ln("Anzahl zu setzende Zahlen:            " + num(set_.MaxNumbCounter));
  ln("Abstand der Zahlen in Ziffernhöhen:   " + num(set_.MinDigitDistance));
  ln("Timeout/Versuche pro 100 Pixel:       " + num(set_.Timeout));
  ln("Schlängeltest (0..1=Aus/Ein):         " + num(set_.ThreadMode));
  ln("Protokoll (0..3=Aus/Kurz/Lang/Bild):  " + num(set_.ProtocolMode));
  ln("Dezimaltrennzeichen:                 »" + set_.DecimalSign + "«");
  ln("Zufallsart (0=zufällig, 1-100=fest)   " + num(set_.RandomStart));
  ln("maximale Anzahl Dezimalstellen:       " + num(set_.MaxDecimalDigits));
  ln("Parameter C2.4:                       " + num(set_.ParameterC24));
  ln();
  ln("VERSUCHS- UND EREIGNISSTATISTIK");
  ln("-------------------------------");
  ln();
  // After code 1 the last try was not counted up. After codes 2 and 3, tries_ is already one past
  // the last try made, so 1 is subtracted.
  ln("Gesamtanzahl der Versuche:            " + num(lastCode == 1 ? tries_ : tries_ - 1));
  ln("Timeout pro 100 Pixel:                " + num(set_.Timeout));
  ln("Pixel im Bild:                        " + num(pixels_));
  ln("Timeout Gesamtversuche:               " + num(budget_));
  ln("Timeout ununterbrochene Fehlversuche: " + num(giveUp_));
  ln("Zu positionierende Zahlen (Soll):     " + num(set_.MaxNumbCounter));
  ln("Gefundene Satzpositionen (Ist):       " + num(found_));
  ln();
  if (lastCode == 1) ln("Grund der Programmbeendigung:         Alle Zahlen sind positioniert worden");
  if (lastCode == 2)
    ln("Grund der Programmbeendigung:         Timeoutzähler abgelaufen " + num(budget_) +
       " Versuche wurden durchgeführt");
  if (lastCode == 3)
    ln("Grund der Programmbeendigung:         Abbruch, weil " + num(giveUp_) + " Versuche ohne eine einzige Zahl");
  ln();
  for (int c = 0; c <= 26; ++c) {
    std::string count = num(counters_[static_cast<size_t>(c)]);
    // Counts are right-aligned to six characters.
    if (count.size() < 6) count.insert(0, 6 - count.size(), ' ');
    ln(std::string("Code [") + static_cast<char>(64 + c) + "] " + count + "    " + texts_[static_cast<size_t>(c)]);
  }
  if (level_ >= 2) {
    ln();
    ln("EREIGNISPROTOKOLL");
    ln("----------------- ");
    ln();
    ln("    + = Ereigniscode J, Höhenlinienzahlenposition gefunden");
    ln("    . = Ereigniscode L, kein Treffer");
    ln("  A-Z = alle anderen Ereigniscodes");
    ln(HLZProtocolText);
  }
  ln();
  ln("Ende Versuchsprotokoll");
  return t;
}

// This is reached only through codes 1, 2 or 3. It shows the protocol window from level 1, and
// reports success or sets FIXErrCode 142 when no number was placed.
void HlzSearch::finish(int lastCode) {
  if (level_ == 3) {
    int32_t s = 18;
    HFS().PICShoStore(s);
  }
  if (level_ >= 1) {
    HLZProtocolText = protocolText(lastCode);
    HFServices& hf = HFS();
    hf.TextWindowUnload();
    hf.TextWindowSetHelpPage("Höhenlinienzahlen-Positionierung");
    hf.TextWindowSetFontIsMonospaced(true);
    hf.TextWindowSetCaption("Höhenlinienzahlenpositionierung");
    hf.TextWindowSetText(HLZProtocolText);
    hf.TextWindowSetLocked(true);
    hf.TextWindowShow(false);
  }
  if (found_ >= 1) {
    HFSStatus(std::to_string(found_) + " Höhenlinienzahlen positioniert. Fertig.");
  } else {
    const char* text = "Positionierung fehlgeschlagen. Keine Positionen für Höhenlinienzahlen gefunden.";
    HFSStatus(text);
    // A quiet value of -1 suppresses the message box but not the status line or the error code.
    if (quiet_ != -1) platform::MsgBox(text, platform::kMbOK, "Höhenlinienzahlenpositionierung: Fehler");
    FIXErrCode = 142;
  }
  HFS().Text2().refresh();
  HFS().SetProgressBarVisible(true);
  if (level_ == 3) {
    PLTSet("COORDMODE", 0);
    PLTSet("TEXTSHIFT", hlzPoint(0, 0));
    PLTSet("TEXTSIZE", 1);
    textValue(255);
    PLTPixelText(RMMat[18], 18, hlzPoint(15, 35),
                 "HLZ-PROTOKOLLBILD<13><10>MNOP= RANDFEHLER~~QRST=FEHLSTART<13><10>V=ZU~KURZ~~W=ZU~WIRR~~X=ZU~KRUMM");
    int32_t s = 18;
    HFS().PICShoStore(s);
  }
}

void HlzSearch::run() {
  HPSetErrorSubtext("Fehler bei Höhenlinienzahlenpositionierung");
  // The settings are copied once, so changes made in the dialog during doEvents do not affect this
  // run.
  set_ = {MaxAngle,    MaxNumbCounter, MinDigitDistance, Timeout,          ThreadMode,
          ProtocolMode, DecimalSign,   RandomStart,      MaxDecimalDigits, ParameterC24};
  if (grey_.size() > 32) platform::raiseFault(platform::kFaultSubscript);
  const FIXHeader& th = RMHeader[static_cast<size_t>(threadStore_)];
  W_ = th.ImgXXXX.lo;
  H_ = th.ImgYYYY.lo;
  level_ = (set_.ProtocolMode >= 1 && set_.ProtocolMode <= 3) ? set_.ProtocolMode : 0;
  // The protocol image must exist before borderFrame and the walks paint into it.
  if (level_ == 3) prepareProtocolImage();
  HFS().SetProgressBarVisible(false);
  std::string upper = platform::toUpper(fontName_);
  SUBRafActivateFont(upper, RAFGlyphRows);
  // For example, font size 20 with MinDigitDistance 3 gives D_ = 30, a 61 by 61 pixel square.
  D_ = platform::cint32(hlzNearest(static_cast<double>(size_) * set_.MinDigitDistance / 2));
  // A nonzero RandomStart fixes the sequence through seed RandomStart/100 - 0.01. For example, 50
  // gives 0.49.
  if (set_.RandomStart != 0) {
    platform::rndReset(-1);
    platform::rndSeed(set_.RandomStart / 100.0 - 0.01);
  } else {
    platform::rnd();
    platform::rndSeed(1);
  }
  platform::rnd();
  if (level_ >= 1) HLZProtocolText.clear();
  if (level_ == 3) {
    PLTInit();
    PLTSet("COORDMODE", 0);
    PLTSet("TEXTSHIFT", hlzPoint(5, 0));
    PLTSet("TEXTSIZE", 1);
    textValue(64);
  }
  fillHeader();
  S_ = HLZEffectiveSpacing(spacing_, fontName_, size_);
  borderFrame();
  const FIXHeader& terrain = RMHeader[static_cast<size_t>(terrainStore_)];
  pixels_ = static_cast<int64_t>(terrain.ImgXXXX.lo) * terrain.ImgYYYY.lo;
  // For example, Timeout 5 on 1,000,000 pixels gives a budget of 50,000 tries, of which 25,000 may
  // fail in a row. The budget never drops below 1000.
  budget_ = std::max<int64_t>(1000, platform::clampToInt64(hlzNearest(static_cast<double>(set_.Timeout) *
                                                                        static_cast<double>(pixels_) / 100)));
  giveUp_ = platform::clampToInt64(hlzNearest(static_cast<double>(budget_) / 2));

  // Each pass makes one try and produces one event. Codes 10 and above continue the loop. Codes 1,
  // 2 and 3 end it through finish.
  for (;;) {
    HlzEvent ev;
    std::u32string text;
    if (tries_ > budget_) {
      ev.code = 2;
    } else if (fails_ > giveUp_) {
      ev.code = 3;
    } else {
      // The try grey cycles from 16 to 255, so neighbouring tries differ in the protocol image.
      // For example, try 240 paints 16.
      tryGrey_ = static_cast<int32_t>(tries_ % 240) + 16;
      if (level_ == 3) tryTextSettings();
      const double r1 = platform::rnd(), r2 = platform::rnd();
      ev.at = {platform::cint32(hlzNearest(W_ * r1)), platform::cint32(hlzNearest(H_ * r2))};
      const float v = thread(ev.at.x, ev.at.y);
      if (v == kHlzEmpty) {
        ev.code = 12;
      } else {
        // The thread pixel value is converted to the height that gets printed.
        const double h = fixCur(fixToCur(v));
        text = platform::toU32(HLZNumberText(h, set_.DecimalSign, set_.MaxDecimalDigits));
        // pts is 1-based, and index 0 stays unused.
        std::vector<HlzPoint> pts(text.size() + 1);
        pts[1] = ev.at;
        if (walk(text, pts, ev)) {
          const auto L = static_cast<int64_t>(text.size());
          for (int64_t k = 2; k <= L && ev.code == 0; ++k) {
            // The aspect difference is folded to 0 to 180. For example, 350 and 10 give 340, which
            // folds to 20. Any difference above MaxAngle rejects the number with code 24.
            double d = std::fabs(aspectAt(pts[static_cast<size_t>(k - 1)]) - aspectAt(pts[static_cast<size_t>(k)]));
            if (d > 180) d = 360 - d;
            if (d > set_.MaxAngle) ev = {24, pts[static_cast<size_t>(k)]};
          }
          if (ev.code == 0) {
            store(h, text, pts);
            fails_ = 0;
            const HlzPoint& first = pts[1];
            const HlzPoint& last = pts[static_cast<size_t>(L)];
            // The number's centre is the midpoint of its first and last character. The square of
            // half side D_ around it is cleared, so later numbers keep their distance. The clamp
            // to -15 to W_+15 only limits the loop, because useUp ignores pixels outside the
            // array.
            const auto cx = static_cast<int64_t>(hlzNearest((first.x + static_cast<double>(last.x)) / 2));
            const auto cy = static_cast<int64_t>(hlzNearest((first.y + static_cast<double>(last.y)) / 2));
            const int64_t x0 = std::max<int64_t>(cx - D_, -15), x1 = std::min<int64_t>(cx + D_, W_ + 15);
            const int64_t y0 = std::max<int64_t>(cy - D_, -15), y1 = std::min<int64_t>(cy + D_, H_ + 15);
            for (int64_t y = y0; y <= y1; ++y)
              for (int64_t x = x0; x <= x1; ++x) useUp(x, y);
            // At level 3 the cleared square is drawn with both diagonals, and the display is
            // refreshed every tenth number.
            if (level_ == 3) {
              const double l = static_cast<double>(cx - D_), r = static_cast<double>(cx + D_);
              const double b = static_cast<double>(cy - D_), t = static_cast<double>(cy + D_);
              line(l, b, r, b);
              line(l, b, l, t);
              line(l, b, r, t);
              line(r, b, l, t);
              line(r, b, r, t);
              line(l, t, r, t);
              if (found_ % 10 == 0) {
                int32_t s = 18;
                HFS().PICShoStore(s);
              }
            }
            ev = {10, {static_cast<int32_t>(cx), static_cast<int32_t>(cy)}};
          }
        }
      }
    }
    record(ev);
    int last = ev.code;
    // Codes above 10 count as consecutive failures. A placed number resets the count inside the
    // success branch.
    if (last > 10) ++fails_;
    // Reaching MaxNumbCounter records code 1 after the final code 10 and ends the run.
    if (last == 10 && found_ >= set_.MaxNumbCounter) {
      last = 1;
      record({1, ev.at});
    }
    if (last > 9) {
      platform::doEvents();
      // A nonzero return from the progress call leaves at once, with no protocol, no status and no
      // error code.
      if (DIPBasProgress(found_, "Höhenlinienzahlen anordnen ... ") != 0) return;
      ++tries_;
      continue;
    }
    finish(last);
    return;
  }
}

}  // namespace

// a is 1-based with at least two characters, which HLZNumberText's padding ensures. Rotation is
// aspect plus 180. Bend is a one-sided difference at the ends and a central difference inside,
// then smoothed. For example, a = 10, 20, 40 gives bends 10, 15, 20, and the middle smooths to
// (10+15+20)/3 = 15.
void HLZRotationAndBend(const std::vector<double>& a, std::vector<double>& rotation, std::vector<double>& bend) {
  const size_t L = a.size() - 1;
  rotation.assign(L + 1, 0.0);
  bend.assign(L + 1, 0.0);
  for (size_t j = 1; j <= L; ++j) rotation[j] = a[j] + 180;
  bend[1] = a[2] - a[1];
  bend[L] = a[L] - a[L - 1];
  for (size_t j = 2; j + 1 <= L; ++j) bend[j] = (a[j + 1] - a[j - 1]) / 2;
  // Smoothed upwards: the left neighbour is already smoothed, the right one still raw.
  for (size_t j = 2; j + 1 <= L; ++j) bend[j] = (bend[j - 1] + bend[j] + bend[j + 1]) / 3;
}

// This starts from the finest value and overwrites it with coarser ones whenever h is a whole
// multiple of that level's spacing, so the coarsest matching level wins. For example, with e 10
// and ratios 5, 2, 1, the height 200 gets values[0], 60 gets values[1], and 30 gets values[2]. The
// test uses a float quotient.
int32_t HLZIntensity(double h, const std::array<int32_t, 4>& values, double e, const std::array<int32_t, 3>& ratios) {
  auto whole = [h](double divisor) {
    const auto q = static_cast<float>(h / divisor);
    return q == std::trunc(q);
  };
  const double r12 = ratios[0], r23 = ratios[1], r34 = ratios[2];
  int32_t value = values[3];
  if (whole(r34 * e)) value = values[2];
  if (whole(r23 * e * r34)) value = values[1];
  if (whole(r12 * e * r23 * r34)) value = values[0];
  return value;
}

// The spacing is at least 80. A weight word raises it by 5, 10 or 15 percent, always from S0, with
// later matches winning. The size then adds 16 percent up to size 10, 8 percent up to size 20, and
// nothing above. For example, spacing 100 with a bold face at size 12 gives 105, then 113.
int64_t HLZEffectiveSpacing(uint8_t spacing, const std::string& fontName, int32_t size) {
  const double S0 = std::max<double>(spacing, 80);
  const std::string up = platform::toUpper(fontName);
  double S = S0;
  if (up.find("FETT") != std::string::npos || up.find("BOLD") != std::string::npos) S = hlzNearest(S0 * 105 / 100);
  if (up.find("EXTR") != std::string::npos) S = hlzNearest(S0 * 110 / 100);
  if (up.find("ULTR") != std::string::npos) S = hlzNearest(S0 * 115 / 100);
  if (size >= 21) S = hlzNearest(S * 100 / 100);
  else if (size >= 11) S = hlzNearest(S * 108 / 100);
  else if (size >= 1) S = hlzNearest(S * 116 / 100);
  return static_cast<int64_t>(S);
}

// Glyph width is the row count of the glyph at 50, with the code clamped to the font range. The
// advance is half of each width, reduced by 4 for a 7 before a comma or dot, then scaled by
// size/40 and spacing/100. For example, widths of 20 and 20 at size 40 and spacing 100 give 20.
int64_t HLZAdvance(char32_t a, char32_t b, int32_t size, int64_t spacing) {
  auto width = [](char32_t c) {
    double code = static_cast<double>(c);
    HPVarClamp(code, RAFFirstCode, RAFLastCode);
    return static_cast<double>(RAFGlyphRows(static_cast<int32_t>(code), 50).size());
  };
  double n = hlzNearest(width(b) / 2 + hlzNearest(width(a) / 2));
  if (a == U'7' && (b == U',' || b == U'.')) n -= 4;
  return platform::clampToInt64(
      hlzNearest(static_cast<double>(spacing) / 100 * hlzNearest(n * static_cast<double>(size) / 40)));
}

// Both '.' and ',' become the first character of decimalSign, or ',' when it is empty. Decimals
// are then cut to maxDecimalDigits. For example, "12.345" with "," and 1 becomes "12,3". Results
// shorter than two characters are padded with leading spaces, so "5" becomes " 5".
std::string HLZNumberText(double h, const std::string& decimalSign, int32_t maxDecimalDigits) {
  std::string t = platform::formatNumber(h);
  const std::u32string sign = platform::toU32(decimalSign);
  const char32_t dec = sign.empty() ? U',' : sign[0];
  std::u32string u = platform::toU32(t);
  for (char32_t& c : u)
    if (c == U'.' || c == U',') c = dec;
  const size_t dot = u.find(U'.'), comma = u.find(U',');
  const int64_t p = std::max(dot == std::u32string::npos ? 0 : static_cast<int64_t>(dot) + 1,
                             comma == std::u32string::npos ? 0 : static_cast<int64_t>(comma) + 1);
  if (p > 0) {
    const auto len = static_cast<int64_t>(u.size());
    const int64_t cut = std::clamp<int64_t>(len - p - static_cast<int64_t>(maxDecimalDigits), 0, len);
    u.resize(static_cast<size_t>(len - cut));
  }
  if (u.empty()) u = U"  ";
  else if (u.size() == 1) u.insert(u.begin(), U' ');
  return platform::fromU32(u);
}

void SUBHlzPositionCore(ImageMatrix& threads, int32_t threadStore, const ImageMatrix& aspect, int32_t aspectStore,
                        int32_t terrainStore, int32_t targetStore, const std::string& fontName, int32_t fontSize,
                        uint8_t fontSpacing, std::span<const float> grey, int32_t value1, int32_t value2,
                        int32_t value3, int32_t value4, double equidistance, int32_t ratio12, int32_t ratio23,
                        int32_t ratio34, int16_t quiet) {
  HlzSearch search(threads, threadStore, aspect, aspectStore, terrainStore, targetStore, fontName, fontSize,
                   fontSpacing, grey, {value1, value2, value3, value4}, equidistance, {ratio12, ratio23, ratio34},
                   quiet);
  HPTrapInRunGeneration([&] { search.run(); });
  // An abort or a fault leaves the search at once; the progress bar comes back.
  HFS().SetProgressBarVisible(true);
}
