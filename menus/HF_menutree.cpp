// The main window's menu tree as one table, and the builder that makes the
// menu bar from it.
//
// Layout choices where the tree leaves freedom:
// - Submenu headers of the File menu are members of mnuDatei (1 "&Neu", 51,
//   61, 71, 111, 121) and of mnuImportExportService (72); separators there are
//   members of their array with unused Index values.
// - Separators between single controls (Arithmetik, Radiometrie) form the
//   array mnuTrennlinie, which has no handler.
// - "&Beenden" is the single control mnuDateiExit.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>
#include <vector>

#include "menus/HF_menus.h"
#include "menus/HF_menus_internal.h"

namespace {

// Short aliases that keep each table row on one line. N is the index for rows that get no Index
// property, so indexOf() later reports N for them.
constexpr int16_t N = HFMenuNoIndex;
// Aliases for the submenu, disabled and hidden flags. They combine with |, as in S | H on the two
// popup-menu rows.
constexpr uint8_t S = HFMenuSub, D = HFMenuDisabled, H = HFMenuHidden;

// clang-format off
constexpr HFMenuRow kTree[] = {
    // ---- Datei -------------------------------------------------------------------------
    {0, "mnuHauptmenü", 1, "&Datei", S},
    {1, "mnuDatei", 1, "&Neu", S},
    {2, "mnuNeu", 1, "Neues Pixelbild in Einheitspixeln"},
    {2, "mnuNeu", 2, "Neues Papierblatt in cm"},
    {2, "mnuNeu", 3, "Neues Kartenblatt in km"},
    {2, "mnuNeu", 4, "Neue Kartenebene in m"},
    {2, "mnuNeu", 5, "Neue Erdkarte (Plattkarte) im Grad"},
    {2, "mnuNeu", 6, "Neues Höhenmodell im Grad"},
    {1, "mnuDatei", 2, "&Öffnen"},
    {1, "mnuDatei", 3, "&Speichern"},
    {1, "mnuDatei", 4, "Speichern &unter"},
    {1, "mnuDatei", 5, "S&chließen"},
    {1, "mnuDatei", 6, "-"},
    {1, "mnuDatei", 8, "Bilddatei&kopf speichern"},
    {1, "mnuDatei", 9, "Bilddatei &löschen"},
    {1, "mnuDatei", 10, "-"},
    {1, "mnuDatei", 11, "Schreibschutz &Aus"},
    {1, "mnuDatei", 12, "Schreibschutz &Ein"},
    {1, "mnuDatei", 39, "-"},
    {1, "mnuDatei", 41, "Bmp importieren"},
    {1, "mnuDatei", 42, "Bmp exportieren"},
    {1, "mnuDatei", 43, "Tif importieren"},
    {1, "mnuDatei", 44, "Tif exportieren"},
    {1, "mnuDatei", 47, "Raw importieren"},
    {1, "mnuDatei", 48, "Raw exportieren"},
    {1, "mnuDatei", 49, "-"},
    {1, "mnuDatei", 51, "Liste XYZ importieren", S},
    {2, "mnuLstImport", 11, "Liste XYZ importieren (direkt)"},
    {2, "mnuLstImport", 21, "Liste XYZ importieren (speichergepuffert)"},
    {2, "mnuLstImport", 31, "Liste XYZ importieren (dateigepuffert)"},
    {2, "mnuLstImport", 39, "-"},
    {2, "mnuLstImport", 41, "Präzision (Nachkommastellen) einstellen"},
    {1, "mnuDatei", 58, "Liste XYZ exportieren"},
    {1, "mnuDatei", 59, "-"},
    {1, "mnuDatei", 61, "Hgt- und Bil-Dateien", S},
    {2, "mnuHgtBilDatei", 1, "Globale Hgt- und Bil-Einstellungen"},
    {2, "mnuHgtBilDatei", 2, "-"},
    {2, "mnuHgtBilDatei", 3, "Hgt importieren (Einzeldatei)"},
    {2, "mnuHgtBilDatei", 5, "Hgt importieren (gekachelt)"},
    {2, "mnuHgtBilDatei", 7, "Hgt exportieren"},
    {2, "mnuHgtBilDatei", 21, "-"},
    {2, "mnuHgtBilDatei", 23, "Bil importieren (Einzeldatei)"},
    {2, "mnuHgtBilDatei", 25, "Bil importieren (gekachelt)"},
    {2, "mnuHgtBilDatei", 27, "Bil exportieren"},
    {1, "mnuDatei", 71, "SRTM DTED-Dateien", S},
    {2, "mnuDTEDDatei", 11, "SRTM DTED Level 1 Import (Einzeldatei)"},
    {2, "mnuDTEDDatei", 13, "SRTM DTED Level 1 Import (gekachelt)"},
    {2, "mnuDTEDDatei", 21, "SRTM DTED Level 2 Import (Einzeldatei)", D},
    {2, "mnuDTEDDatei", 23, "SRTM DTED Level 2 Import (gekachelt)"},
    {1, "mnuDatei", 79, "-"},
    {1, "mnuDatei", 86, "Flt (GridFloat) importieren"},
    {1, "mnuDatei", 88, "Flt (GridFloat) exportieren"},
    {1, "mnuDatei", 96, "Arc Ascii Grid importieren"},
    {1, "mnuDatei", 98, "Arc Ascii Grid exportieren"},
    {1, "mnuDatei", 99, "-"},
    {1, "mnuDatei", 108, "Stl exportieren"},
    {1, "mnuDatei", 111, "Weitere Formate", S},
    {2, "mnuWeitereDatei", 31, "Tet importieren"},
    {2, "mnuWeitereDatei", 33, "Tet exportieren"},
    {2, "mnuWeitereDatei", 39, "-"},
    {2, "mnuWeitereDatei", 41, "Dem importieren"},
    {1, "mnuDatei", 119, "-"},
    {1, "mnuDatei", 121, "Import-Service", S},
    {2, "mnuImportExportService", 22, "&Texteditor"},
    {2, "mnuImportExportService", 62, "Liste XYZ Cr in CrLf konvertieren"},
    {2, "mnuImportExportService", 72, "Datei von MSB zu LSB First konvertieren", S},
    {3, "mnuMSBLSB", 2, "2-byteweise"},
    {3, "mnuMSBLSB", 4, "4-byteweise (Single)"},
    {3, "mnuMSBLSB", 8, "8-byteweise (Double)"},
    {3, "mnuMSBLSB", 16, "16-byteweise"},
    {3, "mnuMSBLSB", 32, "32-byteweise"},
    {1, "mnuDatei", 269, "-"},
    {1, "mnuDatei", 271, "&Drucken"},
    {1, "mnuDatei", 281, "&Optionen"},
    {1, "mnuDatei", 289, "-"},
    {1, "mnuDateiname", 1, ""},
    {1, "mnuDateiname", 2, ""},
    {1, "mnuDateiname", 3, ""},
    {1, "mnuDateiname", 4, ""},
    {1, "mnuDateiname", 5, ""},
    {1, "mnuDateiname", 6, ""},
    {1, "mnuDateiname", 7, ""},
    {1, "mnuDateiname", 8, ""},
    {1, "mnuDatei", 299, "-"},
    {1, "mnuDateiExit", N, "&Beenden"},

    // ---- Bildverwaltung ----------------------------------------------------------------
    {0, "mnuHauptmenü", 101, "&Bildverwaltung", S},
    {1, "mnuBIldverwaltung", 11, "&Rückgängig"},
    {1, "mnuBIldverwaltung", 19, "Rückgängig-&Voranmeldung", S},
    {2, "mnuRückgängigvormerkung", 1, "Rückgaengig einmal &vormerken"},
    {2, "mnuRückgängigvormerkung", 3, "Rückga&engig dauernd vormerken"},
    {2, "mnuRückgängigvormerkung", 5, "Rückg&aengig zurücksetzen"},
    {1, "mnuBIldverwaltung", 29, "-"},
    {1, "mnuBIldverwaltung", 30, "&Ausschneiden", D},
    {1, "mnuBIldverwaltung", 31, "&Kopieren"},
    {1, "mnuBIldverwaltung", 32, "&Einfügen", D},
    {1, "mnuBIldverwaltung", 39, "-"},
    {1, "mnuBIldverwaltung", 41, "&Dump"},
    {1, "mnuBIldverwaltung", 43, "Dump/&Edit"},
    {1, "mnuBIldverwaltung", 47, "-"},
    {1, "mnuBIldverwaltung", 48, "Bild&matrixgröße ändern", S},
    {2, "mnuBildmatrixgröße", 1, "nach Bildkoordinaten (Bildgröße und Position)"},
    {2, "mnuBildmatrixgröße", 2, "nach Bildkoordinaten (2 Positionen)"},
    {2, "mnuBildmatrixgröße", 3, "nach Bildkoordinaten (Bildgröße und Verschiebung)"},
    {2, "mnuBildmatrixgröße", 4, "nach Bildkoordinaten (2 Verschiebungen)"},
    {2, "mnuBildmatrixgröße", 9, "-"},
    {2, "mnuBildmatrixgröße", 11, "nach Geokoordinaten (Bildgröße und Position)"},
    {2, "mnuBildmatrixgröße", 12, "nach Geokoordinaten (2 Positionen)"},
    {2, "mnuBildmatrixgröße", 13, "nach Geokoordinaten (Bildgröße und Verschiebung)"},
    {2, "mnuBildmatrixgröße", 14, "nach Geokoordinaten (2 Verschiebungen)"},
    {2, "mnuBildmatrixgröße", 29, "-"},
    {2, "mnuBildmatrixgröße", 31, "nach 2 Passpunkten"},
    {1, "mnuBIldverwaltung", 51, "Bildauflösung umstellen"},
    {1, "mnuBIldverwaltung", 52, "Pixelverortung umsampeln", S},
    {2, "mnuPixelverortung", 41, "Pixelzentren auf Pixelschnittpunkte (+½)"},
    {2, "mnuPixelverortung", 42, "Pixelschnittpunkte auf Pixelzentren (–½)"},
    {1, "mnuBIldverwaltung", 59, "-"},
    {1, "mnuBIldverwaltung", 61, "Schwarz- und Weiß&pegel", S},
    {2, "mnuSchwarzWeissPegel", 1, "&Druckfarbnorm einstellen"},
    {2, "mnuSchwarzWeissPegel", 2, "&Lichtstärkenorm einstellen"},
    {2, "mnuSchwarzWeissPegel", 3, "&Gouachefarbnorm einstellen"},
    {2, "mnuSchwarzWeissPegel", 4, "&Lichtschattennorm einstellen"},
    {2, "mnuSchwarzWeissPegel", 9, "-"},
    {2, "mnuSchwarzWeissPegel", 11, "Auf Minimum und Ma&ximum setzen"},
    {2, "mnuSchwarzWeissPegel", 13, "Auf 1- und 99-%-Niveau setzen"},
    {2, "mnuSchwarzWeissPegel", 15, "Auf 5- und 95-%-Niveau setzen "},
    {1, "mnuBIldverwaltung", 67, "-"},
    {1, "mnuBIldverwaltung", 71, "&Sekundäroperand", S},
    {2, "mnuSOP", 1, "Aus Akkumulator &laden"},
    {2, "mnuSOP", 3, "Aus &Datei laden"},
    {2, "mnuSOP", 5, "Aus &Bmp importieren"},
    {2, "mnuSOP", 7, "Aus &Tiff importieren"},
    {2, "mnuSOP", 9, "In Akkumulator &zurückspeichern"},
    {2, "mnuSOP", 10, "-"},
    {2, "mnuSOP", 11, "zur Observieren der Akkumulator-Steuerdaten einsetzen"},
    {2, "mnuSOP", 13, "zum Kompromittieren der Akkumulator-Steuerdaten benutzten"},
    {2, "mnuSOP", 14, "-"},
    {2, "mnuSOP", 15, "&Freigeben"},
    {1, "mnuBIldverwaltung", 73, "&Tertiäroperand", S},
    {2, "mnuTOP", 1, "Aus Akkumulator &laden"},
    {2, "mnuTOP", 3, "Aus &Datei laden"},
    {2, "mnuTOP", 5, "Aus &Bmp importieren"},
    {2, "mnuTOP", 7, "Aus &Tiff importieren"},
    {2, "mnuTOP", 9, "In Akkumulator &Zurückspeichern"},
    {2, "mnuTOP", 10, "-"},
    {2, "mnuTOP", 11, "zur Observieren der Akkumulator-Steuerdaten einsetzen"},
    {2, "mnuTOP", 13, "zum Kompromittieren der Akkumulator-Steuerdaten benutzen"},
    {2, "mnuTOP", 14, "-"},
    {2, "mnuTOP", 15, "&Freigeben"},
    {1, "mnuBIldverwaltung", 79, "-"},
    {1, "mnuBIldverwaltung", 81, "&Bildhauptparameter"},
    {1, "mnuBIldverwaltung", 83, "&Geometrieparameter"},
    {1, "mnuBIldverwaltung", 85, "&Radiometrieparameter"},
    {1, "mnuBIldverwaltung", 87, "&Aux-Parameter"},
    {1, "mnuBIldverwaltung", 89, "&Kommentarparameter"},

    // ---- Arithmetik ---------------------------------------------------------------------
    {0, "mnuHauptmenü", 201, "&Arithmetik", S},
    {1, "mnuBildAdd", N, "&Addition eines Bildes"},
    {1, "mnuBildSub", N, "&Subtraktion eines Bildes"},
    {1, "mnuBildmul", N, "&Multiplikation mit einem Bild"},
    {1, "mnuBilddiv", N, "&Division durch ein Bild"},
    {1, "mnuTrennlinie", 1, "-"},
    {1, "mnuBildIntDiv", N, "Bild&integerdivision"},
    {1, "mnuBildMod", N, "Bild-Modu&lo"},
    {1, "mnuBildGeoAdd", N, "Bildaddition, &geometrisch"},
    {1, "mnuBildArctanQ", N, "Bildarkus&tangensquotient"},
    {1, "mnuBildAnd", N, "Bild-&Und"},
    {1, "mnuBildOr", N, "Bild-&Oder"},
    {1, "mnuBildmaximum", N, "Bildma&ximum"},
    {1, "mnuBildminimum", N, "Bildmi&nimum"},
    {1, "mnuTrennlinie", 2, "-"},
    {1, "mnuAriMAdd", N, "&Mittelnde Addition (lückensensitiv)"},
    {1, "mnuAriGAdd2", N, "Ge&wichtete Addition"},
    {1, "mnuTrennlinie", 3, "-"},
    {1, "mnuAriEinkopieren", N, "Vordergrund einkopieren"},
    {1, "mnuAriFreistellenCol", N, "Farbdecker freistellen"},
    {1, "mnuAriFreistellenBin", N, "Schwarzdecker freistellen"},
    {1, "mnuAriFreistellenPro", N, "Intelligent freistellen"},
    {1, "mnuAriUnterlegen", N, "Hintergrund unterlegen"},
    {1, "mnuTrennlinie", 4, "-"},
    {1, "mnuAGADOperator", N, "AGAD-&Operator"},

    // ---- Radiometrie --------------------------------------------------------------------
    {0, "mnuHauptmenü", 401, "&Radiometrie", S},
    {1, "mnuConPlus", N, "&Addition einer Konstanten"},
    {1, "mnuConMinus", N, "&Subtraktion einer Konstanten"},
    {1, "mnuConMal", N, "&Multiplikation mit einer Konstanten"},
    {1, "mnuConDurch", N, "&Division durch eine Konstante"},
    {1, "mnuTrennlinie", 11, "-"},
    {1, "mnuBildLöschen", N, "Bild löschen"},
    {1, "mnuBildKonstantFüllen", N, "Bild mit Konstanter fü&llen"},
    {1, "mnuNegativ", N, "&Negativbild"},
    {1, "mnuInvertieren", N, "&Vorzeichenumkehr"},
    {1, "mnuTrennlinie", 12, "-"},
    {1, "mnuRadNormieren", 1, "In Druckfarbnorm transformieren"},
    {1, "mnuRadNormieren", 2, "In Lichtintensitätsnorm transformieren"},
    {1, "mnuRadNormieren", 3, "In Gouachenorm transformieren"},
    {1, "mnuRadNormieren", 4, "In Lichtschattennorm transformieren"},
    {1, "mnuTrennlinie", 13, "-"},
    {1, "mnuHelligkeit", N, "&Helligkeit"},
    {1, "mnuKontrast", N, "&Kontrast"},
    {1, "mnuGamma", N, "&Gammatransformation"},
    {1, "mnuGrauwertExpo3", N, "Dreipunkt-E&xponentialtransformation"},
    {1, "mnuTrennlinie", 14, "-"},
    {1, "mnuConQuadrieren", N, "&Quadrieren"},
    {1, "mnuConSqr", N, "Quadrat&wurzel"},
    {1, "mnuConSignedSqr", N, "Vorzeichenerhaltende Wu&rzel"},
    {1, "mnuConSignedQuadrieren", N, "Vorzeichenerhaltend Q&uadrieren"},
    {1, "mnuTrennlinie", 15, "-"},
    {1, "mnuGrauwertersetzung", N, "&Grauwerte ersetzen"},
    {1, "mnuGrauwerteLinearTransformieren", N, "Grauwerte &linear transformieren"},
    {1, "mnuGrauwertbereichBeschneiden", N, "Grauwertbereich &beschneiden"},
    {1, "mnuRTARadioEngine", N, "RTA Radio engine"},
    {1, "mnuTrennlinie", 16, "-"},
    {1, "mnuStatistikSh", N, "Bildstatistik"},
    {1, "mnuBildstatistikGr", N, "Bildstatisti&k und Histogramm (grob)"},
    {1, "mnuBildstatistikEx", N, "Bild&statistik und Histogramm (exakt)"},

    // ---- menus whose items come with their own handlers --------------------------------------
    {0, "mnuHauptmenü", 501, "&Filter", S},
    {0, "mnuHauptmenü", 601, "&Geometrie", S},
    {0, "mnuHauptmenü", 631, "Farb&e", S},
    {0, "mnuHauptmenü", 651, "&Modell", S},

    // ---- Schummerung -------------------------------------------------------------------------
    {0, "mnuHauptmenü", 701, "&Schummerung", S},
    {1, "mnuShading", 10, "&Schräglichtschummerung"},
    {1, "mnuShading", 20, "&Böschungsschummerung"},
    {1, "mnuShading", 30, "Ber&gplatte"},
    {1, "mnuShading", 40, "&Kombinationsschummerung"},
    {1, "mnuShading", 50, "-"},
    {1, "mnuShading", 60, "&Farb-Schräglichtschummerung"},
    {1, "mnuShading", 70, "F&arb-Kombinationsschummerung"},
    {1, "mnuShading", 80, "-"},
    {1, "mnuShading", 90, "&Lambert-Beleuchtung"},
    {1, "mnuShading", 92, "Lambert-Farbbeleu&chtung"},
    {1, "mnuShading", 100, "-"},
    {1, "mnuShading", 102, "Marvek-Farbschummerung"},
    {1, "mnuShading", 109, "-"},
    {1, "mnuShading", 112, "Luftperspektive", S},
    {2, "mnuAir", 10, "Höhenmodell laden"},
    {2, "mnuAir", 12, "Höhenmodell aus Datei laden"},
    {2, "mnuAir", 18, "Höhenmodell entladen"},
    {2, "mnuAir", 19, "-"},
    {2, "mnuAir", 20, "Kontraständerung, logarithmisch"},
    {2, "mnuAir", 30, "Kontraständerung, linear"},
    {2, "mnuAir", 40, "Helligkeitsänderung"},
    {2, "mnuAir", 50, "Farbänderung"},

    // ---- Höhenlinien -----------------------------------------------------------------------
    {0, "mnuHauptmenü", 801, "Höhen&linien", S},
    {1, "mnuHöhenlinien", 10, "&Höhenlinien mit einer Äquidistanz"},
    {1, "mnuHöhenlinien", 20, "Höhenlinien mit &2 Äquidistanzen"},
    {1, "mnuHöhenlinien", 30, "Höhenlinien mit &3 Äquidistanzen"},
    {1, "mnuHöhenlinien", 40, "Höhenlinien mit &4 Äquidistanzen"},
    {1, "mnuHöhenlinien", 45, "Topographische Höhenlinien"},
    {1, "mnuHöhenlinien", 50, "&Einzelne Höhenlinien"},
    {1, "mnuHöhenlinien", 90, "-"},
    {1, "mnuHöhenlinien", 110, "&Normhöhenlinien"},
    {1, "mnuHöhenlinien", 190, "-"},
    {1, "mnuHöhenlinien", 200, "Höhenlinienzahlen &auswählen"},
    {1, "mnuHöhenlinien", 210, "Höhenlinienzahlen &konfigurieren"},
    {1, "mnuHöhenlinien", 220, "Höhenlinienzahlen &positionieren"},
    {1, "mnuHöhenlinien", 225, "Höhenlinienzahlen set&zen"},
    {1, "mnuHöhenlinien", 239, "-"},
    {1, "mnuHöhenlinien", 242, "Höhenlinienzahlen freistellen"},
    {1, "mnuHöhenlinien", 244, "Höhenlinienplatte kolorieren"},
    {1, "mnuHöhenlinien", 269, "-"},
    {1, "mnuHöhenlinien", 270, "Höhen&schichten"},
    {1, "mnuHöhenlinien", 271, "Höhenschichten (verlaufe&nd)"},
    {1, "mnuHöhenlinien", 279, "-"},
    {1, "mnuHöhenlinien", 280, "S&chattenhöhenlinien", S},
    {2, "mnuHöhenlinienU", 11, "Schwarz-grau"},
    {2, "mnuHöhenlinienU", 13, "Schwarz-weiß"},
    {2, "mnuHöhenlinienU", 15, "Schwarz-weiß gefiltert"},
    {2, "mnuHöhenlinienU", 17, "Dick-dünn"},
    {1, "mnuHöhenlinien", 289, "-"},
    {1, "mnuHöhenlinien", 290, "Positionierung &verwalten", S},
    {2, "mnuHLZposition", 2, "Positionierung anzeigen"},
    {2, "mnuHLZposition", 4, "Positionierung editieren"},
    {2, "mnuHLZposition", 6, "Positionierung testen"},
    {2, "mnuHLZposition", 8, "Positionierung speichern"},
    {2, "mnuHLZposition", 10, "Positionierung laden"},
    {2, "mnuHLZposition", 12, "Positionierung löschen"},
    {2, "mnuHLZposition", 19, "Positionierung - Hilfe"},

    // ---- Globussegmente ------------------------------------------------------------------
    {0, "mnuHauptmenü", 851, "Globussegmente", S},
    {1, "mnuGlobus", 10, "Einstellungen"},
    {1, "mnuGlobus", 20, "Einstellungen laden"},
    {1, "mnuGlobus", 30, "Einstellungen speichern"},
    {1, "mnuGlobus", 90, "-"},
    {1, "mnuGlobus", 110, "Erdkarte öffnen"},
    {1, "mnuGlobus", 112, "Erdkarte importieren", S},
    {2, "mnuGlobusLoad", 10, "Erdkarte aus Bmp laden"},
    {2, "mnuGlobusLoad", 20, "Erdkarte aus Tiff laden"},
    {1, "mnuGlobus", 189, "-"},
    {1, "mnuGlobus", 190, "Globussegmente (Testprojektion in 10%)"},
    {1, "mnuGlobus", 210, "Globussegmente projizieren"},
    {1, "mnuGlobus", 215, "-"},
    {1, "mnuGlobus", 300, "Große Globen", S},
    {2, "mnuGlobusBig", 117, "Erdkarte importieren", S},
    {3, "mnuGlobusBigImport", 10, "Aus Bmp importieren"},
    {3, "mnuGlobusBigImport", 20, "Aus Tiff importieren"},
    {2, "mnuGlobusBig", 120, "Erdkarte auf 10 % verkleinern"},
    {2, "mnuGlobusBig", 190, "-"},
    {2, "mnuGlobusBig", 210, "Generatordatei erzeugen"},
    {2, "mnuGlobusBig", 290, "-"},
    {2, "mnuGlobusBig", 310, "Erdkarte in Sektoren zerlegen"},
    {2, "mnuGlobusBig", 410, "Einzelsektor projizieren"},
    {2, "mnuGlobusBig", 420, "Alle Sektoren projizieren"},
    {2, "mnuGlobusBig", 507, "Einzelsektor exportieren", S},
    {3, "mnuGlobusBigExport", 10, "In Bmp exportieren"},
    {3, "mnuGlobusBigExport", 20, "In Tiff exportieren"},
    {2, "mnuGlobusBig", 517, "Alle Sektoren exportieren", S},
    {3, "mnuGlobusBigCompleteExport", 10, "Im Bmp exportieren"},
    {3, "mnuGlobusBigCompleteExport", 20, "In Tiff exportieren"},
    {2, "mnuGlobusBig", 590, "-"},
    {2, "mnuGlobusBig", 610, "Sektorieren, Projizieren, Exportieren ...", S},
    {3, "mnuGlobusBigBatch", 10, "In Bmp"},
    {3, "mnuGlobusBigBatch", 20, "In Tiff"},
    {1, "mnuGlobus", 900, "-"},
    {1, "mnuGlobus", 996, "Kurzinformation"},

    // ---- Extras ----------------------------------------------------------------------------
    {0, "mnuHauptmenü", 901, "E&xtras", S},
    {1, "mnuExtras", 10, "&Registerschalttafel"},
    {1, "mnuExtras", 18, "Register &kopieren"},
    {1, "mnuExtras", 20, "Register &tauschen"},
    {1, "mnuExtras", 23, "-"},
    {1, "mnuExtras", 25, "Druckfarbnorm und Georeset"},
    {1, "mnuExtras", 29, "-"},
    {1, "mnuExtras", 30, "&Außenrandergänzung", S},
    {2, "mnuAussenrandergänzung", 11, "&Schwarz"},
    {2, "mnuAussenrandergänzung", 12, "&Grau "},
    {2, "mnuAussenrandergänzung", 13, "&Weiß "},
    {2, "mnuAussenrandergänzung", 14, "Vollton (255,0)"},
    {2, "mnuAussenrandergänzung", 15, "Halbton (127,5)"},
    {2, "mnuAussenrandergänzung", 16, "Nullton (0,0)"},
    {2, "mnuAussenrandergänzung", 17, "Gegenhalbton (-127,5)"},
    {2, "mnuAussenrandergänzung", 18, "&Leer (-9999,0)"},
    {2, "mnuAussenrandergänzung", 20, "Linear &Fortsetzen"},
    {2, "mnuAussenrandergänzung", 30, "&Spiegeln"},
    {2, "mnuAussenrandergänzung", 40, "E&xtrapolieren"},
    {1, "mnuExtras", 62, "Rie&senbilder", S},
    {2, "mnuRiesenbild", 17, "Riesenbild aus Bmp importieren (nativ)"},
    {2, "mnuRiesenbild", 18, "Riesenbild aus Bmp importieren (in Druckfarbnorm)"},
    {2, "mnuRiesenbild", 19, "Riesenbild in Bmp exportieren"},
    {2, "mnuRiesenbild", 25, "Riesenbild aus Tiff importieren (nativ)"},
    {2, "mnuRiesenbild", 26, "Riesenbild aus Tiff importieren (in Druckfarbnorm)"},
    {2, "mnuRiesenbild", 27, "Riesenbild in Tiff exportieren"},
    {2, "mnuRiesenbild", 29, "-"},
    {2, "mnuRiesenbild", 31, "Riesenbild verkleinert anzeigen"},
    {2, "mnuRiesenbild", 39, "-"},
    {2, "mnuRiesenbild", 41, "Riesenbild kacheln"},
    {2, "mnuRiesenbild", 43, "Riesenbild aufbauen"},
    {2, "mnuRiesenbild", 51, "Riesenbild verkleinern"},
    {2, "mnuRiesenbild", 53, "Riesenbild vergrößern"},
    {2, "mnuRiesenbild", 61, "Riesenbild bandseparieren"},
    {2, "mnuRiesenbild", 62, "Riesenbild bandkombinieren"},
    {2, "mnuRiesenbild", 65, "Weitere Riesenbild-Zerlegungen", S},
    {3, "mnuRiesenbildS", 163, "Riesenbild bytefraktionieren"},
    {3, "mnuRiesenbildS", 164, "Riesenbild bytesynthetisieren"},
    {3, "mnuRiesenbildS", 172, "Riesenbild mit Überlappung kacheln"},
    {3, "mnuRiesenbildS", 173, "Riesenbild mit Überlappung aufbauen"},
    {3, "mnuRiesenbildS", 176, "Riesenbild sektorieren"},
    {3, "mnuRiesenbildS", 177, "Riesenbild desektorieren"},
    {2, "mnuRiesenbild", 66, "-"},
    {2, "mnuRiesenbild", 67, "Riesenbildgröße ändern"},
    {2, "mnuRiesenbild", 71, "Riesenbild-Außenrandergänzung", S},
    {3, "mnuRiesenbildAussenrand", 11, "Schwarz"},
    {3, "mnuRiesenbildAussenrand", 12, "Grau"},
    {3, "mnuRiesenbildAussenrand", 13, "Weiß"},
    {3, "mnuRiesenbildAussenrand", 14, "Vollton (255,0)"},
    {3, "mnuRiesenbildAussenrand", 15, "Halbton (127,5)"},
    {3, "mnuRiesenbildAussenrand", 16, "Nullton (0,0)"},
    {3, "mnuRiesenbildAussenrand", 17, "Gegenhalbton (-127,5)"},
    {3, "mnuRiesenbildAussenrand", 18, "Leer (-9999,0)"},
    {3, "mnuRiesenbildAussenrand", 20, "Linear &Fortsetzen"},
    {3, "mnuRiesenbildAussenrand", 30, "&Spiegeln"},
    {3, "mnuRiesenbildAussenrand", 40, "E&xtrapolieren"},
    {2, "mnuRiesenbild", 80, "-"},
    {2, "mnuRiesenbild", 81, "Riesenbild observieren"},
    {2, "mnuRiesenbild", 82, "Riesenbild kompromittieren"},
    {2, "mnuRiesenbild", 84, "-"},
    {2, "mnuRiesenbild", 86, "Riesenbilder verknüpfen", S},
    {3, "mnuRiesenbildA", 11, "Addition"},
    {3, "mnuRiesenbildA", 12, "Subtraktion"},
    {3, "mnuRiesenbildA", 13, "Multiplikation"},
    {3, "mnuRiesenbildA", 14, "Division"},
    {3, "mnuRiesenbildA", 19, "-"},
    {3, "mnuRiesenbildA", 21, "Bild-Und"},
    {3, "mnuRiesenbildA", 22, "Bild-Oder"},
    {3, "mnuRiesenbildA", 31, "Bildmaximum"},
    {3, "mnuRiesenbildA", 32, "Bildminimum"},
    {3, "mnuRiesenbildA", 39, "-"},
    {3, "mnuRiesenbildA", 41, "Mittelnde Addition"},
    {2, "mnuRiesenbild", 91, "Riesenbild konvertieren"},
    {1, "mnuExtras", 63, "-"},
    {1, "mnuExtras", 64, "Fix-Parser", S},
    {2, "mnuFixParser", N, "Parsen"},
    {1, "mnuExtras", 65, "Bmp-Parser", S},
    {2, "mnuBmpParser", 10, "Parsen"},
    {1, "mnuExtras", 66, "Tiff-Parser", S},
    {2, "mnuTiffParser", 10, "Parsen"},
    {2, "mnuTiffParser", 20, "Parsen und faksimilieren"},
    {2, "mnuTiffParser", 30, "Faksimile anzeigen"},
    {2, "mnuTiffParser", 40, "Faksimile löschen"},
    {1, "mnuExtras", 67, "Dem-Parser", S},
    {2, "mnuDemParser", 10, "Parsen"},
    {1, "mnuExtras", 69, "-"},
    {1, "mnuExtras", 77, "Bytes tauschen (0 ... 65535)"},
    {1, "mnuExtras", 78, "Bytes tauschen (-32768 ... 32767)"},
    {1, "mnuExtras", 79, "-"},
    {1, "mnuExtras", 80, "&Zeichenwerkzeuge"},
    {1, "mnuExtras", 81, "Netz zeichnen", S},
    {2, "mnuNet", 10, "&Netz direkt plotten (einfach)"},
    {2, "mnuNet", 20, "Netzgenerierung (fortgeschritten)"},
    {2, "mnuNet", 30, "Hilfe zur Netzgenerierung"},
    {1, "mnuExtras", 83, "&VPA-Vektorplot", S},
    {2, "mnuVektorplot", 18, "VPA-&Einzelbefehl plotten"},
    {2, "mnuVektorplot", 20, "VPA-Datei &plotten"},
    {2, "mnuVektorplot", 30, "VPA-Dokumentaation"},
    {1, "mnuExtras", 84, "&SVG-Signaturgenerator", S},
    {2, "mnuSVG", 10, "SVG-Signatur erstellen"},
    {2, "mnuSVG", 15, "SVG-Signatur mit Skelett erstellen"},
    {2, "mnuSVG", 20, "SVG-Signatur mit Protokoll erstellen"},
    {2, "mnuSVG", 25, "SVG-Dateinamenpräfix setzen"},
    {2, "mnuSVG", 28, "Skelettfarbe wählen"},
    {2, "mnuSVG", 29, "-"},
    {2, "mnuSVG", 30, "&SVG-Dokumentation"},
    {1, "mnuExtras", 85, "&RT-Debugger"},
    {1, "mnuExtras", 86, "-"},
    {1, "mnuExtras", 87, "Batchbetrieb", S},
    {2, "mnuBatch", 1, "Topojob (Test)"},
    {2, "mnuBatch", 2, "Topojob (Produktion)"},
    {1, "mnuExtras", 89, "-"},
    {1, "mnuExtras", 180, "Kundenspezifische Funktionen", S},
    {2, "mnuExtras2", 110, "Alphabild", S},
    {3, "mnuAlpha", 110, "Alphabild separieren"},
    {3, "mnuAlpha", 112, "Alphabild validieren"},
    {3, "mnuAlpha", 998, "Alphabild: Kurzinfo"},
    {2, "mnuExtras2", 180, "Lineare Algebra", S},
    {3, "mnuLineareAlgebra", 10, "Matrix&addition"},
    {3, "mnuLineareAlgebra", 20, "Matrix&multiplikation"},
    {3, "mnuLineareAlgebra", 30, "Matrixinver&sion"},
    {3, "mnuLineareAlgebra", 40, "Matrix&dump"},
    {3, "mnuLineareAlgebra", 48, "-"},
    {3, "mnuLineareAlgebra", 50, "Bildspeicher in &Matrixdatei schreiben"},
    {3, "mnuLineareAlgebra", 60, "Matrixdatei in &Bildspeicher schreiben"},
    {3, "mnuLineareAlgebra", 64, "-"},
    {3, "mnuLineareAlgebra", 66, "Vierbandbild als 2x2-Matrix invertieren"},
    {3, "mnuLineareAlgebra", 400, "-"},
    {3, "mnuLineareAlgebra", 998, "Lineare Algebra: Hilfe"},
    {2, "mnuExtras2", 186, "CCT (Cubic Coefficients Table)", S},
    {3, "mnuCCT", 70, "CCT-Tabelle generieren"},
    {3, "mnuCCT", 80, "CCT-Tabelle laden"},
    {3, "mnuCCT", 90, "CCT-Tabelle entladen"},
    {3, "mnuCCT", 998, "CCT: Kurzinfo"},
    {2, "mnuExtras2", 190, "Htx-Datei kompilieren"},
    {2, "mnuExtras2", 200, "Indexlisten", S},
    {3, "mnuIndexListen", 10, "Geographisch in 3-D-XYZ"},
    {3, "mnuIndexListen", 20, "In VPA konvertieren"},
    {3, "mnuIndexListen", 130, "RTA Uni engine"},
    {3, "mnuIndexListen", 998, "Indexlisten: Kurzinfo"},
    {1, "mnuExtras", 198, "-"},
    {1, "mnuExtras", 200, "&Test", S},
    {2, "mnuTest", 11, "Aktueller Test"},
    {2, "mnuTest", 21, "Eine Frage"},
    {2, "mnuTest", 31, "Abbruchsignal ausschalten"},
    {2, "mnuTest", 41, "Prozessflag zurücksetzen"},
    {2, "mnuTest", 42, "Prozessflag setzen"},
    {2, "mnuTest", 45, "-"},
    {2, "mnuTest", 46, "Fouriertransformation"},
    {2, "mnuTest", 47, "Inverse Fouriertransformation"},
    {2, "mnuTest", 48, "Komplexe Zahlen", S},
    {3, "mnuKomplex", 21, "komplexe Addition"},
    {3, "mnuKomplex", 22, "komplexe Subtraktion"},
    {3, "mnuKomplex", 23, "komplexe Multiplikation"},
    {3, "mnuKomplex", 24, "komplexe Division"},
    {3, "mnuKomplex", 29, "-"},
    {3, "mnuKomplex", 51, "Imaginärband ergänzen/löschen"},
    {3, "mnuKomplex", 99, "Testinformation"},
    {2, "mnuTest", 49, "-"},
    {2, "mnuTest", 51, "Testdemo Kubisch-gleichabständige Interpolation"},
    {2, "mnuTest", 61, "Testdemo Allgemeine Kubische Polynome"},
    {2, "mnuTest", 71, "Testdemo Bézierkurven und Ellipsenbögen"},
    {2, "mnuTest", 73, "-"},
    {2, "mnuTest", 75, "Test Elliptisches Integral"},
    {2, "mnuTest", 76, "RTA-Datei in Basic-Stringdefintion umwandeln"},
    {2, "mnuTest", 77, "Test 77"},
    {2, "mnuTest", 79, "Test 79"},
    {2, "mnuTest", 80, "-"},
    {2, "mnuTest", 81, "Initialisierung"},
    {2, "mnuTest", 91, "Testgenerierung ein"},
    {2, "mnuTest", 101, "Laufgenerierung ein"},
    {2, "mnuTest", 111, "Unterbrechen"},

    // ---- Hilfe ------------------------------------------------------------------------------
    {0, "mnuHauptmenü", 991, "&Hilfe", S},
    {1, "mnuHilfe", 710, "&Quorel-Hilfe"},
    {1, "mnuHilfe", 715, "-"},
    {1, "mnuHilfe", 720, "&Fixlib-Dokumentation"},
    {1, "mnuHilfe", 730, "&Matlib-Dokumentation"},
    {1, "mnuHilfe", 740, "&VPA-Dokumentation"},
    {1, "mnuHilfe", 750, "&SVG-Dokumentation"},
    {1, "mnuHilfe", 760, "&RTA-Dokumentation"},
    {1, "mnuHilfe", 855, "-"},
    {1, "mnuHilfe", 860, "&Aktuelle Information"},
    {1, "mnuHilfe", 865, "-"},
    {1, "mnuHilfe", 870, "&Generierungsinformation"},

    // ---- popup menus -----------------------------------------------------------------------
    {0, "mnuPasspunktPopup", N, "PopupMenü Passpunkteingabe", S | H},
    {1, "mnuPasspunkte2", 40, "Neuen Passpunkt hinzufügen"},
    {1, "mnuPasspunkte2", 60, "Letzten Passpunkt löschen"},
    {1, "mnuPasspunkte2", 80, "Passpunktsatz speichern"},
    {1, "mnuPasspunkte2", 100, "Passpunktsatz laden"},
    {1, "mnuPasspunkte2", 110, "Alle Passpunkte einbrennen"},
    {1, "mnuPasspunkte2", 120, "Alle Passpunkte löschen"},
    {1, "mnuPasspunkte2", 139, "-"},
    {1, "mnuPasspunkte2", 140, "Passpunkte in Basispunkte kopieren"},
    {1, "mnuPasspunkte2", 145, "Passpunkte mit Basispunkten tauschen"},
    {1, "mnuPasspunkte2", 150, "Basispunkte in Passpunkte zurückkopieren"},
    {1, "mnuPasspunkte2", 152, "-"},
    {1, "mnuPasspunkte2", 160, "Basispunkte speichern"},
    {1, "mnuPasspunkte2", 180, "Basispunkte laden"},
    {1, "mnuPasspunkte2", 200, "Alle Basispunkte löschen"},
    {1, "mnuPasspunkte2", 239, "-"},
    {1, "mnuPasspunkte2", 240, "Gesamten Passpunktsatz löschen"},
    {1, "mnuPasspunkte2", 499, "-"},
    {1, "mnuPasspunkte2", 520, "Passpunktdialog beenden"},
    {0, "mnuRegisterHaupt", N, "PopupMenü Registerschalter", S | H},
    {1, "mnuRegister", 11, "&Anzeigen"},
    {1, "mnuRegister", 19, "-"},
    {1, "mnuRegister", 21, "Menübefehle aktivieren"},
    {1, "mnuRegister", 22, "Menübefehle deaktivieren"},
    {1, "mnuRegister", 29, "-"},
    {1, "mnuRegister", 41, "In Akkumulator schreiben"},
    {1, "mnuRegister", 42, "In Sekundäroperand schreiben"},
    {1, "mnuRegister", 43, "In Tertiäroperand schreiben"},
    {1, "mnuRegister", 49, "Mit Akkumulator tauschen"},
    {1, "mnuRegister", 51, "Freigeben"},
    {1, "mnuRegister", 59, "-"},
    {1, "mnuRegister", 61, "Direkt", S},
    {2, "mnuRegisterU", 100, "In RM00: schreiben"},
    {2, "mnuRegisterU", 101, "In RM01: schreiben"},
    {2, "mnuRegisterU", 102, "In RM02: schreiben"},
    {2, "mnuRegisterU", 103, "In RM03: schreiben"},
    {2, "mnuRegisterU", 104, "In RM04: schreiben"},
    {2, "mnuRegisterU", 105, "In RM05: schreiben"},
    {2, "mnuRegisterU", 106, "In RM06: schreiben"},
    {2, "mnuRegisterU", 107, "In RM07: schreiben"},
    {2, "mnuRegisterU", 108, "In RM08: schreiben"},
    {2, "mnuRegisterU", 109, "In RM09: schreiben"},
    {2, "mnuRegisterU", 110, "In RM10: schreiben"},
    {2, "mnuRegisterU", 111, "In RM11: schreiben"},
    {2, "mnuRegisterU", 112, "In RM12: schreiben"},
    {2, "mnuRegisterU", 113, "In RM13: schreiben"},
    {2, "mnuRegisterU", 114, "In RM14: schreiben"},
    {2, "mnuRegisterU", 115, "In RM15: schreiben"},
    {2, "mnuRegisterU", 116, "In RM16: schreiben"},
    {2, "mnuRegisterU", 117, "In RM17: schreiben"},
    {2, "mnuRegisterU", 118, "In RM18: schreiben"},
    {2, "mnuRegisterU", 119, "In RM19: schreiben"},
    {2, "mnuRegisterU", 120, "In RM20: schreiben"},
    {2, "mnuRegisterU", 121, "In RM21: schreiben"},
    {2, "mnuRegisterU", 122, "In RM22: schreiben"},
    {2, "mnuRegisterU", 123, "In RM23: schreiben"},
    {2, "mnuRegisterU", 124, "In RM24: schreiben"},
    {2, "mnuRegisterU", 125, "In RM25: schreiben"},
    {2, "mnuRegisterU", 126, "In RM26: schreiben"},
    {2, "mnuRegisterU", 127, "In RM27: schreiben"},
    {2, "mnuRegisterU", 128, "In RM28: schreiben "},
    {2, "mnuRegisterU", 129, "In RM29: schreiben "},
    {2, "mnuRegisterU", 130, "In RM30: schreiben"},
    {2, "mnuRegisterU", 131, "In RM31: schreiben"},
};
// clang-format on

QPointer<QMainWindow> g_host;

// Converts with an explicit length, so a string_view need not end in a null character. The
// conversion is UTF-8 because names and captions hold umlauts, as in "mnuHauptmenü" and "&Öffnen".
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Gives the Qt object the row's name. All rows of one array therefore share an object name and are
// told apart only by the "Index" property. Rows with index N get no property at all.
void name(QObject* o, const HFMenuRow& r) {
  o->setObjectName(q(r.name));
  // Stored as an int QVariant, which indexOf() reads back as int.
  if (r.index != HFMenuNoIndex) o->setProperty("Index", static_cast<int>(r.index));
}

// Copies the row's enabled and visible state onto the action. For top-level menus and submenus it
// is applied to the menu's action, the entry that shows in the parent.
void applyState(QAction* a, const HFMenuRow& r) {
  a->setEnabled(r.enabled());
  a->setVisible(r.visible());
}

// Reads the "Index" property back. An object without it yields HFMenuNoIndex, so a lookup with
// that index finds single controls such as mnuDateiExit.
int indexOf(const QObject* o) {
  const QVariant v = o->property("Index");
  // An invalid QVariant means name() never set the property, which happens only for rows with
  // index N.
  return v.isValid() ? v.toInt() : HFMenuNoIndex;
}

// Looks up the handler by the row's array name; when none is found, the item stays unconnected and
// triggering it does nothing. When both kinds are set, the indexed handler wins over the plain
// one.
void connectHandler(QAction* a, const HFMenuRow& r) {
  const HFMenuHandler* h = HFMenuHandlerOf(r.name);
  if (!h) return;
  // Copied into a local, so the lambda captures a plain value and not a reference to the table
  // row.
  const int16_t index = r.index;
  if (h->indexed) {
    auto* fn = h->indexed;
    // Each item passes its own Index, which lets one handler serve a whole array: "Ber&gplatte" at
    // index 30 calls mnuShading_Click(30). The action is the context object, so the connection
    // ends when the action is deleted.
    QObject::connect(a, &QAction::triggered, a, [fn, index] { fn(index); });
  } else if (h->plain) {
    auto* fn = h->plain;
    // Plain handlers receive no index and serve controls that have no array.
    QObject::connect(a, &QAction::triggered, a, [fn] { fn(); });
  }
}

}  // namespace

