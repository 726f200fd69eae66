// QPPICSHO: rendering a store into Picture1 and the image information.
#include "ui/QPPICSHO.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <cmath>
#include <cstdio>

#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/qt/FORMS.h"
#include "ui/HF.h"

using forms::qs;

namespace {

// Sets a bar from the program with rendering off, so that its change
// handler, which redisplays, returns at once.
class RenderPause {
 public:
  // Saves PICRenderEnabled and sets it to 0. The destructor puts the saved value back on every way
  // out of the scope, including an exception from a bar's change handler. Copying is deleted so
  // that the value is restored exactly once.
  RenderPause() : saved_(PICRenderEnabled) { PICRenderEnabled = 0; }
  ~RenderPause() { PICRenderEnabled = saved_; }
  RenderPause(const RenderPause&) = delete;
  RenderPause& operator=(const RenderPause&) = delete;

 private:
  int16_t saved_;
};

// The range is set before the value, so the new value is checked against the new range rather than
// the old one.
void setBar(QScrollBar* bar, bool visible, int32_t max, int32_t value) {
  bar->setVisible(visible);
  bar->setRange(0, max);
  bar->setValue(value);
}

// Maps the colour mode chosen by PICShoMapping to Text1's word. Any other character, 'M' included,
// gives the mono word.
const char* modeWord(char mode) {
  switch (mode) {
    case 'R': return "RGB TRANS";
    case 'X': return "XY TRANS";
    case 'C': return "CMYK TRANS";
    default: return "MONO TRANS";
  }
}

void renderBody(HF& hf, const ImageMatrix& pixels, int32_t store, bool quiet) {
  // An array without dimensions raises the subscript fault before any widget or display state
  // changes.
  if (QRLArrayDims(pixels) == 0) platform::raiseFault(platform::kFaultSubscript);
  // The store index is not checked here. PICShoStore checks it against RMStoreCount before it
  // calls in. An unoccupied store only hides the picture.
  if (RMOccupied[static_cast<size_t>(store)] == 0) {
    hf.Picture1->setVisible(false);
    return;
  }
  hf.Picture1->setVisible(true);
  // With rendering off, the picture stays visible but nothing is fitted, laid out or drawn.
  if (PICRenderEnabled == 0) return;

  const FIXHeader& hdr = RMHeader[static_cast<size_t>(store)];
  const PICZoomFit fit = PICShoZoomFit(hdr.ImgXXXX.lo, hdr.ImgYYYY.lo, hf.ScaleScroll1->value(), quiet);
  PICZoom = fit.zoom;
  // Each message replaces the previous text, so only the last lowering remains in Text2.
  for (const std::string& m : fit.messages) hf.Text2().setText(m);
  {
    // A changed value runs the bar's change handler, which asks for recentring.
    RenderPause pause;
    hf.ScaleScroll1->setValue(fit.barValue);
  }
  // Assigning again after the bar change leaves PICZoom at fit.zoom, whatever the change handler
  // did with it in between.
  PICZoom = fit.zoom;

  // The layout starts from the bars' current values and the pending recentre request. That is how
  // a scroll position survives a re-render.
  PICLayoutInput in;
  in.columns = hdr.ImgXXXX.lo;
  in.rows = hdr.ImgYYYY.lo;
  in.zoom = PICZoom;
  in.areaWidth = PICAreaWidth;
  in.areaHeight = PICAreaHeight;
  in.hValue = hf.HScroll1->value();
  in.vValue = hf.VScroll1->value();
  in.recentreFlag = PICRecentreFlag;
  in.recentreX = PICRecentreX;
  in.recentreY = PICRecentreY;
  in.picDesTy2 = OPTPicDesTy2;
  const PICLayout l = PICShoLayout(in);
  {
    RenderPause pause;
    // Both bars are set while the pause is active, so their handlers do not start a nested render
    // with a half-applied layout.
    setBar(hf.HScroll1, l.hVisible, l.hMax, l.hValue);
    setBar(hf.VScroll1, l.vVisible, l.vMax, l.vValue);
  }
  // The layout must be applied before sampling, because the sampler parameters below read
  // PICViewWidth, PICScrollX and PICRowOffset from the shared state.
  PICShoApplyLayout(l);
  PICLastLayout = l;
  // The box is two pixels larger than the view in each direction, to hold the 1-pixel border.
  hf.Picture1->resize(l.boxWidth, l.boxHeight);

  const PICMapping map = PICShoMapping(hdr, pixels);
  // The mapping is kept in the shared state as well as being passed to the sampler.
  PICColourMode = map.colourMode;
  PICGreyScale = map.greyScale;
  PICGreyOffset = map.greyOffset;

  platform::ProgressSink& bar = hf.ProgressBar1();
  if (!quiet) {
    bar.setMin(0);
    // The first phase counts over the view's columns. Text1 receives "TRANS" and then the mode
    // word, and only the last text is refreshed.
    bar.setMax(PICViewWidth + 1);
    hf.Text1().setText("TRANS");
    hf.Text1().setText(modeWord(PICColourMode));
    hf.Text1().refresh();
  }

  PICSampleParams p;
  p.zoom = PICZoom;
  p.scrollX = PICScrollX;
  p.scrollY = PICScrollY;
  p.viewWidth = PICViewWidth;
  p.viewHeight = PICViewHeight;
  p.rowOffset = PICRowOffset;
  p.mapping = map;
  QImage& bitmap = hf.Picture1->bitmap;
  // The stride is converted from bytes to 32-bit pixels. The sampler writes up to 4096 x 2048
  // pixels, so the bitmap must be at least that large.
  PICShoSample(pixels, p, reinterpret_cast<uint32_t*>(bitmap.bits()), bitmap.bytesPerLine() / 4);
  if (!quiet) {
    // The final value is rounded down to a multiple of 4. For example, a view width of 103 gives
    // 101, which is shown as 100. Views narrower than 6 columns set no value.
    const int32_t last = PICViewWidth - 2;
    if (last >= 4) bar.setValue(last - last % 4);
  }

  hf.Picture1->setVisible(true);
  hf.Picture1->setEnabled(true);
  if (!quiet) {
    // The second phase steps Text1 through "SHOW" and "DONE" to empty, refreshing each one, and
    // resets the bar to 0.
    bar.setMin(0);
    bar.setMax(PICViewHeight + 17);
    hf.Text1().setText("SHOW");
    hf.Text1().refresh();
    bar.setValue(0);
    hf.Text1().setText("DONE");
    hf.Text1().refresh();
    hf.Text1().setText("");
    hf.Text1().refresh();
  }
  hf.Picture1->repaint();
}

}  // namespace

