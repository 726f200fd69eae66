// The dispatcher's frame around a command: busy check, save offer, undo copy,
// operand fetch, margin fill, the procedure, clean-up, summary line and the
// after-success state of every command type.
#include <dirent.h>

#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "QMSQUEEZ_fixture.h"
#include "platform/fault.h"

namespace {

// Counts the entries of /proc/self/fd. The total includes ".", ".." and the descriptor that
// opendir itself holds, so only the difference between two counts means anything. If the directory
// cannot be opened, the result is 0.
int openFileCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// The stub records what it sees while the procedure runs: the process flag, the error subtext, and
// whether store 4 already holds a copy of store 0. The checks after the call then cover the state
// after success.
TEST_F(SqueezeTest, SuccessfulUnaryCommand) {
  putImage(0, 5.0f, 4, 3);
  int16_t flagDuringCall = 0;
  std::string subtextDuringCall;
  bool store4WasCopy = false;
  // Stub keys are the command name padded with dashes to 16 characters: "FIR-Filter" has 10
  // characters plus 6 dashes. runCmd passes the bare name, and the stub records p.CmdName, which
  // is also the bare name.
  stub("FIR-Filter------", [&](CMDParams&) {
    flagDuringCall = GLBProcessFlag;
    subtextDuringCall = HPErrSubtext;
    // With the 4 x 3 image, pixel (2, 2) lies inside it. This shows the undo copy exists before
    // the procedure runs, not only after it.
    store4WasCopy = RMOccupied[4] == -1 && RMMat[4].at(2, 2, 1) == 5.0f && RMHeader[4] == RMHeader[0];
  });
  runCmd("FIR-Filter", "UNI");
  EXPECT_EQ(calls, std::vector<std::string>{"FIR-Filter"});
  EXPECT_TRUE(statusLogHas("Operation »FIR-Filter« angewiesen."));
  // The flag reads -1 inside the procedure and 0 afterwards, so it is set only for the procedure's
  // duration.
  EXPECT_EQ(flagDuringCall, -1);
  EXPECT_EQ(subtextDuringCall, "Fehler bei FIR-Filter");
  EXPECT_TRUE(store4WasCopy);
  EXPECT_EQ(GLBUndoValid, -1);
  EXPECT_EQ(GLBProcessFlag, 0);
  EXPECT_EQ(GLBProcessName, "FIR-Filter");
  EXPECT_EQ(HPErrCaller, "FIR-Filter");
  // Starting from 0, one UNI command leaves the undo counter at -1. Every command lowers it by
  // one, as NilLowersTheCountBelowZero also shows.
  EXPECT_EQ(GLBNoUndoCount, -1);
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_EQ(GLBHeaderChanged, 0);
  EXPECT_EQ(hf.caption, "Quorel");
  // Store 0 gets one image-info call and one redraw, the latter with the flag false.
  EXPECT_EQ(hf.imageInfoStores, std::vector<int32_t>{0});
  ASSERT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(hf.shownStores[0], std::make_pair(0, false));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(h->boxes().empty());
}

// The last column of the type table, from both states of the change flags.
TEST_F(SqueezeTest, AfterSuccessByCommandType) {
  // from00 and from11 hold the expected {pixels, header} change flags after starting with both
  // flags at 0 or both at -1.
  struct Case {
    const char* type;
    bool redraw;
    int16_t from00[2];  // pixels, header after a start with both clear
    int16_t from11[2];  // ... with both set
    bool undoInvalid;
    bool asksSave;  // when changed
  } cases[] = {
      {"UN0", false, {-1, 0}, {-1, -1}, false, false}, {"BI0", false, {-1, 0}, {-1, -1}, false, false},
      {"TR0", false, {-1, 0}, {-1, -1}, false, false}, {"UNI", true, {-1, 0}, {-1, -1}, false, false},
      {"BIN", true, {-1, 0}, {-1, -1}, false, false},  {"TER", true, {-1, 0}, {-1, -1}, false, false},
      {"TRI", true, {-1, 0}, {-1, -1}, false, false},  {"GEO", true, {-1, -1}, {-1, -1}, false, false},
      {"ACC", true, {-1, 0}, {-1, -1}, false, false},  {"LOA", false, {0, 0}, {-1, -1}, false, false},
      {"MOV", true, {0, 0}, {-1, -1}, true, false},    {"NEW", true, {0, 0}, {0, 0}, true, true},
      {"SAV", false, {0, 0}, {0, 0}, false, false},    {"HDR", true, {0, -1}, {-1, -1}, false, false},
      {"HD0", false, {0, -1}, {-1, -1}, false, false}, {"HDS", false, {0, 0}, {-1, 0}, false, false},
      {"NIL", false, {0, 0}, {-1, -1}, false, false},  {"RON", false, {0, 0}, {-1, -1}, false, false},
      {"VIS", false, {0, 0}, {-1, -1}, false, false},  {"WON", false, {-1, 0}, {-1, 0}, false, true},
      {"CPX", true, {-1, -1}, {-1, -1}, true, true},
  };
  // Every type runs once from each start state, so each row checks both of its flag pairs.
  for (const Case& c : cases) {
    for (int16_t start : {int16_t{0}, int16_t{-1}}) {
      SCOPED_TRACE(std::string(c.type) + (start ? " changed" : " unchanged"));
      resetState();
      hf.shownStores.clear();
      putImage(0, 1.0f);
      // Stores 8 and 9 are filled beforehand so that types which need operands open no dialog. The
      // checks below confirm these stores stay occupied.
      putImage(8, 2.0f);
      putImage(9, 3.0f);
      GLBPixelsChanged = GLBHeaderChanged = start;
      // Undo starts valid, so that the rows with undoInvalid can show the command clearing it.
      GLBUndoValid = -1;
      const size_t boxesBefore = h->boxes().size();
      // Only NEW, WON and CPX have asksSave set. From the changed state they ask to save, and the
      // test answers No so that the command goes ahead.
      if (c.asksSave && start) h->answerBox("Aktuelles Bild speichern", platform::kIdNo);
      stub("Dump/Edit-------");
      runCmd("Dump/Edit", c.type);
      EXPECT_EQ(calls.size(), 1u);
      calls.clear();
      // Chooses the expected pair by start state. For example, HDS starting changed expects pixels
      // -1 and header 0, so that command clears the header flag.
      const int16_t* expect = start ? c.from11 : c.from00;
      EXPECT_EQ(GLBPixelsChanged, expect[0]);
      EXPECT_EQ(GLBHeaderChanged, expect[1]);
      EXPECT_EQ(GLBUndoValid, c.undoInvalid ? 0 : -1);
      EXPECT_EQ(hf.shownStores.empty(), !c.redraw);
      // Exactly one new box appears when a save question is expected, and none otherwise.
      EXPECT_EQ(h->boxes().size() - boxesBefore, (c.asksSave && start) ? 1u : 0u);
      EXPECT_EQ(RMOccupied[0], -1);
      EXPECT_EQ(RMOccupied[8], -1);  // occupied operands are used unchanged
      EXPECT_EQ(RMOccupied[9], -1);
    }
  }
}

// Types are matched exactly: a different case, an empty string or a trailing space is rejected
// like an unknown name.
TEST_F(SqueezeTest, UnknownCommandTypes) {
  for (const char* type : {"uni", "Geo", "", "XYZ", "UNI ", "\xff\xfe"}) {
    SCOPED_TRACE(type);
    resetState();
    putImage(0, 1.0f);
    stub("FIR-Filter------");
    hf.text2.setText("vorher");
    GLBAbortSeen = -1;
    // The status text, abort flag and error code are preset so the checks can show which of them
    // the rejection path resets and which it leaves alone.
    FIXErrCode = 12;
    h->answerBox("Squeeze meldet internen Fehler", platform::kIdOK);
    runCmd("FIR-Filter", type);
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().prompt, std::string("Unbekannter Befehlstyp: ") + type);
    EXPECT_EQ(h->boxes().back().buttons, platform::kMbOK);
    // No summary line is written, the procedure is not called, and there is no undo copy and no
    // counter change. The command stops before the undo step.
    EXPECT_EQ(status(), "vorher");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(RMOccupied[4], 0);
    EXPECT_EQ(GLBNoUndoCount, 0);
    EXPECT_EQ(GLBAbortSeen, 0);  // steps 3 and 4 ran
    EXPECT_EQ(FIXErrCode, 0);
  }
}

