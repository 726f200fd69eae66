/*
 * Tests the image-store operations (load, move back, copy, duplicate, new-and-clear, swap and
 * free) on the parallel RM store arrays of matrix, header, occupancy and file name. Helpers fill a
 * store with a pattern that encodes store, band, row and column in every cell, margins included. A
 * later check can then tell whose pixels landed where. The fixture frees every store and clears
 * the error, abort and undo globals before each test. StoreTrapTest also caps the address space so
 * that one large allocation fails, which lets the error-box path be checked.
 */
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The value is store*100000 + b*10000 + y*100 + x, computed in 64-bit integers before the cast.
// For example, store 5, band 1, row 2, column 3 gives 510203. Checks recompute the same formula
// rather than store expected values.
float pattern(int store, int64_t x, int64_t y, int64_t b) {
  return static_cast<float>(store * 100000 + b * 10000 + y * 100 + x);
}

// Only the size in X, Y and bands, the data type "SINGLE" and the title are set; every other
// header field keeps its FIXHeader default.
FIXHeader header(int32_t X, int32_t Y, int32_t NoB, const char* title) {
  FIXHeader h;
  h.ImgXXXX.lo = X;
  h.ImgYYYY.lo = Y;
  h.ImgNofB.lo = NoB;
  h.ImgDTyp = "SINGLE";
  h.ComTitl = title;
  return h;
}

// Store k holds an X x Y x NoB image whose pixels (margins too) tell store and place.
void putImage(int k, int32_t X, int32_t Y, int32_t NoB, const std::string& name) {
  // The loops run over the matrix's own lo..hi bounds rather than 1..X, so margin cells get the
  // pattern too.
  RMMat[k].redimImage(X, Y, NoB);
  for (int64_t b = RMMat[k].blo(); b <= RMMat[k].bhi(); ++b)
    for (int64_t y = RMMat[k].ylo(); y <= RMMat[k].yhi(); ++y)
      for (int64_t x = RMMat[k].xlo(); x <= RMMat[k].xhi(); ++x) RMMat[k].at(x, y, b) = pattern(k, x, y, b);
  RMHeader[k] = header(X, Y, NoB, name.c_str());
  // -1 marks the store as occupied; occupancy 0 is the freed state checked further down.
  RMOccupied[k] = -1;
  RMFileName[k] = name;
}

// True when store k's array holds exactly the pattern of store `from`.
bool holdsPattern(int k, int from) {
  // Every cell from lo to hi is compared, so a margin cell that differs also counts as a mismatch.
  const ImageMatrix& m = RMMat[k];
  for (int64_t b = m.blo(); b <= m.bhi(); ++b)
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
        if (m.at(x, y, b) != pattern(from, x, y, b)) return false;
  return true;
}

