// Saving, header saving, save as, close, delete, exit and the question before
// a changed accumulator is replaced.
#include <algorithm>
#include <filesystem>
#include <string>

#include "QPSUBDAT_fixture.h"
#include "platform/fault.h"

namespace {

using SaveTest = SubDatTest;

// The refusals of save and header save: box, status, code and abort mark.
TEST_F(SaveTest, RefusalsLeaveACode) {
  // Plain save refuses with 38 when there is no file and with 99 when the file is write-protected.
  // The header save uses 99 for both. Every refusal sets GLBAbortSeen, shows one OK box and leaves
  // a status text.
  struct Case {
    bool header;
    const char* name;
    int16_t readOnly;
    uint8_t code;
    const char* text;
    const char* statusText;
  } cases[] = {
      {false, "<Leerbild>", 0, 38, "Kein aktueller Dateiname vorhanden.\r\nBitte »Speichern unter« verwenden.",
       "Speichern wegen fehlender Datei fehlgeschlagen."},
      {false, "", 0, 38, "Kein aktueller Dateiname vorhanden.", "Speichern wegen fehlender Datei fehlgeschlagen."},
      {false, "x.fix", -1, 99,
       "Aktuelle Datei ist schreibgeschützt. Speichern wird abgelehnt.\r\nBitte erst Schreibschutz löschen.",
       "Speichern wegen Schreibschutz fehlgeschlagen."},
      {true, "<Gelöscht>", 0, 99, "Kein aktueller Dateiname vorhanden.",
       "Speichern wegen fehlender Datei fehlgeschlagen."},
      {true, "x.fix", -1, 99, "Aktuelle Datei ist schreibgeschützt.", "Speichern wegen Schreibschutz fehlgeschlagen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.header ? "header " : "save ") << c.name);
    putImage(0, c.name);
    GLBReadOnly = c.readOnly;
    GLBAbortSeen = 0;
    h->clearRecords();
    h->answerBox("Bilddatei speichern", platform::kIdOK);
    int32_t store = 0;
    if (c.header)
      SUBDatSaveHeader(store, "Bildkopf des Akkumulators speichern");
    else
      SUBDatSave(store, "Akkumulator speichern");
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(GLBAbortSeen, -1);
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_NE(h->boxes()[0].prompt.find(c.text), std::string::npos);
    EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
    EXPECT_EQ(status(), c.statusText);
    // A refused save must not create a file, not even relative to the working directory.
    EXPECT_FALSE(std::filesystem::exists("x.fix"));
  }
}

// A store other than 0 is refused with 99 even when it holds a plain path, and nothing is written.
// The success status must not appear.
TEST_F(SaveTest, OnlyTheAccumulatorIsWritten) {
  const std::string path = file("copy.fix");
  putImage(8, path);  // a plain path, as a store copy leaves it
  h->answerBox("Quorel", platform::kIdOK);
  int32_t store = 8;
  SUBDatSave(store, "Zweitoperandenregister speichern");
  EXPECT_EQ(FIXErrCode, 99);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Ablehnung zur Sicherheit: Schreiben sollte nur aus Bildspeicher 0 erfolgen ... ");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(status().find("Speichern: Fertig."), std::string::npos);
}

TEST_F(SaveTest, SaveWritesTheWholeImageAndAnAbortKeepsTheOldFile) {
  const std::string path = file("acc.fix");
  // Forty rows let the abort set at the second event-pump call fall in the middle of writing the
  // pixels.
  writeFix(path, 5, 40, 1, 0.0f, "Alt");
  int32_t store = 0;
  SUBDatOpenFixNamed(store, "", path);
  GLBReadOnly = 0;
  const std::string old = bytes(path);

  RMMat[0].at(2, 2, 1) = -42.0f;
  RMHeader[0].ComTitl = "Neu";
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });
  SUBDatSave(store, "Akkumulator speichern");
  EXPECT_EQ(FIXErrCode, 90);
  // The aborted save leaves the old bytes whole, yet the status still reports "Fertig."; only code
  // 90 shows the abort.
  EXPECT_EQ(bytes(path), old);
  EXPECT_EQ(status(), path + " Speichern: Fertig.");

