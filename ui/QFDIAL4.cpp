#include "ui/QFDIAL4.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextOption>
#include <QToolButton>
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/qt/FORMS.h"
#include "ui/QRLLIB_numbox_qt.h"

using forms::qs;
using forms::ss;
using forms::tw;
using forms::twRect;

namespace {

// strtod that ignores the process locale.
double readPointNumber(const std::string& s) {
  static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  return ::strtod_l(s.c_str(), nullptr, cLocale);
}

// The whole-number dialog's lenient reader: the leading number of the text;
// blanks anywhere are skipped, an optional sign, digits, "." as the only
// decimal separator, an optional exponent ("E" or "D"); reading stops at the
// first character that cannot continue the number; no digits read 0. Numbers
// beyond a double read as +-infinity, which the clamping then limits.
double leadingNumber(const std::string& t) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
  };
  auto isDigit = [&](size_t j) { return j < t.size() && t[j] >= '0' && t[j] <= '9'; };
  std::string s;
  skipBlanks();
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) s.push_back(t[i++]);
  int digits = 0;
  bool point = false;
  for (;;) {
    skipBlanks();
    if (isDigit(i)) {
      s.push_back(t[i++]);
      ++digits;
    } else if (!point && i < t.size() && t[i] == '.') {
      s.push_back('.');
      point = true;
      ++i;
    } else {
      break;
    }
  }
  if (digits == 0) return 0.0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    size_t j = i + 1;
    std::string e = "e";
    while (j < t.size() && t[j] == ' ') ++j;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) e.push_back(t[j++]);
    int expDigits = 0;
    for (;;) {
      while (j < t.size() && t[j] == ' ') ++j;
      if (j < t.size() && t[j] >= '0' && t[j] <= '9') {
        e.push_back(t[j++]);
        ++expDigits;
      } else {
        break;
      }
    }
    if (expDigits > 0) s += e;
  }
  return readPointNumber(s);
}

// "#########0": rounded half to even, no grouping.
std::string wholeText(double x) {
  if (!std::isfinite(x)) return platform::formatNumber(x);
  const double r = std::nearbyint(x) + 0.0;  // no "-0"
  char buf[400];  // a finite double has at most 309 integer digits
  std::snprintf(buf, sizeof buf, "%.0f", r);
  return buf;
}

// "####0.0#####": at least one integer digit, one to six decimals, the locale's
// decimal separator.
std::string decimalText(double x) {
  if (!std::isfinite(x)) return platform::formatNumber(x);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.6f", x);
  std::string s = buf;
  for (char& c : s)
    if (c == ',') c = '.';  // printf follows LC_NUMERIC
  const size_t point = s.find('.');
  while (s.size() > point + 2 && s.back() == '0') s.pop_back();
  if (s == "-0.0") s = "0.0";
  return platform::withLocaleSeparator(s);
}

// The echo of a real: "####0.0#####" up to the width of its field (19
// characters, as many as the widest value in exponent form); a value beyond,
// whose fixed form would be cut, in exponent form with its sign.
std::string echoText(double x) {
  constexpr size_t kEchoChars = 19;
  std::string t = decimalText(x);
  return platform::charCount(t) <= kEchoChars ? t : QRLFormatExponent(x, kEchoChars);
}

constexpr const char* kLegendTail =
    "\r\nEs bedeuten:\r\n\r\n"
    "\t-\tVorzeichenwechsel\r\n"
    "\tm\tMin: Kleinsten zulässigen Wert wählen\r\n"
    "\t2\tWert verdoppeln\r\n"
    "\t½\tWert halbieren\r\n"
    "\tM\tMax: Größten zulässigen Wert wählen\r\n"
    "\tR\tReset: Ursprünglichen Wert einstellen\r\n"
    "\tC\tClear: Wert 0 einstellen\r\n";

}  // namespace

// ---- the explanation ----------------------------------------------------------------

