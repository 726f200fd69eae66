// The "Bildverwaltung", "Arithmetik" and "Radiometrie" bodies: per menu a
// table of Index (or item) -> command for scripted dialog answers, the values
// kept between calls, the header edits and the windows reached.
#include <functional>

#include "HF_menus_expect.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "menus/QRLENUES.h"
#include "raster/QPSUBSTA.h"

namespace {

// A case of a table: what the item gets as dialog answers, and the command
// it must send (nullptr name: none).
struct Row {
  std::function<void()> click;
  std::vector<Answer> answers;
  ExpectedCall call;
};

class QrlenuesTest : public MenuTest {
 protected:
  // Runs the base set-up before installing this menu and value-initialising its state, so each
  // test starts from the same kept dialog values; tests such as the resolution one depend on these
  // defaults.
  void SetUp() override {
    MenuTest::SetUp();
    QRLENUESInstall();
    QRLENUESMenu = {};
    // The commands find their operands loaded: no fetch dialog.
    for (size_t k : {0, 8, 9}) RMOccupied[k] = -1;
    // The default 640 x 480 header fills the first matrix-size dialog; MatrixSizeModes later
    // expects 640 x 480 in a row it never answered.
    image(640, 480);
    // The statistics test sets a hook, and MatrixSizeByTwoControlPoints sets a point count, so
    // both are cleared here and again in TearDown.
    QFSHOSTAShowHook = nullptr;
    GEOPointCount = 0;
  }
  void TearDown() override {
    // Marks the three stores as free again, so later suites do not find loaded operands.
    for (size_t k : {0, 8, 9}) RMOccupied[k] = 0;
    QFSHOSTAShowHook = nullptr;
    GEOPointCount = 0;
    MenuTest::TearDown();
  }
  // The accumulator's header: X x Y, corners as given (image coordinates by default).
  void image(int32_t X, int32_t Y, double swx = 1, double swy = 1, double nex = 0, double ney = 0) {
    uint8_t b = 1;
    FIXHdrInit(RMHeader[0], X, Y, b, 1, "SINGLE");
    RMHeader[0].GeoSWPX = std::llround(swx * 10000);
    RMHeader[0].GeoSWPY = std::llround(swy * 10000);
    RMHeader[0].GeoNEPX = std::llround((nex == 0 ? X : nex) * 10000);
    RMHeader[0].GeoNEPY = std::llround((ney == 0 ? Y : ney) * 10000);
  }
  // Queues one scripted answer. The parameter dialog consumes the queue front first, so answers
  // must be listed in the order the item opens its dialogs.
  void answer(const Answer& a) { hfs.paramDialogAnswers.push_back({a.cancel, a.values}); }
  // Each row gets fresh recorded commands and extra parameters, its own queued answers and a reset
  // document before the click. This keeps one row's output from satisfying the next row's
  // expectation.
  void runTable(const std::vector<Row>& rows) {
    for (size_t k = 0; k < rows.size(); ++k) {
      // Failures inside the loop are tagged with the row index, because the rows themselves carry
      // no names.
      SCOPED_TRACE("row " + std::to_string(k));
      const Row& r = rows[k];
      g_squeezes.clear();
      // Every extra parameter is set to a common sentinel, so a value an item leaves unset cannot
      // be mistaken for one written by the previous row.
      CMDExtraPar1 = CMDExtraPar2 = CMDExtraPar3 = CMDExtraPar4 = kUntouched;
      for (const Answer& a : r.answers) answer(a);
      resetDocument();
      r.click();
      // Every queued answer must be consumed. An item that opens fewer dialogs than the row
      // scripted fails here instead of leaking answers into the next row.
      EXPECT_TRUE(hfs.paramDialogAnswers.empty());
      if (r.call.name == nullptr) {
        // The streamed message is only evaluated when the expectation fails, which means the
        // vector is non-empty; front() then names the unexpected command.
        EXPECT_TRUE(g_squeezes.empty()) << g_squeezes.front().name;
        continue;
      }
      // ASSERT returns from runTable, so a row that sends no command or too many ends the whole
      // table at that row.
      ASSERT_EQ(g_squeezes.size(), 1u);
      expectCall(g_squeezes[0], r.call);
    }
  }
  // Gives the dialog part of the most recently recorded parameter dialog; the answers are not
  // included.
  const HFParamDialog& lastDialog() const { return hfs.paramDialogs.back().first; }
};

// A null command name means the row expects no command at all.
const ExpectedCall kNone{nullptr, nullptr};

// ---- Bildverwaltung ---------------------------------------------------------------------------------

TEST_F(QrlenuesTest, ImageManagementItems) {
  // Binds the Index now and returns a closure, so each row clicks its own item when runTable
  // reaches it.
  auto im = [](int16_t i) { return [i] { mnuBildverwaltung_Click(i); }; };
  // Item 51 converts resolutions to dots per centimetre. Unit 1 gives 508 / 2.54 = 200, and the
  // mode 3.6 rounds to 4. Unit 3 gives 25 * 10 = 250. Item 87 sends nothing even when confirmed,
  // because it writes the header directly.
  runTable({
      {im(11), {}, {"Rückgängig", "MOV"}},
      {im(30), {}, kNone},
      {im(32), {}, kNone},
      {im(41), {}, {"Dump", "NIL"}},
      {im(43), {}, {"Dump/Edit", "NIL"}},
      // Unit 1 (dpi): 508 / 2.54; the mode rounded.
      {im(51), {okWith({508, 1, 3.6, 1})}, {"Bildauflösung umstellen", "HDR", {4, 0, 0, 0}, 200}},
      // Unit 3 (dpmm): 25 * 10.
      {im(51), {okWith({25, 3, 1, 1})}, {"Bildauflösung umstellen", "HDR", {1, 0, 0, 0}, 250}},
      {im(51), {kCancel}, kNone},
      {im(87), {okWith({1, -2, 3, 4})}, kNone},
      {im(99), {}, kNone},
  });
}

TEST_F(QrlenuesTest, ResolutionStartsInDotsPerCentimetreAndKeepsUnitAndMode) {
  // Standard pixel 0.1 mm at scale 1: 100 dots per centimetre.
  answer(okWith({508, 1, 2, 1}));
  // The first dialog shows the defaults: 100 per centimetre, unit 2 and mode 3.
  mnuBildverwaltung_Click(51);
  expectShown(hfs.paramDialogs.at(0),
              {"Bildauflösung umstellen",
               "Die Bildauflösung wird umgestellt, indem Quorel Referenzmaßstab oder Geokoordinaten umstellt, bei "
               "Geokoordinaten gibt es 3 Subtypen.\r\nSoll das Bild vergrößert/verkleinert (resampelt) werden, "
               "bitte die Funktionen des Geometriemenüs nutzen.",
               true,
               {"Neue Auflösung", "Einheit: 1=dpi, 2=dpcm, 3=dpmm", "1=Scal, 2=SW/Save 3=SW/0, 4=Zentrieren", ""},
               {0.01, 1, 1, 1},
               {1e18, 3, 4, 1},
               {100, 2, 3, 1}});
  // The second dialog is only inspected, so it is cancelled. The scripted OK before it changed no
  // header, which is why 100 stays as the value.
  answer(kCancel);
  mnuBildverwaltung_Click(51);
  // The unit shown is the kept dpi, the value still dots per centimetre.
  EXPECT_DOUBLE_EQ(hfs.paramDialogs.at(1).first.value[0], 100);
  EXPECT_DOUBLE_EQ(hfs.paramDialogs.at(1).first.value[1], 1);
  EXPECT_DOUBLE_EQ(hfs.paramDialogs.at(1).first.value[2], 2);
}

TEST_F(QrlenuesTest, AuxParametersEditOnlyTheLowWords) {
  RMHeader[0].AuxPar1 = {5, 11};
  RMHeader[0].AuxPar4 = {-7, 44};
  // The last answer is exactly the int32 upper bound, so it must pass the dialog's range and be
  // stored unchanged.
  answer(okWith({1, -2, 3, 2147483647}));
  mnuBildverwaltung_Click(87);
  const HFParamDialog& d = lastDialog();
  EXPECT_EQ(d.caption, "Parameter AuxPar 1 bis AuxPar 4");
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(d.label[3], "Aux Parameter 4");
  EXPECT_DOUBLE_EQ(d.min[0], -2147483648.0);
  EXPECT_DOUBLE_EQ(d.max[0], 2147483647.0);
  // The dialog offers the first members of the pairs, 5 and -7; the second members are never
  // shown.
  EXPECT_DOUBLE_EQ(d.value[0], 5);
  EXPECT_DOUBLE_EQ(d.value[3], -7);
  // The second members (11, 44 and the zeros of the untouched pairs) survive the edit. Only the
  // first members take the answers.
  EXPECT_EQ(RMHeader[0].AuxPar1, (FixLong{1, 11}));
  EXPECT_EQ(RMHeader[0].AuxPar2, (FixLong{-2, 0}));
  EXPECT_EQ(RMHeader[0].AuxPar3, (FixLong{3, 0}));
  EXPECT_EQ(RMHeader[0].AuxPar4, (FixLong{2147483647, 44}));
  // The edit neither flags the header as changed nor sends a command.
  EXPECT_EQ(GLBHeaderChanged, 0);
  EXPECT_TRUE(g_squeezes.empty());
  // A cancel leaves the header alone.
  answer(kCancel);
  mnuBildverwaltung_Click(87);
  EXPECT_EQ(RMHeader[0].AuxPar2, (FixLong{-2, 0}));
}

TEST_F(QrlenuesTest, HeaderDialogsOpenOnTheAccumulator) {
  // Items 81, 83 and 89 switch the shown store from 3 to the accumulator. Item 85 is left out of
  // that check because it goes to the radiometric header body instead.
  for (int16_t i : {81, 83, 85, 89}) {
    RMShown = 3;
    mnuBildverwaltung_Click(i);
    if (i != 85) { EXPECT_EQ(RMShown, 0) << i; }
  }
  // Each item reaches exactly one body, in click order, and none of them passes an Index.
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QFDIAISC", HFMenuNoIndex},
                                             {"QFDIAGSC", HFMenuNoIndex},
                                             {"QRLMenuRadiometricHeader", HFMenuNoIndex},
                                             {"QFDIACSC", HFMenuNoIndex}}));
  // A dialog whose window is not there yet says so.
  HFMenuBodyOf(HFMenuBody::QFDIAGSC).plain = nullptr;
  // With the plain entry of the body cleared, the item reports the body's name in the status text
  // instead of opening it.
  mnuBildverwaltung_Click(83);
  EXPECT_EQ(hfs.text2.text(), "Menüpunkt noch nicht verfügbar: QFDIAGSC.");
}