// A name with no bound procedure only raises the "not implemented" box. The undo copy, the change
// flag and the redraw still happen as on success.
TEST_F(SqueezeTest, KeyWithoutProcedureIsHandledLikeSuccess) {
  for (const char* name : {"CMYK in XY transformieren", "Hangneigung", "", "\xc3\x28kaputt"}) {
    SCOPED_TRACE(name);
    resetState();
    hf.shownStores.clear();
    putImage(0, 1.0f);
    h->answerBox("Squeeze meldet internen Fehler", platform::kIdOK);
    runCmd(name, "UNI");
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().prompt, std::string("Funktion ") + name + " ist noch nicht implementiert");
    EXPECT_EQ(RMOccupied[4], -1);  // the undo copy was made
    EXPECT_EQ(GLBPixelsChanged, -1);
    EXPECT_EQ(hf.shownStores.size(), 1u);
    EXPECT_EQ(GLBProcessFlag, 0);
  }
}

// Three phases run on one accumulator: unchanged, changed with the question cancelled, and changed
// under the undo reservation.
TEST_F(SqueezeTest, SaveOfferBeforeNew) {
  stub("Öffnen----------");
  putImage(0, 1.0f, 3, 2, 1, "<Neues Bild. Noch keine Datei da.>");
  // Unchanged: no question.
  runCmd("Öffnen", "NEW");
  // With both change flags clear, NEW asks nothing and runs the procedure.
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(calls.size(), 1u);

  // Changed, question cancelled: nothing opened.
  calls.clear();
  GLBPixelsChanged = -1;
  // Cancel stops before the procedure. The status line gets "Und abgebrochen.", the pixel flag
  // stays set, and FIXErrCode ends as 91.
  h->answerBox("Vor Öffnen: Aktuelles Bild speichern ...", platform::kIdCancel);
  runCmd("Öffnen", "NEW");
  EXPECT_EQ(status(), "Operation »Öffnen« angewiesen. Und abgebrochen.");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_EQ(FIXErrCode, 91);

  // Under the undo reservation there is no save offer.
  GLBNoUndoCount = 1;
  runCmd("Öffnen", "NEW");
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(GLBNoUndoCount, 0);
}

