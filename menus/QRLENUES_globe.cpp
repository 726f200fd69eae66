// The globe menu: settings, world maps and gore projection, and the big
// globes whose world map is cut into sectors that are projected and exported
// file to file.
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCTIF.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus_internal.h"
#include "menus/QRLENUES_custom.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "projection/QPSUBGLO.h"

namespace {

// Runs the globe menu's items. Each body asks for file names through the file dialogs and checks
// FIXErrCode after every dialog. It then either hands the names to the squeeze dispatcher as a
// named command or, for the big-globe import and export, calls the raster exchange routines
// directly on RMMat[0]. Some bodies treat only code 91 as a stop and write a status text for it;
// others stop silently on any nonzero code. A few bodies also set CMDExtraStr1 or CMDExtraStr2
// before their squeeze call, on top of the call's own two string arguments.
constexpr const char* kFixFilter = "Fixbilder|*.fix";
constexpr const char* kGloFilter = "Globenparameterdatei|*.glo|Alle Dateien|*.*";
constexpr const char* kGloTitle = "Dateiname der Globenparameterdatei";

// Any nonzero code counts, so both code 91 and any other dialog error end the calling body without
// a message.
bool globeFailed() { return FIXErrCode != 0; }

// Only writes the status line; callers write `return globeCancelledText(...)`, which compiles
// because both functions return void.
void globeCancelledText(const char* text) { HFSStatus(text); }

// The failure box of a direct import or export: the code and its text.
void globeErrorBox(const char* title, const char* lead) {
  std::string text;
  // The box reads lead, the numeric code and its description in parentheses; for example, code 5
  // gives "…Fehlercode 5 (description)".
  FIXDescErrorText(FIXErrCode, text);
  platform::MsgBox(std::string(lead) + std::to_string(FIXErrCode) + " (" + text + ")", platform::kMbOK, title);
}

}  // namespace

std::string QRLGlobeExportName(const std::string& source, const std::string& extension) {
  // Only the file name's own extension is replaced: a "." in a folder name
  // must not cut the path and send the export into another folder.
  const size_t slash = source.find_last_of("/\\");
  // Example: "C:\maps.v2\earth" has its last "." before nameStart, so the stem is the whole source
  // and "bmp" yields "C:\maps.v2\earth.bmp"; "C:\maps\earth.fix" yields "C:\maps\earth.bmp"; an
  // empty source yields ".bmp".
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = source.rfind('.');
  const std::string stem = (dot == std::string::npos || dot < nameStart) ? source : source.substr(0, dot);
  return stem + "." + extension;
}

void QRLMenuGlobe(int16_t& Index) {
  switch (Index) {
    case 10: HFMenuSqueeze("Globus/Einstellungen", "NIL"); break;
    case 20: {
      const std::string f = SUBDatOpenDialog(kGloTitle, kGloFilter);
      // Stops on any nonzero code, so the command never runs after a dialog that reported an
      // error.
      if (globeFailed()) return;
      HFMenuSqueeze("Globus/Para/laden", "NIL", 0, 0, 0, 0, 0, 0, f);
      break;
    }
    case 30: {
      const std::string f = SUBDatOpenDialogEx(kGloTitle, kGloFilter);
      if (globeFailed()) return;
      HFMenuSqueeze("Globus/Para/speichern", "NIL", 0, 0, 0, 0, 0, 0, f);
      break;
    }
    case 110: HFMenuSqueeze("Globus/Fix öffnen", "NEW"); break;
    case 190: HFMenuSqueeze("Globus/Test", "UNI", OPTGeoIntMod); break;
    case 210: HFMenuSqueeze("Globus/RTA-Trans", "UNI", OPTGeoIntMod); break;
    case 996:
      platform::MsgBox(
          "Die Globussegment-Funktionen ermöglichen eine perfekte, komfortable und schnelle Globenherstellung "
          "ohne kartographische Vorkenntnisse. "
          "Beliebige Bilder werden so projiziert, dass Globussegmente („Kugelzweiecke“) entstehen. Diese können "
          "dann auf Kugeln aufgebracht werden.\r\n\r\n"
          "Die Bilder können als Tiff-Bilder, Bmp-Bilder oder Fixbilder vorliegen. \r\n\r\n"
          "Als erstes bitte immer die „Einstellungen“ vornehmen. Segmentanzahl, Durchmesser und Auflösung sind "
          "beliebig wählbar. "
          "Zur Herstellung sehr großer Globen bis 12000 mm Durchmesser gibt es das Untermenü „Große Globen“.",
          platform::kMbOK, "Globussegmente: Kurzinformation");
      break;
    default: break;
  }
}

// Index 10 runs the Bmp command and 20 the Tif command; any other index is ignored.
void QRLMenuGlobeLoad(int16_t& Index) {
  if (Index == 10) HFMenuSqueeze("Globus/Bmp öffnen", "NEW");
  else if (Index == 20) HFMenuSqueeze("Globus/Tif öffnen", "NEW");
}

