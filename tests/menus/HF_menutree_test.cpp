// The declared menu tree against an independent transcription of the menu
// description, and the menu bar built from it.
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <map>
#include <set>

#include "HF_menus_fixture.h"

namespace {

// One row of a control array: its Index and its caption as the menu description gives them.
struct Item {
  int index;
  const char* caption;
};
// One control array: its items in menu order. exact: the array's rows are
// exactly these; otherwise the tree may add separators and submenu headers
// of its own choosing between them.
struct Array {
  const char* name;
  bool exact;
  std::vector<Item> items;
};

// Built once on first call and kept for the whole run. Arrays not marked exact list only their
// items; for example, mnuDatei leaves out its separators and its submenu headers, which
// SubmenuHeadersOpenTheirArrays checks instead.
const std::vector<Array>& transcribed() {
  static const std::vector<Array> a = {
      {"mnuHauptmenü", true,
       {{1, "&Datei"}, {101, "&Bildverwaltung"}, {201, "&Arithmetik"}, {401, "&Radiometrie"}, {501, "&Filter"},
        {601, "&Geometrie"}, {631, "Farb&e"}, {651, "&Modell"}, {701, "&Schummerung"}, {801, "Höhen&linien"},
        {851, "Globussegmente"}, {901, "E&xtras"}, {991, "&Hilfe"}}},
      // ---- File menu
      {"mnuDatei", false,
       {{1, "&Neu"}, {2, "&Öffnen"}, {3, "&Speichern"}, {4, "Speichern &unter"}, {5, "S&chließen"},
        {8, "Bilddatei&kopf speichern"}, {9, "Bilddatei &löschen"}, {11, "Schreibschutz &Aus"},
        {12, "Schreibschutz &Ein"}, {41, "Bmp importieren"}, {42, "Bmp exportieren"}, {43, "Tif importieren"},
        {44, "Tif exportieren"}, {47, "Raw importieren"}, {48, "Raw exportieren"}, {58, "Liste XYZ exportieren"},
        {86, "Flt (GridFloat) importieren"}, {88, "Flt (GridFloat) exportieren"}, {96, "Arc Ascii Grid importieren"},
        {98, "Arc Ascii Grid exportieren"}, {108, "Stl exportieren"}, {271, "&Drucken"}, {281, "&Optionen"}}},
      {"mnuNeu", true,
       {{1, "Neues Pixelbild in Einheitspixeln"}, {2, "Neues Papierblatt in cm"}, {3, "Neues Kartenblatt in km"},
        {4, "Neue Kartenebene in m"}, {5, "Neue Erdkarte (Plattkarte) im Grad"}, {6, "Neues Höhenmodell im Grad"}}},
      {"mnuDateiname", true, {{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}}},
      {"mnuDTEDDatei", true,
       {{11, "SRTM DTED Level 1 Import (Einzeldatei)"}, {13, "SRTM DTED Level 1 Import (gekachelt)"},
        {21, "SRTM DTED Level 2 Import (Einzeldatei)"}, {23, "SRTM DTED Level 2 Import (gekachelt)"}}},
      {"mnuLstImport", false,
       {{11, "Liste XYZ importieren (direkt)"}, {21, "Liste XYZ importieren (speichergepuffert)"},
        {31, "Liste XYZ importieren (dateigepuffert)"}, {41, "Präzision (Nachkommastellen) einstellen"}}},
      {"mnuHgtBilDatei", false,
       {{1, "Globale Hgt- und Bil-Einstellungen"}, {3, "Hgt importieren (Einzeldatei)"},
        {5, "Hgt importieren (gekachelt)"}, {7, "Hgt exportieren"}, {23, "Bil importieren (Einzeldatei)"},
        {25, "Bil importieren (gekachelt)"}, {27, "Bil exportieren"}}},
      {"mnuWeitereDatei", false, {{31, "Tet importieren"}, {33, "Tet exportieren"}, {41, "Dem importieren"}}},
      {"mnuImportExportService", false, {{22, "&Texteditor"}, {62, "Liste XYZ Cr in CrLf konvertieren"}}},
      {"mnuMSBLSB", true,
       {{2, "2-byteweise"}, {4, "4-byteweise (Single)"}, {8, "8-byteweise (Double)"}, {16, "16-byteweise"},
        {32, "32-byteweise"}}},
      // ---- image management
      {"mnuBIldverwaltung", true,
       {{11, "&Rückgängig"}, {19, "Rückgängig-&Voranmeldung"}, {29, "-"}, {30, "&Ausschneiden"}, {31, "&Kopieren"},
        {32, "&Einfügen"}, {39, "-"}, {41, "&Dump"}, {43, "Dump/&Edit"}, {47, "-"}, {48, "Bild&matrixgröße ändern"},
        {51, "Bildauflösung umstellen"}, {52, "Pixelverortung umsampeln"}, {59, "-"}, {61, "Schwarz- und Weiß&pegel"},
        {67, "-"}, {71, "&Sekundäroperand"}, {73, "&Tertiäroperand"}, {79, "-"}, {81, "&Bildhauptparameter"},
        {83, "&Geometrieparameter"}, {85, "&Radiometrieparameter"}, {87, "&Aux-Parameter"},
        {89, "&Kommentarparameter"}}},
      {"mnuRückgängigvormerkung", true,
       {{1, "Rückgaengig einmal &vormerken"}, {3, "Rückga&engig dauernd vormerken"}, {5, "Rückg&aengig zurücksetzen"}}},
      {"mnuBildmatrixgröße", true,
       {{1, "nach Bildkoordinaten (Bildgröße und Position)"}, {2, "nach Bildkoordinaten (2 Positionen)"},
        {3, "nach Bildkoordinaten (Bildgröße und Verschiebung)"}, {4, "nach Bildkoordinaten (2 Verschiebungen)"},
        {9, "-"}, {11, "nach Geokoordinaten (Bildgröße und Position)"}, {12, "nach Geokoordinaten (2 Positionen)"},
        {13, "nach Geokoordinaten (Bildgröße und Verschiebung)"}, {14, "nach Geokoordinaten (2 Verschiebungen)"},
        {29, "-"}, {31, "nach 2 Passpunkten"}}},
      {"mnuPixelverortung", true,
       {{41, "Pixelzentren auf Pixelschnittpunkte (+½)"}, {42, "Pixelschnittpunkte auf Pixelzentren (\u2013½)"}}},
      {"mnuSchwarzWeissPegel", true,
       {{1, "&Druckfarbnorm einstellen"}, {2, "&Lichtstärkenorm einstellen"}, {3, "&Gouachefarbnorm einstellen"},
        {4, "&Lichtschattennorm einstellen"}, {9, "-"}, {11, "Auf Minimum und Ma&ximum setzen"},
        {13, "Auf 1- und 99-%-Niveau setzen"}, {15, "Auf 5- und 95-%-Niveau setzen "}}},
      {"mnuSOP", true,
       {{1, "Aus Akkumulator &laden"}, {3, "Aus &Datei laden"}, {5, "Aus &Bmp importieren"},
        {7, "Aus &Tiff importieren"}, {9, "In Akkumulator &zurückspeichern"}, {10, "-"},
        {11, "zum Observieren der Akkumulator-Steuerdaten einsetzen"},
        {13, "zum Kompromittieren der Akkumulator-Steuerdaten benutzen"}, {14, "-"}, {15, "&Freigeben"}}},
      {"mnuTOP", true,
       {{1, "Aus Akkumulator &laden"}, {3, "Aus &Datei laden"}, {5, "Aus &Bmp importieren"},
        {7, "Aus &Tiff importieren"}, {9, "In Akkumulator &zurückspeichern"}, {10, "-"},
        {11, "zum Observieren der Akkumulator-Steuerdaten einsetzen"},
        {13, "zum Kompromittieren der Akkumulator-Steuerdaten benutzen"}, {14, "-"}, {15, "&Freigeben"}}},
      // ---- radiometry array
      {"mnuRadNormieren", true,
       {{1, "In Druckfarbnorm transformieren"}, {2, "In Lichtintensitätsnorm transformieren"},
        {3, "In Gouachenorm transformieren"}, {4, "In Lichtschattennorm transformieren"}}},
      // ---- globe gores
      {"mnuGlobus", true,
       {{10, "Einstellungen"}, {20, "Einstellungen laden"}, {30, "Einstellungen speichern"}, {90, "-"},
        {110, "Erdkarte öffnen"}, {112, "Erdkarte importieren"}, {189, "-"},
        {190, "Globussegmente (Testprojektion in 10%)"}, {210, "Globussegmente projizieren"}, {215, "-"},
        {300, "Große Globen"}, {900, "-"}, {996, "Kurzinformation"}}},
      {"mnuGlobusLoad", true, {{10, "Erdkarte aus Bmp laden"}, {20, "Erdkarte aus Tiff laden"}}},
      {"mnuGlobusBig", true,
       {{117, "Erdkarte importieren"}, {120, "Erdkarte auf 10 % verkleinern"}, {190, "-"},
        {210, "Generatordatei erzeugen"}, {290, "-"}, {310, "Erdkarte in Sektoren zerlegen"},
        {410, "Einzelsektor projizieren"}, {420, "Alle Sektoren projizieren"}, {507, "Einzelsektor exportieren"},
        {517, "Alle Sektoren exportieren"}, {590, "-"}, {610, "Sektorieren, Projizieren, Exportieren ..."}}},
      {"mnuGlobusBigImport", true, {{10, "Aus Bmp importieren"}, {20, "Aus Tiff importieren"}}},
      {"mnuGlobusBigExport", true, {{10, "In Bmp exportieren"}, {20, "In Tiff exportieren"}}},
      {"mnuGlobusBigCompleteExport", true, {{10, "In Bmp exportieren"}, {20, "In Tiff exportieren"}}},
      {"mnuGlobusBigBatch", true, {{10, "In Bmp"}, {20, "In Tiff"}}},
      // ---- extras
      {"mnuExtras", true,
       {{10, "&Registerschalttafel"}, {18, "Register &kopieren"}, {20, "Register &tauschen"}, {23, "-"},
        {25, "Druckfarbnorm und Georeset"}, {29, "-"}, {30, "&Außenrandergänzung"}, {62, "Rie&senbilder"},
        {63, "-"}, {64, "Fix-Parser"}, {65, "Bmp-Parser"}, {66, "Tiff-Parser"}, {67, "Dem-Parser"}, {69, "-"},
        {77, "Bytes tauschen (0 ... 65535)"}, {78, "Bytes tauschen (-32768 ... 32767)"}, {79, "-"},
        {80, "&Zeichenwerkzeuge"}, {81, "Netz zeichnen"}, {83, "&VPA-Vektorplot"}, {84, "&SVG-Signaturgenerator"},
        {85, "&RT-Debugger"}, {86, "-"}, {87, "Batchbetrieb"}, {89, "-"}, {180, "Kundenspezifische Funktionen"},
        {198, "-"}, {200, "&Test"}}},
      {"mnuAussenrandergänzung", true,
       {{11, "&Schwarz"}, {12, "&Grau "}, {13, "&Weiß "}, {14, "Vollton (255,0)"}, {15, "Halbton (127,5)"},
        {16, "Nullton (0,0)"}, {17, "Gegenhalbton (-127,5)"}, {18, "&Leer (-9999,0)"}, {20, "Linear &Fortsetzen"},
        {30, "&Spiegeln"}, {40, "E&xtrapolieren"}}},
      {"mnuRiesenbild", true,
       {{17, "Riesenbild aus Bmp importieren (nativ)"}, {18, "Riesenbild aus Bmp importieren (in Druckfarbnorm)"},
        {19, "Riesenbild in Bmp exportieren"}, {25, "Riesenbild aus Tiff importieren (nativ)"},
        {26, "Riesenbild aus Tiff importieren (in Druckfarbnorm)"}, {27, "Riesenbild in Tiff exportieren"},
        {29, "-"}, {31, "Riesenbild verkleinert anzeigen"}, {39, "-"}, {41, "Riesenbild kacheln"},
        {43, "Riesenbild aufbauen"}, {51, "Riesenbild verkleinern"}, {53, "Riesenbild vergrößern"},
        {61, "Riesenbild bandseparieren"}, {62, "Riesenbild bandkombinieren"},
        {65, "Weitere Riesenbild-Zerlegungen"}, {66, "-"}, {67, "Riesenbildgröße ändern"},
        {71, "Riesenbild-Außenrandergänzung"}, {80, "-"}, {81, "Riesenbild observieren"},
        {82, "Riesenbild kompromittieren"}, {84, "-"}, {86, "Riesenbilder verknüpfen"},
        {91, "Riesenbild konvertieren"}}},
      {"mnuRiesenbildS", true,
       {{163, "Riesenbild bytefraktionieren"}, {164, "Riesenbild bytesynthetisieren"},
        {172, "Riesenbild mit Überlappung kacheln"}, {173, "Riesenbild mit Überlappung aufbauen"},
        {176, "Riesenbild sektorieren"}, {177, "Riesenbild desektorieren"}}},
      {"mnuRiesenbildAussenrand", true,
       {{11, "Schwarz"}, {12, "Grau"}, {13, "Weiß"}, {14, "Vollton (255,0)"}, {15, "Halbton (127,5)"},
        {16, "Nullton (0,0)"}, {17, "Gegenhalbton (-127,5)"}, {18, "Leer (-9999,0)"}, {20, "Linear &Fortsetzen"},
        {30, "&Spiegeln"}, {40, "E&xtrapolieren"}}},
      {"mnuRiesenbildA", true,
       {{11, "Addition"}, {12, "Subtraktion"}, {13, "Multiplikation"}, {14, "Division"}, {19, "-"},
        {21, "Bild-Und"}, {22, "Bild-Oder"}, {31, "Bildmaximum"}, {32, "Bildminimum"}, {39, "-"},
        {41, "Mittelnde Addition"}}},
      {"mnuFixParser", true, {{HFMenuNoIndex, "Parsen"}}},
      {"mnuBmpParser", true, {{10, "Parsen"}}},
      {"mnuTiffParser", true,
       {{10, "Parsen"}, {20, "Parsen und faksimilieren"}, {30, "Faksimile anzeigen"}, {40, "Faksimile löschen"}}},
      {"mnuDemParser", true, {{10, "Parsen"}}},
      {"mnuNet", true,
       {{10, "&Netz direkt plotten (einfach)"}, {20, "Netzgenerierung (fortgeschritten)"},
        {30, "Hilfe zur Netzgenerierung"}}},
      {"mnuVektorplot", true,
       {{18, "VPA-&Einzelbefehl plotten"}, {20, "VPA-Datei &plotten"}, {30, "VPA-Dokumentation"}}},
      {"mnuSVG", true,
       {{10, "SVG-Signatur erstellen"}, {15, "SVG-Signatur mit Skelett erstellen"},
        {20, "SVG-Signatur mit Protokoll erstellen"}, {25, "SVG-Dateinamenpräfix setzen"},
        {28, "Skelettfarbe wählen"}, {29, "-"}, {30, "&SVG-Dokumentation"}}},
      {"mnuBatch", true, {{1, "Topojob (Test)"}, {2, "Topojob (Produktion)"}}},
      {"mnuExtras2", true,
       {{110, "Alphabild"}, {180, "Lineare Algebra"}, {186, "CCT (Cubic Coefficients Table)"},
        {190, "Htx-Datei kompilieren"}, {200, "Indexlisten"}}},
      {"mnuAlpha", true, {{110, "Alphabild separieren"}, {112, "Alphabild validieren"}, {998, "Alphabild: Kurzinfo"}}},
      {"mnuLineareAlgebra", true,
       {{10, "Matrix&addition"}, {20, "Matrix&multiplikation"}, {30, "Matrixinver&sion"}, {40, "Matrix&dump"},
        {48, "-"}, {50, "Bildspeicher in &Matrixdatei schreiben"}, {60, "Matrixdatei in &Bildspeicher schreiben"},
        {64, "-"}, {66, "Vierbandbild als 2x2-Matrix invertieren"}, {400, "-"}, {998, "Lineare Algebra: Hilfe"}}},
      {"mnuCCT", true,
       {{70, "CCT-Tabelle generieren"}, {80, "CCT-Tabelle laden"}, {90, "CCT-Tabelle entladen"},
        {998, "CCT: Kurzinfo"}}},
      {"mnuIndexListen", true,
       {{10, "Geographisch in 3-D-XYZ"}, {20, "In VPA konvertieren"}, {130, "RTA Uni engine"},
        {998, "Indexlisten: Kurzinfo"}}},
      {"mnuTest", true,
       {{11, "Aktueller Test"}, {21, "Eine Frage"}, {31, "Abbruchsignal ausschalten"},
        {41, "Prozessflag zurücksetzen"}, {42, "Prozessflag setzen"}, {45, "-"}, {46, "Fouriertransformation"},
        {47, "Inverse Fouriertransformation"}, {48, "Komplexe Zahlen"}, {49, "-"},
        {51, "Testdemo Kubisch-gleichabständige Interpolation"}, {61, "Testdemo Allgemeine Kubische Polynome"},
        {71, "Testdemo Bézierkurven und Ellipsenbögen"}, {73, "-"}, {75, "Test Elliptisches Integral"},
        {76, "RTA-Datei in Basic-Stringdefinition umwandeln"}, {77, "Test 77"}, {79, "Test 79"}, {80, "-"},
        {81, "Initialisierung"}, {91, "Testgenerierung ein"}, {101, "Laufgenerierung ein"}, {111, "Unterbrechen"}}},
      {"mnuKomplex", true,
       {{21, "komplexe Addition"}, {22, "komplexe Subtraktion"}, {23, "komplexe Multiplikation"},
        {24, "komplexe Division"}, {29, "-"}, {51, "Imaginärband ergänzen/löschen"}, {99, "Testinformation"}}},
      {"mnuHilfe", true,
       {{710, "&Quorel-Hilfe"}, {715, "-"}, {720, "&Fixlib-Dokumentation"}, {730, "&Matlib-Dokumentation"},
        {740, "&VPA-Dokumentation"}, {750, "&SVG-Dokumentation"}, {760, "&RTA-Dokumentation"}, {855, "-"},
        {860, "&Aktuelle Information"}, {865, "-"}, {870, "&Generierungsinformation"}}},
      // ---- popups
      {"mnuPasspunkte2", true,
       {{40, "Neuen Passpunkt hinzufügen"}, {60, "Letzten Passpunkt löschen"}, {80, "Passpunktsatz speichern"},
        {100, "Passpunktsatz laden"}, {110, "Alle Passpunkte einbrennen"}, {120, "Alle Passpunkte löschen"},
        {139, "-"}, {140, "Passpunkte in Basispunkte kopieren"}, {145, "Passpunkte mit Basispunkten tauschen"},
        {150, "Basispunkte in Passpunkte zurückkopieren"}, {152, "-"}, {160, "Basispunkte speichern"},
        {180, "Basispunkte laden"}, {200, "Alle Basispunkte löschen"}, {239, "-"},
        {240, "Gesamten Passpunktsatz löschen"}, {499, "-"}, {520, "Passpunktdialog beenden"}}},
      {"mnuRegister", true,
       {{11, "&Anzeigen"}, {19, "-"}, {21, "Menübefehle aktivieren"}, {22, "Menübefehle deaktivieren"}, {29, "-"},
        {41, "In Akkumulator schreiben"}, {42, "In Sekundäroperand schreiben"}, {43, "In Tertiäroperand schreiben"},
        {49, "Mit Akkumulator tauschen"}, {51, "Freigeben"}, {59, "-"}, {61, "Direkt"}}},
  };
  return a;
}

// The menus of single controls: control name and caption in menu order;
// "-" is a separator, whatever its control.
struct Single {
  // The name is empty for a separator, matching how SingleControlMenusMatchTheTranscription prints
  // separator rows.
  const char* name;
  const char* caption;
};
// Keyed by the Index of the top menu row (201 or 401) whose direct children are listed.
// mnuRadNormieren appears four times because its rows form an array inside a menu of single
// controls.
const std::map<int, std::vector<Single>>& singleMenus() {
  static const std::map<int, std::vector<Single>> m = {
      {201,
       {{"mnuBildAdd", "&Addition eines Bildes"}, {"mnuBildSub", "&Subtraktion eines Bildes"},
        {"mnuBildmul", "&Multiplikation mit einem Bild"}, {"mnuBilddiv", "&Division durch ein Bild"}, {"", "-"},
        {"mnuBildIntDiv", "Bild&integerdivision"}, {"mnuBildMod", "Bild-Modu&lo"},
        {"mnuBildGeoAdd", "Bildaddition, &geometrisch"}, {"mnuBildArctanQ", "Bildarkus&tangensquotient"},
        {"mnuBildAnd", "Bild-&Und"}, {"mnuBildOr", "Bild-&Oder"}, {"mnuBildmaximum", "Bildma&ximum"},
        {"mnuBildminimum", "Bildmi&nimum"}, {"", "-"}, {"mnuAriMAdd", "&Mittelnde Addition (lückensensitiv)"},
        {"mnuAriGAdd2", "Ge&wichtete Addition"}, {"", "-"}, {"mnuAriEinkopieren", "Vordergrund einkopieren"},
        {"mnuAriFreistellenCol", "Farbdecker freistellen"}, {"mnuAriFreistellenBin", "Schwarzdecker freistellen"},
        {"mnuAriFreistellenPro", "Intelligent freistellen"}, {"mnuAriUnterlegen", "Hintergrund unterlegen"},
        {"", "-"}, {"mnuAGADOperator", "AGAD-&Operator"}}},
      {401,
       {{"mnuConPlus", "&Addition einer Konstanten"}, {"mnuConMinus", "&Subtraktion einer Konstanten"},
        {"mnuConMal", "&Multiplikation mit einer Konstanten"}, {"mnuConDurch", "&Division durch eine Konstante"},
        {"", "-"}, {"mnuBildLöschen", "Bild löschen"}, {"mnuBildKonstantFüllen", "Bild mit Konstanter fü&llen"},
        {"mnuNegativ", "&Negativbild"}, {"mnuInvertieren", "&Vorzeichenumkehr"}, {"", "-"},
        {"mnuRadNormieren", "In Druckfarbnorm transformieren"},
        {"mnuRadNormieren", "In Lichtintensitätsnorm transformieren"},
        {"mnuRadNormieren", "In Gouachenorm transformieren"},
        {"mnuRadNormieren", "In Lichtschattennorm transformieren"}, {"", "-"}, {"mnuHelligkeit", "&Helligkeit"},
        {"mnuKontrast", "&Kontrast"}, {"mnuGamma", "&Gammatransformation"},
        {"mnuGrauwertExpo3", "Dreipunkt-E&xponentialtransformation"}, {"", "-"},
        {"mnuConQuadrieren", "&Quadrieren"}, {"mnuConSqr", "Quadrat&wurzel"},
        {"mnuConSignedSqr", "Vorzeichenerhaltende Wu&rzel"}, {"mnuConSignedQuadrieren", "Vorzeichenerhaltend Q&uadrieren"},
        {"", "-"}, {"mnuGrauwertersetzung", "&Grauwerte ersetzen"},
        {"mnuGrauwerteLinearTransformieren", "Grauwerte &linear transformieren"},
        {"mnuGrauwertbereichBeschneiden", "Grauwertbereich &beschneiden"}, {"mnuRTARadioEngine", "RTA Radio engine"},
        {"", "-"}, {"mnuStatistikSh", "Bildstatistik"},
        {"mnuBildstatistikGr", "Bildstatisti&k und Histogramm (grob)"},
        {"mnuBildstatistikEx", "Bild&statistik und Histogramm (exakt)"}}},
  };
  return m;
}

// Which array each submenu header opens: (header control, header Index) ->
// the array of the rows beneath it.
const std::vector<std::tuple<const char*, int, const char*>>& submenus() {
  // For each entry, the header row must be a submenu and every row one level below it must carry
  // the named array. The File menu's own submenus are listed separately in
  // SubmenuHeadersOpenTheirArrays, together with their captions.
  static const std::vector<std::tuple<const char*, int, const char*>> s = {
      {"mnuDatei", 1, "mnuNeu"},
      {"mnuBIldverwaltung", 19, "mnuRückgängigvormerkung"},
      {"mnuBIldverwaltung", 48, "mnuBildmatrixgröße"},
      {"mnuBIldverwaltung", 52, "mnuPixelverortung"},
      {"mnuBIldverwaltung", 61, "mnuSchwarzWeissPegel"},
      {"mnuBIldverwaltung", 71, "mnuSOP"},
      {"mnuBIldverwaltung", 73, "mnuTOP"},
      {"mnuGlobus", 112, "mnuGlobusLoad"},
      {"mnuGlobus", 300, "mnuGlobusBig"},
      {"mnuGlobusBig", 117, "mnuGlobusBigImport"},
      {"mnuGlobusBig", 507, "mnuGlobusBigExport"},
      {"mnuGlobusBig", 517, "mnuGlobusBigCompleteExport"},
      {"mnuGlobusBig", 610, "mnuGlobusBigBatch"},
      {"mnuExtras", 30, "mnuAussenrandergänzung"},
      {"mnuExtras", 62, "mnuRiesenbild"},
      {"mnuRiesenbild", 65, "mnuRiesenbildS"},
      {"mnuRiesenbild", 71, "mnuRiesenbildAussenrand"},
      {"mnuRiesenbild", 86, "mnuRiesenbildA"},
      {"mnuExtras", 64, "mnuFixParser"},
      {"mnuExtras", 65, "mnuBmpParser"},
      {"mnuExtras", 66, "mnuTiffParser"},
      {"mnuExtras", 67, "mnuDemParser"},
      {"mnuExtras", 81, "mnuNet"},
      {"mnuExtras", 83, "mnuVektorplot"},
      {"mnuExtras", 84, "mnuSVG"},
      {"mnuExtras", 87, "mnuBatch"},
      {"mnuExtras", 180, "mnuExtras2"},
      {"mnuExtras2", 110, "mnuAlpha"},
      {"mnuExtras2", 180, "mnuLineareAlgebra"},
      {"mnuExtras2", 186, "mnuCCT"},
      {"mnuExtras2", 200, "mnuIndexListen"},
      {"mnuExtras", 200, "mnuTest"},
      {"mnuTest", 48, "mnuKomplex"},
      {"mnuRegister", 61, "mnuRegisterU"},
      {"mnuHauptmenü", 991, "mnuHilfe"},
      {"mnuHauptmenü", 851, "mnuGlobus"},
      {"mnuHauptmenü", 901, "mnuExtras"},
      {"mnuHauptmenü", 101, "mnuBIldverwaltung"},
  };
  return s;
}

// Collects the rows of one name in tree order, so the result keeps the menu order the comparison
// needs. It is empty when no row has the name.
std::vector<Item> declaredArray(std::string_view name) {
  std::vector<Item> out;
  for (const HFMenuRow& r : HFMenuTree())
    if (name == r.name) out.push_back({r.index, r.caption});
  return out;
}

// One line per item, for example 701 "&Schummerung", so a failing EXPECT_EQ prints a readable
// listing that can be compared line by line.
std::string show(const std::vector<Item>& v) {
  std::string s;
  for (const Item& i : v) s += std::to_string(i.index) + " \"" + i.caption + "\"\n";
  return s;
}

// The rows beneath a given row, one level deeper (its submenu), as indices.
std::vector<size_t> childrenOf(size_t row) {
  const auto tree = HFMenuTree();
  std::vector<size_t> out;
  for (size_t k = row + 1; k < tree.size() && tree[k].level > tree[row].level; ++k)
    if (tree[k].level == tree[row].level + 1) out.push_back(k);
  return out;
}

// Returns the first row matching both name and Index.
size_t rowOf(std::string_view name, int index) {
  const auto tree = HFMenuTree();
  for (size_t k = 0; k < tree.size(); ++k)
    if (name == tree[k].name && tree[k].index == index) return k;
  // A miss records a failure and returns row 0, so the caller goes on with a wrong row instead of
  // indexing out of range.
  ADD_FAILURE() << "no row " << name << " " << index;
  return 0;
}

}  // namespace