// The accumulator's file name points into a folder that does not exist, so answering Yes to the
// save question makes the save fail.
TEST_F(SqueezeTest, FailedSaveOffer) {
  for (int answer : {platform::kIdNo, platform::kIdYes}) {
    SCOPED_TRACE(answer);
    resetState();
    stub("Öffnen----------");
    putImage(0, 1.0f, 3, 2, 1, file("fehlt/nicht/da.fix"));  // its folder does not exist
    GLBPixelsChanged = -1;
    // Answers are queued for the boxes in the order they appear: the save question, the error box,
    // the "Neues Bild" box, and finally the safety question with the answer under test.
    h->answerBox("Vor Öffnen", platform::kIdYes);
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    h->answerBox("Neues Bild", platform::kIdOK);
    h->answerBox("Sicherheitsabfrage", answer);
    runCmd("Öffnen", "NEW");
    const auto& last = h->boxes().back();
    EXPECT_EQ(last.title, "Sicherheitsabfrage");
    EXPECT_EQ(last.prompt,
              "Sichern des Akkumulatorbildes ist nicht geglückt.\r\nBeim Fortsetzen kann der Akkumulator "
              "verlorengehen. Dennoch fortsetzen?");
    EXPECT_EQ(last.buttons, platform::kMbYesNo);
    EXPECT_TRUE(statusLogHas("Fehler beim Speichern des alten Bildes."));
    // The code is read once here, because in the Yes branch the summary line must carry this same
    // code.
    const uint8_t saveCode = FIXErrCode;
    EXPECT_NE(saveCode, 0);
    if (answer == platform::kIdNo) {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(status(), "Fehler beim Speichern des alten Bildes.");
    } else {
      // The command runs and, as the procedure leaves the code alone, ends with the save's code.
      EXPECT_EQ(calls.size(), 1u);
      // rfind(prefix, 0) == 0 is a prefix test, since the error description follows in
      // parentheses.
      EXPECT_EQ(status().rfind("Öffnen: Fehler mit Code " + std::to_string(saveCode) + " (", 0), 0u) << status();
    }
    EXPECT_EQ(GLBPixelsChanged, -1);
  }
}

TEST_F(SqueezeTest, SecondOperandFetch) {
  const std::string path = writeFix("sop.fix", 9.0f);
  bool sawOperand = false;
  // During the call, store 8 must hold the operand's value 9 at pixel (1, 1), whether that value
  // came from the store or from the dialog.
  stub("Add-------------", [&](CMDParams&) { sawOperand = RMOccupied[8] == -1 && RMMat[8].at(1, 1, 1) == 9.0f; });

  // Store 8 occupied: no dialog, unchanged afterwards.
  putImage(0, 1.0f);
  putImage(8, 9.0f, 3, 2, 1, "<mein>");
  runCmd("Add", "BIN");
  EXPECT_TRUE(sawOperand);
  EXPECT_TRUE(h->dialogs().empty());
  EXPECT_EQ(RMOccupied[8], -1);
  // An operand that was already in store 8 is used as it is: no dialog, and it stays occupied with
  // its name.
  EXPECT_EQ(RMFileName[8], "<mein>");

  // Store 8 empty: the open dialog, and store 8 free again afterwards.
  sawOperand = false;
  // Emptying store 8 (default matrix, not occupied) makes the BIN command fetch it through the
  // open dialog.
  RMMat[8] = ImageMatrix{};
  RMOccupied[8] = 0;
  h->answerOpen(path);
  runCmd("Add", "BIN");
  EXPECT_TRUE(sawOperand);
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Sekundäroperator bereitstellen");
  // Afterwards the fetched operand is freed again. The matrix shrinks to one element at index 1,
  // while the header and file name are kept.
  EXPECT_EQ(RMOccupied[8], 0);
  EXPECT_EQ(RMMat[8].size(), 1);
  EXPECT_EQ(RMMat[8].xlo(), 1);
  EXPECT_EQ(RMHeader[8].ImgXXXX.lo, 3);  // header and file name stay
  EXPECT_FALSE(RMFileName[8].empty());
  EXPECT_EQ(GLBSopFetched, 0);
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(SqueezeTest, FetchCancelledOrFailed) {
  const std::string notFix = file("kaputt.fix");
  { std::ofstream(notFix) << "kein Fixbild"; }
  stub("AGAD------------");
  putImage(0, 1.0f);

  // A cancelled secondary dialog stops the command with its own status line, and the fetch flag is
  // cleared right away.
  h->cancelDialog();
  runCmd("AGAD", "TRI");
  EXPECT_EQ(status(), "AGAD: Beim Laden des Sekundäroperanden abgebrochen.");
  EXPECT_EQ(GLBSopFetched, 0);  // cleared at once
  EXPECT_EQ(GLBProcessFlag, 0);

  h->answerOpen(notFix);
  // Answers the error box that the failed load raises.
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  runCmd("AGAD", "TRI");
  EXPECT_EQ(status(), "AGAD: Fehler beim Laden des Sekundäroperanden.");
  EXPECT_EQ(GLBSopFetched, 0);

  // Store 8 fetched, store 9 cancelled: store 8 is freed again on the way out.
  const std::string path = writeFix("sop.fix", 2.0f);
  // TRI fetches store 8 and then store 9. The first dialog gets the file and the second is
  // cancelled, so the clean-up has to free store 8.
  h->answerOpen(path);
  h->cancelDialog();
  runCmd("AGAD", "TRI");
  EXPECT_EQ(status(), "AGAD: Beim Laden des Tertiäroperanden abgebrochen.");
  EXPECT_EQ(RMOccupied[8], 0);
  EXPECT_EQ(GLBSopFetched, 0);
  EXPECT_EQ(GLBTopFetched, 0);
  EXPECT_TRUE(calls.empty());

  // A store the user fills afterwards survives the next command.
  putImage(8, 4.0f, 3, 2, 1, "<vom Benutzer>");
  stub("FIR-Filter------");
  runCmd("FIR-Filter", "UNI");
  EXPECT_EQ(RMOccupied[8], -1);
  EXPECT_EQ(RMMat[8].at(1, 1, 1), 4.0f);
}

// Each row lists the dialog titles expected in order. OPTGeoTarMod changes the outcome only for
// GEO: mode 2 fetches the secondary operand, while modes 1 and 3 fetch nothing.
TEST_F(SqueezeTest, WhichTypesFetchWhichOperands) {
  struct Case {
    const char* type;
    int geoTarMod;
    std::vector<std::string> titles;
  } cases[] = {
      {"TER", 1, {"Tertiäroperator bereitstellen"}},
      {"TRI", 1, {"Sekundäroperator bereitstellen", "Tertiäroperator bereitstellen"}},
      {"TR0", 1, {"Sekundäroperator bereitstellen", "Tertiäroperator bereitstellen"}},
      {"BI0", 1, {"Sekundäroperator bereitstellen"}},
      {"GEO", 1, {}},
      {"GEO", 2, {"Sekundäroperator bereitstellen"}},
      {"GEO", 3, {}},
      {"UNI", 2, {}},
  };
  const std::string path = writeFix("op.fix", 6.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.geoTarMod));
    resetState();
    calls.clear();
    h->clearRecords();
    OPTGeoTarMod = c.geoTarMod;
    putImage(0, 1.0f);
    int occupiedDuring[2] = {0, 0};
    stub("AGAD------------", [&](CMDParams&) {
      occupiedDuring[0] = RMOccupied[8];
      occupiedDuring[1] = RMOccupied[9];
    });
    // One open answer is queued for each expected dialog.
    for (size_t k = 0; k < c.titles.size(); ++k) h->answerOpen(path);
    runCmd("AGAD", c.type);
    ASSERT_EQ(h->dialogs().size(), c.titles.size());
    for (size_t k = 0; k < c.titles.size(); ++k) EXPECT_EQ(h->dialogs()[k].request.title, c.titles[k]);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(RMOccupied[8], 0);
    EXPECT_EQ(RMOccupied[9], 0);
    // Store 8 is occupied during the call exactly when the first dialog was the secondary one. TER
    // fetches only the tertiary operand, so store 8 stays free during its call.
    EXPECT_EQ(occupiedDuring[0] == -1, std::string(c.titles.empty() ? "" : c.titles[0]).rfind("Sek", 0) == 0);
  }
}

