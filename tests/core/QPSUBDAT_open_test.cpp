// New image, opening Fix images (dialog and by name), the recent-file list.
#include <algorithm>
#include <filesystem>
#include <string>

#include "QPSUBDAT_fixture.h"
#include "platform/fault.h"

namespace {

using NewImageTest = SubDatTest;

// Defaults describe a 10 x 10 one-band "single" image at the origin with pixel size 1, scale 1,
// unit "m" and no registration. Each test overrides only the fields it checks.
struct NewArgs {
  int32_t width = 10, height = 10, bands = 1, registration = 0;
  double swx = 0, swy = 0, pixel = 1, scale = 1;
  std::string unit = "m", type = "single";
};

// Takes the arguments by value because SUBDatNewImage rewrites the unit and type strings in place.
// A caller's NewArgs is therefore never changed. The image always goes to store 0.
void newImage(NewArgs a) {
  int32_t store = 0;
  SUBDatNewImage(RMMat[0], store, a.width, a.height, a.bands, a.swx, a.swy, a.pixel, a.scale, a.unit, a.type,
                 a.registration);
}

// Sizes below 2 are raised to 2, and sizes above 262144 are cut to 262144. Registration then adds
// one in each direction: 1 x 0 becomes 2 x 2, or 3 x 3 when flagged. 262145 x 2 becomes 262144 x
// 2, or 262144 x 3 when flagged. The flag cannot push X past the cap. The array's upper bounds are
// always the header size plus 16.
TEST_F(NewImageTest, SizeIsClampedAndRegistrationAddsOne) {
  struct Case {
    int32_t w, h, flag, X, Y;
  } cases[] = {{1, 0, 0, 2, 2}, {1, 0, 1, 3, 3}, {262145, 2, 0, 262144, 2}, {262145, 2, 1, 262144, 3}};
  for (const Case& c : cases) {
    // Labels a failure with the case's input, so the failing row of the table can be told apart.
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " flag " << c.flag);
    NewArgs a;
    a.width = c.w, a.height = c.h, a.registration = c.flag;
    newImage(a);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, c.X);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, c.Y);
    EXPECT_EQ(RMMat[0].xhi(), c.X + 16);
    EXPECT_EQ(RMMat[0].yhi(), c.Y + 16);
  }
}

// Band counts map to a radiometric mode: 0 becomes 1 (MONO), 2 is XY, 3 is RGB, 4 is CMYK, 5 falls
// back to RGB, and 40 is capped at 32 (RGB).
TEST_F(NewImageTest, BandsUnitsAndTypesAreNormalised) {
  struct Band {
    int32_t in, NoB;
    const char* mode;
  } bands[] = {{0, 1, "MONO"}, {2, 2, "XY"}, {3, 3, "RGB"}, {4, 4, "CMYK"}, {5, 5, "RGB"}, {40, 32, "RGB"}};
  for (const Band& b : bands) {
    NewArgs a;
    a.width = a.height = 2;
    a.bands = b.in;
    newImage(a);
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, b.NoB) << b.in;
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), b.mode) << b.in;
  }
  struct Text {
    const char* in;
    const char* out;
  } units[] = {{"mm", "MM"}, {"m", "M"}, {"inch", "INCH"}, {"deg", "DEGREE"}, {"Meter", "E"}, {"", "E"},
               {"km", "KM"}, {"f", "F"}},
    types[] = {{"single", "SIN"}, {"float", "BYT"}, {"double", "DOU"}, {"", "BYT"}};
  // Known units come back upper-cased ("deg" becomes "DEGREE"). An unknown unit such as "Meter",
  // or an empty one, becomes "E".
  for (const Text& u : units) {
    int32_t store = 0;
    std::string unit = u.in, type = "single";
    SUBDatNewImage(RMMat[0], store, 2, 2, 1, 0, 0, 1, 1, unit, type, 0);
    // The unit is rewritten in the argument itself, so the variable and the header must both hold
    // the normalised text.
    EXPECT_EQ(unit, u.out) << u.in;
    EXPECT_EQ(RMHeader[0].GeoNUni.trimmed(), u.out) << u.in;
  }
  // Types reduce to a three-letter key: "single" gives SIN and "double" gives DOU. "float" and an
  // empty type both give BYT, so "float" is not read as single.
  for (const Text& t : types) {
    int32_t store = 0;
    std::string unit = "m", type = t.in;
    SUBDatNewImage(RMMat[0], store, 2, 2, 1, 0, 0, 1, 1, unit, type, 0);
    EXPECT_EQ(type, t.out) << t.in;
    EXPECT_EQ(RMHeader[0].ImgDTyp.key3(), t.out) << t.in;
  }
}

