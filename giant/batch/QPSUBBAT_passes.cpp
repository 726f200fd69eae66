// Topojob: the passes of one tile, each a fixed sequence of image commands on
// the stores with a checkpoint after every step.
#include <array>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_enlarge.h"
#include "giant/batch/QPSUBBAT.h"
#include "giant/batch/QPSUBBAT_job.h"
#include "platform/dialogs.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRES.h"
#include "raster/QPSUBSTA.h"
#include "raster/knockout/QPSUBARI_knockout.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBREL.h"

namespace batch {

namespace {

struct Step {
  const Tile& tile;
  bool operator()(int32_t store, const std::string& text, const std::string& label, double value) const {
    return SUBBatErrorDialog(store, text, tile.column, tile.row, label, value);
  }
};

// Shows the store with its image information.
void batShow(int32_t store) {
  int32_t s = store;
  HFS().PICShoImageInfo(s);
  HFS().PICShoStore(s, false);
}

// A layer as written: storage type BYTE, white level 0, black level 255.
void batWriteLayer(int32_t store, const std::string& file) {
  // The header is changed in place, so the store keeps these settings after writing, and
  // RMFileName names the file. The store is shown before the write.
  FIXHeader& h = RMHeader[store];
  h.ImgDTyp = "BYTE";
  h.RadWLev = 0;
  h.RadBLev = fixToCur(255);
  RMFileName[store] = file;
  batShow(store);
  FIXMatWrite(h, RMMat[store], file, &HFS().Text2(), &HFS().ProgressBar1());
}

// The binomial kernels of the filter indices 1..5 into GLBFilterMatrix, with
// their size (taps), gain and passes.
struct Kernel {
  int32_t taps = 3;
  float gain = 1;
  int32_t passes = 1;
};
// Index 1 fills a full 3x3 kernel from 1 2 1, whose sum is 16. Indices 2..5 fill only row 1 with
// 5, 9, 17 or 17 binomial taps. Each cascade gain is the inverse square of the row's sum: 5 taps
// sum to 16, giving 1/256. Index 5 makes two passes, a reach of 33.
Kernel batKernel(int32_t index) {
  GLBFilterMatrix = {};
  if (index == 1) {
    const float k[3] = {1, 2, 1};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) GLBFilterMatrix[static_cast<size_t>(r + 1)][static_cast<size_t>(c + 1)] = k[r] * k[c];
    return {3, 1.0f / 16.0f, 1};
  }
  const int32_t taps = index == 2 ? 5 : index == 3 ? 9 : 17;
  // Binomial coefficients of order taps - 1.
  double c = 1;
  // Each coefficient follows from the last by c * (n - k) / (k + 1), with n = taps - 1. For
  // example, 5 taps give 1 4 6 4 1.
  for (int32_t k = 0; k < taps; ++k) {
    GLBFilterMatrix[1][static_cast<size_t>(k + 1)] = static_cast<float>(c);
    c = c * (taps - 1 - k) / (k + 1);
  }
  const float gain = index == 2 ? 1.0f / 256.0f : index == 3 ? 1.0f / 65536.0f : std::ldexp(1.0f, -32);
  return {taps, gain, index == 5 ? 2 : 1};
}

// Filters store `from` into store `to` with the kernel of the index, after
// completing the margin of `from` in the job's margin mode.
void batFilter(const Job& job, int32_t index, int32_t from, int32_t to) {
  // The margin of 16 matches the widest reach: two passes of 17 taps, 8 on each side. mode is a
  // copy because job is const.
  const Kernel k = batKernel(index);
  int32_t mode = job.marginMode;
  double value = 0;
  SUBResOuterBorder(RMMat[from], from, mode, value, 16);
  if (index == 1)
    DIPBasFirFilter(RMMat[from], from, RMMat[to], to, GLBFilterMatrix, 3, 3, k.gain, 0.0f);
  else
    DIPBasFirFilterCascade(RMMat[from], from, RMMat[to], to, GLBFilterMatrix, k.taps, k.gain, 0.0f, k.passes, -1);
}

// Positioning on store 24 and setting into store 25, through the program's
// hooks or, while they are unset, the dispatcher keys on the accumulator.
void batPosition(const Job& job) {
  // The hook works on store 24 directly. The dispatcher path swaps stores 0 and 24 around the
  // call, so the procedure finds the model in store 0 and its result returns to 24. The four
  // equidistances go through CMDExtraPar1..4, since the parameter record is given two reals.
  if (BATHlzPositionHook) {
    BATHlzPositionHook(RMMat[24], 24, job.numParam[0], job.numParam[1], job.numParam[2], job.numParam[3],
                       job.numEq[0], job.numEq[1], job.numEq[2], job.numEq[3], true, true);
    return;
  }
  const CMDProcedure* p = CMDBound(CMDFindKey("HLZ-Positioniere"));
  if (!p) {
    // A missing key reports 142, which phaseOne treats as 'no position found': the tile is
    // finished without numbers but is not named as lost.
    FIXErrCode = 142;
    return;
  }
  std::string name = "HLZ-Positioniere", type = "NIL", s1, s2;
  int32_t i1 = job.numParam[0], i2 = job.numParam[1], i3 = job.numParam[2], i4 = job.numParam[3];
  double r1 = 0, r2 = 0;
  CMDExtraPar1 = job.numEq[0];
  CMDExtraPar2 = job.numEq[1];
  CMDExtraPar3 = job.numEq[2];
  CMDExtraPar4 = job.numEq[3];
  CMDParams params{name, type, i1, i2, i3, i4, r1, r2, s1, s2};
  DIPBasSwapStores(0, 24);
  (*p)(params);
  DIPBasSwapStores(0, 24);
}

void batSetNumbers(const Job& job) {
  if (BATHlzSetHook) {
    BATHlzSetHook(RMMat[25], 25, job.kappa, true);
    return;
  }
  const CMDProcedure* p = CMDBound(CMDFindKey("HLZ-Setzen------"));
  if (!p) return;
  std::string name = "HLZ-Setzen", type = "UNI", s1, s2;
  int32_t i1 = job.kappa, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  CMDParams params{name, type, i1, i2, i3, i4, r1, r2, s1, s2};
  DIPBasSwapStores(0, 25);
  (*p)(params);
  DIPBasSwapStores(0, 25);
}

// A tile whose numbers could not be positioned or set: it is finished
// without numbers, as when none were found, and the status line says which
// tile lost them and why.
void batLoseNumbers(Tile& tile, uint8_t code) {
  // noNumbers makes phase 2 mount the lines without knock-out; lostNumbers feeds the run's closing
  // text.
  tile.noNumbers = true;
  tile.lostNumbers = code;
  std::string text;
  FIXDescErrorText(code, text);
  HFS().Text2().setText("Höhenlinienzahlen der Kachel " + tile.code + " nicht gesetzt, Fehlercode " +
                        std::to_string(code) + " (" + text + "). Kachel wird ohne Zahlen fertiggestellt ...");
  HFS().Text2().refresh();
}

// Colours the MONO store `from` into store 0 by the job's colour model.
void batColour(const Job& job, int32_t from, bool blank) {
  const std::string& m = job.colourModel;
  double c[4] = {job.channel[0], job.channel[1], job.channel[2], job.channel[3]};
  if (blank) c[0] = c[1] = c[2] = c[3] = 0;
  if (m == "mo") {
    double factor = c[0] / 255.0, offset = 0;
    SUBAriGreyTransform(RMMat[from], from, RMMat[0], 0, factor, offset);
  } else if (m == "xy") {
    SUBChrMono2Xy(RMMat[from], from, RMMat[0], 0, c[0], c[1]);
  } else if (m == "cm") {
    SUBChrMono2Cmyk(RMMat[from], from, RMMat[0], 0, c[0], c[1], c[2], c[3]);
  } else if (m == "rg" || blank) {
    SUBChrMono2Rgb(RMMat[from], from, RMMat[0], 0, c[0], c[1], c[2]);
  } else {
    double r = 64, g = 192, b = 255;
    SUBChrMono2Rgb(RMMat[from], from, RMMat[0], 0, r, g, b);
  }
}

// Adds contour class k + 3 onto store 0, or does nothing unless its equidistance is positive.
// Lines go to 25, are widened into 26 and scaled back into 25. Store 0 is copied to 26, and the
// MAX of both returns to 0.
bool batClass(const Job& job, const Tile& tile, const Step& step, int k) {
  static const char* const kWords[3] = {" CLIN PASS (3)", " CLIN PASS (4)", " CLIN PASS (5)"};
  static const char* const kRaw[3] = {"Rohe Subhöhenlinien", "Rohe Quarthöhenlinien", "Rohe Quinthöhenlinien"};
  static const char* const kDone[3] = {"Fertige Subhöhenlinien", "Fertige Quarthöhenlinien",
                                       "Fertige Quinthöhenlinien"};
  static const char* const kAll[3] = {"Zähl-, Normal- und Subhöhenlinien", "Komplette Höhenlinien",
                                      "Komplette Höhenlinien"};
  const double eq = job.eqClass[k];
  if (!(eq > 0)) return true;
  passLine(job, tile, kWords[k]);
  SUBRelContours(RMMat[24], 24, RMMat[25], 25, 255.0f, 1, eq);
  QRLSetGreyNorm(RMHeader[25], 1);
  if (!step(25, kRaw[k], "Äquidistanz: ", eq)) return false;
  SUBFilRank(RMMat[25], 25, RMMat[26], 26, job.widthClass[k], "MAXIMUM ROUNDED");
  DIPBasMultiply(RMMat[26], 26, RMMat[25], 25, job.intensity[k] / 1000000.0);
  if (!step(25, kDone[k], "Linienstärke: ", job.widthClass[k])) return false;
  DIPBasCopyArray(0, 26);
  SUBAriCombine(RMMat[25], 25, RMMat[26], 26, RMMat[0], 0, "MAX");
  return step(0, kAll[k], "", -99);
}

}  // namespace

