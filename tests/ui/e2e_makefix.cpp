// Writes the small Fix image of the end-to-end start test: 40 x 30 pixels,
// one BYTE band, pixel (x, y) = (7x + 13y) mod 200 + 20.
#include <cstdio>
#include <string>

#include "fixlib/FIXLIB.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_makefix <file>\n");
    return 2;
  }
  FIXHeader hdr;
  int32_t X = 40, Y = 30;
  uint8_t nob = 1;
  FIXHdrInit(hdr, X, Y, nob, 1, "BYTE");
  ImageMatrix m;
  FIXMatClear(hdr, m, FixBandValues());
  for (int32_t y = 1; y <= Y; ++y)
    for (int32_t x = 1; x <= X; ++x) m.at(x, y, 1) = static_cast<float>((7 * x + 13 * y) % 200 + 20);
  FIXMatWrite(hdr, m, argv[1]);
  return FIXErrCode == 0 ? 0 : 1;
}
