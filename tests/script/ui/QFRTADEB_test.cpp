// The RT debugger window on the offscreen platform: program files, the save
// question, starting a program, signals, register presets and closing.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/HFCLOSE.h"
#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/qt/QtPlatform.h"
#include "platform/text.h"
#include "script/RTAManual.h"
#include "platform/headless/gtest.h"
#include "script/RTA.h"
#include "script/ui/QFRTADEB.h"
#include "script/ui/QFRTAACK.h"
#include "script/ui/QFRTAHLT.h"
#include "script/ui/RTAWindows.h"
#include "tests/script/ui/QFRTA_driver.h"
#include "tests/judge.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode so that line ends and single bytes arrive unchanged; a file
// that cannot be opened gives an empty string.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Binary mode writes the bytes exactly, with no line-end translation.
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

class QFRTADEBTest : public ::testing::Test {
 protected:
  // Clears the debugger globals that the tests read or change, and sets the earth radius and
  // flattening the debugger assembles with. It also makes a scratch folder named after the process
  // id, so test processes running at the same time do not share files.
  void SetUp() override {
    HFInstall(&hf);
    RTAInstall(&RTAWindowServices());
    RTAInstallDebuggerHooks();
    RTAResetTables();
    RTAActive = 0;
    RTARunMode = 0;
    RTAHaltSignal = 0;
    RTAExitSignal = 0;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    RTAOutputText.clear();
    RTADebugFileName.clear();
    RTADebugSavedText.clear();
    RTARegisterPresets = {};
    RTADebugEarthRadius = 6371004.202957195;
    RTADebugFlattening = 0;
    GLBTestGeneration = 0;
    dir = fs::temp_directory_path() / ("qfrtadeb_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    QFRTADEBUnload();
    QFRTAHLTProgramText = nullptr;
    RTAInstall(nullptr);
    HFInstall(nullptr);
    HPClearFault();
    RTARunMode = 0;
    FIXAbortSignal = 0;
    std::error_code ec;
    // Gives the owner full rights back before removing the folder, in case a test left it
    // read-only; the error_code overloads keep a failure here from throwing out of TearDown.
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  QFRTADEB* w() { return QFRTADEBForm.get(); }
  // Returns the titles of the message boxes shown so far, in order.
  std::vector<std::string> boxTitles() {
    std::vector<std::string> t;
    for (const auto& b : h->boxes()) t.push_back(b.title);
    return t;
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  fs::path dir;
};

// DebuggerMessage loads the window without showing it and puts the message in Text2; after an
// unload, a repaint request does not load it again.
TEST_F(QFRTADEBTest, LoadsHiddenWithProgramViewAndFilledServices) {
  RTAS().DebuggerMessage("Zielgeometrie im Sekundäroperanden ...");
  ASSERT_TRUE(QFRTADEBForm.isLoaded());
  EXPECT_FALSE(w()->isVisible());
  EXPECT_EQ(w()->Text2->text().toStdString(), "Zielgeometrie im Sekundäroperanden ...");
  EXPECT_TRUE(w()->ProgramViewVisible());
  EXPECT_EQ(w()->windowTitle().toStdString(), "RT-Debugger");
  EXPECT_EQ(w()->LDatei->text().toStdString(), "Assemblerprogramm (keine Datei vorhanden):");
  EXPECT_EQ(w()->TextAktiv->text().toStdString(), "Programm steht");
  EXPECT_EQ(w()->Fehlercode->text().toStdString(), "[kein Fehler]");
  // The program text is read back through QFRTAHLTProgramText, which also feeds the halt window's
  // program view.
  w()->SetProgramText("mov x 1\r\nexit\r\n");
  EXPECT_EQ(QFRTAHLTProgramText(), "mov x 1\r\nexit\r\n");
  QFRTADEBUnload();
  RTAS().DebuggerRepaint();  // no window: nothing is created
  EXPECT_FALSE(QFRTADEBForm.isLoaded());
}

// w() loads the form on demand, and loading writes the initialised message.
TEST_F(QFRTADEBTest, FormLoadWritesInitialisedMessage) {
  EXPECT_EQ(w()->Text2->text().toStdString(), "RTA-Debugger initialisiert");
}

// Save needs both text and a file name; Save As and Print need only text.
TEST_F(QFRTADEBTest, MenuEnablingFollowsTextFileAndView) {
  w()->RTABuildNewForm();
  EXPECT_FALSE(w()->mnuSpeichern->isEnabled());
  EXPECT_FALSE(w()->mnuSpeichernUnter->isEnabled());
  EXPECT_FALSE(w()->mnuDrucken->isEnabled());
  w()->SetProgramText("exit\r\n");
  w()->RTABuildNewForm();
  EXPECT_FALSE(w()->mnuSpeichern->isEnabled());  // no file name
  EXPECT_TRUE(w()->mnuSpeichernUnter->isEnabled());
  EXPECT_TRUE(w()->mnuDrucken->isEnabled());
  RTADebugFileName = "/tmp/a.rta";
  w()->RTABuildNewForm();
  EXPECT_TRUE(w()->mnuSpeichern->isEnabled());
  EXPECT_EQ(w()->LDatei->text().toStdString(), "Assemblerprogramm /tmp/a.rta:");
  // View 3 shows a listing, so cut and paste are disabled there while copy stays enabled.
  w()->mnuAnzeige_Click(3);
  EXPECT_EQ(w()->LDatei->text().toStdString(), "Aktueller Text:");
  EXPECT_FALSE(w()->mnuAusschneiden->isEnabled());
  EXPECT_FALSE(w()->mnuEinfügen->isEnabled());
  EXPECT_TRUE(w()->mnuKopieren->isEnabled());
  // With the program marked active, Start[1] and Start[2] are disabled while Start[0] and Halt
  // stay enabled; the rebuild leaves the status text set here.
  RTAActive = -1;
  w()->TextAktiv->setText("läuft");
  w()->RTABuildNewForm();
  EXPECT_FALSE(w()->Start[1]->isEnabled());
  EXPECT_FALSE(w()->Start[2]->isEnabled());
  EXPECT_TRUE(w()->Start[0]->isEnabled());
  EXPECT_TRUE(w()->Halt->isEnabled());
  EXPECT_EQ(w()->TextAktiv->text().toStdString(), "läuft");
  RTAActive = 0;
}

TEST_F(QFRTADEBTest, ErrorFieldShowsLastErrorLineButNeverLineZero) {
  RTACode.assign(14, RTACodeLine{});
  RTACode[0].LastError = 100;
  w()->RTABuildNewForm();
  EXPECT_EQ(w()->Fehlercode->text().toStdString(), "[kein Fehler]");
  RTACode[3].LastError = 102;
  RTACode[12].LastError = 105;
  w()->RTABuildNewForm();
  EXPECT_EQ(w()->Fehlercode->text().toStdString(), " (105/0012)");
}

TEST_F(QFRTADEBTest, ViewsWriteLabelsAndActivationReturnsToProgram) {
  struct Case {
    int16_t index;
    const char* label;
    bool program;
  } cases[] = {{1, "Instruction list", false},  {2, "RTA source file", true},
               {3, "Output text area", false},  {4, "Code table", false},
               {5, "Symbol table (without array elements)", false},
               {6, "Symbol table (full table)", false}, {7, "Runtime protocol", false}};
  // Output text for view 3; the listing is checked below to be exactly this text.
  RTAOutputText = "Hallo\r\nWelt";
  // Only index 2 shows the program view; every other index here shows a listing.
  for (const Case& c : cases) {
    w()->mnuAnzeige_Click(c.index);
    EXPECT_EQ(w()->Text2->text().toStdString(), c.label);
    EXPECT_EQ(w()->ProgramViewVisible(), c.program) << c.index;
  }
  w()->mnuAnzeige_Click(3);
  EXPECT_EQ(w()->ListingText(), "Hallo\r\nWelt");
  w()->Code->click();
  EXPECT_EQ(hf.text2.text(), "RTA-Debugger: Codetabelle");
  // Activation switches back to the program view even though a listing was chosen last.
  w()->Form_Activate();
  EXPECT_TRUE(w()->ProgramViewVisible());
}

// The save-as action is looked up by its object name.
TEST_F(QFRTADEBTest, MenuItemAndTooltipTexts) {
  const auto* save = w()->findChild<QAction*>("mnuAktuellenTextSpeichernUnter");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text().toStdString(), "Aktuellen Text sichern a&ls ...");
  EXPECT_EQ(w()->Symboltabelle->toolTip().toStdString(),
            "Die vom Assembler erzeugte Symboltabelle (ohne Variablen mit »(« und »)«)");
  EXPECT_EQ(w()->SymboltabelleLang->toolTip().toStdString(),
            "Die vom Assembler erzeugte Symboltabelle mit sämtlichen Einträgen");
}

TEST_F(QFRTADEBTest, AfterARunThroughTheHaltWindowOneClickSwitchesTheView) {
  // Single steps to the end, and an abort from a run-time error halt: each
  // passes through the halt window; afterwards one click shows the view.
  struct Case {
    int16_t mode;
    const char* program;
    bool abort;
  } cases[] = {{2, "mov x 7\r\nprintn x 1 0\r\nexit\r\n", false},
               {1, "mov x 7\r\nmov y 0\r\ndiv x y\r\nexit\r\n", true}};
  // The window is shown and events are drained so that it is a real top-level window that can take
  // focus; each run below opens the halt window on top of it.
  QFRTADEBShow();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Each program runs once per view button, to check that either button switches the view with a
    // single click.
    for (QPushButton* QFRTADEB::*view : {&QFRTADEB::Ausgabetext, &QFRTADEB::Laufzeitprotokoll}) {
      // A fresh driver is used for every run, with eight queued steps. A halt window is continued
      // or aborted as the case says, an abort query is answered Ja, and any other window is
      // closed. Steps that are not used are dropped along with the driver.
      QFRTADriver drive;
      for (int k = 0; k < 8; ++k)
        drive.then<QDialog>([&](QDialog* d) {
          if (auto* halt = dynamic_cast<QFRTAHLT*>(d)) {
            if (c.abort) {
              halt->Abbruch->click();
            } else {
              halt->Fortsetzen->click();
            }
          } else if (auto* query = dynamic_cast<QFRTAACK*>(d)) {
            query->Ja->click();
          } else {
            d->close();
          }
        });
      w()->SetProgramText(c.program);
      // Marking the text as saved keeps the save question from opening before the run.
      RTADebugSavedText = c.program;
      // Mode 2 halts after each instruction and mode 1 halts on a run-time error (here the
      // division by zero); in both cases the first window shown is the halt window.
      w()->mnuAusführen_Click(c.mode);
      ASSERT_FALSE(drive.shown.empty());
      EXPECT_EQ(drive.shown.front(), "QFRTAHLT");
      // The run leaves the program view in place.
      EXPECT_TRUE(w()->ProgramViewVisible());
      // The window system hands the activation back to the debugger only
      // with the click into it, after the click itself.
      EXPECT_NE(QGuiApplication::focusWindow(), w()->windowHandle());
      // The click alone must switch the view; activateWindow and the drained events then bring the
      // focus back so that the check below holds.
      QTest::mouseClick(w()->*view, Qt::LeftButton);
      w()->activateWindow();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      EXPECT_EQ(QGuiApplication::focusWindow(), w()->windowHandle());
      EXPECT_FALSE(w()->ProgramViewVisible()) << (w()->*view)->text().toStdString();
      // Returns to the program view (index 2) before the next case.
      w()->mnuAnzeige_Click(2);
    }
  }
  // Coming back from another window still shows the program.
  w()->mnuAnzeige_Click(3);
  // A plain widget that takes the activation away from the debugger.
  QWidget other;
  other.show();
  other.activateWindow();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_FALSE(w()->ProgramViewVisible());
  w()->activateWindow();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(w()->ProgramViewVisible());
}

// With nothing to assemble, Start reports in Text2 and in exactly one box, and writes nothing to
// the status log.
TEST_F(QFRTADEBTest, EmptyProgramIsNotStarted) {
  h->answerBox("RTA debugger", platform::kIdOK);
  w()->Start[0]->click();
  EXPECT_EQ(w()->Text2->text().toStdString(), "RTA source text is empty. Assembler cannot be started");
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "RTA source text is empty. Assembler cannot be started");
  EXPECT_TRUE(hf.text2.log.empty());
}

