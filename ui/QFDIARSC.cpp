/*
 * Builds and runs a dialog that edits the white level, the black level, the colour model and two
 * type texts of a header, exchanging them only through QFDIARSCPublic. At each showing,
 * Form_Activate copies the public members once into the controls, into level_ and into opening_.
 * Typing in Text1 or Text2 goes through Level_Change, which normalises the text, clamps the value
 * and echoes it into Text5 or Text6; the preset buttons set level_ and rewrite the box.
 * "Übernehmen" copies the state back and clears DIAabortflag, while Abbrechen, Escape or the
 * frame's close button set it. QRLMenuRadiometricHeader fills the members from RMHeader[0], shows
 * the dialog modally and, unless cancelled, stores the levels times 10000 in the header.
 */
#include "ui/QFDIARSC.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "ui/QRLLIB_numbox_qt.h"

using forms::qs;
using forms::ss;

namespace {

// The levels are held to the 32-bit integer range, so multiplying by 10000 later stays well inside
// int64_t.
constexpr double kLevelMin = -2147483648.0;
constexpr double kLevelMax = 2147483647.0;

// NaN becomes 0 and out-of-range values are pinned to the ends: 3e9 becomes 2147483647.
double clampLevel(double x) {
  if (std::isnan(x)) return 0.0;
  if (x < kLevelMin) return kLevelMin;
  if (x > kLevelMax) return kLevelMax;
  return x;
}

// Filled up with blanks and cut to 8 characters.
std::string diarscPad8(const std::string& s) { return platform::leftChars(s + "        ", 8); }

// Radiometric constants of the presets.
constexpr double kFull = 255.0, kHalf = 127.5, kNull = 0.0, kCounterHalf = -127.5;

}  // namespace

// Only the controls are built here. The values arrive in Form_Activate when the window is shown.
QFDIARSC::QFDIARSC() { build(); }