// With GEO, every cell of store 4's matrix outside the 4 x 3 image, in both bands, must hold -9999
// after the command. The image cells keep their value.
TEST_F(SqueezeTest, GeoFillsTheUndoMarginEmpty) {
  stub("Drehung---------");
  putImage(0, 1.0f, 4, 3, 2);
  runCmd("Drehung", "GEO");
  const ImageMatrix& m = RMMat[4];
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x) {
        const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
        if (!inside) {
          ASSERT_EQ(m.at(x, y, b), -9999.0f) << x << "," << y << "," << b;
        }
      }
  EXPECT_EQ(RMMat[4].at(1, 1, 1), 1.0f);  // the image itself stays
  // The same margin cell in store 0 still reads 0, so only the undo copy is filled.
  EXPECT_EQ(RMMat[0].at(0, 0, 1), 0.0f);  // only store 4
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_EQ(GLBHeaderChanged, -1);

  // Under the undo reservation store 4 may have been freed meanwhile: its one
  // element (index 1) lies inside the image its header still describes.
  RMMat[4].shrink(1);
  RMOccupied[4] = 0;
  RMMat[4].at(1, 1, 1) = 5.0f;
  GLBNoUndoCount = 1;
  calls.clear();
  runCmd("Drehung", "GEO");
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(RMMat[4].size(), 1);
  EXPECT_EQ(RMMat[4].at(1, 1, 1), 5.0f);
  // Store 0's header field still holds 4, the X passed to putImage.
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);

  // With the border completion bound, the fill goes through it.
  static int hookCalls;
  static int32_t hookArgs[3];
  static double hookValue;
  hookCalls = 0;
  CMDOuterBorderHook = [](ImageMatrix&, int32_t store, int32_t& mode, double& c, int32_t rings) {
    ++hookCalls;
    hookArgs[0] = store;
    hookArgs[1] = mode;
    hookArgs[2] = rings;
    hookValue = c;
  };
  runCmd("Drehung", "GEO");
  // One GEO run calls the hook once, with store 4, mode 1, 16 rings and the value -9999.
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(hookArgs[0], 4);
  EXPECT_EQ(hookArgs[1], 1);
  EXPECT_EQ(hookArgs[2], 16);
  EXPECT_EQ(hookValue, -9999.0);
  // A UNI command fills no margin, so the hook count stays at 1.
  runCmd("Drehung", "UNI");
  EXPECT_EQ(hookCalls, 1);
}

