/*
 * Builds one height mosaic in the accumulator store from a rectangle of terrain tiles (HGT, BIL,
 * DTED level 1 or 2), each tile named after its south-west corner. The tile names come from a
 * pattern the user derives from one chosen file: marker characters stand for the signs and digit
 * runs of longitude and latitude, and the positions and replacement strings are kept in shared
 * settings. EXCHgtSetPattern must run before the pattern checks, EXCHgtTileName and
 * EXCHgtCornerFromName, which only read what it set. EXCHgtImportTiled asks for pattern, corner,
 * tile counts, missing value and reduction, refuses DTED tiles of other counts, clears the mosaic,
 * then reads each tile into store 25 and inserts it.
 */
#include "exchange/terrain/QPEXCHGT_tiled.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/terrain/QPEXCHGT.h"
#include "exchange/terrain/QPEXCHGT_dted.h"
#include "fixlib/FIXLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBSTA.h"

namespace {

// The mosaic is cleared to this value, and missing code -2 selects it.
constexpr float kTiledEmpty = -9999.0f;
// Black and white levels derived from the mosaic's minimum and maximum are clamped to plus or
// minus this value.
constexpr double kTiledLevelLimit = 214748.36;
// Each tile is read into store 25 in turn; store 24 is only freed here, together with 25, outside
// the test generation.
constexpr int32_t kTile = 25;
constexpr int32_t kScratch = 24;

void tiledStatus(const std::string& text) { HFSStatus(text); }
// Second status line, set and refreshed at once; during the loop it names the tile being read.
void text1(const std::string& text) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(text);
  s.refresh();
}

// One format's tiles: title, file dialog, cell extent and sample spacing.
struct Format {
  std::string word, title, dialog, filter;
  // Selects EXCHgtReadDted over EXCHgtReadRaw and enables the count check before the mosaic is
  // cleared.
  bool dted = false;
  // Extents in degrees, spacings in arc seconds; DTED keeps the 1-degree extents.
  double extentX = 1, extentY = 1, spacingX = 3, spacingY = 3;
};

// The word is compared exactly, so case matters; false for any other word, which the caller
// reports as 98.
bool formatOf(const std::string& word, Format& f) {
  f.word = word;
  if (word == "HGT" || word == "BIL") {
    const bool hgt = word == "HGT";
    f.title = hgt ? "Hgt-Import (gekachelt)" : "Bil-Import (gekachelt)";
    f.dialog = hgt ? "Irgendeine oder südwestlichste Hgt-Datei für Hgt-Import/gekachelt"
                   : "Irgendeine oder südwestlichste Bil-Datei für Bil-Import/gekachelt";
    f.filter = hgt ? "Hgt-Dateien|*.hgt" : "Bil-Dateien|*.bil";
    int32_t c = 0, r = 0;  // a spacing of 0 becomes 0.01 in the settings
    // Called before the settings are copied, so a spacing of 0 has already become 0.01; a count
    // beyond 32 bits raises an overflow fault.
    if (!EXCHgtFileSize(c, r)) platform::raiseFault(platform::kFaultOverflow);
    f.extentX = ImageDegreeX, f.extentY = ImageDegreeY, f.spacingX = PixelArcsecX, f.spacingY = PixelArcsecY;
    return true;
  }
  if (word == "DT1" || word == "DT2") {
    const bool one = word == "DT1";
    f.dted = true;
    f.title = one ? "SRTM DTED Level 1 Import (gekachelt)" : "SRTM DTED Level 2 Import (gekachelt)";
    f.dialog = one ? "Irgendeine oder südwestlichste SRTM-DTED-1-Datei für Dt1-Import/gekachelt"
                   : "Irgendeine oder südwestlichste SRTM-DTED-2-Datei für Dt2-Import/gekachelt";
    f.filter = one ? "Dt1-Dateien|*.dt1|Dt2-Dateien|*.dt2" : "Dt2-Dateien|*.dt2|Dt1-Dateien|*.dt1";
    // DTED spacing follows the level: 3 arc seconds for level 1, 1 for level 2.
    f.spacingX = f.spacingY = one ? 3 : 1;
    return true;
  }
  return false;
}