void PICShoStore(HF& hf, int32_t store, bool quiet) {
  try {
    // The picture is made visible before the range check, so an out-of-range store leaves it
    // visible with its previous contents.
    hf.Picture1->setVisible(true);
    if (store < 0 || store >= RMStoreCount) return;
    PICShoRender(hf, RMMat[static_cast<size_t>(store)], store, quiet);
  } catch (...) {
    // In test generation the exception goes on to the caller. Otherwise it becomes the trapped
    // fault 86.
    if (GLBTestGeneration == -1) throw;
    FIXTrapFault(86);
  }
}

void PICShoRender(HF& hf, const ImageMatrix& pixels, int32_t store, bool quiet) {
  // In test generation there is no catch, so faults from the render reach the caller unchanged.
  if (GLBTestGeneration == -1) {
    renderBody(hf, pixels, store, quiet);
    return;
  }
  try {
    renderBody(hf, pixels, store, quiet);
  } catch (...) {
    // The error report's answers (repeat, go on) cannot resume inside the
    // render: it ends here, with the picture as far as it got.
    HPCatchFault();
    HPErrorReport("Fehler bei Bild anzeigen");
    HPClearFault();
  }
}

// Prints with maxDecimals digits, removes trailing zeros down to minDecimals, and drops a bare
// trailing dot. For example, 2.5 with 2 and 4 gives "2.5000" and then "2.50". The value 3 with 0
// and 2 gives "3.00", then "3.", then "3". The separator is localised last, because the trimming
// searches for '.'.
std::string PICFormatDecimals(double v, int minDecimals, int maxDecimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, v);
  std::string s = buf;
  const size_t dot = s.find('.');
  if (dot != std::string::npos) {
    size_t keep = s.size();
    while (keep > dot + 1 + static_cast<size_t>(minDecimals) && s[keep - 1] == '0') --keep;
    s.resize(keep);
    if (s.back() == '.') s.pop_back();
  }
  // A value that rounds to zero shows no sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return platform::withLocaleSeparator(s);
}