// With a reservation of 1, the first command skips the copy and leaves 0, and the second command
// copies again and leaves -1. With 2000000000, both commands skip the copy and the counter just
// drops by one each time.
TEST_F(SqueezeTest, UndoReservation) {
  for (int32_t reserve : {1, 2000000000}) {
    SCOPED_TRACE(reserve);
    resetState();
    stub("FIR-Filter------");
    putImage(4, 4.0f, 5, 5);  // the reserved image
    putImage(0, 0.5f, 3, 2);
    GLBNoUndoCount = reserve;
    runCmd("FIR-Filter", "UNI");
    EXPECT_EQ(RMMat[4].at(1, 1, 1), 4.0f);  // no copy
    // The headers compare equal afterwards, although store 4 kept its own pixels.
    EXPECT_EQ(RMHeader[0], RMHeader[4]);
    EXPECT_EQ(GLBNoUndoCount, reserve - 1);
    runCmd("FIR-Filter", "UNI");
    if (reserve == 1) {
      EXPECT_EQ(GLBNoUndoCount, -1);
      EXPECT_EQ(RMMat[4].at(1, 1, 1), 0.5f);  // copies again
    } else {
      EXPECT_EQ(RMMat[4].at(1, 1, 1), 4.0f);
      EXPECT_EQ(GLBNoUndoCount, reserve - 2);
    }
  }
  // CPX ends the reservation and always offers to save.
  stub("Beenden---------");
  GLBNoUndoCount = 2000000000;
  GLBPixelsChanged = -1;
  h->answerBox("Vor Beenden", platform::kIdNo);
  runCmd("Beenden", "CPX");
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(GLBNoUndoCount, -1);
}

// NIL also lowers the counter: 0 becomes -1, then -2. At -1 a UNI command still makes the undo
// copy.
TEST_F(SqueezeTest, NilLowersTheCountBelowZero) {
  stub("FIR-Filter------");
  stub("Dump------------");
  runCmd("Dump", "NIL");
  EXPECT_EQ(GLBNoUndoCount, -1);
  putImage(0, 2.0f);
  runCmd("FIR-Filter", "UNI");
  EXPECT_EQ(RMOccupied[4], -1);
  EXPECT_EQ(GLBNoUndoCount, -2);
}

// With no image in store 0, operand loading fails. The status line and code 57 come out, the
// procedure never runs, and the undo counter is left untouched.
TEST_F(SqueezeTest, EmptyAccumulatorStopsBeforeTheProcedure) {
  stub("FIR-Filter------");
  runCmd("FIR-Filter", "UNI");
  EXPECT_EQ(status(), "FIR-Filter: Fehler beim Operandladen.");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(FIXErrCode, 57);
  EXPECT_EQ(GLBProcessFlag, 0);
  EXPECT_EQ(GLBNoUndoCount, 0);  // left before step 10
}

