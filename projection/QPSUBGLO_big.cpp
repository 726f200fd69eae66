// Large globes: the generator image (the gore script's longitude and latitude
// of every sheet pixel, as a Fix file), the sector translator and the runs
// over all sectors and pages.
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCTIF.h"
#include "giant/QPSUBTIL.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "projection/QPSUBGLO.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBRTT_large.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

namespace {

// Title of the generator's message boxes and status texts; the failure after assembly uses
// "Globussegment-Generator" instead.
constexpr const char* kGbgTransformer = "Globussegment-Transformator";

// Puts the library's description of a code after the number, e.g. code 25 gives "25
// (<description>)".
std::string gbgCodeText(uint8_t code) {
  std::string text;
  FIXDescErrorText(code, text);
  return std::to_string(code) + " (" + text + ")";
}

// Shows one text both in a box and on the status line, the title in front of the latter, and
// leaves FIXErrCode at the code, so that a caller returning at once passes the library's code on.
void gbgFailure(const std::string& what, uint8_t code, const char* title) {
  const std::string text = what + gbgCodeText(code);
  platform::MsgBox(text, platform::kMbOK, title);
  HFSStatus(std::string(title) + ": " + text);
  FIXErrCode = code;
}

// Writes to the first status line and refreshes it at once, so that the text changes during a long
// loop and not only after it.
void gbgPass(const std::string& text) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(text);
  s.refresh();
}

