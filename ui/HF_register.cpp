// The store buttons and their popup, and the picture's mouse events.
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

#include "core/HFPICMOUSE.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus.h"
#include "ui/HF.h"

namespace {

// The store number as it appears in the status texts, formatted through QRLFormat with the pattern
// "00".
std::string nn(int32_t store) { return QRLFormat(store, "00"); }

// Writes the text to the status line and asks for a repaint; the status sink limits how often that
// repaint happens at once.
void status(const std::string& t) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(t);
  s.refresh();
}

// A command may hold row pointers into any store while it runs (it lets
// events through at every poll): copying, swapping or freeing a store then
// would pull the rows from under it.
bool refusedWhileCommandRuns() {
  // A non-zero GLBProcessFlag means a command is running; the refusal is reported on the status
  // line, and the caller must then return without touching the stores.
  if (GLBProcessFlag == 0) return false;
  status("Registeroperation während eines laufenden Befehls nicht möglich.");
  return true;
}

// PICShoStore and PICShoImageInfo take the store by reference, so each gets a local copy and the
// caller's value stays as it was.
void showStore(int32_t store) {
  int32_t s = store;
  HFS().PICShoStore(s, false);
}
void showInfo(int32_t store) {
  int32_t s = store;
  HFS().PICShoImageInfo(s);
}

// The indexed body of the store popup mnuRegister, acting on RMSelected. FIXErrCode is cleared
// first, so the checks after DIPBasCopyStore see only that call's error. Indexes 11, 21 and 22
// only show a store or set a flag, so they also run while a command runs. The commands that copy,
// swap or free store data (41, 42, 43, 49, 51) are refused then. Any other Index does nothing.
void storePopupCommand(int16_t Index) {
  FIXErrCode = 0;
  const int32_t n = RMSelected;
  if (n < 0 || n >= RMStoreCount) return;
  switch (Index) {
    // Shows store n and its image information and records it in RMShown; the accumulator stays the
    // store that is processed.
    case 11:
      status("Bildspeicher RM" + nn(n) +
             ": wird angezeigt. - Achtung: Bearbeitet wird dessenungeachtet immer der Akkumulator!");
      showStore(n);
      showInfo(n);
      RMShown = n;
      return;
    // RMCommandsEnabled is -1 when the data commands are unlocked and 0 when they are locked;
    // mnuRegisterHauptPrepare enables the popup entries from it.
    case 21:
      RMCommandsEnabled = -1;
      status("Registerlesen/-schreiben per Popup-Menü aktiviert");
      return;
    case 22:
      RMCommandsEnabled = 0;
      status("Registerlesen/-schreiben per Popup-Menü deaktiviert");
      return;
    default: break;
  }
  if (Index != 41 && Index != 42 && Index != 43 && Index != 49 && Index != 51) return;
  if (refusedWhileCommandRuns()) return;
  switch (Index) {
    // Restores store n into the accumulator (store 0). On an error it returns before the status
    // text and the display, so RMShown keeps its old value.
    case 41:
      DIPBasCopyStore(n, 0);
      if (FIXErrCode != 0) return;
      status("Bildspeicher RM" + nn(n) + ": in Akkumulator zurückgespeichert");
      showInfo(0);
      showStore(0);
      RMShown = 0;
      return;
    // Store 8 takes the secondary operand and store 9 the tertiary one; the status text is written
    // only when the copy succeeded.
    case 42:
      DIPBasCopyStore(n, 8);
      if (FIXErrCode == 0) status("Sekundäroperand mit Bildspeicher RM" + nn(n) + ": geladen");
      return;
    case 43:
      DIPBasCopyStore(n, 9);
      if (FIXErrCode == 0) status("Tertiäroperand mit Bildspeicher RM" + nn(n) + ": geladen");
      return;
    // Swaps with the accumulator. There is no error check here: the accumulator's information and
    // picture are shown again in any case.
    case 49:
      DIPBasSwapStores(n, 0);
      showInfo(0);
      showStore(0);
      RMShown = 0;
      return;
    // Marks the store free (an occupied store holds -1).
    case 51:
      RMOccupied[static_cast<size_t>(n)] = 0;
      // The accumulator keeps its array; the others give their memory back.
      // Header and name stay.
      if (n != 0) RMMat[static_cast<size_t>(n)].shrink(0);
      // An empty store 4 is no undo copy any more.
      if (n == 4) GLBUndoValid = 0;
      if (FIXErrCode == 0) status("Bildspeicher RM" + nn(n) + ": gelöscht, zurückgesetzt und freigegeben");
      return;
    default: return;
  }
}

