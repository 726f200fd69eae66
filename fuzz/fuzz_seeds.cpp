// Writes the seed inputs of every fuzz target with the program's own writers:
// small Fix images of every storage type, raw files, header lines, a matrix
// file, number texts and a settings file. Usage: quorel_fuzz_seeds <folder>;
// the seeds of target T land in <folder>/T/.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "platform/settings.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void seed(const char* target, const std::string& name, const std::string& bytes) {
  const fs::path dir = root / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  return s;
}

const char* const kTypes[] = {"VOID", "BINARY", "NONARY", "BYTE", "CHAR", "SHORT", "RELIEF", "TETRABYT",
                              "INTEGER", "FIXPOINT", "SINGLE", "OCTABYTE", "LONG", "CURRENCY", "DOUBLE", "COMPLEX"};

void fixSeeds() {
  const fs::path tmp = root / "tmp.fix";
  for (size_t t = 0; t < std::size(kTypes); ++t) {
    int32_t X = 3 + static_cast<int32_t>(t), Y = 2 + static_cast<int32_t>(t % 3);
    uint8_t NoB = static_cast<uint8_t>(1 + t % 2);
    FIXHeader h;
    FIXHdrInit(h, X, Y, NoB, 1, kTypes[t]);
    h.ComTitl = "Saatbild";
    ImageMatrix m;
    FIXMatClear(h, m, FixBandValues({-1.5f, 200.0f}));
    for (int32_t y = 1; y <= Y; ++y)
      for (int32_t x = 1; x <= X; ++x) m.at(x, y, 1) = static_cast<float>(x * 37 - y * 11);
    FIXMatWrite(h, m, tmp.string());
    const std::string bytes = slurp(tmp);
    const std::string name = std::string(kTypes[t]) + ".fix";
    for (const char* target : {"fuzz_FIXHdrRead", "fuzz_FIXMatRead", "fuzz_FIXBytRead", "fuzz_FIXFilMount",
                               "fuzz_QPEXCFIX", "fuzz_giant_commands"})
      seed(target, name, bytes);

    if (t == 3) {
      // The outer border and the overlapping tiling need 100 x 100 pixels.
      FIXHeader g;
      int32_t GX = 104, GY = 101;
      uint8_t one = 1;
      FIXHdrInit(g, GX, GY, one, 1, "BYTE");
      ImageMatrix gm;
      FIXMatClear(g, gm, FixBandValues({7.0f}));
      FIXMatWrite(g, gm, tmp.string());
      seed("fuzz_giant_commands", "BYTE104.fix", slurp(tmp));
    }

    std::string line;
    FIXHdrToText(h, line);
    seed("fuzz_FIXHdrFromText", std::string(kTypes[t]) + ".txt", line);

    // Raw: the reader's arguments, then the file the raw writer makes.
    FIXHeader r;
    FIXRawWrite(r, X, Y, m, tmp.string(), 7, kTypes[t]);
    seed("fuzz_FIXRawRead", std::string(kTypes[t]) + ".raw",
         le32(X) + le32(Y) + le32(7) + std::string(1, static_cast<char>(t)) + slurp(tmp));
  }
  fs::remove(tmp);
}

void matSeeds() {
  MATMatrix m(3, 4);
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 4; ++j) m(i, j) = i * 1.25 - j * 1e-5;
  const fs::path tmp = root / "tmp.mat";
  MatWrite(m, "Saatmatrix", 2.5, -1, tmp.string());
  seed("fuzz_MatRead", "small.mat", slurp(tmp));
  fs::remove(tmp);
}

void numberSeeds() {
  const char* const texts[] = {"12,5", "-3.5D2", "1E308", " 1 2 3 ", "&HFF", "&O17", "#ff", "#1a2B3c4d",
                               "¢init", "Äöë", "/", ";", "0,0001", "9.9999E306", ""};
  int k = 0;
  for (const char* t : texts) seed("fuzz_numbers", "n" + std::to_string(k++), t);
}

void settingsSeeds() {
  const fs::path tmp = root / "Quorel.ini";
  platform::settings::useFile(tmp);
  platform::SaveSetting("Options", "OPTRelLigExp", "28");
  platform::SaveSetting("PiF", "Pfad", "/home/kartograf/Höhen = 1000 m");
  platform::SaveSetting("Files", "File1", "a\\b\r\nc");
  platform::SaveSetting("HConf", "MaxAngle", " 15,5");
  platform::settings::useMemory();
  seed("fuzz_settings", "Quorel.ini", slurp(tmp));
  fs::remove(tmp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  root = fs::absolute(argv[1]);
  fs::create_directories(root);
  fixSeeds();
  matSeeds();
  numberSeeds();
  settingsSeeds();
  return 0;
}