// Builds the generator image File for one sector's sheet of ImageX x ImageY pixels. The order is:
// the size checks, the header, the file and its mount, then the assembly, then one script run per
// pixel written row by row, then the commit and the corner scaling in the header written back.
void bigGenerate(const std::string& File) {
  // The source side: a world map in geographic coordinates (only its frame
  // reaches the assembler; the script reads the target's symbols).
  {
    // The assembler gets this header as the source frame: 721 x 361 pixels of one SINGLE band,
    // with corners from -180/-90 to 180/90 in "DEGREE".
    FIXHeader& h = GTHeader[1];
    int32_t w = 721, hh = 361;
    uint8_t b = 1;
    FIXHdrInit(h, w, hh, b, 0, "SINGLE");
    h.GeoSWPX = fixToCur(-180);
    h.GeoSWPY = fixToCur(-90);
    h.GeoNEPX = fixToCur(180);
    h.GeoNEPY = fixToCur(90);
    h.GeoNUni = FixStr<8>("DEGREE");
    h.GeoScaX = h.GeoScaY = fixToCur(1000000);
  }
  int32_t pixels = 0;
  if (__builtin_mul_overflow(ImageX, ImageY, &pixels)) platform::raiseFault(platform::kFaultOverflow);
  // Fewer than 4 pixels means the globe settings give no usable sheet; the run stops with code 15
  // before any file is touched.
  if (pixels < 4) {
    platform::MsgBox("Zielbild zu klein. Einstellungen bitte erst richtig einstellen.", platform::kMbOK,
                     kGbgTransformer);
    FIXErrCode = 15;
    return;
  }
  // The limit here is 256 megapixels, while the inline transformer stops at 72. This sheet goes to
  // a file row by row instead of into a store.
  if (pixels > 256000000) {
    platform::MsgBox("Zielbild hat mehr als 256 Megapixel. Das ist zu groß. Globusdurchmesser oder Auflösung bitte "
                     "kleiner einstellen.",
                     platform::kMbOK, kGbgTransformer);
    FIXErrCode = 74;
    return;
  }
  HFServices& hf = HFS();
  HFSStatus("Globussegment-Transformator: Zielbild errichten ...");
  FIXHeader& gen = GTHeader[0];
  {
    // Two bands per pixel (longitude and latitude), with black and white levels -180 and 180 so
    // that both value ranges fit the display scale.
    int32_t w = ImageX, hh = ImageY;
    uint8_t b = 2;
    FIXHdrInit(gen, w, hh, b, 0, "SINGLE");
    gen.RadBLev = fixToCur(-180);
    gen.RadWLev = fixToCur(180);
    gen.ComNote = FixStr<64>("Quorel Projection Generator Image");
  }
  GTMounted[0] = -1;
  HFSStatus("Globussegment-Transformator: Zielbild initialisieren ...");
  // Written beside an old file of the name, which it replaces only when
  // complete: an abort or a failure removes it.
  FixTargetFile target(File);
  target.init(gen, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) return gbgFailure("Fehler beim Anlegen des Generatorbildes, Fehlercode ", FIXErrCode,
                                         kGbgTransformer);
  int16_t lun = 0;
  target.mount(gen, lun);
  if (FIXErrCode != 0) return gbgFailure("Fehler beim Mounten des Generatorbildes, Fehlercode ", FIXErrCode,
                                         kGbgTransformer);
  GTFileName[0] = File;

  // SUBGloSymmetryMode takes references, so it gets copies of n and m.
  double nn = n, mm = m;
  // The last preset, the central meridian, is 0. The generator's longitudes are therefore relative
  // to the central meridian, and the turn by Lambda0 is made by the sector cutter
  // (gbgSectorOffset) instead.
  RTARegisterPresets = {n, static_cast<double>(SUBGloSymmetryMode(nn, mm)), Scale, dpi, s1r, s1l, s2, 0};
  HFSStatus("Globussegmente: RTA-Code assemblieren ...");
  {
    std::string text;
    SUBGloBuildRtaCode(text);
    // The reset makes a code after the assembly the assembler's own.
    FIXErrCode = 0;
    SUBRttAssemble(text, GTHeader[1], gen);
  }
  HFSStatus("Globussegmente: RTA-Code fertig assembliert ...");
  if (FIXErrCode != 0) return gbgFailure("Fehler bei Assemblieren, Fehlercode ", FIXErrCode, "Globussegment-Generator");

  FixLine& row = GTRowBlock[0];
  // One output row of ImageX pixels in 2 bands, reused for every row.
  row.redimRow(ImageX, 2);
  hf.ProgressBar1().setMax(static_cast<double>(ImageY) / 20.0);
  const RTTGrid grid(gen);
  // Symbol slots of the script's inputs (sheet x, y) and outputs (longitude, latitude), as set by
  // the assembler.
  const size_t ix = static_cast<size_t>(RTAInputIndex[0]), iy = static_cast<size_t>(RTAInputIndex[1]);
  const size_t ox = static_cast<size_t>(RTAOutputIndex[0]), oy = static_cast<size_t>(RTAOutputIndex[1]);
  const std::string last = std::to_string(ImageY);
  for (int32_t i = 1; i <= ImageY; ++i) {
    // Shifted by xlo, so that lam[k] and phi[k] address column k for k = 1 .. ImageX.
    float* lam = row.band(1) - row.xlo();
    float* phi = row.band(2) - row.xlo();
    const double gy = grid.geoY(i);
    for (int32_t k = 1; k <= ImageX; ++k) {
      RTASymbols[ix].Value = grid.geoX(k);
      RTASymbols[iy].Value = gy;
      RTAProcessor();
      // Codes 90 and 91 end the run as an abort. The code stays set, and the rows written so far
      // are not committed.
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus("Globussegment-Transformator: Prozess abgebrochen.");
        return;
      }
      // Converts the script's results to the stored SINGLE value before they go into the row.
      lam[k] = RTTStoredValue(RTASymbols[ox].Value);
      phi[k] = RTTStoredValue(RTASymbols[oy].Value);
    }
    // Writes the finished row i to the mounted file.
    FIXLinPut(gen, row, lun, i);
    if (FIXErrCode != 0) {
      // A failed write ends the run with the library's code, the new file removed.
      target.discard();
      GTMounted[0] = 0;
      return;
    }
    gbgPass("LINE " + std::to_string(i) + "/" + last + " GENERATED ...");
    // A nonzero answer from the progress check ends the run without the commit.
    if (DIPBasProgress(i, "Globussegment-Generator") != 0) return;
  }
  hf.ProgressBar1().setValue(0);
  // Makes the completed file the one of the name File.
  target.commit(gen);
  GTMounted[0] = 0;
  FIXHeader done;
  // The header is read back from the committed file, and its corners are scaled from pixel numbers
  // to 0.1 mm by 254 / dpi. At 254 dpi the factor is 1; at 300 dpi it is about 0.847, so a corner
  // at pixel 3000 becomes 2540 (254 mm).
  if (FIXErrCode == 0) FIXHdrRead(done, File);
  if (FIXErrCode == 0) {
    const double perPixel = 254 / dpi;
    done.GeoSWPX = fixToCur(fixCur(done.GeoSWPX) * perPixel);
    done.GeoSWPY = fixToCur(fixCur(done.GeoSWPY) * perPixel);
    done.GeoNEPX = fixToCur(fixCur(done.GeoNEPX) * perPixel);
    done.GeoNEPY = fixToCur(fixCur(done.GeoNEPY) * perPixel);
    FIXHdrWrite(done, File);
  }
  // The first text is chosen when an error code is left, the second on success.
  HFSStatus("Globussegment-Generator: Generatorbilddatei " + File +
            (FIXErrCode != 0 ? " erzeugt." : " erzeugt. Ohne Fehler beendet."));
  GEOPixelVector.redim(1, 1);
}