void QFDIARSC::build() {
  setObjectName("QFDIARSC");
  setWindowTitle(QStringLiteral("Fixbildkennsatz: Radiometrieparameter"));
  setFixedSize(560, 318);

  auto orange = [](QLineEdit* e) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(255, 224, 192));
    p.setColor(QPalette::Text, QColor(192, 96, 0));
    e->setPalette(p);
  };
  auto edit = [this](const char* name, const char* tip, QRect r) {
    QLineEdit* e = forms::makeControl<QLineEdit>(this, name);
    if (tip) e->setToolTip(QString::fromUtf8(tip));
    e->setGeometry(r);
    return e;
  };
  auto button = [this](const char* name, const char* caption, const char* tip, QRect r) {
    QPushButton* b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(r);
    return b;
  };

  Frame1 = forms::makeControl<QGroupBox>(this, "Frame1");
  Frame1->setTitle(QStringLiteral("Radiotype"));
  Frame1->setGeometry(8, 4, 544, 52);
  // The radio buttons are children of Frame1, so their mutual exclusion applies inside the frame.
  auto option = [this](const char* name, const char* caption, const char* tip, int left, int width) {
    QRadioButton* o = forms::makeControl<QRadioButton>(Frame1, name);
    o->setText(QString::fromUtf8(caption));
    o->setToolTip(QString::fromUtf8(tip));
    o->setGeometry(left, 20, width, 24);
    return o;
  };
  FRMono = option("FRMono", "Monochrom", "Einkanalige Schwarz-Weiß-Farbinterpretation", 8, 100);
  FRRgb = option("FRRgb", "RGB", "Dreikanaliges Rot-Grün-Blau-Farbmodell", 112, 60);
  FRCmyk = option("FRCmyk", "CMYK", "Vierkanaliges Cyan-Magenta-Gelb-Schwarz-Farbmodell", 176, 70);
  FRFree = option("FRFree", "Sonstige ...", "Radiotyp-Eintragung zu Fuß", 250, 110);
  RadMode = forms::makeControl<QLineEdit>(Frame1, "RadMode");
  RadMode->setReadOnly(true);
  RadMode->setText(QStringLiteral("RGB"));
  RadMode->setToolTip(QStringLiteral("Farbmodell"));
  RadMode->setGeometry(400, 20, 136, 24);
  orange(RadMode);
  // toggled fires for both checking and unchecking, so each handler runs only for the button
  // turned on. A setChecked from QRLMenuRadiometricHeader therefore writes RadMode before showing,
  // and Form_Activate then overwrites it with DIAMode.
  connect(FRMono, &QRadioButton::toggled, this, [this](bool on) { if (on) FRMono_Click(); });
  connect(FRRgb, &QRadioButton::toggled, this, [this](bool on) { if (on) FRRgb_Click(); });
  connect(FRCmyk, &QRadioButton::toggled, this, [this](bool on) { if (on) FRCmyk_Click(); });
  connect(FRFree, &QRadioButton::toggled, this, [this](bool on) { if (on) FRFree_Click(); });

  RadType = edit("RadType", "Radiometrietyp oder Höhentyp", QRect(8, 62, 160, 24));
  RadTyp2 = edit("RadTyp2", "Radiometrie-Subtyp oder Höhen-Subtyp", QRect(8, 90, 160, 24));
  orange(RadType);
  orange(RadTyp2);

  // Entry 0 is unused, so the row index k matches the indexes of level_ and opening_.
  const int rowTop[3] = {0, 124, 154};
  const char* rowLabel[3] = {nullptr, "Weisspegel", "Schwarzpegel"};
  for (int k = 1; k <= 2; ++k) {
    const int top = rowTop[k];
    const std::string n = std::to_string(k);
    QLabel* l = forms::makeControl<QLabel>(this, ("Txt" + n).c_str());
    l->setText(QString::fromUtf8(rowLabel[k]));
    l->setGeometry(8, top, 96, 24);
    (k == 1 ? Txt1 : Txt2) = l;

    QLineEdit* t = edit(("Text" + n).c_str(), "Editierfeld: 0 1 2 3 4 5 6 7 8 9 . - <BS>", QRect(106, top, 110, 24));
    // The filter renormalises the box on focus and turns a typed point into a comma.
    t->installEventFilter(this);
    // Every text change, typed or written, updates level_ and the echo box.
    connect(t, &QLineEdit::textChanged, this, [this, k] { Level_Change(k); });
    (k == 1 ? Text1 : Text2) = t;

    QLineEdit* echo = edit(k == 1 ? "Text5" : "Text6", k == 1 ? "Weißpegel" : "Schwarzpegel", QRect(220, top, 110, 24));
    echo->setReadOnly(true);
    QFont bold = echo->font();
    bold.setBold(true);
    echo->setFont(bold);
    QPalette p = echo->palette();
    p.setColor(QPalette::Base, k == 1 ? QColor(255, 255, 255) : QColor(192, 192, 192));
    echo->setPalette(p);
    (k == 1 ? Text5 : Text6) = echo;

    Min[k] = button(("Min" + n).c_str(), "-127½", "Gegenhalbton", QRect(336, top, 50, 24));
    Plus[k] = button((k == 1 ? "plus1" : "Plus2"), "0", "Nullton", QRect(388, top, 36, 24));
    Minus[k] = button(("Minus" + n).c_str(), "127½", "Halbton", QRect(426, top, 44, 24));
    Max[k] = button(("Max" + n).c_str(), "255", "Vollton", QRect(472, top, 40, 24));
    reset[k] = button(("reset" + n).c_str(), "R", "Rücksetzen", QRect(514, top, 36, 24));
    connect(Min[k], &QPushButton::clicked, this, [this, k] { Min_Click(k); });
    connect(Plus[k], &QPushButton::clicked, this, [this, k] { Plus_Click(k); });
    connect(Minus[k], &QPushButton::clicked, this, [this, k] { Minus_Click(k); });
    connect(Max[k], &QPushButton::clicked, this, [this, k] { Max_Click(k); });
    connect(reset[k], &QPushButton::clicked, this, [this, k] { reset_Click(k); });
  }

  Label1 = forms::makeControl<QLabel>(this, "Label1");
  Label1->setText(QStringLiteral("Schwarz- und Weißpegel auf ..."));
  Label1->setGeometry(8, 190, 300, 22);
  DFN = button("DFN", "Druckfarbe", "Schwarz=Vollton, weiß=Hintergrund", QRect(8, 214, 104, 26));
  LIN = button("LIN", "Lichtintensität", "Weiß=Vollton, schwarz=Hintergrund", QRect(116, 214, 116, 26));
  GFN = button("GFN", "Gouachefarbe", "Schwarz=Halbton, grau=Hintergrund, weiß=Gegenhalbton", QRect(236, 214, 112, 26));
  LSN = button("LSN", "Lichtschatten", "Weiß=Halbton, grau=Hintergrund, schwarz=Gegenhalbton", QRect(352, 214, 112, 26));
  Hilfe = button("Hilfe", "Hilfe", "Hilfe! Hilfe!", QRect(472, 214, 78, 26));
  Abbrechen = button("Abbrechen", "&Abbrechen", "Verwerfen und schließen", QRect(8, 282, 110, 28));
  Rücksetzen = button("Rücksetzen", "Rücksetzen", "Alle Änderungen verwerfen", QRect(124, 282, 110, 28));
  Schließen = button("Schließen", "&Übernehmen", "Bestätigen und schließen", QRect(240, 282, 310, 28));
  connect(DFN, &QPushButton::clicked, this, [this] { DFN_Click(); });
  connect(LIN, &QPushButton::clicked, this, [this] { LIN_Click(); });
  connect(GFN, &QPushButton::clicked, this, [this] { GFN_Click(); });
  connect(LSN, &QPushButton::clicked, this, [this] { LSN_Click(); });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  connect(Schließen, &QPushButton::clicked, this, [this] { Schließen_Click(); });
  forms::noAutoDefault(this);
}