QFDIALExplanation::QFDIALExplanation(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

int QFDIALExplanation::layOut(QTextLayout& layout, int width) const {
  // The text as a plain label draws it: a CR and a tab as a blank, a LF as a
  // line break; lines spaced as a label spaces them.
  QString shown = text();
  for (QChar& c : shown) {
    if (c == QChar('\r') || c == QChar('\t')) c = QChar(' ');
    else if (c == QChar('\n')) c = QChar::LineSeparator;
  }
  layout.setText(shown);
  layout.setFont(font());
  QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const qreal leading = QFontMetricsF(font()).leading();
  qreal height = -leading;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(0, width));
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(std::max<qreal>(0, height)));
}

int QFDIALExplanation::TextHeight(int width) const {
  QTextLayout layout;
  return layOut(layout, width);
}

QStringList QFDIALExplanation::Lines(int width) const {
  QTextLayout layout;
  layOut(layout, width);
  QStringList lines;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    lines << layout.text().mid(line.textStart(), line.textLength());
  }
  return lines;
}

void QFDIALExplanation::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  const QRect room = contentsRect();
  QTextLayout layout;
  const int height = layOut(layout, room.width());
  int top = room.top();
  if (alignment() & Qt::AlignVCenter) top += (room.height() - height) / 2;
  else if (alignment() & Qt::AlignBottom) top += room.height() - height;
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  layout.draw(&painter, QPointF(room.left(), top));
}

QFDIALUpDown::QFDIALUpDown(QWidget* parent) : QWidget(parent) {
  Up = new QToolButton(this);
  Up->setArrowType(Qt::UpArrow);
  Down = new QToolButton(this);
  Down->setArrowType(Qt::DownArrow);
}

QFDIALNumberForm::QFDIALNumberForm(QFDIALMembers& members, bool real) : m_(members), real_(real) {
  build();
}

