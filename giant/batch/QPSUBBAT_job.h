// The values of one Topojob run, read from the job matrix once before the
// first tile, and the state of the tile being worked; shared by the runner and
// the tile passes.
#pragma once
#include <cstdint>
#include <string>

namespace batch {

struct Job {
  std::string name;  // row 3, 6 symbols
  int32_t phases = 11;
  int32_t marginMode = 2;
  int32_t nx = 1, ny = 1, overlap = 1;
  int32_t emptyTest = 0;
  int32_t proto = 1;  // row 17
  int32_t generalise = 1, genFilter = 0, postFilter = 0;
  double contourEnlarge = 1;  // row 31 / 100, at least 1
  int32_t layerPostFilter = 0;
  double eqIndex = 0, eqNormal = 0;
  int32_t widthIndex = 1, widthNormal = 1;
  double eqClass[3] = {0, 0, 0};  // classes 3..5
  int32_t intensity[3] = {0, 0, 0};
  int32_t widthClass[3] = {1, 1, 1};
  std::string font;
  int32_t fontSize = 5, fontSpacing = 80;
  int32_t maxAngle = 1, maxNumbCounter = 1, minDigitDistance = 1, timeout = 1, threadMode = 0,
          protocolMode = 0, randomStart = 0, maxDecimalDigits = 1, parameterC24 = 1;
  std::string decimalSign = ".";
  double numEq[4] = {0, 0, 0, 0};
  int32_t numParam[4] = {0, 0, 0, 0};
  int32_t kappa = 0;
  int32_t koWidth = 0, koStrength = 0, koHardness = 0;
  std::string colourModel;  // row 111, 2 symbols
  double channel[4] = {0, 0, 0, 0};

  bool phase1() const { return phases != 1; }
  bool phase2() const { return phases != 10; }
};

struct Tile {
  int32_t row = 1, column = 1;
  std::string code;  // "_%a001"
  std::string dem, abas, agen, clin, cnum, reli;
  bool empty = false, noNumbers = false, skipped = false;
  // The code of a positioning or setting that failed: the tile then has an
  // all-0 number layer (noNumbers), and the run names it at the end.
  uint8_t lostNumbers = 0;
};

// Every row the run uses, once and ascending (rows 1 and 119 are checked
// before), into the run's values.
Job readJob();

// The pass line in Text1: job name and tile code in upper case, then `word`.
void passLine(const Job& job, const Tile& tile, const std::string& word);
// The passes of phase 1 (LOAD to CNUM (T)); false ends the run.
bool phaseOne(const Job& job, Tile& tile);
// MOUNT and EMPTY TILE; false ends the run. phaseOneRan: this run computed the tile.
bool phaseTwo(const Job& job, Tile& tile, bool phaseOneRan);

}  // namespace batch