// Big-globe items: shrinking a world map (120), the generator image (210), sectoring (310) and
// projecting one image or all sectors (410/420).
void QRLMenuGlobeBig(int16_t& Index) {
  switch (Index) {
    case 120: {
      const std::string s = SUBDatOpenDialog("Dateiname der Erdkarte für Verkleinerung", kFixFilter);
      // Only code 91 ends the item here. Any other nonzero code from a dialog does not stop it,
      // and the command runs with the returned names: the source as the first string, the target
      // as the second.
      if (FIXErrCode == 91) return globeCancelledText("Große Globen: Erdkarte verkleinern abgebrochen");
      const std::string t = SUBDatSaveDialog("Dateiname der verkleinerten Erdkarte", kFixFilter);
      if (FIXErrCode == 91) return globeCancelledText("Große Globen: Erdkarte verkleinern abgebrochen");
      HFMenuSqueeze("Riesenbild verkleinern", "NIL", 10, 2, 0, 0, 0, 0, s, t);
      break;
    }
    case 210: {
      const std::string f = SUBDatOpenDialogEx("Dateiname des Generatorbildes", kFixFilter);
      if (globeFailed()) return;
      HFMenuSqueeze("Glob/Big/Generator", "NIL", 0, 0, 0, 0, 0, 0, f);
      break;
    }
    case 310: {
      // With m below 1 the item shows a message box and returns before any dialog opens.
      if (m < 1) {
        platform::MsgBox("Sektorenanzahl " + platform::formatNumber(m) +
                             ". Sektorierung ist nicht aktiv. Bitte erst unter Einstellungen eine Sektorenanzahl "
                             ">1 wählen.",
                         platform::kMbOK, "Große Globen: Sektorieren");
        return;
      }
      const std::string f = SUBDatOpenDialog("Dateiname der Erdkarte", kFixFilter);
      if (globeFailed()) return;
      // Halves to the even neighbour; a count beyond 32 bits cannot be a sector count.
      const double sectors = std::nearbyint(std::fmin(m, 2147483647.0));
      // Example: m = 4.5 gives 4 and m = 5.5 gives 6; m = 3e10 is first clamped to 2147483647, so
      // the int32_t cast stays in range. SecOverPix and Lambda0 travel as the second integer and
      // the first real argument.
      HFMenuSqueeze("Glob/Big/Sektorieren", "NIL", static_cast<int32_t>(sectors), SecOverPix, 0, 0, Lambda0, 0, f);
      break;
    }
    case 410:
    case 420: {
      // Both items ask for three names in the same order and stop on any nonzero code. Item 420
      // runs the Cmp command of type NIL, and its prompts ask for any one sector file and a result
      // name stem. Item 410 runs the plain Translator of type UNI on one image.
      const bool all = Index == 420;
      const std::string s = SUBDatOpenDialog(
          all ? "Dateiname des 1. oder eines beliebigen Sektors, der projiziert werden soll (mit Sektorsuffix wie "
                "z. B. _$0001)"
              : "Dateiname des Erdbildes oder des Sektors, welche projiziert werden sollen",
          kFixFilter);
      if (globeFailed()) return;
      const std::string g = SUBDatOpenDialog("Dateiname des Generatorbildes", kFixFilter);
      if (globeFailed()) return;
      const std::string r = SUBDatOpenDialogEx(
          all ? "Dateinamenstamm der Ergebnisbilder (ohne Seitensuffix wie z. B. _s0001)"
              : "Dateiname des Globussegmentbildes",
          kFixFilter);
      if (globeFailed()) return;
      // The result name travels through CMDExtraStr1, set before either command. The source and
      // generator names are the command's two strings.
      CMDExtraStr1 = r;
      if (all) HFMenuSqueeze("Glob/Big/Cmp/Translator", "NIL", OPTGeoIntMod, 0, 0, 0, 0, 0, s, g);
      else HFMenuSqueeze("Glob/Big/Translator", "UNI", OPTGeoIntMod, 0, 0, 0, 0, 0, s, g);
      break;
    }
    default: break;
  }
}

