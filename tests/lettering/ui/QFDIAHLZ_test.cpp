// The contour-number configuration dialog: controls in their order, what a
// load clamps, bars and typed or pasted text, the snake test and protocol
// options, the buttons with the nested four-value dialog, and the start-up
// that lets the contour menu reach the window.
#include "lettering/ui/QFDIAHLZ.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/HFCLOSE.h"
#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "lettering/ui/LetteringWindows.h"
#include "menus/HF_menus.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"

namespace {

// Delivers every posted DeferredDelete event at once, so objects whose deletion was posted during
// an unload are destroyed before the next form is built.
void hlzFlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
// QString::toStdString yields UTF-8, so captions with umlauts compare against the UTF-8 literals
// in this file.
std::string hlzStr(const QString& q) { return q.toStdString(); }

// Collects each (page, extra) pair handed to the help hook; recordHlzHelp is a free function with
// no state of its own, so it records into this global, and Help clears it before use.
std::vector<std::pair<std::string, std::string>> g_hlzHelp;
void recordHlzHelp(const std::string& page, const std::string& extra) { g_hlzHelp.emplace_back(page, extra); }

// These are the values StandardResetCancelTakeOver expects the Standardwerte button to write, so a
// test that starts from them sees the dialog at its standard settings.
void hlzDefaults() {
  MaxAngle = 15;
  MaxNumbCounter = 100;
  MinDigitDistance = 6;
  Timeout = 5;
  ThreadMode = 1;
  ProtocolMode = 0;
  DecimalSign = ",";
  RandomStart = 1;
  MaxDecimalDigits = 4;
  ParameterC24 = 0;
}

class HlzDialog : public platform::headless::HeadlessTest {
 protected:
  // The headless host is installed first so status texts, parameter dialogs and help calls land in
  // hf's logs; the comma separator makes "12,6" the locale spelling of a number.
  void SetUp() override {
    HFInstall(&hf);
    platform::setDecimalSeparator(',');
    hlzDefaults();
  }
  // The form is unloaded and its deletion flushed while hf is still installed, and hf is removed
  // last, so anything the closing form sends still goes to hf.
  void TearDown() override {
    QFDIAHLZUnload();
    hlzFlushDeletes();
    SUBHelpShowPageHook = nullptr;
    HFInstall(nullptr);
  }
  // Any earlier form is unloaded and deleted first, so get() builds a fresh one that loads from
  // the globals as they stand; tests therefore set the globals before calling open().
  QFDIAHLZ* open() {
    QFDIAHLZUnload();
    hlzFlushDeletes();
    w = QFDIAHLZForm.get();
    return w;
  }
  // Row order is MaxAngle, MaxNumbCounter, MinDigitDistance, Timeout; bars() and the row indexes
  // in the cases below use the same order.
  std::vector<std::string> fields() const {
    return {hlzStr(w->MaxAngle->text()), hlzStr(w->MaxNumbCounter->text()), hlzStr(w->MinDigitDistance->text()),
            hlzStr(w->Timeout->text())};
  }
  std::vector<int> bars() const {
    return {w->HScrollMaxAngle->value(), w->HScrollMaxNumbCounter->value(), w->HScrollMinDigitDistance->value(),
            w->HScrollTimeOut->value()};
  }
  // Returns the index of the one checked option, or -1 when none is; a second checked option fails
  // the test. The order matches ProtocolMode 0 to 3, as BarsCheckBoxAndOptions shows.
  int protocolShown() const {
    const QRadioButton* o[4] = {w->ProtokollAus, w->ProtokollKurz, w->ProtokollLang, w->Protokollbild};
    int found = -1;
    for (int i = 0; i < 4; ++i)
      if (o[i]->isChecked()) {
        EXPECT_EQ(found, -1);
        found = i;
      }
    return found;
  }
  // The field loses the focus.
  static void leave(QLineEdit* field) {
    // Sending the event straight to the field acts out a focus loss without a shown window or
    // another widget to take the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }
  // A paste over the whole field, as the user does it.
  static void paste(QLineEdit* field, const QString& text) {
    // Replacing the selection in one call hands the dialog the complete text rather than one key
    // at a time.
    field->selectAll();
    field->insert(text);
  }

  HFHeadless hf;
  QFDIAHLZ* w = nullptr;
};

// Checks names, texts, tool tips, bar ranges and layout order of every row, option and button.
TEST_F(HlzDialog, ControlsInTheirOrder) {
  open();
  EXPECT_EQ(hlzStr(w->windowTitle()), "Höhenlinienzahlen konfigurieren ...");
  struct Row {
    QScrollBar* bar;
    const char* barName;
    int max;
    QLineEdit* field;
    const char* fieldName;
    const char* fieldTip;
    QLabel* label;
    const char* caption;
    const char* labelTip;
  };
  // The bar maxima 45, 1000, 100 and 100 are the same upper limits that TypingAndEmptyingAField
  // clamps to.
  const Row rows[4] = {
      {w->HScrollMaxAngle, "HScrollMaxAngle", 45, w->MaxAngle, "MaxAngle", "1 ... 45", w->Label1,
       "Maximalwinkel zwischen zwei Ziffern", "Grössere Werte: Mehr, aber unruhigere HLZ"},
      {w->HScrollMaxNumbCounter, "HScrollMaxNumbCounter", 1000, w->MaxNumbCounter, "MaxNumbCounter", "1 ... 1000",
       w->Label2, "Anzahl zu suchender HLZ-Positionen", "Grössere Werte: Dichtere HLZ"},
      {w->HScrollMinDigitDistance, "HScrollMinDigitDistance", 100, w->MinDigitDistance, "MinDigitDistance",
       "1 ... 100", w->Label3, "Minimaler Abstand der zu setzenden HLZ in Ziffernhöhen",
       "Grössere Werte: Weniger, aber gleichmäßigere HLZ. Bei sehr kleinen Werten Zusammenlaufgefahr"},
      {w->HScrollTimeOut, "HScrollTimeOut", 100, w->Timeout, "Timeout", "1 ... 100", w->Label4,
       "Timeout: Maximale Anzahl Positionierungsversuche je 100 Pixel",
       "Größere Werte: Rechnet länger, findet aber mehr Zahlen"},
  };
  // Starting at -1 lets the first bar sit at y = 0; every later row must lie strictly lower than
  // the one before.
  int lastTop = -1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.barName);
    EXPECT_EQ(hlzStr(r.bar->objectName()), r.barName);
    EXPECT_EQ(r.bar->minimum(), 1);
    EXPECT_EQ(r.bar->maximum(), r.max);
    // With tracking off a bar's value changes only on release, yet BarsCheckBoxAndOptions expects
    // the setting to follow a drag, so the setting must come from the slider position.
    EXPECT_FALSE(r.bar->hasTracking());
    EXPECT_EQ(hlzStr(r.field->objectName()), r.fieldName);
    EXPECT_EQ(hlzStr(r.field->toolTip()), r.fieldTip);
    EXPECT_EQ(hlzStr(r.label->text()), r.caption);
    EXPECT_EQ(hlzStr(r.label->toolTip()), r.labelTip);
    // Bar at the left, field beside it, label to the right; rows top to bottom.
    EXPECT_LT(r.bar->x(), r.field->x());
    EXPECT_LT(r.field->x(), r.label->x());
    EXPECT_GT(r.bar->y(), lastTop);
    lastTop = r.bar->y();
  }
  EXPECT_EQ(hlzStr(w->Schlängeltest->text()), "Schlängeltest");
  EXPECT_EQ(hlzStr(w->Schlängeltest->toolTip()), "Verhindert u. U. zittrige Zahlen in unruhigem Relief");
  EXPECT_EQ(hlzStr(w->ProtokollFrame->title()), "Protokollierung");
  struct Option {
    QRadioButton* o;
    const char* name;
    const char* caption;
    const char* tip;
  };
  const Option options[4] = {
      {w->ProtokollAus, "ProtokollAus", "Protokoll aus", "Keinerlei Protokollierung"},
      {w->ProtokollKurz, "ProtokollKurz", "Kurzprotokoll", "Parameter und Ereignisstatistik"},
      {w->ProtokollLang, "ProtokollLang", "Langprotokoll", "Parameter, Ereignisstatistik und Ereignisprotokoll"},
      {w->Protokollbild, "Protokollbild", "Langprotokoll mit Bild",
       "Parameter, Ereignisstatistik, Ereignisprotokoll und Protokollbild"},
  };
  // All four options must be children of the Protokollierung frame and run top to bottom.
  lastTop = -1;
  for (const Option& o : options) {
    EXPECT_EQ(hlzStr(o.o->objectName()), o.name);
    EXPECT_EQ(hlzStr(o.o->text()), o.caption);
    EXPECT_EQ(hlzStr(o.o->toolTip()), o.tip);
    EXPECT_EQ(o.o->parentWidget(), w->ProtokollFrame);
    EXPECT_GT(o.o->y(), lastTop);
    lastTop = o.o->y();
  }
  struct Button {
    QPushButton* b;
    const char* name;
    const char* caption;
    const char* tip;
  };
  const Button buttons[6] = {
      {w->Hilfe, "Hilfe", "Hilfe", "Hilfe! Hilfe!"},
      {w->Standardwerte, "Standardwerte", "Standardwerte setzen", "Feste Werte einstellen"},
      {w->Rücksetzen, "Rücksetzen", "Rücksetzen", "Alle Änderungen verwerfen"},
      {w->Hintergrund1, "Hintergrund1", "Weitere ...", ""},
      {w->Abbrechen, "Abbrechen", "Abbrechen", "Verwerfen und schließen"},
      {w->Übernehmen, "Übernehmen", "Übernehmen", "Bestätigen und schließen"},
  };
  // Buttons run left to right, each below the bottom edge of the protocol frame.
  int lastLeft = -1;
  for (const Button& b : buttons) {
    EXPECT_EQ(hlzStr(b.b->objectName()), b.name);
    EXPECT_EQ(hlzStr(b.b->text()), b.caption);
    EXPECT_EQ(hlzStr(b.b->toolTip()), b.tip);
    // No button becomes default by taking the focus, so a Return in a field, as in
    // TypingAndEmptyingAField, is left to the field.
    EXPECT_FALSE(b.b->autoDefault());
    EXPECT_GT(b.b->x(), lastLeft);
    EXPECT_GT(b.b->y(), w->ProtokollFrame->geometry().bottom());
    lastLeft = b.b->x();
  }
}