bool holdsOnly(int k, float v) {
  const ImageMatrix& m = RMMat[k];
  // This walks all size() cells of the flat data, so margin cells must hold v as well.
  for (int64_t i = 0; i < m.size(); ++i)
    if (m.data()[i] != v) return false;
  return true;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // Freeing every store resets each one to its empty one-cell state, so no image survives from
    // an earlier test.
    for (int k = 0; k < RMStoreCount; ++k) DIPBasFreeStore(k);
    FIXErrCode = 0;
    FIXErrNumber = 0;
    FIXAbortSignal = 0;
    GLBUndoValid = 0;
    GLBAbortSeen = 0;
    HPErrFunction.clear();
    HPClearFault();
  }
  void TearDown() override { HFInstall(nullptr); }
  // status() is every text written to the status field in order; lastStatus() is only the current
  // one.
  const std::vector<std::string>& status() const { return hf.text2.log; }
  std::string lastStatus() const { return hf.text2.text(); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

// Each case starts with store 5 occupied and store 31 marked occupied. Store 0 is filled in every
// case except the accumulator one. The refused call must set the listed text and code (57 for an
// empty source, 92 for the work store), leave store 5 untouched and show no message box.
TEST_F(StoreTest, EmptySourcesAndTheWorkStoreAreRefusedWithTheirTexts) {
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string text;
    int code;
  };
  const Case cases[] = {
      {"load with empty accumulator", [] { DIPBasLoadStore(5); },
       "Bildspeicher laden fehlgeschlagen: Der Akkumulator (0) ist leer", 57},
      {"move back empty store", [] { DIPBasMoveBack(6); },
       "Bildspeicher zurückspeichern fehlgeschlagen: Das Quellbild (6) ist leer", 57},
      {"copy empty store", [] { DIPBasCopyStore(6, 5); }, "Bildspeicher kopieren fehlgeschlagen: Quellbild (6) ist leer.",
       57},
      {"duplicate empty store", [] { DIPBasDuplicate(6, 5); },
       "Bildspeicher duplizieren fehlgeschlagen: Quellbild (6) ist leer.", 57},
      {"create from empty store", [] { DIPBasNewAndClear(6, 5, 1.0f); },
       "Bild neu anlegen und löschen fehlgeschlagen: Quellbild (6) ist leer.", 57},
      {"swap with empty second", [] { DIPBasSwapStores(5, 7); },
       "Bildspeicher tauschen fehlgeschlagen: Quellbild (7) ist leer.", 57},
      {"swap with empty first", [] { DIPBasSwapStores(7, 5); },
       "Bildspeicher tauschen fehlgeschlagen: Quellbild (7) ist leer.", 57},
      {"swap with work store", [] { DIPBasSwapStores(5, 31); },
       "Bildspeicher tauschen fehlgeschlagen: Bildspeicher RM31: wird als Arbeitsbild gebraucht.", 92},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is called again for each case so that stores and globals start fresh, since the
    // fixture runs it only once per test.
    SetUp();
    putImage(5, 4, 3, 1, "fünf.fix");
    if (std::string(c.what).find("accumulator") == std::string::npos) putImage(0, 2, 2, 1, "akku.fix");
    // Only the occupancy of store 31 is set, with no image behind it.
    RMOccupied[31] = -1;
    const FIXHeader h5 = RMHeader[5];
    c.run();
    EXPECT_EQ(lastStatus(), c.text);
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_TRUE(holdsPattern(5, 5));
    EXPECT_EQ(RMHeader[5], h5);
    EXPECT_EQ(RMFileName[5], "fünf.fix");
    EXPECT_EQ(RMOccupied[5], -1);
    EXPECT_TRUE(h->boxes().empty());
  }
}

// Store numbers outside 0..31 and pairs naming one store twice return without a status text and
// without touching FIXErrCode. FIXErrCode was set to 7 so that any write would be visible.
TEST_F(StoreTest, StoreNumbersOutsideTheTableAndEqualPairsDoNothing) {
  putImage(0, 3, 3, 1, "akku.fix");
  putImage(5, 3, 3, 1, "fünf.fix");
  FIXErrCode = 7;
  for (auto run : std::initializer_list<std::function<void()>>{
           [] { DIPBasLoadStore(32); }, [] { DIPBasLoadStore(-1); }, [] { DIPBasMoveBack(40); },
           [] { DIPBasCopyStore(5, 32); }, [] { DIPBasCopyArray(-1, 5); }, [] { DIPBasDuplicate(5, 99); },
           [] { DIPBasNewAndClear(5, -3, 1); }, [] { DIPBasSwapStores(5, 32); }, [] { DIPBasSwapArrays(32, 5); },
           [] { DIPBasFreeStore(32); }, [] { DIPBasCopyStore(5, 5); }, [] { DIPBasSwapStores(5, 5); }}) {
    run();
  }
  EXPECT_TRUE(status().empty());
  EXPECT_EQ(FIXErrCode, 7);
  EXPECT_TRUE(holdsPattern(5, 5));
  EXPECT_TRUE(holdsPattern(0, 0));
  // Store 0 is the fixed other party of load and move: refused.
  FIXErrCode = 0;
  // Unlike the calls above, this refusal does set code 57.
  DIPBasLoadStore(0);
  EXPECT_EQ(FIXErrCode, 57);
  FIXErrCode = 0;
  DIPBasMoveBack(0);
  EXPECT_EQ(FIXErrCode, 57);
  EXPECT_TRUE(holdsPattern(0, 0));
}

