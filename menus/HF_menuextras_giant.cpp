// The giant-image menu and its two submenus (arithmetic, further slicings).
// Giant images are worked file to file; the bodies ask for the files and the
// parameters and issue one command each.
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menuextras.h"
#include "menus/HF_menus_internal.h"
#include "platform/dialogs.h"
#include "platform/text.h"

namespace {

// Works giant images from file to file. Each item asks for source and target files through gntOpen
// or gntSave, asks for whole-number parameters through gntAsk, and then issues one squeezed
// command. gntNil issues most of these commands with type tag "NIL". The parameters live in
// HFExtrasMenu.giant and HFExtrasMenu.slicing. gntImageValues and gntSlicingValues fill them with
// defaults on first use. gntAsk edits these fields by reference, so each dialog starts from its
// last accepted entry, and items that share a field share its value. The arithmetic menu asks for
// its three files before it looks at the index.
constexpr const char* kGntFilter = "Fixbilder|*.fix";
constexpr const char* kGntCrLf = "\r\n";

// A file dialog of an item: false (after writing the item's cancel text)
// when it was cancelled or returned no name.
bool gntOpen(const char* title, const char* cancelText, std::string& file) {
  // Only FIXErrCode 91 makes this return false. Any other code lets the caller go on with whatever
  // name came back.
  file = SUBDatOpenDialog(title, kGntFilter);
  if (FIXErrCode != 91) return true;
  HFSStatus(cancelText);
  return false;
}
bool gntSave(const char* title, const char* cancelText, std::string& file) {
  // Same rule as gntOpen, for the save dialog.
  file = SUBDatSaveDialog(title, kGntFilter);
  if (FIXErrCode != 91) return true;
  HFSStatus(cancelText);
  return false;
}

// The whole-number dialog over the kept values; false after a cancel.
bool gntAsk(const std::string& caption, const std::string& text, const char* l1, int32_t min1, int32_t max1,
            int32_t& v1, const char* l2 = "", int32_t min2 = 0, int32_t max2 = 0, int32_t* v2 = nullptr,
            const char* l3 = "", int32_t min3 = 0, int32_t max3 = 0, int32_t* v3 = nullptr, const char* l4 = "",
            int32_t min4 = 0, int32_t max4 = 0, int32_t* v4 = nullptr) {
  int32_t n2 = 0, n3 = 0, n4 = 0;
  bool aborted = false;
  QRLDialogLong4(caption, text, l1, min1, max1, v1, l2, min2, max2, v2 ? *v2 : n2, l3, min3, max3, v3 ? *v3 : n3, l4,
                 min4, max4, v4 ? *v4 : n4, aborted);
  // True when the dialog was accepted. Entries in v1 and in the fields v2..v4 point to are changed
  // in either case only as far as QRLDialogLong4 changes them.
  return !aborted;
}

void gntNil(const char* command, int32_t i1 = 0, int32_t i2 = 0, int32_t i3 = 0, int32_t i4 = 0,
            const std::string& s1 = {}, const std::string& s2 = {}) {
  // The two double parameters are always 0. Up to four integers and two file names go through.
  HFMenuSqueeze(command, "NIL", i1, i2, i3, i4, 0, 0, s1, s2);
}

HFGiantImageValues& gntImageValues() {
  HFGiantImageValues& v = HFExtrasMenu.giant;
  // Runs once per program run. The reset to {} comes before the defaults, so unset fields are 0.
  if (!v.initialized) {
    v = {};
    v.tilesX = v.tilesY = 4;
    v.reduction = 2, v.filter = 1;
    v.enlargement = 2;
    // dataType -1 lies outside the dialog's 0..16 range. If it comes back unchanged, gntConvert
    // clamps it to 0.
    v.grey0Target = 0, v.sourceGreyQ = 255, v.greyQTarget = 255, v.dataType = -1;
    v.initialized = true;
  }
  return v;
}

HFGiantSlicingValues& gntSlicingValues() {
  HFGiantSlicingValues& v = HFExtrasMenu.slicing;
  // Same first-use pattern as gntImageValues.
  if (!v.initialized) {
    v = {};
    v.sectors = 4;
    v.tilesX = v.tilesY = 4;
    // overlapDesectoring -1 is the "Auto" value in the desectoring dialog.
    v.overlapSectoring = 100, v.overlapDesectoring = -1, v.overlapTiling = 8, v.overlapBuilding = 0;
    v.marginMode = 3;
    v.initialized = true;
  }
  return v;
}

// Indexed by the type number 0..16 in the same order as the dialog text. Entry 0 goes with "no
// change".
const char* const kGntTypeNames[] = {"",        "VOID",     "BINARY",   "NONARY",   "BYTE",   "CHAR",
                                     "SHORT",   "RELIEF",   "TETRABYT", "INTEGER",  "FIXPOINT", "SINGLE",
                                     "OCTABYTE", "LONG",    "CURRENCY", "DOUBLE",   "COMPLEX"};

void gntConvert(HFGiantImageValues& v) {
  const char* cancelled = "Riesenbild konvertieren abgebrochen";
  std::string source, target;
  if (!gntOpen("Quell-Riesenbilddatei für Konvertierung", cancelled, source)) return;
  // Both files are asked for before the parameters, and a cancel in either one ends the item.
  if (!gntSave("Quell-Zielbilddatei für Konvertierung", cancelled, target)) return;
  bool aborted = false;
  // Each grey field is limited to ±214748.3648, and the type field to 0..16.
  QRLDialogDouble4("Konvertierungsparameter",
                   "Es kann eine lineare Funktion, sowie ein Ziel-Datentyp angegeben werden. "
                   "Datentyp:  0=Keine Änderung  1=Void  2=Binary"
                   "  3=Nonary  4=Byte  5=Char  6=Short  7=Relief  8=Tetrabyte  9=Integer  10=Fixpoint  11=Single"
                   "  12=Octabyte  13=Long  14=Currency  15=Double  16=Complex.",
                   "Grauwert 0 transformieren in ...", -214748.3648, 214748.3647, v.grey0Target, "Quellgrauwert Q",
                   -214748.3648, 214748.3647, v.sourceGreyQ, "Grauwert Q transformieren in ...", -214748.3648,
                   214748.3647, v.greyQTarget, "Datentyp 0-16", 0, 16, v.dataType, aborted);
  if (aborted) return;
  // The type is rounded once and both the key and the number come from it,
  // so a fractional entry cannot leave an earlier command's text as the type.
  int32_t type = platform::clampToInt32(v.dataType);
  // For example, an entry of 7.6 rounds to 8 and gives "TETRABYT" with number 8. Out-of-range
  // results are clamped to 0 or 16.
  if (type < 0) type = 0;
  if (type > 16) type = 16;
  // The type name reaches the command through CMDExtraStr1 and the number as the first integer.
  CMDExtraStr1 = kGntTypeNames[type];
  // The Q target goes through CMDExtraPar1. grey0Target and sourceGreyQ go as the two doubles.
  CMDExtraPar1 = v.greyQTarget;
  HFMenuSqueeze("Riesenbild konvertieren", "NIL", type, 0, 0, 0, v.grey0Target, v.sourceGreyQ, source, target);
}

}  // namespace

