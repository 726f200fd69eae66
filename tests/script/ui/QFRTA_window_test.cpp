// The halt window, the processor dialog and the abort query, driven through
// real runs of the RT machine on the offscreen platform.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAListings.h"
#include "script/RTAManual.h"
#include "script/RTAProcessor.h"
#include "script/ui/QFRTAACK.h"
#include "script/ui/QFRTADIA.h"
#include "script/ui/QFRTAHLT.h"
#include "script/ui/RTAWindows.h"
#include "tests/qt_print.h"
#include "tests/script/ui/QFRTA_driver.h"

namespace {

std::string str(const QString& q) { return q.toStdString(); }
// The text box keeps line ends as single breaks.
std::string lf(std::string s) {
  // Only a CR followed directly by LF is dropped; "a\r\nb\r" becomes "a\nb\r".
  std::string r;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) r += s[i];
  return r;
}
// The box's own characters (toPlainText would turn no-break spaces into blanks).
std::string boxText(QPlainTextEdit* box) {
  // The raw text keeps every character; block breaks come back as ParagraphSeparator and are
  // turned into '\n' to match lf().
  QString raw = box->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return str(raw);
}

class RTAWindowTest : public ::testing::Test {
 protected:
  // The comma becomes the decimal separator for every test here, so values show as "1,5"; the old
  // separator is saved here and restored in TearDown.
  void SetUp() override {
    separator_ = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
    HFInstall(&hf);
    RTAInstall(&RTAWindowServices());
    RTAResetTables();
    RTAActive = 0;
    RTARunMode = 0;
    RTAHaltSignal = 0;
    RTAExitSignal = 0;
    RTAAnswer = 0;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    RTAOutputText.clear();
    GLBTestGeneration = 0;
  }
  void TearDown() override {
    // Each shown dialog needs a queued step; this is checked first, before the three forms are
    // unloaded.
    EXPECT_EQ(drive.unscripted, 0);
    QFRTAHLTForm.unload();
    QFRTADIAForm.unload();
    QFRTAACKForm.unload();
    QFRTAHLTProgramText = nullptr;
    RTAInstall(nullptr);
    HFInstall(nullptr);
    HPClearFault();
    RTARunMode = 0;
    FIXAbortSignal = 0;
    platform::setDecimalSeparator(separator_);
  }
  // Joins the lines with CRLF, including after the last line, and assembles with the same argument
  // values as ScriptTest::assemble.
  uint8_t assemble(const std::vector<std::string>& lines) {
    std::string src;
    for (const auto& l : lines) src += l + "\r\n";
    double r = 6371004.202957195, f = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0, u = 1, v = 1;
    RTAAssemble(src, r, f, c0, c1, c2, c3, u, v);
    return FIXErrCode;
  }
  // Returns the run's error code, which is 0 on success and 90 after an abort in the tests below.
  uint8_t run() {
    RTAProcessor();
    return FIXErrCode;
  }
  // Returns the value of the first symbol with that name; a missing name fails the test and gives
  // 0.
  double value(const std::string& name) {
    for (size_t i = 0; i < RTASymbols.size(); ++i)
      if (RTASymbolName(static_cast<int32_t>(i)) == name) return RTASymbols[i].Value;
    ADD_FAILURE() << name;
    return 0;
  }
  // at() throws for a line past the end of the code table.
  double executions(size_t line) { return RTACode.at(line).Executions; }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  QFRTADriver drive;
  char separator_ = '.';
};

// ---- halt window ---------------------------------------------------------------------------

