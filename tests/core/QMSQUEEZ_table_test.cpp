// The command key, the command table as data, and binding procedures to keys.
#include <set>
#include <string>

#include "QMSQUEEZ_fixture.h"
#include "platform/text.h"

namespace {

// Each case passes a name through CMDKey and checks both the exact key and its length in
// characters. A name shorter than 16 characters is padded with dashes, and a longer one is cut
// after its 16th character. An umlaut counts as one character even though it takes more bytes. For
// example, "FIR-Filter" has 10 characters and gains 6 dashes.
TEST(SqueezeKey, FirstSixteenCharactersPaddedWithDashes) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {
      {"FIR-Filter", "FIR-Filter------"},
      {"Fehlpixeldifferentialrestauration", "Fehlpixeldiffere"},
      {"MONO in RGB transfor", "MONO in RGB tran"},
      {"MONO in RGB transformieren", "MONO in RGB tran"},
      {"Höhenschichten (verlaufend)", "Höhenschichten ("},  // umlauts count as one character
      {"Speichern unter ...", "Speichern unter "},        // a key may end in a blank
      {"Öffnen", "Öffnen----------"},
      {"Nachbarnzähler--", "Nachbarnzähler--"},  // exactly 16 characters: its own key
      {"", "----------------"},
      {"ß", "ß---------------"},
      {"\xff\xfe" "A", "\xef\xbf\xbd\xef\xbf\xbd" "A-------------"},  // invalid bytes become U+FFFD each
  };
  for (const Case& c : cases) {
    const std::string key = CMDKey(c.name);
    EXPECT_EQ(key, c.key) << c.name;
    // This counts characters, not bytes. The key "Höhenschichten (" is 17 bytes long but must
    // still count as 16.
    EXPECT_EQ(platform::charCount(key), 16u) << c.name;
  }
}