// Load copies store 0 into store 5 with its header, shape and file name, reporting one acting
// progress step with one event pump. Loading into store 5 leaves GLBUndoValid at 0, while loading
// into store 4 sets it to -1.
TEST_F(StoreTest, LoadCopiesTheAccumulatorWithHeaderAndName) {
  putImage(0, 7, 5, 2, "akku.fix");
  putImage(5, 2, 2, 1, "alt.fix");
  const int64_t before = h->doEventsCalls();
  DIPBasLoadStore(5);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[5], -1);
  EXPECT_EQ(RMFileName[5], "akku.fix");
  EXPECT_EQ(RMHeader[5], RMHeader[0]);
  EXPECT_TRUE(RMMat[5].sameShape(RMMat[0]));
  EXPECT_TRUE(holdsPattern(5, 0));
  EXPECT_EQ(lastStatus(), "Bildspeicher 5 geladen.");
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"LOAD", ""}));
  EXPECT_EQ(hf.progressBar1.max(), static_cast<float>(21.0 / 20 + 1));
  EXPECT_EQ(hf.progressBar1.value(), 1);
  EXPECT_EQ(h->doEventsCalls() - before, 1);
  EXPECT_EQ(GLBUndoValid, 0);
  DIPBasLoadStore(4);
  EXPECT_EQ(GLBUndoValid, -1);
}

TEST_F(StoreTest, MoveBackKeepsTheAccumulatorsName) {
  putImage(0, 2, 2, 1, "akku.fix");
  putImage(4, 6, 4, 3, "<Rückgängig>");
  GLBUndoValid = -1;
  // Moving store 4 back into store 0 takes its header and pixels but keeps store 0's name. A
  // finished move from store 4 clears GLBUndoValid.
  DIPBasMoveBack(4);
  EXPECT_EQ(RMFileName[0], "akku.fix");
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
  EXPECT_TRUE(holdsPattern(0, 4));
  EXPECT_EQ(GLBUndoValid, 0);
  EXPECT_EQ(lastStatus(), "Bildspeicher 4 zurückgespeichert: Fertig.");
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"MOVE", ""}));
  EXPECT_EQ(hf.progressBar1.value(), 0);
}

TEST_F(StoreTest, CopyAndDuplicateKeepTheTargetsName) {
  putImage(4, 5, 3, 2, "quelle.fix");
  putImage(9, 10, 10, 1, "ziel.fix");
  GLBUndoValid = -1;
  // Copy overwrites the target's header and pixels but keeps its name. Reading from store 4 clears
  // GLBUndoValid, just as the move back does.
  DIPBasCopyStore(4, 9);
  EXPECT_EQ(RMFileName[9], "ziel.fix");
  EXPECT_EQ(RMHeader[9], RMHeader[4]);
  EXPECT_TRUE(holdsPattern(9, 4));
  EXPECT_EQ(GLBUndoValid, 0);
  EXPECT_EQ(lastStatus(), "Bildspeicher 4 nach 9 kopiert: Fertig.");
  EXPECT_EQ(hf.progressBar1.max(), static_cast<float>(19.0 / 20));

  RMMat[9].fill(3.0f);
  GLBUndoValid = -1;
  // Duplicate gives store 12 the source's header and shape but fills every cell with 0 and leaves
  // the name empty.
  DIPBasDuplicate(4, 12);
  EXPECT_EQ(RMOccupied[12], -1);
  EXPECT_EQ(RMFileName[12], "");
  EXPECT_EQ(RMHeader[12], RMHeader[4]);
  EXPECT_TRUE(RMMat[12].sameShape(RMMat[4]));
  EXPECT_TRUE(holdsOnly(12, 0.0f));
  EXPECT_EQ(GLBUndoValid, 0);
  EXPECT_EQ(lastStatus(), "Bildspeicher 4 nach 12 dupliziert: Fertig.");
}

