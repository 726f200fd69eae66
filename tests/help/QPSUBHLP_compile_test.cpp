// The Htx compiler command: its dialogs, boxes and status texts.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "help/tool/QPSUBHLP_htx.h"
#include "tests/help/help_fixture.h"

namespace {

class HtxCommand : public HelpTest {
 protected:
  void SetUp() override {
    HelpTest::SetUp();
    // The directory name carries the process id, so test processes running side by side get
    // separate directories; any leftover from an earlier run is removed first, and TearDown
    // removes it again.
    dir = std::filesystem::absolute("htx_command_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    HelpTest::TearDown();
  }
  std::filesystem::path dir;
};

// Cancelling the open dialog: exactly one box (the introduction, OK button only) and one dialog
// are expected, no save dialog follows, and the status line reports the cancel.
TEST_F(HtxCommand, CancelledOpenDialogStops) {
  h->answerBox("Htx-Compiler", platform::kIdOK);
  h->cancelDialog();
  SUBHelpCompileHTXFile();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].title, "Htx-Compiler");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  // rfind with position 0 is a prefix test: the prompt must start with this sentence, and the rest
  // of the box text is not pinned.
  EXPECT_EQ(h->boxes()[0].prompt.rfind("Der Htx-Compiler ist ein Programmierwerkzeug für die Generierung der Quorel-Hilfe. ", 0), 0u);
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Htx-Datei. Empfehlung: <Doc-Verzeichnis>/QuoreHtx.txt");
  EXPECT_EQ(hf.text2.text(), "Htx-Compiler: Abbruch bei Dateidialog");
}

// Cancelling the second dialog after a readable source is chosen: still only the introduction box,
// and nothing is written.
TEST_F(HtxCommand, CancelledSaveDialogStops) {
  const std::string source = (dir / "Quorehtx.txt").string();
  std::ofstream(source, std::ios::binary) << "#PAG=A\r\n";
  h->answerBox("Htx-Compiler", platform::kIdOK);
  h->answerOpen(source);
  h->cancelDialog();
  SUBHelpCompileHTXFile();
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(hf.text2.text(), "Htx-Compiler: Abbruch bei Dateidialog");
  // A count of one means the directory holds only the source file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A full run answers two boxes with OK: the introduction and the closing box about linking the
// generated unit.
TEST_F(HtxCommand, CompilesWithStatusAndBoxes) {
  const std::string source = (dir / "Quorehtx.txt").string(), output = (dir / "QDINIHDE.cpp").string();
  // The source holds code-page bytes with CR LF line ends; the expected output comes from the
  // decoded UTF-8 lines, so the command must read the file the way HLPHtxReadLines does.
  std::ofstream(source, std::ios::binary) << "#PAG=\xdc" "ber\r\n#CHAPTER\r\nText\r\n#END\r\n";
  h->answerBox("Htx-Compiler", platform::kIdOK, 2);
  h->answerOpen(source);
  h->answerSave(output);
  SUBHelpCompileHTXFile();
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_NE(h->boxes()[1].prompt.find("Nun muß er noch gelinkt werden. "), std::string::npos);
  EXPECT_NE(h->boxes()[1].prompt.find("Dann bastelt es alles neu zusammen und der neue Hilfetext ist gelinkt."),
            std::string::npos);
  // The status line is set twice, once before the work and once after, so the second-to-last
  // logged text is the "kompilieren ..." one.
  ASSERT_GE(hf.text2.log.size(), 2u);
  EXPECT_EQ(hf.text2.log[hf.text2.log.size() - 2], source + " zu " + output + " kompilieren ...");
  EXPECT_EQ(hf.text2.text(), source + " zu " + output + " kompiliert. Fertig.");
  std::ifstream in(output, std::ios::binary);
  std::ostringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), HLPHtxCompile({"#PAG=Über", "#CHAPTER", "Text", "#END"}, output));
}

// A source that does not exist ends the command right after the open dialog: one box, one dialog,
// and a status text naming the path.
TEST_F(HtxCommand, UnreadableSourceEndsWithAStatusText) {
  h->answerBox("Htx-Compiler", platform::kIdOK);
  h->answerOpen((dir / "fehlt.txt").string());
  SUBHelpCompileHTXFile();
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(hf.text2.text(), "Htx-Compiler: Htx-Datei " + (dir / "fehlt.txt").string() + " ist nicht lesbar.");
}

}  // namespace
