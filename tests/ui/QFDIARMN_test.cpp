// The register panel: its header listing and sizes, the selection, and the
// four store operations with their texts, boxes and refusals.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "HF_fixture.h"
#include "core/QMSQUEEZ.h"
#include "menus/HF_menus.h"
#include "platform/dialogs.h"
#include "ui/QFDIARMN.h"

namespace {

// Splits at CR LF pairs. Text after the last pair is not returned, and the EXPECT fails on it, so
// every line, the last included, must end in CR LF.
std::vector<std::string> lines(const std::string& listing) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = listing.find("\r\n", start)) != std::string::npos; start = p + 2)
    out.push_back(listing.substr(start, p - start));
  EXPECT_EQ(start, listing.size()) << "the last line ends in CR LF too";
  return out;
}

// The title exceeds 32 characters and the description has 104, so both wrap in the listing.
// HdrGenE has eight distinct bytes so their order can be checked.
FIXHeader sampleHeader() {
  FIXHeader h;
  h.ImgType = "BILD";
  h.ImgTyp2 = "RGB 2";
  h.ImgXXXX.lo = 800;
  h.ImgYYYY.lo = 600;
  h.ImgNofB.lo = 3;
  h.ImgNofL.lo = 1;
  h.ImgDTyp = "FIXPOINT";
  h.ImgDefL.lo = 1;
  h.GeoType = "KARTE";
  h.GeoTyp2 = "GK";
  h.GeoNUni = "m";
  h.GeoMUni = "mm";
  h.GeoSWPX = 125000;     // 12.5
  h.GeoSWPY = -3;         // -0.0003
  h.GeoNEPX = 1234567891; // 123456.7891
  h.GeoNEPY = 0;
  h.RadMode = "GRAU";
  h.RadUnit = "m";
  h.RadType = "SW";
  h.RadTyp2 = "";
  h.RadBLev = 2550000;  // 255
  h.RadWLev = 637500;   // 63.75
  h.GeoScaX = 250000000;  // 25000
  h.GeoScaY = 12345;      // 1.2345
  h.AuxPar1.lo = -7;
  h.AuxPar6.lo = 2147483647;
  h.HdrGenE = {1, 2, 3, 4, 5, 6, 7, 200};
  h.HdrLeng.lo = 1024;
  h.ComTitl = "Titel mit Umlauten äöü und mehr als zweiunddreißig Zeichen";
  h.ComNote = "";
  h.ComDesc = std::string(100, 'x') + "ende";
  return h;
}

// Lines are numbered from 1. Short texts are padded to eight characters with spaces shown as '~',
// so RGB 2 becomes RGB~2~~~. Coordinates keep four decimals and four integer digits with a dot:
// 12.5 shows as 0012.5000. Weisspunkt uses the comma, and Schwarzpunkt 255 has no decimals.
// HdrGenE is listed last byte first. Comments wrap at 32 characters under a 23-space indent, with
// the last piece padded. An empty note still gives two lines.
TEST(QFDIARMNListing, FortyOneLinesInTheirFormats) {
  platform::setDecimalSeparator(',');
  const std::vector<std::string> l = lines(QFDIARMNHeaderListing(sampleHeader()));
  ASSERT_EQ(l.size(), 41u);
  const std::string b23(23, ' ');
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "Bildtyp:               BILD~~~~"},
      {2, "Bild-Subtyp:           RGB~2~~~"},
      {3, "Spaltenzahl:           800"},
      {6, "Ebenenzahl:            1"},
      {7, "Datentyp:              Fixpoint (32 Bit/Grauwert)"},
      {11, "Referenzmaßeinheit:    m~~~~~~~"},
      {13, "Mitte SW-Pixels X:     0012.5000"},
      {14, "Mitte SW-Pixels Y:     -0000.0003"},
      {15, "Mitte NO-Pixels X:     123456.7891"},
      {16, "Mitte NO-Pixels Y:     0000.0000"},
      {18, "Höhenmaßeinheit:       m~~~~~~~"},
      {20, "Radio-Subtyp:          ~~~~~~~~"},
      {21, "Schwarzpunkt:          255"},
      {22, "Weisspunkt:            63,75"},
      {23, "Referenzmaßstabszahl X:25000"},
      {24, "Referenzmaßstabszahl Y:1.2345"},
      {25, "Aux Parameter 1:       -7"},
      {30, "Aux Parameter 6:       2147483647"},
      {31, "Fixkopfgen L ... E:    200 7 6 5 4 3 2 1"},
      {32, "Fixkopflänge:          1024"},
      {33, ""},
      {34, "Bildtitel:             Titel~mit~Umlauten~äöü~und~mehr~"},
      {35, b23 + "als~zweiunddreißig~Zeichen~~~~~~"},
      {36, "Bildanmerkung:         " + std::string(32, '~')},
      {37, b23 + std::string(32, '~')},
      {38, "Bildbeschreibung:      " + std::string(32, 'x')},
      {39, b23 + std::string(32, 'x')},
      {40, b23 + std::string(32, 'x')},
      {41, b23 + "xxxxende" + std::string(24, '~')},
  };
  for (const auto& [n, text] : expected) EXPECT_EQ(l[static_cast<size_t>(n - 1)], text) << "line " << n;
}