void QRLMenuGiantImage(int16_t& Index) {
  // Fetched for every index, so the defaults are set even by items that use none of them.
  HFGiantImageValues& v = gntImageValues();
  const std::string filterLabel = "Filter (ohne/Gauß-3/Gauß-5/Meier-5)";
  std::string source, target;
  switch (Index) {
    // Items 17 to 27 send their command with no files or numbers.
    case 17: gntNil("BMP zu Riesenbild"); break;
    case 18: gntNil("BMP zu Riese/DFN"); break;
    case 19: gntNil("Riesenbild zu BMP"); break;
    case 25: gntNil("Tiff zu Riesenbild"); break;
    case 26: gntNil("Tiff zu Ries/DFN"); break;
    case 27: gntNil("Riesenbild zu Tiff"); break;
    case 31: {
      if (!gntOpen("Riesenbild, das verkleinert angezeigt werden soll", "Riesenbild verkleinert anzeigen abgebrochen",
                   source))
        return;
      // Items 31 and 51 share reduction (2..20) and filter (0..3), so a value entered in one shows
      // up in the other.
      if (!gntAsk("Riesenbild verkleinert anzeigen", "", "Verkleinerungsfaktor", 2, 20, v.reduction,
                  filterLabel.c_str(), 0, 3, &v.filter))
        return;
      HFMenuSqueeze("Riesenbild anzeigen", "NEW", v.reduction, v.filter, 0, 0, 0, 0, source);
      break;
    }
    case 41: {
      if (!gntOpen("Quell-Riesenbild für Kacheln", "Riesenbild kacheln abgebrochen", source)) return;
      // Here tiles may go up to 360. These fields are separate from the slicing menu's tile
      // counts.
      if (!gntAsk("Riesenbild kacheln", "", "Kachelanzahl X", 1, 360, v.tilesX, "Kachelanzahl Y", 1, 360, &v.tilesY))
        return;
      gntNil("Riesenbild kacheln", v.tilesX, v.tilesY, 0, 0, source);
      break;
    }
    case 43: {
      const char* cancelled = "Kacheln zusammensetzen abgebrochen";
      if (!gntOpen("Dateiname der Südostkachel (mit höchstem Suffix)", cancelled, source)) return;
      if (!gntAsk("Riesenbild kacheln, Startkachel wählen",
                  std::string("Es lässt sich eine Startkachel > _%a001 wählen.") + kGntCrLf +
                      "Startkachel 0/0 = gesamtes Vollbild aufbauen (Standardfall)",
                  "Startkachel X (Kolonne)", 0, 360, v.startX, "Startkachel Y (Zone, 1=a ... 26=z ...)", 0, 360,
                  &v.startY)) {
        // Unlike the other items, this one also writes the cancel text when the parameter dialog
        // is cancelled.
        HFSStatus(cancelled);
        return;
      }
      gntNil("Riesenbild aufbauen", v.startX, v.startY, 0, 0, source);
      break;
    }
    case 51: {
      const char* cancelled = "Riesenbild verkleinern abgebrochen";
      if (!gntOpen("Quell-Riesenbild für Verkleinerung", cancelled, source)) return;
      if (!gntSave("Ziel-Riesenbilddatei für Verkleinerung", cancelled, target)) return;
      if (!gntAsk("Riesenbild verkleinern", "", "Verkleinerungsfaktor", 2, 20, v.reduction, filterLabel.c_str(), 0, 3,
                  &v.filter))
        return;
      gntNil("Riesenbild verkleinern", v.reduction, v.filter, 0, 0, source, target);
      break;
    }
    case 53: {
      const char* cancelled = "Riesenbild vergrößern abgebrochen";
      if (!gntOpen("Quell-Riesenbilddatei für Vergrößerung", cancelled, source)) return;
      if (!gntSave("Ziel-Riesenbilddatei für Vergrößerung", cancelled, target)) return;
      // Enlargement is limited to 1..20.
      if (!gntAsk("Riesenbild vergrößern", "", "Vergrößerungsfaktor", 1, 20, v.enlargement)) return;
      gntNil("Riesenbild vergrößern", v.enlargement, 0, 0, 0, source, target);
      break;
    }
    case 61:
      if (!gntOpen("Quell-Riesenbild für Bänder separieren", "Riesenbild bandseparieren abgebrochen", source)) return;
      gntNil("Riesenbild bandseparieren", 0, 0, 0, 0, source);
      break;
    case 62:
      if (!gntOpen("Dateiname des letzten Bandes", "Einzelbänder bandkombinieren abgebrochen", source)) return;
      gntNil("Riesenbild bandkombinieren", 0, 0, 0, 0, source);
      break;
    case 67: {
      const char* cancelled = "Riesenbildmatrixgröße ändern abgebrochen";
      if (!gntOpen("Quell-Riesenbilddatei für Größenänderung", cancelled, source)) return;
      if (!gntSave("Ziel-Riesenbilddatei für Größenänderung", cancelled, target)) return;
      // The dialog asks right, top, left, bottom.
      if (!gntAsk("Riesenbildgröße ändern", "", "Spalten rechts ergänzen", -50000, 50000, v.addRight,
                  "Zeilen oben ergänzen", -50000, 50000, &v.addTop, "Spalten links ergänzen", -50000, 50000,
                  &v.addLeft, "Zeilen unten ergänzen", -50000, 50000, &v.addBottom))
        return;
      // The command takes left, bottom, right, top. For example, entering 10, 0, 5, 0 sends 5, 0,
      // 10, 0.
      gntNil("Riesenbildgröße ändern", v.addLeft, v.addBottom, v.addRight, v.addTop, source, target);
      break;
    }
    case 81:
      // The explanation is shown before the file dialog, so it appears even when the file dialog
      // is then cancelled.
      platform::MsgBox(std::string("Die Steuerdaten einer Riesenbilddatei werden in ein Akkumulator-Leerbild "
                                   "übertragen.") +
                           kGntCrLf + kGntCrLf + "Zeilen-, Spalten-, Bandzahl, Datentyp etc. werden aber konstant "
                           "festgesetzt.",
                       platform::kMbOK, "Riesenbild observieren");
      if (!gntOpen("Quell-Riesenbild", "Riesenbild observieren abgebrochen", source)) return;
      HFMenuSqueeze("Riesenbild observieren", "NEW", 0, 0, 0, 0, 0, 0, source);
      break;
    case 82:
      platform::MsgBox(std::string("Die Steuerdaten des Akkumulators werden in eine/mehrere Riesenbilddatei(en) "
                                   "übertragen. Zeilen-, Spalten-, Bandzahl, Datentyp etc. bleiben aber "
                                   "unverändert.") +
                           kGntCrLf + kGntCrLf +
                           "(Mehrere Dateinamen möglich, diese sollten aber keine Leerzeichen enthalten)",
                       platform::kMbOK, "Riesenbild(er) kompromittieren");
      // The extended save dialog can return several names in one string, and that string is passed
      // on as is.
      source = SUBDatSaveDialogEx("Ziel-Riesenbild(er)", kGntFilter);
      if (FIXErrCode == 91) return HFSStatus("Riesenbild kompromittieren abgebrochen");
      gntNil("Riesenbild kompromittieren", 0, 0, 0, 0, source);
      break;
    case 91: gntConvert(v); break;
    default: break;
  }
}

