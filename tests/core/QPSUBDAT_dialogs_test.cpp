// The four file dialogs and the text-file command.
#include <filesystem>
#include <string>

#include "QPSUBDAT_fixture.h"
#include "platform/fault.h"

namespace {

using DialogTest = SubDatTest;
using DialogFn = std::string (*)(const std::string&, const std::string&);

// Describes one dialog function per row: whether it is a save dialog, the flags it must pass, the
// status suffix for an empty name, and the size of the name buffer.
struct DialogCase {
  const char* name;
  DialogFn fn;
  bool save;
  int32_t flags;
  const char* emptyText;  // nullptr: an empty name is returned as it is
  int maxFileSize;
};

// Only the plain open dialog has no empty-name text; the three others refuse a blank name.
const DialogCase kDialogs[] = {
    {"open", SUBDatOpenDialog, false,
     platform::OFN_READONLY | platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST, nullptr, 260},
    {"openEx", SUBDatOpenDialogEx, false, platform::OFN_HIDEREADONLY, ": Dateiname leer.", 260},
    {"save", SUBDatSaveDialog, true,
     platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST,
     ": Leerer Dateiname bei Dateidialog.", 260},
    {"saveEx", SUBDatSaveDialogEx, true,
     platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_ALLOWMULTISELECT |
         platform::OFN_PATHMUSTEXIST | platform::OFN_EXPLORER | platform::OFN_NOLONGNAMES,
     ": Leerer Dateiname bei Dateidialog.", 4000},
};

// Queues the name that the next dialog of the case's kind returns.
void answer(platform::headless::ScopedHeadless& h, bool save, const std::string& name) {
  if (save)
    h->answerSave(name);
  else
    h->answerOpen(name);
}

// Each function appends "Alle Dateien|*.*|" to the filter and takes the default extension from the
// text after its "." ("dat" from "*.dat"). It leaves the initial folder empty and passes the flags
// and size from kDialogs. Cancelling returns "" with code 91 and the status "<title>:
// Fehlerabbruch bei Dateidialog.".
TEST_F(DialogTest, SetUpChosenNameAndCancel) {
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.name);
    // CommonDialog1 is reset so that the flags from the previous case do not carry over.
    CommonDialog1 = platform::CommonDialog{};
    h->clearRecords();
    answer(h, c.save, "/tmp/x.dat");
    EXPECT_EQ(c.fn("Titel", "Daten|*.dat"), "/tmp/x.dat");
    EXPECT_EQ(FIXErrCode, 0);
    ASSERT_EQ(h->dialogs().size(), 1u);
    const platform::FileDialogRequest& r = h->dialogs()[0].request;
    EXPECT_EQ(r.save, c.save);
    EXPECT_EQ(r.title, "Titel");
    EXPECT_EQ(r.filter, "Daten|*.dat|Alle Dateien|*.*|");
    EXPECT_EQ(r.defaultExt, "dat");
    EXPECT_EQ(r.initDir, "");
    EXPECT_EQ(r.fileName, std::string("\x00\x01\x02", 3));
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.maxFileSize, c.maxFileSize);

    h->cancelDialog();
    EXPECT_EQ(c.fn("Öffnen", "Daten|*.dat"), "");
    EXPECT_EQ(FIXErrCode, 91);
    EXPECT_EQ(status(), "Öffnen: Fehlerabbruch bei Dateidialog.");

    // A filter without "." is its own default extension.
    answer(h, c.save, "y");
    c.fn("T", "Alles|*");
    EXPECT_EQ(h->dialogs().back().request.defaultExt, "Alles|*");

    // An empty filter fails before any dialog.
    const size_t shown = h->dialogs().size();
    EXPECT_EQ(c.fn("T", ""), "");
    EXPECT_EQ(FIXErrCode, 91);
    EXPECT_EQ(status(), "Fehlerabbruch bei Dateidialog");
    EXPECT_EQ(h->dialogs().size(), shown);
  }
}

