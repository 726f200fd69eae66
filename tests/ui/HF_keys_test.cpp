// The main window's keys: the Z-interrupt, the zoom and scroll keys, the zoom
// bar and the 1:1 button; and the keys of its menus, which are the menus' own.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

#include "core/QPDIPBAS_stores.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "tests/ui/HF_fixture.h"

namespace {

using namespace platform;

const char* const kQuestion =
    "Der Z-Interrupt ist die Notbremse von Quorel.\r\n\r\n"
    "Der Z-Interrupt weist alle Prozesse an, ihre Arbeit so schnell\r\n"
    "wie möglich und ohne Rücksicht auf Datenverluste zu beenden.\r\n\r\n"
    "Notbremse ziehen?\r\n";

class HFKeys : public HFTest {
 protected:
  void SetUp() override {
    HFTest::SetUp();
    start();
    FIXAbortSignal = 0;
    MATAbortSignal = 0;
    h->clearRecords();
    QObject::connect(w->Text1Box, &QLineEdit::textChanged, [this](const QString& t) { renders += t == "DONE"; });
  }
  void TearDown() override {
    MATAbortSignal = 0;
    HFTest::TearDown();
  }
  // Store 0 becomes a larger mono image, shown (with bars in the 716 x 604 area).
  void bigImage(int32_t X, int32_t Y) {
    uint8_t nob = 1;
    FIXHdrInit(RMHeader[0], X, Y, nob, 1, "FIXPOINT");
    RMMat[0].redimImage(X, Y, 1);
    int32_t s = 0;
    w->PICShoStore(s);
    renders = 0;
  }
  int renders = 0;
};

TEST_F(HFKeys, InterruptKeysAskAndNeinChangesNothing) {
  struct Case {
    int key, shift;
    bool asks;
  } cases[] = {
      {kVkEscape, 0, true}, {kVkEscape, 1, true}, {kVkEscape, 2, true}, {kVkEscape, 7, true},
      {'A', 2, true},       {'U', 2, true},       {'Z', 2, true},       {122, 2, true},
      {97, 2, true},        {117, 2, true},       {'Z', 3, false},      {'Z', 0, false},
      {'Z', 6, false},      {'B', 2, false},      {122, 0, false},
  };
  for (const Case& c : cases) {
    h->clearRecords();
    w->SetCaption("Quorel");
    if (c.asks) h->answerBox("Z-Interrupt", kIdNo);
    int code = c.key;
    w->Form_KeyDown(code, c.shift);
    EXPECT_EQ(code, c.key) << c.key << "/" << c.shift;
    EXPECT_EQ(FIXAbortSignal, 0);
    ASSERT_EQ(h->boxes().size(), c.asks ? 1u : 0u) << c.key << "/" << c.shift;
    if (!c.asks) continue;
    const headless::BoxRecord& b = h->boxes()[0];
    EXPECT_EQ(b.title, "Z-Interrupt");
    EXPECT_EQ(b.prompt, kQuestion);
    EXPECT_EQ(b.buttons, kMbYesNoCancel);
    EXPECT_EQ(b.defaultButton, 2);
    EXPECT_EQ(w->Caption(), "QUOREL: Z-Interrupt ...");
  }
}

TEST_F(HFKeys, JaAbortsTheRunningLoopWithCode90) {
  h->answerBox("Z-Interrupt", kIdYes);
  // The key arrives while the loop lets events run.
  int consumed = -1;
  h->onDoEvents(2, [this, &consumed] {
    int code = kVkEscape;
    w->Form_KeyDown(code, 0);
    consumed = code;
  });
  int32_t row = 0;
  int16_t rc = 0;
  for (; row < 10000 && rc == 0; ++row) rc = DIPBasProgress(row, "Schleife");
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(MATAbortSignal, -1);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_LT(row, 100);
}

TEST_F(HFKeys, OneKeyPressAsksOnceEvenWhenTheBoxIgnoresIt) {
  // A line edit ignores Esc, so the event travels on to the window.
  h->answerBox("Z-Interrupt", kIdNo);
  QTest::keyClick(w->Text2Box, Qt::Key_Escape);
  EXPECT_EQ(h->boxes().size(), 1u);
  h->answerBox("Z-Interrupt", kIdNo);
  QTest::keyClick(w->Text2Box, Qt::Key_Escape);
  EXPECT_EQ(h->boxes().size(), 2u);
  EXPECT_TRUE(h->failures().empty());
}

uint8_t g_scriptAnswer = 0;
bool g_haltSet = false;

TEST_F(HFKeys, ScriptMachineDecidesWhileAScriptRuns) {
  HFScript.active = [] { return true; };
  HFScript.safetyQuestion = [](bool haltAllowed) {
    EXPECT_TRUE(haltAllowed);
    return g_scriptAnswer;
  };
  HFScript.setHaltSignal = [] { g_haltSet = true; };
  struct Case {
    uint8_t answer;
    bool consumed, halt, abort;
    const char* text;
    const char* caption;
  } cases[] = {
      {0, false, false, false, "", "QUOREL: Z-Interrupt ..."},
      {1, true, true, false, "Haltsignal gesetzt", "QUOREL - Halt!"},
      {2, true, false, true, "Abbruchsignal gesetzt", "QUOREL - Abort!"},
  };
  for (const Case& c : cases) {
    g_scriptAnswer = c.answer;
    g_haltSet = false;
    FIXAbortSignal = MATAbortSignal = 0;
    w->Text2().setText("");
    h->answerBox("Z-Interrupt", kIdYes);
    int code = 'Z';
    w->Form_KeyDown(code, 2);
    EXPECT_EQ(code == 0, c.consumed) << int(c.answer);
    EXPECT_EQ(g_haltSet, c.halt);
    EXPECT_EQ(FIXAbortSignal == -1 && MATAbortSignal == -1, c.abort);
    EXPECT_EQ(w->Text2().text(), c.text);
    EXPECT_EQ(w->Caption(), c.caption);
  }
}

TEST_F(HFKeys, CtrlPlusAndMinusStepTheZoomBar) {
  bigImage(100, 100);  // small enough for every zoom
  struct Case {
    int from, key, to;
  } cases[] = {{0, kVkOemPlus, 1}, {12, kVkOemPlus, 12}, {0, kVkOemMinus, -1}, {-12, kVkOemMinus, -12}};
  for (const Case& c : cases) {
    w->ScaleScroll1->setValue(c.from);
    int code = c.key;
    w->Form_KeyDown(code, 2);
    EXPECT_EQ(code, c.key);  // not consumed
    EXPECT_EQ(w->ScaleScroll1->value(), c.to);
    EXPECT_EQ(PICZoom, GLBZoomTable(c.to));
  }
  w->ScaleScroll1->setValue(0);
  int code = kVkOemPlus;
  w->Form_KeyDown(code, 3);  // Ctrl+Shift: no zoom
  EXPECT_EQ(w->ScaleScroll1->value(), 0);
  EXPECT_EQ(w->ScaleText->text().toStdString(), "100,00%");
}

TEST_F(HFKeys, ScrollKeysMoveClampAndRedisplayOnce) {
  bigImage(2000, 1500);
  ASSERT_GT(PICHScrollMax, 400);
  ASSERT_GT(PICVScrollMax, 400);
  const int32_t hMax = PICHScrollMax, vMax = PICVScrollMax;
  struct Step {
    int key;
    int32_t x, y;  // expected scroll position afterwards
  } steps[] = {
      {kVkEnd, 0, 0},       {kVkRight, 160, 0},  {kVkUp, 160, 160},   {kVkLeft, 0, 160},    {kVkLeft, 0, 160},
      {kVkDown, 0, 0},      {kVkDown, 0, 0},     {kVkHome, 0, vMax},  {kVkPrior, hMax, vMax}, {kVkRight, hMax, vMax},
      {kVkNext, hMax, 0},
  };
  for (const Step& s : steps) {
    renders = 0;
    int code = s.key;
    w->Form_KeyDown(code, 0);
    EXPECT_EQ(code, 0) << s.key;
    EXPECT_EQ(PICScrollX, s.x) << s.key;
    EXPECT_EQ(PICScrollY, s.y) << s.key;
    EXPECT_EQ(w->HScroll1->value(), s.x);
    EXPECT_EQ(w->VScroll1->value(), PICScrollRangeY - s.y);
    EXPECT_EQ(renders, 1) << s.key;
  }
}

TEST_F(HFKeys, ScrollKeysNeverReachATextBox) {
  bigImage(2000, 1500);
  w->Text2Box->setText("abcdef");
  w->Text2Box->setCursorPosition(2);
  QTest::keyClick(w->Text2Box, Qt::Key_Right);
  EXPECT_EQ(w->Text2Box->cursorPosition(), 2);
  EXPECT_EQ(PICScrollX, 160);
  EXPECT_EQ(renders, 1);
}

TEST_F(HFKeys, HomeOnAFittingImageRedisplaysOnce) {
  bigImage(100, 100);
  int code = kVkHome;
  w->Form_KeyDown(code, 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(PICScrollX, 0);
  EXPECT_EQ(PICScrollY, 0);
  EXPECT_EQ(renders, 1);
}

TEST_F(HFKeys, DraggingTheZoomBarShowsTextsAndRedrawsOnRelease) {
  bigImage(2000, 1500);
  const int32_t cx = PICCentreX, cy = PICCentreY;
  std::vector<std::string> texts;
  QObject::connect(w->ScaleText, &QLineEdit::textChanged, [&texts](const QString& t) { texts.push_back(t.toStdString()); });
  w->ScaleScroll1->setSliderDown(true);
  for (int v = 1; v <= 4; ++v) w->ScaleScroll1->setSliderPosition(v);
  EXPECT_EQ(texts, (std::vector<std::string>{"150,00%", "200,00%", "300,00%", "400,00%"}));
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(PICZoom, 4.0f);
  w->ScaleScroll1->setSliderDown(false);
  EXPECT_EQ(w->ScaleScroll1->value(), 4);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(PICRecentreFlag, 0);
  // Centred on the same image point (the row measure grows by 3 + 3 / zoom).
  EXPECT_NEAR(PICCentreX, cx + 3 - 3 / 4.0, 1);
  EXPECT_NEAR(PICCentreY, cy + 3 + 3 / 4.0, 1);
}

TEST_F(HFKeys, NormalansichtGoesBackToOneToOne) {
  w->ScaleScroll1->setValue(3);
  EXPECT_EQ(PICZoom, 3.0f);
  renders = 0;
  w->Normalansicht_Click();
  EXPECT_EQ(PICZoom, 1.0f);
  EXPECT_EQ(w->ScaleScroll1->value(), 0);
  EXPECT_EQ(w->ScaleText->text().toStdString(), "100,00%");
  EXPECT_EQ(renders, 2);  // the bar's change and the button's own redisplay
}

// The menus' keys, typed as a user types them: every key goes where the
// keyboard sends it (the open menu, else the control that has the focus),
// after a pause that lets the window show what the last key did.
class HFMenuKeys : public HFKeys {
 protected:
  void SetUp() override {
    HFKeys::SetUp();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
  static void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers, 30);
  }
  static QMenu* popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  // The menu of the bar that is open (or, with none open, highlighted).
  std::string barMenu() const {
    const QAction* a = w->menuBar()->activeAction();
    return a ? a->text().toStdString() : std::string();
  }
  // What a user sees at the moment: which menu, submenu and item.
  std::string sight() const {
    const QMenu* p = popup();
    const QAction* item = p ? p->activeAction() : nullptr;
    return barMenu() + " / " + (p ? p->title().toStdString() : "-") + " / " + (item ? item->text().toStdString() : "-");
  }
};

// The bar's menus as a user sees them, in order; "Globussegmente" has no
// access key, so the arrows are a keyboard user's only way there.
const std::vector<std::string> kBarMenus = {
    "&Datei",  "&Bildverwaltung", "&Arithmetik",  "&Radiometrie",   "&Filter", "&Geometrie", "Farb&e",
    "&Modell", "&Schummerung",    "Höhen&linien", "Globussegmente", "E&xtras", "&Hilfe",
};

TEST_F(HFMenuKeys, ArrowsWalkThroughEveryMenuOfTheBarAndWrapAround) {
  std::vector<std::string> shown;
  for (const QAction* a : w->menuBar()->actions())
    if (a->isVisible()) shown.push_back(a->text().toStdString());
  ASSERT_EQ(shown, kBarMenus);
  const int count = int(kBarMenus.size()), start = 1;  // "&Bildverwaltung"
  for (const int step : {1, -1}) {
    type(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(barMenu(), "&Bildverwaltung");
    ASSERT_NE(popup(), nullptr);
    const Qt::Key key = step > 0 ? Qt::Key_Right : Qt::Key_Left;
    std::vector<std::string> visited;
    for (int n = 1; n <= count; ++n) {
      const std::string from = barMenu();
      // → first walks a menu's own columns, or opens the submenu of the
      // highlighted item; each such press must show a change.
      for (int presses = 0; barMenu() == from; ++presses) {
        ASSERT_LT(presses, 8) << sight();
        const std::string before = sight();
        type(key);
        ASSERT_NE(sight(), before) << "the key did nothing";
        if (step < 0) {
          ASSERT_NE(barMenu(), from) << "← stayed in " << before;
        }
      }
      ASSERT_NE(popup(), nullptr) << barMenu();
      visited.push_back(barMenu());
    }
    std::vector<std::string> expected;
    for (int n = 1; n <= count; ++n) expected.push_back(kBarMenus[size_t((start + step * n + count) % count)]);
    EXPECT_EQ(visited, expected);
    type(Qt::Key_Escape);
    type(Qt::Key_Escape);
    EXPECT_EQ(popup(), nullptr);
  }
}

TEST_F(HFMenuKeys, RightOpensTheSubmenuOfTheItemAndLeftClosesIt) {
  struct Case {
    Qt::Key accessKey;
    int downs;  // ↓ presses to the submenu's header
    const char* menu;
    const char* submenu;
  } cases[] = {
      {Qt::Key_D, 0, "&Datei", "&Neu"},
      {Qt::Key_B, 1, "&Bildverwaltung", "Rückgängig-&Voranmeldung"},
      {Qt::Key_G, 0, "&Geometrie", "90°-Drehungen und &Spiegelungen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.submenu);
    type(c.accessKey, Qt::AltModifier);
    QMenu* menu = popup();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < c.downs; ++i) type(Qt::Key_Down);
    type(Qt::Key_Right);
    ASSERT_NE(popup(), menu) << sight();
    EXPECT_EQ(popup()->title().toStdString(), c.submenu);
    EXPECT_EQ(barMenu(), c.menu);
    type(Qt::Key_Left);
    EXPECT_EQ(popup(), menu) << sight();
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text().toStdString(), c.submenu);
    EXPECT_EQ(barMenu(), c.menu);
    type(Qt::Key_Escape);
    type(Qt::Key_Escape);
    EXPECT_EQ(popup(), nullptr);
  }
}

TEST_F(HFMenuKeys, EscLeavesTheMenusAndTheWindowsKeysComeBack) {
  bigImage(2000, 1500);
  type(Qt::Key_B, Qt::AltModifier);
  ASSERT_NE(popup(), nullptr);
  // Esc closes the menu and leaves the bar highlighted, where the arrows
  // move the highlight; a second Esc leaves the bar. None of these keys
  // is an interrupt or a scroll key.
  type(Qt::Key_Escape);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(barMenu(), "&Bildverwaltung");
  type(Qt::Key_Right);
  EXPECT_EQ(barMenu(), "&Arithmetik");
  type(Qt::Key_Escape);
  EXPECT_EQ(barMenu(), "");
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(PICScrollX, 0);
  EXPECT_EQ(renders, 0);
  // With no menu open, the keys are the window's again.
  type(Qt::Key_Right);
  EXPECT_EQ(PICScrollX, 160);
  EXPECT_EQ(renders, 1);
  h->answerBox("Z-Interrupt", kIdNo);
  type(Qt::Key_Escape);
  EXPECT_EQ(h->boxes().size(), 1u);
}

}  // namespace
