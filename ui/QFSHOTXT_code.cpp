#include "ui/QFSHOTXT_code.h"

#include <array>

namespace {

struct CodePair {
  uint8_t windows, dos;
};

// Codes shared by DOS code pages 437 and 850 against ISO 8859-1 / Windows-1252.
constexpr CodePair kPairs[] = {
    {196, 142}, {228, 132}, {197, 143}, {229, 134}, {198, 146}, {230, 145}, {199, 128}, {231, 135},
    {201, 144}, {233, 130}, {209, 165}, {241, 164}, {214, 153}, {246, 148}, {220, 154}, {252, 129},
    {223, 225}, {163, 156}, {170, 166}, {186, 167}, {191, 168}, {172, 170}, {189, 171}, {188, 172},
    {161, 173}, {171, 174}, {187, 175}, {181, 230}, {177, 241}, {247, 246}, {176, 248}, {178, 253},
};

using Table = std::array<uint8_t, 256>;

constexpr Table identity() {
  Table t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return t;
}

constexpr Table makeToDos() {
  Table t = identity();
  for (const auto& p : kPairs) t[p.windows] = p.dos;
  return t;
}

constexpr Table makeToWin() {
  Table t = identity();
  for (const auto& p : kPairs) t[p.dos] = p.windows;
  t[196] = '-';  // single line of the DOS box-drawing set
  t[205] = '=';  // double line
  return t;
}

constexpr Table kToDos = makeToDos();
constexpr Table kToWin = makeToWin();

// One pass through a lookup table: a produced code is never looked up again.
void convert(std::string& text, const Table& table) {
  for (char& c : text) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
}

}  // namespace

uint8_t TXTCodeCharInDos(uint8_t windowsCode) { return kToDos[windowsCode]; }
uint8_t TXTCodeCharInWin(uint8_t dosCode) { return kToWin[dosCode]; }

std::string TXTCodeInDos(std::string& text) {
  convert(text, kToDos);
  return text;
}

std::string TXTCodeInWin(std::string& text) {
  convert(text, kToWin);
  return text;
}
