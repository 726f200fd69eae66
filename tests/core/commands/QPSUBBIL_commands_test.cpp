// The image-level commands run through the dispatcher by their keys: black
// and white level, data type with the value reduction, undo and the dump window.
#include <string>

#include "tests/core/QMSQUEEZ_fixture.h"
#include "core/commands/CoreCommands.h"
#include "core/commands/QPSUBBIL.h"
#include "platform/fault.h"

namespace {

// run builds an SqzCall from a command name, a type, two numbers and a string, and hands it to
// runCall. The names are given without the dash padding that the keys in EveryKeyIsBound carry.
class ImageCommandTest : public SqueezeTest {
 protected:
  void SetUp() override {
    SqueezeTest::SetUp();
    coreCommandsBindCommands();
    // The dump test checks DMPEditMode switching between -1 and 0, so each test starts from 0.
    DMPEditMode = 0;
  }
  SqzCall run(const std::string& name, const std::string& type, double r1 = 0, double r2 = 0,
              const std::string& s1 = {}) {
    SqzCall c;
    c.name = name;
    c.type = type;
    c.r1 = r1;
    c.r2 = r2;
    c.s1 = s1;
    runCall(c);
    return c;
  }
};

// Each key is sixteen characters, padded with dashes or cut off. Each key must be found by
// CMDFindKey and have a bound handler.
TEST_F(ImageCommandTest, EveryKeyIsBound) {
  for (const char* key : {"SWPegelSetzen---", "SetDatatype-----", "Rückgängig------", "Dump------------",
                          "Dump/Edit-------", "Bildauflösung um", "Fix-Parser------"}) {
    const int i = CMDFindKey(key);
    ASSERT_GE(i, 0) << key;
    EXPECT_NE(CMDBound(i), nullptr) << key;
  }
}

TEST_F(ImageCommandTest, BlackAndWhiteLevelsAreHeldAndRoundedToFourDecimals) {
  struct Case {
    double black, white;
    int64_t wantBlack, wantWhite;  // fixed point
  };
  // Levels are stored in fixed point with factor 10000, so 255 becomes 2550000. 0.03125 gives
  // 312.5, rounded to the even 312, and -0.09375 gives -937.5, rounded to -938. 5e12 ends up equal
  // to 1e12, that is 1e16 in fixed point.
  const Case cases[] = {
      {255, 0, 2550000, 0},
      {5e12, -5e12, 10000000000000000, -10000000000000000},
      {0.03125, -0.09375, 312, -938},  // halves to even
      {1e12, -1e12, 10000000000000000, -10000000000000000},
  };
  for (const Case& c : cases) {
    putImage(0, 3.0f);
    run("SWPegelSetzen", "HDR", c.black, c.white);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0].RadBLev, c.wantBlack) << c.black;
    EXPECT_EQ(RMHeader[0].RadWLev, c.wantWhite) << c.white;
    // A successful level change must mark the header as changed with -1.
    EXPECT_EQ(GLBHeaderChanged, -1);
  }
}

TEST_F(ImageCommandTest, DatatypeByItsFirstThreeLettersReducesTheImage) {
  struct Case {
    const char* name;
    const char* type;  // ImgDTyp afterwards
    const char* text;
    float pixel;  // 12.5 reduced
  };
  // The first three letters choose the type, so "Byt" and "BYTE-Bild" both mean BYTE. ImgDTyp is
  // padded to eight characters. Integer types turn 12.5 into 13, float-like types keep 12.5, and
  // VOID, BINARY and NONARY give 0.
  const Case cases[] = {
      {"byte", "BYTE    ", "Datentyp 8-Bit Byte gesetzt.", 13.0f},
      {"Byt", "BYTE    ", "Datentyp 8-Bit Byte gesetzt.", 13.0f},
      {"BYTE-Bild", "BYTE    ", "Datentyp 8-Bit Byte gesetzt.", 13.0f},
      {"OCT", "OCTABYTE", "Datentyp 64-Bit Octabyte gesetzt.", 13.0f},
      {"tetra", "TETRABYT", "Datentyp 32-Bit Tetrabyt gesetzt.", 13.0f},
      {"VOID", "VOID    ", "Datentyp 0-Bit Void gesetzt.", 0.0f},
      {"bin", "BINARY  ", "Datentyp 1-Bit Binary gesetzt.", 0.0f},
      {"NONARY", "NONARY  ", "Datentyp 3.2-Bit Nonary gesetzt.", 0.0f},
      {"cha", "CHAR    ", "Datentyp 16-Bit Char gesetzt.", 13.0f},
      {"Short", "SHORT   ", "Datentyp 16-Bit Short gesetzt.", 13.0f},
      {"Relief", "RELIEF  ", "Datentyp 16-Bit Relief gesetzt.", 12.5f},
      {"int", "INTEGER ", "Datentyp 32-Bit Integer gesetzt.", 13.0f},
      {"Fix", "FIXPOINT", "Datentyp 32-Bit Fixpoint gesetzt.", 12.5f},
      {"SIN", "SINGLE  ", "Datentyp 32-Bit Single gesetzt.", 12.5f},
      {"long", "LONG    ", "Datentyp 64-Bit Long gesetzt.", 13.0f},
      {"Currency", "CURRENCY", "Datentyp 64-Bit Currency gesetzt.", 12.5f},
      {"dou", "DOUBLE  ",
       "Datentyp 64-Bit Double gesetzt. (Intern wird nur mit Single gerechnet.)", 12.5f},
      {"complex", "COMPLEX ",
       "Datentyp 64-Bit Complex gesetzt. (Intern wird nur mit dem Realteil gerechnet.)", 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putImage(0, 12.5f);
    RMMat[0].fill(12.5f);
    run("SetDatatype", "UNI", 0, 0, c.name);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0].ImgDTyp.str(), c.type);
    EXPECT_EQ(status(), c.text);
    EXPECT_EQ(RMMat[0].at(1, 1, 1), c.pixel);
    // The point (-15, 18) is outside the image proper, so this checks that the margin is reduced
    // as well.
    EXPECT_EQ(RMMat[0].at(-15, 18, 1), c.pixel);  // the margin too
  }
}

