// The store buttons, the store popup's preparation and commands, and the
// picture's mouse forwarding.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "HF_fixture.h"
#include "core/HFPICMOUSE.h"
#include "core/QMSQUEEZ.h"
#include "menus/HF_menus.h"

namespace {

// Each test starts the main window with stores 1 up to RMStoreCount - 1 free and emptied, the
// popup's store commands locked, no command running and no error code. Store 0, the accumulator,
// keeps its start-up image, which later tests read and compare against.
class StorePopup : public HFTest {
 protected:
  void SetUp() override {
    HFTest::SetUp();
    start();
    for (int k = 1; k < RMStoreCount; ++k) {
      RMOccupied[static_cast<size_t>(k)] = 0;
      RMMat[static_cast<size_t>(k)].shrink(0);
    }
    RMCommandsEnabled = 0;
    GLBProcessFlag = 0;
    FIXErrCode = 0;
  }
  // Undoes everything a test may set: the popup hook, all picture mouse hooks, the picture guard,
  // the running-command flag and the lock. A later test then starts with no hook and no leftover
  // flag.
  void TearDown() override {
    HF::ShowPopup = nullptr;
    SUBHfm = SUBHfmHooks{};
    GLBPictureBusy = 0;
    GLBProcessFlag = 0;
    RMCommandsEnabled = 0;
    HFTest::TearDown();
  }
  // Store k holds an X x Y one-band image of value v, named name.
  static void fill(int k, int32_t X, int32_t Y, float v, const std::string& name) {
    const size_t s = static_cast<size_t>(k);
    uint8_t one = 1;
    // The header describes an X by Y image with a single band; the pixels come from the next line.
    FIXHdrInit(RMHeader[s], X, Y, one, 1, "FIXPOINT");
    // Every pixel of the one band gets v. Positions count from 1, as the tests' reads at (1,1,1)
    // and (4,3,1) of a 4 x 3 image show.
    RMMat[s].redimImage(X, Y, 1, v);
    // -1 marks a store as occupied; freeing sets it back to 0, as the tests below expect.
    RMOccupied[s] = -1;
    RMFileName[s] = name;
  }
  // Indices from 100 up belong to the direct submenu "mnuRegisterU" and the rest to the store
  // popup. So item(117) is the direct item for store 17, and item(41) is a popup item.
  QAction* item(int i) { return HFMenuItem(*w, i >= 100 ? "mnuRegisterU" : "mnuRegister", i); }
  bool enabled(int i) { return item(i)->isEnabled(); }
  std::string caption(int i) { return item(i)->text().toStdString(); }
  std::string status() { return w->Text2().text(); }
};

TEST_F(StorePopup, PrepareSetsCaptionsAndEnabledStates) {
  fill(5, 4, 3, 1, "/tmp/fuenf.fix");
  fill(8, 4, 3, 2, "/tmp/acht.fix");
  struct Case {
    const char* what;
    int store;
    bool unlocked;
    std::vector<int> on;  // enabled among 11, 21, 22, 41, 42, 43, 49, 51, 61
    int directOff;        // the one submenu item disabled when unlocked (-1: all follow the lock)
  };
  // In each case store 8 is the secondary operand and store 9 the tertiary, as the copy test
  // shows. So for store 8 item 42 is off. For the accumulator 41 and 49 are off, since it would
  // write or swap with itself. A free store offers only the lock toggle, and a locked occupied one
  // adds 11, showing.
  const Case cases[] = {
      {"accumulator, unlocked", 0, true, {11, 22, 42, 43, 61}, 100},
      {"store 8, unlocked", 8, true, {11, 22, 41, 43, 49, 51, 61}, 108},
      {"store 5, unlocked", 5, true, {11, 22, 41, 42, 43, 49, 51, 61}, 105},
      {"store 5, locked", 5, false, {11, 21}, -1},
      {"free store 6, unlocked", 6, true, {22}, 106},
      {"free store 6, locked", 6, false, {21}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RMCommandsEnabled = c.unlocked ? -1 : 0;
    w->mnuRegisterHauptPrepare(c.store);
    for (int i : {11, 21, 22, 41, 42, 43, 49, 51, 61})
      EXPECT_EQ(enabled(i), std::find(c.on.begin(), c.on.end(), i) != c.on.end()) << i;
    // Items 100..131 stand for stores 0..31. When unlocked, all are on except the one for the
    // selected store itself: store 5 turns off 105. When locked, all are off.
    for (int i = 100; i <= 131; ++i) EXPECT_EQ(enabled(i), c.unlocked && i != c.directOff) << i;
  }
  // Captions are compared character for character, so the trailing blank of 128 and 129, absent in
  // 130, is part of what is checked.
  w->mnuRegisterHauptPrepare(5);
  EXPECT_EQ(caption(11), "RM05: anzeigen");
  EXPECT_EQ(caption(41), "In Akkumulator schreiben");
  EXPECT_EQ(caption(42), "... in Sekundäroperand schreiben");
  EXPECT_EQ(caption(43), "... in Tertiäroperand schreiben");
  EXPECT_EQ(caption(49), "... mit Akkumulator tauschen");
  EXPECT_EQ(caption(51), "... freigeben");
  EXPECT_EQ(caption(61), "... direkt");
  EXPECT_EQ(caption(128), "In RM28: schreiben ");
  EXPECT_EQ(caption(129), "In RM29: schreiben ");
  EXPECT_EQ(caption(130), "In RM30: schreiben");
}

TEST_F(StorePopup, LeftClickShowsAnOccupiedStoreOnly) {
  fill(5, 4, 3, 1, "/tmp/fuenf.fix");
  // The arguments are: store index, button 1 (left), no shift key, and the click position.
  w->ShowReg_MouseUp(5, 1, 0, 10, 10);
  EXPECT_EQ(RMSelected, 5);
  EXPECT_EQ(RMShown, 5);
  EXPECT_EQ(status(), "Bildspeicher RM05: wird angezeigt. - Achtung: Bearbeitet wird dessenungeachtet immer der "
                      "Akkumulator!");
  w->Text2().setText("vorher");
  // A click on a free store still selects it, but it neither shows the store nor writes a status
  // text.
  w->ShowReg_MouseUp(6, 1, 0, 10, 10);  // free
  EXPECT_EQ(RMSelected, 6);
  EXPECT_EQ(RMShown, 5);
  EXPECT_EQ(status(), "vorher");
  // Out of range and other buttons: nothing.
  for (int i : {-1, 32, 1000}) w->ShowReg_MouseUp(i, 1, 0, 0, 0);
  w->ShowReg_MouseUp(5, 4, 0, 0, 0);
  EXPECT_EQ(RMSelected, 6);
}

TEST_F(StorePopup, RightClickPreparesShowsAndRefreshesButtons) {
  fill(5, 4, 3, 1, "/tmp/fuenf.fix");
  RMCommandsEnabled = -1;
  // The popup hook is a lambda without captures, so it reaches the window through this static.
  static HF* self;
  self = w.get();
  // The user chooses "... freigeben" in the popup.
  HF::ShowPopup = [](QMenu* menu) {
    EXPECT_EQ(menu, HFMenuPopup(*self, "mnuRegisterHaupt"));
    EXPECT_TRUE(HFMenuItem(*self, "mnuRegister", 51)->isEnabled());
    HFMenuItem(*self, "mnuRegister", 51)->trigger();
  };
  EXPECT_TRUE(w->ShowRegShowsOccupied(5));
  // Button 2 prepares the popup for store 5, then shows it through the hook, where the user
  // chooses item 51.
  w->ShowReg_MouseUp(5, 2, 0, 0, 0);
  EXPECT_EQ(RMSelected, 5);
  EXPECT_EQ(RMOccupied[5], 0);
  // Within the same click the store buttons were redrawn, so store 5 no longer shows as occupied.
  EXPECT_FALSE(w->ShowRegShowsOccupied(5));  // the buttons were refreshed at once
  EXPECT_EQ(status(), "Bildspeicher RM05: gelöscht, zurückgesetzt und freigegeben");
  // Freed store 5 keeps its header and name; a left click now does nothing.
  EXPECT_EQ(RMHeader[5].ImgXXXX.lo, 4);
  EXPECT_EQ(RMFileName[5], "/tmp/fuenf.fix");
  // Freeing cuts the data down to one element, not the 12 of the 4 x 3 image, while the header and
  // file name stay.
  EXPECT_EQ(RMMat[5].size(), 1);
  RMShown = 0;
  w->ShowReg_MouseUp(5, 1, 0, 0, 0);
  EXPECT_EQ(RMShown, 0);
}

TEST_F(StorePopup, CommandsCopySwapFreeWithTheirTexts) {
  fill(5, 4, 3, 7, "/tmp/fuenf.fix");
  RMSelected = 5;
  // Item 21 unlocks the store commands (RMCommandsEnabled -1); item 22 at the end locks them
  // again.
  mnuRegister_Click(21);
  EXPECT_EQ(RMCommandsEnabled, -1);
  EXPECT_EQ(status(), "Registerlesen/-schreiben per Popup-Menü aktiviert");

  // Item 42 copies the selected store into store 8, and item 43 into store 9. The corners (1,1)
  // and (4,3) check that the whole 4 x 3 image arrived.
  mnuRegister_Click(42);
  EXPECT_EQ(status(), "Sekundäroperand mit Bildspeicher RM05: geladen");
  EXPECT_EQ(RMOccupied[8], -1);
  EXPECT_FLOAT_EQ(RMMat[8].at(1, 1, 1), 7);
  mnuRegister_Click(43);
  EXPECT_EQ(status(), "Tertiäroperand mit Bildspeicher RM05: geladen");
  EXPECT_FLOAT_EQ(RMMat[9].at(4, 3, 1), 7);

  RMShown = 5;
  // Writing into the accumulator switches the display back to store 0, so RMShown becomes 0.
  mnuRegister_Click(41);
  EXPECT_EQ(status(), "Bildspeicher RM05: in Akkumulator zurückgespeichert");
  EXPECT_EQ(RMShown, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);
  EXPECT_FLOAT_EQ(RMMat[0].at(2, 2, 1), 7);

  fill(6, 2, 2, 3, "/tmp/sechs.fix");
  RMSelected = 6;
  RMShown = 6;
  // Item 49 swaps store 6 and the accumulator. The accumulator gets store 6's 3, and store 6 gets
  // the 7 that item 41 had just written there.
  mnuRegister_Click(49);
  EXPECT_EQ(RMShown, 0);
  EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 1), 3);
  EXPECT_FLOAT_EQ(RMMat[6].at(1, 1, 1), 7);

