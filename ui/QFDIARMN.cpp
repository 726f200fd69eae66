// The register panel window.
#include "ui/QFDIARMN.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "platform/dialogs.h"

using forms::qs;

namespace {

// Ground colour of every store button that is not selected; RMSelect_Click paints all 32 buttons
// with it before it highlights the selected one.
const QColor kPlain(176, 176, 176);

// Tooltip of store button i; stores 0, 4 and 8 also name their second role, so i = 4 adds "oder
// Operandenregister OPR".
std::string storeTip(int i) {
  std::string t = "Bildregister RM" + QRLFormat(i, "00") + ":";
  if (i == 0) t += " oder Akkumulator ACC";
  if (i == 4) t += " oder Operandenregister OPR";
  if (i == 8) t += " oder Sekundäroperandenregister SOP";
  return t;
}

// A store's 16 x 16 picture: its number on a coloured (occupied) or grey
// (free) ground.
QPixmap storeNumberPicture(int i, bool occupied) {
  // build() gives every button its occupied picture as the first icon, and Form_Load later keeps
  // those and draws the free ones.
  QPixmap p(16, 16);
  p.fill(occupied ? QColor(60, 110, 200) : QColor(200, 200, 200));
  QPainter g(&p);
  g.setPen(occupied ? Qt::white : QColor(120, 120, 120));
  QFont f = g.font();
  f.setPixelSize(9);
  g.setFont(f);
  g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(i));
  return p;
}

// Sets the text of HFS().Text2() and refreshes it at once; the store operations call this before
// and after their work.
void diarmnStatus(const std::string& t) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(t);
  s.refresh();
}

// Copies, moves and frees would pull a store from under a running command
// that holds row pointers into it.
bool diarmnRefusedWhileCommandRuns() {
  // A nonzero GLBProcessFlag counts as a running command; the user then only gets a status
  // message, and the caller returns.
  if (GLBProcessFlag == 0) return false;
  diarmnStatus("Registeroperation während eines laufenden Befehls nicht möglich.");
  return true;
}

// Drops each '\r' that is directly followed by '\n' and keeps a lone '\r', so "a\r\nb\r" becomes
// "a\nb\r".
std::string crlfToLf(const std::string& s) {
  std::string o;
  o.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) o += s[i];
  return o;
}

}  // namespace

// Non-modal; the pictures and the first selection are set later by Form_Load, not here.
QFDIARMN::QFDIARMN() {
  setObjectName("QFDIARMN");
  setWindowTitle("Quorel - Die Registerschalttafel");
  setModal(false);
  build();
}

// Drops this window from QFDIARMNForm on destruction, as unloadForm also does when it unloads.
QFDIARMN::~QFDIARMN() { QFDIARMNForm.forget(this); }