// Samples of one tile side before and after the reduction r.
int32_t samples(double extent, double spacing) {
  // Grid samples including both edges, for example extent 1 and spacing 3 gives 3600 / 3 + 1 =
  // 1201; a result outside 32 bits raises an overflow fault.
  const auto n = platform::toInt32(platform::roundHalfEven(extent * 3600.0 / spacing + 1.0));
  if (!n) platform::raiseFault(platform::kFaultOverflow);
  return *n;
}
int32_t reduced(int32_t n, int32_t r) {
  // The added 0.000001 lifts exact halves above the tie: n = 4, r = 2 gives 2.500001, so 3 rather
  // than the half-even 2; n = 1201, r = 4 gives 301.
  return static_cast<int32_t>(platform::roundHalfEven((n - 1) / static_cast<double>(r) + 1.000001));
}

// A failed tile in the full size of its format and reduction, filled with the
// missing value, so that its area takes that value wherever the mosaic is
// still empty.
void missingTile(const Format& f, int32_t r, int32_t lon, int32_t lat, float value) {
  // The tile is as large as a reduced read of its format would be.
  int32_t X = reduced(samples(f.extentX, f.spacingX), r), Y = reduced(samples(f.extentY, f.spacingY), r);
  uint8_t nb = 1;
  FIXHeader& h = RMHeader[kTile];
  FIXHdrInit(h, X, Y, nb, 1, "FIXPOINT");
  FIXMatClear(h, RMMat[kTile], FixBandValues{value});
  RMOccupied[kTile] = -1;
  h.ImgDTyp = "FIXPOINT";
  h.GeoSWPX = fixToCur(lon);
  h.GeoSWPY = fixToCur(lat);
  // The north-east corner spans (X - 1) * r samples: DT1 with r = 1 gives 1200 * 3 / 3600 = 1
  // degree.
  h.GeoNEPX = fixToCur(lon + (X - 1) * r * f.spacingX / 3600.0);
  h.GeoNEPY = fixToCur(lat + (Y - 1) * r * f.spacingY / 3600.0);
  h.GeoNUni = "DEGREE";
  h.RadBLev = 0;
  h.RadWLev = fixToCur(4000);
  h.GeoScaX = h.GeoScaY = fixToCur(1000000);
}

// The absolute degrees with leading zeros, cut to the last `len` digits.
std::string digits(int32_t v, int32_t len) {
  // Through int64, so the smallest int32 has an absolute value; for example v = -7, len = 3 gives
  // "007", and v = 1234, len = 3 gives "234".
  std::string s = std::to_string(std::abs(static_cast<int64_t>(v)));
  if (len <= 0) return "";
  if (static_cast<int32_t>(s.size()) < len) s.insert(0, static_cast<size_t>(len) - s.size(), '0');
  return s.substr(s.size() - static_cast<size_t>(len));
}

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  // The search goes on after the inserted text, so a replacement that contains `what` is not
  // matched again; an empty `what` returns first and cannot loop.
  for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size()) s.replace(p, what.size(), with);
}

// A result of 0 counts as "not found" in the checks below.
int32_t position(const std::string& s, const char* c) { return static_cast<int32_t>(platform::findChars(s, c)); }

// A generated name that does not exist is looked up in its folder without
// regard to case, as the files were named on a system that ignores it.
std::string existingName(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(fs::path(name), ec)) return name;
  const fs::path p(name);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string base = p.filename().string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (platform::iequals(it->path().filename().string(), base)) return (p.parent_path() / it->path().filename()).string();
  return name;
}

std::string tiledLine(const std::string& label, const std::string& value) { return label + "\t" + value + "\r\n"; }

// The current pattern and its positions, shown for a yes/no/cancel answer.
std::string confirmation(const std::string& file) {
  const auto n = [](int32_t v) { return std::to_string(v); };
  return "\r\n" + tiledLine("Dateiname:       ", file) + "\r\n" + tiledLine("Gradfeldsyntax:  ", FileKeyName) + "\r\n" +
         tiledLine("Position Vorzeichen geographische Länge:      ", n(LonSign)) +
         tiledLine("Position höchste Ziffer geographische Länge:  ", n(LonStart)) +
         tiledLine("Position Einer geographische Länge:           ", n(LonEnd)) +
         tiledLine("Länge Zahlenangabe geographische Länge:       ", n(LonLen)) +
         tiledLine("Ersetzungszeichenkette geographische Länge:   ", LonReplaceStr) + "\r\n" +
         tiledLine("Position Vorzeichen geographische Breite:     ", n(LatSign)) +
         tiledLine("Position höchste Ziffer geographische Breite: ", n(LatStart)) +
         tiledLine("Position Einer geographische Breite:          ", n(LatEnd)) +
         tiledLine("Länge Zahlenangabe geographische Breite:      ", n(LatLen)) +
         tiledLine("Ersetzungszeichenkette geographische Breite:  ", LatReplaceStr) + "\r\nIst das so richtig? \r\n";
}

