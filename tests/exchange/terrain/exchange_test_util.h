// Shared fixture of the terrain exchange tests: the store fixture with a
// private folder, file helpers, the commands called through their dialogs,
// and GDAL scripts run in the folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/terrain/QPEXCAGR.h"
#include "exchange/terrain/QPEXCDEM.h"
#include "core/QMSQUEEZ.h"
#include "tests/core/core_fixture.h"
#include "tests/judge.h"

namespace exchangetest {

class ExchangeTest : public CoreStateTest {
 protected:
  ExchangeTest() : CoreStateTest("exc_") {}

  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream o(file(name), std::ios::binary);
    o << bytes;
  }
  std::string readFile(const std::string& name) const {
    std::ifstream i(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), {});
  }
  // Lines of a CR LF text (the last end included).
  static std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t e; (e = text.find("\r\n", start)) != std::string::npos; start = e + 2)
      lines.push_back(text.substr(start, e - start));
    return lines;
  }

  void importAgr(const std::string& name) {
    h->answerOpen(file(name));
    EXCAgrImport();
  }
  void importAgrText(const std::string& text) {
    writeFile("in.agr", text);
    importAgr("in.agr");
  }
  void exportAgr(const std::string& name) {
    h->answerSave(file(name));
    EXCAgrExport();
  }
  void importDem(const std::string& name) {
    h->answerOpen(file(name));
    EXCDemImport(RMMat[0], 0);
  }

  // Runs a Python script with GDAL in the test's folder; true on success.
  ::testing::AssertionResult runPython(const std::string& script, const std::string& args = {}) const {
    writeFile("run.py", script);
    judge::Options o;
    o.folder = dir;
    return judge::run(judge::words({"python3", "run.py"}, args), o).passed();
  }
  std::vector<float> readFloats(const std::string& name) const {
    const std::string b = readFile(name);
    std::vector<float> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  }
  std::vector<double> readNumbers(const std::string& name) const {
    std::istringstream i(readFile(name));
    std::vector<double> v;
    for (double d; i >> d;) v.push_back(d);
    return v;
  }

  // A store 0 image of X x Y pixels, band 1 from f(x, y).
  template <class F>
  static void makeImage(int32_t X, int32_t Y, double swx, double swy, double px, double py, F f) {
    uint8_t nb = 1;
    int32_t x = X, y = Y;
    FIXHdrInit(RMHeader[0], x, y, nb, 1, "SINGLE");
    RMHeader[0].GeoSWPX = llround(swx * 10000);
    RMHeader[0].GeoSWPY = llround(swy * 10000);
    RMHeader[0].GeoNEPX = llround((swx + px * (X - 1)) * 10000);
    RMHeader[0].GeoNEPY = llround((swy + py * (Y - 1)) * 10000);
    RMMat[0].redimImage(X, Y, 1);
    for (int32_t yy = 1; yy <= Y; ++yy)
      for (int32_t xx = 1; xx <= X; ++xx) RMMat[0].at(xx, yy, 1) = f(xx, yy);
    RMOccupied[0] = -1;
    RMFileName[0] = "<Modell>";
  }

  static double cur(int64_t v) { return fixCur(v); }

  // A command through the dispatcher, as the menu calls it.
  static void squeeze(std::string name, std::string type = "NEW") {
    std::string s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  }
};

}  // namespace exchangetest