TEST_F(StoreTest, NewAndClearFillsTheMarginsToo) {
  putImage(3, 41, 45, 2, "quelle.fix");
  GLBUndoValid = -1;
  // Store 20 takes store 3's shape and header, and every cell including the margins becomes -9999.
  // The source is store 3, not 4, so GLBUndoValid stays -1.
  DIPBasNewAndClear(3, 20, -9999.0f);
  EXPECT_TRUE(RMMat[20].sameShape(RMMat[3]));
  EXPECT_TRUE(holdsOnly(20, -9999.0f));
  EXPECT_EQ(RMHeader[20], RMHeader[3]);
  EXPECT_EQ(GLBUndoValid, -1);
  EXPECT_EQ(lastStatus(), "Bild 20 neu angelegt und gelöscht: Fertig.");
  // Every 20th row was reported on the way (rows -15..61: 0, 20, 40, 60).
  int polls = 0;
  // rfind(prefix, 0) == 0 only tests whether a status text starts with the report prefix.
  for (const std::string& s : status()) polls += s.rfind("Bild 20 neu anlegen und löschen: Adresse ", 0) == 0;
  EXPECT_EQ(polls, 4);
}

TEST_F(StoreTest, AnAbortEndsNewAndClearAfterTheCurrentRow) {
  putImage(3, 41, 45, 1, "quelle.fix");
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // seen at row 20
  DIPBasNewAndClear(3, 20, 5.0f);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_EQ(lastStatus(), "Bild 20 neu anlegen und löschen: abgebrochen.");
  // Row 20 was finished before the abort was taken. Row 21 still holds the 0 the new array started
  // with.
  EXPECT_EQ(RMMat[20].at(1, 20, 1), 5.0f);
  EXPECT_EQ(RMMat[20].at(1, 21, 1), 0.0f);
}

TEST_F(StoreTest, EqualShapesSwapInPlace) {
  putImage(5, 6, 4, 2, "a.fix");
  putImage(8, 6, 4, 2, "b.fix");
  putImage(31, 1, 1, 1, "arbeit.fix");
  const FIXHeader ha = RMHeader[5], hb = RMHeader[8];
  const float* pa = RMMat[5].data();
  DIPBasSwapStores(5, 8);
  // With equal shapes the arrays keep their memory while pixels, headers and names change places.
  EXPECT_EQ(RMMat[5].data(), pa);  // the arrays stay where they are
  EXPECT_TRUE(holdsPattern(5, 8));
  EXPECT_TRUE(holdsPattern(8, 5));
  EXPECT_EQ(RMHeader[5], hb);
  EXPECT_EQ(RMHeader[8], ha);
  EXPECT_EQ(RMFileName[5], "b.fix");
  EXPECT_EQ(RMFileName[8], "a.fix");
  // Store 31 keeps its pixels and occupancy but carries a's header and name.
  EXPECT_TRUE(holdsPattern(31, 31));
  EXPECT_EQ(RMOccupied[31], -1);
  EXPECT_EQ(RMHeader[31], ha);
  EXPECT_EQ(RMFileName[31], "a.fix");
  EXPECT_EQ(lastStatus(), "Bildspeicher 5 und 8 unter Erhalt der Speicherplätze getauscht: Fertig.");
  // The first status text is the progress report for row 0, written before any other row.
  EXPECT_EQ(status().at(0), "Bildspeicher 5 und 8 unter Erhalt der Speicherplätze tauschen, Zeile : Adresse 0");
}