void QFDIARMN::build() {
  // Fixed size; all geometry here goes through forms::tw / forms::twRect.
  setFixedSize(forms::tw(6690), forms::tw(8505));

  Beenden = forms::makeControl<QPushButton>(this, "Beenden");
  Beenden->setText(QString::fromUtf8("&Schließen"));
  Beenden->setToolTip("Schliessen");
  Beenden->setGeometry(forms::twRect(4680, 1050, 1590, 360));

  // Two rows of 16 buttons, with an extra 66 after every four columns: i = 21 gives col 5 and row
  // 1, so left = 120 + 1860 + 66 = 2046 and top = 400. The event filter lets their focus-in reach
  // RMSelect_GotFocus.
  for (int i = 0; i < 32; ++i) {
    const int col = i % 16, row = i / 16;
    auto* b = forms::makeControl<QPushButton>(this, "RMSelect", i);
    b->setGeometry(forms::twRect(120 + 372.0 * col + 66.0 * (col / 4), 60 + 340.0 * row, 372, 312));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(qs(storeTip(i)));
    b->setIcon(storeNumberPicture(i, true));
    b->installEventFilter(this);
    RMSelect[static_cast<size_t>(i)] = b;
    connect(b, &QPushButton::clicked, this, [this, i] { RMSelect_Click(i); });
  }

  auto label = [this](const char* name, const char* caption, double left, double top, double width) {
    auto* l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(caption));
    l->setGeometry(forms::twRect(left, top, width, 285));
    return l;
  };
  auto box = [this](const char* name, const char* tip, double left, double top, double width) {
    auto* b = forms::makeControl<QLineEdit>(this, name);
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(forms::twRect(left, top, width, 300));
    return b;
  };
  Label7 = label("Label7", "Vorsicht! Die Registerschalttafel ist nicht völlig ungefährlich ...", 120, 760, 6150);
  Label1 = label("Label1", "Register:", 120, 1090, 1020);
  Text1 = box("Text1", "Registername", 1140, 1080, 900);
  Label3 = label("Label3", "Status:", 2160, 1090, 780);
  Statustext = box("Statustext", "Register benutzt oder nicht", 2940, 1080, 1560);
  Label4 = label("Label4", "Dateiquelle:", 120, 1510, 1500);
  Dateitext = box("Dateitext", "Datei, aus der das Bild gelesen wurde", 1620, 1500, 4650);
  Label9 = label("Label9", "Dimensionierung:", 120, 1870, 1500);
  // Wide enough for the bounds of the largest store, "(-15, 262160) (-15,
  // 262160) (1, 32)"; the gross size and the window follow it.
  TDimensionen = box("TDimensionen", "Dimensionierung", 1620, 1860, 2700);
  Label10 = label("Label10", "MByte brutto:", 4380, 1870, 1140);
  TMByte = box("TMByte", "Belegter Hauptspeicher", 5520, 1860, 1050);

  Kopftext = forms::makeControl<QPlainTextEdit>(this, "Kopftext");
  Kopftext->setToolTip("Fixbildkopf");
  Kopftext->setFont(QFont("Courier New", 9));
  Kopftext->setLineWrapMode(QPlainTextEdit::NoWrap);
  // As wide as the window allows, so that the listing's widest line (a title
  // of 32 characters) shows beside the vertical scroll bar.
  Kopftext->setGeometry(forms::twRect(120, 2250, 6432, 4872));

  auto op = [this](const char* name, const char* caption, const char* tip, double top) {
    auto* b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(forms::twRect(120, top, 1800, 315));
    return b;
  };
  Laden = op("Laden", "&Laden", "Register mit Akkumulator füllen", 7200);
  Label2 = label("Label2", "Überschreibt Register mit Akkumulator!", 2040, 7215, 4230);
  Zurückspeichern = op("Zurückspeichern", "&Zurückspeichern", "Register in Akkumulator transportieren", 7530);
  Label6 = label("Label6", "Überschreibt Akkumulator mit Register!", 2040, 7545, 4230);
  Freigeben = op("Freigeben", "&Freigeben", "Register löschen und freigeben", 7860);
  Label5 = label("Label5", "Zerstört Register unwiederbringlich!", 2040, 7875, 4230);
  PlatzSchaffen = op("PlatzSchaffen", "Platz schaffen", "Alle Register außer Akkumulator freigeben", 8190);
  Label8 = label("Label8", "Gibt alles bis auf den Akkumulator frei", 2040, 8205, 4230);

  // eventFilter acts only on the focus-in of Text1 and Statustext among these boxes; it passes
  // every event on.
  for (QLineEdit* b : {Text1, Statustext, Dateitext, TDimensionen, TMByte}) b->installEventFilter(this);

  // Tab order: "&Schließen" first, then the store buttons and the boxes.
  QWidget* prev = Beenden;
  // Each store button follows the previous one, starting from Beenden, and the boxes and operation
  // buttons come after RMSelect[31].
  for (QWidget* w : RMSelect) {
    setTabOrder(prev, w);
    prev = w;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{Text1, Statustext, Dateitext, TDimensionen, TMByte, Kopftext,
                                                    Laden, Zurückspeichern, Freigeben, PlatzSchaffen}) {
    setTabOrder(prev, w);
    prev = w;
  }

  connect(Laden, &QPushButton::clicked, this, [this] { Laden_Click(); });
  connect(Zurückspeichern, &QPushButton::clicked, this, [this] { Zurückspeichern_Click(); });
  connect(Freigeben, &QPushButton::clicked, this, [this] { Freigeben_Click(); });
  connect(PlatzSchaffen, &QPushButton::clicked, this, [this] { PlatzSchaffen_Click(); });
  connect(Beenden, &QPushButton::clicked, this, [this] { Beenden_Click(); });
  forms::noAutoDefault(this);
}