// With no registration the corners lie half a pixel inside, and geometric values are stored times
// 10000. For 10 pixels, SW X is 0.5 (5000) and NE X is 9.5 (95000). SW Y is 100 + 0.5, giving
// 1005000. A scale of 25000 is stored as 250000000.
TEST_F(NewImageTest, CornersDependOnRegistration) {
  NewArgs a;
  a.scale = 25000;
  a.swy = 100;
  newImage(a);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 10);
  EXPECT_EQ(RMHeader[0].GeoSWPX, 5000);     // 0.5
  EXPECT_EQ(RMHeader[0].GeoNEPX, 95000);    // 9.5
  EXPECT_EQ(RMHeader[0].GeoSWPY, 1005000);  // 100.5
  EXPECT_EQ(RMHeader[0].GeoScaX, 250000000);
  EXPECT_EQ(RMHeader[0].GeoScaY, 250000000);
  // With registration the image is 11 wide and the corners fall on pixel edges. X runs from 0 to
  // 10 (100000), and NE Y is 100 + 10 = 110 (1100000).
  a.registration = 1;
  newImage(a);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 11);
  EXPECT_EQ(RMHeader[0].GeoSWPX, 0);
  EXPECT_EQ(RMHeader[0].GeoNEPX, 100000);  // 10
  EXPECT_EQ(RMHeader[0].GeoNEPY, 1100000);
}

// Each band is filled from its own GLBNewImageValues entry: band 1 gets 10 and band 2 gets 20. The
// border outside 1..X, such as x = 0, takes FIXClearValue. A new image also clears the read-only
// mark set just before.
TEST_F(NewImageTest, FillsNamesAndLeavesTheImageWritable) {
  GLBReadOnly = -1;
  GLBNewImageValues[0] = 10.0f;
  GLBNewImageValues[1] = 20.0f;
  FIXClearValue = -1.0f;
  NewArgs a;
  a.bands = 2;
  newImage(a);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], "<Neues Bild. Noch keine Datei da.>");
  EXPECT_EQ(GLBReadOnly, 0);
  EXPECT_EQ(status(), "Neues Bild: Fertig.");
  EXPECT_EQ(RMHeader[0].RadBLev, 2550000);
  EXPECT_EQ(RMHeader[0].RadWLev, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 10.0f);
  EXPECT_EQ(RMMat[0].at(10, 10, 2), 20.0f);
  EXPECT_EQ(RMMat[0].at(0, 1, 1), -1.0f);
  ASSERT_FALSE(hf.imageInfoStores.empty());
  // Saving a new image is refused for lack of a file.
  h->answerBox("Bilddatei speichern", platform::kIdOK);
  int32_t store = 0;
  SUBDatSave(store, "Akkumulator speichern");
  // The placeholder name counts as no file, so saving stops with code 38 and points the user to
  // »Speichern unter«.
  EXPECT_EQ(FIXErrCode, 38);
  EXPECT_NE(h->boxes().back().prompt.find("»Speichern unter«"), std::string::npos);
}