TEST_F(StoreTest, AnAbortLeavesTheRowsBeforeItSwapped) {
  putImage(5, 3, 30, 2, "a.fix");
  putImage(8, 3, 30, 2, "b.fix");
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // seen at row 20
  // The swap stops at the acting row where the abort is seen. Rows up to 20 hold the other store's
  // pixels and row 21 onwards keeps its own. The names have already changed, so store 5 carries
  // "b.fix".
  DIPBasSwapArrays(5, 8);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(RMFileName[5], "b.fix");
  for (int64_t b = 1; b <= 2; ++b) {
    EXPECT_EQ(RMMat[5].at(1, 20, b), pattern(8, 1, 20, b));
    EXPECT_EQ(RMMat[5].at(1, 21, b), pattern(5, 1, 21, b));
  }
}

TEST_F(StoreTest, DifferentShapesSwapThroughTheWorkStore) {
  putImage(4, 6, 4, 2, "a.fix");
  putImage(9, 3, 7, 1, "b.fix");
  putImage(31, 2, 2, 1, "arbeit.fix");
  const FIXHeader ha = RMHeader[4], hb = RMHeader[9];
  GLBUndoValid = -1;
  // Shapes differ, so the swap goes through store 31. Store 31 ends freed (occupancy 0, one cell,
  // xlo 1) but keeps a's header.
  DIPBasSwapStores(4, 9);
  EXPECT_TRUE(holdsPattern(4, 9));
  EXPECT_TRUE(holdsPattern(9, 4));
  EXPECT_EQ(RMHeader[4], hb);
  EXPECT_EQ(RMHeader[9], ha);
  EXPECT_EQ(RMFileName[4], "b.fix");
  EXPECT_EQ(RMFileName[9], "a.fix");
  EXPECT_EQ(RMOccupied[31], 0);
  EXPECT_EQ(RMMat[31].size(), 1);
  EXPECT_EQ(RMMat[31].xlo(), 1);
  EXPECT_EQ(RMHeader[31], ha);
  EXPECT_EQ(GLBUndoValid, 0);  // the copy out of store 4 cleared it
  EXPECT_EQ(lastStatus(), "Bildspeicher 4 und 9 unter Einschaltung eines Arbeitsbildspeichers getauscht: Fertig.");
}

TEST_F(StoreTest, FreeingKeepsTheErrorCode) {
  // Whatever FIXErrCode holds, freeing leaves it unchanged. It resets the store to one cell with
  // xlo 0, a 1x1x1 "BINARY" header, an empty name and occupancy 0, and it writes no status text.
  for (uint8_t code : {uint8_t{0}, uint8_t{57}, uint8_t{93}}) {
    putImage(6, 5, 5, 3, "x.fix");
    FIXErrCode = code;
    DIPBasFreeStore(6);
    EXPECT_EQ(FIXErrCode, code);
    EXPECT_EQ(RMOccupied[6], 0);
    EXPECT_EQ(RMFileName[6], "");
    EXPECT_EQ(RMMat[6].size(), 1);
    EXPECT_EQ(RMMat[6].xlo(), 0);
    EXPECT_EQ(RMHeader[6].ImgXXXX.lo, 1);
    EXPECT_EQ(RMHeader[6].ImgYYYY.lo, 1);
    EXPECT_EQ(RMHeader[6].ImgNofB.lo, 1);
    EXPECT_EQ(RMHeader[6].ImgDTyp.trimmed(), "BINARY");
  }
  EXPECT_TRUE(status().empty());
}