// Records the colour and occupied state in backColor_ / showsOccupied_ and switches the icon
// between the two picture sets; it needs Form_Load to have filled those sets.
void QFDIARMN::setButton(int i, const QColor& back, bool occupied) {
  QPushButton* b = RMSelect[static_cast<size_t>(i)];
  backColor_[static_cast<size_t>(i)] = back;
  showsOccupied_[static_cast<size_t>(i)] = occupied;
  b->setStyleSheet(QString("background-color: rgb(%1, %2, %3)").arg(back.red()).arg(back.green()).arg(back.blue()));
  b->setIcon(occupied ? occupiedPicture_[static_cast<size_t>(i)] : freePicture_[static_cast<size_t>(i)]);
}

// ---- loading and activation --------------------------------------------------------------------

void QFDIARMN::Form_Load() {
  // Keeps the occupied pictures drawn in build() and draws the grey free pictures.
  for (int i = 0; i < 32; ++i) {
    occupiedPicture_[static_cast<size_t>(i)] = RMSelect[static_cast<size_t>(i)]->icon().pixmap(16, 16);
    freePicture_[static_cast<size_t>(i)] = storeNumberPicture(i, false);
  }
  // Showflag is off so the first selection of the accumulator does not call PICShoStore. Firstflag
  // makes the first focus-in on a store button skip its reselection.
  QFDIARMNVars.Showflag = false;
  QFDIARMNVars.Firstflag = true;
  RMSelect_Click(0);
  QFDIARMNVars.Showflag = true;
  Beenden->setFocus();
}

// Reselects RMPanelSelected on each activation, so the panel shows the stores' current state;
// Showflag is off, so the store picture is not shown again.
void QFDIARMN::Form_Activate() {
  QFDIARMNVars.Showflag = false;
  RMSelect_Click(RMPanelSelected);
  QFDIARMNVars.Showflag = true;
}

bool QFDIARMN::event(QEvent* e) {
  // No Form_Activate while the window is unloading.
  if (e->type() == QEvent::WindowActivate && !unloading_) Form_Activate();
  return QDialog::event(e);
}

bool QFDIARMN::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    if (watched == Statustext) Statustext_GotFocus();
    else if (watched == Text1) Text1_GotFocus();
    else
      for (int i = 0; i < 32; ++i)
        if (watched == RMSelect[static_cast<size_t>(i)]) RMSelect_GotFocus(i);
  }
  return QDialog::eventFilter(watched, e);
}

// ---- selection --------------------------------------------------------------------------------

void QFDIARMN::ShowDimensions(const QFDIARMNDimensions& d) {
  TDimensionen->setText(qs(QFDIARMNDimensionsText(d)));
  TMByte->setText(qs(QRLFormat(d.mbyte, "0.####")));
}

