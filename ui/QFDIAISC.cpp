/*
 * Builds and runs the "Hauptparameter" header dialog for the accumulator (image 0): sixteen option
 * buttons choose the file data type and a scroll bar chooses the band count, and both act at once
 * on RMHeader[0] and the store. A chosen type must pass a question before the "SetDatatype"
 * command runs, a released band bar runs "Bandanzahl ändern", and Rückgängig runs the undo
 * command; after each, the window reads type and band count back. Form_Load records the opening
 * type, band count and GLBPixelsChanged. Abbrechen, a reject or a frame close put back type and
 * flag, while Übernehmen keeps the edits.
 */
#include "ui/QFDIAISC.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB_header.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/text.h"

using forms::qs;

namespace {

// Passes one integer and one string to Squeeze; every other argument is zero or empty, so callers
// only name the command, its type tag and its one value.
void squeeze(std::string name, std::string type, int32_t i1, std::string s1) {
  int32_t i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  std::string s2;
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
}

// The accumulator's band count: the bounds of its array.
int32_t storeBands() { return static_cast<int32_t>(RMMat[0].bhi()); }

}  // namespace

// The table is built once, on the first call. Its order is the index used by DF, DF_Click and
// Question, so a reordering must keep all three in step.
const std::array<QFDIAISCType, 16>& QFDIAISCTypes() {
  static const std::array<QFDIAISCType, 16> types = {{
      {"DFVoid", "Void", "VOI", 1, 1, "Leer - es wird nichts geschrieben und 0 gelesen",
       "Nach Einstellen des Datentyps Void werden die Bildgrauwerte überhaupt nicht mehr in Fixbilddateien "
       "gespeichert. Alle Werte werden als Null angenommen.",
       "Das ist recht gefährlich. Es sollte nur genutzt werden, wenn Steuerdaten ohne Bilddaten gesichert werden "
       "sollen."},
      {"DFBinary", "Binary", "BIN", 1, 2, "2 Grauwerte (0 oder 255)",
       "Das Einstellen des Datentyps Binary wird die in einer Datei speicherbaren Grauwerte auf die beiden Werte 0 "
       "und 255 einschränken.",
       "Sehr speicherplatzsparend, denn 8 Grauwerte belegen nur 1 Byte - aber ein wenig gefährlich, weil "
       "Bilddetails verloren gehen können."},
      {"DFNonary", "Nonary", "NON", 1, 3,
       "9 Grauwerte (0 / 31,87 / 63,75 / 95,62 / 127,50 / 159,37 / 191,25 / 223,12 / 255)",
       "Das Einstellen des Datentyps Nonary wird die in einer Datei speicherbaren Grauwerte auf die 9 Werte 0,000 / "
       "31,875 / 63,750 / 95,625 / 127,500 / 159,375 / 191,250 / 223,125 und 255,000 einschränken.",
       "Sehr speicherplatzsparend, denn so passen 2,5 Grauwerte in ein Byte - aber ein wenig gefährlich, weil "
       "Bilddetails verloren gehen können."},
      {"DFByte", "Byte", "BYT", 1, 4, "Natürliche Zahlen 0 ... 255",
       "Das Einstellen des Datentyps Byte schränkt den in einer Datei speicherbaren Grauwertbereich auf ganze "
       "Zahlen 0 ... 255 ein.",
       "Pro Grauwert wird ein Byte gespeichert. Vorzugsvariante für Bilddaten aller Art."},
      {"DFChar", "Char", "CHA", 2, 1, nullptr,
       "Der Datentyp Char speichert ganzzahlige Grauwerte 0 ... 65535 in je 2 Byte.", nullptr},
      {"DFShort", "Short", "SHO", 2, 2, "Ganzzahlen -32768 ... +32767",
       "Der Datentyp Short speichert ganzzahlige Grauwerte -32768 ... 32767 in je 2 Byte.",
       "Kompaktvariante für Höhenmodelle."},
      {"DFRelief", "Relief", "REL", 2, 3, "Ganzzahlen -10268 ... 10267 (im Bereich -2500 ... 2500 auch Zehntel)",
       "Der Datentyp Relief speichert ganzzahlige Grauwerte -10268 ... 10267 (im Bereich -2500 ... 2500 auch "
       "Zehntel) in je 2 Byte.",
       "Spezialvariante für Höhenmodelle."},
      {"DFTetrabyte", "Tetrabyte", "TET", 3, 1, nullptr,
       "Der Datentyp Tetrabyte speichert ganzzahlige Grauwerte 0 ... 4294967295.", nullptr},
      {"DFInteger", "Integer", "INT", 3, 2, "Ganzzahlen -2147483648 ... +2147483647",
       "Der Datentyp Integer speichert ganzzahlige Grauwerte -2147483648 ... 2147483647 in je 4 Byte.", nullptr},
      {"DFFixpoint", "Fixpoint", "FIX", 3, 3, "Festkommazahlen -214748,3648 ... +214748,3647",
       "Der Datentyp Fixpoint speichert Grauwerte -214748,3648 ... 214748,3647 in je 4 Byte.",
       "Vorzugsvariante für Höhenmodelle."},
      {"DFSingle", "Single", "SIN", 3, 4, "Gleitkommazahlen einfacher Genauigkeit (7 Stellen)",
       "Der Datentyp Single kann Gleitkommawerte einfacher Genauigkeit in je 4 Byte speichern. Das ist zugleich der "
       "Datentyp, mit dem Quorel intern rechnet.",
       nullptr},
      {"DFOctabyte", "Octabyte", "OCT", 4, 1, "Natürliche Zahlen 0 ... 18446744073709551615",
       "Der Datentyp Octabyte speichert ganzzahlige Grauwerte 0 ... 18446744073709551615 in je 8 Byte.", nullptr},
      {"DFLong", "Long", "LON", 4, 2, "Ganzzahlen -9223372036854775808 ... +9223372036854775807",
       "Der Datentyp Long speichert ganzzahlige Grauwerte -9223372036854775808 ... 9223372036854775807 in je 8 "
       "Byte.",
       nullptr},
      {"DFCurrency", "Currency", "CUR", 4, 3, "Festkommazahlen -922337203685477,5808 ... +922337203685477,5807",
       "Der Datentyp Currency speichert Grauwerte -922337203685477,5808 ... 922337203685477,5807 in je 8 Byte.",
       nullptr},
      {"DFDouble", "Double", "DOU", 4, 4, "Gleitkommazahlen doppelter Genauigkeit (14 Stellen)",
       "Der Datentyp Double kann Gleitkommawerte doppelter Genauigkeit in je 8 Byte aufnehmen. Quorel nutzt hiervon "
       "allerdings nur einfache Genauigkeit.",
       nullptr},
      {"DFComplex", "Complex", "COM", 4, 5, "Komplexe Zahlen einfacher Genauigkeit (7 Stellen)",
       "Der Datentyp Complex kann komplexe Gleitkommawerte einfacher Genauigkeit in je 8 Byte aufnehmen. Quorel "
       "nutzt hiervon allerdings nur den Realteil.",
       nullptr},
  }};
  return types;
}