// Lowers the address-space limit so that the next large array cannot be had.
class AddressSpaceLimit {
 public:
  // Reads the current limit and the process's present virtual size from the first field of
  // /proc/self/statm, taking pages as 4096 bytes. It then sets the soft limit to that size plus
  // headroom; for example, 16u << 20 adds 16 MiB. If the file cannot be read, vm stays 0 and the
  // limit becomes the headroom alone.
  explicit AddressSpaceLimit(size_t headroom) {
    getrlimit(RLIMIT_AS, &old_);
    size_t vm = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      unsigned long pages = 0;
      if (std::fscanf(f, "%lu", &pages) == 1) vm = pages * 4096ul;
      std::fclose(f);
    }
    rlimit r = old_;
    r.rlim_cur = vm + headroom;
    setrlimit(RLIMIT_AS, &r);
  }
  // The old limit, hard and soft, is restored when the object goes out of scope.
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }

 private:
  rlimit old_{};
};

// Finds the label in a box prompt and returns the text after the next tab, up to the following
// CRLF. "Systemfehlercode:\t7\r\n" gives "7", and a missing label gives "<missing>".
std::string storesTBoxLine(const std::string& prompt, const std::string& label) {
  const size_t at = prompt.find(label);
  if (at == std::string::npos) return "<missing>";
  const size_t tab = prompt.find('\t', at);
  return prompt.substr(tab + 1, prompt.find("\r\n", tab) - tab - 1);
}

class StoreTrapTest : public StoreTest {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "the address-space limit does not mix with the sanitizer's shadow memory";
    StoreTest::SetUp();
  }
  // 64 MB of accumulator: a second array of it does not fit under the limit.
  void bigAccumulator() { putImage(0, 2000, 2000, 4, "akku.fix"); }
};

TEST_F(StoreTrapTest, AFailedLoadShrinksTheTargetAndReports) {
  bigAccumulator();
  putImage(5, 3, 3, 1, "alt.fix");
  // The queued OK answers the error box that the failing call raises, so the test does not wait
  // for input.
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  {
    // The limit lasts only inside the braces, so the checks below run with the old limit back in
    // place.
    AddressSpaceLimit limit(16u << 20);
    DIPBasLoadStore(5);
  }
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string& prompt = h->boxes()[0].prompt;
  // The box's error text for a failed load reads "Fehler bei Bild zurückspeichern".
  EXPECT_EQ(storesTBoxLine(prompt, "QUOREL-Fehlertext:"), "Fehler bei Bild zurückspeichern");
  EXPECT_EQ(storesTBoxLine(prompt, "Systemfehlercode:"), "7");
  EXPECT_EQ(storesTBoxLine(prompt, "Systemfehlertext:"), "Nicht genügend Speicher");
  EXPECT_EQ(FIXErrCode, 93);
  // After the failure the target is shrunk to one cell with xlo 1 and marked free, yet it carries
  // the accumulator's header and name.
  EXPECT_EQ(RMOccupied[5], 0);
  EXPECT_EQ(RMMat[5].size(), 1);
  EXPECT_EQ(RMMat[5].xlo(), 1);
  EXPECT_EQ(RMFileName[5], "akku.fix");
  EXPECT_EQ(RMHeader[5], RMHeader[0]);
  EXPECT_EQ(lastStatus().rfind("Fehler bei Bild zurückspeichern (", 0), 0u);
  EXPECT_EQ(HPPendingFault.Number, 0);  // the trap was left
  EXPECT_TRUE(holdsPattern(0, 0));
}