void QFDIALNumberForm::build() {
  // Column positions in twips; the real-number dialog has wider fields and no
  // up-down pairs.
  // The real fields hold "-9,999999999999E+99", the script registers' limit.
  const double textW = real_ ? 1860 : 1100;
  const double textL = 2580;
  const double upDownL = textL + textW + 15;
  const double echoL = real_ ? textL + textW + 60 : upDownL + 300;
  const double echoW = textW;
  const double barL = echoL + echoW + 60;
  const double barW = real_ ? 2000 : 1500;
  const double buttonsL = barL + barW + 60;
  const double width = buttonsL + 7 * 330 + 120;
  const double rowTop = 720, rowStep = 420, rowH = 315;
  const double bottomTop = rowTop + 4 * rowStep + 120;

  setObjectName(real_ ? "QFDIALD4" : "QFDIALI4");
  setWindowTitle(real_ ? QStringLiteral("Quorel - Dialog Gleitkommazahlen") : QString(15, QChar(' ')) + "c");
  setFixedSize(tw(width), tw(bottomTop + 375 + 120));

  Dialogtext = forms::makeControl<QFDIALExplanation>(this, "Dialogtext");
  Dialogtext->setGeometry(twRect(120, 120, width - 240, 480));
  if (!real_) Dialogtext->setText(QStringLiteral("Bitte Ganzzahlen eingeben ..."));

  auto smallButton = [&](std::array<QPushButton*, 5>& arr, int k, const std::string& name, const char* caption,
                         const char* tip, int column, void (QFDIALNumberForm::*handler)(int)) {
    auto* b = forms::makeControl<QPushButton>(this, name.c_str());
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(twRect(buttonsL + column * 330, rowTop + (k - 1) * rowStep, 315, rowH));
    connect(b, &QPushButton::clicked, this, [this, handler, k] { (this->*handler)(k); });
    arr[static_cast<size_t>(k)] = b;
  };

  for (int k = 1; k <= 4; ++k) {
    const double top = rowTop + (k - 1) * rowStep;
    const std::string n = std::to_string(k);
    Txt[k] = forms::makeControl<QLabel>(this, ("Txt" + n).c_str());
    Txt[k]->setText(QStringLiteral("Label1"));
    Txt[k]->setGeometry(twRect(120, top, 2400, rowH));

    Text[k] = forms::makeControl<QLineEdit>(this, ("Text" + n).c_str());
    Text[k]->setToolTip(qs("Eingabefeld " + n));
    Text[k]->setGeometry(twRect(textL, top, textW, rowH));
    Text[k]->installEventFilter(this);
    connect(Text[k], &QLineEdit::textChanged, this, [this, k] { Text_Change(k); });

    if (!real_) {
      UpDown[k] = forms::makeControl<QFDIALUpDown>(this, ("UpDown" + n).c_str());
      UpDown[k]->setGeometry(twRect(upDownL, top, 255, rowH));
      UpDown[k]->Up->setGeometry(0, 0, tw(255), tw(rowH) / 2);
      UpDown[k]->Down->setGeometry(0, tw(rowH) / 2, tw(255), tw(rowH) - tw(rowH) / 2);
      connect(UpDown[k]->Up, &QToolButton::clicked, this, [this, k] { UpDown_UpClick(k); });
      connect(UpDown[k]->Down, &QToolButton::clicked, this, [this, k] { UpDown_DownClick(k); });
    }

    QLineEdit* echo = forms::makeControl<QLineEdit>(this, ("Text" + std::to_string(k + 4)).c_str());
    echo->setReadOnly(true);
    echo->setFrame(false);
    echo->setToolTip(qs("Echofeld " + n));
    echo->setGeometry(twRect(echoL, top, echoW, rowH));
    Text[static_cast<size_t>(k + 4)] = echo;

    HScroll[k] = forms::makeControl<QScrollBar>(this, ("HScroll" + n).c_str());
    HScroll[k]->setOrientation(Qt::Horizontal);
    HScroll[k]->setTracking(false);
    HScroll[k]->setPageStep(10);
    HScroll[k]->setSingleStep(1);
    HScroll[k]->setGeometry(twRect(barL, top, barW, rowH));
    connect(HScroll[k], &QScrollBar::valueChanged, this, [this, k] { HScroll_Change(k); });
    connect(HScroll[k], &QScrollBar::sliderMoved, this, [this, k] { HScroll_Scroll(k); });

    smallButton(Command, k, "Command" + n, "-", "Vorzeichenwechsel", 0, &QFDIALNumberForm::Command_Click);
    smallButton(Min, k, "Min" + n, "m", "Minimum", 1, &QFDIALNumberForm::Min_Click);
    smallButton(Plus, k, (k == 1 ? "plus" : "Plus") + n, "2", "Verdoppeln", 2, &QFDIALNumberForm::Plus_Click);
    smallButton(Minus, k, "Minus" + n, "½", "Halbieren", 3, &QFDIALNumberForm::Minus_Click);
    smallButton(Max, k, "Max" + n, "M", "Maximum", 4, &QFDIALNumberForm::Max_Click);
    QFont bold = Max[k]->font();
    bold.setBold(true);
    Max[k]->setFont(bold);
    smallButton(reset, k, "reset" + n, "R", "Rücksetzen", 5, &QFDIALNumberForm::reset_Click);
    smallButton(clear, k, "clear" + n, "C", "Auf 0 setzen", 6, &QFDIALNumberForm::clear_Click);
  }

  auto bottomButton = [&](const char* name, const char* caption, const char* tip, double left, double w) {
    auto* b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(twRect(left, bottomTop, w, 375));
    return b;
  };
  Hilfe = bottomButton("Hilfe", "Hilfe", "Hilfe!", 120, 1200);
  Abbrechen = bottomButton("Abbrechen", "&Abbrechen", "Verwerfen und schließen", 1440, 1200);
  Rücksetzen = bottomButton("Rücksetzen", "Rücksetzen", "Alle Änderungen verwerfen", 2760, 1200);
  Schließen = bottomButton("Schließen", "&Fortfahren", "Bestätigen und schließen", 4080, width - 4200);
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  connect(Schließen, &QPushButton::clicked, this, [this] { Schließen_Click(); });

  // No default button: Enter in an input field must not confirm.
  forms::noAutoDefault(this);
}

// ---- number texts -------------------------------------------------------------

double QFDIALNumberForm::readNumber(const std::string& text) const {
  return real_ ? QRLStrToDbl(text) : leadingNumber(text);
}

double QFDIALNumberForm::clampValue(int k, double x) {
  if (x > m_.DIAmax(k)) x = m_.DIAmax(k);
  if (x < m_.DIAmin(k)) x = m_.DIAmin(k);
  return x;
}

