// The File menu: the commands its items issue, with the values beside them,
// the dialogs that precede them, and what a cancel leaves.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "HF_menus_fixture.h"
#include "menus/QFPRINTE.h"
#include "platform/printer.h"
#include "platform/qt/QtPlatform.h"
#include "tests/judge.h"

namespace {

// One expected command call: name and type, four integer parameters, two real parameters and two
// strings, compared field by field against a recorded call by expectFileCall.
struct Expected {
  const char* name;
  const char* type;
  int32_t i1, i2, i3, i4;
  double r1, r2;
  const char* s1;
  const char* s2;
};

// Compares every field of a recorded call with an expectation. The reals use EXPECT_DOUBLE_EQ, so
// derived values such as 1.0 / 1200 match even when they are not exactly representable.
void expectFileCall(const SqueezeCall& c, const Expected& e) {
  EXPECT_EQ(c.name, e.name);
  EXPECT_EQ(c.type, e.type);
  // Packing the four integers into vectors makes one failure message show all four at once, so a
  // parameter that landed in the wrong slot is easy to spot.
  EXPECT_EQ(std::vector<int32_t>({c.i1, c.i2, c.i3, c.i4}), std::vector<int32_t>({e.i1, e.i2, e.i3, e.i4}));
  EXPECT_DOUBLE_EQ(c.r1, e.r1);
  EXPECT_DOUBLE_EQ(c.r2, e.r2);
  EXPECT_EQ(c.s1, e.s1);
  EXPECT_EQ(c.s2, e.s2);
}

// The Index -> command of the items that only issue a command, transcribed.
struct Tabled {
  const char* control;
  int index;
  const char* name;
  const char* type;
};
// Each row is checked by TabledItemsIssueTheirCommandWithZeros. An index may repeat across
// controls: 11 appears under mnuDTEDDatei and under mnuLstImport, each with its own command. That
// is why the key is control plus index.
constexpr Tabled kTabled[] = {
    {"mnuDatei", 2, "Öffnen", "NEW"},
    {"mnuDatei", 3, "Speichern", "SAV"},
    {"mnuDatei", 4, "Speichern unter ...", "SAV"},
    {"mnuDatei", 5, "Schliessen", "SAV"},
    {"mnuDatei", 8, "Kopf speichern", "HDS"},
    {"mnuDatei", 9, "Löschen", "SAV"},
    {"mnuDatei", 41, "Bitmap-Import", "NEW"},
    {"mnuDatei", 42, "Bitmap-Export", "RON"},
    {"mnuDatei", 43, "Tiff-Import", "NEW"},
    {"mnuDatei", 44, "Tiff-Export", "RON"},
    {"mnuDatei", 47, "Rohdaten-Import", "NEW"},
    {"mnuDatei", 48, "Rohdaten-Export", "RON"},
    {"mnuDatei", 86, "Flt-Import", "NEW"},
    {"mnuDatei", 88, "Flt-Export", "RON"},
    {"mnuDatei", 96, "ArcAsciiGrid-Import", "NEW"},
    {"mnuDatei", 98, "ArcAsciiGrid-Export", "RON"},
    {"mnuDTEDDatei", 11, "Dt1-Import", "NEW"},
    {"mnuDTEDDatei", 13, "Dt1-Import/gekachelt", "NEW"},
    {"mnuDTEDDatei", 23, "Dt2-Import/gekachelt", "NEW"},
    {"mnuLstImport", 11, "Listen-Import", "NEW"},
    {"mnuLstImport", 21, "Listen-Import/speichergepuffert", "NEW"},
    {"mnuLstImport", 31, "Listen-Import/dateigepuffert", "NEW"},
    {"mnuHgtBilDatei", 1, "Hgt-Einstellungen", "NIL"},
    {"mnuHgtBilDatei", 3, "Hgt-Import", "NEW"},
    {"mnuHgtBilDatei", 5, "Hgt-Import/gekachelt", "NEW"},
    {"mnuHgtBilDatei", 7, "Hgt-Export", "RON"},
    {"mnuHgtBilDatei", 23, "Bil-Import", "NEW"},
    {"mnuHgtBilDatei", 25, "Bil-Import/gekachelt", "NEW"},
    {"mnuHgtBilDatei", 27, "Bil-Export", "RON"},
    {"mnuWeitereDatei", 31, "Tetrabild-Import", "NEW"},
    {"mnuWeitereDatei", 33, "Tetrabild-Export", "RON"},
    {"mnuWeitereDatei", 41, "Dem-Import", "NEW"},
    {"mnuImportExportService", 22, "Text-Datei bearbeiten", "NIL"},
    {"mnuImportExportService", 62, "Service-Cr2CrLf", "NIL"},
};

}  // namespace

class FileMenuTest : public MenuTest {};