TEST(MenuTreeTable, ArraysMatchTheTranscription) {
  for (const Array& a : transcribed()) {
    SCOPED_TRACE(a.name);
    std::vector<Item> declared = declaredArray(a.name);
    // For a non-exact array, declared rows named in the transcription are kept in order, and any
    // other declared row must be a separator or a submenu header.
    if (!a.exact) {
      // Keep the described items; what the tree adds must be a separator or
      // a submenu header.
      std::set<int> described;
      for (const Item& i : a.items) described.insert(i.index);
      std::vector<Item> kept;
      for (const Item& i : declared) {
        if (described.count(i.index)) {
          kept.push_back(i);
          continue;
        }
        // Item carries no flags, so the row is looked up again to read them.
        const HFMenuRow& r = HFMenuTree()[rowOf(a.name, i.index)];
        EXPECT_TRUE(r.separator() || r.submenu()) << "extra item " << i.index << " " << i.caption;
      }
      declared = kept;
    }
    // Compared as text, so order, Indices and captions must all match.
    EXPECT_EQ(show(declared), show(a.items));
  }
}

// Under the arithmetic and radiometry menus each row is a single control, so names are compared
// instead of Indices.
TEST(MenuTreeTable, SingleControlMenusMatchTheTranscription) {
  const auto tree = HFMenuTree();
  for (const auto& [top, items] : singleMenus()) {
    SCOPED_TRACE(top);
    std::string declared, expected;
    // Only the direct children of the top row are compared; nested submenus are checked elsewhere.
    for (size_t k : childrenOf(rowOf("mnuHauptmenü", top))) {
      const HFMenuRow& r = tree[k];
      // Separators print with an empty name, matching the "" names in singleMenus.
      declared += std::string(r.separator() ? "" : r.name) + " \"" + r.caption + "\"\n";
      if (!r.separator()) {
        // A non-separator row has no Index exactly when it is not a mnuRadNormieren row; those
        // rows keep their Index.
        EXPECT_EQ(r.index == HFMenuNoIndex, std::string_view(r.name) != "mnuRadNormieren");
      }
    }
    for (const Single& s : items) expected += std::string(s.name) + " \"" + s.caption + "\"\n";
    EXPECT_EQ(declared, expected);
  }
}

