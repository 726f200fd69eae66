// FIXLIB: the Fix image library. Header record, storage types, error state and
// texts, whole-image, raw, byte-image and mounted-file transfers, coordinates.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fixlib/ImageMatrix.h"
#include "platform/sinks.h"
#include "platform/text.h"

// A fixed-length character field of the header: N 16-bit characters, padded
// with blanks on assignment and cut to N characters. NUL characters are kept.
template <size_t N>
struct FixStr {
  std::array<char16_t, N> c{};

  FixStr() { c.fill(u' '); }
  FixStr(std::string_view utf8) { set(utf8); }  // NOLINT: assignment from text is the field's use
  FixStr& operator=(std::string_view utf8) { set(utf8); return *this; }
  FixStr& operator=(const char* utf8) { set(utf8); return *this; }
  FixStr& operator=(const std::string& utf8) { set(utf8); return *this; }

  void set(std::string_view utf8) {
    c.fill(u' ');
    size_t k = 0;
    for (size_t i = 0; i < utf8.size() && k < N;) {
      const char32_t ch = platform::decodeUtf8(utf8, i);
      c[k++] = ch > 0xFFFF ? u'?' : static_cast<char16_t>(ch);
    }
  }
  // The whole field as UTF-8 (N characters).
  std::string str() const {
    std::string s;
    s.reserve(N);
    for (char16_t ch : c) platform::appendUtf8(s, ch);
    return s;
  }
  std::string trimmed() const { return platform::trimBlanks(str()); }
  // First three characters upper-cased: the key of a storage type.
  std::string key3() const { return platform::toUpper(platform::leftChars(str(), 3)); }

  bool operator==(const FixStr& o) const { return c == o.c; }
  bool operator==(std::string_view utf8) const { return *this == FixStr(utf8); }
  static constexpr size_t size() { return N; }
};

// Long: two 32-bit words, the low word holds the value.
struct FixLong {
  int32_t lo = 0;
  int32_t hi = 0;
  bool operator==(const FixLong&) const = default;
};

// The header record. Currency fields hold the value times 10000.
struct FIXHeader {
  FixStr<8> ImgType;
  FixStr<8> ImgTyp2;
  FixLong ImgXXXX;
  FixLong ImgYYYY;
  FixLong ImgNofB;
  FixLong ImgNofL;
  FixStr<8> ImgDTyp;
  FixLong ImgDefL;
  FixStr<8> GeoType;
  FixStr<8> GeoTyp2;
  FixStr<8> GeoNUni;
  FixStr<8> GeoMUni;
  int64_t GeoSWPX = 0;
  int64_t GeoSWPY = 0;
  int64_t GeoNEPX = 0;
  int64_t GeoNEPY = 0;
  FixStr<8> RadMode;
  FixStr<8> RadUnit;
  FixStr<8> RadType;
  FixStr<8> RadTyp2;
  int64_t RadBLev = 0;
  int64_t RadWLev = 0;
  int64_t GeoScaX = 0;
  int64_t GeoScaY = 0;
  FixLong AuxPar1;
  FixLong AuxPar2;
  FixLong AuxPar3;
  FixLong AuxPar4;
  FixLong AuxPar5;
  FixLong AuxPar6;
  std::array<uint8_t, 8> HdrGenE{};
  FixLong HdrLeng;
  FixStr<64> ComTitl;
  FixStr<64> ComNote;
  FixStr<128> ComDesc;

  bool operator==(const FIXHeader&) const = default;
};

// Currency <-> double (four fixed decimals).
inline double fixCur(int64_t v) { return static_cast<double>(v) / 10000.0; }

// ---- error state --------------------------------------------------------------
inline uint8_t FIXErrCode = 0;
inline int32_t FIXErrNumber = 0;
inline std::string FIXErrDescription;
inline int16_t FIXAbortSignal = 0;
inline float FIXClearValue = 0.0f;

// ---- storage types and the row codec (FIXLIB_codec.cpp) -------------------------
// One codec for all sixteen storage types; the whole-image, mounted-row and
// byte-image transfers differ only in a few conversions and pick a variant.
enum FixDType : int {
  FIXT_UNKNOWN = -1,
  FIXT_VOI = 0, FIXT_BIN, FIXT_NON, FIXT_BYT, FIXT_CHA, FIXT_SHO, FIXT_REL, FIXT_TET,
  FIXT_INT, FIXT_FIX, FIXT_SIN, FIXT_OCT, FIXT_LON, FIXT_CUR, FIXT_DOU, FIXT_COM
};
enum class FixCodec {
  Whole,  // whole images and raw files
  Row,    // rows of mounted files
  Byte    // whole images with one byte per value
};
// Type of a type field by its first three letters, any case ("BIT" not included).
FixDType FIXTypeOf(std::string_view field);
// Packed row length P and 32-byte row slot R of one band row of X pixels.
int64_t FIXPackedLen(FixDType t, int64_t X);
int64_t FIXSlotLen(FixDType t, int64_t X);
// Byte offset of band b, row y (both from 1) in a file of Y rows with slot R.
inline int64_t FIXRowOffset(int64_t R, int64_t Y, int64_t b, int64_t y) { return 512 + ((b - 1) * Y + (y - 1)) * R; }
// Packed row <-> float row of X pixels. Encoding writes P bytes.
void FIXDecodeRow(FixDType t, FixCodec v, const uint8_t* packed, int64_t X, float* out);
void FIXEncodeRow(FixDType t, FixCodec v, const float* in, int64_t X, uint8_t* packed);
// Packed row <-> byte row (the byte-image transfers).
void FIXDecodeRowToBytes(FixDType t, const uint8_t* packed, int64_t X, uint8_t* out);
void FIXEncodeRowFromBytes(FixDType t, const uint8_t* in, int64_t X, uint8_t* packed);

// ---- header functions, error texts, progress, Roman numerals (FIXLIB.cpp) -------

// ---- whole images and raw files (FIXLIB_mat.cpp) ---------------------------------

// ---- mounted files and rows (FIXLIB_fil.cpp) -------------------------------------

// ---- whole images with one byte per value (FIXLIB_byt.cpp) -----------------------

// ---- image, geo and map coordinates (FIXLIB_coord.cpp) ---------------------------

// ---- header as a text line (FIXLIB_text.cpp) -------------------------------------

// ---- format documentation (FIXLIB_doc.cpp) ---------------------------------------