TEST_F(QrlenuesTest, CopyPutsThePictureOnTheClipboard) {
  trigger("mnuBIldverwaltung", 31);
  // The clipboard holds a 120 x 80 picture.
  const platform::RgbImage got = h->clipboardImage();
  ASSERT_EQ(got.width, 120);
  ASSERT_EQ(got.height, 80);
  // The mask drops the top byte, so only the colour channels are compared.
  EXPECT_EQ(got.at(60, 40) & 0xFFFFFFu, 0xC81E28u);  // the picture box's red
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(QrlenuesTest, OperandItems) {
  // The same table runs for store 8 and store 9. Their command names differ only by the SOP or TOP
  // tag.
  for (int n : {8, 9}) {
    const std::string tag = n == 8 ? "SOP" : "TOP";
    auto op = [n](int16_t i) { return [n, i] { n == 8 ? mnuSOp_Click(i) : mnuTOp_Click(i); }; };
    struct Item {
      int16_t index;
      std::string name;
      const char* type;
      std::array<int32_t, 4> i;
    } items[] = {{1, "RegisterKopie", "NIL", {0, n, 0, 0}},
                 {3, tag + " Öffnen", "NIL", {}},
                 {5, "Bitmap-" + tag + "-Import", "NIL", {}},
                 {7, "Tiff-" + tag + "-Import", "NIL", {}},
                 {9, "RegisterKopie", "NIL", {n, 0, 0, 0}},
                 {11, tag + " aus Akku observieren", "NIL", {}},
                 {13, "Akku mit " + tag + " kompromittieren", "HDR", {}}};
    std::vector<Row> rows;
    // Rows keep c_str pointers into items, which stays alive until runTable returns within this
    // iteration.
    for (const Item& it : items) rows.push_back({op(it.index), {}, {it.name.c_str(), it.type, it.i}});
    // Index 2 is a row that sends nothing.
    rows.push_back({op(2), {}, kNone});
    runTable(rows);
  }
  // 9 shows the accumulator once more than the dispatcher does after the copy.
  auto shows = [&](int16_t i) {
    hfs.shownStores.clear();
    mnuSOp_Click(i);
    return hfs.shownStores;
  };
  // Indices 1 and 9 send the same copy command with the store numbers swapped. Index 9
  // additionally shows store 0, not selected, as its last shown store.
  const auto plainCopy = shows(1), copyBack = shows(9);
  ASSERT_EQ(copyBack.size(), plainCopy.size() + 1);
  EXPECT_EQ(copyBack.back(), (std::pair<int32_t, bool>{0, false}));
}

TEST_F(QrlenuesTest, FreeingAStoreKeepsItsHeader) {
  // Store 8 gets a 20 x 10 image with two bands and a file name, so freeing it has something to
  // undo.
  RMMat[8].redimImage(20, 10, 2);
  RMFileName[8] = "op.fix";
  const FIXHeader kept = RMHeader[8];
  mnuSOp_Click(15);
  EXPECT_EQ(RMOccupied[8], 0);
  EXPECT_EQ(RMFileName[8], "");
  // After freeing, the matrix is left at size 1, while the header stays equal to the copy taken
  // before.
  EXPECT_EQ(RMMat[8].size(), 1);
  EXPECT_EQ(RMHeader[8], kept);
  EXPECT_EQ(hfs.text2.text(), "Bild 8 entladen und Bildspeicher freigegeben");
  // Also when the store is empty already.
  mnuTOp_Click(15);
  mnuTOp_Click(15);
  EXPECT_EQ(hfs.text2.text(), "Bild 9 entladen und Bildspeicher freigegeben");
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(QrlenuesTest, ColourNorms) {
  // 10 x 10 values 0 .. 99 for the statistics items.
  RMMat[0].redimImage(10, 10, 1);
  image(10, 10);
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 10; ++x) RMMat[0].at(x, y, 1) = static_cast<float>((y - 1) * 10 + x - 1);
  auto cn = [](int16_t i) { return [i] { mnuSchwarzWeissPegel_Click(i); }; };
  // Items 1 to 4 set fixed level pairs: 255/0, 0/255, and plus or minus 127.5 in both orders. Item
  // 5 sends nothing.
  runTable({
      {cn(1), {}, {"SWPegelSetzen", "HDR", {}, 255, 0}},
      {cn(2), {}, {"SWPegelSetzen", "HDR", {}, 0, 255}},
      {cn(3), {}, {"SWPegelSetzen", "HDR", {}, 127.5, -127.5}},
      {cn(4), {}, {"SWPegelSetzen", "HDR", {}, -127.5, 127.5}},
      {cn(5), {}, kNone},
  });
  // The statistics' levels, measured with step width 2.
  struct Stat {
    int16_t index;
    const double *black, *white;
  } stats[] = {{11, &STAMinimum, &STAMaximum}, {13, &STAPoint1, &STAPoint99}, {15, &STAPoint5, &STAPoint95}};
  for (const Stat& s : stats) {
    g_squeezes.clear();
    // All six statistics are reset to -1, so EXPECT_NE proves that the click itself measured the
    // level it then sent.
    STAMinimum = STAMaximum = STAPoint1 = STAPoint99 = STAPoint5 = STAPoint95 = -1;
    mnuSchwarzWeissPegel_Click(s.index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    EXPECT_NE(*s.black, -1);
    // The expected levels are the measured values, so only the pairing of each item with its two
    // statistics is checked, not the numbers.
    expectCall(g_squeezes[0], {"SWPegelSetzen", "HDR", {}, *s.black, *s.white});
  }
  // After the last statistics click, the minimum and maximum hold the ends of the ramp, 0 and 99.
  EXPECT_DOUBLE_EQ(STAMinimum, 0);
  EXPECT_DOUBLE_EQ(STAMaximum, 99);
}

TEST_F(QrlenuesTest, MatrixSizeModes) {
  // 640 x 480 with SW (1000, 2000) and 2 x 2 geo units per pixel.
  image(640, 480, 1000, 2000, 2278, 2958);
  auto ms = [](int16_t i) { return [i] { mnuBildmatrixgröße_Click(i); }; };
  // Answered as shown, item 2 returns the SW corner (1, 1) and the NE corner (640, 480). Item 11
  // sends the size 1278 x 958 with the SW corner, item 12 sends SW and NE, and item 13 passes its
  // shifts through.
  runTable({
      {ms(1),
       {okWith({100, 80, 10, -5})},
       {"Bildmatrixgröße ändern", "GEO", {100, 80, 10, -5}, 0, 0, {0, 0, 77, 77}, "(B1)"}},
      {ms(2), {kAsShown}, {"Bildmatrixgröße ändern", "GEO", {1, 1, 640, 480}, 0, 0, {0, 0, 77, 77}, "(B2)"}},
      {ms(3), {kCancel}, kNone},
      {ms(4), {kAsShown}, {"Bildmatrixgröße ändern", "GEO", {}, 0, 0, {0, 0, 77, 77}, "(B4)"}},
      {ms(11), {kAsShown}, {"Bildmatrixgröße ändern", "GEO", {}, 1278, 958, {1000, 2000, 77, 77}, "(G1)"}},
      {ms(12), {kAsShown}, {"Bildmatrixgröße ändern", "GEO", {}, 1000, 2000, {2278, 2958, 77, 77}, "(G2)"}},
      {ms(13), {okWith({10, 20, -4, 6})}, {"Bildmatrixgröße ändern", "GEO", {}, 10, 20, {-4, 6, 77, 77}, "(G3)"}},
      {ms(14), {kAsShown}, {"Bildmatrixgröße ändern", "GEO", {}, 0, 0, {0, 0, 77, 77}, "(G4)"}},
      {ms(5), {}, kNone},
      {[] { mnuPixelverortung_Click(41); }, {}, {"Pixel hälftig umsampeln", "GEO", {1, 0, 0, 0}}},
      {[] { mnuPixelverortung_Click(42); }, {}, {"Pixel hälftig umsampeln", "GEO", {-1, 0, 0, 0}}},
  });
  const auto& d = hfs.paramDialogs;
  // Eight dialogs appear, one per dialog row, including the cancelled item 3. That is why d[4]
  // belongs to item 11 and d[6] and d[7] to items 13 and 14.
  ASSERT_EQ(d.size(), 8u);
  // The defaults are the current 640 x 480 size at SW (1, 1). Sizes range from 1 to 262144, and
  // positions cover the whole int32 range.
  expectShown(d[0], {"Bildmatrixgröße nach Bildkoordinaten ändern (Bildgröße und Position)",
                     "SW-Eckpositionen < (1, 1) ergänzen außen, SW-Eckpositionen > (1, 1) schneiden innen ab.",
                     false,
                     {"Neue Spaltenzahl (Pixel)", "Neue Zeilenzahl (Pixel)", "SW-Eckposition X (Pixel)",
                      "SW-Eckposition Y (Pixel)"},
                     {1, 1, -2147483648.0, -2147483648.0},
                     {262144, 262144, 2147483647, 2147483647},
                     {640, 480, 1, 1}});
  EXPECT_EQ(d[1].first.text,
            "Nach außen ergänzen: SW-Eckpositionen < (1, 1) und NO-Eckpositionen > (640, 480 ) wählen.");
  // The geo dialog starts at 1278 x 958 with the SW corner (1000, 2000), taken from the header set
  // above.
  expectShown(d[4], {"Bildmatrixgröße nach Geokoordinaten ändern (Bildgröße und Position)",
                     "",
                     true,
                     {"Bildgröße X", "Bildgröße Y", "SW-Eckkoordinate X", "SW-Eckkoordinate Y"},
                     {0, 0, -1e18, -1e18},
                     {1e18, 1e18, 1e18, 1e18},
                     {1278, 958, 1000, 2000}});
  EXPECT_EQ(d[6].first.text,
            "Negative Verschiebungen ergänzen das Bild in der SW-Ecke nach außen. \r\n(Voraussetzung: Nach NO "
            "steigende Geokoordinaten. Bei nach NO fallenden Geokoordinaten ist es umgekehrt.) ");
  EXPECT_EQ(d[7].first.text,
            "Negative Werte in der SW-Ecke und positive Werte in der NO-Ecke ergänzen das Bild nach außen.\r\n"
            "(Voraussetzung: Nach NO steigende Geokoordinaten. Bei nach NO fallenden Geokoordinaten ist es "
            "umgekehrt.) ");

  // Another image: the rows keep the last entries, also the row whose first
  // dialog was cancelled (filled from 640 x 480).
  image(100, 100);
  // Kept entries do not follow the new 100 x 100 header. Item 1 offers its last answers, and item
  // 3 offers the 640 x 480 values it was filled with before its cancel.
  answer(kCancel);
  mnuBildmatrixgröße_Click(1);
  answer(kCancel);
  mnuBildmatrixgröße_Click(3);
  EXPECT_EQ(d[8].first.value, (std::array<double, 4>{100, 80, 10, -5}));
  EXPECT_EQ(d[9].first.value, (std::array<double, 4>{640, 480, 0, 0}));
}

TEST_F(QrlenuesTest, MatrixSizeByTwoControlPoints) {
  image(640, 480, 1000, 2000, 2278, 2958);
  const std::string rest =
      "\r\n\r\nBitte zuerst über Geometrie/Passpunktdialog 2 Passpunkte eingeben:\r\n\r\n\tPasspunkt 1 = SW-Punkt = "
      "linke untere Ecke\r\n\tPasspunkt 2 = NO-Punkt = rechte obere Ecke\r\n\r\n(Hinweis: Basispunkte werden für "
      "die Bildmatrixgrößenänderung nicht benötigt.) ";
  // With no control points or only one, a message box explains why, and the scripted OK closes it
  // without any command.
  for (int32_t n : {0, 1}) {
    GEOPointCount = n;
    h->answerBox("Bildmatrixgrößenänderung nach 2 Passpunkten", platform::kIdOK);
    mnuBildmatrixgröße_Click(31);
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().prompt,
              std::string("Die Bildmatrixgrößenänderung nach 2 Passpunkten ist nicht möglich, weil ") +
                  (n == 1 ? "nur ein Passpunkt vorhanden ist. " : "keine Passpunkte vorhanden sind. ") + rest);
  }
  EXPECT_TRUE(g_squeezes.empty());

  // Each case gives the two points and the SW and NE corners expected from them.
  struct Case {
    double p1x, p1y, p2x, p2y;
    double swx, swy, nex, ney;
  } cases[] = {
      {1100, 2100, 1500, 2500, 1100, 2100, 1500, 2500},  // P1 south-west
      {1500, 2100, 1100, 2500, 1100, 2100, 1500, 2500},  // mixed
      {1200, 2300, 1200, 2300, 1200, 2300, 1200, 2300},  // a tie: P1 north-east, P2 south-west
  };
  // Columns 2 and 3 of a point's row hold its x and y here. With rising coordinates, the smaller
  // value on each axis goes to SW and the larger to NE, taken separately. For example, (1500,
  // 2100) and (1100, 2500) give SW (1100, 2100). Equal points give equal corners.
  GEOPointCount = 2;
  for (const Case& c : cases) {
    g_squeezes.clear();
    GEOPointSet(1, 2) = c.p1x, GEOPointSet(1, 3) = c.p1y;
    GEOPointSet(2, 2) = c.p2x, GEOPointSet(2, 3) = c.p2y;
    mnuBildmatrixgröße_Click(31);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCall(g_squeezes[0], {"Bildmatrixgröße ändern", "GEO", {}, c.swx, c.swy, {c.nex, c.ney, 77, 77}, "(G2)"});
  }
  // With falling geo coordinates the larger image x is the smaller geo x.
  image(640, 480, 2278, 2958, 1000, 2000);
  g_squeezes.clear();
  GEOPointSet(1, 2) = 1100, GEOPointSet(1, 3) = 2100;
  GEOPointSet(2, 2) = 1500, GEOPointSet(2, 3) = 2500;
  mnuBildmatrixgröße_Click(31);
  ASSERT_EQ(g_squeezes.size(), 1u);
  // With the corners swapped in the header, the larger coordinates 1500 and 2500 become SW.
  expectCall(g_squeezes[0], {"Bildmatrixgröße ändern", "GEO", {}, 1500, 2500, {1100, 2100, 77, 77}, "(G2)"});
  // Replaces the point set with a fresh GEOMaxPoints x 5 matrix, so the points do not leak into
  // later tests.
  GEOPointSet = MATMatrix(GEOMaxPoints, 5);
}

// ---- Arithmetik ---------------------------------------------------------------------------------------

TEST_F(QrlenuesTest, ArithmeticItems) {
  // Items are addressed by menu name through trigger.
  auto item = [this](const char* name) { return [this, name] { trigger(name); }; };
  // The weights are entered as percent and sent as fractions: 75/25 becomes 0.75/0.25 and 30/80
  // becomes 0.3/0.8, so the two are not forced to sum to 100.
  runTable({
      {item("mnuBildAdd"), {}, {"Add", "BIN"}},
      {item("mnuBildSub"), {}, {"Sub", "BIN"}},
      {item("mnuBildmul"), {}, {"Mul", "BIN"}},
      {item("mnuBilddiv"), {}, {"Div", "BIN"}},
      {item("mnuBildIntDiv"), {}, {"IntDiv", "BIN"}},
      {item("mnuBildMod"), {}, {"Mod", "BIN"}},
      {item("mnuBildGeoAdd"), {}, {"GeoAdd", "BIN"}},
      {item("mnuBildArctanQ"), {}, {"ArctanQ", "BIN"}},
      {item("mnuBildAnd"), {}, {"And", "BIN"}},
      {item("mnuBildOr"), {}, {"Or", "BIN"}},
      {item("mnuBildmaximum"), {}, {"Max", "BIN"}},
      {item("mnuBildminimum"), {}, {"Min", "BIN"}},
      {item("mnuAriMAdd"), {}, {"MAdd", "BIN"}},
      {item("mnuAGADOperator"), {}, {"AGAD", "TRI"}},
      {item("mnuAriGAdd2"), {kAsShown}, {"AriGAdd2", "BIN", {}, 0.75, 0.25}},
      {item("mnuAriGAdd2"), {okWith({30, 80, 0, 0})}, {"AriGAdd2", "BIN", {}, 0.3, 0.8}},
      {item("mnuAriGAdd2"), {kCancel}, kNone},
      {item("mnuAriEinkopieren"), {kAsShown}, {"Einkopieren", "BIN", {50, 0, 0, 0}}},
      {item("mnuAriEinkopieren"), {kCancel}, kNone},
      {item("mnuAriFreistellenCol"), {kAsShown}, {"Freistellen/Farbe", "BIN", {2, 50, 50, 0}}},
      {item("mnuAriFreistellenBin"), {okWith({3, 40, 0, 0})}, {"Freistellen/Schwarz-weiß", "BIN", {3, 40, 0, 0}}},
      {item("mnuAriFreistellenPro"), {kAsShown}, {"Freistellen/Pro", "BIN", {2, 50, 50, 0}}},
      {item("mnuAriFreistellenPro"), {kCancel}, kNone},
      {item("mnuAriUnterlegen"), {kAsShown}, {"Unterlegen", "BIN", {25, 0, 0, 0}}},
      {item("mnuAriUnterlegen"), {kCancel}, kNone},
  });
  // Kept values: the second weighted addition starts at the entries of the first.
  const auto& d = hfs.paramDialogs;
  // The order of the 11 dialogs is: three for the weighted addition, two Einkopieren, one Col, one
  // Bin, two Pro and two Unterlegen.
  ASSERT_EQ(d.size(), 11u);
  expectShown(d[0], {"Gewichtete Addition",
                     "Wichtungsfaktoren, Summe sollte 100 % sein ...",
                     true,
                     {"Gewicht #1 in Prozent", "Gewicht #2 in Prozent", "", ""},
                     {0, 0, 0, 0},
                     {100, 100, 0, 0},
                     {75, 25, 0, 0}});
  // The cancelled third weighted addition offers the 30 entered in the second.
  EXPECT_EQ(d[2].first.value[0], 30);
  // The Pro dialog shows 2, 50, 50 and not the 3 and 40 entered for the black-and-white variant.
  expectShown(d[7], {"Freistellen",
                     "Breite, Differenz und Härte des Freistellungssaumes ...",
                     false,
                     {"Mittlere Breite in Pixeln", "Grauwertdifferenz in % ", "Härte in % (100=Strich)", ""},
                     {0, 0, 25, 0},
                     {20, 100, 100, 0},
                     {2, 50, 50, 0}});
  EXPECT_EQ(d[3].first.caption, "Einkopieren");
  EXPECT_EQ(d[3].first.label[0], "Kraft in % (100=völlig opak)");
  EXPECT_EQ(d[9].first.label[0], "Prozent (0=nein 25=1/4)");
  EXPECT_DOUBLE_EQ(d[9].first.max[0], 25);
}

// ---- Radiometrie ----------------------------------------------------------------------------------------

TEST_F(QrlenuesTest, RadiometryItems) {
  // The levels are fixed point, so they mean 100 and 300. Brightness takes its percent of that 200
  // range: -50 % gives -100.
  RMHeader[0].RadBLev = 100 * 10000;
  RMHeader[0].RadWLev = 300 * 10000;
  auto item = [this](const char* name) { return [this, name] { trigger(name); }; };
  auto rn = [](int16_t i) { return [i] { mnuRadNormieren_Click(i); }; };
  // A divisor of 0 is replaced by this value both in the command and in the next dialog.
  const double kTiny = 0.0000001;
  runTable({
      {item("mnuBildLöschen"), {}, {"ConOperator", "UNI", {}, 0, 0, {77, 77, 77, 77}, "CLR"}},
      {item("mnuBildKonstantFüllen"), {kAsShown}, {"ConOperator", "UNI", {}, 0, 0, {77, 77, 77, 77}, "CLR"}},
      {item("mnuInvertieren"), {}, {"Invertieren", "UNI"}},
      {item("mnuNegativ"), {}, {"Negativ", "UNI"}},
      {item("mnuConQuadrieren"), {}, {"ConOperator", "UNI", {}, 0, 0, {77, 77, 77, 77}, "QUA"}},
      {item("mnuConSignedQuadrieren"), {}, {"ConOperator", "UNI", {}, 0, 0, {77, 77, 77, 77}, "SIGNED-QUA"}},
      {item("mnuConSqr"), {}, {"ConOperator", "UNI", {}, 0, 0, {77, 77, 77, 77}, "SQR"}},
      {item("mnuConSignedSqr"), {}, {"ConOperator", "UNI", {}, 0, 0, {77, 77, 77, 77}, "SIGNED-SQR"}},
      {rn(1), {}, {"RadNormieren", "UNI", {1, 0, 0, 0}}},
      {rn(4), {}, {"RadNormieren", "UNI", {4, 0, 0, 0}}},
      {rn(5), {}, kNone},
      {item("mnuHelligkeit"), {okWith({-50, 0, 0, 0})}, {"ConOperator", "UNI", {}, -100, 0, {77, 77, 77, 77}, "+"}},
      {item("mnuKontrast"), {kAsShown}, {"ConOperator", "UNI", {}, 1, 0, {77, 77, 77, 77}, "MUL"}},
      {item("mnuGamma"), {okWith({2, 0, 0, 0})}, {"GrauwertExpo2", "UNI", {}, 2}},
      {item("mnuGrauwertExpo3"), {kAsShown}, {"GrauwertExpo3", "UNI", {}, 0.7}},
      {item("mnuConPlus"), {okWith({7, 0, 0, 0})}, {"ConOperator", "UNI", {}, 7, 0, {77, 77, 77, 77}, "+"}},
      {item("mnuConMinus"), {okWith({3, 0, 0, 0})}, {"ConOperator", "UNI", {}, 3, 0, {77, 77, 77, 77}, "-"}},
      {item("mnuConMal"), {kAsShown}, {"ConOperator", "UNI", {}, 1, 0, {77, 77, 77, 77}, "*"}},
      {item("mnuConDurch"), {okWith({0, 0, 0, 0})}, {"ConOperator", "UNI", {}, kTiny, 0, {77, 77, 77, 77}, "/"}},
      {item("mnuConDurch"), {kAsShown}, {"ConOperator", "UNI", {}, kTiny, 0, {77, 77, 77, 77}, "/"}},
      {item("mnuGrauwertersetzung"), {kAsShown}, {"Grauwertersetzung", "UNI", {}, 0, 0, {-9999, 77, 77, 77}}},
      {item("mnuGrauwerteLinearTransformieren"),
       {kAsShown},
       {"Grauwerte linear transformieren", "UNI", {}, 0, 0, {255, 255, 77, 77}}},
      {item("mnuGrauwertbereichBeschneiden"),
       {okWith({10, 200, 0, 0})},
       {"Grauwertbereich beschneiden", "UNI", {}, 10, 200}},
  });
  const auto& d = hfs.paramDialogs;
  // One dialog is shown per row that has answers, 13 in all, so d[9] is the second division and
  // d[12] is the range clip.
  ASSERT_EQ(d.size(), 13u);
  expectShown(d[1], {"Helligkeitsänderung",
                     ">0 ... Bild wird zarter, 0 ... keine Änderung, <0 ... Bild wird dunkler",
                     true,
                     {"% des Graubereiches", "", "", ""},
                     {-1000, 0, 0, 0},
                     {1000, 0, 0, 0},
                     {0, 0, 0, 0}});
  EXPECT_DOUBLE_EQ(d[9].first.value[0], kTiny);  // the replaced divisor is offered next
  EXPECT_EQ(d[10].first.label[2], "Zielgrauwert");
  EXPECT_EQ(d[11].first.value, (std::array<double, 4>{0, 0, 255, 255}));
  EXPECT_EQ(d[12].first.label, (std::array<std::string, 4>{"Unterster Grauwert", "Oberster Grauwert", "0", "0"}));

  // Every dialog item sends nothing when cancelled.
  g_squeezes.clear();
  // Each of the twelve dialog items gets a cancel and must send no command.
  for (const char* name : {"mnuBildKonstantFüllen", "mnuHelligkeit", "mnuKontrast", "mnuGamma", "mnuGrauwertExpo3",
                           "mnuConPlus", "mnuConMinus", "mnuConMal", "mnuConDurch", "mnuGrauwertersetzung",
                           "mnuGrauwerteLinearTransformieren", "mnuGrauwertbereichBeschneiden"}) {
    answer(kCancel);
    trigger(name);
  }
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(QrlenuesTest, RtaRadiometryAsksForTheScript) {
  // The scripted file choice becomes the command's string parameter.
  h->answerOpen("/tmp/formel.rta");
  trigger("mnuRTARadioEngine");
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].name, "RTA-Radiometrietransformator");
  EXPECT_EQ(g_squeezes[0].type, "UNI");
  EXPECT_EQ(g_squeezes[0].s1, "/tmp/formel.rta");
  ASSERT_FALSE(h->dialogs().empty());
  EXPECT_EQ(h->dialogs().back().request.title, "VA-Rerurezidprogramm mit Radiometrietransformationsformel");
  // rfind at position 0 checks that the filter starts with the rta entry.
  EXPECT_EQ(h->dialogs().back().request.filter.rfind("rta-Datei|*.rta", 0), 0u);
  // After cancelling the file dialog, the second trigger adds no command.
  h->cancelDialog();
  trigger("mnuRTARadioEngine");
  EXPECT_EQ(g_squeezes.size(), 1u);
}