// An index outside 0..RMStoreCount-1 is ignored. Selection colours: the accumulator gets red tones
// and the other stores orange, with the brighter shade when the store is occupied.
void QFDIARMN::RMSelect_Click(int Index) {
  if (Index < 0 || Index >= RMStoreCount) return;
  const size_t n = static_cast<size_t>(Index);
  for (int i = 0; i < 32; ++i) setButton(i, kPlain, RMOccupied[static_cast<size_t>(i)] != 0);
  const bool occupied = RMOccupied[n] != 0;
  const QColor highlight = Index == 0 ? (occupied ? QColor(255, 64, 32) : QColor(192, 128, 128))
                                      : (occupied ? QColor(255, 144, 32) : QColor(192, 160, 128));
  setButton(Index, highlight, occupied);

  RMPanelSelected = Index;
  Text1->setText(qs("RM" + QRLFormat(Index, "00") + ":"));
  // A free store hides its details and disables three operations but leaves Laden enabled, and
  // returns before RMShown, the image info and the Platzflag handling.
  if (!occupied) {
    Statustext->setText("Unbenutzt");
    for (QWidget* w : std::initializer_list<QWidget*>{Dateitext, TDimensionen, TMByte, Kopftext}) w->hide();
    for (QPushButton* b : {Zurückspeichern, Freigeben, PlatzSchaffen}) b->setEnabled(false);
    return;
  }
  Statustext->setText("Belegt");
  for (QWidget* w : std::initializer_list<QWidget*>{Dateitext, TDimensionen, TMByte, Kopftext}) w->show();
  ShowDimensions(QFDIARMNRegisterDimensions(RMMat[n]));
  Dateitext->setText(qs(RMFileName[n]));
  Kopftext->setPlainText(qs(crlfToLf(QFDIARMNHeaderListing(RMHeader[n]))));
  Kopftext->repaint();
  for (QPushButton* b : {Zurückspeichern, Freigeben, PlatzSchaffen}) b->setEnabled(true);

  RMShown = Index;
  // s is set to Index again before PICShoStore, so that call gets Index whatever PICShoImageInfo
  // left in s.
  int32_t s = Index;
  HFS().PICShoImageInfo(s);
  if (QFDIARMNVars.Showflag) {
    s = Index;
    HFS().PICShoStore(s, false);
  }
  // A set Platzflag keeps the status text its setter wrote, for one occupied selection; clearing
  // the flag here means only that one selection keeps it.
  if (!QFDIARMNVars.Platzflag) HFS().Text2().setText("RM" + std::to_string(Index) + ": wird angezeigt");
  QFDIARMNVars.Platzflag = false;
}

// Focus arriving by keyboard selects the store without showing its picture, and the caller's
// Showflag is restored afterwards. The first focus-in after loading only clears Firstflag.
void QFDIARMN::RMSelect_GotFocus(int Index) {
  const bool saved = QFDIARMNVars.Showflag;
  QFDIARMNVars.Showflag = false;
  if (!QFDIARMNVars.Firstflag) RMSelect_Click(Index);
  QFDIARMNVars.Firstflag = false;
  QFDIARMNVars.Showflag = saved;
}

// The two name and status boxes don't keep focus; focus moves on to the last or the first store
// button.
void QFDIARMN::Statustext_GotFocus() { RMSelect[31]->setFocus(); }
void QFDIARMN::Text1_GotFocus() { RMSelect[0]->setFocus(); }

// ---- operations -------------------------------------------------------------------------------

void QFDIARMN::Laden_Click() {
  // Store 0 is the accumulator, so loading it from itself is silently skipped.
  const int32_t n = RMPanelSelected;
  if (n == 0) return;
  if (diarmnRefusedWhileCommandRuns()) return;
  diarmnStatus("RM" + std::to_string(n) + ": wird mit Akkumulatorbild geladen");
  DIPBasLoadStore(n);
  RMShown = n;
  // Refreshes the panel; the success message appears only if DIPBasLoadStore left FIXErrCode at 0,
  // and the Platzflag set afterwards keeps that message through the next occupied selection, such
  // as the reselection on activation.
  RMSelect_Click(n);
  if (FIXErrCode == 0) diarmnStatus("RM" + std::to_string(n) + ": mit Akkumulatorbild geladen");
  QFDIARMNVars.Platzflag = true;
}

void QFDIARMN::Zurückspeichern_Click() {
  const int32_t n = RMPanelSelected;
  // As for Laden, store 0 has nothing to move back.
  if (n == 0) return;
  if (diarmnRefusedWhileCommandRuns()) return;
  diarmnStatus("RM" + std::to_string(n) + ": wird in Akkumulator zurückgespeichert");
  DIPBasMoveBack(n);
  if (FIXErrCode == 0) diarmnStatus("RM" + std::to_string(n) + ": in Akkumulator zurückgespeichert");
}

