// A plain 32-bit RGB picture for the clipboard and the printer.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// Pixels 0xFFRRGGBB (the byte order of QImage::Format_RGB32), top row first,
// width * height of them.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

}  // namespace platform