TEST(MenuTreeTable, SubmenuHeadersOpenTheirArrays) {
  const auto tree = HFMenuTree();
  for (const auto& [header, index, array] : submenus()) {
    SCOPED_TRACE(std::string(header) + " " + std::to_string(index));
    const size_t row = rowOf(header, index);
    // The header row itself must be flagged as opening a submenu.
    EXPECT_TRUE(tree[row].submenu());
    for (size_t k : childrenOf(row)) {
      const HFMenuRow& r = tree[k];
      // Inside a submenu only its own array, its single control, or a
      // separator or header of the same array.
      EXPECT_TRUE(std::string_view(r.name) == array) << r.name << " " << r.index;
    }
  }
  // The File menu's own submenus, with the captions the File menu gives them.
  struct FileSub {
    const char* header;
    int index;
    const char* caption;
    const char* array;
  };
  // These are kept out of submenus() because their captions are checked too. mnuMSBLSB sits one
  // level further down, under import service row 72.
  for (const FileSub& f : {FileSub{"mnuDatei", 51, "Liste XYZ importieren", "mnuLstImport"},
                           FileSub{"mnuDatei", 61, "Hgt- und Bil-Dateien", "mnuHgtBilDatei"},
                           FileSub{"mnuDatei", 71, "SRTM DTED-Dateien", "mnuDTEDDatei"},
                           FileSub{"mnuDatei", 111, "Weitere Formate", "mnuWeitereDatei"},
                           FileSub{"mnuDatei", 121, "Import-Service", "mnuImportExportService"},
                           FileSub{"mnuImportExportService", 72, "Datei von MSB zu LSB First konvertieren",
                                   "mnuMSBLSB"}}) {
    const size_t row = rowOf(f.header, f.index);
    EXPECT_STREQ(tree[row].caption, f.caption);
    EXPECT_TRUE(tree[row].submenu());
    // Every row under each of these headers carries the array name.
    for (size_t k : childrenOf(row)) EXPECT_STREQ(tree[k].name, f.array);
  }
  // The exit item is a single control, so it is looked up with HFMenuNoIndex.
  EXPECT_STREQ(tree[rowOf("mnuDateiExit", HFMenuNoIndex)].caption, "&Beenden");
}