// For each tabled item, exactly one call is expected, with all parameters zero and both strings
// empty. The extra values stay at 77 and "unberührt", which shows that these items write only the
// command's own fields.
TEST_F(FileMenuTest, TabledItemsIssueTheirCommandWithZeros) {
  for (const Tabled& t : kTabled) {
    SCOPED_TRACE(std::string(t.control) + " " + std::to_string(t.index));
    // The recorded calls are cleared before each item, so the size check counts only the calls
    // from this trigger.
    g_squeezes.clear();
    trigger(t.control, t.index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectFileCall(g_squeezes[0], {t.name, t.type, 0, 0, 0, 0, 0, 0, "", ""});
    EXPECT_EQ(g_squeezes[0].x1, 77);  // the values beside are not touched
    EXPECT_EQ(g_squeezes[0].xs1, "unberührt");
    // The lookup table must give the same name as the click handler, so the table and the handler
    // cannot drift apart.
    EXPECT_STREQ(HFFileCommandOf(t.control, static_cast<int16_t>(t.index)).name, t.name);
  }
  // The disabled DTED item runs nothing; it is still in the table.
  g_squeezes.clear();
  // Triggering the disabled menu action runs nothing, so nothing is recorded.
  item("mnuDTEDDatei", 21)->trigger();
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_FALSE(item("mnuDTEDDatei", 21)->isEnabled());
  // Calling the click handler directly skips the disabled action and shows that the handler still
  // maps index 21 to "Dt2-Import", with no parameter dialog before it.
  mnuDTEDDatei_Click(21);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].name, "Dt2-Import");
  EXPECT_TRUE(hfs.paramDialogs.empty());
}

// Indices that no item carries, including 0, -1 and 500, must fall through every handler. They
// send no call, show no dialog and write no status text.
TEST_F(FileMenuTest, IndicesWithoutAnItemDoNothing) {
  for (int i : {0, 1, 6, 7, 10, 51, 99, 121, 289, 500}) mnuDatei_Click(static_cast<int16_t>(i));
  for (int i : {0, 7, -1}) mnuNeu_Click(static_cast<int16_t>(i));
  for (int i : {0, 1, 3, 64}) mnuMSBLSB_Click(static_cast<int16_t>(i));
  for (int i : {0, 9}) mnuDateiname_Click(static_cast<int16_t>(i));
  mnuImportExportService_Click(72);
  mnuLstImport_Click(39);
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.paramDialogs.empty());
  EXPECT_TRUE(hfs.text2.log.empty());
}

// ---- new images ----------------------------------------------------------------------------------

namespace {
struct NewCase {
  const char* what;
  int item;
  // Answers are used in dialog order, one per dialog the item shows. A value set replaces all four
  // fields as if typed, then OK.
  std::vector<std::optional<std::array<double, 4>>> answers;  // nullopt: OK as shown
  Expected call;
  // Expected south-west corner coordinates, read from the call's x1 and x2.
  double swX, swY;
};
}  // namespace