  // Repeating the save without the abort hook writes both the changed title and the changed pixel.
  // The file is read back to prove it.
  SUBDatSave(store, "Akkumulator speichern");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), path + " Speichern: Fertig.");
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(),
                      "Datei " + path + " wird in Datei " + path + " geschrieben ..."),
            hf.text2.log.end());
  FIXHeader back;
  ImageMatrix m;
  FIXMatRead(back, m, path);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(back.ComTitl.trimmed(), "Neu");
  EXPECT_EQ(m.at(2, 2, 1), -42.0f);
  EXPECT_EQ(m.at(5, 40, 1), value(0.0f, 5, 40, 1));
}

// A header-only save rewrites the first 512 bytes and nothing else. The pixel changed in memory,
// 99 at (1, 1), is not written.
TEST_F(SaveTest, HeaderSaveChangesOnlyTheHeader) {
  const std::string path = file("hdr.fix");
  writeFix(path, 4, 4, 1, 0.0f, "Alt");
  int32_t store = 0;
  SUBDatOpenFixNamed(store, "", path);
  GLBReadOnly = 0;
  const std::string old = bytes(path);
  RMHeader[0].ComTitl = "Neu";
  RMMat[0].at(1, 1, 1) = 99.0f;
  SUBDatSaveHeader(store, "Bildkopf des Akkumulators speichern");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), path + " Dateikopf speichern: Fertig.");
  const std::string now = bytes(path);
  EXPECT_EQ(now.substr(512), old.substr(512));
  FIXHeader back;
  FIXHdrRead(back, path);
  EXPECT_EQ(back.ComTitl.trimmed(), "Neu");
}

// Save as connects store 0 to the new path, clears the write protection and enters the path in the
// recent list. The dialog asks before overwriting and hides the read-only box.
TEST_F(SaveTest, SaveAsConnectsAndClearsTheProtection) {
  putImage(0, "<Neues Bild. Noch keine Datei da.>");
  GLBReadOnly = -1;
  const std::string path = file("neu.fix");
  h->answerSave(path);
  int32_t store = 0;
  SUBDatSaveAs(store, "Akkumulator speichern unter ...");
  EXPECT_EQ(FIXErrCode, 0);
  const auto& d = h->dialogs().at(0).request;
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.title, "Akkumulator speichern unter ...");
  EXPECT_EQ(d.flags, platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST);
  EXPECT_EQ(RMFileName[0], path);
  EXPECT_EQ(GLBReadOnly, 0);
  EXPECT_EQ(GLBRecentFiles[1], path);
  EXPECT_EQ(status(), "Speichern unter: Fertig.");
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(),
                      "Bild wird als Datei " + path + " neu gespeichert ..."),
            hf.text2.log.end());
  FIXHeader back;
  ImageMatrix m;
  FIXMatRead(back, m, path);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(m.at(3, 2, 1), 7.0f);

  // Another store keeps the path in brackets.
  putImage(9, "<x>");
  h->answerSave(file("drei.fix"));
  int32_t nine = 9;
  SUBDatSaveAs(nine);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[9], "<" + file("drei.fix") + ">");
  EXPECT_TRUE(std::filesystem::exists(file("drei.fix")));
  EXPECT_EQ(h->dialogs().back().request.title, "Speichern unter ...");
}