TEST_F(StoreTrapTest, AFailedMoveBackLeavesTheAccumulatorAsItWas) {
  // Once with an image in the accumulator, once with a freed accumulator: the
  // header and the occupancy keep describing the array it still holds.
  for (const bool occupied : {true, false}) {
    SCOPED_TRACE(occupied);
    // SetUp and the recorded boxes are reset on each pass so that each pass shows exactly one box.
    StoreTest::SetUp();
    h->clearRecords();
    putImage(5, 2000, 2000, 4, "gross.fix");
    if (occupied) putImage(0, 3, 3, 1, "akku.fix");
    const FIXHeader h0 = RMHeader[0];
    const int64_t size0 = RMMat[0].size();
    GLBUndoValid = -1;
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    {
      AddressSpaceLimit limit(16u << 20);
      DIPBasMoveBack(5);
    }
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(storesTBoxLine(h->boxes()[0].prompt, "QUOREL-Fehlertext:"), "Fehler bei Bild zurückspeichern");
    EXPECT_EQ(FIXErrCode, 93);
    EXPECT_EQ(RMHeader[0], h0);
    EXPECT_EQ(RMOccupied[0], occupied ? -1 : 0);
    EXPECT_EQ(RMMat[0].size(), size0);
    if (occupied) {
      EXPECT_TRUE(holdsPattern(0, 0));
    }
    EXPECT_EQ(RMFileName[0], occupied ? "akku.fix" : "");
    EXPECT_EQ(GLBUndoValid, -1);  // only a finished move from store 4 clears it
    EXPECT_TRUE(holdsPattern(5, 5));
    EXPECT_EQ(RMOccupied[5], -1);
    EXPECT_EQ(lastStatus().rfind("Fehler bei Bild zurückspeichern (", 0), 0u);
  }
}

TEST_F(StoreTrapTest, AFailedCopyLeavesTheTargetWhole) {
  bigAccumulator();
  putImage(9, 3, 3, 1, "ziel.fix");
  const FIXHeader h9 = RMHeader[9];
  // The count of 3 answers the box of each of the three failing calls below.
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK, 3);
  {
    AddressSpaceLimit limit(16u << 20);
    DIPBasCopyStore(0, 9);
    DIPBasDuplicate(0, 9);
    DIPBasNewAndClear(0, 9, 1.0f);
  }
  ASSERT_EQ(h->boxes().size(), 3u);
  EXPECT_EQ(storesTBoxLine(h->boxes()[0].prompt, "QUOREL-Fehlertext:"), "Fehler bei Bild kopieren");
  EXPECT_EQ(storesTBoxLine(h->boxes()[1].prompt, "QUOREL-Fehlertext:"), "Fehler bei Bild duplizieren");
  EXPECT_EQ(storesTBoxLine(h->boxes()[2].prompt, "QUOREL-Fehlertext:"), "Fehler bei Bild anlegen und löschen");
  // None of the three failures changes store 9's header, occupancy or pixels.
  EXPECT_EQ(RMHeader[9], h9);
  EXPECT_EQ(RMOccupied[9], -1);
  EXPECT_TRUE(holdsPattern(9, 9));
}

TEST_F(StoreTrapTest, AFailedSwapThroughTheWorkStoreLosesNoImage) {
  // Little headroom: the first copy (into store 31) fails; more: the last one
  // (the big image into the small store) fails.
  for (size_t headroom : {size_t{16} << 20, size_t{100} << 20}) {
    SCOPED_TRACE(headroom);
    StoreTest::SetUp();
    h->clearRecords();
    bigAccumulator();
    putImage(9, 3, 3, 1, "b.fix");
    const FIXHeader h0 = RMHeader[0], h9 = RMHeader[9];
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    {
      AddressSpaceLimit limit(headroom);
      // With either headroom only one box is shown, naming copy, and both stores keep their
      // pixels, headers and names.
      DIPBasSwapStores(0, 9);
    }
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(storesTBoxLine(h->boxes()[0].prompt, "QUOREL-Fehlertext:"), "Fehler bei Bild kopieren");
    EXPECT_TRUE(holdsPattern(0, 0));
    EXPECT_TRUE(holdsPattern(9, 9));
    EXPECT_EQ(RMHeader[0], h0);
    EXPECT_EQ(RMHeader[9], h9);
    EXPECT_EQ(RMFileName[0], "akku.fix");
    EXPECT_EQ(RMFileName[9], "b.fix");
  }
}

}  // namespace