// Map sheet with a corner: 40 km at scale 1:500000 is 8 cm on paper, and at 50 dpcm that is 400
// pixels. Likewise 30 km gives 300 pixels, and 40 km / 400 px gives the 0.1 km pixel size. Corner
// 12.5, -3 goes to x1/x2. The third field of dialog 2 (1) is passed as i4, and the fourth (1) as
// i3.
TEST_F(FileMenuTest, NewImagesIssueNeuesBild) {
  // Further traces. Paper sheet: 8 cm × 100 dpcm = 800 px at 0.01 cm. Map plane: 1000 m / 2.5 m =
  // 400 and 500 / 2.5 = 200. Earth map: 360° × 5 = 1800, 180° × 5 = 900, 0.2° per pixel, corner
  // -180, -90. Elevation model: 1° at 3 arcsec is 3600 / 3 = 1200 px, 1/1200° each. When a width
  // comes to 0, the map sheet and map plane send 2 × 2, while the elevation model sends 0 × 0.
  const NewCase cases[] = {
      {"pixel image, first values", 1, {std::nullopt}, {"Neues Bild", "NEW", 800, 600, 3, 0, 1.0, 1.0, "E", "BYTE"}, 0, 0},
      {"paper sheet 8 cm at 100 dpcm", 2, {std::nullopt},
       {"Neues Bild", "NEW", 800, 600, 3, 0, 0.01, 1.0, "CM", "BYTE"}, 0, 0},
      {"map sheet, first values", 3, {std::nullopt, std::nullopt},
       {"Neues Bild", "NEW", 800, 600, 3, 0, 0.1, 1e6, "KM", "BYTE"}, 0, 0},
      {"map sheet with a corner", 3, {std::array<double, 4>{40, 30, 12.5, -3}, std::array<double, 4>{50, 5e5, 1, 1}},
       {"Neues Bild", "NEW", 400, 300, 1, 1, 0.1, 5e5, "KM", "BYTE"}, 12.5, -3},
      {"map sheet whose width comes to 0", 3,
       {std::array<double, 4>{0.001, 0.001, 0, 0}, std::array<double, 4>{1, 1e9, 0, 3}},
       {"Neues Bild", "NEW", 2, 2, 3, 0, 0.0005, 1e9, "KM", "BYTE"}, 0, 0},
      {"map plane, first values", 4, {std::nullopt, std::nullopt},
       {"Neues Bild", "NEW", 2, 2, 3, 0, 100, 1e6, "M", "BYTE"}, 0, 0},
      {"map plane 1000 m at 2.5 m", 4,
       {std::array<double, 4>{1000, 500, -7, 9}, std::array<double, 4>{2.5, 25000, 0, 4}},
       {"Neues Bild", "NEW", 400, 200, 4, 0, 2.5, 25000, "M", "BYTE"}, -7, 9},
      {"earth map at 5 px per degree", 5, {std::nullopt},
       {"Neues Bild", "NEW", 1800, 900, 3, 0, 0.2, 1e8, "DEGREE", "BYTE"}, -180, -90},
      {"elevation model, first values", 6, {std::nullopt, std::nullopt},
       {"Neues Bild", "NEW", 1200, 1200, 1, 0, 1.0 / 1200, 1e6, "DEGREE", "FIXPOINT"}, 14, 51},
      {"elevation model whose width comes to 0", 6,
       {std::array<double, 4>{0.001, 2, 10, 50}, std::array<double, 4>{36000, 1, 0, 0}},
       {"Neues Bild", "NEW", 0, 0, 1, 1, 0.0005, 1e6, "DEGREE", "FIXPOINT"}, 10, 50},
  };
  for (const NewCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting the remembered dialog values makes each case start from the first values, not from
    // what an earlier case confirmed.
    HFFileMenu = HFFileMenuMemory{};
    g_squeezes.clear();
    // Answers are queued before the trigger because the dialogs are answered from this queue while
    // the item runs.
    for (const auto& a : c.answers) a ? ok(*a) : okAsShown();
    trigger("mnuNeu", c.item);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectFileCall(g_squeezes[0], c.call);
    // The south-west corner lands in x1/x2, and x3 keeps its untouched 77.
    EXPECT_DOUBLE_EQ(g_squeezes[0].x1, c.swX);
    EXPECT_DOUBLE_EQ(g_squeezes[0].x2, c.swY);
    EXPECT_EQ(g_squeezes[0].x3, 77);
    // An empty answer queue after each case shows that the item showed exactly as many dialogs as
    // answers were queued.
    EXPECT_TRUE(hfs.paramDialogAnswers.empty());
  }
  // No dialog over the whole test ran without a queued answer.
  EXPECT_EQ(hfs.unscriptedParamDialogs, 0);
}