// Answering No to the save question runs the unsaved text; RTARunMode keeps the mode 1 given to
// the run.
TEST_F(QFRTADEBTest, StartAssemblesRunsAndReportsInOrder) {
  w()->SetProgramText("mov x 7\r\nprintn x 1 0\r\nexit\r\n");
  h->answerBox("VA-Rerurezid: Sicherungsabfrage", platform::kIdNo);
  RTARegisterPresets[0] = 4;
  w()->mnuAusführen_Click(1);
  EXPECT_EQ(RTARunMode, 1);
  EXPECT_EQ(RTAOutputText, " 7");
  // The debugger's own status texts, in order, between the machine's.
  std::vector<std::string> own;
  // The log also holds the machine's own texts, so only lines starting with "RTA debugger:" (rfind
  // from position 0 is a starts-with test) and the exit line are kept.
  for (const std::string& t : hf.text2.log)
    if (t.rfind("RTA debugger:", 0) == 0 || t == "RTA: processor run exit") own.push_back(t);
  EXPECT_EQ(own, (std::vector<std::string>{"RTA debugger: Assembling", "RTA debugger: Assembled",
                                           "RTA debugger: processor is running", "RTA: processor run exit"}));
  EXPECT_EQ(w()->Text2->text().toStdString(), "Exit");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(w()->Fehlercode->text().toStdString(), "[kein Fehler]");
}