// The body of mnuRegisterU, whose entries 100..131 name the target store as Index - 100. For
// example, Index 105 copies the selected store into store 5.
void storePopupDirect(int16_t Index) {
  FIXErrCode = 0;
  if (refusedWhileCommandRuns()) return;
  DIPBasCopyStore(RMSelected, Index - 100);
}

}  // namespace

// Binds the two popup bodies. The popup calls them through HFMenuBodyOf, so HFStorePopupInstall
// must run before the popup is used.
void HFStorePopupInstall() {
  HFMenuBodyOf(HFMenuBody::mnuRegister).indexed = [](int16_t& Index) { storePopupCommand(Index); };
  HFMenuBodyOf(HFMenuBody::mnuRegisterU).indexed = [](int16_t& Index) { storePopupDirect(Index); };
}

// Worked example for a 202 x 102 box and the point (11, 21): cx = 10 and cy = 20, cw = 200 and ch
// = 100, scaleTop = -100, so the result is (10, -80). Y thus runs from -(h - 2) at the top edge up
// to 0 at the bottom edge. A box under 32 pixels in either direction returns only the
// border-corrected pixels.
HFPicturePoint HFPictureScalePoint(int w, int h, double px, double py) {
  // The scale covers the inside of the 1-pixel border.
  const double cx = px - 1, cy = py - 1;
  if (w < 32 || h < 32) return {static_cast<float>(cx), static_cast<float>(cy)};
  const int cw = std::max(w - 2, 1), ch = std::max(h - 2, 1);
  // Since w and h are at least 32 here, only the upper clamp can act. Above 32000 inner pixels,
  // the scale becomes smaller than the pixel count.
  const double scaleWidth = std::clamp(w - 2, 4, 32000), scaleHeight = std::clamp(h - 2, 4, 32000);
  const double scaleTop = -(h - 2);
  return {static_cast<float>(cx * scaleWidth / cw), static_cast<float>(scaleTop + cy * scaleHeight / ch)};
}

// ---- store buttons ---------------------------------------------------------------------------

void HF::mnuRegisterHauptPrepare(int Index) {
  if (Index < 0 || Index >= RMStoreCount) return;
  auto caption = [this](int i, const std::string& c) { HFMenuSetCaption(*this, "mnuRegister", i, c); };
  auto enable = [this](int i, bool on) { HFMenuSetEnabled(*this, "mnuRegister", i, on); };
  caption(11, "RM" + nn(Index) + ":" + " anzeigen");
  caption(42, "... in Sekundäroperand schreiben");
  caption(43, "... in Tertiäroperand schreiben");
  caption(49, "... mit Akkumulator tauschen");
  caption(51, "... freigeben");
  caption(61, "... direkt");

  // The commands need an occupied store. The unlock pair 21/22 and the direct targets follow only
  // RMCommandsEnabled.
  const bool occupied = RMOccupied[static_cast<size_t>(Index)] == -1;
  for (int i : {11, 41, 42, 43, 49, 51, 61}) enable(i, occupied);
  // The accumulator cannot be restored into itself, swapped with itself or freed. Likewise, stores
  // 8 and 9 cannot be written into themselves.
  if (Index == 0)
    for (int i : {41, 49, 51}) enable(i, false);
  if (Index == 8) enable(42, false);
  if (Index == 9) enable(43, false);
  const bool unlocked = RMCommandsEnabled != 0;
  enable(21, !unlocked);
  enable(22, unlocked);
  // While the commands are locked, only showing the store (11) and unlocking (21) stay available.
  if (!unlocked)
    for (int i : {41, 42, 43, 49, 51, 61}) enable(i, false);
  for (int i = 100; i <= 131; ++i) HFMenuSetEnabled(*this, "mnuRegisterU", i, unlocked);
  // The selected store's own direct entry stays disabled, so a store is never copied onto itself.
  if (unlocked) HFMenuSetEnabled(*this, "mnuRegisterU", Index + 100, false);
}

// RMSelected is set before any command runs, because the popup bodies read it. A left click shows
// the store through the popup's command 11, and only if the store is occupied. A right click
// prepares the popup and opens it. Timer1_Timer then runs once, whether a command was chosen or
// none. Other button values do nothing.
void HF::ShowReg_MouseUp(int Index, int Button, int /*Shift*/, float /*X*/, float /*Y*/) {
  if (Index < 0 || Index >= RMStoreCount) return;
  if (Button == 1) {
    RMSelected = Index;
    if (RMOccupied[static_cast<size_t>(Index)] == -1) mnuRegister_Click(11);
  } else if (Button == 2) {
    RMSelected = Index;
    mnuRegisterHauptPrepare(Index);
    if (QMenu* popup = HFMenuPopup(*this, "mnuRegisterHaupt")) {
      if (ShowPopup) ShowPopup(popup);
      else popup->exec(QCursor::pos());
    }
    Timer1_Timer();
  }
}

