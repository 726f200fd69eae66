/*
 * Builds and runs the modeless contour-number settings window. build lays out four bar-and-field
 * rows, a check box, four protocol options and six buttons, and wires their signals to the
 * handlers. Each handler writes its global setting at once and then calls HLZDialogRefresh, which
 * pushes all settings back into the controls; RefreshFlag keeps the handlers that this triggers
 * from starting another refresh. Form_Load snapshots the ten settings into Copy, which Rücksetzen
 * and Abbrechen write back. Typed text reaches a setting only through its bar, so every bar-backed
 * setting ends rounded and clamped into its bar's range.
 */
#include "lettering/ui/QFDIAHLZ.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "matlib/HP_values.h"
#include "matlib/QRLLIB_numbers.h"

using forms::qs;

namespace {

// A value rounded halves to even and clamped into the bar's range; NaN
// counts as 0, as text that is no number does.
int hlzBarValue(const QScrollBar* bar, double v) {
  if (std::isnan(v)) v = 0;
  // nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5 gives
  // 2 and 3.5 gives 4.
  v = std::nearbyint(v);
  // Out-of-range values go to the nearer end: 60 on the MaxAngle bar (1..45) gives 45, and 0 gives
  // 1.
  HPVarClamp(v, bar->minimum(), bar->maximum());
  return static_cast<int>(v);
}

// The explanation shown above the four inputs of the "Weitere ..." dialog.
constexpr const char* kHlzMoreText =
    "Zufallsart 0 ergibt ständig wechselnde Anordnungen, die Zufallsarten 1 bis 100 ermöglichen 100 "
    "reproduzierbare Anordnungen der Höhenlinienzahlen";

}  // namespace

// A parentless top-level window; build creates and wires all controls before the window is ever
// shown.
QFDIAHLZ::QFDIAHLZ() : QWidget(nullptr, Qt::Window) { build(); }