  // "Direkt": a copy; only the store operation's own text.
  RMSelected = 5;
  // Item 117 copies the selected store 5 into store 17 and marks 17 occupied.
  mnuRegisterU_Click(117);
  EXPECT_EQ(RMOccupied[17], -1);
  EXPECT_FLOAT_EQ(RMMat[17].at(1, 1, 1), 7);
  EXPECT_EQ(status(), "Bildspeicher 5 nach 17 kopiert: Fertig.");
  // Onto itself or out of range: nothing.
  mnuRegisterU_Click(105);
  mnuRegisterU_Click(132);
  mnuRegisterU_Click(99);
  EXPECT_EQ(FIXErrCode, 0);

  mnuRegister_Click(22);
  EXPECT_EQ(RMCommandsEnabled, 0);
  EXPECT_EQ(status(), "Registerlesen/-schreiben per Popup-Menü deaktiviert");
}

TEST_F(StorePopup, FailedCopyWritesNoSuccessAndDoesNotRedisplay) {
  // The copies 41, 42 and 43 from a free store each fail with code 57. Each writes no success text
  // and leaves the shown store at 3.
  RMSelected = 7;  // free: the copy refuses with 57
  RMShown = 3;
  for (int i : {41, 42, 43}) {
    SCOPED_TRACE(i);
    mnuRegister_Click(i);
    EXPECT_EQ(FIXErrCode, 57);
    EXPECT_EQ(status().find("geladen"), std::string::npos);
    EXPECT_EQ(status().find("zurückgespeichert"), std::string::npos);
    EXPECT_EQ(RMShown, 3);
  }
}