void QRLMenuGiantArithmetic(int16_t& Index) {
  // All three files are asked for before the index is checked, so an index that is not listed
  // still opens three dialogs. Any nonzero FIXErrCode stops the item.
  std::string first = SUBDatOpenDialog("1. Quell-Riesenbilddatei", kGntFilter);
  if (FIXErrCode != 0) return;
  std::string second = SUBDatOpenDialog("2. Quell-Riesenbilddatei", kGntFilter);
  if (FIXErrCode != 0) return;
  std::string target = SUBDatSaveDialog("Ziel-Riesenbilddatei", kGntFilter);
  if (FIXErrCode != 0) return;
  struct Item {
    int16_t index;
    const char* command;
  };
  static constexpr Item kItems[] = {{11, "Riesenbild/Add"}, {12, "Riesenbild/Sub"}, {13, "Riesenbild/Mul"},
                                    {14, "Riesenbild/Div"}, {21, "Riesenbild/And"}, {22, "Riesenbild/Or"},
                                    {31, "Riesenbild/Max"}, {32, "Riesenbild/Min"}, {41, "Riesenbild/MAdd"}};
  for (const Item& it : kItems) {
    if (it.index != Index) continue;
    // The target reaches the command through CMDExtraStr1. The two sources go as the string
    // parameters.
    CMDExtraStr1 = target;
    gntNil(it.command, 0, 0, 0, 0, first, second);
    return;
  }
}