// Cancel on the save question stops before assembling: one status line, no error code, and the
// single box asks for Save As because no file name is set.
TEST_F(QFRTADEBTest, CancelledSaveQuestionStartsNothing) {
  w()->SetProgramText("exit\r\n");
  h->answerBox("VA-Rerurezid: Sicherungsabfrage", platform::kIdCancel);
  w()->mnuAusführen_Click(0);
  EXPECT_EQ(hf.text2.log, (std::vector<std::string>{"Abort. Assembler not started"}));
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Der aktuelle Text hat sich geändert. Speichern unter?");
}

// Returns 0 without a box for empty text and for text equal to the saved copy. With a file name
// set and the answer Yes, it writes the text into that file and makes the text the saved copy.
TEST_F(QFRTADEBTest, SaveQuestionOnlyForChangedNonEmptyText) {
  EXPECT_EQ(w()->RTASaveTextIfChanged(), 0);  // empty
  RTADebugSavedText = "exit\r\n";
  w()->SetProgramText("exit\r\n");
  EXPECT_EQ(w()->RTASaveTextIfChanged(), 0);  // unchanged
  EXPECT_TRUE(h->boxes().empty());
  RTADebugFileName = (dir / "p.rta").string();
  w()->SetProgramText("exit\r\nexit\r\n");
  h->answerBox("VA-Rerurezid", platform::kIdYes);
  EXPECT_EQ(w()->RTASaveTextIfChanged(), 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Der aktuelle Text hat sich geändert. Speichern in Datei " +
                                      (dir / "p.rta").string() + "?");
  EXPECT_EQ(readBytes(dir / "p.rta"), "exit\r\nexit\r\n");
  EXPECT_EQ(RTADebugSavedText, "exit\r\nexit\r\n");
}

