// The large-file generators GX and EX: a script's coordinate mapping written
// straight into vector image files, one row at a time.
#include <optional>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "platform/events.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBRTT_large.h"
#include "script/RTA.h"
#include "script/RTAProcessor.h"

namespace {

// Shows the text on the first status line, then calls refresh so the pass name appears while the
// long row loops below keep running.
void lgPass(const std::string& text) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(text);
  s.refresh();
}

// A failed library step: its text, the code, " (", the code's text, ")".
void lgFail(const std::string& text, uint8_t code) {
  std::string desc;
  FIXDescErrorText(code, desc);
  HFSStatus(text + std::to_string(code) + " (" + desc + ")");
  // The code stays in FIXErrCode after the return. With lgFail(text, 13) the status reads text,
  // then "13 (", then code 13's description, then ")", and the caller sees the run as failed.
  FIXErrCode = code;
}

// The vector images (slots 3 and 4), written beside their files: a complete
// run renames them over the files, every other way out removes them.
struct LgFiles {
  // Each slot stays empty until its file is created, and file2 is created only when a second
  // vector file is named. commit and discard skip an empty slot.
  std::optional<FixTargetFile> file1, file2;
  int16_t lun1 = 0, lun2 = 0;
  // The code of a failure stays.
  void commit() {
    // The slots are marked unmounted before the renames. file2 commits only if file1's commit left
    // FIXErrCode at 0, so after a failed first commit the caller's discard still removes the
    // second file.
    GTMounted[3] = GTMounted[4] = 0;
    lun1 = lun2 = 0;
    if (file1) file1->commit(GTHeader[3]);
    if (FIXErrCode == 0 && file2) file2->commit(GTHeader[4]);
  }
  void discard() {
    // The code is saved and restored around the removals, so the failure that caused the discard
    // is still what the caller sees.
    const uint8_t code = FIXErrCode;
    if (file1) file1->discard();
    if (file2) file2->discard();
    GTMounted[3] = GTMounted[4] = 0;
    lun1 = lun2 = 0;
    FIXErrCode = code;
  }
};

void lgShrinkRowBlocks(bool two) {
  for (int k = 1; k <= (two ? 4 : 3); ++k) GTRowBlock[static_cast<size_t>(k)].redim(1, 2, 1, 2);
}

