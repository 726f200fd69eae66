// Shared helpers of the raster exchange tests: the store fixture with a
// private folder, images built in code, file bytes, and the outside judges
// (libtiff tools, GDAL under the judges' python3, ImageMagick; tests/judge.h
// tells which are installed and runs them).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/QDGLOBAL.h"
#include "exchange/raster/ExchangeRasterCommands.h"
#include "exchange/raster/QPEXCTIF.h"
#include "tests/core/core_fixture.h"
#include "tests/judge.h"

namespace tiftest {

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void writeBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}
inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

// What an outside judge printed, its error output with it (where the tools
// warn); a judge that fails fails the test with its error text.
inline std::string run(const std::vector<std::string>& argv, const std::filesystem::path& folder = {}) {
  judge::Options o;
  o.folder = folder;
  o.errorsInAnswer = true;
  return judge::answer(judge::run(argv, o));
}
// A Python program on the judges' python3, its arguments (paths) in sys.argv[1:].
inline std::string python(const std::string& script, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = {"python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv);
}

inline uint32_t le16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
inline uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

class TifTest : public CoreStateTest {
 protected:
  TifTest() : CoreStateTest("tif_") {}
  void SetUp() override {
    CoreStateTest::SetUp();
    exchangeRasterBindCommands();
    OPTExpMaxBit = 1;
    OPTExpWorMod = 2;
    EXCTifResetState();
    EXCTifFacsimileClear();
  }
  void TearDown() override {
    EXCTifFacsimileClear();
    CoreStateTest::TearDown();
  }

  // Store k: an X x Y SINGLE image of `bands` bands, colour model `mode`,
  // levels black/white, pixel (x, y, b) = f(x, y, b).
  template <class F>
  static void putImage(int k, int32_t X, int32_t Y, int bands, const char* mode, double black, double white, F f) {
    uint8_t nb = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[k], X, Y, nb, 1, "SINGLE");
    RMHeader[k].RadMode = mode;
    RMHeader[k].RadBLev = static_cast<int64_t>(black * 10000);
    RMHeader[k].RadWLev = static_cast<int64_t>(white * 10000);
    FIXMatClear(RMHeader[k], RMMat[k], FixBandValues{});
    for (int b = 1; b <= bands; ++b)
      for (int32_t y = 1; y <= Y; ++y)
        for (int32_t x = 1; x <= X; ++x) RMMat[k].at(x, y, b) = static_cast<float>(f(x, y, b));
    RMFileName[k] = "<Test>";
    RMOccupied[k] = -1;
  }
};

}  // namespace tiftest

namespace tiftest {

// A little-endian TIFF built in code: entries of one or more IFDs, values of
// more than four bytes placed after the IFDs, pixel bytes after them.
struct TiffBuilder {
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::string data;       // the values' bytes
    int64_t forceValue = -1;  // value field as given (a lying offset)
  };
  std::vector<std::vector<Entry>> ifds{{}};
  std::string pixels;
  std::string mark = "II";
  uint16_t version = 42;

  static std::string u16s(std::initializer_list<uint32_t> v) {
    std::string s;
    for (uint32_t x : v) s += {static_cast<char>(x & 0xFF), static_cast<char>((x >> 8) & 0xFF)};
    return s;
  }
  static std::string u32s(std::initializer_list<uint32_t> v) {
    std::string s;
    for (uint32_t x : v)
      s += {static_cast<char>(x & 0xFF), static_cast<char>((x >> 8) & 0xFF), static_cast<char>((x >> 16) & 0xFF),
            static_cast<char>((x >> 24) & 0xFF)};
    return s;
  }
  TiffBuilder& shortTag(uint16_t tag, uint32_t v) { return add({tag, 3, 1, u16s({v})}); }
  TiffBuilder& longTag(uint16_t tag, uint32_t v) { return add({tag, 4, 1, u32s({v})}); }
  TiffBuilder& text(uint16_t tag, const std::string& t) {
    return add({tag, 2, static_cast<uint32_t>(t.size() + 1), t + std::string(1, '\0')});
  }
  TiffBuilder& add(Entry e) {
    ifds.back().push_back(std::move(e));
    return *this;
  }
  TiffBuilder& nextIfd() {
    ifds.emplace_back();
    return *this;
  }
  // A minimal 8-bit grey image of w x h pixels (pixel k = k).
  static TiffBuilder grey8(uint32_t w, uint32_t h) {
    TiffBuilder b;
    b.longTag(256, w).longTag(257, h).shortTag(258, 8).shortTag(259, 1).shortTag(262, 1);
    b.longTag(273, 0).shortTag(277, 1).longTag(278, h).longTag(279, w * h);
    for (uint32_t k = 0; k < w * h; ++k) b.pixels += static_cast<char>(k & 0xFF);
    return b;
  }
  std::string bytes() const {
    // Layout: header, pixels, then each IFD followed by its extra data.
    std::string out = mark + u16s({version}) + u32s({0});
    const uint32_t pixelAt = static_cast<uint32_t>(out.size());
    out += pixels;
    std::vector<size_t> nextFields;
    size_t pointerField = 4;
    for (const auto& ifd : ifds) {
      const uint32_t at = static_cast<uint32_t>(out.size());
      out.replace(pointerField, 4, u32s({at}));
      std::string dir = u16s({static_cast<uint32_t>(ifd.size())});
      std::string extra;
      const uint32_t extraAt = at + 2 + 12 * static_cast<uint32_t>(ifd.size()) + 4;
      for (const Entry& e : ifd) {
        dir += u16s({e.tag, e.type}) + u32s({e.count});
        std::string data = e.data;
        if (e.tag == 273 && e.type == 4 && e.count == 1 && e.forceValue < 0) data = u32s({pixelAt});
        if (e.forceValue >= 0) {
          dir += u32s({static_cast<uint32_t>(e.forceValue)});
        } else if (data.size() <= 4) {
          data.resize(4, '\0');
          dir += data;
        } else {
          dir += u32s({static_cast<uint32_t>(extraAt + extra.size())});
          extra += data;
        }
      }
      pointerField = at + dir.size();
      out += dir + u32s({0}) + extra;
    }
    return out;
  }
};

}  // namespace tiftest