double QFDIALNumberForm::heldValue(int k, double x) {
  return clampValue(k, std::isnan(x) ? 0.0 : x);
}

int QFDIALNumberForm::barPosition(double x) const {
  return platform::clampToInt32(real_ ? x * 10.0 : x);
}

std::string QFDIALNumberForm::buttonText(double x) const { return real_ ? decimalText(x) : wholeText(x); }

std::string QFDIALNumberForm::limitText(double x) const {
  return real_ ? decimalText(x) : platform::formatNumber(x);
}

void QFDIALNumberForm::WriteText(int k, const std::string& text) {
  forms::writeText(Text[static_cast<size_t>(k)], qs(text), [this, k] { Text_Change(k); });
}

void QFDIALNumberForm::FitCaptions() {
  // The label column grows to the widest label, the explanation to the
  // height of its wrapped lines; the rows' other controls move right and
  // down with them, the wide button and the window grow. Never shrinks
  // below the design.
  int need = 0;
  for (int k = 1; k <= 4; ++k) need = std::max(need, QFontMetrics(Txt[k]->font()).size(0, Txt[k]->text()).width());
  const int dx = std::max(0, need - Txt[1]->width());
  const int textNeed = Dialogtext->TextHeight(Dialogtext->width() + dx);
  const int dy = std::max(0, textNeed - Dialogtext->height());
  if (dx == 0 && dy == 0) return;
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    QRect g = w->geometry();
    if (w == Dialogtext) {
      g.setWidth(g.width() + dx);
      g.setHeight(g.height() + dy);
    } else if (w == Hilfe || w == Abbrechen || w == Rücksetzen) {
      g.translate(0, dy);
    } else if (w == Schließen || std::find(Txt.begin() + 1, Txt.end(), w) != Txt.end()) {
      g.translate(0, dy);
      g.setWidth(g.width() + dx);
    } else {
      g.translate(dx, dy);
    }
    w->setGeometry(g);
  }
  setFixedSize(width() + dx, height() + dy);
}

// ---- set-up and change handling -------------------------------------------------

void QFDIALNumberForm::Form_Activate() {
  ensureSetup();
  Text[1]->setFocus();
}

// The showing is set up as soon as the window is shown, not on its first
// activation: a window system may activate a new window late or never (a
// quick Enter, focus-stealing prevention), and the buttons must find the
// caller's values in the rows all the same. Confirming and cancelling make
// sure of it too, for a window ended before it was ever shown.
void QFDIALNumberForm::ensureSetup() {
  if (setupDone_ || unloading_) return;
  setup();
  setupDone_ = true;
}

void QFDIALNumberForm::setup() {
  scrollLink_ = true;

  // A value that is no number counts as 0, as an unreadable text does.
  for (int k = 1; k <= 4; ++k)
    if (std::isnan(m_.DIAval(k))) m_.DIAval(k) = 0.0;
  for (int k = 1; k <= 4; ++k)
    if (m_.DIAval(k) < m_.DIAmin(k)) m_.DIAval(k) = m_.DIAmin(k);
  for (int k = 1; k <= 4; ++k)
    if (m_.DIAval(k) > m_.DIAmax(k)) m_.DIAval(k) = m_.DIAmax(k);

  for (int k = 1; k <= 4; ++k) entry_[k] = current_[k] = m_.DIAval(k);

  if (!real_) {
    for (int k = 1; k <= 4; ++k) UpDown[k]->Max = m_.DIAmax(k);
    for (int k = 1; k <= 4; ++k) UpDown[k]->Min = m_.DIAmin(k);
  }

  // A scroll bar only where every position fits its 16-bit range.
  for (int k = 1; k <= 4; ++k) {
    const double lo = m_.DIAmin(k), hi = m_.DIAmax(k);
    bool fits;
    if (real_)
      fits = std::fabs(hi - lo) < 3276.7 && hi * 10.0 >= -32768.0 && hi * 10.0 <= 32767.0 &&
             lo * 10.0 >= -32768.0 && lo * 10.0 <= 32767.0;
    else
      fits = std::fabs(hi) < 32767.0 && std::fabs(lo) < 32767.0;
    QScrollBar* bar = HScroll[k];
    if (!fits) {
      bar->setVisible(false);
      bar->setEnabled(false);
      continue;
    }
    bar->setMaximum(barPosition(hi));
    bar->setMinimum(barPosition(lo));
    bar->setValue(barPosition(m_.DIAval(k)));
    bar->setVisible(true);
    bar->setEnabled(true);
  }

  for (int k = 1; k <= 4; ++k) WriteText(k, real_ ? platform::formatNumber(entry_[k]) : wholeText(entry_[k]));

  for (int k = 2; k <= 4; ++k) {
    if (m_.DIAmin(k) != m_.DIAmax(k)) continue;
    Text[k]->setVisible(false);
    Txt[k]->setText(real_ ? QString() : QStringLiteral("..."));
    Text[static_cast<size_t>(k + 4)]->setEnabled(false);
    if (real_) HScroll[k]->setVisible(false);
  }
}