// ---- activation -------------------------------------------------------------------------

// The set-up of a showing. It runs when the window is shown, and again
// harmlessly on its activation: a window system may activate a new window
// late or never, and "Übernehmen" must find the caller's values all the same.
void QFDIARSC::Form_Activate() {
  // Runs once per showing. activated_ is cleared only in unloadForm, so the Show event, a later
  // activation or "Übernehmen" can call it freely.
  if (activated_ || unloading_) return;
  QFDIARSCMembers& m = QFDIARSCPublic;
  // Clamped first, so opening_ and the values written back on "Übernehmen" lie in the 32-bit
  // range.
  m.DIAval1 = clampLevel(m.DIAval1);
  m.DIAval2 = clampLevel(m.DIAval2);
  // opening_ keeps the values of this showing for the R buttons and Rücksetzen.
  opening_[1] = level_[1] = m.DIAval1;
  opening_[2] = level_[2] = m.DIAval2;
  openMode_ = m.DIAMode;
  openType_ = m.DIAType;
  openTyp2_ = m.DIATyp2;
  writeLevel(1, platform::formatNumber(level_[1]));
  writeLevel(2, platform::formatNumber(level_[2]));
  RadMode->setText(qs(m.DIAMode));
  RadType->setText(qs(m.DIAType));
  RadTyp2->setText(qs(m.DIATyp2));
  activated_ = true;
}

// ---- levels -------------------------------------------------------------------------------

void QFDIARSC::writeLevel(int k, const std::string& text) {
  forms::writeText(box(k), qs(text), [this, k] { Level_Change(k); });
}

void QFDIARSC::Level_Change(int k) {
  QRLNumberBoxNormalize(box(k), "");
  // The typed text stays as entered, but level_ and the echo hold the clamped value: "3000000000"
  // yields 2147483647.
  const double x = clampLevel(QRLStrToDbl(ss(box(k)->text())));
  (k == 1 ? Text5 : Text6)->setText(qs(platform::formatNumber(x)));
  level_[static_cast<size_t>(k)] = x;
}

void QFDIARSC::Level_GotFocus(int k) {
  const std::string echo = ss((k == 1 ? Text5 : Text6)->text());
  // Focus renormalises the box against the echoed value, and only when the echo is non-empty.
  if (!echo.empty()) QRLNumberBoxNormalize(box(k), echo);
}

void QFDIARSC::setLevel(int k, double v) {
  // level_ is set directly, and Level_Change sets it again from the written text.
  level_[static_cast<size_t>(k)] = v;
  writeLevel(k, platform::formatNumber(v));
}