void QRLMenuGiantSlicing(int16_t& Index) {
  // Separate defaults for this menu. For example, tiles start at 4x4 with margin mode 3.
  HFGiantSlicingValues& v = gntSlicingValues();
  std::string file;
  switch (Index) {
    case 163:
      if (!gntOpen("Quell-Riesenbild für Bytebilder fraktionieren", "Riesenbild bytefraktionieren abgebrochen",
                   file))
        return;
      gntNil("Riesenbild bytefraktionieren", 0, 0, 0, 0, file);
      break;
    case 164:
      if (!gntOpen("Dateiname des hochwertigsten (oder auch irgendeines) Bytescheibenbildes",
                   "Einzelbilder bytesynthetisieren abgebrochen", file))
        return;
      gntNil("Riesenbild bytesynthetisieren", 0, 0, 0, 0, file);
      break;
    case 172:
      if (!gntOpen("Quell-Riesenbild für Kacheln (mit Überlappung)", "Riesenbild überlappt kacheln abgebrochen", file))
        return;
      // Here tiles are limited to 1..30, overlap to 1..64 and margin mode to 0..4.
      if (!gntAsk("Riesenbild kacheln (mit Überlappung)",
                  "Außenrandmodus: 0=Null 1=<leer>* 2=Linear fortsetzen 3=Spiegeln 4=Extrapolieren. (* Bei <leer> "
                  "muss der Datentyp -9999 speichern können.)",
                  "Kachelanzahl X", 1, 30, v.tilesX, "Kachelanzahl Y", 1, 30, &v.tilesY, "Anzahl Überlappungspixel",
                  1, 64, &v.overlapTiling, "Außenrandmodus (0-4)", 0, 4, &v.marginMode))
        return;
      gntNil("Riesenbild kac/Over", v.tilesX, v.tilesY, v.overlapTiling, v.marginMode, file);
      break;
    case 173:
      if (!gntOpen("Dateiname der Südostkachel (mit höchstem Suffix)", "Kacheln überlappt zusammensetzen abgebrochen",
                   file))
        return;
      // An overlap of 0 means automatic, and 0/0 as start tile builds the whole image.
      if (!gntAsk("Riesenbild aus Kacheln aufbauen (mit Überlappung)",
                  std::string("Automatisch bedeutet, dass zur Ermittlung der Anzahl der Überlappungspixel das "
                              "Headerwort Aux1 ausgewertet wird.") +
                      kGntCrLf +
                      "Es lässt sich eine Startkachel > _%a001 wählen. Startkachel 0/0 = gesamtes Vollbild aufbauen "
                      "(Standardfall).",
                  "Anzahl Überlappungspixel (0=Automatisch)", 0, 64, v.overlapBuilding, "Anzahl Spaltpixel", 0, 64,
                  &v.splitPixels, "Startkachel X (Kolonne)", 0, 360, &v.startX,
                  "Startkachel Y (Zone, 1=a ... 26=z ...)", 0, 360, &v.startY))
        return;
      gntNil("Riesenbild auf/Over", v.overlapBuilding, v.splitPixels, v.startX, v.startY, file);
      break;
    case 176:
      if (!gntOpen("Quell-Riesenbild für Sektorieren", "Riesenbild sektorieren abgebrochen", file)) return;
      // Rotation is entered in degree-ppm, from 0 to 360000000.
      if (!gntAsk("Riesenbild sektorieren (sektoriert wird immer mit Überlappung)",
                  "Eine mögliche Pixelrotation kann in Grad-ppm von 0 ... 360000000 angegeben werden.",
                  "Sektorenanzahl", 1, 360, v.sectors, "Anzahl Überlappungspixel", 0, 1200, &v.overlapSectoring,
                  "Pixelrotation in ppm", 0, 360000000, &v.rotationSectoring))
        return;
      gntNil("Riesenbild sekto", v.sectors, v.overlapSectoring, v.rotationSectoring, 0, file);
      break;
    case 177:
      if (!gntOpen("Dateiname des letzten Sektors (mit höchstem Suffix)", "Kacheln desektorieren abgebrochen", file))
        return;
      // -1 is the automatic value for both fields.
      if (!gntAsk("Riesenbild aus Sektoren wieder aufbauen (desektoriert wird immer mit Überlappung)",
                  std::string("Auto(matisch) bedeutet, dass Überlappungspixel bzw. Rotation den Headerworten Aux1 "
                              "bzw. Aux2 entnommen werden.") +
                      kGntCrLf + "Eine mögliche Pixelrotation kann in Grad-ppm von 0 ... 360000000 angegeben werden.",
                  "Anzahl Überlappungspixel (-1=Auto)", -1, 1200, v.overlapDesectoring,
                  "Pixelrotation in Grad-ppm (-1=Auto)", -1, 360000000, &v.rotationDesectoring))
        return;
      // The first integer is always 0, and overlap and rotation take the second and third places.
      gntNil("Riesenbild desek", 0, v.overlapDesectoring, v.rotationDesectoring, 0, file);
      break;
    default: break;
  }
}