std::string PICMapResolutionText(double Dx, double Dy) {
  auto fit = [](double v) {
    // For example, 12345678.9 gives "12345678.9", which has 10 characters and is kept. 123456789
    // gives "123456789.0", which has 11 characters and switches to exponent form.
    std::string t = PICFormatDecimals(v, 1, 2);
    return platform::charCount(t) <= 10 ? t : QRLFormatExponent(v, 10);
  };
  return fit(Dx) + "  " + fit(Dy);
}

void PICShoImageInfo(HF& hf, int32_t store) {
  // With rendering off, no field is touched. An out-of-range store raises the subscript fault only
  // while rendering is on.
  if (PICRenderEnabled == 0) return;
  if (store < 0 || store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  const size_t k = static_cast<size_t>(store);
  const FIXHeader& hdr = RMHeader[k];

  std::string u;
  double W = 0, H = 0, Dx = 0, Dy = 0;
  FIXCoordGetPixelParameters(hdr, &u, nullptr, &W, &H, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &Dx, &Dy);
  // When FIXErrCode is 90 or 91 after reading the pixel parameters, the function returns and every
  // field keeps its old text.
  if (FIXErrCode == 90 || FIXErrCode == 91) return;

  hf.RMName->setText(QString::number(store));
  // The store number is always shown, but it is enabled only for an occupied store.
  hf.RMName->setEnabled(false);
  if (RMOccupied[k] != 0) hf.RMName->setEnabled(true);

  auto set = [](QLineEdit* box, const std::string& t) { box->setText(qs(t)); };
  // The fields hold sizes, coordinates and levels of -999999.9999 to
  // 999999.9999 and more, up to 12 characters each; a value beyond shows in
  // exponent form.
  auto fit = [](double v, int minDecimals, int maxDecimals, size_t chars) {
    std::string t = PICFormatDecimals(v, minDecimals, maxDecimals);
    return platform::charCount(t) <= chars ? t : QRLFormatExponent(v, chars);
  };
  // Sizes, positions and levels use 2 to 4 decimals in at most 12 characters.
  auto f4 = [&](double v) { return fit(v, 2, 4, 12); };
  set(hf.TextBildgröße, std::to_string(hdr.ImgXXXX.lo) + " x " + std::to_string(hdr.ImgYYYY.lo));
  set(hf.TextNaturgröße, f4(W) + " " + u + " x " + f4(H) + " " + u);
  set(hf.TextSWPosition, f4(fixCur(hdr.GeoSWPX)) + " " + u + "  " + f4(fixCur(hdr.GeoSWPY)) + " " + u);
  set(hf.TextKartenauflösung, PICMapResolutionText(Dx, Dy));
  set(hf.TextNofB, FIXDescRoman(hdr.ImgNofB.lo));
  set(hf.TextRadType, hdr.RadMode.str());
  set(hf.TextDatei, store == 0 ? RMFileName[k] : "<" + RMFileName[k] + ">");

  static const struct {
    const char* code;
    const char* text;
  } kTypes[] = {{"VOI", "Void"},     {"BIN", "Binary"},    {"NON", "Nonary"},  {"BYT", "Byte"},
                {"CHA", "Char"},     {"SHO", "Short"},     {"REL", "Relief"},  {"TET", "Tetrabyte"},
                {"INT", "Integer"},  {"FIX", "Fixpoint"},  {"SIN", "Single"},  {"OCT", "Octabyte"},
                {"LON", "Long"},     {"CUR", "Currency"},  {"DOU", "Double"},  {"COM", "Complex"}};
  std::string type = "??????";
  const std::string key = hdr.ImgDTyp.key3();
  for (const auto& t : kTypes)
    if (key == t.code) type = t.text;
  set(hf.TextDatenformat, type);

  // Doubles: 262144 x 262144 x 32 x 4 bytes exceed every integer type's
  // comfortable range of intermediate products.
  const double mb = static_cast<double>(hdr.ImgYYYY.lo) * static_cast<double>(hdr.ImgXXXX.lo) *
                    static_cast<double>(hdr.ImgNofB.lo) * 4.0 / 1048576.0;
  set(hf.TextMBNetto, fit(mb, 4, 4, 12));
  set(hf.TextBLev, f4(fixCur(hdr.RadBLev)));
  set(hf.TextWLev, f4(fixCur(hdr.RadWLev)));

  // The tool buttons are shown on every refresh that reaches this point.
  hf.ShowToolButtons();

  const bool px = GLBPixelsChanged != 0, hd = GLBHeaderChanged != 0;
  // Pixels and header changed together give the whole-image text. Otherwise the changed part is
  // named, and with no changes the save is called unnecessary.
  hf.LabGeändert->setText(px && hd   ? "Bild ist zu sichern."
                          : px       ? "Bilddaten sind zu sichern."
                          : hd       ? "Bildkopf ist zu sichern."
                                     : QString::fromUtf8("Bildsicherung unnötig."));
  QString prot = "Datei schreibbar.";
  if (GLBReadOnly == -1) prot = QString::fromUtf8("Datei geschützt.");
  // Checked last, so a name starting with "<" overrides the read-only text. It always reads store
  // 0's name.
  if (platform::leftChars(RMFileName[0], 1) == "<") prot = "Kein Dateiname vorhanden.";
  hf.LabGeschützt->setText(prot);
  const bool valid = GLBUndoValid == -1;
  const bool pending = GLBNoUndoCount >= 1;
  // Valid and not pending gives "möglich". Valid and pending gives "vorgemerkt". Not valid and not
  // pending gives "unmöglich". Not valid and pending gives "hintergrundaktiv".
  hf.LabRestorable->setText(QString::fromUtf8(valid && !pending   ? "Rückgängig möglich."
                                              : valid             ? "Rückgängig vorgemerkt."
                                              : !pending          ? "Rückgängig unmöglich."
                                                                  : "Rückgängig hintergrundaktiv."));
  // The three status labels come from global save and undo state and stay filled only for store 0.
  if (store != 0) {
    hf.LabGeändert->setText("");
    hf.LabGeschützt->setText("");
    hf.LabRestorable->setText("");
  }
  for (QWidget* w : {static_cast<QWidget*>(hf.TextDatei), static_cast<QWidget*>(hf.TextDatenformat),
                     static_cast<QWidget*>(hf.TextBildgröße), static_cast<QWidget*>(hf.TextNaturgröße),
                     static_cast<QWidget*>(hf.TextSWPosition), static_cast<QWidget*>(hf.TextKartenauflösung),
                     static_cast<QWidget*>(hf.TextRadType), static_cast<QWidget*>(hf.TextNofB),
                     static_cast<QWidget*>(hf.LabGeschützt), static_cast<QWidget*>(hf.LabGeändert)})
    w->update();
}