// Cancelling gives 91, and a blank name gives 38. Neither changes the connected name.
TEST_F(SaveTest, SaveAsFailuresAndCancel) {
  putImage(0, "alt.fix");
  h->cancelDialog();
  int32_t store = 0;
  SUBDatSaveAs(store);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(RMFileName[0], "alt.fix");
  EXPECT_EQ(status(), "Speichern unter ...: Fehlerabbruch bei Dateidialog.");

  // An empty name is no target.
  h->answerSave("   ");
  SUBDatSaveAs(store);
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_EQ(RMFileName[0], "alt.fix");

  // An abort keeps the old file whole and names the code.
  const std::string path = file("old.fix");
  writeFix(path, 2, 2, 1, 0.0f);
  const std::string old = bytes(path);
  // The array and the header's Y are both raised to 40 rows. The header then still matches the
  // array and is not refused with 20, and the write runs long enough for the first pump call to
  // abort it.
  RMMat[0].redimImage(3, 40, 1, 1.0f);
  RMHeader[0].ImgYYYY.lo = 40;
  h->answerSave(path);
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  SUBDatSaveAs(store);
  EXPECT_EQ(FIXErrCode, 90);
  // An abort during save as keeps the old file, adds no recent entry and names code 90 in the
  // status.
  EXPECT_EQ(status(), "Speichern unter: Fehler 90");
  EXPECT_EQ(bytes(path), old);
  EXPECT_TRUE(GLBRecentFiles[1].empty());

  // A folder that does not exist is a trapped run-time fault.
  h->answerSave(file("nirgends/x.fix"));
  SUBDatSaveAs(store);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_NE(FIXErrNumber, 0);
  GLBTestGeneration = -1;
  h->answerSave(file("nirgends/x.fix"));
  EXPECT_ANY_THROW(SUBDatSaveAs(store));
}

// A store whose header does not describe its array is refused by save and
// save as with 20 before anything is written: the file of the same name keeps
// its bytes.
TEST_F(SaveTest, AStoreWhoseHeaderDoesNotDescribeItsArrayIsRefused) {
  // Each spoiler breaks the agreement between header and array in a different way. These are an
  // empty header with an empty array, a 1 x 1 header over a 3 x 2 array, a wrong row count, and a
  // wrong band count.
  const struct {
    const char* what;
    void (*spoil)();
  } cases[] = {
      {"a store never given an image", [] {
         RMHeader[0] = FIXHeader{};
         RMMat[0] = ImageMatrix{};
       }},
      {"the header of a freed store over a 3 x 2 image", [] {
         int32_t X = 1, Y = 1;
         uint8_t nb = 1;
         FIXHdrInit(RMHeader[0], X, Y, nb, 1, "BINARY");
       }},
      {"3 x 40 in the header, 3 x 2 in the array", [] { RMHeader[0].ImgYYYY.lo = 40; }},
      {"two bands in the header, one in the array", [] { RMHeader[0].ImgNofB.lo = 2; }},
  };
  std::string text;
  // FIXDescErrorText supplies the user text for code 20, which this test expects from every case.
  FIXDescErrorText(20, text);
  EXPECT_EQ(text, "Matrizendimension falsch");
  const std::string path = file("kept.fix");
  writeFix(path, 2, 2, 1, 0.0f);
  const std::string old = bytes(path);
  for (const auto& c : cases) {
    for (const bool as : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (as ? ", save as" : ", save"));
      putImage(0, path);
      GLBReadOnly = 0;
      c.spoil();
      int32_t store = 0;
      if (as) {
        h->answerSave(path);
        SUBDatSaveAs(store);
      } else {
        SUBDatSave(store, "Akkumulator speichern");
      }
      EXPECT_EQ(FIXErrCode, 20);
      // Plain save ends with its usual "Fertig." status even when refused with 20. Save as names
      // the code in the status instead.
      EXPECT_EQ(status(), as ? "Speichern unter: Fehler 20" : path + " Speichern: Fertig.");
      EXPECT_EQ(bytes(path), old);
    }
  }
}

// ---- close -----------------------------------------------------------------------------
using CloseTest = SubDatTest;

// A closed accumulator holds a 2 x 2 one-band FIXPOINT image named "<Leerbild>", with array xhi 2
// + 16 = 18. The store stays marked as occupied.
void expectClosed() {
  EXPECT_EQ(RMFileName[0], "<Leerbild>");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 2);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), "FIXPOINT");
  EXPECT_EQ(RMHeader[0].RadBLev, 2550000);
  EXPECT_EQ(RMHeader[0].RadWLev, 0);
  EXPECT_EQ(RMMat[0].xhi(), 18);
  EXPECT_EQ(RMOccupied[0], -1);
}