TEST_F(HlzDialog, LoadShowsAndClampsTheSettings) {
  open();
  // Values already in range are shown as they are, and a plain load writes no status text.
  EXPECT_EQ(fields(), (std::vector<std::string>{"15", "100", "6", "5"}));
  EXPECT_EQ(bars(), (std::vector<int>{15, 100, 6, 5}));
  EXPECT_TRUE(w->Schlängeltest->isChecked());
  EXPECT_EQ(protocolShown(), 0);
  EXPECT_FALSE(w->RefreshFlag);
  EXPECT_EQ(hf.text2.log.size(), 0u);

  // Far out of range, from the settings store.
  MaxAngle = 12.6;
  MaxNumbCounter = 5000;
  MinDigitDistance = -3;
  Timeout = 0;
  ThreadMode = 0;
  ProtocolMode = 2;
  DecimalSign = "xyz";
  open();
  EXPECT_EQ(fields(), (std::vector<std::string>{"13", "1000", "1", "1"}));
  EXPECT_EQ(MaxAngle, 13);
  EXPECT_EQ(MaxNumbCounter, 1000);
  EXPECT_EQ(MinDigitDistance, 1);
  EXPECT_EQ(Timeout, 1);
  EXPECT_FALSE(w->Schlängeltest->isChecked());
  EXPECT_EQ(protocolShown(), 2);
  EXPECT_EQ(DecimalSign, "xyz");

  // A setting that already stands where the bar does is still brought into range.
  MaxAngle = 0.4;
  MaxNumbCounter = 1;
  ProtocolMode = 9;
  ThreadMode = 5;
  open();
  EXPECT_EQ(MaxAngle, 1);
  EXPECT_EQ(fields()[0], "1");
  EXPECT_EQ(fields()[1], "1");
  EXPECT_EQ(protocolShown(), -1);
  EXPECT_EQ(ProtocolMode, 9);
  EXPECT_EQ(ThreadMode, 5);
  // Copy keeps the values as found, before any clamping.
  EXPECT_EQ(w->Copy.MaxAngle, 0.4);
  EXPECT_EQ(w->Copy.ProtocolMode, 9);
}