// ---- picture mouse ---------------------------------------------------------------------------

namespace {

// Passes one event on unless one is still being handled (then it is dropped),
// and frees the guard on every way out.
template <class F>
void forwardPictureEvent(F&& f) {
  // GLBPictureBusy acts as a re-entry guard. An event that arrives while another is being handled
  // is dropped, not queued. The guard object resets the flag even when f throws.
  if (GLBPictureBusy != 0) return;
  GLBPictureBusy = -1;
  struct Release {
    ~Release() { GLBPictureBusy = 0; }
  } release;
  f();
}

}  // namespace

// Each picture handler calls its SUBHfm hook only when one is set; without a hook, the event is
// taken and ignored.
void HF::Picture1_MouseMove(int Button, int Shift, float X, float Y) {
  forwardPictureEvent([&] {
    if (SUBHfm.MouseMove) SUBHfm.MouseMove(static_cast<int16_t>(Button), static_cast<int16_t>(Shift), X, Y);
  });
}
void HF::Picture1_MouseDown(int Button, int Shift, float X, float Y) {
  forwardPictureEvent([&] {
    if (SUBHfm.MouseDown) SUBHfm.MouseDown(static_cast<int16_t>(Button), static_cast<int16_t>(Shift), X, Y);
  });
}
void HF::Picture1_MouseUp(int Button, int Shift, float X, float Y) {
  forwardPictureEvent([&] {
    if (SUBHfm.MouseUp) SUBHfm.MouseUp(static_cast<int16_t>(Button), static_cast<int16_t>(Shift), X, Y);
  });
}
void HF::Picture1_DblClick() {
  forwardPictureEvent([&] {
    if (SUBHfm.DblClick) SUBHfm.DblClick();
  });
}

// ---- window-system events --------------------------------------------------------------------

bool HF::mouseEvent(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
      t != QEvent::MouseButtonDblClick)
    return false;
  auto* m = static_cast<QMouseEvent*>(e);
  // Button: the one that changed; for a move the ones held.
  int button = 0;
  // For a press or release, Qt's button() is the single button that changed; for a move, buttons()
  // gives all held buttons, so a move can carry several bits.
  const Qt::MouseButtons held = t == QEvent::MouseMove ? m->buttons() : Qt::MouseButtons(m->button());
  // Button bits: 1 left, 2 right, 4 middle. Shift bits: 1 Shift, 2 Control, 4 Alt.
  if (held & Qt::LeftButton) button |= 1;
  if (held & Qt::RightButton) button |= 2;
  if (held & Qt::MiddleButton) button |= 4;
  int shift = 0;
  if (m->modifiers() & Qt::ShiftModifier) shift |= 1;
  if (m->modifiers() & Qt::ControlModifier) shift |= 2;
  if (m->modifiers() & Qt::AltModifier) shift |= 4;

  // The picture's mouse events are consumed (true is returned), so the box itself never receives
  // them.
  if (watched == Picture1) {
    const HFPicturePoint p = HFPictureScalePoint(Picture1->width(), Picture1->height(), m->position().x(),
                                                 m->position().y());
    switch (t) {
      case QEvent::MouseMove: Picture1_MouseMove(button, shift, p.X, p.Y); break;
      case QEvent::MouseButtonPress: Picture1_MouseDown(button, shift, p.X, p.Y); break;
      case QEvent::MouseButtonRelease: Picture1_MouseUp(button, shift, p.X, p.Y); break;
      // Only a double-click can reach the default, because other types returned at the top.
      default: Picture1_DblClick(); break;
    }
    return true;
  }
  // Store buttons react only to a release. One pixel is counted as 15 twips.
  if (t == QEvent::MouseButtonRelease) {
    for (int i = 0; i < RMStoreCount; ++i) {
      if (watched == ShowReg[static_cast<size_t>(i)]) {
        // Twips, as the store buttons' scale is.
        ShowReg_MouseUp(i, button, shift, static_cast<float>(m->position().x() * 15),
                        static_cast<float>(m->position().y() * 15));
        return false;  // the button still sees its release
      }
    }
  }
  return false;
}