void QFDIALNumberForm::Text_Change(int k) {
  const double x = clampValue(k, readNumber(ss(Text[k]->text())));
  Text[static_cast<size_t>(k + 4)]->setText(qs(real_ ? echoText(x) : wholeText(x)));
  scrollLink_ = false;
  if (HScroll[k]->isEnabled()) HScroll[k]->setValue(barPosition(x));
  scrollLink_ = true;
  current_[k] = x;
}

void QFDIALNumberForm::Text_GotFocus(int k) {
  // The real-number dialog registers the echo text as the number boxes' last
  // accepted text.
  if (!real_) return;
  const std::string echo = ss(Text[static_cast<size_t>(k + 4)]->text());
  if (!echo.empty()) QRLNumberBoxNormalize(Text[k], echo);
}

void QFDIALNumberForm::HScroll_Change(int k) {
  if (!scrollLink_) return;
  const int pos = HScroll[k]->value();
  WriteText(k, real_ ? decimalText(pos / 10.0) : wholeText(pos));
}

void QFDIALNumberForm::HScroll_Scroll(int k) {
  if (!scrollLink_) return;
  const int pos = HScroll[k]->sliderPosition();
  WriteText(k, real_ ? decimalText(pos / 10.0) : wholeText(pos));
}

void QFDIALNumberForm::upDownStep(int k, double step) {
  if (!UpDown[k]) return;
  const char sep = platform::decimalSeparator();
  // The whole text in the user's notation; a text that is none reads leniently.
  auto textNumber = [&](double fallback) {
    double v = fallback;
    if (!QRLNumberBoxValue(ss(Text[k]->text()), sep, v)) v = fallback;
    return v;
  };
  const double n = textNumber(leadingNumber(ss(Text[k]->text()))) + step;
  WriteText(k, platform::formatNumber(n));
  if (textNumber(n) < m_.DIAmin(k)) WriteText(k, platform::formatNumber(m_.DIAmin(k)));
  if (textNumber(n) > m_.DIAmax(k)) WriteText(k, platform::formatNumber(m_.DIAmax(k)));
}

// ---- small buttons -------------------------------------------------------------------

void QFDIALNumberForm::Command_Click(int k) {
  current_[k] = clampValue(k, -current_[k]);
  WriteText(k, buttonText(current_[k]));
}

void QFDIALNumberForm::Plus_Click(int k) {
  // Row 3 keeps its doubled value within 32 bits.
  if (k == 3 && std::fabs(current_[k]) > 1073741823.5) return;
  current_[k] = clampValue(k, current_[k] * 2.0);
  WriteText(k, buttonText(current_[k]));
}

void QFDIALNumberForm::Minus_Click(int k) {
  current_[k] = current_[k] / 2.0;
  WriteText(k, buttonText(current_[k]));
}

void QFDIALNumberForm::Min_Click(int k) { WriteText(k, limitText(m_.DIAmin(k))); }
void QFDIALNumberForm::Max_Click(int k) { WriteText(k, limitText(m_.DIAmax(k))); }
void QFDIALNumberForm::reset_Click(int k) { WriteText(k, limitText(entry_[k])); }
void QFDIALNumberForm::clear_Click(int k) { WriteText(k, real_ ? "0.0" : "0"); }