void QFDIAHLZ::build() {
  setObjectName("QFDIAHLZ");
  setWindowTitle(QString::fromUtf8("Höhenlinienzahlen konfigurieren ..."));
  // Closing does not delete the window on its own; deletion happens only through unloadForm's
  // deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // One setting row: where the built controls are stored, plus their object names, texts and the
  // bar maximum. The pointers to members let a single loop fill all four rows.
  struct Row {
    QScrollBar** bar;
    const char* barName;
    int max;
    QLineEdit** field;
    const char* fieldName;
    const char* fieldTip;
    QLabel** label;
    const char* labelName;
    const char* caption;
    const char* labelTip;
  };
  const Row rows[4] = {
      {&HScrollMaxAngle, "HScrollMaxAngle", 45, &MaxAngle, "MaxAngle", "1 ... 45", &Label1, "Label1",
       "Maximalwinkel zwischen zwei Ziffern", "Grössere Werte: Mehr, aber unruhigere HLZ"},
      {&HScrollMaxNumbCounter, "HScrollMaxNumbCounter", 1000, &MaxNumbCounter, "MaxNumbCounter", "1 ... 1000",
       &Label2, "Label2", "Anzahl zu suchender HLZ-Positionen", "Grössere Werte: Dichtere HLZ"},
      {&HScrollMinDigitDistance, "HScrollMinDigitDistance", 100, &MinDigitDistance, "MinDigitDistance",
       "1 ... 100", &Label3, "Label3", "Minimaler Abstand der zu setzenden HLZ in Ziffernhöhen",
       "Grössere Werte: Weniger, aber gleichmäßigere HLZ. Bei sehr kleinen Werten Zusammenlaufgefahr"},
      {&HScrollTimeOut, "HScrollTimeOut", 100, &Timeout, "Timeout", "1 ... 100", &Label4, "Label4",
       "Timeout: Maximale Anzahl Positionierungsversuche je 100 Pixel",
       "Größere Werte: Rechnet länger, findet aber mehr Zahlen"},
  };
  // Row tops are 12 + r * 32, that is 12, 44, 76 and 108; the field sits 2 pixels higher so it
  // lines up with the bar.
  for (int r = 0; r < 4; ++r) {
    const Row& row = rows[r];
    const int top = 12 + r * 32;
    auto* bar = forms::makeControl<QScrollBar>(this, row.barName);
    bar->setOrientation(Qt::Horizontal);
    bar->setRange(1, row.max);
    bar->setSingleStep(1);
    // The 1..1000 bar of MaxNumbCounter pages by 50; the other three bars, with ranges of at most
    // 1..100, page by 5.
    bar->setPageStep(row.max >= 1000 ? 50 : 5);
    // With tracking off, value and valueChanged wait for the thumb's release, while sliderMoved
    // reports each drag step.
    bar->setTracking(false);
    bar->setGeometry(8, top, 200, 17);
    *row.bar = bar;
    auto* field = forms::makeControl<QLineEdit>(this, row.fieldName);
    field->setToolTip(QString::fromUtf8(row.fieldTip));
    field->setGeometry(214, top - 2, 56, 21);
    *row.field = field;
    auto* label = forms::makeControl<QLabel>(this, row.labelName);
    label->setText(QString::fromUtf8(row.caption));
    label->setToolTip(QString::fromUtf8(row.labelTip));
    label->setGeometry(278, top, 380, 18);
    *row.label = label;
  }

  // The snake test box stands for ThreadMode: checked is 1, unchecked is 0.
  Schlängeltest = forms::makeControl<QCheckBox>(this, "Schlängeltest");
  Schlängeltest->setText(QString::fromUtf8("Schlängeltest"));
  Schlängeltest->setToolTip(QString::fromUtf8("Verhindert u. U. zittrige Zahlen in unruhigem Relief"));
  Schlängeltest->setGeometry(664, 10, 130, 20);

  ProtokollFrame = forms::makeControl<QGroupBox>(this, "ProtokollFrame");
  ProtokollFrame->setTitle(QString::fromUtf8("Protokollierung"));
  // Height 22 + 4 * 22 + 8 = 118 holds the four options placed at 22 + k * 22 inside the frame.
  ProtokollFrame->setGeometry(664, 38, 200, 22 + 4 * 22 + 8);
  auto option = [this](QRadioButton*& o, const char* name, const char* caption, const char* tip, int k) {
    o = forms::makeControl<QRadioButton>(ProtokollFrame, name);
    o->setText(QString::fromUtf8(caption));
    o->setToolTip(QString::fromUtf8(tip));
    o->setGeometry(10, 22 + k * 22, 184, 20);
  };
  option(ProtokollAus, "ProtokollAus", "Protokoll aus", "Keinerlei Protokollierung", 0);
  option(ProtokollKurz, "ProtokollKurz", "Kurzprotokoll", "Parameter und Ereignisstatistik", 1);
  option(ProtokollLang, "ProtokollLang", "Langprotokoll", "Parameter, Ereignisstatistik und Ereignisprotokoll", 2);
  option(Protokollbild, "Protokollbild", "Langprotokoll mit Bild",
         "Parameter, Ereignisstatistik, Ereignisprotokoll und Protokollbild", 3);

  auto button = [this](QPushButton*& b, const char* name, const char* caption, const char* tip, int k) {
    b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    // An empty tip leaves the button without a tool tip, as with "Weitere ...".
    if (*tip) b->setToolTip(QString::fromUtf8(tip));
    // Six buttons in one row, starting at 8, 151, 294, 437, 580 and 723; the last one ends at 860,
    // inside the 872-pixel width.
    b->setGeometry(8 + k * 143, 160, 137, 27);
  };
  button(Hilfe, "Hilfe", "Hilfe", "Hilfe! Hilfe!", 0);
  button(Standardwerte, "Standardwerte", "Standardwerte setzen", "Feste Werte einstellen", 1);
  button(Rücksetzen, "Rücksetzen", "Rücksetzen", "Alle Änderungen verwerfen", 2);
  button(Hintergrund1, "Hintergrund1", "Weitere ...", "", 3);
  button(Abbrechen, "Abbrechen", "Abbrechen", "Verwerfen und schließen", 4);
  button(Übernehmen, "Übernehmen", "Übernehmen", "Bestätigen und schließen", 5);
  forms::noAutoDefault(this);
  setFixedSize(872, 196);

  // Change on release, arrow and page clicks and program sets; Scroll while
  // the thumb is dragged.
  connect(HScrollMaxAngle, &QScrollBar::valueChanged, this, [this] { HScrollMaxAngle_Change(); });
  // The Scroll handlers read sliderPosition, so during a drag they see the thumb's position even
  // though value has not moved yet.
  connect(HScrollMaxAngle, &QScrollBar::sliderMoved, this, [this] { HScrollMaxAngle_Scroll(); });
  connect(HScrollMaxNumbCounter, &QScrollBar::valueChanged, this, [this] { HScrollMaxNumbCounter_Change(); });
  connect(HScrollMaxNumbCounter, &QScrollBar::sliderMoved, this, [this] { HScrollMaxNumbCounter_Scroll(); });
  connect(HScrollMinDigitDistance, &QScrollBar::valueChanged, this, [this] { HScrollMinDigitDistance_Change(); });
  connect(HScrollMinDigitDistance, &QScrollBar::sliderMoved, this, [this] { HScrollMinDigitDistance_Scroll(); });
  connect(HScrollTimeOut, &QScrollBar::valueChanged, this, [this] { HScrollTimeOut_Change(); });
  connect(HScrollTimeOut, &QScrollBar::sliderMoved, this, [this] { HScrollTimeOut_Scroll(); });
  // Edits by the user; the program's own writes go through forms::writeText.
  auto onText = [this](QLineEdit* field, void (QFDIAHLZ::*handler)()) {
    typed_->watch(field, [this, handler] { (this->*handler)(); });
  };
  onText(MaxAngle, &QFDIAHLZ::MaxAngle_Change);
  onText(MaxNumbCounter, &QFDIAHLZ::MaxNumbCounter_Change);
  onText(MinDigitDistance, &QFDIAHLZ::MinDigitDistance_Change);
  onText(Timeout, &QFDIAHLZ::Timeout_Change);
  connect(Schlängeltest, &QCheckBox::toggled, this, [this] { Schlängeltest_Click(); });
  // toggled fires both for the option being checked and for the one being unchecked; only the true
  // edge runs a handler, so one choice stores exactly one mode.
  connect(ProtokollAus, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ProtokollAus_Click();
  });
  connect(ProtokollKurz, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ProtokollKurz_Click();
  });
  connect(ProtokollLang, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ProtokollLang_Click();
  });
  connect(Protokollbild, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Protokollbild_Click();
  });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(Standardwerte, &QPushButton::clicked, this, [this] { Standardwerte_Click(); });
  connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  connect(Hintergrund1, &QPushButton::clicked, this, [this] { Hintergrund1_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Übernehmen, &QPushButton::clicked, this, [this] { Übernehmen_Click(); });
}