// Codes 90 and 91 get fixed lines. Any other code gets the generic line with FIXDescErrorText's
// text, built here the same way.
TEST_F(SqueezeTest, ProcedureCodesGiveTheSummaryLine) {
  struct Case {
    uint8_t code;
    std::string line;
  } cases[] = {
      {90, "FIR-Filter: Z-Interrupt (Abbruch durch Bediener bei laufender Operation) während Befehlsausführung"},
      {91, "FIR-Filter:Abbruch vor Befehlsausführung"},
      {57, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    resetState();
    hf.shownStores.clear();
    putImage(0, 1.0f);
    // Store 25 stands in for a scratch store, to show the failure path frees it.
    putImage(25, 1.0f);
    GLBPixelsChanged = 0;
    GLBHeaderChanged = -1;
    stub("FIR-Filter------", [&](CMDParams&) { FIXErrCode = c.code; });
    runCmd("FIR-Filter", "UNI");
    std::string expected = c.line;
    if (expected.empty()) {
      std::string text;
      FIXDescErrorText(c.code, text);
      expected = "FIR-Filter: Fehler mit Code 57 (" + text + ") während Befehlsausführung";
    }
    EXPECT_EQ(status(), expected);
    EXPECT_EQ(FIXErrCode, c.code);
    // A failing procedure leaves the preset change flags as they were and causes no redraw.
    EXPECT_EQ(GLBPixelsChanged, 0);  // change flags kept
    EXPECT_EQ(GLBHeaderChanged, -1);
    EXPECT_TRUE(hf.shownStores.empty());
    EXPECT_EQ(RMOccupied[25], 0);  // scratch stores freed
    EXPECT_EQ(GLBProcessFlag, 0);
  }
}

// The procedure may ask whether the scratch stores are freed when it ends:
// through the dispatcher in the run generation, not in the test generation,
// nor within CMDKeepScratch, nor when called directly.
TEST_F(SqueezeTest, TestGenerationKeepsScratchStores) {
  // Outside any command the query returns false.
  EXPECT_FALSE(CMDScratchDiscarded());
  for (int16_t gen : {int16_t{-1}, int16_t{0}}) {
    resetState();
    // -1 selects the test generation and 0 the run generation.
    GLBTestGeneration = gen;
    putImage(0, 1.0f);
    bool discarded = false, keptInside = true, afterKept = false;
    stub("FIR-Filter------", [&](CMDParams&) {
      discarded = CMDScratchDiscarded();
      {
        // While the CMDKeepScratch object lives, the query returns false. After it is destroyed,
        // the answer depends on the generation again.
        const CMDKeepScratch kept;
        keptInside = CMDScratchDiscarded();
      }
      afterKept = CMDScratchDiscarded();
      // Stores 24 to 31 each get their own index as their value, so a kept store can be told apart
      // from a cleared one.
      for (int k = 24; k <= 31; ++k) {
        int32_t X = 2, Y = 2;
        uint8_t nb = 1;
        FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
        RMMat[k].redimImage(2, 2, 1, static_cast<float>(k));
        RMOccupied[k] = -1;
      }
    });
    runCmd("FIR-Filter", "UNI");
    EXPECT_EQ(discarded, gen == 0);
    EXPECT_FALSE(keptInside);
    EXPECT_EQ(afterKept, gen == 0);
    EXPECT_FALSE(CMDScratchDiscarded());
    for (int k = 24; k <= 31; ++k) {
      EXPECT_EQ(RMOccupied[k], gen ? -1 : 0) << k;
      if (gen) {
        EXPECT_EQ(RMMat[k].at(1, 1, 1), static_cast<float>(k));
      }
    }
  }
}

// Uses the real bound commands. Closing with SAV clears both flags and leaves store 0 occupied.
TEST_F(SqueezeTest, CloseClearsBothFlags) {
  coreBindCommands();
  putImage(0, 1.0f, 3, 2, 1, "<Leerbild>");
  GLBPixelsChanged = GLBHeaderChanged = -1;
  runCmd("Schliessen", "SAV");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(GLBPixelsChanged, 0);
  EXPECT_EQ(GLBHeaderChanged, 0);
}

// MOV replaces the accumulator's file name and makes undo invalid.
TEST_F(SqueezeTest, MoveNamesTheAccumulator) {
  stub("Rückgängig------");
  putImage(0, 1.0f, 3, 2, 1, "/irgendwo/bild.fix");
  GLBUndoValid = -1;
  runCmd("Rückgängig", "MOV");
  EXPECT_EQ(RMFileName[0], "<Dateiverbindung nach Move getrennt>");
  EXPECT_EQ(GLBUndoValid, 0);
}

// While the flag is set, a new command asks first. No and Cancel both refuse with the same status
// line and touch neither the flag nor the preset code 33.
TEST_F(SqueezeTest, BusyQuestion) {
  GLBProcessFlag = -1;
  GLBProcessName = "Alt";
  FIXErrCode = 33;
  stub("Dump/Edit-------");
  for (int answer : {platform::kIdNo, platform::kIdCancel}) {
    h->answerBox("Neuer Funktionsruf <Dump/Edit> bei laufendem Prozess", answer);
    runCmd("Dump/Edit", "NIL");
    EXPECT_EQ(status(), "Eine neue Funktion wurde besser doch nicht gestartet.");
    EXPECT_EQ(GLBProcessFlag, -1);
    EXPECT_EQ(FIXErrCode, 33);  // nothing else touched
    EXPECT_TRUE(calls.empty());
  }
  // The prompt and buttons are checked once, on the last box of the loop.
  const auto& box = h->boxes().back();
  EXPECT_EQ(box.buttons, platform::kMbYesNoCancel);
  EXPECT_EQ(box.prompt,
            "Es ist noch eine alte Funktion <Alt> aktiv. Entweder, die Funktion arbeitet noch. Dann wird der Start "
            "einer neuen Funktion <Dump/Edit> die alte Funktion unterbrechen, auf die Daten zugreifen und möglicherweise "
            "Fehler verursachen. \r\n\r\nOder der Prozess ist nicht regulär beendet worden. Dann lässt sich das "
            "Prozessflag per Menü Extras/Test zu Fuß zurücksetzen. \r\n\r\nSoll die neue Funktion gestartet werden?");
  // Yes runs the command, and the flag is clear afterwards.
  h->answerBox("Neuer Funktionsruf <Dump/Edit>", platform::kIdYes);
  runCmd("Dump/Edit", "NIL");
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(GLBProcessFlag, 0);
}

// The inner command runs inside the outer procedure, so it sees the busy flag and is confirmed
// with Yes. When it returns, the flag is already 0 although the outer command is still running.
TEST_F(SqueezeTest, NestedCommandConfirmedWithYes) {
  int16_t flagAfterInner = 0;
  stub("Dump/Edit-------");
  stub("Dump------------", [&](CMDParams&) {
    h->answerBox("Neuer Funktionsruf <Dump/Edit> bei laufendem Prozess", platform::kIdYes);
    runCmd("Dump/Edit", "NIL");
    flagAfterInner = GLBProcessFlag;
  });
  runCmd("Dump", "NIL");
  EXPECT_EQ(calls, (std::vector<std::string>{"Dump", "Dump/Edit"}));
  EXPECT_EQ(flagAfterInner, 0);  // one flag, not a count
  EXPECT_EQ(GLBProcessName, "Dump/Edit");
  EXPECT_EQ(GLBProcessFlag, 0);
}

TEST_F(SqueezeTest, EveryOpenFileIsClosedFirst) {
  const std::string path = writeFix("m.fix", 1.0f);
  FIXHeader hdr;
  FIXHdrRead(hdr, path);
  const int before = openFileCount();
  int16_t lun = 0;
  FIXFilMount(hdr, lun, path);
  // A nonzero unit means the mount succeeded and holds one more descriptor open.
  ASSERT_NE(lun, 0);
  EXPECT_EQ(openFileCount(), before + 1);
  h->answerBox("Squeeze meldet internen Fehler", platform::kIdOK);
  runCmd("Dump", "NIL");  // no procedure bound: the box, then the rest
  // Even a command with no bound procedure closes that mounted file, so the descriptor count is
  // back to before.
  EXPECT_EQ(openFileCount(), before);
}

TEST_F(SqueezeTest, ProcedureFaultInTheRunGeneration) {
  struct Case {
    int fault;
    bool disconnects;
  } cases[] = {{platform::kFaultOverflow, false}, {platform::kFaultPathNotFound, true}};
  const std::string path = writeFix("sop.fix", 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    resetState();
    h->clearRecords();
    putImage(0, 1.0f, 3, 2, 1, "/daten/bild.fix");
    putImage(24, 1.0f);
    // The fault is raised inside the procedure after store 8 has been fetched through the dialog.
    stub("Add-------------", [&](CMDParams&) { platform::raiseFault(c.fault); });
    h->answerOpen(path);
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    runCmd("Add", "BIN");
    // The fault yields exactly one error box naming the command, code 86, and the fault's number
    // in FIXErrNumber.
    ASSERT_EQ(h->boxes().size(), 1u);  // reported once
    EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei Add"), std::string::npos);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_EQ(FIXErrNumber, c.fault);
    std::string text;
    FIXDescErrorText(86, text);
    EXPECT_EQ(status(), "Add: Fehler mit Code 86 (" + text + ") während Befehlsausführung");
    EXPECT_EQ(GLBProcessFlag, 0);
    EXPECT_EQ(RMOccupied[8], 0);   // fetched operand freed
    EXPECT_EQ(RMOccupied[24], 0);  // scratch stores freed
    EXPECT_EQ(GLBPixelsChanged, 0);
    // Only the path-not-found fault replaces store 0's file name; the overflow leaves it as it
    // was.
    EXPECT_EQ(RMFileName[0], c.disconnects ? "<Dateiverbindung wegen Zugriffsfehler getrennt>" : "/daten/bild.fix");
    // The pending fault is cleared, so nothing carries over to the next command.
    EXPECT_EQ(HPPendingFault.Number, 0);
  }
  // std::bad_alloc and foreign exceptions are faults as well.
  resetState();
  h->clearRecords();
  putImage(0, 1.0f);
  // A thrown std::bad_alloc is also turned into code 86, with the out-of-memory fault number.
  stub("FIR-Filter------", [](CMDParams&) { throw std::bad_alloc(); });
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  runCmd("FIR-Filter", "UNI");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOutOfMemory);
}