// Records every dialog of the six new-image items: caption, real or integer input, labels, bounds
// and the values first shown.
TEST_F(FileMenuTest, NewImageDialogsShowTheirTextsAndFirstValues) {
  // Two OK answers are queued per item, although items 1, 2 and 5 show only one dialog. Whichever
  // dialog takes an answer, it is OK as shown, so the recorded first values are the same either
  // way.
  for (int i = 1; i <= 6; ++i) {
    okAsShown();
    okAsShown();
    trigger("mnuNeu", i);
  }
  const auto& d = hfs.paramDialogs;
  // Nine dialogs: one each for items 1, 2 and 5, and two each for items 3, 4 and 6.
  ASSERT_EQ(d.size(), 9u);
  // (caption, real numbers, labels, values as shown)
  struct Shown {
    const char* caption;
    bool real;
    std::array<const char*, 4> labels;
    std::array<double, 4> min, max, value;
  };
  // An empty label with min, max and value 0 marks a row the dialog does not use, as in the fourth
  // row of the pixel-image dialog.
  const Shown expected[] = {
      {"Neues Pixelbild im Pixelmaß", false,
       {"Bildbreite (Pixel)", "Bildhöhe (Pixel)", "1=MONO, 2=XY, 3=RGB, 4=CMYK", ""},
       {1, 1, 1, 0}, {262144, 262144, 4, 0}, {800, 600, 3, 0}},
      {"Neues Papierblatt im Zentimetermaß (RGB)", true,
       {"Bildbreite (cm)", "Bildhöhe (cm)", "Bildauflösung (dpcm)", "1=MONO, 2=XY, 3=RGB, 4=CMYK"},
       {0.01, 0.01, 0.01, 1}, {10000, 10000, 10000, 4}, {8, 6, 100, 3}},
      {"Neues Kartenblatt im Kilometermaß, Dialog 1/2", true,
       {"Kartenblattbreite (km)", "Kartenblatthöhe (km)", "SW-Eckkoordinate x (km)", "SW-Eckkoordinate y (km)"},
       {0.001, 0.001, -100000, -100000}, {100000, 100000, 100000, 100000}, {80, 60, 0, 0}},
      {"Neues Kartenblatt im Kilometermaß, Dialog 2/2", true,
       {"Kartenauflösung (dpcm)", "Referenzmaßstabszahl", "0=pixel center, 1=pixel corner",
        "1=MONO, 2=XY, 3=RGB, 4=CMYK"},
       {1, 1, 0, 1}, {10000, 1e9, 1, 4}, {100, 1e6, 0, 3}},
      {"Neue Kartenebene im Metermaß, Dialog 1/2", true,
       {"Kartenebenenbreite (m)", "Kartenebenenhöhe (m)", "SW-Eckkoordinate x (m)", "SW-Eckkoordinate y (m)"},
       {0.001, 0.001, -1e8, -1e8}, {100000, 100000, 1e8, 1e8}, {80, 60, 0, 0}},
      {"Neue Kartenebene im Metermaß, Dialog 2/2", true,
       {"Pixelgröße (m)", "Referenzmaßstabszahl", "0=pixel center, 1=pixel corner", "1=MONO, 2=XY, 3=RGB, 4=CMYK"},
       {0.001, 1, 0, 1}, {1e6, 1e9, 1, 4}, {100, 1e6, 0, 3}},
      {"Neue Erdkarte als quadratische Plattkarte (geographic projection)", true,
       {"Pixel pro Grad", "0=pixel center, 1=pixel corner", "1=MONO, 2=XY, 3=RGB, 4=CMYK", ""},
       {0.1, 0, 1, 0}, {20, 1, 4, 0}, {5, 0, 3, 0}},
      {"Neues Höhenmodell im Gradmaß, Dialog 1/2", true,
       {"Modellausdehnung West-Ost (°)", "Modellausdehnung Nord-Süd (°)", "Geogr. Länge SW-Pixel (°)",
        "Geogr. Breite SW-Pixel (°)"},
       {0.001, 0.001, -360, -90}, {10000, 10000, 360, 90}, {1, 1, 14, 51}},
      {"Neues Höhenmodell im Gradmaß, Dialog 2/2", true,
       {"Auflösung in Arcsec (1/3600°)", "0=pixelmittig, 1=pixelschnittig", "", ""},
       {0.001, 0, 0, 0}, {36000, 1, 0, 0}, {3, 0, 0, 0}},
  };
  for (size_t k = 0; k < 9; ++k) {
    SCOPED_TRACE(expected[k].caption);
    const HFParamDialog& call = d[k].first;
    EXPECT_EQ(call.caption, expected[k].caption);
    // The pair's second member tells whether the dialog takes real numbers. Only the pixel image
    // takes integers.
    EXPECT_EQ(d[k].second, expected[k].real);
    for (size_t r = 0; r < 4; ++r) {
      EXPECT_EQ(call.label[r], expected[k].labels[r]);
      EXPECT_DOUBLE_EQ(call.min[r], expected[k].min[r]);
      EXPECT_DOUBLE_EQ(call.max[r], expected[k].max[r]);
      EXPECT_DOUBLE_EQ(call.value[r], expected[k].value[r]);
    }
  }
  EXPECT_EQ(d[0].first.text, "Das Pixelbild wird immer im Datentyp Byte und Einheit E=0,1 mm angelegt.");
  EXPECT_EQ(d[1].first.text, "Das Papierblatt wird immer im Datentyp Byte angelegt.");
  EXPECT_EQ(d[2].first.text, "Das Kartenblatt wird immer mit Datentyp Byte angelegt.");
  // Both map-sheet dialogs carry the same explanatory text. The map plane's second dialog (index
  // 5) is not checked.
  EXPECT_EQ(d[3].first.text, d[2].first.text);
  EXPECT_EQ(d[4].first.text, "Die Kartenebene wird immer im Datentyp Byte angelegt.");
  EXPECT_EQ(d[6].first.text, "Die Erdkarte wird immer im Datentyp Byte angelegt.");
  EXPECT_EQ(d[7].first.text,
            "Das Höhenmodell wird immer monochrom, mit Datentyp Fixpoint und Referenzmaßstab 1:1000000 angelegt.");
  EXPECT_EQ(d[8].first.text, "Das Höhenmodell wird immer monochrom, mit Datentyp Fixpoint und Maßstab 1:1000000 angelegt.");
}