TEST_F(HlzDialog, PastedTextIsRoundedClampedAndWrittenBack) {
  struct Case {
    int row;
    std::string text;
    const char* shown;
    double setting;
  };
  // Worked cases: "12,6" and "12.6" both give 13; "30,5" gives 30 and "31,5" gives 32, halves
  // going to the even neighbour; "1E30" and 150 nines clamp to the row maximum; "1E400", beyond
  // the double range, still gives 100; "abc" and "-7" give 1.
  const Case cases[] = {
      {1, "5000", "1000", 1000},
      {0, "0", "1", 1},
      {2, "0", "1", 1},
      {0, "12,6", "13", 13},
      {0, "12.6", "13", 13},
      {0, "30,5", "30", 30},
      {0, "31,5", "32", 32},
      {3, "abc", "1", 1},
      {1, "-7", "1", 1},
      {0, "1E30", "45", 45},
      // More than 200 characters are no number for the reader.
      {2, std::string(1000, '9'), "1", 1},
      {2, std::string(150, '9'), "100", 100},
      {2, "1E400", "100", 100},
      {1, std::string(1000, 'x'), "1", 1},
      {3, "77", "77", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // Each case starts from the standard values on a new form, so the value written by the
    // previous case cannot leak into this one.
    hlzDefaults();
    open();
    QLineEdit* const f[4] = {w->MaxAngle, w->MaxNumbCounter, w->MinDigitDistance, w->Timeout};
    paste(f[c.row], QString::fromStdString(c.text));
    // The field keeps the paste while it is worked in; leaving it shows the setting.
    EXPECT_EQ(fields()[size_t(c.row)], c.text);
    // Setting and bar already hold the rounded, clamped value while the field still shows the raw
    // paste.
    const double settings[4] = {MaxAngle, double(MaxNumbCounter), double(MinDigitDistance), double(Timeout)};
    EXPECT_EQ(settings[c.row], c.setting);
    EXPECT_EQ(bars()[size_t(c.row)], int(c.setting));
    // Only the focus loss rewrites the field, here from "5000" to "1000" for example.
    leave(f[c.row]);
    EXPECT_EQ(fields()[size_t(c.row)], c.shown);
  }
}

TEST_F(HlzDialog, TypingAndEmptyingAField) {
  open();
  // Typing digit by digit: every change is read at once, and the field keeps
  // what is typed until it is left.
  w->Timeout->setFocus();
  // The cursor goes to the end of "5", so the Backspace leaves the field empty.
  w->Timeout->end(false);
  QTest::keyClick(w->Timeout, Qt::Key_Backspace);
  // The emptied field: the setting at the minimum, the field still empty.
  EXPECT_EQ(Timeout, 1);
  EXPECT_EQ(w->HScrollTimeOut->value(), 1);
  EXPECT_EQ(hlzStr(w->Timeout->text()), "");
  QTest::keyClicks(w->Timeout, "2");
  EXPECT_EQ(Timeout, 2);
  EXPECT_EQ(hlzStr(w->Timeout->text()), "2");
  // Beyond the range: the limit at once, the field as typed until Return.
  QTest::keyClicks(w->Timeout, "00");
  EXPECT_EQ(Timeout, 100);
  EXPECT_EQ(hlzStr(w->Timeout->text()), "200");
  QTest::keyClick(w->Timeout, Qt::Key_Return);
  EXPECT_EQ(hlzStr(w->Timeout->text()), "100");
  // Each row: 16, 45, 30, -120 and 2.5 typed over the field.
  const struct {
    const char* keys;
    double value;
  } entries[] = {{"16", 16}, {"45", 45}, {"30", 30}, {"-120", -120}, {"2.5", 2.5}};
  QLineEdit* const f[4] = {w->MaxAngle, w->MaxNumbCounter, w->MinDigitDistance, w->Timeout};
  const int hi[4] = {45, 1000, 100, 100};
  // Each row is selected, deleted and typed over, so every intermediate text such as "-" or "-12"
  // is read on the way to the final entry.
  for (int row = 0; row < 4; ++row)
    for (const auto& e : entries) {
      SCOPED_TRACE(std::to_string(row) + " <- " + e.keys);
      f[row]->setFocus();
      f[row]->selectAll();
      QTest::keyClick(f[row], Qt::Key_Delete);
      QTest::keyClicks(f[row], QString::fromUtf8(e.keys));
      EXPECT_EQ(fields()[size_t(row)], e.keys);
      // Expected value: round half to even, then clamp to 1..limit; "2.5" gives 2, "-120" gives 1,
      // and "45" stays 45 in every row.
      const int expected = std::clamp(int(std::nearbyint(e.value)), 1, hi[row]);
      const double settings[4] = {MaxAngle, double(MaxNumbCounter), double(MinDigitDistance), double(Timeout)};
      EXPECT_EQ(settings[row], expected);
      EXPECT_EQ(bars()[size_t(row)], expected);
      leave(f[row]);
      EXPECT_EQ(fields()[size_t(row)], std::to_string(expected));
    }

  // Emptied while the bar stands above its minimum: minimum, shown.
  w->MinDigitDistance->clear();
  EXPECT_EQ(MinDigitDistance, 1);
  EXPECT_EQ(hlzStr(w->MinDigitDistance->text()), "1");
  // Emptied while the bar already stands at the minimum: nothing moves.
  w->MinDigitDistance->clear();
  EXPECT_EQ(MinDigitDistance, 1);
  EXPECT_EQ(w->HScrollMinDigitDistance->value(), 1);
  EXPECT_EQ(hlzStr(w->MinDigitDistance->text()), "");
}

TEST_F(HlzDialog, BarsCheckBoxAndOptions) {
  open();
  // setValue alone is enough for the setting and the field to follow.
  w->HScrollMaxAngle->setValue(30);
  EXPECT_EQ(MaxAngle, 30);
  EXPECT_EQ(fields()[0], "30");
  QScrollBar* count = w->HScrollMaxNumbCounter;
  // Holding the slider down and moving its position acts out a drag; with tracking off the value
  // stays put, yet the setting and field follow the position.
  count->setSliderDown(true);
  count->setSliderPosition(500);  // dragging
  EXPECT_EQ(MaxNumbCounter, 500);
  EXPECT_EQ(fields()[1], "500");
  // The release commits the position, so value() becomes 500.
  count->setSliderDown(false);
  EXPECT_EQ(count->value(), 500);
  // One arrow step from the loaded 5 gives 6.
  w->HScrollTimeOut->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Timeout, 6);
  EXPECT_EQ(fields()[3], "6");

  // Each click toggles the box, and ThreadMode follows it: 0 when cleared, 1 when checked.
  w->Schlängeltest->click();
  EXPECT_EQ(ThreadMode, 0);
  w->Schlängeltest->click();
  EXPECT_EQ(ThreadMode, 1);
  // Options map to ProtocolMode as Aus 0, Kurz 1, Lang 2, Protokollbild 3; none of these changes
  // writes a status text.
  w->Protokollbild->click();
  EXPECT_EQ(ProtocolMode, 3);
  EXPECT_EQ(protocolShown(), 3);
  w->ProtokollKurz->click();
  EXPECT_EQ(ProtocolMode, 1);
  w->ProtokollLang->click();
  EXPECT_EQ(ProtocolMode, 2);
  w->ProtokollAus->click();
  EXPECT_EQ(ProtocolMode, 0);
  EXPECT_EQ(hf.text2.log.size(), 0u);
}

