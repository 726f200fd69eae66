// Topojob: the job matrix accessors, the runner and its checkpoint.
#include "giant/batch/QPSUBBAT.h"

#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "exchange/raster/QPEXCTIF.h"
#include "fixlib/FIXLIB.h"
#include "giant/QPSUBTIL.h"
#include "giant/batch/QPSUBBAT_job.h"
#include "matlib/MATNUM.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"

// ---- job matrix -----------------------------------------------------------------------

namespace {

// Every job-matrix read passes through here. Rows count from 1 and only column 1 is read. A row
// outside 1..rows(), or a matrix with no column, raises the subscript fault.
double batCell(int32_t Row) {
  if (Row < 1 || Row > BATJobMatrix.rows() || BATJobMatrix.cols() < 1) platform::raiseFault(platform::kFaultSubscript);
  return BATJobMatrix(Row, 1);
}

}  // namespace

// Minimum is applied before Maximum. With 1..20, a cell of 0 gives 1 and a cell of 35 gives 20.
int32_t SUBBatGetInt(int32_t Row, int32_t Minimum, int32_t Maximum) {
  int32_t v = platform::cint32(batCell(Row));
  if (v < Minimum) v = Minimum;
  if (v > Maximum) v = Maximum;
  return v;
}

double SUBBatGetReal(int32_t Row) { return batCell(Row); }

// Length is in/out: a request above 6 is written back as 6, and a negative one gives an empty
// string. The '~' fill keeps the result Length symbols long even when the cell text is shorter.
std::string SUBBatGetText(int32_t Row, int32_t& Length) {
  if (Length > 6) Length = 6;
  const std::string t = MatCentText(batCell(Row)) + "~~~~~~";
  return platform::leftChars(t, static_cast<size_t>(std::max(Length, 0)));
}

namespace batch {

// substr(1) drops the code's first character, so '_%a001' shows as '%A001'; the code must not be
// empty.
void passLine(const Job& job, const Tile& tile, const std::string& word) {
  HFS().Text1().setText(platform::toUpper(job.name) + " " + platform::toUpper(tile.code.substr(1)) + word);
  HFS().Text1().refresh();
}

}  // namespace batch

namespace {

int32_t batRealInt(int32_t row) { return platform::cint32(SUBBatGetReal(row)); }
std::string batText(int32_t row, int32_t n) { return SUBBatGetText(row, n); }

}  // namespace

// Reads each row once, in ascending order. Rows 6, 33, 35 and 38 are read and discarded, so a
// matrix without them still faults. Every integer is clamped here, which later indexing relies on.
batch::Job batch::readJob() {
  batch::Job j;
  j.name = batText(3, 6);
  // phase1() is false only for 1 and phase2() only for 10. So 1 runs phase 2 alone, 10 runs phase
  // 1 alone, and any other value runs both.
  j.phases = SUBBatGetInt(5, 1, 11);
  (void)batText(6, 6);
  j.marginMode = SUBBatGetInt(7, 2, 4);
  j.nx = SUBBatGetInt(12, 1, 20);
  j.ny = SUBBatGetInt(13, 1, 20);
  j.overlap = SUBBatGetInt(14, 1, 64);
  j.emptyTest = SUBBatGetInt(16, 0, 1);
  j.proto = SUBBatGetInt(17, 1, 8);
  j.generalise = SUBBatGetInt(22, 1, 8);
  j.genFilter = SUBBatGetInt(23, 0, 5);
  j.postFilter = SUBBatGetInt(24, 0, 5);
  // Row 31 is a percentage: 250 gives 2.5. Any value below 100 becomes 1, which skips the contour
  // enlargement in both phases.
  j.contourEnlarge = SUBBatGetReal(31) / 100.0;
  if (j.contourEnlarge < 1) j.contourEnlarge = 1;
  j.layerPostFilter = SUBBatGetInt(32, 0, 1);
  (void)SUBBatGetReal(33);
  j.eqIndex = SUBBatGetReal(34);
  (void)SUBBatGetReal(35);
  j.widthIndex = SUBBatGetInt(36, 1, 11);
  j.eqNormal = SUBBatGetReal(37);
  (void)SUBBatGetReal(38);
  j.widthNormal = SUBBatGetInt(39, 1, 11);
  for (int k = 0; k < 3; ++k) {
    j.eqClass[k] = SUBBatGetReal(41 + 3 * k);
    // The intensity is scaled by 1/1000000 when the class is drawn, so 500000 multiplies that
    // class's lines by 0.5.
    j.intensity[k] = batRealInt(42 + 3 * k);
    j.widthClass[k] = SUBBatGetInt(43 + 3 * k, 1, 11);
  }
  // Three cells of 5, 4 and 4 symbols, joined by single spaces; any '~' padding stays in the name.
  j.font = batText(51, 5) + " " + batText(52, 4) + " " + batText(53, 4);
  j.fontSize = SUBBatGetInt(54, 5, 200);
  j.fontSpacing = SUBBatGetInt(55, 80, 250);
  j.maxAngle = SUBBatGetInt(61, 1, 45);
  j.maxNumbCounter = SUBBatGetInt(62, 1, 1000);
  j.minDigitDistance = SUBBatGetInt(63, 1, 100);
  j.timeout = SUBBatGetInt(64, 1, 100);
  j.threadMode = SUBBatGetInt(65, 0, 1);
  j.protocolMode = SUBBatGetInt(66, 0, 4);
  const std::string sign = batText(67, 1);
  // 'b' or ',' selects a comma; every other symbol gives a point.
  j.decimalSign = sign == "b" || sign == "," ? "," : ".";
  j.randomStart = SUBBatGetInt(68, 0, 100);
  j.maxDecimalDigits = SUBBatGetInt(69, 1, 100);
  j.parameterC24 = SUBBatGetInt(72, 1, 100);
  for (int k = 0; k < 4; ++k) {
    j.numEq[k] = SUBBatGetReal(82 + 2 * k);
    j.numParam[k] = batRealInt(83 + 2 * k);
  }
  j.kappa = SUBBatGetInt(91, 0, 4);
  j.koWidth = SUBBatGetInt(101, 0, 20);
  j.koStrength = SUBBatGetInt(102, 0, 100);
  j.koHardness = SUBBatGetInt(103, 0, 100);
  j.colourModel = batText(111, 2);
  for (int k = 0; k < 4; ++k) j.channel[k] = SUBBatGetReal(112 + k);
  return j;
}