// Checks the table as data: 312 entries, each with a 16-character key that CMDKey leaves
// unchanged, a non-empty procedure and argument text, and a type list whose comma-separated pieces
// all appear in the set below.
TEST(SqueezeTable, SizeKeysAndTypes) {
  EXPECT_EQ(CMDTable.size(), 312u);
  std::set<std::string_view> keys;
  int umlautKeys = 0;
  // Besides the 21 three-letter codes, the set also holds a dash, which an entry such as "SOP
  // Speichern---" lists as its type.
  const std::set<std::string> types = {"UN0", "BI0", "TR0", "UNI", "BIN", "TER", "TRI", "GEO", "ACC", "LOA", "MOV",
                                       "NEW", "SAV", "HDR", "HD0", "HDS", "NIL", "RON", "VIS", "WON", "CPX", "–"};
  for (const CMDEntry& e : CMDTable) {
    EXPECT_EQ(platform::charCount(e.Key), 16u) << e.Key;
    EXPECT_EQ(CMDKey(e.Key), e.Key) << "a key is its own key: " << e.Key;
    EXPECT_FALSE(e.Procedure.empty()) << e.Key;
    EXPECT_FALSE(e.Arguments.empty()) << e.Key;
    // "NIL, WON": every listed type is one of the 21 codes.
    std::string t(e.Types);
    size_t start = 0;
    // Using start <= size lets an empty type string still yield one empty piece, which then fails
    // the set lookup. For "NIL, WON" the first find gives 3, so "NIL" is taken; start becomes 5
    // and the remainder "WON" is the last piece.
    while (start <= t.size()) {
      const size_t comma = t.find(", ", start);
      const std::string one = t.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      EXPECT_TRUE(types.count(one)) << e.Key << " type " << one;
      // The piece after the last ", " ends the loop.
      if (comma == std::string::npos) break;
      start = comma + 2;
    }
    // insert().second is true only the first time a key is seen. The key that stands twice is
    // therefore counted once for umlauts, and the set ends one short of the entry count.
    if (keys.insert(e.Key).second) {
      const std::string k(e.Key);
      // The search stops at the first umlaut found, so a key with several umlauts adds only one.
      for (const char* u : {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß"})
        if (k.find(u) != std::string::npos) {
          ++umlautKeys;
          break;
        }
    }
  }
  // There are 312 entries but only 311 distinct keys, so exactly one key appears twice.
  EXPECT_EQ(keys.size(), 311u);
  EXPECT_EQ(umlautKeys, 44);
}

// The key that appears twice is "Nachbarnzähler--", and both of its entries name the same
// procedure and the same arguments.
TEST(SqueezeTable, TheDuplicateKeyAndSampleEntries) {
  int twice = 0;
  for (const CMDEntry& e : CMDTable)
    if (e.Key == "Nachbarnzähler--") {
      ++twice;
      EXPECT_EQ(e.Procedure, "SUBFilCount");
      EXPECT_EQ(e.Arguments, "4→0, I1");
    }
  EXPECT_EQ(twice, 2);

  struct Case {
    const char* key;
    const char* types;
    const char* procedure;
    const char* arguments;
  } cases[] = {
      {"Neues Bild------", "NEW", "SUBDatNewImage", "store 0, I1, I2, I3 (these three by value), X1, X2, R1, R2, S1, S2, I4"},
      {"RegisterKopie---", "NIL", "DIPBasCopyStore", "I1, I2"},
      {"Dump/Edit-------", "NIL, WON", "SUBBilShowDumpEdit", "none"},
      {"SOP Speichern---", "–", "SUBDatSave", "number 8, \"Zweitoperandenregister speichern\""},
      {"FIR-Filter------", "UNI", "DIPBasFirFilter", "4→0, GLBFilterMatrix, I1, I2, R1 as single, R2 as single"},
      {"Bildmatrixgröße ", "GEO", "SUBGeoResizeMatrix", "4→0, I1, I2, I3, I4, R1, R2, X1, X2 (all eight by value), S1"},
      {"RTA-DirTransl/Zw", "NIL", "SUBRttDirectTranslatorLarge", "S1, S2, XS1, XS3, I1, 0.0, XS2"},
      {"Dem-Parser------", "NIL", "EXCDemParser", "none"},
  };
  // CMDFindKey gives an index into CMDTable, or -1 when the key is absent. The ASSERT stops a case
  // before a negative index could be used.
  for (const Case& c : cases) {
    const int k = CMDFindKey(c.key);
    ASSERT_GE(k, 0) << c.key;
    EXPECT_EQ(CMDTable[k].Types, c.types);
    EXPECT_EQ(CMDTable[k].Procedure, c.procedure);
    EXPECT_EQ(CMDTable[k].Arguments, c.arguments);
  }
  // Lookup reaches both ends of the table: the first entry at 0 and the last at 311, which is the
  // size minus one.
  EXPECT_EQ(CMDFindKey(CMDTable.front().Key), 0);
  EXPECT_EQ(CMDFindKey(CMDTable.back().Key), 311);
  // Exact compare: case and padding matter.
  EXPECT_EQ(CMDFindKey("fir-filter------"), -1);
  EXPECT_EQ(CMDFindKey("FIR-Filter"), -1);
  // This is a well-formed 16-character key that simply does not occur in the table.
  EXPECT_EQ(CMDFindKey("CMYK in XY trans"), -1);
}

// CMDBind refuses an unknown key and accepts a known one. Binding the doubled key binds every
// entry with that key, as the scan over all indices shows.
TEST_F(SqueezeTest, BindingByKey) {
  EXPECT_FALSE(CMDBind("Gibt es nicht---", [](CMDParams&) {}));
  EXPECT_TRUE(CMDBind("Nachbarnzähler--", [](CMDParams&) {}));
  int bound = 0;
  for (int k = 0; k < static_cast<int>(CMDTableSize); ++k)
    if (CMDBound(k)) {
      EXPECT_EQ(CMDTable[k].Key, "Nachbarnzähler--");
      ++bound;
    }
  EXPECT_EQ(bound, 2);  // both entries of the key that stands twice
  CMDUnbind("Nachbarnzähler--");
  EXPECT_EQ(CMDBound(CMDFindKey("Nachbarnzähler--")), nullptr);
  // Indices outside 0..311, on either side, give nullptr instead of reaching into the table.
  EXPECT_EQ(CMDBound(-1), nullptr);
  EXPECT_EQ(CMDBound(312), nullptr);

  // coreBindCommands binds exactly the 18 keys listed below. Comparing whole sets proves that no
  // other key is bound, including the doubled key unbound just above.
  coreBindCommands();
  const char* core[] = {"Neues Bild------", "Öffnen----------", "Öffnen (Dateinam", "Speichern-------",
                        "Kopf speichern--", "Speichern unter ", "SOP Öffnen------", "SOP Speichern---",
                        "SOP Speichern un", "TOP Öffnen------", "TOP Speichern---", "TOP Speichern un",
                        "Schliessen------", "Löschen---------", "Text-Datei bearb", "Beenden---------",
                        "RegisterKopie---", "SetOptGeoTarMod-"};
  std::set<std::string> expected(std::begin(core), std::end(core));
  std::set<std::string> found;
  for (int k = 0; k < static_cast<int>(CMDTableSize); ++k)
    if (CMDBound(k)) found.insert(std::string(CMDTable[k].Key));
  EXPECT_EQ(found, expected);
}

// The core bindings pass the right stores, titles and parameters.
TEST_F(SqueezeTest, CoreBindingsReachTheirProcedures) {
  coreBindCommands();
  // The option texts are set up before the first call because the status line of SetOptGeoTarMod
  // names the option and its chosen value.
  HPInitOptionTexts();

  // The first integer parameter of the call, 2, becomes the value of OPTGeoTarMod.
  SqzCall opt{"SetOptGeoTarMod", "NIL", 2};
  runCall(opt);
  EXPECT_EQ(OPTGeoTarMod, 2);
  EXPECT_TRUE(statusLogHas("Option Zielgeometriewahl eingestellt auf: Zielbild-Koordinatensystem dem "
                           "Sekundäroperand entnehmen"));

  putImage(0, 4.0f);
  // The table passes I1 and I2 to DIPBasCopyStore, so store 0 is copied into store 5. The 4.0
  // pixel reaches store 5, which ends occupied.
  SqzCall copy{"RegisterKopie", "NIL", 0, 5};
  runCall(copy);
  EXPECT_EQ(RMOccupied[5], -1);
  EXPECT_EQ(RMMat[5].at(1, 1, 1), 4.0f);

  // "Öffnen (Dateiname)": S1 is the file; NEW clears the change flags.
  const std::string path = writeFix("a.fix", 3.0f);
  GLBPixelsChanged = 0;
  SqzCall named{"Öffnen (Dateiname)", "NEW"};
  named.s1 = path;
  runCall(named);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], path);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 3.0f);

  // "SOP Öffnen": the dialog title of store 8.
  h->answerOpen(path);
  // The queued answer makes the open dialog return the fixture file without user input. Exactly
  // one dialog is recorded, carrying the title for store 8.
  runCmd("SOP Öffnen", "NIL");
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Fixbild öffnen und in Zweitoperandenregister einlesen");
  EXPECT_EQ(RMOccupied[8], -1);

  // "Neues Bild": I1..I3 size, X1/X2 corner, R1 pixel size, S1/S2 codes handed back.
  CMDExtraPar1 = 100;
  CMDExtraPar2 = 200;
  SqzCall fresh{"Neues Bild", "NEW", 4, 3, 2, 0, 1.0, 5000.0, "mm", "single"};
  runCall(fresh);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 3);
  // The call writes S1 and S2 back into the SqzCall: "mm" returns as "MM" and "single" as "SIN".
  EXPECT_EQ(fresh.s1, "MM");
  EXPECT_EQ(fresh.s2, "SIN");
  EXPECT_EQ(RMFileName[0], "<Neues Bild. Noch keine Datei da.>");
  CMDExtraPar1 = CMDExtraPar2 = 0;
}

}  // namespace