void QFDIARSC::Min_Click(int k) { setLevel(k, kCounterHalf); }
void QFDIARSC::Plus_Click(int k) { setLevel(k, kNull); }
void QFDIARSC::Minus_Click(int k) { setLevel(k, kHalf); }
void QFDIARSC::Max_Click(int k) { setLevel(k, kFull); }
// Unlike setLevel, this writes only the text. level_ follows through Level_Change, which parses
// the text back.
void QFDIARSC::reset_Click(int k) { writeLevel(k, QRLFormat(opening_[static_cast<size_t>(k)], "####0.0#####")); }

void QFDIARSC::setPair(double w, double b) {
  level_[1] = w;
  level_[2] = b;
  writeLevel(1, platform::formatNumber(w));
  writeLevel(2, platform::formatNumber(b));
}

// ---- colour model -------------------------------------------------------------------------

void QFDIARSC::setModel(const char* model) { RadMode->setText(QString::fromUtf8(model)); }
void QFDIARSC::FRMono_Click() { setModel("MONO"); }
void QFDIARSC::FRRgb_Click() { setModel("RGB"); }
void QFDIARSC::FRCmyk_Click() { setModel("CMYK"); }

void QFDIARSC::FRFree_Click() {
  const std::string answer = platform::InputBox(
      "Freier Radiotyp\r\n\r\n(<Leer> = Abbrechen, <Leerzeichen> = Löschen)", "Radiotyp", ss(RadMode->text()));
  // An empty answer keeps the model, while an answer of blanks replaces it with those blanks.
  if (!answer.empty()) RadMode->setText(qs(answer));
  // The choice is made: the button does not stay selected.
  FRFree->setAutoExclusive(false);
  {
    const QSignalBlocker block(FRFree);
    FRFree->setChecked(false);
  }
  // Exclusion is switched off just long enough to uncheck the button, and the blocker keeps that
  // from firing toggled. "Sonstige ..." can then be chosen again later.
  FRFree->setAutoExclusive(true);
}

// ---- buttons ------------------------------------------------------------------------------

void QFDIARSC::Schließen_Click() {
  Form_Activate();  // confirmed before the window was ever shown: the caller's values
  QFDIARSCMembers& m = QFDIARSCPublic;
  m.DIAval1 = level_[1];
  m.DIAval2 = level_[2];
  // Each text is blank-padded and cut to 8 characters: "RGB" becomes "RGB" followed by five
  // blanks.
  m.DIAMode = diarscPad8(ss(RadMode->text()));
  m.DIAType = diarscPad8(ss(RadType->text()));
  m.DIATyp2 = diarscPad8(ss(RadTyp2->text()));
  m.DIAabortflag = false;
  unloadForm();
}

void QFDIARSC::Rücksetzen_Click() {
  // Rücksetzen restores the values taken at activation but keeps the window open.
  level_[1] = opening_[1];
  level_[2] = opening_[2];
  writeLevel(1, platform::formatNumber(opening_[1]));
  writeLevel(2, platform::formatNumber(opening_[2]));
  RadMode->setText(qs(openMode_));
  RadType->setText(qs(openType_));
  RadTyp2->setText(qs(openTyp2_));
}

void QFDIARSC::Abbrechen_Click() {
  QFDIARSCPublic.DIAabortflag = true;
  unloadForm();
}

void QFDIARSC::Form_QueryUnload(int& Cancel, int UnloadMode) {
  (void)Cancel;
  // Only a close through the window frame counts as cancelling; Cancel is never set, so closing is
  // never refused.
  if (UnloadMode == vbFormControlMenu) QFDIARSCPublic.DIAabortflag = true;
}

void QFDIARSC::Hilfe_Click() { QRLHelpShowPage("Radio-Parameter"); }

// ---- window events ------------------------------------------------------------------------

void QFDIARSC::unloadForm() {
  // The guard stops re-entry, since done() and the frame's close handling can lead back here.
  if (unloading_) return;
  unloading_ = true;
  activated_ = false;
  // The holder forgets the window before deleteLater, so it does not hand out a window that is
  // being destroyed.
  QFDIARSCForm.forget(this);
  // The window always ends as Accepted. Callers learn of a cancel only through DIAabortflag.
  done(QDialog::Accepted);
  deleteLater();
}