// Checks what a cancel leaves behind. A cancel in dialog 2 keeps dialog 1's confirmed entries. A
// cancel in dialog 1 forgets what was entered. Nothing is sent, and the extra values keep 77.
TEST_F(FileMenuTest, CancelKeepsEverythingAndDialogOneSurvivesACancelInDialogTwo) {
  // Dialog 1 of the map sheet confirmed, dialog 2 cancelled.
  ok({40, 30, 5, 6});
  // The comma operator queues an answer and then marks it aborted, so dialog 2 is cancelled. Its
  // values are never used.
  ok({0, 0, 0, 0}), hfs.paramDialogAnswers.back().aborted = true;
  trigger("mnuNeu", 3);
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(CMDExtraPar1, 77);
  EXPECT_EQ(CMDExtraPar2, 77);
  EXPECT_EQ(CMDExtraStr1, "unberührt");
  // Next time: dialog 1 shows what was confirmed, dialog 2 its first values.
  okAsShown();
  okAsShown();
  trigger("mnuNeu", 3);
  const auto& d = hfs.paramDialogs;
  ASSERT_EQ(d.size(), 4u);
  // Indices 2 and 3, because the cancelled first attempt already recorded two dialogs.
  EXPECT_EQ(d[2].first.value, (std::array<double, 4>{40, 30, 5, 6}));
  EXPECT_EQ(d[3].first.value, (std::array<double, 4>{100, 1e6, 0, 3}));
  ASSERT_EQ(g_squeezes.size(), 1u);
  // 40 km at the default 100 dpcm and scale 1:1000000 gives 4 cm, which is 400 pixels.
  EXPECT_EQ(g_squeezes[0].i1, 400);

  // A cancel in dialog 1 forgets the entries.
  g_squeezes.clear();
  // Entries of 9 in a cancelled dialog 1 must not reappear. The next dialog shows 800, 600, 3, 0
  // again.
  ok({9, 9, 9, 9}), hfs.paramDialogAnswers.back().aborted = true;
  trigger("mnuNeu", 1);
  okAsShown();
  trigger("mnuNeu", 1);
  EXPECT_EQ(hfs.paramDialogs.back().first.value, (std::array<double, 4>{800, 600, 3, 0}));
  // Confirmed values are offered again.
  ok({1024, 768, 1, 0});
  trigger("mnuNeu", 1);
  okAsShown();
  trigger("mnuNeu", 1);
  EXPECT_EQ(hfs.paramDialogs.back().first.value, (std::array<double, 4>{1024, 768, 1, 0}));
  // Three calls: the OK as shown before the 1024 entry, the 1024 entry, and the one after, which
  // reuses the remembered 1024.
  ASSERT_EQ(g_squeezes.size(), 3u);
  EXPECT_EQ(g_squeezes[2].i1, 1024);
  // The status log may be empty, or else it must begin with a line starting "Operation".
  EXPECT_TRUE(hfs.text2.log.empty() || hfs.text2.log.front().rfind("Operation", 0) == 0);
}

// For every item that shows a dialog, a cancel sends no call and leaves all extra parameters and
// strings at their untouched values. The remembered XYZ and STL decimals are also unchanged.
TEST_F(FileMenuTest, EveryDialogItemCancelledSendsNothing) {
  const std::vector<std::pair<const char*, int>> items = {
      {"mnuNeu", 1}, {"mnuNeu", 2}, {"mnuNeu", 3}, {"mnuNeu", 4}, {"mnuNeu", 5}, {"mnuNeu", 6},
      {"mnuDatei", 58}, {"mnuDatei", 108}, {"mnuLstImport", 41}};
  for (const auto& [control, index] : items) {
    SCOPED_TRACE(std::string(control) + " " + std::to_string(index));
    // Taken before the cancel, so the decimals can be compared against what was there.
    const HFFileMenuMemory before = HFFileMenu;
    cancel();
    trigger(control, index);
    EXPECT_TRUE(g_squeezes.empty());
    EXPECT_EQ(CMDExtraPar1, 77);
    EXPECT_EQ(CMDExtraPar2, 77);
    EXPECT_EQ(CMDExtraPar3, 77);
    EXPECT_EQ(CMDExtraPar4, 77);
    // Three untouched strings concatenated, so one comparison covers all of them.
    EXPECT_EQ(CMDExtraStr1 + CMDExtraStr2 + CMDExtraStr3, "unberührtunberührtunberührt");
    EXPECT_EQ(HFFileMenu.xyzDecimalsXY, before.xyzDecimalsXY);
    EXPECT_EQ(HFFileMenu.stlDecimals, before.stlDecimals);
    if (std::string_view(control) == "mnuNeu") {
      // newImage is indexed by the mnuNeu index directly, 1 to 6.
      const HFNewImageSet& set = HFFileMenu.newImage[static_cast<size_t>(index)];
      EXPECT_TRUE(set.initialized);  // first values set on first use
      // Per this test, only set 1 (the pixel image) has a non-zero width after its first values
      // are set. The others leave width at 0.
      EXPECT_EQ(set.width, index == 1 ? 800 : 0);
    }
  }
  EXPECT_TRUE(hfs.text2.log.empty());
}

// ---- write protection --------------------------------------------------------------------------

