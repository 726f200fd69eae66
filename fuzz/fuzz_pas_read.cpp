// libFuzzer target of the control-point files: the first byte chooses the
// command (load a .pas or a .paz) and how many control points exist; the rest
// is the file. A refused file must leave the set as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "geometry/QPGEOPAS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  if (size < 1) return 0;
  const std::string path = fuzz::writeInput(data + 1, size - 1, "input.pas");
  GEOMarks = GEOMarkSeam{};
  GEOPointSet = MATMatrix(GEOMaxPoints, 5);
  GEOPointCount = data[0] & 0x07;
  GEOBaseCount = (data[0] >> 3) & 0x07;
  static const bool answered = (h.answerBox("", 6, -1), true);  // every box: Yes (or OK)
  (void)answered;
  h.answerOpen(path);
  int16_t code = (data[0] & 0x80) ? 180 : 100;
  GeoPasspointMenüDo(code);
  h.clearRecords();
  if (GEOPointSet.rows() != GEOMaxPoints || GEOPointSet.cols() != 5 || GEOPointCount > GEOMaxPoints ||
      GEOBaseCount > GEOMaxPoints)
    std::abort();
  return 0;
}
