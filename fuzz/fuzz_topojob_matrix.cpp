// libFuzzer target of the Topojob job matrices: the input is the job matrix
// file, run over a small terrain model (104 x 104) as a production run, or as a
// test run whose checkpoints all answer "go on" when the input's length is
// odd. A job may ask for work far beyond a fuzz input's time (20 x 20 tiles,
// contour enlargement 10, 33 x 33 filters on eight-fold tiles): when the
// matrix reads, the cells that set the amount of work are bounded and the
// bounded matrix is written back for the run (fuzz_job_bound.h). Every run
// must end with a code, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_job_bound.h"
#include "fuzz/fuzz_util.h"
#include "giant/QPSUBTIL.h"
#include "giant/batch/QPSUBBAT.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"

namespace {

std::string terrainModel() {
  static const std::string path = [] {
    const std::string p = fuzz::folder() + "/dem.fix";
    fuzz::writeJobTerrain(p);
    return p;
  }();
  return path;
}

// Removes what an earlier run left beside the terrain model.
void clearProducts(const std::string& keep1, const std::string& keep2) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fuzz::folder(), ec)) {
    const std::string p = e.path().string();
    if (p != keep1 && p != keep2) std::filesystem::remove_all(e.path(), ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static HFHeadless hf;
  static const bool answered = [&h] {
    h.answerBox("Quorel Batchbetrieb", platform::kIdYes, -1);  // test run: go on
    h.answerBox("", platform::kIdOK, -1);
    return true;
  }();
  (void)answered;
  HFInstall(&hf);
  GLBBandEmpty.fill(-9999.0f);
  GLBBandZero.fill(0.0f);
  OPTGeoIntMod = 3;
  OPTExpMaxBit = 1;
  OPTExpWorMod = 2;
  BATHlzPositionHook = nullptr;
  BATHlzSetHook = nullptr;
  const std::string dem = terrainModel();
  const std::string job = fuzz::writeInput(data, size, "job.tjm");
  clearProducts(dem, job);

  MATMatrix m;
  std::string comment;
  double user1 = 0, user2 = 0;
  MATErrCode = 0;
  MatRead(job, comment, user1, user2, m);
  if (MATErrCode == 0 && fuzz::boundJob(m)) MatWrite(m, comment, user1, user2, job);

  hf.text1.log.clear();
  hf.text2.log.clear();
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  MATErrCode = 0;
  SUBBatTopojob(RMMat[4], 4, RMMat[0], 0, job, dem, (size & 1) ? 1 : 2);
  FIXFilCloseAll();
  h.clearRecords();
  for (int k : {0, 4}) RMMat[static_cast<size_t>(k)] = ImageMatrix{};
  HFInstall(nullptr);
  return 0;
}