TEST(QFDIARMNListing, DataTypeByItsFirstThreeCharactersExactly) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"VOID", "Void (0 Bit/Grauwert)"},        {"BINARY", "Binary (1 Bit/Grauwert)"},
      {"NONARY", "Nonary (3 Bit/Grauwert)"},    {"BYTE", "Byte (8 Bit/Grauwert)"},
      {"CHAR", "Char (16 Bit/Grauwert)"},       {"SHORT", "Short (16 Bit/Grauwert)"},
      {"RELIEF", "Relief (16 Bit/Grauwert)"},   {"TETRABYT", "Tetrabyt (32 Bit/Grauwert)"},
      {"INTEGER", "Integer (32 Bit/Grauwert)"}, {"FIXPOINT", "Fixpoint (32 Bit/Grauwert)"},
      {"SINGLE", "Single (32 Bit/Grauwert)"},   {"OCTABYTE", "Octabyte (64 Bit/Grauwert)"},
      {"LONG", "Long (64 Bit/Grauwert)"},       {"CURRENCY", "Currency (64 Bit/Grauwert)"},
      {"DOUBLE", "Double (64 Bit/Grauwert)"},   {"COMPLEX", "Complex (64 Bit/Grauwert)"},
      {"byte", "<unbekannter Zahlentyp byte    >"},
      {"XYZ", "<unbekannter Zahlentyp XYZ     >"},
  };
  for (const auto& [type, text] : cases) {
    FIXHeader h;
    h.ImgDTyp = type;
    EXPECT_EQ(lines(QFDIARMNHeaderListing(h))[6], "Datentyp:              " + text) << type;
  }
}

// 800 x 600 x 3 gives index ranges -15..816 and -15..616, a border of 16 on each side, and layers
// 1..3. 832 * 632 * 3 elements of 4 bytes is 6309888 bytes, which is 6.017578125 MB, shown to four
// decimals as 6,0176.
TEST(QFDIARMNListing, DimensionsAndSingleSizes) {
  ImageMatrix m;
  m.redimImage(800, 600, 3);
  const QFDIARMNDimensions d = QFDIARMNRegisterDimensions(m);
  EXPECT_EQ(QFDIARMNDimensionsText(d), "(-15, 816) (-15, 616) (1, 3)");
  EXPECT_FLOAT_EQ(d.mbyte, 6.017578125f);
  EXPECT_EQ(QRLFormat(d.mbyte, "0.####", ','), "6,0176");
  // The largest store: no overflow on the way.
  const QFDIARMNDimensions big = QFDIARMNRegisterDimensions({-15, -15, 1}, {262144 + 16, 262144 + 16, 32});
  EXPECT_TRUE(std::isfinite(big.mbyte));
  EXPECT_NEAR(big.mbyte, 262176.0 * 262176.0 * 32 * 4 / 1048576, 1e7);
  // A freed store: one element.
  m.shrink(0);
  EXPECT_EQ(QFDIARMNDimensionsText(QFDIARMNRegisterDimensions(m)), "(0, 0) (0, 0) (0, 0)");
}

// ---- the window --------------------------------------------------------------------------------