// An unknown name, including the two-letter "by", leaves the BYTE type in place. The reduction
// still runs for that type, clipping 300.7 to 255, and the status text is emptied.
TEST_F(ImageCommandTest, UnknownDatatypeKeepsTheTypeStillReducesAndEmptiesTheStatus) {
  for (const char* name : {"BIT", "xyz", "", "by"}) {
    SCOPED_TRACE(name);
    putImage(0, 300.7f);
    RMHeader[0].ImgDTyp = "BYTE";
    run("SetDatatype", "UNI", 0, 0, name);
    EXPECT_EQ(RMHeader[0].ImgDTyp.str(), "BYTE    ");
    EXPECT_EQ(RMMat[0].at(2, 2, 1), 255.0f);
    EXPECT_EQ(status(), "");
  }
}

TEST_F(ImageCommandTest, UndoRestoresOnceThenRefusesWithABox) {
  putImage(0, 12.5f);
  run("SetDatatype", "UNI", 0, 0, "BYTE");
  ASSERT_EQ(RMMat[0].at(1, 1, 1), 13.0f);
  ASSERT_EQ(GLBUndoValid, -1);

  run("Rückgängig", "MOV");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 12.5f);
  EXPECT_EQ(RMHeader[0].ImgDTyp.str(), "SINGLE  ");
  EXPECT_EQ(status(), "Letzte Operation wurde rückgängig gemacht.");
  EXPECT_TRUE(h->boxes().empty());

  // The answer is queued before the call, so the box the refused undo shows is answered with OK.
  h->answerBox("Rückgängig", platform::kIdOK);
  run("Rückgängig", "MOV");
  // The second undo has no copy left, so it fails with code 91, shows one box and logs the
  // failure; the pixel keeps its restored value.
  EXPECT_EQ(FIXErrCode, 91);
  ASSERT_EQ(h->boxes().size(), 1u);
  const auto& box = h->boxes()[0];
  EXPECT_EQ(box.prompt, "Für »Rückgängig«  steht kein Bild zur Verfügung.");
  EXPECT_EQ(box.title, "Rückgängig");
  EXPECT_EQ(box.buttons, platform::kMbOK);
  EXPECT_EQ(box.icon, 0);
  EXPECT_TRUE(statusLogHas("Rückgängig fehlgeschlagen."));
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 12.5f);
}

TEST_F(ImageCommandTest, UndoWithAnEmptyUndoStoreKeepsTheMoveBackCode) {
  putImage(0, 1.0f);
  // The flag says a copy exists while store 4 is empty. The restore then fails with 57 and a
  // status text, and shows no box.
  GLBUndoValid = -1;  // claims a copy that store 4 does not hold
  FIXErrCode = 0;
  SUBBilUndo();
  EXPECT_EQ(FIXErrCode, 57);
  EXPECT_EQ(status(), "Bildspeicher zurückspeichern fehlgeschlagen: Das Quellbild (4) ist leer");
  EXPECT_TRUE(h->boxes().empty());
}

// Each dump command shows the window once, counted by dumpShows. "Dump/Edit" sets the mode to -1
// and "Dump" sets it to 0, whatever the call type.
TEST_F(ImageCommandTest, DumpCommandsSetTheModeAndShowTheWindowWithoutWaiting) {
  putImage(0, 1.0f);
  run("Dump/Edit", "WON");
  EXPECT_EQ(DMPEditMode, -1);
  EXPECT_EQ(hf.dumpShows, 1);
  run("Dump", "NIL");
  EXPECT_EQ(DMPEditMode, 0);
  EXPECT_EQ(hf.dumpShows, 2);
  run("Dump/Edit", "NIL");
  EXPECT_EQ(DMPEditMode, -1);
  EXPECT_EQ(hf.dumpShows, 3);
  EXPECT_EQ(FIXErrCode, 0);
}

// The store numbers 32, -1 and 40 do not set FIXErrCode; they raise a RuntimeFault for the caller
// to handle.
TEST_F(ImageCommandTest, StoreOutsideTheTableIsAFaultForTheCaller) {
  EXPECT_THROW(SUBBilSetBlackWhite(RMMat[0], 32, 1, 2), platform::RuntimeFault);
  EXPECT_THROW(SUBBilSetDatatype(RMMat[0], -1, "BYTE"), platform::RuntimeFault);
  EXPECT_THROW(SUBBilSetResolution(RMMat[0], 40, 20, 20, 2), platform::RuntimeFault);
}

}  // namespace