TEST_F(RTAWindowTest, StepModeHaltsAfterEveryInstructionUntilOhneHalt) {
  // In mode 2 the first halt comes before any instruction runs and shows RTARegisterText(0, 1, 1);
  // the second follows the first instruction, with x == 1. After OhneHalt no further halt comes,
  // so the run ends with y == 3 and the mode at 0.
  ASSERT_EQ(assemble({"mov x 1", "add x 2", "mov y x", "exit"}), 0) << RTAProtocol;
  RTARunMode = 2;
  std::vector<std::string> texts;
  drive.then<QFRTAHLT>([&](QFRTAHLT* w) {
    EXPECT_EQ(str(w->windowTitle()), "RT-Maschine: Halt");
    EXPECT_EQ(str(w->Testmodus->text()), "Schrittweise");
    EXPECT_EQ(boxText(w->Text1), lf(RTARegisterText(0, 1, 1)));  // "init" halts too
    w->Fortsetzen->click();
  });
  drive.then<QFRTAHLT>([&](QFRTAHLT* w) {
    EXPECT_EQ(boxText(w->Text1), lf(RTARegisterText(1, 2, 2)));
    EXPECT_EQ(value("x"), 1);
    w->OhneHalt->click();
    EXPECT_EQ(str(w->Testmodus->text()), "Ohne Halt");
    EXPECT_TRUE(w->isVisible());  // the mode alone does not continue
    w->Fortsetzen->click();
  });
  EXPECT_EQ(run(), 0);
  // Exactly two halt windows appear for four instructions.
  EXPECT_EQ(drive.shown, (std::vector<std::string>{"QFRTAHLT", "QFRTAHLT"}));
  EXPECT_EQ(value("y"), 3);
  EXPECT_EQ(RTARunMode, 0);
  EXPECT_EQ(hf.text2.text(), "RT-Prozessor in Modus 'Ohne Halt' versetzt");
  EXPECT_FALSE(QFRTAHLTForm.isLoaded());
}

TEST_F(RTAWindowTest, ModeButtonsSetModeDisplayAndStatus) {
  struct Case {
    QPushButton* QFRTAHLT::*button;
    int32_t mode;
    const char* shown;
  } cases[] = {{&QFRTAHLT::Schrittweise, 2, "Schrittweise"},
               {&QFRTAHLT::Fehlerhalt, 1, "Fehlerhalt"},
               {&QFRTAHLT::OhneHalt, 0, "Ohne Halt"}};
  for (const Case& c : cases) {
    // Starts from a mode other than the one the button sets (1 before OhneHalt, 0 before the
    // others), so that the change can be seen.
    RTARunMode = c.mode == 0 ? 1 : 0;
    QFRTAHLT* w = QFRTAHLTForm.get();
    (w->*c.button)->click();
    EXPECT_EQ(RTARunMode, c.mode);
    EXPECT_EQ(str(w->Testmodus->text()), c.shown);
    EXPECT_EQ(hf.text2.text(), std::string("RT-Prozessor in Modus '") + c.shown + "' versetzt");
    // Unloading and loading again shows that the display is taken from RTARunMode, not from the
    // old window.
    QFRTAHLTForm.unload();
    // A fresh window shows the mode now in force.
    EXPECT_EQ(str(QFRTAHLTForm.get()->Testmodus->text()), c.shown);
    QFRTAHLTForm.unload();
  }
}

// Abbruch answered Nein keeps the halt window with the abort signal at 0. Esc asks again, and Ja
// ends the run with 90 before the second instruction runs; x is still 0 and the abort signal is 0
// again afterwards.
TEST_F(RTAWindowTest, AbortAskedWithoutHaltNeinKeepsJaEndsWith90) {
  ASSERT_EQ(assemble({"mov x 1", "mov y 2", "exit"}), 0) << RTAProtocol;
  RTARunMode = 2;
  drive.then<QFRTAHLT>([&](QFRTAHLT* w) {
    w->Abbruch->click();  // the query answered "Nein" (below)
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(FIXAbortSignal, 0);
    QTest::keyClick(w, Qt::Key_Escape);  // Esc asks the same question: "Ja"
  });
  drive.then<QFRTAACK>([](QFRTAACK* q) {
    EXPECT_FALSE(q->Debugger->isEnabled());
    EXPECT_EQ(str(q->Label1->text()), "Anwenderprogramm abbrechen?");
    EXPECT_EQ(str(q->windowTitle()), "RT-Maschine: Abbrechen?");
    q->Nein->click();
  });
  drive.then<QFRTAACK>([](QFRTAACK* q) { q->Ja->click(); });
  EXPECT_EQ(run(), 90);
  EXPECT_EQ(executions(0), 1);
  EXPECT_EQ(executions(1), 0);  // no further instruction
  EXPECT_EQ(value("x"), 0);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(hf.text2.text(), "Abbruchsignal gesetzt");
}