// ---- loading and refreshing -------------------------------------------------------------------------------

void QFDIAHLZ::Form_Load() {
  // Snapshot of all ten settings at opening, including the four that are edited only through
  // "Weitere ...".
  Copy = {::MaxAngle,   ::MaxNumbCounter, ::MinDigitDistance, ::Timeout,          ::ThreadMode,
          ::ProtocolMode, ::DecimalSign,  ::RandomStart,      ::MaxDecimalDigits, ::ParameterC24};
  // Cleared so that the first bar handler below starts a full refresh.
  RefreshFlag = false;
  // Each bar takes its clamped setting; its handler stores the value and
  // refreshes. The handler also runs where the bar already stood there, so
  // that every setting ends inside its bar's range.
  HScrollMaxAngle->setValue(hlzBarValue(HScrollMaxAngle, ::MaxAngle));
  HScrollMaxAngle_Scroll();
  HScrollMaxNumbCounter->setValue(hlzBarValue(HScrollMaxNumbCounter, ::MaxNumbCounter));
  HScrollMaxNumbCounter_Scroll();
  HScrollMinDigitDistance->setValue(hlzBarValue(HScrollMinDigitDistance, ::MinDigitDistance));
  HScrollMinDigitDistance_Scroll();
  HScrollTimeOut->setValue(hlzBarValue(HScrollTimeOut, ::Timeout));
  HScrollTimeOut_Scroll();
  // A ThreadMode other than 0 or 1 leaves the box as it stands.
  if (::ThreadMode == 1) Schlängeltest->setChecked(true);
  else if (::ThreadMode == 0) Schlängeltest->setChecked(false);
  // A ProtocolMode outside 0..3 checks no option here.
  if (::ProtocolMode == 0) ProtokollAus->setChecked(true);
  else if (::ProtocolMode == 1) ProtokollKurz->setChecked(true);
  else if (::ProtocolMode == 2) ProtokollLang->setChecked(true);
  else if (::ProtocolMode == 3) Protokollbild->setChecked(true);
}

