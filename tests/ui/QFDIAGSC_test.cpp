// The header dialog for the geometry parameters: loading, the refresh of the
// derived boxes, editing the centres, scales and unit, the buttons and the
// report, with the header written into a real Fix file.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "QFDIA_header_fixture.h"
#include "core/QFDIAGSC_report.h"
#include "tests/judge.h"
#include "ui/QFDIAGSC.h"

using namespace qfdia_test;
using platform::kIdYes;

namespace {

// Tests the geometry dialog on store 0, whose fixture image is 4 x 3 with corners (1,1) and (4,3),
// unit "E" and scale 1. The header holds coordinates and scales as integers with four decimals, so
// 10000 stands for 1.0. Each box edit goes straight into RMHeader[0], and the dialog recomputes
// its read-only derived boxes from the header. The tests cover the unit buttons and captions,
// parsing and clamping of typed values, the three ways out, reset, accept with and without a file,
// the report, and help through a recording hook.
std::string helpPage;
// The page and the extra text are joined with "|", so one comparison checks both, including an
// empty extra.
void recordHelp(const std::string& page, const std::string& extra) { helpPage = page + "|" + extra; }

class Geometry : public HeaderDialogTest {
 protected:
  void SetUp() override {
    HeaderDialogTest::SetUp();  // store 0: 4 x 3, corners (1,1)/(4,3), unit "E", scale 1
    GLBHeaderChanged = 0;
  }
  void TearDown() override {
    QFDIAGSCUnload();
    HeaderDialogTest::TearDown();
  }
  QFDIAGSC& open() { return *QFDIAGSCForm.get(); }
  static std::string t(const QLineEdit* e) { return str(e->text()); }
  static int checkedUnit(const QFDIAGSC& w) {
    for (int i = 1; i <= 9; ++i)
      if (w.GeoNUni[static_cast<size_t>(i)]->isChecked()) return i;
    return 0;
  }
};

}  // namespace

TEST_F(Geometry, OpeningShowsTheHeaderAndTheDerivedBoxes) {
  QFDIAGSC& w = open();
  EXPECT_EQ(str(w.windowTitle()), "Fixbildkennsatz: Geometrieparameter");
  EXPECT_EQ(t(w.SWPX), "1,0");
  EXPECT_EQ(t(w.NEPY), "3,0");
  EXPECT_EQ(t(w.MapScalXEdit), "1");
  EXPECT_EQ(t(w.PIXX), "1,0");
  // The pixel size is (4 - 1) / (4 - 1) = 1. The west edge lies half a pixel before the SW centre,
  // 0.5, and the east edge half a pixel after the NE centre, 4.5.
  EXPECT_EQ(t(w.TWWX), "0,5000");
  EXPECT_EQ(t(w.TWMX), "1,0000");
  EXPECT_EQ(t(w.TWOX), "1,5000");
  EXPECT_EQ(t(w.TOOX), "4,5000");
  EXPECT_EQ(t(w.TNNY), "3,5000");
  EXPECT_EQ(t(w.TSSY), "0,5000");
  EXPECT_EQ(t(w.MapScalXShow), "1 : 1");
  EXPECT_EQ(t(w.RefUnitShow), "E       ");
  EXPECT_EQ(checkedUnit(w), 8);
  EXPECT_EQ(str(w.Label1->text()), "Mitte SW-Pixel (X)");
  for (QLineEdit* e : {w.SWPX, w.SWPY, w.MapScalXEdit, w.MapScalYEdit}) EXPECT_EQ(e->maxLength(), 16);
  // NEPX keeps Qt's default 32767, unlike the four boxes limited to 16 characters.
  EXPECT_EQ(w.NEPX->maxLength(), 32767);
  EXPECT_TRUE(w.PIXX->isReadOnly());
  EXPECT_EQ(str(w.GeoNUni[7]->toolTip()), "Papiermaße in Zoll");
  // Nothing was edited: the header is as before and Übernehmen asks nothing.
  EXPECT_EQ(RMHeader[0].GeoSWPX, 10000);
  w.Übernehmen->click();
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(GLBHeaderChanged, 0);
}