// Prompt of the input box, which offers the chosen path for editing.
const char* const kExplanation =
    "Die Gradangaben werden aus dem Dateinamen ermittelt.\r\n"
    "\r\n"
    "Ersetzen Sie hierfür bitte die Zeichen im Dateinamen wie folgt:\r\n"
    "\r\n"
    "   $\tVorzeichen geographische Breite (N oder S)\r\n"
    "   <\t1. Ziffer geographische Breite\r\n"
    "   >\tLetzte Ziffer geographische Breite (Einer)\r\n"
    "\r\n"
    "   #\tVorzeichen geographische Länge (E oder W)\r\n"
    "   [\t1. Ziffer geographische Länge\r\n"
    "   ]\tLetzte Ziffer geographische Länge (Einer)\r\n"
    "\r\n"
    "   -\tBeliebiges Füllzeichen\r\n"
    "\r\n"
    "Die Längenangabe soll also typisch durch #[] oder #[-] ersetzt werden, die Breitenangabe durch $<> ...\r\n"
    "\r\n"
    "Beispiel:\r\n"
    "\r\n"
    "Den Dateinamen DN51E092.HGT in D$<>#[-].HGT ändern ...\r\n";

}  // namespace

// For "D$<>#[-].HGT": < at 3 and > at 4 give LatLen 2; [ at 6 and ] at 8 give LonLen 3. The
// replacement strings are not touched here.
void EXCHgtSetPattern(const std::string& pattern) {
  FileKeyName = pattern;
  LatSign = position(pattern, "$");
  LatStart = position(pattern, "<");
  LatEnd = position(pattern, ">");
  LatLen = LatEnd - LatStart + 1;
  LonSign = position(pattern, "#");
  LonStart = position(pattern, "[");
  LonEnd = position(pattern, "]");
  LonLen = LonEnd - LonStart + 1;
}

// Checks run latitude first, and the first failure's text is returned; empty means the digit
// markers are present and in order. The sign markers are optional. A > before < gives LatLen below
// 2.
std::string EXCHgtPatternError() {
  const std::string lat = "Syntaxfehler bei Ermittlung der geographischen Breite. \r\n\r\n";
  const std::string lon = "Syntaxfehler bei Ermittlung der geographischen Länge. \r\n\r\n";
  const std::string absent = "« nicht gefunden.", order = "« in falscher Anordnung.";
  const std::string& p = FileKeyName;
  if (LatStart == 0) return lat + " Zeichen »<« in »" + p + absent;
  if (LatEnd == 0) return lat + " Zeichen »>« in »" + p + absent;
  if (LatLen < 2) return lat + " Zeichen »>« und »<« in »" + p + order;
  if (LonStart == 0) return lon + " Zeichen »[« in »" + p + absent;
  if (LonEnd == 0) return lon + " Zeichen »]« in »" + p + absent;
  if (LonLen < 2) return lon + " Zeichen »]« und »[« in »" + p + order;
  return "";
}

// Also requires every digit position inside the pattern's character count, sign positions of 0 or
// inside, and non-empty replacement strings; sums are taken in int64.
bool EXCHgtPatternValid() {
  if (!EXCHgtPatternError().empty()) return false;
  // Settings come from outside: every position must lie inside the pattern.
  const auto n = static_cast<int64_t>(platform::charCount(FileKeyName));
  const auto inside = [n](int64_t pos) { return pos >= 1 && pos <= n; };
  const auto sign = [&](int64_t pos) { return pos == 0 || inside(pos); };
  return inside(LatStart) && inside(LatEnd) && inside(int64_t{LatStart} + LatLen - 1) && inside(LonStart) &&
         inside(LonEnd) && inside(int64_t{LonStart} + LonLen - 1) && sign(LatSign) && sign(LonSign) &&
         !LatReplaceStr.empty() && !LonReplaceStr.empty();
}