// A source that does not assemble opens the halt window with the assembler protocol, and aborting
// there makes assemble return 90.
TEST_F(RTAWindowTest, AssemblerErrorsThenAbortGive90AndTheCaptionIsReset) {
  drive.then<QFRTAHLT>([&](QFRTAHLT* w) {
    EXPECT_EQ(str(w->windowTitle()), "Assemblerfehler");
    EXPECT_EQ(boxText(w->Text1), lf(RTAProtocol));
    EXPECT_FALSE(RTAProtocol.empty());
    w->Abbruch->click();
  });
  drive.then<QFRTAACK>([](QFRTAACK* q) { q->Ja->click(); });
  EXPECT_EQ(assemble({"bogus"}), 90);
  EXPECT_EQ(FIXAbortSignal, 0);

  // The next halt is a fresh window with the design caption.
  ASSERT_EQ(assemble({"halt", "exit"}), 0);
  drive.then<QFRTAHLT>([](QFRTAHLT* w) {
    EXPECT_EQ(str(w->windowTitle()), "RT-Maschine: Halt");
    w->close();  // the close box continues
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(executions(2), 1);
}

// After a real run, each view button of the halt window replaces the box text ("vorher" is put in
// first) with its table or text. With no program provider set, the program view is empty.
TEST_F(RTAWindowTest, ViewsShowTheTablesAndTexts) {
  ASSERT_EQ(assemble({"_name Ansicht", "_dim feld 3", "mov x 1.5", "save Ausgabe", "exit"}), 0) << RTAProtocol;
  ASSERT_EQ(run(), 0);
  RTAProtocol = "Protokoll\r\nZeile 2\r\n";
  RTAOutputText = "Ausgabe\r\n";
  QFRTAHLT* w = QFRTAHLTForm.get();
  struct View {
    QPushButton* QFRTAHLT::*button;
    std::string expected;
  } views[] = {
      {&QFRTAHLT::Befehlsliste, RTAManualText()},       {&QFRTAHLT::Befehlsprotokoll, RTAProtocol},
      {&QFRTAHLT::Assemblerprogramm, ""},               {&QFRTAHLT::Ausgabetext, RTAOutputText},
      {&QFRTAHLT::Code, RTACodeTable()},                {&QFRTAHLT::Symboltabelle, RTASymbolTable(false)},
      {&QFRTAHLT::SymboltabelleLang, RTASymbolTable(true)}, {&QFRTAHLT::Laufzeitprotokoll, RTAExecProtocol()},
  };
  for (const View& v : views) {
    w->ShowText("vorher");
    (w->*v.button)->click();
    EXPECT_EQ(boxText(w->Text1), lf(v.expected)) << str((w->*v.button)->text());
  }
  EXPECT_NE(RTASymbolTable(false), RTASymbolTable(true));
  // With a provider set, its text is shown with each CRLF turned into a single break.
  QFRTAHLTProgramText = [] { return std::string("mov x 1\r\nexit"); };
  w->Assemblerprogramm->click();
  EXPECT_EQ(boxText(w->Text1), "mov x 1\nexit");
}

TEST_F(RTAWindowTest, HelpBox) {
  h->answerBox("RT-Prozessor: Halt", platform::kIdOK);
  QFRTAHLTForm.get()->Hilfe->click();
  ASSERT_EQ(h->boxes().size(), 1u);
  // Paragraphs are separated by two CRLFs.
  const std::string p = "\r\n\r\n";
  EXPECT_EQ(h->boxes()[0].prompt,
            "Der RT-Prozessor hat die Programmabarbeitung unterbrochen und angehalten. " + p +
                "Das Befehlsprotokoll zeigt die Wirkung des gerade abgearbeiteten Befehls an. " + p +
                "Der Instruction Counter IC zählt alle Befehle ab Programmstart. Der Instruction Pointer IP zeigt "
                "auf den gerade abgearbeiteten Befehl in der Codetabelle." +
                p +
                "Bitte nicht wundern, dass bei Fortsetzen das Fenster nicht verschwindet, wenn Testmodus "
                "'Schrittweise' eingestellt ist. Dann erscheint sofort der nächste Befehl. Zum Verlassen 'Ohne "
                "Halt' fortsetzen oder Abbruch betätigen." +
                p + "Bei Assemblerfehlern erscheint im Befehlsprotokoll eine Assemblerfehlerliste. " + p +
                "Laufzeitfehler werden im Laufzeitprotokoll gezählt.");
  // The box has only an OK button.
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
}

// The whole text of the shown box is in view: no scrolling across or down.
void wholeTextInView(QPlainTextEdit* box) {
  // Lets layout finish; a scroll bar whose maximum is 0 cannot scroll.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << box->width() << " x " << box->height();
  EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << box->width() << " x " << box->height();
  EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(box->verticalScrollBar()->value(), 0);
}

TEST_F(RTAWindowTest, HaltWindowShowsItsTextsWhole) {
  // The assembler's error list: an unknown instruction in line 5.
  drive.then<QFRTAHLT>([&](QFRTAHLT* w) {
    EXPECT_NE(RTAProtocol.find("Zeile 0005: foo a"), std::string::npos) << RTAProtocol;
    EXPECT_NE(RTAProtocol.find("Fehlercode 116 (Unbekannter VA-Rerurezidbefehl foo)"), std::string::npos)
        << RTAProtocol;
    wholeTextInView(w->Text1);
    w->Fortsetzen->click();
  });
  EXPECT_EQ(assemble({"mov x 1", "mov y 2", "add x y", "mov z x", "foo a", "exit"}), 0);

  // A run-time error halt: the single-step text with its three operand
  // columns and the error line at its end.
  ASSERT_EQ(assemble({"mov zaehler_mit_langem_namen 1", "mov nenner_mit_langem_namen 0",
                      "div zaehler_mit_langem_namen nenner_mit_langem_namen", "exit"}),
            0)
      << RTAProtocol;
  // Mode 1 halts at the division by zero and shows the run-time error text.
  RTARunMode = 1;
  drive.then<QFRTAHLT>([&](QFRTAHLT* w) {
    const std::string shown = boxText(w->Text1);
    EXPECT_NE(shown.find("Error Code     : 102 (Division durch 0)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("nenner_mit_langem_na"), std::string::npos) << shown;
    wholeTextInView(w->Text1);
    // OhneHalt followed by Fortsetzen lets the run finish without another halt, so only two
    // windows appear in all.
    w->OhneHalt->click();
    w->Fortsetzen->click();
  });
  run();
  EXPECT_EQ(drive.shown.size(), 2u);
}

// Outer sizes asked and kept, and the box's size, checked on a shown window.
void sizes(QFRTAHLT* w);

TEST_F(RTAWindowTest, SizingSnapsAndText1Follows) {
  // The sizes are checked on the halt window that QFRTAHLTShow opens with empty texts; it opens no
  // message box.
  drive.then<QFRTAHLT>([](QFRTAHLT* w) {
    sizes(w);
    w->Fortsetzen->click();
  });
  QFRTAHLTShow("", "");
  EXPECT_TRUE(h->boxes().empty());
}

// The minimum outer size is 464 by 224: a smaller request is raised to the minimum on each side,
// and larger requests are kept. The box follows the outer size; for 224 pixels of height, 224 × 15
// − 1260 − 180 = 1920 goes into forms::tw, and for 464 pixels of width, 6960 − 216 − 180 = 6564.
void sizes(QFRTAHLT* w) {
  struct Case {
    int width, height;  // asked outer size in pixels
    int outerW, outerH;  // the outer size kept
  } cases[] = {{1, 1, 464, 224}, {800, 600, 800, 600}, {300, 500, 464, 500}, {700, 100, 700, 224}};
  for (const Case& c : cases) {
    // The frame size is subtracted so that the asked size is the outer size.
    const QSize frame = w->frameGeometry().size() - w->size();
    w->resize(c.width - frame.width(), c.height - frame.height());
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // Form_Resize is called directly, after the resize events have been processed.
    w->Form_Resize();
    const QSize outer = w->frameGeometry().size();
    EXPECT_EQ(outer.width(), c.outerW) << c.width << "x" << c.height;
    EXPECT_EQ(outer.height(), c.outerH) << c.width << "x" << c.height;
    EXPECT_EQ(w->Text1->height(), forms::tw(c.outerH * 15.0 - 1260 - 180));
    EXPECT_EQ(w->Text1->width(), forms::tw(c.outerW * 15.0 - 216 - 180));
    EXPECT_EQ(w->Text1->pos(), QPoint(4, 52));  // the box and buttons keep their places
  }
}

// Each form is only loaded, not shown, to check its designed texts, fonts and sizes.
TEST_F(RTAWindowTest, DesignCaptionsAndTips) {
  QFRTAHLT* w = QFRTAHLTForm.get();
  EXPECT_EQ(str(w->Abbruch->text()), "Abbruch !!");
  EXPECT_EQ(str(w->SymboltabelleLang->toolTip()), "Zeigt vollständige Symboltabelle (mit allen Feldelementen) an");
  EXPECT_TRUE(w->Fortsetzen->font().bold());
  EXPECT_EQ(w->Text1->font().pointSizeF(), 10.5);
  EXPECT_EQ(w->Text1->geometry().topLeft(), QPoint(4, 52));
  QFRTADIA* d = QFRTADIAForm.get();
  EXPECT_EQ(str(d->windowTitle()), "Rudev: Prozessor");
  EXPECT_EQ(str(d->Symbolwert->toolTip()), "Feld für Zahleneingabe");
  EXPECT_EQ(d->size(), QSize(370, 180));
  QFRTAACK* q = QFRTAACKForm.get();
  EXPECT_EQ(str(q->Debugger->toolTip()), "Programm unterbrechen: Haltsignal setzen");
  EXPECT_EQ(q->size(), QSize(350, 72));
}

// ---- processor dialog ------------------------------------------------------------------------

// The input dialog: what the box shows first, what is typed, and the value
// handed back.
TEST_F(RTAWindowTest, InputValues) {
  struct Case {
    double stored;
    const char* shownFirst;
    std::string typed;  // replaces the box's text; "" keeps it
    bool enter;         // Enter instead of "Übernehmen"
    double expected;
  } cases[] = {
      {0, "", "", false, 0},
      {1.5, "1,5", "", false, 1.5},
      {1.5, "1,5", "2,5", true, 2.5},
      {0, "", "1E200", false, 9.999999999999E99},
      {0, "", "1E400", false, 9.999999999999E99},
      {0, "", "-1E400", false, -9.999999999999E99},
      {7, "7", "abc", false, 0},
      {0, "", "2,5,5", true, 2.5},
      {3, "3", std::string(10000, '1'), false, 0},
  };
  // Each case queues one step and calls RTADialog once. FIXErrCode is set to 77 so that the check
  // for 0 shows the dialog clears it. Values beyond ±9.999999999999E99 are clamped to that bound,
  // text that is not a number gives 0, "2,5,5" gives 2.5, and ten thousand 1s give 0.
  for (const Case& c : cases) {
    drive.then<QFRTADIA>([&](QFRTADIA* d) {
      EXPECT_EQ(str(d->windowTitle()), "Eingabe");
      EXPECT_EQ(boxText(d->Symbolwert), c.shownFirst);
      EXPECT_TRUE(d->Symbolwert->isVisibleTo(d));
      EXPECT_EQ(str(d->Übernehmen->text()), "Übernehmen");
      if (!c.typed.empty() || c.enter) {
        d->Symbolwert->clear();
        // A very long text is set in one go instead of typed key by key.
        if (c.typed.size() > 100)
          d->Symbolwert->setPlainText(QString::fromStdString(c.typed));
        else
          QTest::keyClicks(d->Symbolwert, QString::fromStdString(c.typed));
        // The label echoes the value read so far as "x = " followed by the number with the comma
        // separator.
        EXPECT_EQ(str(d->Symboltext->text()), "x = " + platform::formatNumber(c.expected));
      }
      if (c.enter)
        QTest::keyClick(d->Symbolwert, Qt::Key_Return);
      else
        d->Übernehmen->click();
    });
    int32_t ip = 4;
    std::string name = "Eingabe", instr = "input", msg = "Wert?", sym = "x";
    double v = c.stored;
    FIXErrCode = 77;
    RTADialog(ip, name, instr, msg, sym, v);
    EXPECT_EQ(v, c.expected) << c.typed.substr(0, 20);
    EXPECT_EQ(FIXErrCode, 0);
  }
}

// The output instruction shows the value with its message and no input box, and the close box ends
// it; pause shows neither the value nor the input box, and x keeps 2.25.
TEST_F(RTAWindowTest, OutputAndPauseShowAndKeepTheValue) {
  ASSERT_EQ(assemble({"_name Zeigen", "mov x 2.25", "output x Ergebnis", "pause Weiter", "exit"}), 0);
  drive.then<QFRTADIA>([](QFRTADIA* d) {
    EXPECT_EQ(str(d->windowTitle()), "Zeigen");
    EXPECT_EQ(str(d->Mitteilung->text()), "Ergebnis");
    EXPECT_EQ(str(d->Symboltext->text()), "x = 2,25");
    EXPECT_FALSE(d->Symbolwert->isVisibleTo(d));
    EXPECT_EQ(str(d->Übernehmen->text()), "Fortsetzen");
    d->close();  // the close box ends it like "Fortsetzen"
  });
  drive.then<QFRTADIA>([](QFRTADIA* d) {
    EXPECT_FALSE(d->Symboltext->isVisibleTo(d));
    EXPECT_FALSE(d->Symbolwert->isVisibleTo(d));
    d->Übernehmen->click();
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(value("x"), 2.25);
}

// The Info box names the instruction, the program name and the line number passed in.
TEST_F(RTAWindowTest, InfoBox) {
  h->answerBox("RT-Prozessor: input-Befehl", platform::kIdOK);
  drive.then<QFRTADIA>([](QFRTADIA* d) {
    d->Info->click();
    d->Übernehmen->click();
  });
  int32_t ip = 12;
  std::string name = "Prog", instr = "input", msg = "", sym = "x";
  double v = 0;
  RTADialog(ip, name, instr, msg, sym, v);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Der RT-Prozessor arbeitet einen input-Befehl ab. Es kann ein Zahlenwert eingegeben werden.\r\n\r\n"
            "Punkt=Dezimalpunkt, E=Exponent.\r\n\r\nProgrammname:  \tProg\r\nProgrammzeile: \t12");
}

TEST_F(RTAWindowTest, DialogAbortAnswers) {
  // Nein (by Esc in the query) keeps the dialog; Anhalten completes the
  // instruction and halts after it.
  ASSERT_EQ(assemble({"input x", "mov y 1", "exit"}), 0);
  // The steps nest. Esc here opens the query (step 2 answers Esc, meaning Nein) inside this step,
  // Abbrechen then opens a second query (step 3 chooses Debugger), and the halt window (step 4)
  // comes after the instruction.
  drive.then<QFRTADIA>([](QFRTADIA* d) {
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClicks(d->Symbolwert, "4");
    d->Abbrechen->click();
  });
  drive.then<QFRTAACK>([](QFRTAACK* q) {
    EXPECT_TRUE(q->Debugger->isEnabled());
    QTest::keyClick(q, Qt::Key_Escape);
  });
  drive.then<QFRTAACK>([](QFRTAACK* q) { q->Debugger->click(); });
  drive.then<QFRTAHLT>([](QFRTAHLT* w) {
    EXPECT_EQ(boxText(w->Text1), lf(RTARegisterText(1, 2, 2)));
    w->Fortsetzen->click();
  });
  EXPECT_EQ(run(), 0);
  // The typed value 4 is kept, and the halt signal is back at 0 after the halt.
  EXPECT_EQ(value("x"), 4);
  EXPECT_EQ(value("y"), 1);
  EXPECT_EQ(RTAHaltSignal, 0);
  EXPECT_EQ(hf.text2.log.back(), "");  // the instruction empties the status line after the dialog
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Haltsignal gesetzt"), hf.text2.log.end());

  // Ja ends the run with 90 and runs nothing more.
  drive.then<QFRTADIA>([](QFRTADIA* d) { d->Abbrechen->click(); });
  drive.then<QFRTAACK>([](QFRTAACK* q) { q->Ja->click(); });
  EXPECT_EQ(run(), 90);
  EXPECT_EQ(executions(2), 1);  // from the first run only
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Abbruchsignal gesetzt"), hf.text2.log.end());
}

// Calling RTAProcessor while a run waits in the pause dialog meets a guard box, answered No; the
// outer run then finishes normally.
TEST_F(RTAWindowTest, SecondProcessorCallMeetsTheGuard) {
  ASSERT_EQ(assemble({"pause", "mov y 5", "exit"}), 0);
  h->answerBox("RTA: Prozessor", platform::kIdNo);
  drive.then<QFRTADIA>([](QFRTADIA* d) {
    RTAProcessor();
    EXPECT_EQ(FIXAbortSignal, 0);
    d->Übernehmen->click();
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(value("y"), 5);
}

// ---- abort query -----------------------------------------------------------------------------

TEST_F(RTAWindowTest, QueryAnswersAndCloseBox) {
  // RTATaskTitle names the program in the query label.
  RTATaskTitle = "Karte";
  struct Case {
    QPushButton* QFRTAACK::*button;  // nullptr: the close box
    uint8_t answer;
  } cases[] = {{&QFRTAACK::Ja, 2}, {&QFRTAACK::Debugger, 1}, {&QFRTAACK::Nein, 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    // RTAAnswer starts at 2 unless 2 is the expected answer, so each case shows that the answer
    // was written; the close box gives 0, like Nein. RTASicherheitsabfrage(true) returns 0 in
    // every case, and the form is unloaded afterwards.
    RTAAnswer = 2;  // an earlier query's answer
    if (c.answer == 2) RTAAnswer = 0;
    drive.then<QFRTAACK>([&](QFRTAACK* q) {
      EXPECT_EQ(str(q->Label1->text()), "Karte abbrechen?");
      if (c.button)
        (q->*c.button)->click();
      else
        q->close();
    });
    EXPECT_EQ(RTASicherheitsabfrage(true), 0);
    EXPECT_EQ(RTAAnswer, c.answer);
    EXPECT_FALSE(QFRTAACKForm.isLoaded());
  }
}

}  // namespace