// The file mixes a bare CR, a bare LF, a CRLF and no final break. Opening turns each break into
// CRLF, adds one at the end, and decodes the bytes as Windows-1252.
TEST_F(QFRTADEBTest, OpenSplitsEveryLineEndAndDecodesWindows1252) {
  const fs::path file = dir / "prog.rta";
  writeBytes(file, "mov x 1\rprints Gr\xFC\xDF" "e\nadd x 2\r\nexit");
  h->answerOpen(file.string());
  w()->mnuÖffnen_Click();
  const std::string expected = "mov x 1\r\nprints Grüße\r\nadd x 2\r\nexit\r\n";
  EXPECT_EQ(w()->ProgramText(), expected);
  EXPECT_EQ(RTADebugSavedText, expected);
  EXPECT_EQ(RTADebugFileName, file.string());
  EXPECT_EQ(w()->Text2->text().toStdString(), "Program from file " + file.string() + " read");
  EXPECT_EQ(hf.text2.text(), "RTA debugger: RTA source text opened");
  // Opening sets the saved copy, so no save question opens.
  EXPECT_EQ(w()->RTASaveTextIfChanged(), 0);  // counts as unchanged
  EXPECT_TRUE(h->boxes().empty());

  // Edit, save over a longer file, open again: the Windows-1252 bytes, unchanged line ends.
  w()->SetProgramText("prints \xC3\xA4\xE2\x82\xAC\xE4\xB8\x80\r\nexit");
  // The file on disk is longer than the new text, so the exact byte comparison also shows it was
  // truncated. The text's own line ends are written with none added, and its last character comes
  // out as a '?' byte.
  w()->mnuSpeichern_Click();
  EXPECT_EQ(readBytes(file), "prints \xE4\x80?\r\nexit");
  EXPECT_EQ(w()->Text2->text().toStdString(), "Text in file " + file.string() + " written");
  EXPECT_EQ(hf.text2.text(), "RTA debugger: source file saved");
  h->answerOpen(file.string());
  w()->mnuÖffnen_Click();
  // Reading the file back yields the written bytes as text, now ending in CRLF.
  EXPECT_EQ(w()->ProgramText(), "prints ä€?\r\nexit\r\n");
}

// A cancelled open only writes a status line; a file that cannot be read is reported in a box, and
// the text and the empty file name stay as they were.
TEST_F(QFRTADEBTest, OpenCancelledAndUnreadableFileLeaveTheText) {
  w()->SetProgramText("exit\r\n");
  RTADebugSavedText = "exit\r\n";
  h->cancelDialog();
  w()->mnuÖffnen_Click();
  EXPECT_EQ(hf.text2.text(), "Open aborted");
  h->answerOpen((dir / "missing.rta").string());
  h->answerBox("", platform::kIdOK);
  w()->mnuÖffnen_Click();
  EXPECT_EQ(w()->ProgramText(), "exit\r\n");
  EXPECT_TRUE(RTADebugFileName.empty());
  ASSERT_FALSE(h->boxes().empty());
  EXPECT_NE(h->boxes().back().prompt.find("Error on reading a RTA source text"), std::string::npos);
}