// A bracketed name means no file, so close asks nothing even though pixels changed. The new empty
// image is filled from GLBNewImageValues[0]. Store 0 is shown once, with false.
TEST_F(CloseTest, WithoutFileItClosesWithoutAsking) {
  putImage(0, "<Neues Bild. Noch keine Datei da.>");
  RMOccupied[0] = 0;
  GLBPixelsChanged = -1;
  GLBNewImageValues[0] = 10.0f;
  SUBDatClose();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(h->boxes().empty());
  expectClosed();
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 10.0f);
  EXPECT_EQ(status(), "Schliessen: Fertig.");
  ASSERT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(hf.shownStores[0], std::make_pair(int32_t{0}, false));
}

// A changed header together with a file leads to a save question. Cancel refuses the close with 91
// and keeps the image and its change mark. No closes the store and clears the mark.
TEST_F(CloseTest, AChangedImageWithFileIsOfferedForSaving) {
  struct Case {
    int answer;
    bool closed;
  } cases[] = {{platform::kIdCancel, false}, {platform::kIdNo, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    putImage(0, file("a.fix"));
    GLBHeaderChanged = -1;
    GLBAbortSeen = 0;
    h->clearRecords();
    h->answerBox("Vor Schließen: Geändertes Bild speichern unter ...", c.answer);
    SUBDatClose();
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(h->boxes()[0].prompt, "Bild wurde geändert. Soll es gesichert werden?");
    if (c.closed) {
      EXPECT_EQ(FIXErrCode, 0);
      expectClosed();
      EXPECT_EQ(GLBHeaderChanged, 0);
    } else {
      EXPECT_EQ(FIXErrCode, 91);
      EXPECT_EQ(RMFileName[0], file("a.fix"));
      EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
      EXPECT_EQ(GLBAbortSeen, -1);
      EXPECT_EQ(GLBHeaderChanged, -1);
      EXPECT_EQ(status(), "Fehler beim Speichern des alten Bildes. Schließen abgelehnt.");
    }
  }
  // Unchanged: no question.
  putImage(0, file("a.fix"));
  GLBPixelsChanged = GLBHeaderChanged = 0;
  h->clearRecords();
  SUBDatClose();
  EXPECT_TRUE(h->boxes().empty());
  expectClosed();
}

// ---- delete and exit ---------------------------------------------------------------------
using DeleteTest = SubDatTest;

// A write-protected file is refused with 99 and no question. A store without a file is refused
// with 38. Answering No to the safety question gives 91. In every case the file and the name stay.
TEST_F(DeleteTest, RefusalsAndConfirmation) {
  const std::string path = file("weg.fix");
  writeFix(path, 2, 2, 1, 0.0f);
  struct Case {
    std::string name;
    int16_t readOnly;
    int answer;  // 0: no question expected
    uint8_t code;
    const char* statusText;
  } cases[] = {
      {path, -1, 0, 99, "Löschen wegen Schreibschutz fehlgeschlagen."},
      {"<Leerbild>", 0, 0, 38, "Löschen wegen fehlender Dateiverbindung fehlgeschlagen."},
      {path, 0, platform::kIdNo, 91, "Datei wurde doch nicht gelöscht."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statusText);
    putImage(0, c.name);
    GLBReadOnly = c.readOnly;
    h->clearRecords();
    if (c.answer)
      h->answerBox("Sicherheitsabfrage", c.answer);
    else
      h->answerBox("Datei löschen", platform::kIdOK);
    // Reset so that each case's code can only come from this call.
    FIXErrCode = 0;
    SUBDatDeleteFile();
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(status(), c.statusText);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(RMFileName[0], c.name);
  }
  // The first box recorded is the safety question of the last case. Its default button is 2, so a
  // bare Enter does not delete the file.
  EXPECT_EQ(h->boxes()[0].prompt, "Bilddatei " + path + " tatsächlich löschen?");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNo);
  EXPECT_EQ(h->boxes()[0].defaultButton, 2);

  // Yes deletes the file and renames the store "<Gelöscht>". The pixels stay in memory.
  h->answerBox("Sicherheitsabfrage", platform::kIdYes);
  FIXErrCode = 0;
  SUBDatDeleteFile();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(RMFileName[0], "<Gelöscht>");
  EXPECT_EQ(RMMat[0].at(3, 2, 1), 7.0f);
  EXPECT_EQ(status(), "Löschen der Datei " + path + ": Fertig.");
}