// A 262144 x 262144 x 32 image cannot be allocated, giving code 59. The old header, name and 3 x 2
// array (xhi 3 + 16) stay in the store.
TEST_F(NewImageTest, AnImageBeyondMemoryOrRangeLeavesTheStore) {
  putImage(0, "alt.fix");
  const FIXHeader before = RMHeader[0];
  NewArgs huge;
  huge.width = huge.height = 262144;
  huge.bands = 32;
  newImage(huge);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(RMFileName[0], "alt.fix");
  EXPECT_EQ(RMMat[0].xhi(), 3 + 16);

  // A scale of 1e300 raises a run-time overflow fault. It is trapped as code 86, with the platform
  // fault number kept in FIXErrNumber. The store again keeps its old contents.
  NewArgs far;
  far.scale = 1e300;
  newImage(far);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(RMFileName[0], "alt.fix");
  // In the test generation the fault goes on to the caller.
  GLBTestGeneration = -1;
  // With GLBTestGeneration set, the same fault is thrown as RuntimeFault instead of being trapped.
  // The store is still left untouched.
  EXPECT_THROW(newImage(far), platform::RuntimeFault);
  EXPECT_EQ(RMHeader[0], before);
}

// ---- open ----------------------------------------------------------------------------
using OpenTest = SubDatTest;

TEST_F(OpenTest, DialogOpenReadsTheImageWriteProtected) {
  const std::string path = file("a.fix");
  writeFix(path, 4, 3, 2, 1000.0f);
  // The dialog is answered once with the read-only box ticked and once without. Only the
  // accumulator copies that tick into GLBReadOnly (-1 or 0).
  for (bool ticked : {true, false}) {
    h->answerOpen(path, ticked);
    int32_t store = 0;
    SUBDatOpenFix(store, "Fixbild öffnen und in Akkumulator einlesen");
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(GLBReadOnly, ticked ? -1 : 0);
  }
  // at(0) is the request of the first of the two dialogs. Both requests use the same title and
  // flags, so either one could be checked.
  const auto& d = h->dialogs().at(0).request;
  EXPECT_FALSE(d.save);
  EXPECT_EQ(d.title, "Fixbild öffnen und in Akkumulator einlesen");
  EXPECT_EQ(d.filter, "Fixbilder|*.fix|Alle Dateien|*.*|");
  EXPECT_EQ(d.defaultExt, "fix");
  EXPECT_EQ(d.flags, platform::OFN_READONLY | platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST);
  EXPECT_EQ(RMFileName[0], path);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);
  EXPECT_EQ(RMHeader[0].ComTitl.trimmed(), "Probe");
  EXPECT_EQ(RMMat[0].at(4, 3, 2), value(1000.0f, 4, 3, 2));
  EXPECT_EQ(status(), "Öffnen: Fertig.");
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(),
                      "Datei " + path + "  wird in Bildspeicher 0 gelesen ..."),
            hf.text2.log.end());
  // A successful open puts the path first in the recent-file list.
  EXPECT_EQ(GLBRecentFiles[1], path);
  // The private folder path is longer than 40 characters, so the caption shows "..." followed by
  // the path's last 43 characters.
  EXPECT_EQ(hf.recentFileCaptions[1], "&1 ..." + path.substr(path.size() - 43));
}

// A store other than 0 keeps the path in angle brackets. Save treats a bracketed name as no file,
// so it refuses with 38 rather than overwrite the source. The box's read-only tick is ignored for
// such a store.
TEST_F(OpenTest, OtherStoresCarryThePathInBrackets) {
  const std::string path = file("b.fix");
  writeFix(path, 2, 2, 1, 0.0f);
  h->answerOpen(path, true);
  int32_t store = 8;
  SUBDatOpenFix(store, "Fixbild öffnen und in Zweitoperandenregister einlesen");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[8], "<" + path + ">");
  EXPECT_EQ(RMOccupied[8], -1);
  EXPECT_EQ(GLBReadOnly, 0);  // only the accumulator takes the box's state
  // Saving store 8 is refused for lack of a file name.
  h->answerBox("Bilddatei speichern", platform::kIdOK);
  SUBDatSave(store, "Zweitoperandenregister speichern");
  EXPECT_EQ(FIXErrCode, 38);

  // Opening by name works the same way for store 19, the bracketed name included.
  int32_t nineteen = 19;
  SUBDatOpenFixNamed(nineteen, "egal", path);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[19], "<" + path + ">");
  EXPECT_EQ(RMOccupied[19], -1);
}