QFDIAISC::QFDIAISC() { build(); }

// Creates every control with fixed pixel geometry and wires each signal to its handler. The band
// bar's range is set later, in Form_Load.
void QFDIAISC::build() {
  setObjectName("QFDIAISC");
  setWindowTitle(QStringLiteral("Fixbildkennsatz: Hauptparameter"));
  setFixedSize(364, 336);

  Zahlentyp = forms::makeControl<QGroupBox>(this, "Zahlentyp");
  Zahlentyp->setTitle(QStringLiteral("Datentyp der Grauwerte in der Datei"));
  Zahlentyp->setToolTip(QStringLiteral("Zahlenformat in der Datei (im Hauptspeicher grundsätzlich Single)"));
  Zahlentyp->setGeometry(6, 4, 352, 150);
  const auto& types = QFDIAISCTypes();
  for (size_t i = 0; i < types.size(); ++i) {
    const QFDIAISCType& t = types[i];
    QRadioButton* b = forms::makeControl<QRadioButton>(Zahlentyp, t.button);
    b->setText(QString::fromUtf8(t.caption));
    if (t.tooltip) b->setToolTip(QString::fromUtf8(t.tooltip));
    // Grid placement from the table. For example, Fixpoint has column 3 and row 3, so it goes to x
    // = 8 + 2·86 = 180 and y = 20 + 2·25 = 70.
    b->setGeometry(8 + (t.column - 1) * 86, 20 + (t.row - 1) * 25, 84, 22);
    // The first three table entries (Void, Binary, Nonary), the lossy ones, are drawn in grey text
    // but stay selectable.
    if (i < 3) {
      QPalette p = b->palette();
      p.setColor(QPalette::WindowText, QColor(128, 128, 128));
      b->setPalette(p);
    }
    const int index = static_cast<int>(i);
    // Only the button being switched on reacts. The one switched off by the exclusive group raises
    // nothing, so each choice yields one DF_Click.
    connect(b, &QRadioButton::toggled, this, [this, index](bool on) {
      if (on) DF_Click(index);
    });
    DF[i] = b;
  }

  auto label = [this](const char* name, const char* text, QRect r) {
    QLabel* l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(text));
    l->setGeometry(r);
    return l;
  };
  auto blueValue = [&](const char* name, QRect r) {
    QLabel* l = label(name, "", r);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l->setPalette(p);
    return l;
  };
  Lab1 = label("Lab1", "Spaltenanzahl", QRect(10, 160, 120, 20));
  LabSpaltenanzahl = blueValue("LabSpaltenanzahl", QRect(134, 160, 90, 20));
  Lab2 = label("Lab2", "Zeilenanzahl", QRect(10, 180, 120, 20));
  LabZeilenanzahl = blueValue("LabZeilenanzahl", QRect(134, 180, 90, 20));
  Label1 = label("Label1", "Bildspalten- und Bildzeilenanzahl muss mit »Bildmatrixgrösse« geändert werden",
                 QRect(10, 202, 344, 36));
  Label1->setWordWrap(true);
  LabBandanzahl = label("LabBandanzahl", "Bandanzahl", QRect(10, 244, 100, 22));

  TextBandanzahl = forms::makeControl<QLineEdit>(this, "TextBandanzahl");
  TextBandanzahl->setReadOnly(true);
  TextBandanzahl->setToolTip(QStringLiteral("1 ... 255"));
  TextBandanzahl->setGeometry(112, 244, 44, 22);
  {
    QPalette p = TextBandanzahl->palette();
    p.setColor(QPalette::Base, QColor(192, 192, 255));
    p.setColor(QPalette::Text, QColor(0, 0, 192));
    TextBandanzahl->setPalette(p);
  }
  HScrollBandanzahl = forms::makeControl<QScrollBar>(this, "HScrollBandanzahl");
  HScrollBandanzahl->setOrientation(Qt::Horizontal);
  // Without tracking, valueChanged fires only when the value is set: on release, on an arrow or
  // page click, or when the program writes it. sliderMoved covers the drag itself.
  HScrollBandanzahl->setTracking(false);
  HScrollBandanzahl->setMinimum(1);
  HScrollBandanzahl->setSingleStep(1);
  HScrollBandanzahl->setPageStep(1);
  HScrollBandanzahl->setGeometry(162, 244, 192, 22);
  connect(HScrollBandanzahl, &QScrollBar::valueChanged, this, [this] { HScrollBandanzahl_Change(); });
  connect(HScrollBandanzahl, &QScrollBar::sliderMoved, this, [this] { HScrollBandanzahl_Scroll(); });

  auto button = [this](const char* name, const char* caption, const char* tip, QRect r) {
    QPushButton* b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(r);
    return b;
  };
  Rückgängig = button("Rückgängig", "&Rückgängig", "Letzte Änderung rückgängig machen", QRect(10, 276, 110, 25));
  Abbrechen = button("Abbrechen", "&Abbrechen", "Verwerfen und schließen", QRect(10, 305, 110, 25));
  Hilfe = button("Hilfe", "&Hilfe", "Hilfe!", QRect(126, 276, 100, 25));
  Übernehmen = button("Übernehmen", "&Übernehmen", "Bestätigen und schließen", QRect(232, 276, 122, 54));
  connect(Rückgängig, &QPushButton::clicked, this, [this] { Rückgängig_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(Übernehmen, &QPushButton::clicked, this, [this] { Übernehmen_Click(); });
  forms::noAutoDefault(this);
}

// Finds a button by a linear search of the table codes. An unknown code gives nullptr, which
// ShowDatatype must handle.
QRadioButton* QFDIAISC::Button(const std::string& code) const {
  const auto& types = QFDIAISCTypes();
  for (size_t i = 0; i < types.size(); ++i)
    if (code == types[i].code) return DF[i];
  return nullptr;
}

// Index i must be 0..15. The result is the first paragraph, then the optional second, each
// followed by a blank line, then the closing question.
std::string QFDIAISC::Question(int i) {
  const QFDIAISCType& t = QFDIAISCTypes()[static_cast<size_t>(i)];
  std::string q = std::string(t.first) + "\r\n\r\n";
  if (t.second) q += std::string(t.second) + "\r\n\r\n";
  return q + "Ist das so recht?";
}

// ---- opening ------------------------------------------------------------------------------

void QFDIAISC::Form_Load() {
  FIXHeader& h = RMHeader[0];
  // Clamps the header's own band count to 1..32 before anything is recorded. A header holding 0
  // therefore opens as 1, and OldBandCount is 1.
  if (h.ImgNofB.lo < 1) h.ImgNofB.lo = 1;
  if (h.ImgNofB.lo > 32) h.ImgNofB.lo = 32;
  OldBandCount = static_cast<uint8_t>(h.ImgNofB.lo);
  OldDatatype = h.ImgDTyp.str();
  HScrollBandanzahl->setMaximum(32);
  // Holds off HScrollBandanzahl_Change while the program sets the opening value, so that loading
  // runs no band command.
  SettingScroll = -1;
  HScrollBandanzahl->setValue(h.ImgNofB.lo);
  SettingScroll = 0;
  TextBandanzahl->setText(QString::number(h.ImgNofB.lo));
  ShowDatatype();
  LabSpaltenanzahl->setText(QString::number(h.ImgXXXX.lo));
  LabZeilenanzahl->setText(QString::number(h.ImgYYYY.lo));
  // Kept so that restore can put the changed-pixels flag back after Abbrechen.
  OldPixelsChanged = GLBPixelsChanged;
}

void QFDIAISC::ShowDatatype() {
  SettingButtons = -1;
  // Suppresses DF_Click while the program checks a button, since that check raises toggled too. A
  // type code with no matching button shows as Fixpoint.
  QRadioButton* b = Button(RMHeader[0].ImgDTyp.key3());
  if (!b) b = Button("FIX");
  b->setChecked(true);
  SettingButtons = 0;
}

// ---- data type ----------------------------------------------------------------------------

void QFDIAISC::DF_Click(int i) {
  if (SettingButtons == -1) return;
  // Only Yes applies the type; No and Cancel leave the store as it was.
  if (platform::MsgBox(Question(i), platform::kMbYesNoCancel, "Sicherheitsabfrage") == platform::kIdYes)
    squeeze("SetDatatype", "UNI", 0, QFDIAISCTypes()[static_cast<size_t>(i)].code);
  // Runs either way and checks the button of the header's current type. After a declined question
  // this reselects the old button; after Yes it shows whatever type the command actually stored.
  ShowDatatype();
}

// ---- band count ---------------------------------------------------------------------------

void QFDIAISC::resyncBands() {
  // The store is the authority on bands. The bar, then the header, then the text follow its array
  // bound. The text is read from the bar, which limits the value to the bar's range.
  SettingScroll = -1;
  const int32_t n = storeBands();
  HScrollBandanzahl->setValue(n);
  RMHeader[0].ImgNofB.lo = n;
  SettingScroll = 0;
  TextBandanzahl->setText(QString::number(HScrollBandanzahl->value()));
}

void QFDIAISC::HScrollBandanzahl_Scroll() {
  // Only echoes the dragged position in the text box; no command runs until release.
  if (SettingScroll == -1) return;
  TextBandanzahl->setText(QString::number(HScrollBandanzahl->sliderPosition()));
}

void QFDIAISC::HScrollBandanzahl_Change() {
  if (SettingScroll == -1) return;
  // Runs the band command, reads the result back from the store and marks the pixels as changed.
  auto body = [this] {
    squeeze("Bandanzahl ändern", "UNI", HScrollBandanzahl->value(), "");
    resyncBands();
    GLBPixelsChanged = -1;
  };
  // With GLBTestGeneration set, the body runs without the handler, so its exceptions reach the
  // caller.
  if (GLBTestGeneration != 0) {
    body();
    return;
  }
  try {
    body();
  } catch (...) {
    HPCatchFault();
    HPErrorReport(std::string("Fehler bei Änderung der Bildbandanzahl."));
    HPClearFault();
    // After a failed command, bar, header and text go back to the band count the store really has.
    resyncBands();
  }
}

// ---- buttons ------------------------------------------------------------------------------

void QFDIAISC::Rückgängig_Click() {
  // Undoes the last dispatcher command; the window then reads both bands and type back, as they
  // may both have changed.
  squeeze("Rückgängig", "MOV", 0, "");
  HScrollBandanzahl->setMaximum(32);
  SettingScroll = -1;
  // The header is set from the store before the bar, because the guard keeps the bar's
  // valueChanged from running another command.
  RMHeader[0].ImgNofB.lo = storeBands();
  HScrollBandanzahl->setValue(RMHeader[0].ImgNofB.lo);
  SettingScroll = 0;
  TextBandanzahl->setText(QString::number(RMHeader[0].ImgNofB.lo));
  ShowDatatype();
}

void QFDIAISC::Übernehmen_Click() {
  // The comparison below still reads this window's members, because deleteLater defers the
  // deletion to the event loop.
  unloadForm();
  const FIXHeader& h = RMHeader[0];
  // The save question comes only when the type text or the band count differs from the opening
  // values.
  if (h.ImgDTyp.str() != OldDatatype || h.ImgNofB.lo != OldBandCount)
    QRLHeaderQuestion("Soll die geänderte Datei gesichert werden?", QRLHeaderWrite::Image);
}

// Puts back only the type text and the changed-pixels flag; any band command already run stays in
// effect in the store.
void QFDIAISC::restore() {
  RMHeader[0].ImgDTyp = OldDatatype;
  GLBPixelsChanged = OldPixelsChanged;
  // The store keeps the bands the commands gave it, and the header says so.
  RMHeader[0].ImgNofB.lo = storeBands();
}

void QFDIAISC::Abbrechen_Click() {
  restore();
  unloadForm();
}

void QFDIAISC::Form_QueryUnload(int& Cancel, int UnloadMode) {
  (void)Cancel;
  // Only a close through the window frame restores here; an unload by code (vbFormCode) keeps the
  // edits.
  if (UnloadMode == vbFormControlMenu) restore();
}

void QFDIAISC::Hilfe_Click() { QRLHelpShowPage("Image-Parameter"); }

// ---- window events ------------------------------------------------------------------------

void QFDIAISC::unloadForm() {
  // Guards against re-entry, because done() and the close path can both lead back here.
  if (unloading_) return;
  unloading_ = true;
  QFDIAISCForm.forget(this);
  // Ends a running exec() loop whatever button was used; the result code is never read to tell the
  // buttons apart.
  done(QDialog::Accepted);
  deleteLater();
}

void QFDIAISC::closeEvent(QCloseEvent* e) {
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

void QFDIAISC::keyPressEvent(QKeyEvent* e) {
  // Keys not taken by headerDialogKey reach the normal dialog handling.
  if (!forms::headerDialogKey(e, [this] { Abbrechen_Click(); })) QDialog::keyPressEvent(e);
}

// Routes every reject through Abbrechen_Click, so restore runs and unloadForm ends the dialog
// instead of QDialog::reject.
void QFDIAISC::reject() { Abbrechen_Click(); }

void QFDIAISCShow() {
  RMShown = 0;  // the dialog works on the accumulator's header
  // Unloads any earlier instance, so each opening runs Form_Load on a new window against the
  // current header.
  QFDIAISCUnload();
  forms::execModal(QFDIAISCForm);
}

void QFDIAISCUnload() { forms::unloadByCode(QFDIAISCForm); }