class Panel : public HFTest {
 protected:
  // Stores from 1 on are emptied, while store 0 keeps what start() gave it. The panel variables,
  // selection and global flags are reset so every test opens from the same state.
  void SetUp() override {
    HFTest::SetUp();
    start();
    for (int k = 1; k < RMStoreCount; ++k) {
      RMOccupied[static_cast<size_t>(k)] = 0;
      RMMat[static_cast<size_t>(k)].shrink(0);
      RMFileName[static_cast<size_t>(k)].clear();
    }
    RMPanelSelected = 0;
    QFDIARMNVars = QFDIARMNPublic{};
    GLBProcessFlag = 0;
    GLBUndoValid = 0;
    FIXErrCode = 0;
  }
  void TearDown() override {
    // Unloads the panel and lets pending events run before the base tear-down. The process flag is
    // cleared in case a test left it set.
    QFDIARMNUnload();
    QApplication::processEvents();
    GLBProcessFlag = 0;
    HFTest::TearDown();
  }
  // Occupies store k with an X x Y one-layer FIXPOINT image filled with v. In RMOccupied, -1 marks
  // an occupied store and 0 a free one.
  static void fill(int k, int32_t X, int32_t Y, float v, const std::string& name) {
    const size_t s = static_cast<size_t>(k);
    uint8_t one = 1;
    FIXHdrInit(RMHeader[s], X, Y, one, 1, "FIXPOINT");
    RMMat[s].redimImage(X, Y, 1, v);
    RMOccupied[s] = -1;
    RMFileName[s] = name;
  }
  QFDIARMN* open() {
    // Opens the panel through the menu dispatcher, then lets pending events run before the checks.
    HFMenuRun(HFMenuBody::QFDIARMN);
    QApplication::processEvents();
    return QFDIARMNForm.get();
  }
  std::string status() { return w->Text2().text(); }
  static std::string text(const QLineEdit* b) { return b->text().toStdString(); }
};

TEST_F(Panel, OpeningSelectsTheAccumulatorWithoutRedrawingThePicture) {
  // Opening selects store 0 and sets RMShown to 0, yet the bitmap must stay identical, so nothing
  // is drawn. The selected accumulator shows 255,64,32, and the free, unselected store 1 shows
  // grey 176. Stores 0, 4 and 8 name ACC, OPR and SOP in their tooltips.
  RMMat[0].fill(200);  // not shown yet: a redraw would change the bitmap
  const QImage before = w->Picture1->bitmap.copy();
  RMShown = 3;
  QFDIARMN* p = open();
  EXPECT_EQ(p->windowTitle().toStdString(), "Quorel - Die Registerschalttafel");
  EXPECT_FALSE(p->isModal());
  EXPECT_EQ(RMPanelSelected, 0);
  EXPECT_EQ(RMShown, 0);
  EXPECT_EQ(text(p->Text1), "RM00:");
  EXPECT_EQ(text(p->Statustext), "Belegt");
  EXPECT_EQ(p->Kopftext->toPlainText().toStdString().find("Bildtyp:"), 0u);
  EXPECT_EQ(status(), "RM0: wird angezeigt");
  EXPECT_EQ(w->Picture1->bitmap, before);
  EXPECT_EQ(p->RMSelectBackColor(0), QColor(255, 64, 32));
  EXPECT_EQ(p->RMSelectBackColor(1), QColor(176, 176, 176));
  EXPECT_FALSE(p->RMSelectShowsOccupied(1));
  EXPECT_TRUE(p->RMSelectShowsOccupied(0));
  EXPECT_TRUE(QFDIARMNVars.Showflag);
  EXPECT_EQ(p->RMSelect[0]->toolTip().toStdString(), "Bildregister RM00: oder Akkumulator ACC");
  EXPECT_EQ(p->RMSelect[4]->toolTip().toStdString(), "Bildregister RM04: oder Operandenregister OPR");
  EXPECT_EQ(p->RMSelect[8]->toolTip().toStdString(), "Bildregister RM08: oder Sekundäroperandenregister SOP");
  EXPECT_EQ(p->RMSelect[5]->toolTip().toStdString(), "Bildregister RM05:");
  // Opening again activates the same window.
  EXPECT_EQ(open(), p);
}