// A view over the static table, valid for the whole run of the program.
std::span<const HFMenuRow> HFMenuTree() { return kTree; }

// g_host is a QPointer, so this returns null before HFBuildMenus has run and again once that
// window is destroyed.
QMainWindow* HFMenuHost() { return g_host.data(); }

// Builds the whole menu bar from kTree and may be called again. Existing top-level menus are
// removed first, and the remembered dialog values of the file, shading and contour menus start
// over. A rebuild therefore also forgets what was entered in those dialogs.
void HFBuildMenus(QMainWindow& hf) {
  // Recorded first, so HFMenuHost() returns this window for as long as it lives.
  g_host = &hf;
  // Each memory is replaced by a value-initialized one, dropping every remembered dialog value of
  // these three menus.
  HFFileMenu = HFFileMenuMemory{};
  HFShadingMenu = HFShadingMenuMemory{};
  HFContourMenu = HFContourMenuMemory{};
  // All menus below are built into this window's bar.
  QMenuBar* bar = hf.menuBar();
  // clear() only removes the bar's actions, so the old menus would stay alive as the bar's
  // children.
  bar->clear();
  // Deletes the bar's old top-level menus, which takes with them the submenus and actions they
  // own. Only direct children are listed, because deeper menus go with their parents.
  for (QMenu* m : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete m;
  // It works as a stack of the menus along the path from the bar to the current row.
  std::vector<QMenu*> open;  // open[n]: the menu that rows of level n + 1 go into
  for (const HFMenuRow& r : kTree) {
    // Truncating to the row's level drops every menu deeper than the row, so open.back() becomes
    // its parent. Example: after "&Neu" (level 1, submenu), open holds Datei and Neu, and its
    // level-2 items land in Neu; then "&Öffnen" at level 1 shrinks open to Datei again. A row's
    // level must not exceed the depth open before it, or back() yields a null entry.
    open.resize(r.level);
    // Level-0 rows become menus on the bar. The two popup rows at the end of the table are built
    // the same way, so they too are children of the bar.
    if (r.level == 0) {
      auto* m = new QMenu(q(r.caption), bar);
      name(m, r);
      // Both the menu and its action carry the name and Index, so HFMenuPopup finds the menu and
      // HFMenuItem finds its entry.
      name(m->menuAction(), r);
      applyState(m->menuAction(), r);
      // Menus are added in table order, so the bar lists them from Datei onwards as the table
      // does.
      bar->addMenu(m);
      // A top-level menu is always the only open level, because resize(0) above left open empty.
      open.push_back(m);
      continue;
    }
    // The deepest open menu, that is the nearest preceding submenu or top-level row one level up.
    QMenu* parent = open.back();
    // Separators are named and indexed like items, so HFMenuItem can find them and they can be
    // shown or hidden later, but they get no handler.
    if (r.separator()) {
      QAction* a = parent->addSeparator();
      name(a, r);
      applyState(a, r);
    } else if (r.submenu()) {
      // The submenu is created and owned by its parent menu, so deleting a top-level menu in a
      // later rebuild removes it too.
      QMenu* m = parent->addMenu(q(r.caption));
      name(m, r);
      name(m->menuAction(), r);
      applyState(m->menuAction(), r);
      // Pushed so that the following rows one level deeper go into it, until a row of its own
      // level or shallower truncates it away.
      open.push_back(m);
    } else {
      // Only these plain items are connected to handlers; submenu entries and separators only open
      // or divide.
      QAction* a = parent->addAction(q(r.caption));
      name(a, r);
      applyState(a, r);
      // Connected last, after the action has its name, Index and state.
      connectHandler(a, r);
    }
  }
}

// Searches all descendants of hf, at any depth, for that object name and returns the first whose
// Index equals index, or null. Submenu entries match too, through their menu action. Example:
// ("mnuShading", 30) finds "Ber&gplatte", and ("mnuDateiExit", HFMenuNoIndex) finds the exit
// control.
QAction* HFMenuItem(QWidget& hf, std::string_view name, int index) {
  // findChildren searches recursively by default, so actions inside submenus of submenus are found
  // as well.
  for (QAction* a : hf.findChildren<QAction*>(q(name)))
    if (indexOf(a) == index) return a;
  return nullptr;
}

// Works like HFMenuItem but returns the menus themselves, so only top-level and submenu rows can
// match. A plain item's name and index give null.
QMenu* HFMenuPopup(QWidget& hf, std::string_view name, int index) {
  for (QMenu* m : hf.findChildren<QMenu*>(q(name)))
    if (indexOf(m) == index) return m;
  return nullptr;
}

// Does nothing when no entry matches. Rows built with empty captions, such as mnuDateiname 1 to 8,
// can get their text this way, through the same UTF-8 conversion as the table's captions.
void HFMenuSetCaption(QWidget& hf, std::string_view name, int index, const std::string& caption) {
  if (QAction* a = HFMenuItem(hf, name, index)) a->setText(q(caption));
}

// Does nothing when no entry matches. Because submenu entries are found too, ("mnuDatei", 1) greys
// out the entry that opens the "&Neu" submenu.
void HFMenuSetEnabled(QWidget& hf, std::string_view name, int index, bool enabled) {
  if (QAction* a = HFMenuItem(hf, name, index)) a->setEnabled(enabled);
}