TEST_F(Geometry, TheStoredUnitChoosesTheButtonAndTheCaptions) {
  struct Case {
    const char* stored;
    int button;
    const char* after;
    const char* label1;
    const char* label6;
  };
  const Case cases[] = {
      {"DEG", 1, "DEGREE  ", "Mitte SW-Pixel (Lambda)", "(Phi)"},
      {" de", 1, "DEGREE  ", "Mitte SW-Pixel (Lambda)", "(Phi)"},
      {"INFO", 7, "INCH    ", "Mitte SW-Pixel (X)", "(Y)"},
      {"km", 2, "KM      ", "Mitte SW-Pixel (X)", "(Y)"},
      {"M", 3, "M       ", "Mitte SW-Pixel (X)", "(Y)"},
      {"ME", 0, "ME      ", "Mitte SW-Pixel (X)", "(Y)"},
      {"F", 9, "F       ", "Mitte SW-Pixel (X)", "(Y)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    RMHeader[0].GeoNUni = c.stored;
    QFDIAGSC& w = open();
    EXPECT_EQ(checkedUnit(w), c.button);
    // Opening rewrites the stored code in its normal form, padded to eight characters. "DEG" and "
    // de" become "DEGREE  ", while "ME" matches no button and is kept.
    EXPECT_EQ(RMHeader[0].GeoNUni.str(), c.after);
    EXPECT_EQ(t(w.RefUnitShow), c.after);
    EXPECT_EQ(str(w.Label1->text()), c.label1);
    EXPECT_EQ(str(w.Label7->text()), c.label6);
    QFDIAGSCUnload();
    flushDeletes();
  }
  // A click writes the code and shows it.
  RMHeader[0].GeoNUni = "E";
  QFDIAGSC& w = open();
  w.GeoNUni[5]->click();
  EXPECT_EQ(RMHeader[0].GeoNUni.str(), "MM      ");
  EXPECT_EQ(t(w.RefUnitShow), "MM      ");
  w.GeoNUni[1]->click();
  EXPECT_EQ(str(w.Label2->text()), "Mitte NO-Pixel (Lambda)");
}

TEST_F(Geometry, EditingCentresAndScales) {
  struct Case {
    // Member pointers let one loop run the same check on different boxes and header fields.
    QLineEdit* QFDIAGSC::*box;
    const char* typed;
    int64_t FIXHeader::*field;
    int64_t stored;
    const char* shown;  // the box afterwards
  };
  // 12345678901 is cut to 1E10, stored as 1E14. Scales are stored as their absolute value, 0
  // becomes 1, and large scales are cut to 1E13, stored as 1E17.
  const Case cases[] = {
      {&QFDIAGSC::NEPX, "12345678901", &FIXHeader::GeoNEPX, 100000000000000, "12345678901"},  // clamped to 1E10
      {&QFDIAGSC::SWPX, "-2,5", &FIXHeader::GeoSWPX, -25000, "-2,5"},
      {&QFDIAGSC::SWPY, "7.25", &FIXHeader::GeoSWPY, 72500, "7,25"},                           // a point typed
      {&QFDIAGSC::NEPY, "", &FIXHeader::GeoNEPY, 0, "0"},                                       // empty reads 0
      {&QFDIAGSC::MapScalXEdit, "0", &FIXHeader::GeoScaX, 10000, "0"},                         // 0 stores 1
      {&QFDIAGSC::MapScalYEdit, "-2500", &FIXHeader::GeoScaY, 25000000, "2500"},               // absolute value
      {&QFDIAGSC::MapScalXEdit, "99999999999999", &FIXHeader::GeoScaX, 100000000000000000, "99999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QFDIAGSC& w = open();
    QLineEdit* box = w.*c.box;
    box->setFocus();
    box->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(RMHeader[0].*c.field, c.stored);
    if (box == w.MapScalYEdit) { EXPECT_EQ(t(w.MapScalYShow), "1 : 2500"); }
    if (std::string(c.typed) == "0") { EXPECT_EQ(t(w.MapScalXShow), "1 : 1"); }
    (void)c.shown;
    w.Abbrechen->click();
    flushDeletes();
  }
  // Garbage goes back to the box's fallback: its value at focus.
  QFDIAGSC& w = open();
  // Events are processed after the focus change, so the box records its value at focus, "1", as
  // the fallback for unreadable input.
  w.SWPX->setFocus();
  QApplication::processEvents();
  w.SWPX->setText("12x");
  EXPECT_EQ(t(w.SWPX), "1");
  EXPECT_EQ(RMHeader[0].GeoSWPX, 10000);
  // The derived boxes follow: pixel size (4 - 2) / 3 after moving the SW centre to 2.
  w.SWPX->setText("2");
  EXPECT_EQ(t(w.PIXX), "0,6666667");
  EXPECT_EQ(t(w.TWWX), "1,6667");
  EXPECT_EQ(t(w.TOOX), "4,3333");
}

TEST_F(Geometry, OneColumnAndEqualCornersGivePixelSizeOne) {
  RMHeader[0].ImgXXXX.lo = 1;
  // One column and equal Y centres leave a zero divisor and a zero span. Both give a pixel size of
  // 1 instead.
  RMHeader[0].GeoNEPY = RMHeader[0].GeoSWPY;
  QFDIAGSC& w = open();
  EXPECT_EQ(t(w.PIXX), "1,0");
  EXPECT_EQ(t(w.PIXY), "1,0");
  EXPECT_EQ(t(w.TWWX), "0,5000");
  EXPECT_EQ(t(w.TSNY), "1,5000");
}

TEST_F(Geometry, AHeaderNearTheFixedPointLimitDoesNotOverflow) {
  RMHeader[0].GeoSWPX = INT64_MIN + 5;
  RMHeader[0].GeoNEPX = INT64_MAX - 5;
  RMHeader[0].GeoScaX = INT64_MAX;
  QFDIAGSC& w = open();  // the boxes clamp what they read back
  // Opening reads the extreme values back through the boxes and clamps them to plus or minus 1E14.
  // The derived boxes are still filled.
  EXPECT_EQ(RMHeader[0].GeoSWPX, -100000000000000);
  EXPECT_EQ(RMHeader[0].GeoNEPX, 100000000000000);
  EXPECT_EQ(RMHeader[0].GeoScaX, 100000000000000000);
  EXPECT_FALSE(t(w.TOOX).empty());
}

TEST_F(Geometry, CancelRestoresTheCloseBoxKeepsTheEdits) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    RMHeader[0].GeoNUni = "E";
    RMHeader[0].GeoNEPX = 40000;
    GLBHeaderChanged = 0;
    const FIXHeader before = RMHeader[0];
    QFDIAGSC& w = open();
    w.NEPX->setText("17");
    w.GeoNUni[2]->click();
    if (way == 0) w.Abbrechen->click();
    if (way == 1) QTest::keyClick(&w, Qt::Key_Escape);
    if (way == 2) w.close();
    flushDeletes();
    EXPECT_FALSE(QFDIAGSCForm.isLoaded());
    EXPECT_TRUE(h->boxes().empty());
    EXPECT_EQ(GLBHeaderChanged, 0);
    // Cancel and Escape put the header back whole. The close box keeps the edits: 17.0 stored as
    // 170000, and "KM". None of the three asks anything or sets the flag.
    if (way < 2) {
      EXPECT_EQ(RMHeader[0], before);
    } else {
      EXPECT_EQ(RMHeader[0].GeoNEPX, 170000);
      EXPECT_EQ(RMHeader[0].GeoNUni.str(), "KM      ");
    }
  }
}