void QFDIAHLZ::HLZDialogRefresh() {
  // While the flag is set, each setValue below may fire Change and then Scroll, which stores the
  // clamped value without starting another refresh.
  RefreshFlag = true;
  // The field the user is typing in keeps what is typed until Field_Done.
  auto show = [this](QLineEdit* field, const QScrollBar* bar, void (QFDIAHLZ::*handler)()) {
    if (!typed_->mayWrite(field)) return;
    forms::writeText(field, QString::number(bar->value()), [this, handler] { (this->*handler)(); });
  };
  // Writing the clamped value back through the bar's handler is what clamps the setting itself;
  // for example, a MaxAngle of 0 is stored as 1.
  HScrollMaxAngle->setValue(hlzBarValue(HScrollMaxAngle, ::MaxAngle));
  show(MaxAngle, HScrollMaxAngle, &QFDIAHLZ::MaxAngle_Change);
  HScrollMaxNumbCounter->setValue(hlzBarValue(HScrollMaxNumbCounter, ::MaxNumbCounter));
  show(MaxNumbCounter, HScrollMaxNumbCounter, &QFDIAHLZ::MaxNumbCounter_Change);
  HScrollMinDigitDistance->setValue(hlzBarValue(HScrollMinDigitDistance, ::MinDigitDistance));
  show(MinDigitDistance, HScrollMinDigitDistance, &QFDIAHLZ::MinDigitDistance_Change);
  HScrollTimeOut->setValue(hlzBarValue(HScrollTimeOut, ::Timeout));
  show(Timeout, HScrollTimeOut, &QFDIAHLZ::Timeout_Change);

  if (::ThreadMode == 1) Schlängeltest->setChecked(true);
  else if (::ThreadMode == 0) Schlängeltest->setChecked(false);

  QRadioButton* const options[4] = {ProtokollAus, ProtokollKurz, ProtokollLang, Protokollbild};
  for (QRadioButton* o : options) {
    // An auto-exclusive radio button refuses setChecked(false), so exclusivity is switched off
    // while clearing; the toggled(false) signals this causes are ignored by the handlers.
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
  }
  // A mode outside 0..3 leaves all four options clear. Checking an option fires protocol with the
  // same mode, which stores it but cannot refresh while the flag is set.
  if (::ProtocolMode >= 0 && ::ProtocolMode <= 3) options[::ProtocolMode]->setChecked(true);
  RefreshFlag = false;
}

// ---- bars and fields ---------------------------------------------------------------------------------------

