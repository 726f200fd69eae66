// QFSHOOPT: the options window.
#include "ui/QFSHOOPT.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "ui/QFSHOTXT.h"

using forms::makeControl;
using forms::qs;
using forms::twRect;

namespace {

// An option's number k is its index plus 1. count is the spinner's maximum and standard is only
// quoted in the help text. For option 1, for example, 32 choices and default 28.
const std::array<QFSHOOPTOption, 13> kOptions = {{
    {"Standard-Lichtexposition", 32, 28,
     "Die Option Standard-Lichtexposition legt die Lichtrichtung fest, die Quorel beim Erzeugen von Schummerungen  "
     "annimmt, sofern keine andere Lichtrichtung gegeben ist."},
    {"Gradientenfiltermodus", 3, 1,
     "Die Option Gradientenfiltermodus erlaubt eine Feinauswahl verschiedener Gradientenfilter. Die einzelnen "
     "Varianten führen zu geringfügig unterschiedlichen Feintexturen in 3*3-Punktumgebungen."},
    {"Höhenlinienduktus", 4, 1, "Die Option Höhenlinienduktus beeinflusst das Aussehen von Höhenlinien. "},
    {"Bildanzeigeparameter", 20, 1,
     "Die Option Bildanzeigeparameter dient der Anpassung der Quorel-Bildanzeige an verschiedene Betriebssysteme. "
     "Hier eine andere Option probieren, wenn  die Scrollbalken nicht den richtigen Abstand zum Fensterrand haben. "
     "Anmerkung: Immer Win NT ff., Win 98/Me wird nicht mehr unterstützt."},
    {"Plot-Undo-Speicherlänge", 3, 2,
     "Die Option Plot-Undo-Speicherlänge legt die Länge des Plot-Rückgängigspeichers fest."},
    {"Maximale Bittiefe für Export", 5, 1,
     "Die Option Maximale Bittiefe für Export erlaubt oder unterdrückt den Tiff-Export Samplebreiten von mehr als 8 "
     "Bit pro Sample, nämlich 16 oder 32. Da nicht alle Anwendungen 16-Bit-Bilder und 32-Bit-Bilder öffnen können, "
     "besteht hier die Gefahr von Inkompatibilitäten."},
    {"Geometrie-Interpolationsart", 4, 3,
     "Die Option Geometrie-Interpolationsart wählt das Verfahren aus, nach welchem bei geometrischen "
     "Transformationen Neupunkte zwischen vorhandenen Pixeln interpoliert werden."},
    {"Standard-Außenrandergänzung", 11, 11,
     "Die Option Standard-Außenrandergänzung legt das Verfahren fest, mit dem Bildpunkte ausserhalb der Bildmatrix "
     "ergänzt werden, sofern nicht anderweitig eine Angabe hierzu vorliegt."},
    {"Zielgeometriewahl", 3, 1,
     "Die Option Zielgeometriewahl legt das Verfahren fest, mit dem bei geometrischen Transformationen das  "
     "Zielkoordinatensystem konstruiert wird. Dies betrifft insbesondere die Festlegung der Bild- und Pixelgrösse."},
    {"Grauwertbehandlung bei Import", 2, 2,
     "Die Option Grauwertbehandlung bei Import kann beim Bmp-Import bewirken, dass die hier extern in "
     "Lichtintensitätsnorm vorliegenden Grauwerte in Druckfarbnorm umgewandelt, d. h. invertiert werden. Anmerkung: "
     "Da Tiff-Bilder die Radionorm speichern können, wird die Option bei Tiff-Import nicht ausgewertet."},
    {"Matrizenarithmetiktyp", 5, 1,
     "Die Option Matrizenarithmetiktyp legt fest, ob bei der Matrixinversion die gewöhnliche Double-Arithmetik oder "
     "die hochgenaue Zid-Arithmetik gewählt wird. Zid bietet u. a. die Möglichkeit, exotische Passpunktanordnungen "
     "(viele Punkte auf einer Linie) bewältigen zu können, braucht aber viel Rechenzeit und etwas Erfahrung. "
     "Zid-40-(20.20) hat nur 20 Vorkommastellen und soll nicht bei Polynomordnung > 2 genutzt werden."},
    {"Glättungsstärke bei MQI", 9, 5,
     "Die Option Glättungsstärke bei MQI steuert die »Spannung des Gummituches« mit dem bei der multiquadratischen "
     "Funktion nach Hardy zwischen beliebigen Passpunkten interpoliert wird. Bei kleinen Werten neigt die "
     "Interpolation zum Schwingen. Große Werte führen zu Knicken in den Passpunkten. "},
    {"Worldfilemodus", 2, 1,
     "Die Option Worldfilemodus bestimmt, ob beim BMP- bzw. Tiff-Export automatisch ein Worldfile geschrieben wird. "},
}};

// Each handler and caller given a row outside 1..OPTCount returns without doing anything.
bool validRow(int k) { return k >= 1 && k <= OPTCount; }

// There is no range check here; callers go through validRow or loop over 1..OPTCount.
const QFSHOOPTOption& option(int k) { return kOptions[static_cast<size_t>(k - 1)]; }

// The capacity follows the current value of option 5.
void setUndoLength() { PLTUndoLength = QFSHOOPTUndoLength(OPTPunPagLen); }

}  // namespace