namespace {

void batFail(const std::string& title) {
  std::string text;
  FIXDescErrorText(FIXErrCode, text);
  const std::string msg = "Topojob abgebrochen. Fehlercode " + std::to_string(FIXErrCode) + " (" + text + ").";
  platform::MsgBox(msg, platform::kMbOK, title);
  HFS().Text2().setText(msg);
  HFS().Text2().refresh();
}

// Reads and checks the job, then calls SUBTilTileOverlap when phase 1 runs. It carries each tile
// through its phases and, with phase 2, builds and exports the result. Each early return keeps the
// failing step's FIXErrCode.
void batRun(const std::string& JobFile, const std::string& TerrainModel) {
  MATErrCode = 0;
  std::string comment;
  double u1 = 0, u2 = 0;
  MATMatrix m;
  MatRead(JobFile, comment, u1, u2, m);
  if (MATErrCode != 0) {
    // An unreadable job ends the run before anything is cut: an old matrix
    // would run someone else's job.
    FIXErrCode = 86;
    // FIXErrNumber keeps the matrix library's code behind an 8000 offset: MATErrCode 3 becomes
    // 8003.
    FIXErrNumber = 8000 + MATErrCode;
    FIXErrDescription = "Topojobmatrix nicht lesbar, MATErrCode " + std::to_string(MATErrCode);
    return;
  }
  // Only a fully read matrix becomes current, so every later batCell call reads this job.
  BATJobMatrix = m;
  const std::string warn = "Warnung beim Lesen der Topojobmatrix";
  if (batText(1, 4) != "init")
    platform::MsgBox("Element (1, 1) ist nicht ¢init (09140920). Matrix könnte fehlerhaft sein", platform::kMbOK,
                     warn);
  // Reading row 119 here means a matrix shorter than 119 rows faults before any tile is touched.
  const std::string last = batText(119, 4);
  if (last != "exit" && last != "cont")
    platform::MsgBox(
        "Element (119, 1) ist weder ¢exit (05240920), noch ¢cont (03151420). Matrix könnte fehlerhaft sein",
        platform::kMbOK, warn);
  const batch::Job job = batch::readJob();

  std::string base, ext;
  SUBTilSplitName(TerrainModel, base, ext);
  // Row as a letter (96 + i) and column padded to three digits: row 2, column 7 gives '_%b007'.
  // With ny at most 20, letters run from 'a' to 't'.
  auto code = [](int32_t i, int32_t j) {
    std::string c = "_%";
    c += static_cast<char>(96 + i);
    const std::string d = std::to_string(j);
    return c + std::string(3 - std::min<size_t>(3, d.size()), '0') + d;
  };
  const std::string lastReli = base + "_reli" + code(job.ny, job.nx) + ".fix";
  const std::string whole = base + "_reli_renew.fix";
  const std::string tiff = base + "_relief.tif";

  if (job.phase1()) {
    int32_t ov = job.overlap;
    SUBTilTileOverlap(TerrainModel, job.nx, job.ny, ov, job.marginMode);
    if (FIXErrCode != 0) return batFail("Topojob: Fehler");
  }
  // The tiles that lost their contour numbers, for the closing text.
  std::string lost;
  int lostCount = 0;
  // Rows outer, columns inner. Each tile runs both of its phases before the next tile starts.
  for (int32_t i = 1; i <= job.ny; ++i)
    for (int32_t j = 1; j <= job.nx; ++j) {
      batch::Tile t;
      t.row = i;
      t.column = j;
      t.code = code(i, j);
      t.dem = SUBTilDerivedName(base, t.code, ext);
      t.abas = base + "_abas" + t.code + ".fix";
      t.agen = base + "_agen" + t.code + ".fix";
      t.clin = base + "_clin" + t.code + ".fix";
      t.cnum = base + "_cnum" + t.code + ".fix";
      t.reli = base + "_reli" + t.code + ".fix";
      batch::passLine(job, t, " INITIALIZING ...");
      // A false from a phase ends the run without batFail; FIXErrCode stays as the step left it.
      if (job.phase1() && !batch::phaseOne(job, t)) return;
      // Without phase 1, lostNumbers stays 0, so a phase-2-only run names no tiles.
      if (t.lostNumbers != 0) {
        lost += (lost.empty() ? "" : ", ") + t.code + " (Fehlercode " + std::to_string(t.lostNumbers) + ")";
        ++lostCount;
      }
      if (job.phase2() && !batch::phaseTwo(job, t, job.phase1())) return;
    }
  if (!job.phase2()) return;
  // A skipped tile's failed read can leave a code set. Clearing it lets only the building's own
  // failure stop the run.
  FIXErrCode = 0;
  SUBTilBuildOverlap(lastReli, 0, job.proto - 1, 0, 0);
  // A failed building or export keeps its code for the dispatcher and writes
  // no success text.
  if (FIXErrCode != 0) return;
  // A map whose tiles lost their numbers is finished, but not whole: the
  // closing text says so.
  const std::string without =
      lost.empty() ? "" : std::string(" Ohne Höhenlinienzahlen: ") + (lostCount > 1 ? "Kacheln " : "Kachel ") + lost + ".";
  if (job.colourModel != "xy") {
    EXCTifExport(RMMat[4], 4, tiff, 0, whole);
    if (FIXErrCode != 0) return;
    HFS().Text2().setText("Topojob: Bild " + whole + "fertiggestellt, sowie in Tiff-Datei " + tiff + " exportiert." +
                          without);
  } else {
    HFS().Text2().setText("Topojob: Bild " + whole + "fertiggestellt, aber kein Tiff-Export, da Farbmodell XY." +
                          without);
  }
  HFS().Text2().refresh();
}

}  // namespace