// Runs LOAD, FILTER, CLIN and CNUM for one tile. Store 4 holds the model, 24 the working model, 25
// to 27 the line layers, 0 the accumulated lines and 31 is scratch. An empty tile stops after
// LOAD. A checkpoint returning false ends the pass.
bool phaseOne(const Job& job, Tile& tile) {
  const Step step{tile};
  // LOAD
  FIXErrCode = 0;
  // The matrix is read only when the header read left no code; the name and the occupied mark are
  // set either way.
  FIXHdrRead(RMHeader[4], tile.dem);
  if (FIXErrCode == 0) FIXMatRead(RMHeader[4], RMMat[4], tile.dem, &HFS().Text2(), &HFS().ProgressBar1());
  RMFileName[4] = tile.dem;
  RMOccupied[4] = -1;
  if (!step(4, "DEM, geladen", "", -99)) return false;
  if (job.emptyTest == 1) {
    int32_t option = 2;
    SUBStaImageStatistics(RMMat[4], 4, option);
    // Empty means flat: the maximum equals the minimum. The flag shown is -1 for empty and 0 for
    // filled.
    tile.empty = STAMaximum == STAMinimum;
    if (tile.empty ? !step(0, "Emptytest: True/dem empty", "Flag: ", -1)
                   : !step(0, "Emptytest: False/dem filled", "Flag: ", 0))
      return false;
  }
  const int32_t d = job.proto;
  if (d >= 2) {
    // Checked in 64 bits as the header's AuxPar1.lo times d: 16 with d 4 gives 64 and passes,
    // while d 5 gives 80 and aborts with 144.
    const int64_t product = static_cast<int64_t>(RMHeader[4].AuxPar1.lo) * d;
    if (product > 64) {
      platform::MsgBox("Protovergrößerung * Überlappung ist mit " + std::to_string(product) +
                           " größer als 64. Abbruch., ",
                       platform::kMbOK, "Schwerer Topojobmatrixfehler");
      FIXErrCode = 144;
      return false;
    }
    SUBGeoEnlarge(RMMat[4], 4, RMMat[31], 31, d, d, OPTGeoIntMod);
    if (!step(31, "DEM protovergrößert", "Vergrößerung: ", d)) return false;
    DIPBasCopyArray(31, 4);
    if (!step(4, "DEM rückkopiert", "", 0)) return false;
    RMHeader[4].AuxPar1.lo *= d;
    FIXMatWrite(RMHeader[4], RMMat[4], tile.abas, &HFS().Text2(), &HFS().ProgressBar1());
  }
  // An empty tile stops here. Phase 2 takes the blank tile's size from the header of its _abas
  // file (with proto-enlargement) or of its model file.
  if (tile.empty) return true;

  // FILTER
  passLine(job, tile, " FILTER PASS");
  // Generalisation shrinks by 1/g, filters, then enlarges by g again; g 4 shows 0.25 at the next
  // checkpoint. With g 1 the model is only copied.
  const int32_t g = job.generalise;
  if (g != 1)
    SUBGeoEnlarge(RMMat[4], 4, RMMat[24], 24, 1.0 / g, 1.0 / g, 3);
  else
    DIPBasCopyArray(4, 24);
  if (!step(24, "DEM, für Generalisierung verkleinert", "Generalisierungsvergrößerung: ", 1.0 / g)) return false;
  if (job.genFilter != 0) {
    batFilter(job, job.genFilter, 24, 25);
    DIPBasCopyArray(25, 24);
    if (!step(24, "DEM, generalisiert", "Filterindex: ", job.genFilter)) return false;
  }
  if (g != 1) {
    SUBGeoEnlarge(RMMat[24], 24, RMMat[0], 0, g, g, 3);
    DIPBasCopyArray(0, 24);
    if (!step(0, "DEM, generalisiert, rückvergrößert", "Generalisierungsvergrößerung: ", g)) return false;
  }
  if (job.postFilter == 0) {
    if (!step(24, "DEM, generalisiert, keine Postfilterung", "Filtergröße: ", 1)) return false;
  } else {
    static const char* const kPost[5] = {
        "DEM, generalisiert und 3x3-postgefiltert", "DEM, generalisiert und 5x5-postgefiltert",
        "DEM, generalisiert und 9x9-postgefiltert", "DEM, generalisiert und 17x17-postgefiltert",
        "DEM, generalisiert und 33x33-postgefiltert"};
    static const int32_t kSize[5] = {3, 5, 9, 17, 33};
    batFilter(job, job.postFilter, 24, 0);
    DIPBasCopyArray(0, 24);
    // readJob's clamp to 0..5 and the branch above keep postFilter - 1 within kPost and kSize.
    if (!step(24, kPost[job.postFilter - 1], "Filtergröße: ", kSize[job.postFilter - 1])) return false;
  }
  // Store 0 gets the final model, which is written as the _agen file and used by CLIN.
  DIPBasCopyArray(24, 0);
  if (!step(24, "DEM, wird nach RM24: zurückkopiert", "", 0)) return false;
  FIXMatWrite(RMHeader[0], RMMat[0], tile.agen, &HFS().Text2(), &HFS().ProgressBar1());

  // CLIN (0) .. (5)
  passLine(job, tile, " CLIN PASS (0)");
  const double f = job.contourEnlarge;
  // The model is enlarged by f for the contours; phase 2 shrinks the finished layer by 1/f.
  if (f != 1) {
    SUBGeoEnlarge(RMMat[0], 0, RMMat[24], 24, f, f, 3);
    if (!step(24, "DEM in Höhenlinienvergrößerung", "Höhenlinienvergrößerung: ", f)) return false;
  } else {
    DIPBasCopyArray(0, 24);
  }
  // Index contours are drawn only with a positive equidistance and end in 26. Normal contours end
  // in 27, and the two meet by MAX in store 0.
  if (job.eqIndex > 0) {
    passLine(job, tile, " CLIN PASS (1)");
    SUBRelContours(RMMat[24], 24, RMMat[25], 25, 255.0f, 1, job.eqIndex);
    QRLSetGreyNorm(RMHeader[25], 1);
    if (!step(25, "Rohe Zählhöhenlinien", "Äquidistanz: ", job.eqIndex)) return false;
    SUBFilRank(RMMat[25], 25, RMMat[26], 26, job.widthIndex, "MAXIMUM ROUNDED");
    if (!step(26, "Fertige Zählhöhenlinien", "Linienstärke: ", job.widthIndex)) return false;
  }
  passLine(job, tile, " CLIN PASS (2)");
  SUBRelContours(RMMat[24], 24, RMMat[25], 25, 255.0f, 1, job.eqNormal);
  QRLSetGreyNorm(RMHeader[25], 1);
  if (!step(25, "Rohe Normalhöhenlinien", "Äquidistanz: ", job.eqNormal)) return false;
  SUBFilRank(RMMat[25], 25, RMMat[27], 27, job.widthNormal, "MAXIMUM ROUNDED");
  if (!step(27, "Fertige Normalhöhenlinien", "Linienstärke: ", job.widthNormal)) return false;
  if (job.eqIndex > 0)
    SUBAriCombine(RMMat[26], 26, RMMat[27], 27, RMMat[0], 0, "MAX");
  else
    DIPBasCopyArray(27, 0);
  if (!step(0, "Zähl- und Normalhöhenlinien", "Zähläquidistanz: ", job.eqIndex)) return false;
  for (int k = 0; k < 3; ++k)
    if (!batClass(job, tile, step, k)) return false;
  // Store 0 now holds every contour class and becomes the _clin file.
  batWriteLayer(0, tile.clin);

  // CNUM (S), (T)
  passLine(job, tile, " CNUM PASS (S)");
  FontName = job.font;
  FontSize = job.fontSize;
  FontSpacing = static_cast<uint8_t>(job.fontSpacing);
  MaxAngle = job.maxAngle;
  MaxNumbCounter = job.maxNumbCounter;
  MinDigitDistance = job.minDigitDistance;
  Timeout = job.timeout;
  ThreadMode = job.threadMode;
  ProtocolMode = job.protocolMode;
  DecimalSign = job.decimalSign;
  RandomStart = job.randomStart;
  MaxDecimalDigits = job.maxDecimalDigits;
  ParameterC24 = job.parameterC24;
  // All four number equidistances at 0 means no numbers. The pass ends before positioning and
  // before any _cnum file is written, and phase 2 mounts store 0 alone.
  if (job.numEq[0] + job.numEq[1] + job.numEq[2] + job.numEq[3] == 0) {
    tile.noNumbers = true;
    return true;
  }
  FIXErrCode = 0;
  batPosition(job);
  const uint8_t positioned = FIXErrCode;
  // An operator abort ends the run, as the next checkpoint would.
  if (positioned == 90 || positioned == 91) return false;
  // 142: no position found, no failure. Any other code leaves no positions
  // that could be set.
  if (positioned == 142) tile.noNumbers = true;
  else if (positioned != 0) batLoseNumbers(tile, positioned);
  if (!tile.noNumbers) {
    passLine(job, tile, " CNUM PASS (T)");
    DIPBasCopyArray(24, 25);
    batSetNumbers(job);
    // Store 25 holds the terrain model until the setting replaces it: after
    // a setting that failed or found no position it must not become the
    // number layer, whose knock-out would take away every line.
    const uint8_t set = FIXErrCode;
    // 90 and 91 are left to the checkpoint below, which ends the run on them.
    if (set != 0 && set != 90 && set != 91) {
      batLoseNumbers(tile, set);
      DIPBasNewAndClear(24, 25, 0.0f);
      FIXErrCode = set;
    }
    if (!step(25, "Gesetzte Höhenlinienzahlen", "Kappaindex: ", job.kappa)) return false;
  } else {
    // A cleared layer the size of store 24 stands as the number layer and is written as _cnum.
    DIPBasNewAndClear(24, 25, 0.0f);
  }
  batWriteLayer(25, tile.cnum);
  return true;
}