// A name of two blanks counts as empty for three of the functions: they return "" with code 38 and
// the title followed by their suffix. The plain open dialog returns the blanks as chosen and
// leaves the status alone.
TEST_F(DialogTest, EmptyNames) {
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.name);
    answer(h, c.save, "  ");
    hf.text2.setText("vorher");
    const std::string got = c.fn("Titel", "Fixbilder|*.fix");
    if (c.emptyText) {
      EXPECT_EQ(got, "");
      EXPECT_EQ(FIXErrCode, 38);
      EXPECT_EQ(status(), std::string("Titel") + c.emptyText);
    } else {
      EXPECT_EQ(got, "  ");
      EXPECT_EQ(FIXErrCode, 0);
      EXPECT_EQ(status(), "vorher");
    }
  }
}

// The read-only box state chosen in the dialog comes back in the OFN_READONLY bit of
// CommonDialog1.Flags.
TEST_F(DialogTest, OpenDialogTellsTheReadOnlyBox) {
  h->answerOpen("a.fix", true);
  SUBDatOpenDialog("T", "Fixbilder|*.fix");
  EXPECT_TRUE(CommonDialog1.Flags & platform::OFN_READONLY);
  h->answerOpen("a.fix", false);
  SUBDatOpenDialog("T", "Fixbilder|*.fix");
  EXPECT_FALSE(CommonDialog1.Flags & platform::OFN_READONLY);
}

// ---- text files ----------------------------------------------------------------------------
using EditTest = SubDatTest;

// This is compared as a whole against the request, so the order of entries and the trailing "|"
// both matter.
const char* const kTextFilter =
    "Textdateien (*.txt)|*.txt|Koeffizientendateien (*.coe)|*.coe|Farbskalendateien (*.csc)|*.csc|"
    "Daten (*.dat)|*.dat|Filtermatrizen (*.fir)|*.fir|Matrizendateien (*.mat)|*.mat|"
    "Passpunktdateien (*.pas)|*.pas|Basispunktdateien (*.paz)|*.paz|"
    "Positionierungsdateien (*.pos)|*.pos|RTA-Dateien|*.rta|SVG-Dateien|*.svg|VPA-Dateien|*.vpa|"
    "Texturdateien|*.txt|Alle Dateien|*.*|";

// For a new file the editor is shown modal, empty, monospaced and unlocked, with caption "Neue
// Textdatei <path>", and it is unloaded once. The edit queued in textWindowEdits is then written
// exactly as given.
TEST_F(EditTest, NewFileOpensAnEmptyEditor) {
  const std::string path = file("neu.txt");
  h->answerOpen(path);
  hf.textWindowEdits.push_back("erste Zeile\r\nzweite");
  SUBDatEditTextFile();
  EXPECT_EQ(FIXErrCode, 0);
  const platform::FileDialogRequest& r = h->dialogs().at(0).request;
  EXPECT_EQ(r.title, "Textdatei bearbeiten ...");
  EXPECT_EQ(r.filter, kTextFilter);
  EXPECT_EQ(r.defaultExt, "txt");
  EXPECT_EQ(r.flags, platform::OFN_HIDEREADONLY);
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& [shown, modal] = hf.textWindowShows[0];
  EXPECT_TRUE(modal);
  EXPECT_EQ(shown.caption, "Neue Textdatei " + path);
  EXPECT_EQ(shown.text, "");
  EXPECT_EQ(shown.helpPage, "Texteditor");
  EXPECT_TRUE(shown.monospaced);
  EXPECT_FALSE(shown.locked);
  EXPECT_EQ(hf.textWindowUnloads, 1);
  EXPECT_EQ(bytes(path), "erste Zeile\r\nzweite");
  EXPECT_EQ(status(), "Textdatei " + path + " bearbeiten: fertig");
  EXPECT_EQ(hf.text2.log.front(), "Textdatei bearbeiten ...");
}