const std::array<QFSHOOPTOption, 13>& QFSHOOPTOptions() { return kOptions; }

// A value of 1 gives 1,000,000 and 3 gives 16,000,000. Any other value, 2 included, gives
// 4,000,000.
int32_t QFSHOOPTUndoLength(int32_t value) {
  if (value == 1) return 1000000;
  if (value == 3) return 16000000;
  return 4000000;
}

// For option 5 this ends in "Anzahl der Auswahlmöglichkeiten: 3" and "Standardoption: 2", each
// line closed by CR LF.
std::string QFSHOOPTHelpText(int k) {
  const QFSHOOPTOption& o = option(k);
  return std::string(o.help) + "\r\n\r\nAnzahl der Auswahlmöglichkeiten: " + std::to_string(o.count) +
         "\r\nStandardoption: " + std::to_string(o.standard) + "\r\n";
}

// ---- the spinner ------------------------------------------------------------------------

QFSHOOPTUpDown::QFSHOOPTUpDown(QWidget* parent) : QWidget(parent) {
  // Only the two arrows are made here; the window sets their sizes and connects their clicks.
  Up = new QToolButton(this);
  Up->setObjectName("Up");
  Up->setArrowType(Qt::UpArrow);
  Down = new QToolButton(this);
  Down->setObjectName("Down");
  Down->setArrowType(Qt::DownArrow);
}

// ---- the window ---------------------------------------------------------------------------

QFSHOOPT::QFSHOOPT() { build(); }

// The holder is told to forget the window on every destruction, not only through unloadForm.
QFSHOOPT::~QFSHOOPT() { QFSHOOPTForm.forget(this); }

void QFSHOOPT::build() {
  setObjectName("QFSHOOPT");
  setWindowTitle(qs("Quorel - Allgemeine Optionen"));
  setFixedSize(forms::tw(11205), forms::tw(6780));

  // Created first, so it is first in the tab order.
  OKButton = makeControl<QPushButton>(this, "OKButton");
  OKButton->setText(qs("Ü&bernehmen"));
  OKButton->setToolTip(qs("Bestätigen und schliessen"));

  // Each row sits 480 units below the one before it: row 1 starts at 60 and row 13 at 5820. The
  // buttons follow one row lower, at 6300.
  for (int k = 1; k <= OPTCount; ++k) {
    const std::string n = std::to_string(k);
    const double top = 60 + (k - 1) * 480.0;
    Label[k] = makeControl<QLabel>(this, ("Label" + n).c_str());
    Label[k]->setGeometry(twRect(120, top + 60, 2475, 300));
    Text[k] = makeControl<QLineEdit>(this, ("Text" + n).c_str());
    Text[k]->setGeometry(twRect(2640, top, 375, 375));
    Text[k]->setAlignment(Qt::AlignCenter);
    UpDown[k] = new QFSHOOPTUpDown(this);
    UpDown[k]->setObjectName(QString::fromUtf8(("UpDown" + n).c_str()));
    UpDown[k]->setGeometry(twRect(3015, top, 255, 375));
    UpDown[k]->Up->setGeometry(0, 0, forms::tw(255), forms::tw(375) / 2);
    // The down arrow takes the remainder of the height, so an odd height is still filled.
    UpDown[k]->Down->setGeometry(0, forms::tw(375) / 2, forms::tw(255), forms::tw(375) - forms::tw(375) / 2);
    Kommentar[k] = makeControl<QLabel>(this, ("Kommentar" + n).c_str());
    Kommentar[k]->setGeometry(twRect(3360, top - 15, 6975, 405));
    Kommentar[k]->setWordWrap(true);
    Hilfe[k] = makeControl<QPushButton>(this, ("Hilfe" + n).c_str());
    Hilfe[k]->setText(qs("Hilfe"));
    Hilfe[k]->setGeometry(twRect(10440, top, 645, 375));
    Line[k] = makeControl<QFrame>(this, ("Line" + n).c_str());
    Line[k]->setFrameShape(QFrame::HLine);
    Line[k]->setFrameShadow(QFrame::Sunken);
    Line[k]->setGeometry(twRect(120, top + 405, 10965, 30));

    // k is captured by value, so each row's buttons report their own row number.
    QObject::connect(UpDown[k]->Up, &QToolButton::clicked, this, [this, k] { UpDown_UpClick(k); });
    QObject::connect(UpDown[k]->Down, &QToolButton::clicked, this, [this, k] { UpDown_DownClick(k); });
    QObject::connect(Hilfe[k], &QPushButton::clicked, this, [this, k] { Hilfe_Click(k); });
  }

  const double buttonTop = 60 + 13 * 480.0;
  Abbrechen = makeControl<QPushButton>(this, "Abbrechen");
  Abbrechen->setText(qs("Abbrechen"));
  Abbrechen->setToolTip(qs("Eingaben verwerfen und schliessen"));
  Abbrechen->setGeometry(twRect(120, buttonTop, 1935, 375));
  Rücksetzen = makeControl<QPushButton>(this, "Rücksetzen");
  Rücksetzen->setText(qs("Rücksetzen"));
  Rücksetzen->setToolTip(qs("Ursprüngliche Werte wiederherstellen"));
  Rücksetzen->setGeometry(twRect(2175, buttonTop, 1935, 375));
  Standard = makeControl<QPushButton>(this, "Standard");
  Standard->setText(qs("Standardwerte setzen"));
  Standard->setToolTip(qs("Quorel-Standardwerte wiederherstellen"));
  Standard->setGeometry(twRect(4230, buttonTop, 2415, 375));
  OKButton->setGeometry(twRect(9150, buttonTop, 1935, 375));

  QObject::connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  QObject::connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  QObject::connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  QObject::connect(Standard, &QPushButton::clicked, this, [this] { Standard_Click(); });
  forms::noAutoDefault(this);
}