void QFDIAHLZ::HScrollMaxAngle_Scroll() {
  ::MaxAngle = HScrollMaxAngle->sliderPosition();
  // Outside a refresh, the refresh then rewrites every control, including this bar's text field.
  if (!RefreshFlag) HLZDialogRefresh();
}
void QFDIAHLZ::HScrollMaxNumbCounter_Scroll() {
  ::MaxNumbCounter = HScrollMaxNumbCounter->sliderPosition();
  if (!RefreshFlag) HLZDialogRefresh();
}
void QFDIAHLZ::HScrollMinDigitDistance_Scroll() {
  ::MinDigitDistance = HScrollMinDigitDistance->sliderPosition();
  if (!RefreshFlag) HLZDialogRefresh();
}
void QFDIAHLZ::HScrollTimeOut_Scroll() {
  ::Timeout = HScrollTimeOut->sliderPosition();
  if (!RefreshFlag) HLZDialogRefresh();
}

void QFDIAHLZ::fieldChange(QLineEdit* field, QScrollBar* bar, void (QFDIAHLZ::*scroll)()) {
  const std::string text = field->text().toStdString();
  if (text.empty()) {
    // Empty text puts the bar at 1. The Scroll handler then runs only through valueChanged, so a
    // bar already at 1 stores nothing new.
    bar->setValue(bar->minimum());
    return;
  }
  // The number is rounded and clamped into the bar's range; text that is no number counts as 0 and
  // lands on 1. For MaxAngle, "12.5" gives 12 and "60" gives 45. The explicit Scroll call below
  // stores the value even when the bar did not move.
  bar->setValue(hlzBarValue(bar, QRLStrToDbl(text)));
  (this->*scroll)();
}

// Hands the end of typing to typed_, the object that decides when a field the refresh skipped gets
// written again.
void QFDIAHLZ::Field_Done(QLineEdit* field) { typed_->done(field); }

void QFDIAHLZ::MaxAngle_Change() { fieldChange(MaxAngle, HScrollMaxAngle, &QFDIAHLZ::HScrollMaxAngle_Scroll); }
void QFDIAHLZ::MaxNumbCounter_Change() {
  fieldChange(MaxNumbCounter, HScrollMaxNumbCounter, &QFDIAHLZ::HScrollMaxNumbCounter_Scroll);
}
void QFDIAHLZ::MinDigitDistance_Change() {
  fieldChange(MinDigitDistance, HScrollMinDigitDistance, &QFDIAHLZ::HScrollMinDigitDistance_Scroll);
}
void QFDIAHLZ::Timeout_Change() { fieldChange(Timeout, HScrollTimeOut, &QFDIAHLZ::HScrollTimeOut_Scroll); }

// Only 1 and 0 are produced here; the refresh then brings the box and every other control back in
// line.
void QFDIAHLZ::Schlängeltest_Click() {
  ::ThreadMode = Schlängeltest->isChecked() ? 1 : 0;
  if (!RefreshFlag) HLZDialogRefresh();
}

// Shared by the four option handlers: stores the mode 0..3 and refreshes, unless it was called
// from inside a refresh.
void QFDIAHLZ::protocol(int32_t mode) {
  ::ProtocolMode = mode;
  if (!RefreshFlag) HLZDialogRefresh();
}
void QFDIAHLZ::ProtokollAus_Click() { protocol(0); }
void QFDIAHLZ::ProtokollKurz_Click() { protocol(1); }
void QFDIAHLZ::ProtokollLang_Click() { protocol(2); }
void QFDIAHLZ::Protokollbild_Click() { protocol(3); }

// ---- buttons -----------------------------------------------------------------------------------------------

void QFDIAHLZ::Hilfe_Click() { QRLHelpShowPage("Höhenlinienzahlen-Konfiguration"); }

// Fixed defaults for all ten settings, including the four that are edited only through "Weitere
// ...". The refresh that follows shows the six settings that have controls in this window.
void QFDIAHLZ::Standardwerte_Click() {
  ::MaxAngle = 15;
  ::MaxNumbCounter = 100;
  ::MinDigitDistance = 6;
  ::Timeout = 5;
  ::ThreadMode = 1;
  ::ProtocolMode = 0;
  ::DecimalSign = ",";
  ::RandomStart = 1;
  ::MaxDecimalDigits = 4;
  ::ParameterC24 = 0;
  if (!RefreshFlag) HLZDialogRefresh();
}