TEST_F(HlzDialog, StandardResetCancelTakeOver) {
  // Every setting, including the four behind Weitere, starts off its standard, so both
  // Standardwerte and Rücksetzen have something to change.
  MaxAngle = 40;
  MaxNumbCounter = 700;
  MinDigitDistance = 20;
  Timeout = 50;
  ThreadMode = 0;
  ProtocolMode = 3;
  DecimalSign = ".";
  RandomStart = 0;
  MaxDecimalDigits = 2;
  ParameterC24 = 9;
  open();
  // Standardwerte writes the hlzDefaults values into the globals and the controls, including
  // DecimalSign, RandomStart, MaxDecimalDigits and ParameterC24.
  w->Standardwerte->click();
  EXPECT_EQ(fields(), (std::vector<std::string>{"15", "100", "6", "5"}));
  EXPECT_TRUE(w->Schlängeltest->isChecked());
  EXPECT_EQ(protocolShown(), 0);
  EXPECT_EQ(MaxAngle, 15);
  EXPECT_EQ(MaxNumbCounter, 100);
  EXPECT_EQ(MinDigitDistance, 6);
  EXPECT_EQ(Timeout, 5);
  EXPECT_EQ(ThreadMode, 1);
  EXPECT_EQ(ProtocolMode, 0);
  EXPECT_EQ(DecimalSign, ",");
  EXPECT_EQ(RandomStart, 1);
  EXPECT_EQ(MaxDecimalDigits, 4);
  EXPECT_EQ(ParameterC24, 0);

  // Rücksetzen goes back to the values found on opening, keeps the form loaded and writes no
  // status text.
  w->Rücksetzen->click();
  EXPECT_TRUE(QFDIAHLZForm.isLoaded());
  EXPECT_EQ(fields(), (std::vector<std::string>{"40", "700", "20", "50"}));
  EXPECT_FALSE(w->Schlängeltest->isChecked());
  EXPECT_EQ(protocolShown(), 3);
  EXPECT_EQ(DecimalSign, ".");
  EXPECT_EQ(ParameterC24, 9);
  EXPECT_EQ(hf.text2.log.size(), 0u);

  // Even after Standardwerte and a paste, Abbrechen restores the opening values, RandomStart among
  // them, unloads the form and reports the cancel.
  w->Standardwerte->click();
  paste(w->MaxAngle, "22");
  w->Abbrechen->click();
  EXPECT_FALSE(QFDIAHLZForm.isLoaded());
  EXPECT_EQ(MaxAngle, 40);
  EXPECT_EQ(MaxNumbCounter, 700);
  EXPECT_EQ(ProtocolMode, 3);
  EXPECT_EQ(RandomStart, 0);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen konfigurieren: Abgebrochen.");

  // Übernehmen keeps the pasted 22, unloads the form and reports completion.
  open();
  paste(w->MaxAngle, "22");
  w->Übernehmen->click();
  EXPECT_FALSE(QFDIAHLZForm.isLoaded());
  EXPECT_EQ(MaxAngle, 22);
  EXPECT_EQ(hf.text2.text(), "Höhenlinienzahlen konfiguriert: Fertig.");

  // The close box keeps the changes and writes nothing.
  open();
  w->show();
  paste(w->Timeout, "33");
  // The paste has already written Timeout, so closing needs to add nothing; the log size is
  // compared before and after the close.
  const auto texts = hf.text2.log.size();
  w->close();
  EXPECT_FALSE(QFDIAHLZForm.isLoaded());
  EXPECT_EQ(Timeout, 33);
  EXPECT_EQ(hf.text2.log.size(), texts);
}

