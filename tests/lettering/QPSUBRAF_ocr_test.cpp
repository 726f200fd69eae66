// tesseract as the judge of the drawn digits: a small painter sets a line of
// text from the activated glyph table and OCR must read it back. The painter
// also leaves every font's glyph set as a PGM in the build tree for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "lettering/QPSUBRAF.h"
#include "platform/headless/gtest.h"
#include "tests/judge.h"

namespace {

int grey(char c) {
  if (c == '#' || c == '9') return 255;
  if (c >= '2' && c <= '8') return (c - '1') * 255 / 8;
  if (c == '+') return 127;
  return 0;
}

// Sets the text side by side at the advances (row 50's length); where glyphs
// overlap the larger grey wins. Result: 60 rows of grey values.
std::vector<std::vector<int>> paint(const std::string& text) {
  int width = 0;
  for (char ch : text) width += static_cast<int>(RAFGlyphRows(static_cast<unsigned char>(ch), 50).size());
  std::vector<std::vector<int>> img(60, std::vector<int>(static_cast<size_t>(width), 0));
  int pen = 0;
  for (char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    for (int row = 1; row <= 60; ++row) {
      const std::string& r = RAFGlyphRows(code, row);
      for (size_t i = 0; i < r.size() && pen + static_cast<int>(i) < width; ++i) {
        int& px = img[static_cast<size_t>(row - 1)][static_cast<size_t>(pen) + i];
        px = std::max(px, grey(r[i]));
      }
    }
    pen += static_cast<int>(RAFGlyphRows(code, 50).size());
  }
  return img;
}

// Ink on white, enlarged 3x by pixel repetition, with a 30-pixel white border.
void writePgm(const std::string& path, const std::vector<std::vector<int>>& img) {
  const int scale = 3, border = 30;
  const int w = static_cast<int>(img[0].size()) * scale + 2 * border;
  const int h = static_cast<int>(img.size()) * scale + 2 * border;
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << w << ' ' << h << "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int iy = (y - border) / scale, ix = (x - border) / scale;
      const bool inside = y >= border && x >= border && iy < static_cast<int>(img.size()) &&
                          ix < static_cast<int>(img[0].size());
      out.put(static_cast<char>(255 - (inside ? img[iy][ix] : 0)));
    }
}

// What tesseract read, without its trailing blanks; a run that fails fails
// the test with its error text.
std::string run(const std::vector<std::string>& argv) {
  std::string out = judge::answer(judge::run(argv));
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\f')) out.pop_back();
  return out;
}

class Ocr : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    RAFInitGlyphRows();
  }
  void TearDown() override { HFInstall(nullptr); }
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(Ocr, EveryFontsGlyphSetIsWrittenForALook) {
  for (const char* font : {"D70-Ivedevo", "H70-Antiqua", "Medium", "Block", "Wolken-Grotesk", "Antiqua",
                           "Litho", "Redis"}) {
    std::string name = font;
    SUBRafActivateFont(name, RAFGlyphRows);
    std::string set;
    for (char c = 40; c <= 59; ++c) set += c;
    const std::string path = std::string("glyphs_") + font + ".pgm";
    writePgm(path, paint(set));
    EXPECT_TRUE(std::ifstream(path).good()) << path;
  }
}

TEST_F(Ocr, TesseractReadsTheDigitsOfTheDefaultFont) {
  QUOREL_NEED_JUDGES(.tools = {"tesseract"});
  std::string name = "D70-Ivedevo";
  SUBRafActivateFont(name, RAFGlyphRows);
  writePgm("digits_D70-Ivedevo.pgm", paint("0123456789"));
  EXPECT_EQ(run({"tesseract", "digits_D70-Ivedevo.pgm", "-", "--psm", "13", "-c", "tessedit_char_whitelist=0123456789"}),
            "0123456789");
}

TEST_F(Ocr, TesseractReadsTheDigitsOfTheOtherFonts) {
  QUOREL_NEED_JUDGES(.tools = {"tesseract"});
  for (const char* font : {"Redis", "Block", "Wolken-Grotesk", "H70-Antiqua", "Medium", "Antiqua", "Litho"}) {
    std::string name = font;
    SUBRafActivateFont(name, RAFGlyphRows);
    const std::string path = std::string("digits_") + font + ".pgm";
    writePgm(path, paint("0123456789"));
    EXPECT_EQ(run({"tesseract", path, "-", "--psm", "13", "-c", "tessedit_char_whitelist=0123456789"}),
              "0123456789")
        << font;
  }
}

}  // namespace
