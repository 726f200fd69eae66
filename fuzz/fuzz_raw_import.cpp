// libFuzzer target of the raw data import: the first six bytes give the
// dialog's columns and rows (1..4096 each), header bytes and type number; the
// rest of the input is the raw file, read through the command's dialogs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "exchange/raster/QPEXCRAW.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Headless& h = fuzz::headless();
  static HFHeadless services;
  HFInstall(&services);
  if (size < 6) return 0;
  const double columns = 1 + ((data[0] | (data[1] << 8)) % 4096);
  const double rows = 1 + ((data[2] | (data[3] << 8)) % 4096);
  const double headerBytes = data[4];
  const double type = 2 + data[5] % 15;
  const std::string path = fuzz::writeInput(data + 6, size - 6, "input.raw");
  h.clearRecords();
  services.paramDialogAnswers.clear();
  services.paramDialogs.clear();
  services.paramDialogAnswers.push_back({false, std::array<double, 4>{columns, rows, headerBytes, type}});
  h.answerOpen(path);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  EXCRawImport();
  return 0;
}