// Cancelling Save As changes nothing and sets no error code.
TEST_F(QFRTADEBTest, SaveAsAndItsFailures) {
  w()->SetProgramText("exit\r\n");
  h->cancelDialog();
  w()->mnuSpeichernUnter_Click();
  EXPECT_EQ(w()->Text2->text().toStdString(), "Save as ... aborted");
  EXPECT_EQ(FIXErrCode, 0);

  const fs::path file = dir / "neu.rta";
  // A successful Save As writes the text and takes the new path as the file name.
  h->answerSave(file.string());
  w()->mnuSpeichernUnter_Click();
  EXPECT_EQ(readBytes(file), "exit\r\n");
  EXPECT_EQ(RTADebugFileName, file.string());
  EXPECT_EQ(hf.text2.text(), "RTA debugger: RTA source text in new file " + file.string() + " saved");
  EXPECT_EQ(w()->Text2->text().toStdString(), "RTA program in file " + file.string() + " saved");

  // A folder that cannot be written: reported, file name gone, saved copy
  // "??", the old file whole (root writes anyway, so only for other users).
  if (::geteuid() != 0) {
    // The owner keeps read and execute rights but loses write rights.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    w()->SetProgramText("mov x 1\r\n");
    h->answerBox("", platform::kIdOK, -1);
    w()->mnuSpeichern_Click();
    EXPECT_TRUE(RTADebugFileName.empty());
    EXPECT_EQ(RTADebugSavedText, "??");
    EXPECT_EQ(w()->Text2->text().toStdString(), "Error on saving the RTA source text");
    // The old file is left whole after the failed write.
    EXPECT_EQ(readBytes(file), "exit\r\n");
    fs::permissions(dir, fs::perms::owner_all);
  }

  // Save As into a folder that does not exist: two reports, no name, "??".
  w()->SetProgramText("exit\r\n");
  // Counting the boxes first lets the check below see exactly two new ones.
  const size_t boxesBefore = h->boxes().size();
  h->answerSave((dir / "missing" / "x.rta").string());
  h->answerBox("", platform::kIdOK, 2);
  w()->mnuSpeichernUnter_Click();
  EXPECT_EQ(h->boxes().size(), boxesBefore + 2);
  EXPECT_TRUE(RTADebugFileName.empty());
  EXPECT_EQ(RTADebugSavedText, "??");
  EXPECT_EQ(w()->ProgramText(), "exit\r\n");
  // Save As does not create missing folders.
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // With no file name, Save sets error code 113 and reports in a box.
  RTADebugFileName.clear();
  h->answerBox("RTA: Save", platform::kIdOK);
  w()->mnuSpeichern_Click();
  EXPECT_EQ(FIXErrCode, 113);
  EXPECT_EQ(h->boxes().back().prompt, "No actual file name available");
  EXPECT_EQ(w()->Text2->text().toStdString(), "Save: No file name available");
}

// Delete also works from a listing view; it ends in the program view with the text, the file name
// and the saved copy all empty.
TEST_F(QFRTADEBTest, DeleteAsksThenEmptiesTextAndName) {
  RTADebugFileName = "x.rta";
  RTADebugSavedText = "exit\r\n";
  w()->SetProgramText("exit\r\n");
  w()->mnuAnzeige_Click(4);
  w()->mnuLöschen_Click();
  EXPECT_TRUE(w()->ProgramText().empty());
  EXPECT_TRUE(RTADebugFileName.empty());
  EXPECT_TRUE(RTADebugSavedText.empty());
  EXPECT_TRUE(w()->ProgramViewVisible());
  EXPECT_EQ(hf.text2.text(), "RTA debugger: RTA source text deleted");
}

// With no program running, both the Halt button and Esc in the text box set the halt signal to -1
// and leave the abort signal at 0.
TEST_F(QFRTADEBTest, SignalsWhenIdle) {
  w()->Halt->click();
  EXPECT_EQ(RTAHaltSignal, -1);
  EXPECT_EQ(hf.text2.text(), "Haltsignal gesetzt");
  RTAHaltSignal = 0;
  QTest::keyClick(w()->Text1, Qt::Key_Escape);
  EXPECT_EQ(RTAHaltSignal, -1);
  EXPECT_EQ(FIXAbortSignal, 0);
}