void QFDIARMN::Freigeben_Click() {
  const int32_t n = RMPanelSelected;
  if (n == 0) {
    platform::MsgBox("Der Akkumulator kann nicht freigegeben werden!", platform::kMbOK, "Registerschalttafel");
    return;
  }
  if (n < 1 || n >= RMStoreCount) return;
  if (diarmnRefusedWhileCommandRuns()) return;
  const size_t k = static_cast<size_t>(n);
  // Store 4 is the operand register, so freeing it also clears GLBUndoValid.
  if (n == 4) GLBUndoValid = 0;
  RMOccupied[k] = 0;
  RMFileName[k].clear();
  RMMat[k].shrink(0);
  // The sink is refreshed even when FIXErrCode is nonzero and the text is unchanged; afterwards
  // the panel returns to the accumulator.
  platform::StatusSink& s = HFS().Text2();
  if (FIXErrCode == 0) s.setText("RM" + std::to_string(n) + ": Gelöscht, zurückgesetzt und freigegeben.");
  s.refresh();
  RMSelect_Click(0);
}

void QFDIARMN::PlatzSchaffen_Click() {
  if (diarmnRefusedWhileCommandRuns()) return;
  // Any answer but Yes, Cancel included, leaves every store as it is.
  if (platform::MsgBox("Sind Sie sich sicher, dass Sie wissen, was Sie tun?", platform::kMbYesNoCancel,
                       "Sicherheitsabfrage: Kräftig aufräumen und Platz schaffen ...") != platform::kIdYes)
    return;
  // Starts at 1, so the accumulator is kept; each other store is freed and gets the message as its
  // file name.
  for (size_t k = 1; k < static_cast<size_t>(RMStoreCount); ++k) {
    RMFileName[k] = "<Alles blitzeblank geputzt. Nix mehr da.>";
    RMOccupied[k] = 0;
    RMMat[k].shrink(0);
  }
  platform::StatusSink& s = HFS().Text2();
  if (FIXErrCode == 0) s.setText("Kräftig aufgeräumt: Endlich wieder Platz im Hauptspeicher!");
  s.refresh();
  // Keeps the cleanup message through RMSelect_Click(0); if the accumulator is free, that call
  // returns early and the flag stays set until the next occupied selection.
  QFDIARMNVars.Platzflag = true;
  RMSelect_Click(0);
  // Store 4 was freed as well, so the undo state is cleared.
  GLBUndoValid = 0;
}

// ---- closing ----------------------------------------------------------------------------------

void QFDIARMN::Beenden_Click() { unloadForm(); }

// Never sets Cancel, so every unload request goes ahead.
void QFDIARMN::Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}

// unloading_ makes repeated calls harmless, for example from closeEvent while an unload runs.
// deleteLater defers the deletion until control is back in the event loop, so the handler that
// called this can still finish.
void QFDIARMN::unloadForm() {
  if (unloading_) return;
  unloading_ = true;
  QFDIARMNForm.forget(this);
  hide();
  deleteLater();
}

void QFDIARMN::closeEvent(QCloseEvent* e) {
  // A close from the window frame goes through forms::closeByFrame with the query handler for the
  // control menu and with unloadForm, together with the unloading_ flag.
  forms::closeByFrame(
      e, unloading_, [this](int& Cancel) { Form_QueryUnload(Cancel, vbFormControlMenu); }, [this] { unloadForm(); });
}

// Escape goes through close() and so closeEvent, not through QDialog's plain hide.
void QFDIARMN::reject() { close(); }

// Shows the window held by QFDIARMNForm and brings it forward; the activation then reaches
// Form_Activate through event().
void QFDIARMNShow() {
  QFDIARMN* w = QFDIARMNForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

void QFDIARMNUnload() {
  // Nothing is done unless the panel is loaded; the cancel value is not looked at, so the query
  // step can't stop this unload.
  if (!QFDIARMNForm.isLoaded()) return;
  QFDIARMN* w = QFDIARMNForm.get();
  int cancel = 0;
  w->Form_QueryUnload(cancel, QFDIARMN::vbFormCode);
  w->unloadForm();
}
