// QPSUBMAT: the matrix library joined to the image stores. Four persistent
// matrix slots, matrix <-> image transfer, the matrix dump in the text window,
// and the eight matrix commands of the dispatcher.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"
#include "matlib/MATLIB.h"

struct MATSlot {
  MATMatrix Matrix;
  std::string USERCOM;
  double USER1 = 0;
  double USER2 = 0;
};

// Slots 1..4 (index 0 unused): 1 the first operand and the source of dump and
// image transfer, 2 the second operand, 3 the result, 4 filled only by
// "MatRead". They keep their content for the whole run.
inline std::array<MATSlot, 5> MATSlots;

// M = band 1 of store n (0..31) as a Y x X matrix (X, Y from the store's
// header): matrix row 1 is the top image row. A store outside 0..31, or a
// header promising more than the array holds, is the run-time fault 9.
void MatFromRM(const ImageMatrix& arr, int32_t n, MATMatrix& M);
// Store n (0..31) becomes a one-band single-precision MONO image of M with a
// zero margin of 16 (elements clamped to +-1E38); show = -1 shows it.
void MatToRM(const MATMatrix& M, ImageMatrix& arr, int32_t n, int16_t show);
// Shows at most 60 x 60 elements of M in the text window, modal and locked,
// captioned "<title> (<rows>,<columns>)".
void MatDump(const MATMatrix& M, const std::string& title);
// One element of the dump, right-aligned in 14 characters.
std::string MatDumpCell(double v);
// Runs the matrix command `name` ("MatAdd", "MatMul", "MatInvers", "MatRead",
// "MatWrite", "MatDump", "MatFromRM", "MatToRM"; compared whole, with case;
// another name: 24) and copies MATErrCode into FIXErrCode.
void SUBMatCommand(const std::string& name, int32_t number, const std::string& fileName);