// Stem and extension at the last "."; a name without one has an empty stem.
void gbgSplit(const std::string& name, std::string& stem, std::string& ext) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    stem.clear();
    ext = name;
    return;
  }
  stem = name.substr(0, dot);
  ext = name.substr(dot + 1);
}

// A sector or page name: its stem longer than 6 characters with the fifth-last
// one among `marks`; the common stem without the last six. false after the box.
bool gbgCommonStem(std::string& stem, const char* marks, const char* suffix) {
  // Example: "world_$0003" has 11 characters, and its fifth-last, character 7, is '$'. The common
  // stem is then the first 5 characters, "world".
  const char* title = "Große Globen: Alle Sektoren projizieren";
  const size_t len = platform::charCount(stem);
  if (len <= 6) {
    platform::MsgBox("Der Dateiname des Master-Sektors " + stem + " ist kürzer, als 6 Zeichen. Abbruch.",
                     platform::kMbOK, title);
    FIXErrCode = 71;
    return false;
  }
  const std::string fifth = platform::midChars(stem, len - 5 + 1, 1);
  // A fifth-last character of more than one byte fails the size test and counts as no suffix.
  if (fifth.size() != 1 || std::string(marks).find(fifth[0]) == std::string::npos) {
    platform::MsgBox("Im Dateinamen des Master-Sektors " + stem + " ist kein Sektorsuffix (etwa " + suffix +
                         ") erkennbar. Abbruch.",
                     platform::kMbOK, title);
    FIXErrCode = 71;
    return false;
  }
  stem = platform::leftChars(stem, len - 6);
  return true;
}

// Four digits with leading zeros, e.g. 7 gives "0007".
std::string gbgNumber(int32_t i) { return QRLFormat(i, "0000"); }

// The sector cutter's turn for the central meridian, in millionths of a
// degree: outside -360..360 counts as 0, negative values are taken modulo one
// turn, and a full turn is none.
int32_t gbgSectorOffset(double lambda0) {
  // Worked values: -90 gives 270000000; 360 and -360 both give 0; 400 or NaN give 0.
  double a = lambda0;
  if (!std::isfinite(a) || a < -360 || a > 360) a = 0;
  if (a < 0) a += 360;
  const double offset = platform::roundHalfEven(a * 1000000);
  return offset == 360000000 ? 0 : static_cast<int32_t>(offset);
}

// The sector count is m rounded half to even and at least 1, e.g. m = 2.5 gives 2.
int32_t gbgSectorCount() { return platform::clampToInt32(platform::roundHalfEven(m), 1); }

}  // namespace

void SUBGloBigGenerate(const std::string& File) {
  // Runs the generator inside HPTrapInRunGeneration, which also covers the overflow fault raised
  // for ImageX x ImageY.
  HPTrapInRunGeneration([&] { bigGenerate(File); });
}

void SUBGloBigTranslate(const std::string& Source, const std::string& Generator, const std::string& Page,
                        int32_t& Mode) {
  // No turn here; the sectors come from the cutter already turned by Lambda0.
  double offset = 0;
  SUBRttTranslatorLarge(Source, Generator, Page, Mode, offset);
  HFSStatus(FIXErrCode != 0 ? "Globussegment-Translator: Fertig." : "Globussegment-Translator: Ohne Fehler beendet.");
}

void SUBGloBigTranslateAll(const std::string& SectorFile, const std::string& Generator, const std::string& Result,
                           int32_t& Mode) {
  std::string S, E, R, F;
  // Example: SectorFile "world_$0001.fix" and Result "out.fix". Sector i is read from
  // "world_$000i.fix" and projected to "out_s000i.fix".
  gbgSplit(SectorFile, S, E);
  if (!gbgCommonStem(S, "$", "_$0001")) return;
  gbgSplit(Result, R, F);
  const int32_t count = gbgSectorCount();
  for (int32_t i = 1; i <= count; ++i) {
    double offset = 0;
    SUBRttTranslatorLarge(S + "_$" + gbgNumber(i) + "." + E, Generator, R + "_s" + gbgNumber(i) + "." + F, Mode,
                          offset, "", "SECTOR " + platform::formatNumber(i) + "/" + platform::formatNumber(m));
    // The first failing sector ends the run, so the later sectors are not projected. Codes 90 and
    // 91 are reported as an abort, any other code as a failure.
    if (FIXErrCode != 0) {
      HFSStatus(FIXErrCode == 90 || FIXErrCode == 91 ? "Globus-Komplett-Translator: Während Projektion abgebrochen"
                                                     : "Globus-Komplett-Translator: Fehler während Projektion. Abbruch");
      return;
    }
  }
  HFSStatus(FIXErrCode != 0 ? "Globussegment-Komplett-Translator: Fertig."
                            : "Globussegment-Komplett-Translator: Ohne Fehler beendet.");
  HFS().Text1().refresh();
}