void QFSHOOPT::Form_Load() {
  // OptionInit must run first: it sets the labels, the spinner limits and the backup that
  // OptionShow and OptionRestore rely on.
  OptionInit();
  OptionShow();
}

void QFSHOOPT::OptionInit() {
  for (int k = 1; k <= OPTCount; ++k) Label[k]->setText(qs(option(k).name));
  for (int k = 1; k <= OPTCount; ++k) {
    QFSHOOPTUpDown* u = UpDown[k];
    u->Min = 1;
    u->Max = option(k).count;
    // A spinner holds only values within its limits.
    u->Value = std::clamp(*OPTValue(k), u->Min, u->Max);
  }
  // The backup holds the raw option values, not the clamped spinner values, so restoring gives
  // back exactly what was found.
  for (int k = 1; k <= OPTCount; ++k) OptionBackup[static_cast<size_t>(k - 1)] = *OPTValue(k);
}

// The texts are taken from the option variables, not from the spinners, so an out-of-range option
// value shows as it is.
void QFSHOOPT::OptionShow() {
  for (int k = 1; k <= OPTCount; ++k) {
    const int32_t v = *OPTValue(k);
    Text[k]->setText(QString::number(v));
    Kommentar[k]->setText(qs(OPTValueText(k, v)));
  }
  repaint();
}

void QFSHOOPT::OptionRestore() {
  // The options are put back first, then the spinners are clamped to them. The undo capacity is
  // recomputed because option 5 may have changed. Nothing is redrawn here; Rücksetzen redraws
  // afterwards and Abbrechen closes the window.
  for (int k = 1; k <= OPTCount; ++k) *OPTValue(k) = OptionBackup[static_cast<size_t>(k - 1)];
  for (int k = 1; k <= OPTCount; ++k) UpDown[k]->Value = std::clamp(*OPTValue(k), UpDown[k]->Min, UpDown[k]->Max);
  setUndoLength();
}

void QFSHOOPT::spinnerStepped(int k) {
  *OPTValue(k) = UpDown[k]->Value;
  // Option 5 is the only one that feeds a further setting.
  if (k == 5) setUndoLength();
  OptionShow();
}

void QFSHOOPT::UpDown_UpClick(int k) {
  if (!validRow(k)) return;
  QFSHOOPTUpDown* u = UpDown[k];
  // Even at the maximum, spinnerStepped still copies Value into the option. An option 1 value of
  // 40, shown as 32 on the spinner, becomes 32 with an up click.
  if (u->Value < u->Max) ++u->Value;
  spinnerStepped(k);
}

void QFSHOOPT::UpDown_DownClick(int k) {
  if (!validRow(k)) return;
  QFSHOOPTUpDown* u = UpDown[k];
  if (u->Value > u->Min) --u->Value;
  spinnerStepped(k);
}