// ---- buttons below the rows ---------------------------------------------------------

void QFDIALNumberForm::Hilfe_Click() {
  const std::string first = real_ ? "Das Fenster erlaubt die Eingabe von bis zu 4 Gleitkommazahlen."
                                  : "Das Fenster erlaubt die Eingabe von bis zu 4 Ganzzahlen.";
  platform::MsgBox(first + "\r\n" + kLegendTail, platform::kMbOK,
                   real_ ? "Allgemeines Dialogfeld Gleitkomma" : "Allgemeines Dialogfeld Ganzzahl");
}

void QFDIALNumberForm::Rücksetzen_Click() {
  for (int k = 1; k <= 4; ++k) current_[k] = entry_[k];
  for (int k = 1; k <= 4; ++k) WriteText(k, real_ ? decimalText(entry_[k]) : wholeText(entry_[k]));
}

void QFDIALNumberForm::Schließen_Click() {
  ensureSetup();
  // Every value handed back lies within its limits, whatever the rows hold.
  for (int k = 1; k <= 4; ++k) m_.DIAval(k) = heldValue(k, real_ ? current_[k] : std::nearbyint(current_[k]));
  m_.DIAabortflag = false;
  unloadForm();
}

void QFDIALNumberForm::Abbrechen_Click() {
  ensureSetup();  // a cancel hands back the values on entry, clamped
  m_.DIAabortflag = true;
  unloadForm();
}

void QFDIALNumberForm::Form_QueryUnload(int& Cancel, int UnloadMode) {
  (void)Cancel;
  if (UnloadMode == vbFormControlMenu) m_.DIAabortflag = true;
}

// ---- window events and unloading ---------------------------------------------------

void QFDIALNumberForm::unloadForm() {
  if (unloading_) return;
  unloading_ = true;
  setupDone_ = false;
  forgetForm();
  done(QDialog::Accepted);  // ends a running modal loop and hides the window
  deleteLater();
}

bool QFDIALNumberForm::event(QEvent* e) {
  if (e->type() == QEvent::Show) ensureSetup();
  const bool r = QDialog::event(e);
  if (e->type() == QEvent::WindowActivate && !unloading_) Form_Activate();
  return r;
}

bool QFDIALNumberForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn)
    for (int k = 1; k <= 4; ++k)
      if (watched == Text[k]) Text_GotFocus(k);
  return QDialog::eventFilter(watched, e);
}

void QFDIALNumberForm::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      e->accept();
      Abbrechen_Click();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      e->accept();  // Enter does nothing
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void QFDIALNumberForm::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

void QFDIALNumberForm::reject() { Abbrechen_Click(); }

// ---- the opener's part ------------------------------------------------------------------

void QFDIALFill(QFDIALNumberForm* form, QFDIALMembers& members, const HFParamDialog& call, bool textAlways) {
  form->setWindowTitle(qs(call.caption));
  if (textAlways || !call.text.empty()) form->Dialogtext->setText(qs(call.text));
  for (int k = 1; k <= 4; ++k) {
    const auto i = static_cast<size_t>(k - 1);
    form->Txt[k]->setText(qs(call.label[i]));
    members.DIAmin(k) = call.min[i];
    members.DIAmax(k) = call.max[i];
    members.DIAval(k) = call.value[i];
  }
  form->FitCaptions();
}

void QFDIALShowModal(QFDIALNumberForm* form) {
  QPointer<QFDIALNumberForm> alive(form);
  form->exec();
  if (!alive) return;
  // A modal loop ended by anything but the window's own actions counts as
  // closing the window.
  if (!form->unloading_) {
    int cancel = 0;
    form->Form_QueryUnload(cancel, QFDIALNumberForm::vbFormControlMenu);
    form->unloadForm();
  }
  delete form;
}

void QFDIALReadBack(const QFDIALMembers& members, HFParamDialog& call) {
  for (int k = 1; k <= 4; ++k) call.value[static_cast<size_t>(k - 1)] = members.DIAval(k);
  call.aborted = members.DIAabortflag;
}