TEST_F(FileMenuTest, WriteProtection) {
  // One write-protection case: the accumulator's file name and flag before the item, the status
  // line expected, the new label text (or nullptr) and the flag afterwards.
  struct Case {
    const char* file;
    // -1 means write protection is set, 0 means it is clear, as the after-values of the successful
    // cases show.
    int16_t readOnly;
    int index;
    const char* status;
    const char* label;  // nullptr: unchanged
    int16_t readOnlyAfter;
  };
  // Index 11 clears the protection and 12 sets it. An empty name and names in angle brackets count
  // as no valid file. Only a real path with the opposite flag succeeds, and only then do the label
  // and RMShown change.
  const Case cases[] = {
      {"", 0, 11, "Schreibschutz löschen fehlgeschlagen: Keine gültige Datei.", nullptr, 0},
      {"<Neues Bild. Noch keine Datei da.>", -1, 11, "Schreibschutz löschen fehlgeschlagen: Keine gültige Datei.",
       nullptr, -1},
      {"/tmp/a.fix", 0, 11, "Schreibschutz löschen fehlgeschlagen: Ist schon gelöscht.", nullptr, 0},
      {"/tmp/a.fix", -1, 11, "Schreibschutz für Bilddatei des Akkumulators gelöscht.", "Lösche Schreibschutz ...", 0},
      {"", -1, 12, "Schreibschutz setzen fehlgeschlagen: Keine gültige Datei.", nullptr, -1},
      {"<Leer>", 0, 12, "Schreibschutz setzen fehlgeschlagen: Keine gültige Datei.", nullptr, 0},
      {"/tmp/a.fix", -1, 12, "Schreibschutz setzen fehlgeschlagen: Bereits gesetzt.", nullptr, -1},
      {"/tmp/a.fix", 0, 12, "Schreibschutz für Bilddatei des Akkumulators gesetzt.", "Setze Schreibschutz ...", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.index));
    // Each case sets the file name, the flag, RMShown and the label itself, so no case depends on
    // the one before it.
    RMFileName[0] = c.file;
    GLBReadOnly = c.readOnly;
    RMShown = 5;
    label->setText(QStringLiteral("Datei schreibbar."));
    hfs.text2.log.clear();
    trigger("mnuDatei", c.index);
    // Each case writes exactly one status line.
    EXPECT_EQ(hfs.text2.log, std::vector<std::string>{c.status});
    EXPECT_EQ(GLBReadOnly, c.readOnlyAfter);
    EXPECT_EQ(label->text().toStdString(), c.label ? c.label : "Datei schreibbar.");
    // A successful change resets RMShown from 5 to 0. A failure leaves it at 5.
    EXPECT_EQ(RMShown, c.label ? 0 : 5);
  }
  // Write protection is handled without issuing any command.
  EXPECT_TRUE(g_squeezes.empty());
  // Twice "Ein": the second reports that it is already set.
  RMFileName[0] = "/tmp/b.fix";
  GLBReadOnly = 0;
  hfs.text2.log.clear();
  trigger("mnuDatei", 12);
  // The first trigger sets the flag to -1, so the second finds it already set.
  trigger("mnuDatei", 12);
  EXPECT_EQ(hfs.text2.log.back(), "Schreibschutz setzen fehlgeschlagen: Bereits gesetzt.");
  // Restores the globals so later tests see no accumulator file and no protection.
  RMFileName[0].clear();
  GLBReadOnly = 0;
  RMShown = 0;
}

// ---- export dialogs -------------------------------------------------------------------------------