TEST_F(HlzDialog, FurtherParameters) {
  struct Case {
    const char* decimalSign;
    // Shown choice: "." gives 1, "," gives 2, and any other sign, "xyz" or empty among them, gives
    // 0.
    int32_t choice;         // shown
    int32_t answerChoice;   // given back
    const char* result;
  };
  // Given back, 1 becomes "." and both 0 and 2 become ",", per these cases.
  const Case cases[] = {
      {".", 1, 0, ","}, {",", 2, 1, "."}, {"xyz", 0, 2, ","}, {"", 0, 0, ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimalSign);
    hlzDefaults();
    DecimalSign = c.decimalSign;
    RandomStart = 3;
    MaxDecimalDigits = 5;
    ParameterC24 = 7;
    open();
    // The record is cleared so that index 0 is this click's call; the queued answer is what the
    // headless dialog hands back.
    hf.paramDialogs.clear();
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{double(c.answerChoice), 42, 2, 99}});
    w->Hintergrund1->click();
    ASSERT_EQ(hf.paramDialogs.size(), 1u);
    const HFParamDialog& call = hf.paramDialogs[0].first;
    // The false flag marks the whole-number variant; the special-channel dialog of the raster-font
    // window records true.
    EXPECT_FALSE(hf.paramDialogs[0].second);  // the whole-number dialog
    EXPECT_EQ(call.caption, "Weitere Konfigurationsparameter");
    EXPECT_EQ(call.text,
              "Zufallsart 0 ergibt ständig wechselnde Anordnungen, die Zufallsarten 1 bis 100 ermöglichen 100 "
              "reproduzierbare Anordnungen der Höhenlinienzahlen");
    EXPECT_EQ(call.label, (std::array<std::string, 4>{"Dezimalzeichen (Standard, Punkt, Komma)",
                                                      "Zufallsart (0: Zufall, >0: fester Startwert)",
                                                      "Max. Anzahl Dezimalstellen", "Parameter C2.4"}));
    EXPECT_EQ(call.min, (std::array<double, 4>{0, 0, 1, 0}));
    EXPECT_EQ(call.max, (std::array<double, 4>{2, 100, 6, 100}));
    // Values in order: the decimal choice, RandomStart 3, MaxDecimalDigits 5 and ParameterC24 7,
    // all as set before open().
    EXPECT_EQ(call.value, (std::array<double, 4>{double(c.choice), 3, 5, 7}));
    EXPECT_EQ(DecimalSign, c.result);
    EXPECT_EQ(RandomStart, 42);
    EXPECT_EQ(MaxDecimalDigits, 2);
    EXPECT_EQ(ParameterC24, 99);
    // The four main rows stay at their standard values; only the further parameters change.
    EXPECT_EQ(fields(), (std::vector<std::string>{"15", "100", "6", "5"}));
  }
  // A cancel changes nothing, although the dialog hands values back.
  DecimalSign = ".";
  hf.paramDialogAnswers.push_back({true, std::array<double, 4>{0, 1, 1, 1}});
  w->Hintergrund1->click();
  EXPECT_EQ(DecimalSign, ".");
  EXPECT_EQ(RandomStart, 42);
  EXPECT_EQ(MaxDecimalDigits, 2);
  EXPECT_EQ(ParameterC24, 99);
}