TEST_F(StorePopup, FreeingStoreFourEndsTheUndoCopyAndStoreZeroKeepsItsArray) {
  fill(4, 3, 3, 1, "/tmp/undo.fix");
  // -1 marks the undo copy as valid.
  GLBUndoValid = -1;
  RMSelected = 4;
  // Freeing store 4 also clears GLBUndoValid, so the image information no longer reports that undo
  // is possible.
  mnuRegister_Click(51);
  EXPECT_EQ(RMOccupied[4], 0);
  EXPECT_EQ(GLBUndoValid, 0);
  int32_t zero = 0;
  w->PICShoImageInfo(zero);
  EXPECT_NE(w->LabRestorable->text().toStdString(), "Rückgängig möglich.");

  // Unlike store 5 in the right-click test, freeing store 0 marks it free but keeps its array at
  // full size.
  const int64_t before = RMMat[0].size();
  RMSelected = 0;
  mnuRegister_Click(51);
  EXPECT_EQ(RMOccupied[0], 0);
  EXPECT_EQ(RMMat[0].size(), before);
}

TEST_F(StorePopup, StoreOperationsRefusedWhileACommandRuns) {
  fill(5, 4, 3, 7, "/tmp/fuenf.fix");
  fill(8, 2, 2, 1, "/tmp/acht.fix");
  RMSelected = 5;
  // -1 means a command is running. Each store operation below must then be refused with the same
  // text, and no store must change.
  GLBProcessFlag = -1;
  const float acc = RMMat[0].at(1, 1, 1);
  for (int i : {41, 42, 43, 49, 51, 117}) {
    SCOPED_TRACE(i);
    w->Text2().setText("");
    // Indices from 100 up go to the direct submenu's handler, the others to the popup's.
    if (i >= 100) mnuRegisterU_Click(static_cast<int16_t>(i));
    else mnuRegister_Click(static_cast<int16_t>(i));
    EXPECT_EQ(status(), "Registeroperation während eines laufenden Befehls nicht möglich.");
  }
  EXPECT_EQ(RMOccupied[5], -1);
  EXPECT_EQ(RMOccupied[17], 0);
  EXPECT_EQ(RMHeader[8].ImgXXXX.lo, 2);
  EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 1), acc);
  // Showing and locking stay possible.
  mnuRegister_Click(11);
  EXPECT_EQ(RMShown, 5);
}