// Global so that the captureless hook lambda can record the step it receives.
int g_statisticsStep = 0;

TEST_F(QrlenuesTest, StatisticsWindowThroughItsHook) {
  // Without a hook, the item reports the body's name in the status text.
  trigger("mnuBildstatistikEx");
  EXPECT_EQ(hfs.text2.text(), "Menüpunkt noch nicht verfügbar: QRLMenuStatisticsExact.");
  QFSHOSTAShowHook = [](int32_t step) { g_statisticsStep = step; };
  trigger("mnuBildstatistikEx");
  // The exact statistics pass step 1 to the hook, and the graphic variant passes 5.
  EXPECT_EQ(g_statisticsStep, 1);
  trigger("mnuBildstatistikGr");
  EXPECT_EQ(g_statisticsStep, 5);
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(QrlenuesTest, ToolbarIndicesReachTheImageManagementBody) {
  // The toolbar's buttons call the handler with these Indices.
  g_squeezes.clear();
  // Indices 11, 41 and 43 must send undo, dump and dump/edit, in that order.
  for (int16_t i : {11, 41, 43}) mnuBildverwaltung_Click(i);
  ASSERT_EQ(g_squeezes.size(), 3u);
  EXPECT_EQ(g_squeezes[0].name, "Rückgängig");
  EXPECT_EQ(g_squeezes[1].name, "Dump");
  EXPECT_EQ(g_squeezes[2].name, "Dump/Edit");
}

}  // namespace