TEST(MenuTreeTable, TopMenusPopupsAndInitialState) {
  const auto tree = HFMenuTree();
  std::vector<std::string> tops;
  // The top-level rows are the 13 main menu titles followed by the two context popups, whose rows
  // are hidden and carry Index -1.
  for (const HFMenuRow& r : tree)
    if (r.level == 0) tops.push_back(std::string(r.name) + ":" + std::to_string(r.index) + (r.visible() ? "" : " hidden"));
  EXPECT_EQ(tops, (std::vector<std::string>{"mnuHauptmenü:1", "mnuHauptmenü:101", "mnuHauptmenü:201",
                                            "mnuHauptmenü:401", "mnuHauptmenü:501", "mnuHauptmenü:601",
                                            "mnuHauptmenü:631", "mnuHauptmenü:651", "mnuHauptmenü:701",
                                            "mnuHauptmenü:801", "mnuHauptmenü:851", "mnuHauptmenü:901",
                                            "mnuHauptmenü:991", "mnuPasspunktPopup:-1 hidden",
                                            "mnuRegisterHaupt:-1 hidden"}));
  EXPECT_STREQ(tree[rowOf("mnuPasspunktPopup", HFMenuNoIndex)].caption, "PopupMenü Passpunkteingabe");
  EXPECT_STREQ(tree[rowOf("mnuRegisterHaupt", HFMenuNoIndex)].caption, "PopupMenü Registerschalter");

  std::set<std::string> disabled;
  // Collects every disabled row, and requires every row below the top level to start visible, so
  // only top-level rows may be hidden.
  for (const HFMenuRow& r : tree) {
    if (!r.enabled()) disabled.insert(std::string(r.name) + ":" + std::to_string(r.index));
    if (r.level > 0) {
      EXPECT_TRUE(r.visible()) << r.name << " " << r.index;
    }
  }
  // Exactly these seven rows start disabled. Any other disabled row, or any of these enabled,
  // fails.
  EXPECT_EQ(disabled, (std::set<std::string>{"mnuDTEDDatei:21", "mnuBIldverwaltung:30", "mnuBIldverwaltung:32",
                                             "mnuGaussLueckensensitiv:33", "mnuFarbe:122", "mnuFarbe:133",
                                             "mnuFarbe:144"}));

  // The direct register items: 100 + n writes to store n; the captions of
  // stores 28 and 29 end in a blank.
  std::vector<Item> direct = declaredArray("mnuRegisterU");
  // ASSERT keeps the loop below from indexing past a shorter list.
  ASSERT_EQ(direct.size(), 32u);
  for (int n = 0; n < 32; ++n) {
    char caption[32];
    // %02d pads to two digits: n = 5 gives "In RM05: schreiben", and n = 28 gives "In RM28:
    // schreiben " with the trailing blank. 32 bytes hold either caption.
    std::snprintf(caption, sizeof caption, n == 28 || n == 29 ? "In RM%02d: schreiben " : "In RM%02d: schreiben", n);
    EXPECT_EQ(direct[static_cast<size_t>(n)].index, 100 + n);
    EXPECT_STREQ(direct[static_cast<size_t>(n)].caption, caption);
  }
  // One control per (name, Index), and a control is either an array or single.
  std::set<std::pair<std::string, int>> seen;
  std::map<std::string, bool> isArray;
  for (const HFMenuRow& r : tree) {
    // insert returns false for a (name, Index) pair already seen, which flags a duplicate row.
    EXPECT_TRUE(seen.insert({r.name, r.index}).second) << r.name << " " << r.index;
    // A row belongs to an array exactly when its Index is set.
    const bool arr = r.index != HFMenuNoIndex;
    // emplace records the kind on a name's first row and otherwise returns the earlier entry. A
    // name used both with and without HFMenuNoIndex therefore fails on its later row.
    auto [it, fresh] = isArray.emplace(r.name, arr);
    EXPECT_EQ(it->second, arr) << r.name;
  }
  // mnuDateiExit is a single control.
  EXPECT_EQ(tree[rowOf("mnuDateiExit", HFMenuNoIndex)].index, HFMenuNoIndex);
}