TEST_F(FileMenuTest, XyzListExport) {
  // Three runs: OK as shown, then 2, 3, 1, then OK as shown again. The last run shows and sends
  // the remembered 2, 3, 1.
  okAsShown();
  trigger("mnuDatei", 58);
  ok({2, 3, 1, 0});
  trigger("mnuDatei", 58);
  okAsShown();
  trigger("mnuDatei", 58);
  const auto& d = hfs.paramDialogs;
  ASSERT_EQ(d.size(), 3u);
  const HFParamDialog& c = d[0].first;
  // This dialog takes integers.
  EXPECT_FALSE(d[0].second);
  EXPECT_EQ(c.caption, "Export in XYZ Liste (Textdatei)");
  EXPECT_EQ(c.text, "Anzahl der Nachkommastellen (-1=Standard)");
  EXPECT_EQ(c.label, (std::array<std::string, 4>{"Nachkommastellen X, Y:", "Nachkommastellen Höhe:",
                                                 "0=Space, 1=Tab getrennt", ""}));
  EXPECT_EQ(c.min, (std::array<double, 4>{-1, -1, 0, 0}));
  EXPECT_EQ(c.max, (std::array<double, 4>{16, 16, 1, 0}));
  EXPECT_EQ(c.value, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(d[2].first.value, (std::array<double, 4>{2, 3, 1, 0}));  // remembered after OK
  ASSERT_EQ(g_squeezes.size(), 3u);
  expectFileCall(g_squeezes[0], {"Listen-Export", "RON", 0, 0, 0, 0, 0, 0, "", ""});
  // The dialog rows go straight to i1..i4: X/Y decimals, height decimals, separator.
  expectFileCall(g_squeezes[1], {"Listen-Export", "RON", 2, 3, 1, 0, 0, 0, "", ""});
  expectFileCall(g_squeezes[2], {"Listen-Export", "RON", 2, 3, 1, 0, 0, 0, "", ""});
}

// The STL dialog rows do not map to the parameters in order. The decimals mode from row 3 goes
// first. For example, answers 1, 250, 7, 1 become i1..i4 = 7, 1, 250, 1.
TEST_F(FileMenuTest, StlExportRowsGoToTheirParameters) {
  ok({1, 250, 7, 1});
  trigger("mnuDatei", 108);
  okAsShown();
  trigger("mnuDatei", 108);
  const auto& d = hfs.paramDialogs;
  ASSERT_EQ(d.size(), 2u);
  const HFParamDialog& c = d[0].first;
  EXPECT_FALSE(d[0].second);
  EXPECT_EQ(c.caption, "Export in STL");
  EXPECT_EQ(c.text,
            "Nachkommastellenmodi: -2=Ganzzahlmodus (0 Stellen)   -1=Testmodus (immer 4 Stellen)   "
            "0=Standardmodus (exakt)   1-10=Variabel-Modi (1-10 Stellen/mit Grundplatte)  11-20=Native Modi "
            "(1-10 Stellen/Körper kann konvex werden)");
  EXPECT_EQ(c.label, (std::array<std::string, 4>{"Modell: 0=Körper, 1=Oberfläche:",
                                                 "Grundflächenhöhe (für Modell Körper)",
                                                 "Nachkommastellenmodus (-2 ... 20):",
                                                 "Normalenvektoren invertieren: 0=nein, 1=ja"}));
  EXPECT_EQ(c.min, (std::array<double, 4>{0, -10000, -2, 0}));
  EXPECT_EQ(c.max, (std::array<double, 4>{1, 10000, 20, 1}));
  EXPECT_EQ(c.value, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(d[1].first.value, (std::array<double, 4>{1, 250, 7, 1}));
  ASSERT_EQ(g_squeezes.size(), 2u);
  // int1 decimals mode (row 3), int2 model (row 1), int3 base height (row 2), int4 invert (row 4)
  expectFileCall(g_squeezes[0], {"STL-Export", "RON", 7, 1, 250, 1, 0, 0, "", ""});
  // The second call is OK as shown, so it reproduces the remembered answers exactly.
  expectFileCall(g_squeezes[1], {"STL-Export", "RON", 7, 1, 250, 1, 0, 0, "", ""});
}

// The precision dialog shows the decimal places that match the current factors. With factors 1000
// and 100 it shows 3 and 2, that is, the powers of ten. The call then carries whatever was
// entered.
TEST_F(FileMenuTest, ListImportPrecision) {
  okAsShown();
  trigger("mnuLstImport", 41);
  const int32_t xy = 1000, z = 100;
  // The factors are read through these pointers. They point at locals of this test.
  HFLstFactorXY = &xy;
  HFLstFactorZ = &z;
  ok({2, 5, 0, 0});
  trigger("mnuLstImport", 41);
  // Reset before xy and z go out of scope, so no later test reads through a dangling pointer.
  HFLstFactorXY = HFLstFactorZ = nullptr;
  const auto& d = hfs.paramDialogs;
  ASSERT_EQ(d.size(), 2u);
  const HFParamDialog& c = d[0].first;
  EXPECT_FALSE(d[0].second);
  EXPECT_EQ(c.caption, "Präzision des gepufferten Importes Liste XYZ wählen");
  EXPECT_EQ(c.text,
            "Es können mehr Nachkommastellen eingestellt werden, dies verringert aber den zulässigen Maximalbetrag "
            "wie folgt: \r\n0 Stellen: ±2 000 000 000  |  1 Stelle: ±200 000 000  |  2 Stellen: ±20 000 000  |  "
            "3 Stellen: ±2 000 000  |  4 Stellen: ±200 000");
  EXPECT_EQ(c.label, (std::array<std::string, 4>{"Nachkommastellen X und Y (Richtwert 1)",
                                                 "Nachkommastellen Höhe (Richtwert 4)", "", ""}));
  EXPECT_EQ(c.min, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(c.max, (std::array<double, 4>{8, 8, 0, 0}));
  EXPECT_EQ(c.value, (std::array<double, 4>{1, 4, 0, 0}));  // from the start factors 10 and 10000
  // The shown values follow the factors 1000 and 100, not the earlier answer of 1 and 4.
  EXPECT_EQ(d[1].first.value, (std::array<double, 4>{3, 2, 0, 0}));
  ASSERT_EQ(g_squeezes.size(), 2u);
  expectFileCall(g_squeezes[0], {"Listen-Import/Präzision", "NIL", 1, 4, 0, 0, 0, 0, "", ""});
  expectFileCall(g_squeezes[1], {"Listen-Import/Präzision", "NIL", 2, 5, 0, 0, 0, 0, "", ""});
}

// Each of the indices 2 to 32 is sent unchanged as i1, the group size for the byte-order swap.
TEST_F(FileMenuTest, ByteOrderGroupSizes) {
  for (int i : {2, 4, 8, 16, 32}) trigger("mnuMSBLSB", i);
  ASSERT_EQ(g_squeezes.size(), 5u);
  int k = 0;
  for (int i : {2, 4, 8, 16, 32})
    expectFileCall(g_squeezes[static_cast<size_t>(k++)], {"Service-MSB2LSB", "NIL", i, 0, 0, 0, 0, 0, "", ""});
}

// ---- recent files, exit, options ---------------------------------------------------------------------

TEST_F(FileMenuTest, RecentFilesExitAndOptions) {
  // Slot 3 holds a path. Slot 4 is empty and must send nothing.
  GLBRecentFiles[3] = "/tmp/zuletzt.fix";
  trigger("mnuDateiname", 4);  // empty slot
  EXPECT_TRUE(g_squeezes.empty());
  trigger("mnuDateiname", 3);
  ASSERT_EQ(g_squeezes.size(), 1u);
  expectFileCall(g_squeezes[0], {"Öffnen (Dateiname)", "NEW", 0, 0, 0, 0, 0, 0, "/tmp/zuletzt.fix", ""});

  // Exit sends "Beenden" with type CPX and no parameters.
  trigger("mnuDateiExit");
  ASSERT_EQ(g_squeezes.size(), 2u);
  expectFileCall(g_squeezes[1], {"Beenden", "CPX", 0, 0, 0, 0, 0, 0, "", ""});

  // The options window comes through its body.
  trigger("mnuDatei", 281);
  // The options item loads a form body with no index, instead of issuing a command, so the call
  // count stays at 2.
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QFSHOOPT", HFMenuNoIndex}}));
  EXPECT_EQ(g_squeezes.size(), 2u);
}

// ---- printing --------------------------------------------------------------------------------------

TEST_F(FileMenuTest, PrintHandsTheDisplayedPictureToThePrinter) {
  // Printing sends no command. It writes two status lines, refreshes the status display at least
  // once and hands one image record to the printer.
  trigger("mnuDatei", 271);
  EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Drucken ...", "Aktuelle Bildanzeige an Drucker übergeben."}));
  EXPECT_GE(hfs.text2.refreshes, 1);
  ASSERT_EQ(h->prints().size(), 1u);
  const platform::headless::PrintRecord& p = h->prints()[0];
  ASSERT_TRUE(p.image);
  EXPECT_EQ(p.picture.width, picture->width());
  EXPECT_EQ(p.picture.height, picture->height());
  // The three sample points must all show the picture's fill colour. The mask drops the top byte,
  // so only the colour channels are compared.
  for (auto [x, y] : {std::pair{0, 0}, {60, 40}, {119, 79}})
    EXPECT_EQ(p.picture.at(x, y) & 0xFFFFFFu, 0xC81E28u) << x << "," << y;  // rgb(200, 30, 40)
  // Printing leaves the print form unloaded.
  EXPECT_FALSE(QFPRINTEForm.isLoaded());
  EXPECT_TRUE(g_squeezes.empty());

  // No printer: the status line does not claim the hand-over.
  hfs.text2.log.clear();
  // Without a printer, the second status line reports the failure instead of the hand-over.
  h->setPrinterAvailable(false);
  trigger("mnuDatei", 271);
  EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Drucken ...", "Drucken fehlgeschlagen: Kein Drucker verfügbar."}));
}

// Runs without the menu fixture, on the real Qt platform, with printing redirected to a PDF file.
// pdfinfo then reports the page count.
TEST(FileMenuPdf, PrintGoesToAPdfPrinter) {
  HFHeadless hfs;
  HFInstall(&hfs);
  {
    // The inner block ends before HFInstall(nullptr), so the window, its menus and the platform
    // are destroyed while the headless install is still in place.
    platform::qt::QtPlatform qt;
    const std::string pdf = std::filesystem::absolute("menus_print_test.pdf").string();
    std::filesystem::remove(pdf);
    // Redirects printing to the file. The empty path after the trigger turns the redirection off
    // again for later tests.
    platform::setPrintToFile(pdf);
    QMainWindow w;
    auto* display = new QWidget(&w);
    display->setObjectName(QStringLiteral("Picture1"));
    display->setGeometry(0, 0, 200, 100);
    display->setAutoFillBackground(true);
    HFBuildMenus(w);
    HFMenuItem(w, "mnuDatei", 271)->trigger();
    platform::setPrintToFile("");
    EXPECT_EQ(hfs.text2.text(), "Aktuelle Bildanzeige an Drucker übergeben.");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // poppler judges the file: one page.
    const judge::Verdict info = judge::run({"pdfinfo", pdf});
    ASSERT_TRUE(info.answered());
    const std::string& out = info.out;
    const size_t at = out.find("Pages:");
    ASSERT_NE(at, std::string::npos) << out;
    // std::stoi skips the spaces after "Pages:" and reads the count.
    EXPECT_EQ(std::stoi(out.substr(at + 6)), 1) << out;
  }
  // Removes the install so later tests start without it.
  HFInstall(nullptr);
}