// Cancelling the dialog gives code 91. The old image stays in place. Without a title argument the
// dialog is titled "Öffnen".
TEST_F(OpenTest, CancelChangesNothing) {
  putImage(0, "alt.fix");
  h->cancelDialog();
  int32_t store = 0;
  SUBDatOpenFix(store);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Öffnen abgebrochen");
  EXPECT_EQ(h->dialogs().at(0).request.title, "Öffnen");
  EXPECT_EQ(RMFileName[0], "alt.fix");
}

// Opening by name sets write protection with no dialog and no box. The status still reads as a
// normal finish.
TEST_F(OpenTest, ByNameIsAlwaysWriteProtected) {
  const std::string path = file("c.fix");
  writeFix(path, 3, 3, 1, 5.0f);
  int32_t store = 0;
  SUBDatOpenFixNamed(store, "Fixbild öffnen", path);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(GLBReadOnly, -1);
  EXPECT_EQ(RMFileName[0], path);
  EXPECT_EQ(RMMat[0].at(2, 3, 1), value(5.0f, 2, 3, 1));
  EXPECT_EQ(status(), "Öffnen: Fertig.");
  EXPECT_TRUE(h->boxes().empty());
}

// Every bad file leaves the store as it was, through both variants.
TEST_F(OpenTest, BadFilesLeaveTheStoreUnchanged) {
  // Each damaged file matches one expected code. A replaced first-eight-byte marker gives 40 and
  // plain text gives 46. An empty file gives 38. A file cut to the 512-byte header plus 30 data
  // bytes gives 52. A folder or a missing file gives 59.
  const std::string good = file("good.fix");
  writeFix(good, 6, 5, 1, 0.0f);
  const std::string truncated = file("truncated.fix");
  writeBytes(truncated, bytes(good).substr(0, 512 + 30));
  writeBytes(file("text.fix"), "Dies ist keine Bilddatei.\r\n" + std::string(600, 'x'));
  writeBytes(file("marker.fix"), "NOTAFIX!" + bytes(good).substr(8));
  writeBytes(file("empty.fix"), "");
  std::filesystem::create_directory(file("folder.fix"));
  struct Case {
    const char* name;
    uint8_t code;
  } cases[] = {{"marker.fix", 40}, {"text.fix", 46},   {"empty.fix", 38},
               {"truncated.fix", 52}, {"folder.fix", 59}, {"missing.fix", 59}};
  for (const Case& c : cases) {
    for (bool byName : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (byName ? " by name" : " by dialog"));
      putImage(0, "alt.fix");
      GLBReadOnly = 0;
      const FIXHeader before = RMHeader[0];
      // The array's data pointer is kept so the test can prove the array was never reallocated,
      // not merely refilled.
      const float* data = RMMat[0].data();
      h->clearRecords();
      int32_t store = 0;
      // Opening by name reports nothing to the user, and the status even reads "Fertig.". Only
      // FIXErrCode shows the failure.
      if (byName) {
        SUBDatOpenFixNamed(store, "", file(c.name));
        EXPECT_TRUE(h->boxes().empty());
        EXPECT_EQ(status(), "Öffnen: Fertig.");
      } else {
        // Through the dialog, exactly one error box about reading the header is answered with OK.
        h->answerOpen(file(c.name), true);
        h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
        SUBDatOpenFix(store);
        ASSERT_EQ(h->boxes().size(), 1u);
        EXPECT_NE(h->boxes()[0].prompt.find("Fehler beim Lesen des Fixbildheaders"), std::string::npos);
      }
      EXPECT_EQ(FIXErrCode, c.code);
      EXPECT_EQ(RMHeader[0], before);
      EXPECT_EQ(RMFileName[0], "alt.fix");
      EXPECT_EQ(RMOccupied[0], -1);
      EXPECT_EQ(GLBReadOnly, 0);
      EXPECT_EQ(RMMat[0].data(), data);
      EXPECT_EQ(RMMat[0].at(3, 2, 1), 7.0f);
      // A failed open must not enter the path into the recent-file list.
      EXPECT_TRUE(GLBRecentFiles[1].empty());
    }
  }
}