// Only indices 10 (Bmp) and 20 (Tiff) run. The two dialogs stop only on code 91, and the chosen
// exchange routine then imports source into target through RMMat[0].
void QRLMenuGlobeBigImport(int16_t& Index) {
  if (Index != 10 && Index != 20) return;
  const bool bmp = Index == 10;
  const char* cancelled = bmp ? "Große Globen: Erdkarte in Riesenbild importieren abgebrochen"
                              : "Große Globen: Tiff-Erdkarte in Fixbild importieren abgebrochen";
  const std::string source =
      bmp ? SUBDatOpenDialog("Dateiname des Bmp-Erdbildes, das importiert werden soll", "Bmp-Bilder|*.bmp")
          : SUBDatOpenDialog("Dateiname des Tiff-Erdbildes, das importiert werden soll", "Tiff-Bilder|*.tif");
  if (FIXErrCode == 91) return globeCancelledText(cancelled);
  const std::string target = SUBDatSaveDialog("Dateiname der importierten Erdkarte", kFixFilter);
  if (FIXErrCode == 91) return globeCancelledText(cancelled);
  if (bmp) EXCBmpImport(RMMat[0], 0, source, 0, target, -1);
  else EXCTifImport(RMMat[0], 0, source, 0, target, -1);
  if (FIXErrCode != 0) {
    globeErrorBox("Erdkarte importieren", "Fehler bei Erdkarte importieren. Fehlercode ");
    // A failed import leaves no new file: rewriting the header would change
    // the georeference of whatever older file carries that name.
    return;
  }
  // After a successful import, the target's header is read into RMHeader[31], passed to
  // SUBGloSetGeoProjection as slot 31, and written back to the same file. A failed read ends the
  // item silently, before any write.
  FIXHdrRead(RMHeader[31], target);
  if (FIXErrCode != 0) return;
  int32_t slot = 31;
  SUBGloSetGeoProjection(slot);
  FIXHdrWrite(RMHeader[31], target);
}

// No save dialog is shown: the target name is derived from the source by QRLGlobeExportName with
// "bmp" or "tif".
void QRLMenuGlobeBigExport(int16_t& Index) {
  if (Index != 10 && Index != 20) return;
  const bool bmp = Index == 10;
  const std::string source =
      SUBDatOpenDialog("Dateiname des Fix-Segmentbildes, das exportiert werden soll", kFixFilter);
  if (FIXErrCode == 91)
    return globeCancelledText(bmp ? "Große Globen: Fix-Segmentbild in Bmp-Bild exportieren abgebrochen"
                                  : "Große Globen: Fix-Segmentbild in Tiff-Bild exportieren abgebrochen");
  const std::string target = QRLGlobeExportName(source, bmp ? "bmp" : "tif");
  if (bmp) EXCBmpExport(RMMat[0], 0, target, 0, source);
  else EXCTifExport(RMMat[0], 0, target, 0, source);
  // Success ends silently; only a failure shows a box with the code and its text.
  if (FIXErrCode == 0) return;
  if (bmp)
    globeErrorBox("Segmentbild in Bmp exportieren", "Fehler bei Segmentbild in Bmp exportieren. Fehlercode ");
  else
    globeErrorBox("Segmentbild in Tiff exportieren", "Fehler bei Segmentbild in Tiff exportieren. Fehlercode ");
}

// The chosen page name is the command's first string, and Index 10 passes "bmp" and 20 passes
// "tif" as its second.
void QRLMenuGlobeBigCompleteExport(int16_t& Index) {
  if (Index != 10 && Index != 20) return;
  const std::string f = SUBDatOpenDialog(
      "Dateiname der 1. oder einer beliebigen Seite, die exportiert werden soll (mit Seitensuffix wie z. B. _s0001)",
      kFixFilter);
  if (FIXErrCode == 91)
    return globeCancelledText("Große Globen: Fix-Segmentbild in Bmp- oder Tiff-Bild exportieren abgebrochen");
  HFMenuSqueeze("Glob/Big/Cmp/Exportieren", "NIL", 0, 0, 0, 0, 0, 0, f, Index == 10 ? "bmp" : "tif");
}

void QRLMenuGlobeBigBatch(int16_t& Index) {
  if (Index != 10 && Index != 20) return;
  const bool bmp = Index == 10;
  // CMDExtraStr2 is set before any dialog, so it keeps the format even when a dialog is cancelled.
  // CMDExtraStr1 gets the stem only after all three dialogs succeeded.
  CMDExtraStr2 = bmp ? "bmp" : "tif";
  constexpr const char* cancelled = "Große Globen: Gesamtprozess abgebrochen";
  const std::string map = SUBDatOpenDialog("Dateiname der zu projizierenden, importierten Erdkarte", kFixFilter);
  if (FIXErrCode == 91) return globeCancelledText(cancelled);
  const std::string gen = SUBDatOpenDialog("Dateiname des Generatorbildes", kFixFilter);
  if (FIXErrCode == 91) return globeCancelledText(cancelled);
  // The stem dialog filters by the chosen output format, while the two input dialogs filter Fix
  // images.
  const std::string stem = SUBDatSaveDialog("Dateinamenstamm der Ergebnisbilder (ohne Seitensuffix wie z. B. _s0001)",
                                            bmp ? "Bmp-Bilder|*.bmp" : "Tif-Bilder|*.tif");
  if (FIXErrCode == 91) return globeCancelledText(cancelled);
  CMDExtraStr1 = stem;
  HFMenuSqueeze("Glob/Big/Gesamtprozess", "NIL", 0, 0, 0, 0, 0, 0, map, gen);
}