void SUBGloBigExportAll(const std::string& PageFile, const std::string& Type) {
  // Only the first three letters count, lower-cased, so "TIFF" gives "tif". Any type other than
  // "bmp" or "tif" exports nothing, but the loop still runs and reports each page.
  const std::string type = platform::toLower(platform::leftChars(Type, 3));
  std::string S, E;
  gbgSplit(PageFile, S, E);
  // The page mark may be 's' or 'S'.
  if (!gbgCommonStem(S, "sS", "_s0001")) return;
  const int32_t count = gbgSectorCount();
  for (int32_t i = 1; i <= count; ++i) {
    const std::string page = S + "_s" + gbgNumber(i);
    // Page i keeps its own extension E as the source name; the export target has the same stem
    // with the type as extension, e.g. "out_s0001.fix" becomes "out_s0001.bmp".
    if (type == "bmp") EXCBmpExport(RMMat[31], 31, page + "." + type, 0, page + "." + E);
    else if (type == "tif") EXCTifExport(RMMat[31], 31, page + "." + type, 0, page + "." + E);
    if (FIXErrCode == 90 || FIXErrCode == 91) {
      HFSStatus("Globus-Komplett-Exportfunktion: Während der Exportzyklen abgebrochen");
      return;
    }
    if (FIXErrCode != 0) {
      HFSStatus("Globus-Komplett-Exportfunktion: Fehler während der Exportzyklen. Abbruch");
      return;
    }
    // The count shown is m unrounded, while the loop runs to the rounded count.
    gbgPass("EXPORT " + platform::formatNumber(i) + "/" + platform::formatNumber(m));
  }
  HFSStatus(FIXErrCode != 0 ? "Globussegment-Komplett-Exportfunktion: Fertig."
                            : "Globussegment-Komplett-Exportfunktion: Ohne Fehler beendet.");
  HFS().Text1().refresh();
}

void SUBGloBigSectorize(const std::string& File, int32_t Sectors, int32_t& Overlap) {
  // The cutter turns the world map by Lambda0, converted to millionths of a degree.
  int32_t offset = gbgSectorOffset(Lambda0);
  SUBTilSector(File, Sectors, Overlap, offset);
  HFSStatus(FIXErrCode != 0 ? "Globussegment-Sectorator: Fertig." : "Globussegment-Sectorator: Ohne Fehler beendet.");
}

void SUBGloBigProcess(const std::string& WorldMap, const std::string& Generator, const std::string& Result,
                      const std::string& Type) {
  const char* title = "Große Globen: Gesamtprozess";
  // Both extension checks compare only the first three letters, lower-cased.
  const std::string type = platform::toLower(platform::leftChars(Type, 3));
  std::string W, X, R, F;
  gbgSplit(WorldMap, W, X);
  gbgSplit(Result, R, F);
  if (platform::toLower(platform::leftChars(X, 3)) != "fix") {
    platform::MsgBox("Dateityp der Quelldatei muss im Gesamtprozess .fix sein, was nicht der Fall ist: " + X +
                         ". Abbruch. ",
                     platform::kMbOK, title);
    FIXErrCode = 31;
    return;
  }
  if (platform::toLower(platform::leftChars(F, 3)) != type) {
    platform::MsgBox("Dateityp der Zieldatei muss im Gesamtprozess ." + type + " sein, was nicht der Fall ist: " + F +
                         ". Abbruch. ",
                     platform::kMbOK, title);
    FIXErrCode = 31;
    return;
  }
  // A failed or aborted step ends the chain with its code and messages: the
  // next step would only work on missing or stale sectors and pages (and the
  // export would leave empty files of their names).
  int32_t overlap = SecOverPix;
  int32_t offset = gbgSectorOffset(Lambda0);
  SUBTilSector(WorldMap, gbgSectorCount(), overlap, offset);
  // The cutter names the sectors with the world map's own extension; on a
  // case-sensitive file system "map.FIX" gives map_$0001.FIX, not .fix.
  int32_t mode = OPTGeoIntMod;
  // The pages are always Fix files named after the result's stem; only the export step gives them
  // the requested type.
  if (FIXErrCode == 0) SUBGloBigTranslateAll(W + "_$0001." + X, Generator, R + ".fix", mode);
  // The export reads the "fix" pages just written and writes them under the same stem with the
  // type's extension.
  if (FIXErrCode == 0) SUBGloBigExportAll(R + "_s0001.fix", type);
  HFSStatus(FIXErrCode != 0 ? "Globussegment-Gesamtprozess: Fertig." : "Globussegment-Gesamtprozess: Ohne Fehler beendet.");
}