TEST_F(Panel, SelectingFreeAndOccupiedStores) {
  // Store 7 gets a three-layer image after fill. Selecting free store 6 hides the details, enables
  // only Laden and leaves the status line alone. Selecting 7 shows it, fills dimensions and size
  // as in DimensionsAndSingleSizes and colours it 255,144,32, while store 0 turns grey.
  fill(7, 800, 600, 5, "/tmp/sieben.fix");
  RMMat[7].redimImage(800, 600, 3);
  QFDIARMN* p = open();
  w->Text2().setText("vorher");
  p->RMSelect_Click(6);
  EXPECT_EQ(text(p->Statustext), "Unbenutzt");
  for (QWidget* b : std::initializer_list<QWidget*>{p->Dateitext, p->TDimensionen, p->TMByte, p->Kopftext})
    EXPECT_TRUE(b->isHidden());
  EXPECT_FALSE(p->Zurückspeichern->isEnabled());
  EXPECT_FALSE(p->Freigeben->isEnabled());
  EXPECT_FALSE(p->PlatzSchaffen->isEnabled());
  EXPECT_TRUE(p->Laden->isEnabled());
  EXPECT_EQ(status(), "vorher");
  EXPECT_EQ(p->RMSelectBackColor(6), QColor(192, 160, 128));

  p->RMSelect_Click(7);
  EXPECT_EQ(text(p->Text1), "RM07:");
  EXPECT_EQ(text(p->Statustext), "Belegt");
  EXPECT_EQ(status(), "RM7: wird angezeigt");
  EXPECT_EQ(RMShown, 7);
  EXPECT_EQ(text(p->TDimensionen), "(-15, 816) (-15, 616) (1, 3)");
  EXPECT_EQ(text(p->TMByte), "6,0176");
  EXPECT_EQ(text(p->Dateitext), "/tmp/sieben.fix");
  EXPECT_FALSE(p->Kopftext->isHidden());
  EXPECT_TRUE(p->Freigeben->isEnabled());
  EXPECT_EQ(p->RMSelectBackColor(7), QColor(255, 144, 32));
  EXPECT_EQ(p->RMSelectBackColor(0), QColor(176, 176, 176));

  // A free accumulator is marked in its own colour.
  RMOccupied[0] = 0;
  p->RMSelect_Click(0);
  EXPECT_EQ(p->RMSelectBackColor(0), QColor(192, 128, 128));
  // Store 0 is marked occupied again for the rest of the test.
  RMOccupied[0] = -1;
}

TEST_F(Panel, FocusSelectsWithoutDisplayAndSkipsTheFirstFocus) {
  // With Firstflag set, the first focus event only clears the flag. The next one selects 7, and a
  // later activation keeps that selection.
  fill(7, 4, 4, 5, "/tmp/sieben.fix");
  QFDIARMN* p = open();
  QFDIARMNVars.Firstflag = true;
  p->RMSelect_GotFocus(7);
  EXPECT_EQ(RMPanelSelected, 0);
  EXPECT_FALSE(QFDIARMNVars.Firstflag);
  p->RMSelect_GotFocus(7);
  EXPECT_EQ(RMPanelSelected, 7);
  EXPECT_TRUE(QFDIARMNVars.Showflag);  // restored
  p->Form_Activate();
  EXPECT_EQ(RMPanelSelected, 7);
}

TEST_F(Panel, LoadAndMoveBack) {
  // Laden copies the accumulator (9) into the selected store, but does nothing while store 0 is
  // selected. It shows the copy and sets Platzflag. The next selection of an occupied store clears
  // that flag and keeps the message. Zurückspeichern copies back into store 0 and keeps store 5
  // selected.
  fill(0, 5, 4, 9, "/tmp/akku.fix");
  QFDIARMN* p = open();
  // Store 0 selected: load does nothing.
  w->Text2().setText("vorher");
  p->Laden_Click();
  EXPECT_EQ(status(), "vorher");

  p->RMSelect_Click(5);
  p->Laden_Click();
  EXPECT_EQ(RMOccupied[5], -1);
  EXPECT_FLOAT_EQ(RMMat[5].at(1, 1, 1), 9);
  EXPECT_EQ(RMShown, 5);
  EXPECT_EQ(status(), "RM5: mit Akkumulatorbild geladen");
  EXPECT_TRUE(QFDIARMNVars.Platzflag);
  // The next selection of an occupied store leaves the message standing.
  p->RMSelect_Click(5);
  EXPECT_EQ(status(), "RM5: mit Akkumulatorbild geladen");
  EXPECT_FALSE(QFDIARMNVars.Platzflag);

  RMMat[5].fill(3);
  p->Zurückspeichern_Click();
  EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 1), 3);
  EXPECT_EQ(status(), "RM5: in Akkumulator zurückgespeichert");
  EXPECT_EQ(RMPanelSelected, 5);
}