// ---- picture mouse ----------------------------------------------------------------------------

struct MouseCall {
  std::string what;
  int button, shift;
  float x, y;
};
// The mouse hooks are lambdas without captures, so they record into this global.
std::vector<MouseCall> g_mouse;

TEST_F(StorePopup, PictureEventsPassUnchangedAndAreDroppedWhileBusy) {
  g_mouse.clear();
  // Without hooks nothing happens, and the guard is free again.
  w->Picture1_MouseMove(1, 0, 3, -4);
  w->Picture1_DblClick();
  EXPECT_EQ(GLBPictureBusy, 0);

  static HF* self;
  self = w.get();
  // During its own call the move hook sees the guard at -1. It then sends a MouseUp, which must be
  // dropped: g_mouse ends with 4 records, not 5.
  SUBHfm.MouseMove = [](int16_t b, int16_t s, float x, float y) {
    g_mouse.push_back({"move", b, s, x, y});
    EXPECT_EQ(GLBPictureBusy, -1);
    // An event that arrives while this one is handled is dropped.
    self->Picture1_MouseUp(1, 0, 0, 0);
  };
  SUBHfm.MouseDown = [](int16_t b, int16_t s, float x, float y) { g_mouse.push_back({"down", b, s, x, y}); };
  SUBHfm.MouseUp = [](int16_t b, int16_t s, float x, float y) { g_mouse.push_back({"up", b, s, x, y}); };
  SUBHfm.DblClick = [] { g_mouse.push_back({"dbl", 0, 0, 0, 0}); };
  w->Picture1_MouseMove(2, 3, 10.5f, -20.25f);
  w->Picture1_MouseDown(1, 1, 1, -1);
  w->Picture1_MouseUp(4, 2, 7, -8);
  w->Picture1_DblClick();
  ASSERT_EQ(g_mouse.size(), 4u);
  EXPECT_EQ(g_mouse[0].what, "move");
  EXPECT_EQ(g_mouse[0].button, 2);
  EXPECT_EQ(g_mouse[0].shift, 3);
  EXPECT_FLOAT_EQ(g_mouse[0].x, 10.5f);
  EXPECT_FLOAT_EQ(g_mouse[0].y, -20.25f);
  EXPECT_EQ(g_mouse[1].what, "down");
  EXPECT_EQ(g_mouse[2].what, "up");
  EXPECT_EQ(g_mouse[2].button, 4);
  EXPECT_EQ(g_mouse[3].what, "dbl");
  EXPECT_EQ(GLBPictureBusy, 0);

  // Busy from outside: dropped, and the flag is left as it was.
  GLBPictureBusy = -1;
  w->Picture1_MouseDown(1, 0, 0, 0);
  EXPECT_EQ(g_mouse.size(), 4u);
  GLBPictureBusy = 0;

  // A fault in the drawing tools still frees the guard.
  SUBHfm.MouseDown = [](int16_t, int16_t, float, float) { throw std::runtime_error("Fehler"); };
  // The exception reaches the caller, yet the guard is back at 0.
  EXPECT_THROW(w->Picture1_MouseDown(1, 0, 0, 0), std::runtime_error);
  EXPECT_EQ(GLBPictureBusy, 0);
}