TEST_F(HlzDialog, Help) {
  open();
  // Without a hook the dialog only writes a not-yet-available text for its help page.
  w->Hilfe->click();
  EXPECT_EQ(hf.text2.text(), "Hilfeseite noch nicht verfügbar: Höhenlinienzahlen-Konfiguration.");
  g_hlzHelp.clear();
  SUBHelpShowPageHook = recordHlzHelp;
  w->Hilfe->click();
  // With a hook the page name arrives with an empty extra.
  EXPECT_EQ(g_hlzHelp, (std::vector<std::pair<std::string, std::string>>{{"Höhenlinienzahlen-Konfiguration", ""}}));
}

TEST_F(HlzDialog, StartUpLetsTheMenuShowAndTheCloseUnload) {
  // The menu entry's callback is saved here and put back at the end, so later tests see the menu
  // as it was.
  const auto kept = HFMenuBodyOf(HFMenuBody::QFDIAHLZ).plain;
  letteringWindowsSetUp();
  // After set-up, the menu run loads the form, shows it and leaves it non-modal.
  HFMenuRun(HFMenuBody::QFDIAHLZ);
  ASSERT_TRUE(QFDIAHLZForm.isLoaded());
  EXPECT_FALSE(QFDIAHLZForm.get()->isHidden());
  EXPECT_FALSE(QFDIAHLZForm.get()->isModal());
  // Exactly one unloader is registered under the form's name, and calling it unloads the form.
  ASSERT_EQ(HFWindowUnloaders.count("QFDIAHLZ"), 1u);
  HFWindowUnloaders["QFDIAHLZ"]();
  EXPECT_FALSE(QFDIAHLZForm.isLoaded());
  HFMenuBodyOf(HFMenuBody::QFDIAHLZ).plain = kept;
}

}  // namespace