// Each click runs up to two dialogs, fed by answers queued in advance. An answer of {true,
// nullopt} ends the click with the old presets, and values are taken only when both dialogs return
// them.
TEST_F(QFRTADEBTest, RegisterDialogsTakeValuesOnlyWhenBothConfirmed) {
  RTARegisterPresets = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::array<double, 8> before = RTARegisterPresets;
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  w()->Register->click();
  EXPECT_EQ(RTARegisterPresets, before);
  EXPECT_EQ(w()->Text2->text().toStdString(), "RTA: Register Dialog aborted");
  EXPECT_EQ(hf.text2.text(), "RTA: Register Dialog abgebrochen");

  // Here the first dialog gives values but the second is abandoned, so nothing is taken and the
  // status texts differ from those of the first case.
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{10, 11, 12, 13}});
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  w()->Register->click();
  EXPECT_EQ(RTARegisterPresets, before);
  EXPECT_EQ(w()->Text2->text().toStdString(), "Register Dialog aborted");
  EXPECT_EQ(hf.text2.text(), "RTA - Register Dialog abgebrochen ");

  // Both dialogs answer: the first four values go to presets 0 to 3 and the second four to presets
  // 4 to 7.
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{10, 11, 12, 13}});
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{14, 15, 16, 17}});
  w()->Register->click();
  EXPECT_EQ(RTARegisterPresets, (std::array<double, 8>{10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(w()->Text2->text().toStdString(), "Register Values changed");
  EXPECT_EQ(hf.text2.text(), "RTA - Registerwerte übernommen ");
  // Five dialogs in all, one from the first click and two from each later click; the last one is
  // the second dialog of the third click.
  ASSERT_EQ(hf.paramDialogs.size(), 5u);
  const HFParamDialog& second = hf.paramDialogs.back().first;
  EXPECT_EQ(second.caption, "Dialog RT-Register 2/2");
  EXPECT_EQ(second.label[0], "Register r4: ");
  // The bounds are ±9.999999999999E+99.
  EXPECT_EQ(second.max[3], 9.999999999999E+99);
  EXPECT_EQ(second.min[0], -9.999999999999E+99);
}

// Cancel on the close question keeps the window loaded and shown, with its file name.
TEST_F(QFRTADEBTest, ClosingAsksAndCancelKeepsTheWindow) {
  w()->show();
  w()->SetProgramText("exit\r\n");
  RTADebugFileName = (dir / "k.rta").string();
  h->answerBox("VA-Rerurezid", platform::kIdCancel);
  w()->Beenden->click();
  ASSERT_TRUE(QFRTADEBForm.isLoaded());
  EXPECT_TRUE(w()->isVisible());
  EXPECT_EQ(RTADebugFileName, (dir / "k.rta").string());

  // While a program is active, closing first asks about it; the answer No keeps the window.
  RTAActive = -1;
  h->answerBox("RTA: Programm ist bereits aktiv ...", platform::kIdNo);
  w()->mnuExit_Click();
  EXPECT_EQ(hf.text2.text(), "Abbruch zurückgewiesen. Nicht geschlossen");
  EXPECT_TRUE(w()->isVisible());
  RTAActive = 0;

  // No on the save question closes the window and clears the file name. The window goes only once
  // the DeferredDelete events are sent, so those events are sent before the unload is checked.
  h->answerBox("VA-Rerurezid", platform::kIdNo);
  w()->Beenden->click();
  EXPECT_EQ(hf.text2.text(), "RTA-Debugger: Ende");
  EXPECT_TRUE(RTADebugFileName.empty());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(QFRTADEBForm.isLoaded());
  // w() loads a new form here, and it starts with no text.
  EXPECT_TRUE(w()->ProgramText().empty());  // a new window starts empty
}

TEST_F(QFRTADEBTest, FailedSaveInTheClosingQuestionKeepsTheWindow) {
  w()->show();
  w()->SetProgramText("exit\r\n");
  RTADebugFileName = (dir / "no such folder" / "k.rta").string();
  h->answerBox("VA-Rerurezid", platform::kIdYes);
  h->answerBox("", platform::kIdOK, -1);
  w()->Beenden->click();
  ASSERT_TRUE(QFRTADEBForm.isLoaded());
  EXPECT_TRUE(w()->isVisible());
  EXPECT_EQ(w()->ProgramText(), "exit\r\n");
  EXPECT_EQ(RTADebugSavedText, "??");
}

// HFQueryUnloadDebugger hooks the debugger's close questions into HFQueryUnload. A cancel makes
// the call return false, sets Cancel to 17 and calls the unload callback for no window.
TEST_F(QFRTADEBTest, MainWindowCloseRunsTheDebuggerQuestionsFirst) {
  HFQueryUnloadDebugger = QFRTADEBQueryClose;
  w()->SetProgramText("exit\r\n");
  h->answerBox("VA-Rerurezid", platform::kIdCancel);
  int Cancel = 0;
  std::vector<std::string> unloaded;
  EXPECT_FALSE(HFQueryUnload(Cancel, [&](const std::string& n) { unloaded.push_back(n); }));
  EXPECT_EQ(Cancel, 17);
  EXPECT_TRUE(unloaded.empty());
  EXPECT_EQ(w()->ProgramText(), "exit\r\n");

  // Declined: the program ends, and the later unload asks nothing more.
  h->answerBox("VA-Rerurezid", platform::kIdNo);
  // Cancel must be reset, because the call above left it at 17.
  Cancel = 0;
  EXPECT_TRUE(HFQueryUnload(Cancel, [&](const std::string& n) {
    unloaded.push_back(n);
    // The callback unloads the debugger by its name; the total of two boxes shows that no second
    // question came.
    if (n == "QFRTADEB") QFRTADEBUnload();
  }));
  EXPECT_EQ(Cancel, 0);
  EXPECT_FALSE(QFRTADEBForm.isLoaded());
  EXPECT_EQ(h->boxes().size(), 2u);
  HFQueryUnloadDebugger = nullptr;
}

// ---- the visible text: clipboard, export, help ------------------------------------

TEST_F(QFRTADEBTest, CutCopyPasteCountLineBreaksAsTwo) {
  // Positions count each CRLF as two characters: "ab\r\n" is 4 long, so SelStart 4 falls just
  // before "cd" and a length of 4 takes "cd\r\n".
  w()->SetProgramText("ab\r\ncd\r\nef");
  w()->SetSelStart(4);  // before "cd"
  w()->SetSelLength(4); // "cd\r\n"
  EXPECT_EQ(w()->SelStart(), 4);
  EXPECT_EQ(w()->SelLength(), 4);
  w()->mnuKopieren_Click();
  EXPECT_EQ(platform::clipboardText(), "cd\r\n");

  // Paste inserts before the selection and keeps it.
  platform::setClipboardText("XY\r\n");
  w()->SetSelStart(4);
  w()->SetSelLength(2);
  // The clipboard text goes in at position 4, before the two selected characters, and SelStart
  // stays 4.
  w()->mnuEinfügen_Click();
  EXPECT_EQ(w()->ProgramText(), "ab\r\nXY\r\ncd\r\nef");
  EXPECT_EQ(w()->SelStart(), 4);

  w()->SetSelStart(0);
  w()->SetSelLength(4);
  w()->mnuAusschneiden_Click();
  EXPECT_EQ(platform::clipboardText(), "ab\r\n");
  EXPECT_EQ(w()->ProgramText(), "XY\r\ncd\r\nef");
  EXPECT_EQ(w()->SelStart(), 0);

  // Cut of everything from position 0.
  w()->SetSelStart(0);
  // A length past the end takes the rest of the text, which here is all of it.
  w()->SetSelLength(100);
  w()->mnuAusschneiden_Click();
  EXPECT_EQ(platform::clipboardText(), "XY\r\ncd\r\nef");
  EXPECT_TRUE(w()->ProgramText().empty());

  // An empty clipboard pastes nothing; an empty selection copies nothing.
  w()->SetProgramText("exit");
  platform::setClipboardText("");
  w()->mnuEinfügen_Click();
  EXPECT_EQ(w()->ProgramText(), "exit");
  platform::setClipboardText("alt");
  w()->mnuKopieren_Click();
  EXPECT_EQ(platform::clipboardText(), "");
}

// In a listing view, copy works on the listing, while cut and paste change neither the listing nor
// the program text.
TEST_F(QFRTADEBTest, ListingViewCopiesButNeitherCutsNorPastes) {
  w()->SetProgramText("exit\r\n");
  RTAOutputText = "Ausgabe\r\nzwei";
  w()->mnuAnzeige_Click(3);
  w()->SetSelStart(0);
  w()->SetSelLength(9);
  w()->mnuKopieren_Click();
  EXPECT_EQ(platform::clipboardText(), "Ausgabe\r\n");
  w()->mnuAusschneiden_Click();
  w()->mnuEinfügen_Click();
  EXPECT_EQ(w()->ProgramText(), "exit\r\n");
  EXPECT_EQ(w()->ListingText(), "Ausgabe\r\nzwei");
}

// Ctrl+C, Ctrl+V and F3 pressed in the text box reach the debugger's menu actions; the window is
// made active first so that its shortcuts apply.
TEST_F(QFRTADEBTest, ShortcutsReachTheMenuNotTheBox) {
  w()->show();
  QApplication::setActiveWindow(w());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w()));
  w()->SetProgramText("abc");
  w()->Text1->setFocus();
  w()->SetSelStart(1);
  w()->SetSelLength(1);
  QTest::keyClick(w()->Text1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(platform::clipboardText(), "b");
  platform::setClipboardText("Z");
  QTest::keyClick(w()->Text1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w()->ProgramText(), "aZbc");  // inserted before the selection, which stays
  QTest::keyClick(w()->Text1, Qt::Key_F3);
  EXPECT_EQ(w()->Text2->text().toStdString(), "Code table");
}

// The export writes the listing that is shown, not the program, as Windows-1252 bytes; the
// program's file name and saved copy stay as they were.
TEST_F(QFRTADEBTest, SavesVisibleTextAsExportWithoutTouchingTheProgramFile) {
  RTADebugFileName = "prog.rta";
  RTADebugSavedText = "exit\r\n";
  w()->SetProgramText("exit\r\n");
  w()->mnuAnzeige_Click(4);
  const std::string listing = w()->ListingText();
  const fs::path file = dir / "code.txt";
  // A 5000-byte file already in place shows that the export truncates it.
  writeBytes(file, std::string(5000, 'x'));
  h->answerSave(file.string());
  w()->mnuAktuellenTextSpeichernUnter_Click();
  EXPECT_EQ(readBytes(file), platform::toCp1252(listing));
  EXPECT_EQ(RTADebugFileName, "prog.rta");
  EXPECT_EQ(RTADebugSavedText, "exit\r\n");
  EXPECT_EQ(hf.text2.text(), "RTA debugger: Actual text saved in file " + file.string() + " ");
  EXPECT_EQ(w()->Text2->text().toStdString(), "Actual text saved in file " + file.string() + " ");
  // Cancelling the export reports the same text as a cancelled Save As.
  h->cancelDialog();
  w()->mnuAktuellenTextSpeichernUnter_Click();
  EXPECT_EQ(w()->Text2->text().toStdString(), "Save as ... aborted");
}

// Help item 1 shows the task text in a box, item 4 shows an about box with sample instructions,
// and item 2 shows the manual in a monospaced text window.
TEST_F(QFRTADEBTest, HelpItems) {
  h->answerBox("Die Aufgabe beim Programmieren von Kartennetzentwürfen in Quorel ", platform::kIdOK);
  w()->mnuHilfe_Click(1);
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string& task = h->boxes()[0].prompt;
  const std::string first =
      "Einen Kartennetzentwurf zu rechnen heißt, Quellkoordinaten x, y in Zielkoordinaten x', y' zu "
      "transformieren. \r\n\r\nDer Direkttransformator";
  EXPECT_EQ(task.substr(0, first.size()), first);
  EXPECT_NE(task.find("bereit. Diese muss das RTA-Programm in die Kartenkoordinaten"), std::string::npos);
  EXPECT_EQ(task.substr(task.size() - 17), "Inversformel.  \r\n");

  h->answerBox("RTA: Über RTA ...", platform::kIdOK);
  w()->mnuHilfe_Click(4);
  EXPECT_EQ(hf.text2.text(), "RTA: Hilfe ...");
  const std::string& about = h->boxes()[1].prompt;
  EXPECT_NE(about.find("\r\n\r\n   add\tx\t20\t ; Addiere 20 zu x , \r\n   sub\tx\ta\t ; Subtrahiere a von x, \r\n"
                       "   mul\tx\t6371\t ; Multipliziere x mit 6371, \r\n   div\tx\tb3\t ; Dividiere x durch b3 "
                       "\r\n   ...\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(about.substr(about.size() - 11), "nutzt. \r\n\r\n");

  w()->mnuHilfe_Click(2);
  EXPECT_EQ(hf.textWindow.caption, "RTA Documentation");
  EXPECT_EQ(hf.textWindow.text, RTAManualText());
  EXPECT_TRUE(hf.textWindow.monospaced);
}

TEST_F(QFRTADEBTest, PrintFailureIsReported) {
  // With no printer, printing reports both in a box and in a status line. Once a printer is
  // available, one print job is made at 10 points in the Monospaced widget's font family.
  h->setPrinterAvailable(false);
  w()->SetProgramText("exit\r\n");
  h->answerBox("RTA printing ...", platform::kIdOK);
  w()->mnuDrucken_Click();
  EXPECT_EQ(h->boxes().back().prompt, "Error while text printing ");
  EXPECT_EQ(hf.text2.text(), "Error while text printing");
  h->setPrinterAvailable(true);
  w()->mnuDrucken_Click();
  ASSERT_EQ(h->prints().size(), 1u);
  EXPECT_EQ(h->prints()[0].options.fontSize, 10);
  EXPECT_EQ(h->prints()[0].options.fontFamily, w()->Monospaced->font().family().toStdString());
  EXPECT_EQ(hf.text2.text(), "RTA debugger: Text sent on printer");
}

// What poppler's tool printed; a tool that fails fails the test.
std::string run(const std::vector<std::string>& argv) { return judge::answer(judge::run(argv)); }

// Runs on the real Qt platform, prints to a PDF file, and checks the printed text with pdftotext.
TEST(QFRTADEBPrint, PrintsVisibleTextAtTheMargins) {
  platform::qt::QtPlatform qtPlatform;
  HFHeadless hf;
  HFInstall(&hf);
  // The PDF is named after the process id and removed both before and after the test.
  const std::string pdf = (fs::temp_directory_path() / ("qfrtadeb_" + std::to_string(::getpid()) + ".pdf")).string();
  std::remove(pdf.c_str());
  QFRTADEB* w = QFRTADEBForm.get();
  w->SetProgramText("mov x 1\r\nprints Grüße\r\nexit\r\n");
  platform::setPrintToFile(pdf);
  w->mnuDrucken_Click();
  platform::setPrintToFile("");
  QFRTADEBUnload();
  HFInstall(nullptr);
  EXPECT_EQ(hf.text2.text(), "RTA debugger: Text sent on printer");
  const std::string plain = run({"pdftotext", "-enc", "UTF-8", "-layout", pdf, "-"});
  EXPECT_NE(plain.find("mov x 1"), std::string::npos);
  EXPECT_NE(plain.find("prints Grüße"), std::string::npos);
  // With -bbox, pdftotext gives word boxes in points; the first regex reads the page size and the
  // second reads the top-left corner of the word "mov".
  const std::string bbox = run({"pdftotext", "-bbox", pdf, "-"});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bbox, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
  const double pageWidth = std::stod(m[1]), pageHeight = std::stod(m[2]);
  ASSERT_TRUE(std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>mov<")));
  // From the printable area's corner, which lies a few points inside the page.
  EXPECT_GT(std::stod(m[1]), pageWidth / 14.0);
  EXPECT_LT(std::stod(m[1]), pageWidth / 14.0 + 20.0);
  EXPECT_GT(std::stod(m[2]), pageHeight / 20.0);
  EXPECT_LT(std::stod(m[2]), pageHeight / 20.0 + 20.0);
  std::remove(pdf.c_str());
}

}  // namespace