// Exit shrinks every occupied store to a 0..1 array and leaves unoccupied stores such as 5 empty.
// Headers and names are left alone. The image library is unloaded once. The release message is the
// second-to-last log line.
TEST_F(DeleteTest, ExitShrinksOccupiedStoresAndUnloads) {
  putImage(0, "a.fix");
  putImage(17, "<b>");
  const FIXHeader header = RMHeader[17];
  SUBDatExit();
  for (int k : {0, 17}) {
    EXPECT_EQ(RMMat[k].xlo(), 0);
    EXPECT_EQ(RMMat[k].xhi(), 1);
    EXPECT_EQ(RMMat[k].yhi(), 1);
    EXPECT_EQ(RMMat[k].bhi(), 1);
    EXPECT_EQ(RMOccupied[k], -1);
  }
  EXPECT_TRUE(RMMat[5].empty());
  EXPECT_EQ(RMHeader[17], header);
  EXPECT_EQ(RMFileName[17], "<b>");
  EXPECT_EQ(hf.unloads, 1);
  EXPECT_EQ(status(), "Beenden: Quorel wird terminiert ...");
  EXPECT_EQ(hf.text2.log.at(hf.text2.log.size() - 2), "Beenden: Bildspeicher werden freigegeben ...");
}

// ---- the question before replacing a changed image ------------------------------------------
using SaveChangedTest = SubDatTest;

TEST_F(SaveChangedTest, AnswersDecideAboutTheChangeMarks) {
  const std::string path = file("g.fix");
  // Cancel gives 91 and keeps the change marks. No clears them without writing. Yes saves in
  // place, or goes to save as when the file is write-protected. A cancelled save-as dialog gives
  // 91 and keeps the marks.
  struct Case {
    int answer;
    int16_t readOnly;
    bool saveDialog;      // Yes leads to save as
    bool cancelDialog;    // ... which is cancelled
    uint8_t code;
    bool cleared;
  } cases[] = {
      {platform::kIdCancel, 0, false, false, 91, false},
      {platform::kIdNo, 0, false, false, 0, true},
      {platform::kIdYes, 0, false, false, 0, true},    // saves in place
      {platform::kIdYes, -1, true, false, 0, true},    // write-protected: save as
      {platform::kIdYes, -1, true, true, 91, false},   // save as cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.answer << " " << c.readOnly << " " << c.cancelDialog);
    // The file is removed first, so afterwards its existence shows whether this case wrote
    // anything.
    std::filesystem::remove(path);
    putImage(0, path);
    GLBReadOnly = c.readOnly;
    GLBPixelsChanged = GLBHeaderChanged = -1;
    h->clearRecords();
    h->answerBox("Bildsicherung: Speichern unter ...", c.answer);
    if (c.saveDialog) {
      if (c.cancelDialog)
        h->cancelDialog();
      else
        h->answerSave(path);
    }
    FIXErrCode = 0;
    SUBDatSaveChanged();
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(GLBPixelsChanged, c.cleared ? 0 : -1);
    EXPECT_EQ(GLBHeaderChanged, c.cleared ? 0 : -1);
    EXPECT_EQ(h->boxes().at(0).buttons, platform::kMbYesNoCancel);
    EXPECT_EQ(std::filesystem::exists(path), c.answer == platform::kIdYes && !c.cancelDialog);
    if (c.saveDialog) {
      EXPECT_EQ(h->dialogs().at(0).request.title, "Bildsicherung: Speichern unter ...");
    }
  }
}

// The store's path lies in a missing folder, so Yes leads to a save that fails with 86. A second
// box reports the failure, and the pixel change mark is kept.
TEST_F(SaveChangedTest, AFailedSaveKeepsTheMarks) {
  putImage(0, file("nirgends/g.fix"));
  GLBPixelsChanged = -1;
  h->answerBox("Bildsicherung", platform::kIdYes);
  h->answerBox("Neues Bild", platform::kIdOK);
  SUBDatSaveChanged();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(GLBPixelsChanged, -1);
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[1].prompt, "Fehler beim Sichern des alten Bildes. Funktionsabbruch.");
  EXPECT_EQ(status(), "Beim Sichern des alten Bildes ist was schiefgelaufen. Funktionsabbruch.");
}

}  // namespace