// ---- the built menu bar --------------------------------------------------------------------------

class MenuBarTest : public MenuTest {};

namespace {
// Walks a built menu the way the table lists it: (level, name, Index,
// caption, flags) for every action.
void walk(QMenu* m, int level, std::vector<std::string>& out) {
  for (QAction* a : m->actions()) {
    const QVariant ix = a->property("Index");
    std::string line = std::to_string(level) + " " + a->objectName().toStdString() + " " +
                       std::to_string(ix.isValid() ? ix.toInt() : HFMenuNoIndex) + " \"" +
                       (a->isSeparator() ? std::string("-") : a->text().toStdString()) + "\"" +
                       (a->menu() ? " sub" : "") + (a->isEnabled() ? "" : " off") + (a->isVisible() ? "" : " hidden");
    out.push_back(line);
    if (a->menu()) walk(a->menu(), level + 1, out);
  }
}
}  // namespace

TEST_F(MenuBarTest, BuiltBarFollowsTheTable) {
  std::vector<std::string> built, declared;
  // Top actions are formatted here rather than in walk because each always opens a menu; walk then
  // starts one level down. The Index falls back to -1 when an action has none.
  for (QAction* top : w->menuBar()->actions()) {
    built.push_back(std::string("0 ") + top->objectName().toStdString() + " " +
                    std::to_string(top->property("Index").isValid() ? top->property("Index").toInt() : -1) + " \"" +
                    top->text().toStdString() + "\" sub" + (top->isVisible() ? "" : " hidden"));
    walk(top->menu(), 1, built);
  }
  // The same format built from the tree, so equal lists mean the same order, names, Indices,
  // captions and flags.
  for (const HFMenuRow& r : HFMenuTree())
    declared.push_back(std::to_string(r.level) + " " + r.name + " " + std::to_string(r.index) + " \"" + r.caption +
                       "\"" + (r.submenu() ? " sub" : "") + (r.enabled() ? "" : " off") +
                       (r.visible() ? "" : " hidden"));
  EXPECT_EQ(built, declared);
  // The popups are found by name and hold their items.
  ASSERT_NE(HFMenuPopup(*w, "mnuRegisterHaupt"), nullptr);
  // The register popup holds 12 actions, as many as mnuRegister's transcribed rows.
  EXPECT_EQ(HFMenuPopup(*w, "mnuRegisterHaupt")->actions().size(), 12);
  ASSERT_NE(HFMenuPopup(*w, "mnuPasspunktPopup"), nullptr);
  // The direct register submenu is found by its header's name and Index and holds all 32 store
  // items.
  ASSERT_NE(HFMenuPopup(*w, "mnuRegister", 61), nullptr);
  EXPECT_EQ(HFMenuPopup(*w, "mnuRegister", 61)->actions().size(), 32);
}

