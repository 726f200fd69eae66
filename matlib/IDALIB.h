// IDALIB: fixed-point decimal numbers of 40 to 608 digits (Idazahl) and their
// arithmetic. Sums and differences are exact; products and quotients are cut
// off toward zero after the format's last decimal place.
//
// An Idazahl is an array of 16-bit words indexed 0..n: element 0 is the sign
// word (+1, 0, -1), elements 1..n are base-10000 digits, least significant
// first, with the decimal point exactly in the middle (words 1..n/2 the
// fraction, word n/2 + 1 the units). A standard number has N = IDADIG1 / 4
// words; the internal long formats have 2N, 4N and N + 16 words.
//
// Every operation takes its operands by value and returns a new number. The
// library reports only through the error byte ZIDErrCode, which operations set
// and never clear on success: callers clear it before a series of operations
// and test it afterwards. While it is set, every sum, difference, product and
// quotient is zero.
#pragma once
#include <cstdint>
#include <vector>

using Idazahl = std::vector<int16_t>;

// ---- configuration and state ---------------------------------------------------------
// Decimal digits of a standard number (a multiple of 8 in 40..608 once the
// library is initialised; 0 counts as 160) and of one word (always 4).
inline int32_t IDADIG1 = 160;
inline int32_t IDADIG2 = 4;
inline bool ZIDIsInit = false;
// 102 conversion fault, 103 too large for the format, 104 long intermediate
// does not fit back, 105 malformed number or digit count, 110 word shifted out
// at the top, 111 carry out of the top word, 113 product too large, 115
// division by zero.
inline uint8_t ZIDErrCode = 0;
// Characters of the text form of numbers (set by the output style of
// ZidXConfig; nothing in the program writes numbers as text).
inline char ZIDCharPoint = '.';
inline const char* ZIDCharApostroph = "";
inline const char* ZIDCharPlusMinus = "\xC2\xB1";

// Words of a standard number (N) of the current configuration.
int32_t ZidXWords();

// ---- main functions ----------------------------------------------------------------------
Idazahl ZidFromDouble(double d);
double ZidToDouble(const Idazahl& a);
Idazahl ZidFromInt(int32_t i);
Idazahl ZidAdd(const Idazahl& a, const Idazahl& b);
Idazahl ZidSub(const Idazahl& a, const Idazahl& b);
Idazahl ZidMul(const Idazahl& a, const Idazahl& b);
Idazahl ZidDiv(const Idazahl& a, const Idazahl& b);

// ---- management and constants ----------------------------------------------------------
// Recomputes the format from IDADIG1 and IDADIG2 and clears ZIDErrCode.
void ZidXInit();
// New digit count i (0 keeps the current one; not a multiple of 8 in 40..608:
// ZIDErrCode 105 and the format unchanged); j is ignored; k the output style
// (1 compact, 2 English, 3 German; other values change nothing).
void ZidXConfig(int32_t i, int32_t j, int32_t k = 0);
// Checks and repairs a number: fewer than 4 words gives zero; words beyond
// 0..9999 are clamped; the sign word becomes -1, 0 or +1, and 0 when every word
// is zero. Each repair sets 105.
Idazahl ZidXValid(const Idazahl& a);
// Zero and the smallest positive number; count = words (rounded down to an
// even number, at least 10), below 0: N words.
Idazahl ZidXClr(int32_t count = -1);
Idazahl ZidXEps(int32_t count = -1);
// The largest positive number of N words.
Idazahl ZidXMax();
// True when the validated number has the sign word 0.
bool ZidXTstEQ(const Idazahl& a);

// ---- conversions ------------------------------------------------------------------------------
Idazahl ZidXFromDouble(double d);
double ZidXToDouble(const Idazahl& a);
Idazahl ZidXFromInt(int32_t i);
Idazahl ZidXToLongZid(const Idazahl& a);
Idazahl ZidXFromLongZid(const Idazahl& l);
Idazahl ZidXToExtendZid(const Idazahl& a);

// ---- internal operations --------------------------------------------------------------------
Idazahl ZidXAdd(const Idazahl& a, const Idazahl& b);
Idazahl ZidXSub(const Idazahl& a, const Idazahl& b);
Idazahl ZidXMul(const Idazahl& a, const Idazahl& b);
Idazahl ZidXDiv(const Idazahl& a, const Idazahl& b);
Idazahl ZidXNeg(const Idazahl& a);
Idazahl ZidXCom(const Idazahl& a);
Idazahl ZidXAbs(const Idazahl& a);
Idazahl ZidXSftP(const Idazahl& a, int32_t s);
Idazahl ZidXSftPL(const Idazahl& a);
Idazahl ZidXSftPR(const Idazahl& a);
bool ZidXCmpGT(const Idazahl& a, const Idazahl& b);
Idazahl ZidXAddA(const Idazahl& a, const Idazahl& b);
Idazahl ZidXSubA(const Idazahl& a, const Idazahl& b);
Idazahl ZidXMulP(const Idazahl& a, int32_t d);
Idazahl ZidXMulA(const Idazahl& a, const Idazahl& b);
Idazahl ZidXDivA(const Idazahl& a, const Idazahl& b);
int32_t ZidXDivID(const Idazahl& a, const Idazahl& b);
int32_t ZidXDivI(const Idazahl& a, const Idazahl& b);

// The product of magnitudes built from single-word products and shifted sums,
// step by step. ZidXMulA gives the same words and error codes with a direct
// schoolbook product and falls back to this for words outside 0..9999 or odd
// lengths.
Idazahl ZidXMulAStepwise(const Idazahl& a, const Idazahl& b);