TEST_F(StorePopup, WindowMouseEventsArriveInTheDrawingScale) {
  g_mouse.clear();
  SUBHfm.MouseDown = [](int16_t b, int16_t s, float x, float y) { g_mouse.push_back({"down", b, s, x, y}); };
  // For a 202 x 102 picture, x = px - 1 and y = py - 101, so y runs from -100 at the top to 0 at
  // the bottom. The shift key maps to 1, Ctrl to 2, the left button to 1 and the right button to
  // 2.
  w->Picture1->resize(202, 102);
  QTest::mousePress(w->Picture1, Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 1));
  QTest::mousePress(w->Picture1, Qt::RightButton, Qt::ControlModifier, QPoint(201, 101));
  ASSERT_EQ(g_mouse.size(), 2u);
  EXPECT_EQ(g_mouse[0].button, 1);
  EXPECT_EQ(g_mouse[0].shift, 1);
  EXPECT_FLOAT_EQ(g_mouse[0].x, 0);
  EXPECT_FLOAT_EQ(g_mouse[0].y, -100);  // top of the view
  EXPECT_EQ(g_mouse[1].button, 2);
  EXPECT_EQ(g_mouse[1].shift, 2);
  EXPECT_FLOAT_EQ(g_mouse[1].x, 200);
  EXPECT_FLOAT_EQ(g_mouse[1].y, 0);  // bottom
}

// In the large box y = py - (h - 1): for 514 x 386, (257,193) gives (256,-192). In the small boxes
// (31 wide, or 20 high) both coordinates only drop by one, (5,6) to (4,5), with y growing
// downward.
TEST(PictureScale, UserScaleAndPixelsForTinyBoxes) {
  const struct {
    int w, h;
    double px, py;
    float x, y;
  } cases[] = {
      {514, 386, 1, 1, 0, -384},      // top-left inside the border
      {514, 386, 513, 385, 512, 0},   // bottom-right
      {514, 386, 257, 193, 256, -192},
      {31, 100, 5, 6, 4, 5},          // narrower than 32 pixels: pixel scale
      {100, 20, 5, 6, 4, 5},
  };
  for (const auto& c : cases) {
    const HFPicturePoint p = HFPictureScalePoint(c.w, c.h, c.px, c.py);
    EXPECT_FLOAT_EQ(p.X, c.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.Y, c.y) << c.w << "x" << c.h;
  }
}

}  // namespace