// Mounts lines and numbers by knock-out into 24, colours them into 0, optionally post-filters,
// shrinks by 1/f and writes _reli. An empty or skipped tile gets a blank relief layer instead.
bool phaseTwo(const Job& job, Tile& tile, bool phaseOneRan) {
  const Step step{tile};
  if (!tile.empty) {
    passLine(job, tile, " MOUNT PASS");
    if (tile.noNumbers) {
      DIPBasCopyArray(0, 24);
    } else {
      // Without phase 1 in this run, both layers are read back from the _clin and _cnum files.
      // Each read is tried, and any failure marks the tile skipped.
      if (!phaseOneRan) {
        const std::pair<const std::string*, int32_t> layers[2] = {{&tile.clin, 0}, {&tile.cnum, 25}};
        const char* const names[2] = {"clin", "cnum"};
        for (int k = 0; k < 2; ++k) {
          const int32_t s = layers[k].second;
          FIXMatRead(RMHeader[s], RMMat[s], *layers[k].first, &HFS().Text2(), &HFS().ProgressBar1());
          if (FIXErrCode != 0) {
            tile.skipped = true;
            HFS().Text2().setText(std::string(names[k]) + "-Datei der Kachel " + tile.code +
                                  " nicht gefunden. Kachel wird übergangen ...");
            HFS().Text2().refresh();
          } else {
            RMOccupied[s] = -1;
            RMFileName[s] = *layers[k].first;
          }
        }
      }
      if (!tile.skipped) {
        int32_t w = job.koWidth, s = job.koStrength, h = job.koHardness;
        SUBAriKnockOutColour(RMMat[0], 0, RMMat[25], 25, RMMat[24], 24, w, s, h);
      }
    }
    // This checkpoint shows store 24 even for a skipped tile, which then falls through to EMPTY
    // TILE.
    if (!step(24, "Gemounteter Layer", "", -99)) return false;
    if (!tile.skipped) {
      batColour(job, 24, false);
      if (!step(0, "Colorierter Layer", "Grauwert 1. Kanal: ", job.channel[0])) return false;
      if (job.layerPostFilter != 0) {
        GLBFilterMatrix = {};
        // The weights sum to 32, so the gain of 1/32 keeps flat areas at their value.
        const float k[3][3] = {{1, 2, 1}, {2, 20, 2}, {1, 2, 1}};
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) GLBFilterMatrix[static_cast<size_t>(r + 1)][static_cast<size_t>(c + 1)] = k[r][c];
        DIPBasCopyArray(0, 24);
        DIPBasFirFilter(RMMat[24], 24, RMMat[0], 0, GLBFilterMatrix, 3, 3, 1.0f / 32.0f, 0.0f);
        if (!step(0, "Postgefilterter Layer", "Postfilterflag: ", job.layerPostFilter)) return false;
      }
      const double f = job.contourEnlarge;
      // Undoes the CLIN enlargement: f 2.5 shrinks by 0.4.
      if (f != 1) {
        SUBGeoEnlarge(RMMat[0], 0, RMMat[24], 24, 1.0 / f, 1.0 / f, 3);
        DIPBasCopyArray(24, 0);
      }
      if (!step(0, "Fertiger Layer nach Höhenlinien-Rückverkleinerung", "Höhenlinienverkleinerung: ", 1.0 / f))
        return false;
      batShow(0);
      batWriteLayer(0, tile.reli);
      return true;
    }
  }
  // EMPTY TILE: the size of the terrain-model tile as the run made it (after
  // a proto-enlargement, its "_abas" file), read from the file's own header;
  // store 4 holds that tile only when phase 1 ran in this run.
  passLine(job, tile, " EMPTY TILE ...");
  FIXHeader h;
  FIXErrCode = 0;
  // With proto-enlargement the size is that of _abas, not of the model tile. A failed read falls
  // back on store 4's header.
  FIXHdrRead(h, job.proto >= 2 ? tile.abas : tile.dem);
  if (FIXErrCode != 0) h = RMHeader[4];
  FIXErrClear();  // the fallback header stands in for the read: nothing of its failure stays
  RMHeader[31] = h;
  RMOccupied[31] = -1;
  // Store 31 is cleared to GLBBandEmpty at that size, then coloured with blank set, so every
  // channel is 0.
  FIXMatClear(RMHeader[31], RMMat[31], GLBBandEmpty);
  batColour(job, 31, true);
  if (!step(0, "Leer-Höhenmodell erkannt und Leerbild erzeugt", "", -99)) return false;
  batWriteLayer(0, tile.reli);
  return true;
}

}  // namespace batch