// Signs are replaced before digits. Pattern "D$<>#[-].HGT" with replacement strings "[-]" and
// "<>", at longitude -7 and latitude 51, gives "DN51W007.HGT".
std::string EXCHgtTileName(int32_t longitude, int32_t latitude) {
  std::string s = FileKeyName;
  if (LonSign != 0) replaceAll(s, "#", longitude < 0 ? "W" : "E");
  replaceAll(s, LonReplaceStr, digits(longitude, LonLen));
  if (LatSign != 0) replaceAll(s, "$", latitude < 0 ? "S" : "N");
  replaceAll(s, LatReplaceStr, digits(latitude, LatLen));
  return s;
}

// Reads the digit fields at the pattern's positions in `file`: in "DN51W007.HGT", "007" at 6 with
// "W" at 5 gives -7, and "51" at 3 with "N" gives 51. A field whose start or length is below 1
// gives 0; values are rounded and clamped to plus or minus 1e9.
void EXCHgtCornerFromName(const std::string& file, int32_t& longitude, int32_t& latitude) {
  const auto field = [&](int32_t start, int32_t len) {
    if (start < 1 || len < 1) return 0;
    const double v = platform::roundHalfEven(QRLStrToDbl(platform::midChars(file, static_cast<size_t>(start), len)));
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
  };
  const auto signIs = [&](int32_t pos, const char* c) {
    return pos >= 1 && platform::toUpper(platform::midChars(file, static_cast<size_t>(pos), 1)) == c;
  };
  longitude = field(LonStart, LonLen);
  if (signIs(LonSign, "W")) longitude = -longitude;
  latitude = field(LatStart, LatLen);
  if (signIs(LatSign, "S")) latitude = -latitude;
}