TEST_F(Geometry, ResetRestoresTheHeaderAndEveryBox) {
  QFDIAGSC& w = open();
  w.SWPX->setText("5");
  w.NEPX->setText("9");
  w.MapScalYEdit->setText("300");
  w.GeoNUni[3]->click();
  w.Rücksetzen->click();
  EXPECT_EQ(RMHeader[0].GeoSWPX, 10000);
  EXPECT_EQ(RMHeader[0].GeoNEPX, 40000);
  EXPECT_EQ(RMHeader[0].GeoScaY, 10000);
  EXPECT_EQ(RMHeader[0].GeoNUni.str(), "E       ");
  EXPECT_EQ(t(w.SWPX), "1");
  EXPECT_EQ(t(w.NEPX), "4");
  EXPECT_EQ(t(w.MapScalYEdit), "1");
  EXPECT_EQ(t(w.MapScalYShow), "1 : 1");
  EXPECT_EQ(t(w.PIXX), "1,0");
  EXPECT_EQ(checkedUnit(w), 8);
  // Reset twice in a row ends in the same state (the switch is off again).
  w.Rücksetzen->click();
  EXPECT_EQ(RMHeader[0].GeoSWPX, 10000);
  w.Übernehmen->click();
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(Geometry, AcceptAsksOnlyForARealWritableFileWithAChange) {
  // A change typed back asks nothing and keeps the flag.
  {
    GLBHeaderChanged = 0;
    QFDIAGSC& w = open();
    // Typing a value and then the opening value again leaves no difference, so nothing is asked.
    w.SWPX->setText("3");
    w.SWPX->setText("1");
    w.Übernehmen->click();
    flushDeletes();
    EXPECT_TRUE(h->boxes().empty());
    EXPECT_EQ(GLBHeaderChanged, 0);
  }
  // No file of its own: no question, the header is marked changed.
  {
    QFDIAGSC& w = open();
    w.SWPY->setText("2");
    w.Übernehmen->click();
    flushDeletes();
    EXPECT_TRUE(h->boxes().empty());
    EXPECT_EQ(GLBHeaderChanged, -1);
  }
  // A real file: "DEG" turns into "DEGREE" at opening, which counts as a change; Yes writes the header.
  RMHeader[0].GeoNUni = "DEG";
  // The block above left SWPY at 2.0 in the header. It is set back to 1.0, so the unit's
  // normalisation is the change that gets written.
  RMHeader[0].GeoSWPY = 10000;
  const std::string path = ownFile("g.fix");
  const std::string copy = file("g_before.fix");
  std::filesystem::copy_file(path, copy);
  GLBHeaderChanged = 0;
  h->answerBox({.textContains = "Soll der geänderte Dateikopf gesichert werden?", .answer = kIdYes});
  QFDIAGSC& w = open();
  w.Übernehmen->click();
  flushDeletes();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNo);
  EXPECT_EQ(GLBHeaderChanged, 0);
  FIXHeader back;
  // Reading the header back from the file confirms that "DEGREE  " was written, not just kept in
  // memory.
  FIXHdrRead(back, path);
  EXPECT_EQ(back.GeoNUni.str(), "DEGREE  ");
  EXPECT_TRUE(judge::run({"cmp", "-i", "512", path, copy}).passed());
}

TEST_F(Geometry, ReportAndHelp) {
  SUBHelpShowPageHook = recordHelp;
  QFDIAGSC& w = open();
  w.NEPX->setText("800");
  hf.textWindow.helpPage = "vorher";
  w.Hauptdaten->click();
  ASSERT_EQ(hf.textWindowShows.size(), 1u);
  const auto& [state, modal] = hf.textWindowShows[0];
  EXPECT_TRUE(modal);
  EXPECT_EQ(state.caption, "Parameter der Bildgeometrie");
  EXPECT_TRUE(state.monospaced);
  // The report takes over the text window's current help page, "vorher", unchanged.
  EXPECT_EQ(state.helpPage, "vorher");
  EXPECT_EQ(state.text, QFDIAGSCGeometryReport(RMHeader[0]));
  EXPECT_NE(state.text.find("  Geokoordinaten NO-Pixel:   800.0000, 3.0000"), std::string::npos);
  EXPECT_TRUE(QFDIAGSCForm.isLoaded());
  w.Hilfe->click();
  // Help opens "Geo-Parameter" with an empty extra text.
  EXPECT_EQ(helpPage, "Geo-Parameter|");
}