// Restores the values captured by the latest Form_Load, not those of an earlier change.
void QFDIAHLZ::Rücksetzen_Click() {
  ::MaxAngle = Copy.MaxAngle;
  ::MaxNumbCounter = Copy.MaxNumbCounter;
  ::MinDigitDistance = Copy.MinDigitDistance;
  ::Timeout = Copy.Timeout;
  ::ThreadMode = Copy.ThreadMode;
  ::ProtocolMode = Copy.ProtocolMode;
  ::DecimalSign = Copy.DecimalSign;
  ::RandomStart = Copy.RandomStart;
  ::MaxDecimalDigits = Copy.MaxDecimalDigits;
  ::ParameterC24 = Copy.ParameterC24;
  if (!RefreshFlag) HLZDialogRefresh();
}

void QFDIAHLZ::Hintergrund1_Click() {
  // The current sign becomes the dialog's choice: "." gives 1, "," gives 2, anything else gives 0.
  int32_t choice = ::DecimalSign == "." ? 1 : ::DecimalSign == "," ? 2 : 0;
  int32_t randomStart = ::RandomStart, decimals = ::MaxDecimalDigits, c24 = ::ParameterC24;
  bool aborted = false;
  QRLDialogLong4("Weitere Konfigurationsparameter", kHlzMoreText,                          //
                 "Dezimalzeichen (Standard, Punkt, Komma)", 0, 2, choice,                  //
                 "Zufallsart (0: Zufall, >0: fester Startwert)", 0, 100, randomStart,      //
                 "Max. Anzahl Dezimalstellen", 1, 6, decimals,                             //
                 "Parameter C2.4", 0, 100, c24, aborted);
  // On abort nothing is stored. Otherwise choice 1 stores "." and 0 or 2 store ",". No refresh
  // follows, because none of these four settings has a control in this window.
  if (aborted) return;
  ::DecimalSign = choice == 1 ? "." : ",";
  ::RandomStart = randomStart;
  ::MaxDecimalDigits = decimals;
  ::ParameterC24 = c24;
}

// Restores the opening values before the window goes, so the cancel leaves the settings as they
// were when the dialog opened.
void QFDIAHLZ::Abbrechen_Click() {
  Rücksetzen_Click();
  HFSStatus("Höhenlinienzahlen konfigurieren: Abgebrochen.");
  unloadForm();
}

// The settings were already written by the handlers, so confirming only closes the window and
// reports.
void QFDIAHLZ::Übernehmen_Click() {
  unloadForm();
  HFSStatus("Höhenlinienzahlen konfiguriert: Fertig.");
}

// ---- loading and unloading --------------------------------------------------------------------------------

void QFDIAHLZ::unloadForm() {
  // Guards against a second run, for example a close request arriving after a button has already
  // unloaded the window.
  if (unloading_) return;
  unloading_ = true;
  // The holder drops this instance before it is hidden, so later show or unload calls do not reach
  // the departing window.
  QFDIAHLZForm.forget(this);
  hide();
  // Deleted later from the event loop, because unloadForm can run inside one of this window's own
  // slots.
  deleteLater();
}

// The close box keeps the changes and writes no status text.
void QFDIAHLZ::closeEvent(QCloseEvent* e) {
  // Accepting lets the close finish; the changes already made stay written.
  e->accept();
  unloadForm();
}

// raise and activateWindow bring an already open dialog to the front, not only a newly shown one.
void QFDIAHLZShow() {
  QFDIAHLZ* w = QFDIAHLZForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

void QFDIAHLZUnload() {
  // The isLoaded check means get() is reached only when a dialog exists.
  if (QFDIAHLZForm.isLoaded()) QFDIAHLZForm.get()->unloadForm();
}