// An unchanged edit leaves a file of one line-end style byte for byte as it was.
TEST_F(EditTest, UnchangedEditsKeepTheFile) {
  struct Case {
    const char* name;
    std::string content;
    std::string shown;  // what the window gets
  } cases[] = {
      {"crlf", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"lf", "a\nb\n\n", "a\r\nb\r\n\r\n"},
      {"cr", "a\rb", "a\r\nb"},
      {"no end", "eine Zeile", "eine Zeile"},
      {"cp1252", std::string("gr\xFC\xDF \x80 \x81\n", 9), "grüß € \xC2\x81\r\n"},
      {"nul", std::string("a\0b\n\0\n", 6), std::string("a\0b\r\n\0\r\n", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(std::string(c.name) + ".txt");
    writeBytes(path, c.content);
    // The permissions are set before the edit so that the final check shows the file's mode
    // survives it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    hf.textWindowShows.clear();
    h->answerOpen(path);
    SUBDatEditTextFile();
    EXPECT_EQ(FIXErrCode, 0);
    ASSERT_EQ(hf.textWindowShows.size(), 1u);
    EXPECT_EQ(hf.textWindowShows[0].first.caption, "Textdatei " + path);
    EXPECT_EQ(hf.textWindowShows[0].first.text, c.shown);
    EXPECT_EQ(bytes(path), c.content);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

// The file uses LF, so every line end of the edited text, CRLF or LF alike, is written as LF.
TEST_F(EditTest, EditedTextIsWrittenInTheFilesStyle) {
  const std::string path = file("lf.txt");
  writeBytes(path, "alt\n");
  h->answerOpen(path);
  hf.textWindowEdits.push_back("neu\r\nmehr\nnoch\r\n");
  SUBDatEditTextFile();
  EXPECT_EQ(bytes(path), "neu\nmehr\nnoch\n");
  // No temporary files are left beside it.
  int files = 0;
  // Counts the regular files in the fixture's folder; only lf.txt may remain.
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// The cases are consistent with counting characters other than line ends. Case two holds 30000 +
// 35535 = 65535 of them and is taken, while case four holds 30000 + 35536 = 65536 and is refused.
// A refused file gets a box answered OK, no window, code 0 and an unchanged file.
TEST_F(EditTest, TheEditorTakes65535Characters) {
  struct Case {
    std::string content;
    bool taken;
  } cases[] = {
      {std::string(65535, 'x'), true},
      {std::string(30000, 'x') + "\r\n" + std::string(35535, 'y') + "\r\n", true},
      {std::string(65536, 'x'), false},
      {std::string(30000, 'x') + "\n" + std::string(35536, 'y'), false},
      {std::string(200000, 'z'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.size());
    const std::string path = file("lang.txt");
    writeBytes(path, c.content);
    hf.textWindowShows.clear();
    h->clearRecords();
    h->answerOpen(path);
    // Only a refused file raises the editor's box, so OK is queued for it only in that case.
    if (!c.taken) h->answerBox("Quorel-Editor", platform::kIdOK);
    SUBDatEditTextFile();
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hf.textWindowShows.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(bytes(path), c.content);
    if (!c.taken) {
      ASSERT_EQ(h->boxes().size(), 1u);
      EXPECT_EQ(h->boxes()[0].prompt,
                "Tut mir leid, ich bin nur ein kleiner Editor. Textdateien länger als 65536 Zeichen kann ich nicht "
                "bearbeiten.");
      EXPECT_EQ(status(), "Textdatei bearbeiten ...");
    }
  }
}

// Cancelling gives code 91 and a blank name gives code 38. A folder gives code 86 with a nonzero
// FIXErrNumber, opens no window and leaves the folder in place.
TEST_F(EditTest, CancelFolderAndEmptyName) {
  h->cancelDialog();
  SUBDatEditTextFile();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Textdatei bearbeiten abgebrochen");

  h->answerOpen(" ");
  SUBDatEditTextFile();
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_EQ(status(), "Textdatei bearbeiten ...: Dateiname leer.");

  const std::string folder = file("ordner");
  std::filesystem::create_directory(folder);
  h->answerOpen(folder);
  SUBDatEditTextFile();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_NE(FIXErrNumber, 0);
  EXPECT_TRUE(hf.textWindowShows.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // With GLBTestGeneration set to -1, the same folder raises a RuntimeFault instead of being
  // reported through the codes.
  GLBTestGeneration = -1;
  h->answerOpen(folder);
  EXPECT_THROW(SUBDatEditTextFile(), platform::RuntimeFault);
}

}  // namespace