// A 'No' answered at a checkpoint sets BATTestStops to 0, and a later run started in a mode other
// than 1 keeps that.
void SUBBatTopojob(ImageMatrix&, int32_t, ImageMatrix&, int32_t, const std::string& JobFile,
                   const std::string& TerrainModel, int32_t Mode) {
  FIXErrCode = 0;
  if (Mode == 1) BATTestStops = -1;
  if (Mode == 2) BATTestStops = 0;
  HPTrapInRunGeneration([&] { batRun(JobFile, TerrainModel); });
}

// Codes 90 and 91 end the run in every mode. Otherwise a production run passes silently, and a
// test run shows the store and asks Yes/No/Cancel.
bool SUBBatErrorDialog(int32_t Store, const std::string& StepText, int32_t TileColumn, int32_t TileRow,
                       const std::string& Label, double Value) {
  if (FIXErrCode == 90 || FIXErrCode == 91) return false;
  if (BATTestStops == 0) return true;
  int32_t s = Store;
  HFS().PICShoImageInfo(s);
  HFS().PICShoStore(s, false);
  std::string err;
  FIXDescErrorText(FIXErrCode, err);
  std::string blanks;
  for (int k = 0; k < 65; ++k) blanks += "\u00A0";
  const std::string nl = "\r\n";
  const std::string text = StepText + nl + blanks + nl + "Kachel: " + std::to_string(TileColumn) + ", " +
                           std::to_string(TileRow) + nl + Label + platform::formatNumber(Value) + nl +
                           "Bildspeicher: " + std::to_string(Store) + nl + "Fehlercode: " +
                           std::to_string(FIXErrCode) + " (" + err + ")" + nl + nl + nl +
                           "Ja\t\tMit Testunterbrechungen fortsetzen" + nl + "Nein\t\tDurchlaufen lassen" + nl +
                           "Abbrechen\tJob abbrechen" + nl;
  const int answer = platform::MsgBox(text, platform::kMbYesNoCancel, "Quorel Batchbetrieb");
  // No makes every later checkpoint silent, in this run and in later runs not started in Mode 1.
  if (answer == platform::kIdNo) {
    BATTestStops = 0;
    return true;
  }
  // Yes keeps the test stops; Cancel ends the run.
  return answer != platform::kIdCancel;
}