// On success the accumulator holds one FIXPOINT band covering all tiles, levels from its extremes
// and the status counts of read and failed tiles. Codes: 98 unknown word, 70 non-integral or too
// small extent, 16 after four rejected patterns, 90/91 abort.
void EXCHgtImportTiled(ImageMatrix& image, int32_t& store, const std::string& formatWord) {
  HPClearFault();
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    Format f;
    if (!formatOf(formatWord, f)) {
      platform::MsgBox("Programmierfehler. Illegaler Subtyp bei Hgt/Bil/Dt1/Dt2-Import", platform::kMbOK);
      FIXErrCode = 98;
      return;
    }
    const std::string& title = f.title;
    const char* extentError = nullptr;
    // These checks can only fail for HGT and BIL, whose extents come from the settings.
    if (f.extentX != std::floor(f.extentX)) extentError = "Bild muss ganzzahlige Grade breit sein.";
    else if (f.extentY != std::floor(f.extentY)) extentError = "Bild muss ganzzahlige Grade hoch sein.";
    else if (f.extentX < 1) extentError = "Bild muss mindestens 1 Grad breit sein.";
    else if (f.extentY < 1) extentError = "Bild muss mindestens 1 Grad hoch sein.";
    if (extentError) {
      platform::MsgBox(std::string(extentError) + " Bei Hgt/Bil bitte erst Hgt- und Bil-Einstellungen entsprechend setzen.",
                       platform::kMbOK, "Fehlermitteilung");
      FIXErrCode = 70;
      return;
    }
    // The error code is saved and restored around the freeing, so the caller still sees the abort
    // code; in the test generation the stores remain.
    const auto abortPath = [&] {
      if (GLBTestGeneration == 0) {
        const uint8_t code = FIXErrCode;
        DIPBasFreeStore(kScratch);
        DIPBasFreeStore(kTile);
        FIXErrCode = code;
      }
      tiledStatus(title + " abgebrochen.");
      text1("");
    };

    std::string path;
    // The file dialog opens on each attempt. A valid stored pattern confirmed with Yes skips
    // entry; No leads to the input box; Cancel aborts with 90. A fourth rejected entry ends with
    // 16 and no message.
    for (int attempt = 1;; ++attempt) {
      path = SUBDatOpenDialog(f.dialog, f.filter);
      if (FIXErrCode == 91) {
        tiledStatus(title + " abgebrochen");
        return;
      }
      if (FIXErrCode != 0) return;
      if (EXCHgtPatternValid()) {
        const int answer = platform::MsgBox(confirmation(path), platform::kMbYesNoCancel, "Bestätigung Gradfeldsyntax");
        if (answer == platform::kIdYes) break;
        if (answer == platform::kIdCancel) {
          FIXErrCode = 90;
          abortPath();
          return;
        }
      }
      // The answer is kept at once, also when it fails the checks.
      EXCHgtSetPattern(platform::InputBox(kExplanation, "Eingabe Gradfeldsyntax", path));
      const std::string error = EXCHgtPatternError();
      if (error.empty()) {
        // The replacement strings are the pattern's own text from the first-digit to the
        // last-digit marker, such as "<>" and "[-]".
        LatReplaceStr = platform::midChars(FileKeyName, static_cast<size_t>(LatStart), LatLen);
        LonReplaceStr = platform::midChars(FileKeyName, static_cast<size_t>(LonStart), LonLen);
        break;
      }
      if (attempt == 4) {
        FIXErrCode = 16;
        return;
      }
      platform::MsgBox(error, platform::kMbOK, "Fehlerhafte Gradfeldsyntax");
    }

    EXCHgtTileState& st = EXCHgtTiles;
    int32_t lon = 0, lat = 0;
    // The corner is taken from the chosen file by the pattern's positions and offered in the first
    // dialog.
    EXCHgtCornerFromName(path, lon, lat);
    int32_t tilesX = st.tilesX, tilesY = st.tilesY;
    bool aborted = false;
    QRLDialogLong4("Kachelimport, Dialog 1/2: Kachellage- und -größe",
                   "Das Dateischema lautet: " + path + ". West- und Südwerte negativ angeben.",
                   "Geogr. Länge der SW-Ecke", -180, 180, lon, "Geogr. Breite der SW-Ecke", -90, 90, lat,
                   "Kachelanzahl X", 1, 90, tilesX, "Kachelanzahl Y", 1, 90, tilesY, aborted);
    if (aborted) {
      abortPath();
      return;
    }
    st.longitude = lon, st.latitude = lat, st.tilesX = tilesX, st.tilesY = tilesY;
    // The missing code is -2, -1 or 0, kept both as a value for missingTile and as text for the
    // readers' own fill.
    int32_t code = st.missingCode, reduction = st.reduction, unused3 = 0, unused4 = 0;
    QRLDialogLong4("Kachelimport, Dialog 2/2: Weitere Parameter",
                   "Fehlkachelwert -500 wählen, wenn sowohl Wert -9999 (»Zuinterpolieren!«), als auch 0 "
                   "(»Meereshöhe«) anderweitig gebraucht werden.",
                   "Fehlkachelwert -9999/-500/0", -2, 0, code, "Verkleinerung", 1, 60, reduction, "", 0, 0, unused3,
                   "", 0, 0, unused4, aborted);
    if (aborted || FIXErrCode == 90 || FIXErrCode == 91) {
      abortPath();
      return;
    }
    st.missingCode = code, st.reduction = reduction;
    const float missingValue = code == -2 ? kTiledEmpty : (code == -1 ? -500.0f : 0.0f);
    const std::string missingText = code == -2 ? "-9999" : (code == -1 ? "-500" : "0");

    const auto errorPath = [&] {
      const uint8_t err = FIXErrCode;
      std::string text;
      FIXDescErrorText(err, text);
      if (GLBTestGeneration == 0) {
        DIPBasFreeStore(kScratch);
        DIPBasFreeStore(kTile);
      }
      tiledStatus(title + ": Fehlercode " + std::to_string(err) + " (" + text + ")");
      text1("");
      FIXErrCode = err;
    };
    const auto tileLine = [](int32_t x, int32_t y, const std::string& name) {
      return std::to_string(x) + "°/" + std::to_string(y) + "°: " + name;
    };
    // For example lon 6 with 3 tiles of 1 degree gives a north-east longitude of 9.
    const double neLon = lon + tilesX * f.extentX, neLat = lat + tilesY * f.extentY;

    // A DTED tile that states another level or cell width than the format's
    // is refused before the mosaic replaces the accumulator, which stays as
    // it was; the second status line keeps the refused tile.
    if (f.dted)
      for (int32_t x = lon; x <= neLon - 1; ++x)
        for (int32_t y = lat; y <= neLat - 1; ++y) {
          if (x < -180 || x > 360 || y < -90 || y > 90) continue;
          const std::string name = existingName(EXCHgtTileName(x, y));
          // A missing tile or one that states no counts passes; its failure is met in the read
          // loop.
          if (!EXCHgtDtedRefused(name, y, f.word)) continue;
          errorPath();
          text1(tileLine(x, y, name));
          return;
        }

    // The mosaic, cleared to "no height".
    const auto side = [&](double extent, double spacing, int32_t tiles) {
      // Tiles share their edge samples, so three DT1 tiles give 3 * 1200 + 1 = 3601 samples,
      // reduced by 4 to 901.
      const double full = platform::roundHalfEven(extent * 3600.0 / spacing * tiles + 1.0);
      const double n = platform::roundHalfEven((full - 1.0) / reduction + 1.0);
      return static_cast<int32_t>(std::clamp(n, 1.0, 2147483647.0));
    };
    int32_t X = side(f.extentX, f.spacingX, tilesX), Y = side(f.extentY, f.spacingY, tilesY);
    uint8_t nb = 1;
    FIXHeader& mh = RMHeader[store];
    FIXHdrInit(mh, X, Y, nb, 1, "FIXPOINT");
    // The mosaic is cleared only when the header was set up without error.
    if (FIXErrCode == 0) FIXMatClear(mh, image, FixBandValues{kTiledEmpty}, &HFS().Text2(), &HFS().ProgressBar1());
    if (FIXErrCode == 90 || FIXErrCode == 91) {
      abortPath();
      return;
    }
    if (FIXErrCode != 0) {
      errorPath();
      return;
    }
    RMOccupied[store] = -1;
    mh.ImgDTyp = "FIXPOINT";
    mh.GeoSWPX = fixToCur(lon);
    mh.GeoSWPY = fixToCur(lat);
    mh.GeoNEPX = fixToCur(neLon);
    mh.GeoNEPY = fixToCur(neLat);
    mh.GeoNUni = "DEGREE";
    mh.RadBLev = 0;
    mh.RadWLev = fixToCur(4000);
    mh.GeoScaX = mh.GeoScaY = fixToCur(1000000);

    int32_t read = 0, failed = 0;
    for (int32_t x = lon; x <= neLon - 1; ++x) {
      for (int32_t y = lat; y <= neLat - 1; ++y) {
        if (x < -180 || x > 360 || y < -90 || y > 90) continue;
        const std::string name = existingName(EXCHgtTileName(x, y));
        text1(tileLine(x, y, name));
        // The readers clamp the reduction in r, and missingTile uses that clamped value.
        int32_t r = reduction;
        if (f.dted) EXCHgtReadDted(RMMat[kTile], kTile, name, x, y, f.word, missingText, r);
        else EXCHgtReadRaw(RMMat[kTile], kTile, name, x, y, f.word, missingText, r);
        if (FIXErrCode == 90 || FIXErrCode == 91) {
          abortPath();
          return;
        }
        if (FIXErrCode != 0) {
          ++failed;
          // Whatever the reader left in store 25 is replaced by a full-size tile of the missing
          // value.
          missingTile(f, r, x, y, missingValue);
        } else {
          ++read;
        }
        // The tile, read or filled, goes into the mosaic with the missing value passed along.
        SUBAriInsertImage(RMMat[kTile], kTile, image, store, missingValue);
        if (FIXErrCode == 90 || FIXErrCode == 91) {
          abortPath();
          return;
        }
      }
      // Tiles that failed are counted and filled; their codes and faults end here.
      FIXErrClear();
      int32_t shown = store;
      // The mosaic is shown after each column of tiles, so progress is visible; an abort there
      // also ends the run.
      HFS().PICShoStore(shown, false);
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        abortPath();
        return;
      }
    }

    float lo = 0, hi = 0;
    SUBStaMinMax(image, store, lo, hi, -1);
    if (FIXErrCode == 90 || FIXErrCode == 91) {
      abortPath();
      return;
    }
    // White takes the minimum and black the maximum, both clamped to the level limit.
    mh.RadWLev = fixToCur(std::clamp(static_cast<double>(lo), -kTiledLevelLimit, kTiledLevelLimit));
    mh.RadBLev = fixToCur(std::clamp(static_cast<double>(hi), -kTiledLevelLimit, kTiledLevelLimit));
    if (GLBTestGeneration == 0) {
      DIPBasFreeStore(kScratch);
      DIPBasFreeStore(kTile);
    }
    // The final status reports how many tiles were read and how many failed.
    tiledStatus(title + " fertig." + std::to_string(read) + " Datei(en) erfolgreich, " + std::to_string(failed) +
           " Datei(en) nicht oder fehlerhaft gelesen.");
    text1("");
  });
}
