// QPEXCLST: XYZ point lists into and out of the accumulator.
//
// A list is a text file of scattered height points, one a line; the last
// three words of a line are X, Y and Z. Lines end at CR, CR LF or a lone LF.
// The direct import reads the list twice and keeps no point; the
// memory-buffered import reads it once into 32-bit integers scaled by the
// precision factors. The export writes band 1 of the accumulator, column by
// column from the west, each column from the south.
//
// Every command asks for its file itself, reports in the main window's status
// line and leaves its outcome in FIXErrCode; in the run generation a run-time
// fault ends it with 86 (number and description kept).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Lines of a list file read in chunks: CR, CR LF and a lone LF end a line.
// An unreadable file or a read error is a run-time fault.
class EXCLstLineReader {
 public:
  explicit EXCLstLineReader(const std::string& path);
  ~EXCLstLineReader();
  EXCLstLineReader(const EXCLstLineReader&) = delete;
  EXCLstLineReader& operator=(const EXCLstLineReader&) = delete;

  int64_t length() const { return length_; }
  // Bytes not yet taken into a line (the readers leave a tail of 7 or fewer).
  int64_t remaining() const { return length_ - consumed_; }
  // The next line without its end; false at the end of the file.
  bool readLine(std::string& line);

 private:
  void take(size_t n) {
    pos_ += n;
    consumed_ += static_cast<int64_t>(n);
  }
  bool more();

  int fd_ = -1;
  int64_t length_ = 0, consumed_ = 0;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0;
};

// Precision factors of the buffered import: a coordinate is kept as X *
// LSTFactorXY, a height as Z * LSTFactorZ (10 and 10000 after start-up).
inline int32_t LSTFactorXY = 10;
inline int32_t LSTFactorZ = 10000;
// The start-up step "LSTFactorXY": 10 and 10000.
void EXCLstResetFactors();

// Measures of the last import's list.
struct LSTStatisticsRec {
  double MinX = 1e12, MaxX = -1e12, MinY = 1e12, MaxY = -1e12, MinZ = 1e12, MaxZ = -1e12;
  double Count = 0;
};
inline LSTStatisticsRec LSTStatistics;

// The direct import's line rule: ";", "#", ":", "," and tab are blanks; the
// last three words are X, Y, Z (QRLStrToDbl, no number reads 0). Returns 0 for
// a point, 1 for a line of fewer than three words (X, Y, Z then 0).
uint8_t EXCLstParseLine(std::string_view line, double& X, double& Y, double& Z);

// The buffered readers' line rule: tab and "," are blanks; one pass each of
// four, three and two blanks to one; split at blanks (empty words count);
// plain decimal numbers. False for fewer than three words.
bool EXCLstParseBuffered(std::string_view line, double& X, double& Y, double& Z);

// A value times factor, half to even; false when |value * factor| reaches
// 2,147,000,001 (or is no number).
bool EXCLstScale(double value, int32_t factor, int32_t& out);

// "Listen-Import---": the direct import.
void EXCLstImport();
// "Listen-Import/sp": the memory-buffered import.
void EXCLstImportMem();
// "Listen-Import/da": the file-buffered import: three temporary files of 200
// blocks of 1,000,000 little-endian int32 slots (X, Y, Z), empty slots
// kLstEmptySlot, point n (from 1) at byte 4 * (n - 1). The files live in a
// private folder under the system temporary directory and are removed on every
// way out unless GLBTestGeneration is set.
void EXCLstImportFile();
// The same with other block constants.
void EXCLstImportFileBlocks(int32_t perBlock, int32_t blocks);

inline constexpr int32_t kLstEmptySlot = -99999999;
struct LSTTmpFiles {
  std::string dir;   // the private folder
  std::string path[3];
  int fd[3] = {-1, -1, -1};
};
// Creates the files of perBlock * blocks slots, all empty, and fills them from
// the list; returns the number of points (code 32 after a refused point, 90
// after an operator abort).
int64_t EXCLstReadFile(const std::string& listPath, LSTTmpFiles& files, int32_t perBlock, int64_t reservedLength,
                       int32_t blocks);
// Closes the files and removes them with their folder (not while
// GLBTestGeneration is set).
void EXCLstTmpFilesRemove(LSTTmpFiles& files);

// "Listen-Import/Pr": decimals for XY and Z (limited to 0 ... 8).
void EXCLstSetPrecision(int32_t decimalsXY, int32_t decimalsZ);
// "Listen-Export---": tabFlag -1 selects the tab, anything else the blank;
// decimals 0 ... 16 as asked, otherwise X/Y five and Z variable.
void EXCLstExport(int16_t tabFlag, int32_t decimalsXY, int32_t decimalsZ);

// The export's number of a value: decimals 0 ... 16 fixed, otherwise five
// decimals (xy) or the variable height pattern; always a decimal point.
std::string EXCLstFormatNumber(double value, int32_t decimals, bool height);