// Only the spinner is clamped; the option keeps the value as given. A value of 7 for option 2
// (maximum 3) puts the spinner at 3 while the text shows 7.
void QFSHOOPT::SetUpDownValue(int k, int32_t value) {
  if (!validRow(k)) return;
  UpDown[k]->Value = std::clamp(value, UpDown[k]->Min, UpDown[k]->Max);
  *OPTValue(k) = value;
  OptionShow();
}

void QFSHOOPT::Hilfe_Click(int k) {
  if (!validRow(k)) return;
  const std::string text = QFSHOOPTHelpText(k);
  platform::MsgBox(text, platform::kMbOK, "Option " + std::string(option(k).name));
  // These help texts are also kept in the text window, ready to be shown.
  if (k >= 10) qfshotxt::TextWindowSetText(text);
}

// Every step has already taken effect, so closing is all that is left.
void QFSHOOPT::OKButton_Click() { unloadForm(); }

void QFSHOOPT::Abbrechen_Click() {
  OptionRestore();
  unloadForm();
}

void QFSHOOPT::Rücksetzen_Click() {
  OptionRestore();
  OptionShow();
}

void QFSHOOPT::Standard_Click() {
  // The spinners' Value fields are not changed here, so the next arrow click starts from their
  // previous value.
  HPOptionDefaults();
  setUndoLength();
  OptionShow();
}

void QFSHOOPT::SUBOptSetGeoTarMod(int32_t& i) { QFSHOOPTSUBOptSetGeoTarMod(i); }

// Closing by any other way than the buttons keeps the values.
void QFSHOOPT::Form_QueryUnload(int& Cancel, int UnloadMode) {
  (void)Cancel;
  (void)UnloadMode;
}

// Closing by the box, by reject or by QFSHOOPTShow can all end up here, and the flag turns every
// call after the first into nothing. The holder forgets the window before done() ends the modal
// loop, and deleteLater defers the destruction until control is back in the event loop.
void QFSHOOPT::unloadForm() {
  if (unloading_) return;
  unloading_ = true;
  QFSHOOPTForm.forget(this);
  done(QDialog::Accepted);  // ends a running modal loop and hides the window
  deleteLater();
}

// The query and the unload are handed to forms::closeByFrame, with the query in control-menu mode.
void QFSHOOPT::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

void QFSHOOPT::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // Esc behaves like the Abbrechen button and puts the loaded values back.
    case Qt::Key_Escape:
      e->accept();
      Abbrechen_Click();
      return;
    // Return and Enter are swallowed here, so neither one triggers a button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      e->accept();  // no default button
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// Every other rejection of the dialog is also routed through Abbrechen, so the values are
// restored.
void QFSHOOPT::reject() { Abbrechen_Click(); }

// ---- callers ------------------------------------------------------------------------------

void QFSHOOPTShow() {
  // Unloading first makes the get() below create a new window, which runs Form_Load again and
  // takes a fresh backup.
  QFSHOOPTUnload();  // every showing starts from a fresh load and a fresh backup
  // The guarded pointer lets the check after exec notice a window that was destroyed during the
  // modal loop.
  QPointer<QFSHOOPT> form(QFSHOOPTForm.get());
  form->exec();
  if (!form) return;
  // A modal loop ended by anything but the window's own actions counts as
  // closing the window: the values stay.
  if (!form->unloading_) {
    int cancel = 0;
    form->Form_QueryUnload(cancel, QFSHOOPT::vbFormControlMenu);
    form->unloadForm();
  }
  // The window is destroyed at once instead of waiting for the deferred deletion; destroying the
  // object also drops its pending deferred-delete event.
  delete form.data();
}

void QFSHOOPTUnload() {
  // A window that is not loaded is neither created nor touched.
  if (!QFSHOOPTForm.isLoaded()) return;
  QFSHOOPT* w = QFSHOOPTForm.get();
  int cancel = 0;
  w->Form_QueryUnload(cancel, QFSHOOPT::vbFormCode);
  w->unloadForm();
}

void QFSHOOPTSetUpDown(int k, int32_t value) {
  if (!validRow(k)) return;
  // A loaded window moves its spinner and redraws its texts. Without a window only the option
  // variable changes.
  if (QFSHOOPTForm.isLoaded()) {
    QFSHOOPTForm.get()->SetUpDownValue(k, value);
    return;
  }
  *OPTValue(k) = value;
}

// The range is checked before anything is written, so an out-of-range i leaves option 9 and the
// status line unchanged.
void QFSHOOPTSUBOptSetGeoTarMod(int32_t& i) {
  // The choice text of any other value does not exist.
  if (i < 1 || i > 3) platform::raiseFault(platform::kFaultSubscript);
  OPTGeoTarMod = i;
  HFS().Text2().setText("Option Zielgeometriewahl eingestellt auf: " + OPTValueText(9, i));
}