// In the test generation the fault reaches the caller as RuntimeFault with no box. On the way out
// the flag is still cleared and the fetched operand freed, but scratch store 24 is kept.
TEST_F(SqueezeTest, ProcedureFaultInTheTestGenerationPassesToTheCaller) {
  GLBTestGeneration = -1;
  putImage(0, 1.0f);
  putImage(24, 1.0f);
  const std::string path = writeFix("sop.fix", 2.0f);
  stub("Add-------------", [](CMDParams&) { platform::raiseFault(platform::kFaultDivisionByZero); });
  h->answerOpen(path);
  EXPECT_THROW(runCmd("Add", "BIN"), platform::RuntimeFault);
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(GLBProcessFlag, 0);   // cleared on the way out
  EXPECT_EQ(RMOccupied[8], 0);    // fetched operand freed
  EXPECT_EQ(GLBSopFetched, 0);
  EXPECT_EQ(RMOccupied[24], -1);  // scratch stores kept in the test generation
}

// CMDParams refers to the SqzCall members, so values written in the procedure show up in c
// afterwards.
TEST_F(SqueezeTest, ParametersAreHandedOnByReference) {
  stub("MatRead---------", [](CMDParams& p) {
    EXPECT_EQ(p.CmdName, "MatRead");
    EXPECT_EQ(p.IntPar1, 1);
    EXPECT_EQ(p.IntPar4, 4);
    EXPECT_EQ(p.RealPar2, 2.5);
    EXPECT_EQ(p.StrPar2, "b");
    p.IntPar2 = 42;
    p.RealPar1 = -1.5;
    p.StrPar1 = "geändert";
  });
  SqzCall c{"MatRead", "NIL", 1, 2, 3, 4, 1.5, 2.5, "a", "b"};
  runCall(c);
  EXPECT_EQ(c.i2, 42);
  EXPECT_EQ(c.r1, -1.5);
  EXPECT_EQ(c.s1, "geändert");
}

}  // namespace

// A fault in the dispatcher's own steps: reported, then the command starts
// over at the busy check; a second fault while that runs passes to the caller.
class ThrowingCaption : public HFHeadless {
 public:
  // raiseFault throws, so while throwsLeft is positive the call fails after counting down. The
  // base caption is set only on calls that do not throw.
  void SetCaption(const std::string& c) override {
    if (throwsLeft > 0) {
      --throwsLeft;
      platform::raiseFault(platform::kFaultInvalidCall);
    }
    HFHeadless::SetCaption(c);
  }
  int throwsLeft = 0;
};