// With direct set (EX), the grid comes from SourceFile's header in slot 1 and row 1 is read only
// once. Otherwise (GX) the grid comes from TargetFile's header in slot 2, every row is read before
// it is filled, and z is set to 0 at each pixel.
void generatorLarge(bool direct, const std::string& ProgramFile, const std::string& SourceFile,
                    const std::string& TargetFile, const std::string& VectorFile1, const std::string& VectorFile2) {
  std::string text = RTTReadProgram(ProgramFile);
  FIXErrCode = 0;
  const bool two = !VectorFile2.empty();
  const RTTEngineTexts texts = direct ? RTTEngineTexts{"Projection engine/Direktgenerator",
                                                       "Projection engine/Direktgenerator", "", ""}
                                      : RTTEngineTexts{"Projection engine/Generator", "Projection engine/Generator",
                                                       "", ""};
  lgPass("OPEN");
  FIXHdrRead(GTHeader[1], SourceFile);
  FIXHdrRead(GTHeader[2], TargetFile);
  // Errors left by the two header reads are cleared here, so they do not count as a failure of the
  // steps below.
  FIXErrClear();
  const FIXHeader& geometry = GTHeader[direct ? 1 : 2];
  FIXHeader& h1 = GTHeader[3];
  // The vector image takes the geometry header's size and georeference. With two files each file
  // gets one band (MONO); otherwise one file holds both bands (XY).
  h1 = geometry;
  h1.ImgDTyp = FixStr<8>("SINGLE");
  h1.RadBLev = fixToCur(180);
  h1.RadWLev = fixToCur(-180);
  h1.ImgNofB = {two ? 1 : 2, 0};
  h1.RadMode = FixStr<8>(two ? "MONO" : "XY");
  if (two) GTHeader[4] = h1;

  lgPass("ASSEMBLER PASS");
  QRLWait(5);
  if (RTTProgramEmpty(text, texts)) return;
  if (!RTTAssembleChecked(text, GTHeader[1], GTHeader[2], texts)) return;

  lgPass("INIT PASS");
  // A vector image replaces a file of its name: never one of the inputs.
  for (const std::string* out : {&VectorFile1, &VectorFile2}) {
    if (out->empty()) continue;
    for (const std::string* in : {&ProgramFile, &SourceFile, &TargetFile})
      if (RTTSameFile(*in, *out)) return lgFail("Fehler bei Zielbildinitialisierung, Code ", 13);
  }
  HFServices& hf = HFS();
  LgFiles files;
  HFSStatus("Vektorenbild wird angelegt ...");
  files.file1.emplace(VectorFile1);
  files.file1->init(h1, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) return lgFail("Fehler bei Zielbildinitialisierung, Code ", FIXErrCode);
  files.file1->mount(h1, files.lun1);
  if (FIXErrCode != 0) return lgFail("Fehler bei Mounten des Zielbildes, Code ", FIXErrCode);
  GTMounted[3] = -1;
  if (two) {
    HFSStatus("2. Vektorenbild wird angelegt ...");
    files.file2.emplace(VectorFile2);
    files.file2->init(GTHeader[4], &hf.Text2(), &hf.ProgressBar1());
    if (FIXErrCode != 0) return lgFail("Fehler bei 2. Zielbildinitialisierung, Code ", FIXErrCode);
    files.file2->mount(GTHeader[4], files.lun2);
    if (FIXErrCode != 0) return lgFail("Fehler bei Mounten des 2. Zielbildes, Code ", FIXErrCode);
    GTMounted[4] = -1;
  }

  // CLEAR PASS: every pixel of every vector image -9999.
  if (direct) lgPass("CLEAR PASS");
  platform::doEvents();
  HFSStatus("Speicher des Vektorenbildes wird gelöscht ...");
  // Slots 3 and 4 of the row blocks serve as row buffers for the first and second vector file.
  FixLine& row1 = GTRowBlock[3];
  FixLine& row2 = GTRowBlock[4];
  // Row 1 is read only to get a buffer of the file's row shape. Every value is then set to -9999,
  // and that same row is written to each line.
  FIXLinGet(h1, row1, files.lun1, 1);
  if (FIXErrCode != 0) return lgFail("Fehler bei erstem Zielbild-Lesen, Code ", FIXErrCode);
  // The loop covers one band when there are two files and two bands otherwise.
  for (int64_t b = 1; b <= (two ? 1 : 2); ++b) {
    float* p = row1.band(b);
    for (int64_t k = 0; k < row1.nx(); ++k) p[k] = -9999.0f;
  }
  const int32_t Y = h1.ImgYYYY.lo, X = h1.ImgXXXX.lo;
  const std::string ys = std::to_string(Y);
  for (int32_t r = 1; r <= Y; ++r) {
    FIXLinPut(h1, row1, files.lun1, r);
    if (FIXErrCode != 0) return lgFail("Fehler bei Zielbild löschen, Code ", FIXErrCode);
    lgPass("CLEAR PASS: LINE " + std::to_string(r) + "/" + ys);
  }
  platform::doEvents();
  if (two) {
    HFSStatus("Speicher des 2. Vektorenbildes wird gelöscht ...");
    for (int32_t r = 1; r <= Y; ++r) {
      // row1 is reused for the second file. When two is set, GTHeader[4] is a copy of h1, so the
      // one-band row has the right shape.
      FIXLinPut(GTHeader[4], row1, files.lun2, r);
      if (FIXErrCode != 0) return lgFail("Fehler bei 2. Zielbild löschen, Code ", FIXErrCode);
      lgPass("CLEAR PASS 2: LINE " + std::to_string(r) + "/" + ys);
    }
  }

  // GENERATOR PASS.
  platform::doEvents();
  // The bar's maximum is the row count over 20, and DIPBasProgress is then called once per row.
  hf.ProgressBar1().setMax(static_cast<double>(Y) / 20.0);
  lgPass(direct ? "GENERATION PASS" : "GENERATOR PASS");
  const RTTGrid grid(geometry);
  // These are the symbol indices of the program's inputs x, y and z and of its outputs x' and y'.
  const size_t ix = static_cast<size_t>(RTAInputIndex[0]), iy = static_cast<size_t>(RTAInputIndex[1]);
  const size_t iz = static_cast<size_t>(RTAInputIndex[2]);
  const size_t ox = static_cast<size_t>(RTAOutputIndex[0]), oy = static_cast<size_t>(RTAOutputIndex[1]);
  const std::string title = std::string(direct ? "Projection engine EX, " : "Projection engine GX, ") + RTATaskTitle;
  // Reads row j of the first file and, only if that read succeeded, row j of the second. false
  // means FIXErrCode is set.
  auto readRows = [&](int32_t j) {
    FIXLinGet(h1, row1, files.lun1, j);
    if (FIXErrCode == 0 && two) FIXLinGet(GTHeader[4], row2, files.lun2, j);
    return FIXErrCode == 0;
  };
  // EX reads row 1 once and reuses the blocks.
  if (direct && !readRows(1)) return files.discard();
  for (int32_t j = 1; j <= Y; ++j) {
    if (!direct && !readRows(j)) return files.discard();
    // The column offset is folded into the pointers, so bx[i] and by[i] address pixel column i.
    // With xlo 1, bx[1] is the row's first element.
    float* bx = row1.band(1) - row1.xlo();
    float* by = two ? row2.band(1) - row2.xlo() : row1.band(2) - row1.xlo();
    const double gy = grid.geoY(j);
    for (int32_t i = 1; i <= X; ++i) {
      RTASymbols[ix].Value = grid.geoX(i);
      RTASymbols[iy].Value = gy;
      // In EX, z is not set here, so the program sees whatever value the previous pixel left in
      // it.
      if (!direct) RTASymbols[iz].Value = 0;
      RTAProcessor();
      // Codes 90 and 91 end the run at once, before the pixel is stored.
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus(direct ? "Projection engine/Direktgenerator: Prozess abgebrochen."
                         : "Projection engine GX: Prozess abgebrochen.");
        return;
      }
      bx[i] = RTTStoredValue(RTASymbols[ox].Value);
      by[i] = RTTStoredValue(RTASymbols[oy].Value);
    }
    FIXLinPut(h1, row1, files.lun1, j);
    // The second file is written only when the first write succeeded, so one error code covers
    // both.
    if (FIXErrCode == 0 && two) FIXLinPut(GTHeader[4], row2, files.lun2, j);
    if (FIXErrCode != 0) return files.discard();
    // A nonzero answer ends the run. GX removes its files and shrinks the row blocks, while EX
    // returns at once.
    if (DIPBasProgress(j, title) != 0) {
      if (!direct) {
        files.discard();
        lgShrinkRowBlocks(two);
      }
      return;
    }
  }
  hf.ProgressBar1().setValue(0);
  lgPass("");
  files.commit();
  // If a rename fails, discard removes whatever is still left beside the files.
  if (FIXErrCode != 0) {
    files.discard();
    if (!direct) lgShrinkRowBlocks(two);
    return;
  }
  if (!direct) lgShrinkRowBlocks(two);
  RTTFinish(direct ? "Projection engine/Großbild-Direktgenerator" : "Projection engine/Großbild-Generator");
}

}  // namespace

void SUBRttGeneratorLarge(const std::string& ProgramFile, const std::string& SourceFile, const std::string& TargetFile,
                          const std::string& VectorFile1, const std::string& VectorFile2) {
  // Runs the GX path, with direct false, inside HPTrapInRunGeneration.
  HPTrapInRunGeneration(
      [&] { generatorLarge(false, ProgramFile, SourceFile, TargetFile, VectorFile1, VectorFile2); });
}

void SUBRttDirectGeneratorLarge(const std::string& ProgramFile, const std::string& SourceFile,
                                const std::string& TargetFile, const std::string& VectorFile1,
                                const std::string& VectorFile2) {
  HPTrapInRunGeneration(
      [&] { generatorLarge(true, ProgramFile, SourceFile, TargetFile, VectorFile1, VectorFile2); });
}