TEST_F(Panel, FreeOneAndFreeAll) {
  QFDIARMN* p = open();
  h->answerBox("Registerschalttafel", platform::kIdOK);
  // Freeing the accumulator is refused with a box. Freeing store 4 shrinks its image to one
  // element, clears its name and the undo flag, keeps its header and selects store 0.
  p->Freigeben_Click();  // store 0
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Der Akkumulator kann nicht freigegeben werden!");
  EXPECT_EQ(h->boxes()[0].title, "Registerschalttafel");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(RMOccupied[0], -1);

  fill(4, 3, 3, 1, "/tmp/undo.fix");
  GLBUndoValid = -1;
  p->RMSelect_Click(4);
  p->Freigeben_Click();
  EXPECT_EQ(RMOccupied[4], 0);
  EXPECT_EQ(RMFileName[4], "");
  EXPECT_EQ(RMMat[4].size(), 1);
  EXPECT_EQ(RMHeader[4].ImgXXXX.lo, 3);  // the header stays
  EXPECT_EQ(GLBUndoValid, 0);
  EXPECT_EQ(RMPanelSelected, 0);
  EXPECT_EQ(status(), "RM0: wird angezeigt");  // the display of store 0 replaced the confirmation

  // No and Cancel on the question both leave store 9 and its name unchanged. Yes then frees stores
  // 1 to 31 with a marker name, keeps the accumulator, selects 0 and clears the undo flag.
  for (int answer : {platform::kIdNo, platform::kIdCancel}) {
    fill(9, 2, 2, 1, "/tmp/neun.fix");
    h->clearRecords();
    h->answerBox("Sicherheitsabfrage", answer);
    p->PlatzSchaffen_Click();
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(h->boxes()[0].title, "Sicherheitsabfrage: Kräftig aufräumen und Platz schaffen ...");
    EXPECT_EQ(h->boxes()[0].prompt, "Sind Sie sich sicher, dass Sie wissen, was Sie tun?");
    EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNoCancel);
    EXPECT_EQ(RMOccupied[9], -1);
    EXPECT_EQ(RMFileName[9], "/tmp/neun.fix");
  }
  GLBUndoValid = -1;
  p->RMSelect_Click(9);
  h->answerBox("Sicherheitsabfrage", platform::kIdYes);
  p->PlatzSchaffen_Click();
  for (int k = 1; k < 32; ++k) {
    EXPECT_EQ(RMOccupied[static_cast<size_t>(k)], 0) << k;
    EXPECT_EQ(RMFileName[static_cast<size_t>(k)], "<Alles blitzeblank geputzt. Nix mehr da.>") << k;
  }
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMPanelSelected, 0);
  EXPECT_EQ(GLBUndoValid, 0);
  EXPECT_EQ(status(), "Kräftig aufgeräumt: Endlich wieder Platz im Hauptspeicher!");
}

TEST_F(Panel, OperationsRefusedWhileACommandRuns) {
  // While GLBProcessFlag is -1, each of the four operations writes the same refusal and changes no
  // store. PlatzSchaffen refuses before asking, so no box is recorded.
  fill(5, 3, 3, 1, "/tmp/fuenf.fix");
  QFDIARMN* p = open();
  p->RMSelect_Click(5);
  GLBProcessFlag = -1;
  const float acc = RMMat[0].at(1, 1, 1);
  p->Laden_Click();
  p->Zurückspeichern_Click();
  p->Freigeben_Click();
  p->PlatzSchaffen_Click();  // refused before its question
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(status(), "Registeroperation während eines laufenden Befehls nicht möglich.");
  EXPECT_EQ(RMOccupied[5], -1);
  EXPECT_FLOAT_EQ(RMMat[5].at(1, 1, 1), 1);
  EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 1), acc);
}

TEST_F(Panel, ToolbarAndExtrasItemOpenThePanel) {
  // Toolbar button 51 and Extras item 10 both open the panel. The last check makes sure item 10
  // does not fall through to the not-yet-available message.
  w->TSchaltflächenleiste_Click(51);
  EXPECT_TRUE(QFDIARMNForm.isLoaded());
  QFDIARMNForm.get()->Beenden_Click();
  EXPECT_FALSE(QFDIARMNForm.isLoaded());
  mnuExtras_Click(10);
  EXPECT_TRUE(QFDIARMNForm.isLoaded());
  EXPECT_NE(status(), "Menüpunkt noch nicht verfügbar: QRLMenuExtras(10).");
}

TEST_F(Panel, CloseButtonUnloadsAndPlatzflagSurvives) {
  // Platzflag survives unloading, even after pending events run.
  QFDIARMN* p = open();
  QFDIARMNVars.Platzflag = true;
  p->Beenden_Click();
  EXPECT_FALSE(QFDIARMNForm.isLoaded());
  QApplication::processEvents();
  EXPECT_TRUE(QFDIARMNVars.Platzflag);
}

}  // namespace