// One fault in a step of the dispatcher itself raises an error box, and then the command starts
// over at the busy check. The flag is still set from the broken run, so the busy question comes
// and is answered Yes. The procedure therefore runs twice and two boxes appear.
TEST_F(SqueezeTest, FaultInTheDispatchersOwnStepStartsOver) {
  ThrowingCaption window;
  HFInstall(&window);
  stub("Dump------------");
  window.throwsLeft = 1;
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  h->answerBox("Neuer Funktionsruf <Dump> bei laufendem Prozess", platform::kIdYes);
  runCmd("Dump", "NIL");
  EXPECT_EQ(calls.size(), 2u);  // the whole command once more
  EXPECT_EQ(window.caption, "Quorel");
  EXPECT_EQ(GLBProcessFlag, 0);
  EXPECT_EQ(h->boxes().size(), 2u);

  // With two faults, the second one happens during the restart and reaches the caller. The flag is
  // still cleared.
  window.throwsLeft = 2;
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  h->answerBox("Neuer Funktionsruf <Dump> bei laufendem Prozess", platform::kIdYes);
  EXPECT_THROW(runCmd("Dump", "NIL"), platform::RuntimeFault);
  EXPECT_EQ(GLBProcessFlag, 0);  // cleared on the way out
  // Reinstalls the fixture's window, because the local window is destroyed when the test ends.
  HFInstall(&hf);
}

// The display traps its own faults, as the picture window does: the fault is
// kept, the error byte set, and the caller goes on.
class TrappingImageInfo : public HFHeadless {
 public:
  // Records the call, then raises a fault and traps it with code 86, so the caller sees the error
  // byte set and no exception.
  void PICShoImageInfo(int32_t& store) override {
    HFHeadless::PICShoImageInfo(store);
    try {
      platform::raiseFault(platform::kFaultTypeMismatch);
    } catch (...) {
      FIXTrapFault(86);
    }
  }
};

// A fault that a command trapped is that command's: the next command starts
// without its number and description, so that neither its success nor its
// own failure (texts, error box) carries the earlier fault.
TEST_F(SqueezeTest, ATrappedFaultEndsWithItsCommand) {
  // The description must not be empty, or the find check in the box below would match any text.
  const std::string overflow = platform::faultDescription(platform::kFaultOverflow);
  ASSERT_FALSE(overflow.empty());
  struct Case {
    const char* name;
    std::function<void()> second;  // what the second command's procedure does
    uint8_t code;                  // its outcome
    const char* statusLine;        // the status line after it
  } cases[] = {
      {"success", [] { HFS().Text2().setText("Dump: Fertig."); }, 0, "Dump: Fertig."},
      {"59 set without a trap", [] { FIXErrCode = 59; }, 59,
       "Dump: Fehler mit Code 59 (Systemfehler bei Fixbildzugriff) während Befehlsausführung"},
      {"86 set without a trap", [] { FIXErrCode = 86; }, 86,
       "Dump: Fehler mit Code 86 (Systemfehler bei Datenbearbeitung) während Befehlsausführung"},
      {"its own error box",
       [] {
         FIXErrCode = 57;
         HPErrorReport("Fehler bei Dump");
       },
       57, "Dump: Fehler mit Code 57 (Bild nicht vorhanden) während Befehlsausführung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetState();
    h->clearRecords();
    putImage(0, 1.0f);
    // The first command traps an overflow in its own trap, as commands do.
    stub("FIR-Filter------", [](CMDParams&) {
      // The first command traps an overflow itself and ends with code 86, the fault's number and
      // its description kept.
      HPTrapInRunGeneration([] { platform::raiseFault(platform::kFaultOverflow); });
    });
    runCmd("FIR-Filter", "UNI");
    ASSERT_EQ(FIXErrCode, 86);
    ASSERT_EQ(FIXErrNumber, platform::kFaultOverflow);
    ASSERT_EQ(FIXErrDescription, overflow);
    EXPECT_EQ(status(), "FIR-Filter: Fehler mit Code 86 (Systemfehler bei Datenbearbeitung: " + overflow +
                            ") während Befehlsausführung");

    stub("Dump------------", [&](CMDParams&) { c.second(); });
    // Only the case that raises its own error box needs an answer queued.
    if (c.code == 57) h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    runCmd("Dump", "NIL");
    EXPECT_EQ(FIXErrCode, c.code);
    // In every case the second command ends with no fault number or description from the first.
    EXPECT_EQ(FIXErrNumber, 0);
    EXPECT_EQ(FIXErrDescription, "");
    EXPECT_EQ(status(), c.statusLine);
    if (c.code == 57) {
      // The box names its own code and no fault: the earlier overflow is gone.
      ASSERT_EQ(h->boxes().size(), 1u);
      const std::string& box = h->boxes()[0].prompt;
      // The box must show code 57, a system code of 0 and an empty old system code, and no
      // overflow text anywhere.
      EXPECT_NE(box.find("FIXLIB-Fehlercode:            \t57\r\n"), std::string::npos) << box;
      EXPECT_NE(box.find("Systemfehlercode:             \t0\r\n"), std::string::npos) << box;
      EXPECT_NE(box.find("Systemfehlercode (alt):       \t\r\n"), std::string::npos) << box;
      EXPECT_EQ(box.find(overflow), std::string::npos) << box;
    } else {
      EXPECT_TRUE(h->boxes().empty());
    }
  }

  // A successful command whose display traps a fault of its own ends with
  // nothing kept either: the display's failures do not reach the caller.
  resetState();
  // The display traps its own fault during a successful command, yet the command still ends with
  // code, number and description all clear.
  TrappingImageInfo window;
  HFInstall(&window);
  putImage(0, 1.0f);
  stub("Dump------------", [](CMDParams&) {});
  runCmd("Dump", "NIL");
  EXPECT_EQ(window.imageInfoStores.size(), 1u);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(FIXErrNumber, 0);
  EXPECT_EQ(FIXErrDescription, "");
  // Restores the fixture's window before the local one goes out of scope.
  HFInstall(&hf);
}