TEST_F(MenuBarTest, RunTimeCaptionsAndEnabledState) {
  HFMenuSetCaption(*w, "mnuDateiname", 3, "&3 /tmp/bild.fix");
  // The new caption shows on the built action, not only in a stored copy.
  EXPECT_EQ(item("mnuDateiname", 3)->text().toStdString(), "&3 /tmp/bild.fix");
  // Enabling is toggled on a single action both ways, so a stale state in either direction would
  // fail.
  HFMenuSetEnabled(*w, "mnuRegister", 41, false);
  EXPECT_FALSE(item("mnuRegister", 41)->isEnabled());
  HFMenuSetEnabled(*w, "mnuRegister", 41, true);
  EXPECT_TRUE(item("mnuRegister", 41)->isEnabled());
  HFMenuSetCaption(*w, "mnuGibtEsNicht", 1, "x");  // ignored
  // Building again (a new window) starts from the tree, without duplicates.
  HFBuildMenus(*w);
  EXPECT_EQ(item("mnuDateiname", 3)->text().toStdString(), "");
  EXPECT_EQ(w->findChildren<QAction*>(QStringLiteral("mnuDateiExit")).size(), 1);
}

TEST_F(MenuBarTest, AccessKeyChoosesTheItemOfItsOwnMenu) {
  // "&Quorel-Hilfe" is the only item of the help menu with the key Q.
  QMenu* help = HFMenuPopup(*w, "mnuHauptmenü", 991);
  ASSERT_NE(help, nullptr);
  // QKeySequence::mnemonic reads the letter after "&" as an Alt shortcut.
  EXPECT_EQ(QKeySequence::mnemonic(item("mnuHilfe", 710)->text()), QKeySequence(Qt::ALT | Qt::Key_Q));
  // A caption without "&" has no access key.
  EXPECT_TRUE(QKeySequence::mnemonic(item("mnuGlobus", 10)->text()).isEmpty());
  EXPECT_TRUE(QKeySequence::mnemonic(item("mnuBIldverwaltung", 51)->text()).isEmpty());
  // The popup is shown and events are processed first, so the key press reaches an open menu.
  help->popup(QPoint(10, 10));
  QApplication::processEvents();
  // Pressing Q in the open menu triggers help item 710, recorded as exactly one body call.
  QTest::keyClick(help, Qt::Key_Q);
  QApplication::processEvents();
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QRLMenuHelp", 710}}));
  // Hidden so the open popup does not outlive the test.
  help->hide();
}