bool QFDIARSC::event(QEvent* e) {
  // Show is handled before the base class and WindowActivate after it. Both call Form_Activate,
  // which does its work only once.
  if (e->type() == QEvent::Show) Form_Activate();
  const bool r = QDialog::event(e);
  if (e->type() == QEvent::WindowActivate && !unloading_) Form_Activate();
  return r;
}

bool QFDIARSC::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Text1 || watched == Text2) {
    const int k = watched == Text1 ? 1 : 2;
    if (e->type() == QEvent::FocusIn) Level_GotFocus(k);
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == QStringLiteral(".")) {
      box(k)->insert(QStringLiteral(","));  // a typed point arrives as a comma
      // Returning true keeps the original point from reaching the box.
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void QFDIARSC::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

void QFDIARSC::keyPressEvent(QKeyEvent* e) {
  if (!forms::headerDialogKey(e, [this] { Abbrechen_Click(); })) QDialog::keyPressEvent(e);
}

// Escape and every other rejection go through Abbrechen, so DIAabortflag is set.
void QFDIARSC::reject() { Abbrechen_Click(); }

void QFDIARSCShowModal() {
  forms::execModal(QFDIARSCForm);
}

void QFDIARSCUnload() { forms::unloadByCode(QFDIARSCForm); }

// ---- the menu body ------------------------------------------------------------------------

void QRLMenuRadiometricHeader() {
  RMShown = 0;
  FIXHeader& h = RMHeader[0];
  // The old values are kept to decide after the dialog whether anything changed.
  const int64_t oldB = h.RadBLev, oldW = h.RadWLev;
  const std::string oldMode = h.RadMode.str(), oldType = h.RadType.str(), oldTyp2 = h.RadTyp2.str();

  QFDIARSCMembers& m = QFDIARSCPublic;
  // The white level goes to DIAval1 and the black level to DIAval2, matching the dialog's rows 1
  // and 2.
  m.DIAval1 = fixCur(oldW);
  m.DIAval2 = fixCur(oldB);
  m.DIAMode = oldMode;
  m.DIAType = oldType;
  m.DIATyp2 = oldTyp2;
  // Only the first three characters choose a radio button. Any other model leaves all four
  // unchecked.
  const std::string key = h.RadMode.key3();
  if (key == "RGB")
    QFDIARSCForm.get()->FRRgb->setChecked(true);
  else if (key == "CMY")
    QFDIARSCForm.get()->FRCmyk->setChecked(true);
  else if (key == "MON")
    QFDIARSCForm.get()->FRMono->setChecked(true);
  QFDIARSCShowModal();
  // On cancel the header stays untouched.
  if (m.DIAabortflag) return;

  // The dialog holds both levels within 32 bits, so the fixed-point values
  // cannot overflow.
  h.RadWLev = static_cast<int64_t>(std::nearbyint(clampLevel(m.DIAval1) * 10000.0));
  // The level is rounded to the nearest fixed-point unit: -127.5 becomes -1275000.
  h.RadBLev = static_cast<int64_t>(std::nearbyint(clampLevel(m.DIAval2) * 10000.0));
  h.RadMode = diarscPad8(m.DIAMode);
  h.RadType = diarscPad8(m.DIAType);
  h.RadTyp2 = diarscPad8(m.DIATyp2);
  int32_t store = 0;
  HFS().PICShoImageInfo(store);

  // Text comparisons ignore case. Only the levels and texts count as a change.
  const bool changed = h.RadWLev != oldW || h.RadBLev != oldB || !platform::iequals(h.RadMode.str(), oldMode) ||
                       !platform::iequals(h.RadType.str(), oldType) || !platform::iequals(h.RadTyp2.str(), oldTyp2);
  if (!changed) return;
  QRLHeaderQuestion("Soll der geänderte Dateikopf gesichert werden?", QRLHeaderWrite::Header);
  // store was passed by reference to PICShoImageInfo, so it is set to 0 again before the redraw.
  store = 0;
  HFS().PICShoStore(store);
}