// An abort in the row loop comes after the array was replaced: the store is
// then empty and free, its header describing the partly read array.
TEST_F(OpenTest, AnAbortedReadEmptiesTheStore) {
  // Forty rows make the read pass through the event pump more than once, so the abort set at the
  // first pump call lands inside the row loop.
  const std::string path = file("big.fix");
  writeFix(path, 8, 40, 1, 0.0f);
  for (bool byName : {false, true}) {
    SCOPED_TRACE(byName ? "by name" : "by dialog");
    putImage(0, "alt.fix");
    h->onDoEvents(1, [] { FIXAbortSignal = -1; });
    int32_t store = 0;
    if (byName) {
      SUBDatOpenFixNamed(store, "", path);
      EXPECT_EQ(status(), "Öffnen: Fertig.");
    } else {
      h->answerOpen(path, false);
      h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
      SUBDatOpenFix(store);
    }
    // Code 90 marks the abort. The store becomes "<Leer>" and unoccupied, while its header and
    // array keep the new 8 x 40 size (yhi 40 + 16).
    EXPECT_EQ(FIXErrCode, 90);
    EXPECT_EQ(RMFileName[0], "<Leer>");
    EXPECT_EQ(RMOccupied[0], 0);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 40);
    EXPECT_EQ(RMMat[0].yhi(), 40 + 16);
    EXPECT_TRUE(GLBRecentFiles[1].empty());
  }
}

// ---- recent files --------------------------------------------------------------------
using RecentTest = SubDatTest;

// A path already in the list, compared exactly, leaves the list alone. The captions are not even
// refreshed, so they stay empty.
TEST_F(RecentTest, KnownPathsStayNewOnesShiftIn) {
  for (int k = 1; k <= 8; ++k) GLBRecentFiles[k] = "f" + std::to_string(k) + ".fix";
  SUBDatUpdateRecentFiles("f5.fix");
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(GLBRecentFiles[k], "f" + std::to_string(k) + ".fix");
    EXPECT_TRUE(hf.recentFileCaptions[k].empty());
  }
  // "F5.fix" differs from "f5.fix" only in case, so it is treated as new. It shifts in at position
  // 1, moves every entry down one place and drops f8.
  SUBDatUpdateRecentFiles("F5.fix");  // case counts
  EXPECT_EQ(GLBRecentFiles[1], "F5.fix");
  for (int k = 2; k <= 8; ++k) EXPECT_EQ(GLBRecentFiles[k], "f" + std::to_string(k - 1) + ".fix");
  EXPECT_EQ(hf.recentFileCaptions[1], "&1 F5.fix");
  EXPECT_EQ(hf.recentFileCaptions[8], "&8 f7.fix");
}

// The 40-character limit counts characters, not bytes. A path of exactly 40 is shown whole. Longer
// ones get "..." and their last 43 characters. p41 has only 41 characters, so it appears whole
// after the dots even though it takes 80 bytes. An empty slot shows just its hot-key prefix, such
// as "&2 ".
TEST_F(RecentTest, LongPathsShowTheirLastCharacters) {
  const std::string p40(40, 'a');
  std::string p41 = "/";
  for (int i = 0; i < 39; ++i) p41 += "ö";
  p41 += "x";  // 41 characters, 80 bytes
  const std::string p50 = std::string(7, 'b') + std::string(43, 'c');
  SUBDatUpdateRecentFiles(p40);
  EXPECT_EQ(hf.recentFileCaptions[1], "&1 " + p40);
  EXPECT_EQ(hf.recentFileCaptions[2], "&2 ");
  SUBDatUpdateRecentFiles(p41);
  EXPECT_EQ(hf.recentFileCaptions[1], "&1 ..." + p41);
  SUBDatUpdateRecentFiles(p50);
  EXPECT_EQ(hf.recentFileCaptions[1], "&1 ..." + std::string(43, 'c'));
  // After three new paths, p40 has moved from slot 1 to slot 3.
  EXPECT_EQ(hf.recentFileCaptions[3], "&3 " + p40);
}

}  // namespace
