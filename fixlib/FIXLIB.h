// FIXLIB: the Fix image library. Header record, storage types, error state and
// texts, whole-image, raw, byte-image and mounted-file transfers, coordinates.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <initializer_list>

#include "fixlib/ByteMatrix.h"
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
// A double rounded to four decimals (halves to even) as currency; beyond the
// field's range the run-time fault "Überlauf".
int64_t fixToCur(double v);

// ---- error state --------------------------------------------------------------
inline uint8_t FIXErrCode = 0;
inline int32_t FIXErrNumber = 0;
inline std::string FIXErrDescription;
inline int16_t FIXAbortSignal = 0;
inline float FIXClearValue = 0.0f;

// Forgets the error state: code 0 and no kept fault. Every command starts so,
// and a caller that handles a failed call itself (a fallback value, a failure
// it counts and goes past) forgets with it the fault that call trapped, so
// that no later text or report charges that fault to something else.
void FIXErrClear();
// The whole error state, for a step whose outcome its caller neither reports
// nor keeps: saved before the step and put back after it.
struct FIXErrState {
  uint8_t code = 0;
  int32_t number = 0;
  std::string description;
};
FIXErrState FIXErrSave();
void FIXErrRestore(const FIXErrState& state);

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
// Packed row <-> float row of X pixels. Encoding writes exactly P bytes (the
// unused bits and digits of a last BINARY byte or NONARY word are 0; nothing
// for VOID); decoding VOID or an unknown type gives 0. The variants differ in
// DOUBLE reading (Whole: a negative not-a-number becomes -9999; Row: it stays)
// and LONG writing (Whole: through single(p / 10000), saturating at
// +-9223372036850000000; Row: p rounded, saturating at +-9223372036849999872);
// Byte behaves as Whole here. No call raises a fault or leaves FP flags set.
void FIXDecodeRow(FixDType t, FixCodec v, const uint8_t* packed, int64_t X, float* out);
void FIXEncodeRow(FixDType t, FixCodec v, const float* in, int64_t X, uint8_t* packed);
// Packed row <-> byte row (the byte-image transfers).
void FIXDecodeRowToBytes(FixDType t, const uint8_t* packed, int64_t X, uint8_t* out);
void FIXEncodeRowFromBytes(FixDType t, const uint8_t* in, int64_t X, uint8_t* packed);

// ---- header functions, error texts, progress, Roman numerals (FIXLIB.cpp) -------
// Library constants.
inline constexpr const char* FIXLIB_VERSION = "03.01.17";
inline constexpr const char* FIXLIB_COMMENT = "Fixpoint Image File Format Library FIXLIB 03.01.17 vom 10.08.2018";
inline constexpr int32_t FIXLIB_GENERATION = 3;
inline constexpr int32_t FIXMAXINTEGER = 2147483647;
inline constexpr int32_t FIXMININTEGER = -2147483647 - 1;
inline constexpr uint32_t FIXMAXUINTEGER = 4294967295u;
inline constexpr double FIXMAX = 214748.3647;
inline constexpr double FIXMIN = -214748.3648;
inline constexpr int32_t FIXMAXCOREX = 262144;
inline constexpr int32_t FIXMAXCOREY = 262144;
inline constexpr int32_t FIXDIV = 10000;
inline constexpr double FIX_EARTH_RADIUS = 6371004.202957195;
inline constexpr double FIX_EARTH_RADIUS_POLE = 6371004.202957195;
inline constexpr double FIX_EARTH_RADIUS_EQUATOR = 6371004.202957195;
inline constexpr double FIX_DEGREE_IN_M = 111195;
inline constexpr double FIX_NAUTICAL_MILE_IN_M = 1853.25;
inline constexpr int FIXHDRLEN = 512;

// Header record functions. Outcome in FIXErrCode (FIXHdrConvertOld and the
// row-buffer functions leave it alone).
void FIXHdrInit(FIXHeader& Hdr, int32_t& X, int32_t& Y, uint8_t& NoB, uint8_t DeB, std::string_view Typ);
void FIXHdrRead(FIXHeader& Hdr, const std::string& Fil);
void FIXHdrWrite(FIXHeader& Hdr, const std::string& Fil);
// The check refuses more than 255 bands with 66 (no reader, mount or writer
// then touches pixels); NoB is the band count clamped to 1..255.
void FIXHdrCheck(FIXHeader& Hdr, double& Bits, int32_t& X, int32_t& Y, int32_t& NoB);
void FIXHdrConvertOld(FIXHeader& Hdr);
// The 512-byte disk form. FromBytes takes n <= 512 bytes; the missing rest
// counts as zero bytes (a short file).
void FIXHdrToBytes(const FIXHeader& Hdr, uint8_t* out512);
void FIXHdrFromBytes(FIXHeader& Hdr, const uint8_t* in, size_t n);

// The shared row buffer, one per element kind. Alloc sizes the kind that
// Hdr's type uses for N pixels (discarding its contents, all zero); Free shrinks
// it to one element. VOID and unknown types leave the buffers alone. A fault
// (N outside 0..262144, memory) is thrown to the caller's trap.
void FIXRowBufAlloc(const FIXHeader& Hdr, int32_t N);
void FIXRowBufFree(const FIXHeader& Hdr);
// Start of the type's buffer (element 1); nullptr for VOID and unknown types.
// After Alloc for N pixels it holds FIXSlotLen(t, N) bytes, all zero, so a
// packed row of P bytes can be written out together with its zero padding.
uint8_t* FIXRowBufData(FixDType t);
int64_t FIXRowBufBytes(FixDType t);

// Error texts, progress check, Roman numerals.
void FIXDescErrorText(uint8_t Errcode, std::string& Errtext);
bool FIXProgressLine(int32_t Row, const std::string& Title, platform::StatusSink* Status, platform::ProgressSink* Progress);
std::string FIXDescRoman(double N);
// Error trap: call inside a catch block. Keeps the caught fault's number and
// description in FIXErrNumber/FIXErrDescription and sets FIXErrCode := code
// (59 inside the library, 86 elsewhere).
void FIXTrapFault(uint8_t code);
// For a caller that cannot go on when a library call failed (the pixel size of
// a header with extreme corners): raises the fault that call trapped again, its
// number and description kept, so that the caller's own trap ends the command
// with it. A code set without a trap is raised as fault 8000 + code. Nothing
// when the error byte is 0.
void FIXRaiseTrappedFault();

// ---- whole images and raw files (FIXLIB_mat.cpp) ---------------------------------
// A band value vector with any lower bound: element j is the value of band j.
// A default-constructed vector means "none given" (every band takes the clear
// value); a given vector without elements is a run-time fault for its users.
struct FixBandValues {
  const float* p = nullptr;
  int64_t lo = 1;
  int64_t n = 0;
  bool given = false;
  FixBandValues() = default;
  FixBandValues(const float* data, int64_t count, int64_t lower = 1) : p(data), lo(lower), n(count), given(true) {}
  FixBandValues(const std::vector<float>& v, int64_t lower = 1)  // NOLINT: a vector is the usual argument
      : FixBandValues(v.data(), static_cast<int64_t>(v.size()), lower) {}
  template <size_t N>
  FixBandValues(const std::array<float, N>& v, int64_t lower = 1)  // NOLINT
      : FixBandValues(v.data(), static_cast<int64_t>(N), lower) {}
  FixBandValues(std::initializer_list<float> v, int64_t lower = 1)  // NOLINT: lives for the call
      : FixBandValues(v.begin(), static_cast<int64_t>(v.size()), lower) {}
  bool has(int64_t j) const { return j >= lo && j < lo + n; }
  float operator()(int64_t j) const { return p[j - lo]; }
};

// A VOID image has no pixel bytes, so its file cannot vouch for the matrix
// its header asks for: the whole-image readers give one of at most this many
// elements, margins included (1 GiB of floats), and refuse a larger one as
// beyond memory before allocating.
inline constexpr int64_t FIXVOIDMAXELEMENTS = int64_t{1} << 28;
inline bool FIXVoidBeyondBound(int64_t X, int64_t Y, int64_t NoB) {
  return (X + 32) * (Y + 32) * NoB > FIXVOIDMAXELEMENTS;
}

// Raw mode: set only by FIXRawRead/FIXRawWrite around their inner call.
inline std::string FIXRawMode;
inline int32_t FIXRawHdrLen = 0;

// Mat gets the bounds of Hdr (x -15..X+16, y -15..Y+16, band 1..NoB); band j
// inside is Val(j) (FIXClearValue outside Val's bounds), the margins FIXClearValue.
void FIXMatClear(FIXHeader& Hdr, ImageMatrix& Mat, const FixBandValues& Val,
                 platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);
// Whether Mat has the bounds that Hdr promises (those FIXMatClear gives it),
// for at least one pixel in one band.
bool FIXMatDescribed(const FIXHeader& Hdr, const ImageMatrix& Mat);
// Reads the Fix file Fil (in raw mode: the raw file described by Hdr) into Hdr and Mat.
void FIXMatRead(FIXHeader& Hdr, ImageMatrix& Mat, const std::string& Fil,
                platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);
// Writes Hdr and Mat into Fil. Arms no trap: a failure reaches the caller as an
// exception with FIXErrCode 0. The old file stays whole unless the write succeeds.
void FIXMatWrite(FIXHeader& Hdr, const ImageMatrix& Mat, const std::string& Fil,
                 platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);
// One band of X x Y pixels of type Typ behind Hln bytes of foreign header; Hdr
// becomes a new one-band header.
void FIXRawRead(FIXHeader& Hdr, int32_t X, int32_t Y, ImageMatrix& Mat, const std::string& Fil, int32_t Hln,
                const std::string& Typ, platform::StatusSink* Status = nullptr,
                platform::ProgressSink* Progress = nullptr);
void FIXRawWrite(FIXHeader& Hdr, int32_t X, int32_t Y, const ImageMatrix& Mat, const std::string& Fil, int32_t Hln,
                 const std::string& Typ, platform::StatusSink* Status = nullptr,
                 platform::ProgressSink* Progress = nullptr);

// File plumbing shared by the transfers (FIXLIB_fil.cpp). Every failure raises
// the run-time fault of the system error.
namespace fixio {
// Reads n bytes at off; bytes beyond the end of the file become 0. Returns the bytes read.
size_t readAt(int fd, void* buf, size_t n, int64_t off);
void writeAt(int fd, const void* buf, size_t n, int64_t off);
int64_t fileLength(int fd);
// The fault of a failed open of path (a missing folder is "Pfad nicht gefunden").
[[noreturn]] void raisePathFault(const std::string& path, int err);
// The whole file as bytes (the text files the program reads in one piece).
std::string readWholeFile(const std::string& path);
// A file written beside its target under a temporary name and renamed over
// the target by commit(); destroyed uncommitted, it removes the temporary file.
class ReplaceFile {
 public:
  explicit ReplaceFile(const std::string& target);
  ~ReplaceFile();
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;
  int fd() const { return fd_; }
  void commit();
  void discard();
  // Closes the file and hands over its temporary name: the file stays, and
  // renaming or removing it is the caller's.
  std::string detach();

 private:
  std::string target_, temp_;
  int fd_ = -1;
};
}  // namespace fixio

// ---- mounted files and rows (FIXLIB_fil.cpp) -------------------------------------
// One row of all bands: floats over x (normally -15..X+16) and band (1..NoB), x
// fastest. It is an image matrix whose rows are the bands (one plane), so the
// shared row buffers GTRowBlock serve both the row transfers here and the
// matrix operations that read a row buffer band by band as rows.
class FixLine : public ImageMatrix {
 public:
  using ImageMatrix::at;
  using ImageMatrix::contains;
  using ImageMatrix::redim;
  void redim(int64_t xlo, int64_t xhi, int64_t blo, int64_t bhi, float fill = 0.0f);
  void redimRow(int64_t X, int64_t NoB, float fill = 0.0f) { redim(-15, X + 16, 1, NoB, fill); }
  // Bands are the matrix rows.
  int64_t blo() const { return ylo(); }
  int64_t bhi() const { return yhi(); }
  int64_t nb() const { return ny(); }
  bool contains(int64_t x, int64_t b) const { return ImageMatrix::contains(x, b, ImageMatrix::blo()); }
  float& at(int64_t x, int64_t b) { return ImageMatrix::at(x, b, ImageMatrix::blo()); }
  float at(int64_t x, int64_t b) const { return ImageMatrix::at(x, b, ImageMatrix::blo()); }
  // Pointer to element (xlo, b).
  float* band(int64_t b) { return row(b, ImageMatrix::blo()); }
  const float* band(int64_t b) const { return row(b, ImageMatrix::blo()); }
};

// Creates Fil with Hdr as header and its full length reserved (51 above 2147483647 bytes).
void FIXFilInit(FIXHeader& Hdr, const std::string& Fil, platform::StatusSink* Status = nullptr,
                platform::ProgressSink* Progress = nullptr);
// A Fix file that a command writes row by row in place of its target. init()
// creates it as FIXFilInit does, but under a temporary name beside the target
// (the platform's temporaries: those of a killed process are swept by the
// next save into the folder); mount() mounts it; commit() dismounts it (the
// final header written) and only then renames it over the target. Every other
// way out (discard(), the destructor, a failed commit) closes it without
// header and removes it: the old target stays byte for byte. Old and new file
// coexist until the rename.
class FixTargetFile {
 public:
  explicit FixTargetFile(std::string Target) : target_(std::move(Target)) {}
  ~FixTargetFile();
  FixTargetFile(const FixTargetFile&) = delete;
  FixTargetFile& operator=(const FixTargetFile&) = delete;
  // FIXFilInit of Hdr into a new temporary file; the codes of FIXFilInit.
  void init(FIXHeader& Hdr, platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);
  // FIXFilClear into a new temporary file (for a target that a whole-file
  // write into file() then completes); the codes of FIXFilClear.
  void clear(FIXHeader& Hdr, platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);
  // FIXFilMount of the initialised file; Lun and the codes of FIXFilMount.
  void mount(FIXHeader& Hdr, int16_t& Lun);
  // FIXFilDismount with Hdr (when mounted), then the rename over the target.
  // A failure (59, the fault kept) removes the new file.
  void commit(FIXHeader& Hdr);
  // Closes without header and removes the new file; FIXErrCode stays.
  void discard();
  // The new file's name until commit (for calls that take a file name).
  const std::string& file() const { return temp_; }
  const std::string& target() const { return target_; }
  int16_t lun() const { return lun_; }

 private:
  std::string target_, temp_;
  int16_t lun_ = 0;
};

// Sets every pixel row of the existing file Fil to zero bytes.
void FIXFilClear(FIXHeader& Hdr, const std::string& Fil, platform::StatusSink* Status = nullptr,
                 platform::ProgressSink* Progress = nullptr);
// Opens Fil for reading and writing under a new handle Lun (0 on failure).
void FIXFilMount(FIXHeader& Hdr, int16_t& Lun, const std::string& Fil);
// Writes Hdr as the file's header and closes it.
void FIXFilDismount(FIXHeader& Hdr, int16_t Lun);
// Closes without writing the header; a handle of 0 or one not open is no failure.
void FIXFilClose(const FIXHeader& Hdr, int16_t Lun);
// Deletes Fil; a missing file or an empty name is no error.
void FIXFilKill(const FIXHeader& Hdr, const std::string& Fil);
// Closes every mounted file (the dispatcher's clean-up).
void FIXFilCloseAll();
// Lin becomes a row of Hdr's shape: band b inside Val(b), margins FIXClearValue.
void FIXLinClear(FIXHeader& Hdr, FixLine& Lin, const FixBandValues& Val);
// Reads row Row of every band of the mounted file Lun into a new Lin.
void FIXLinGet(FIXHeader& Hdr, FixLine& Lin, int16_t Lun, int32_t Row);
// Writes row Row of every band (Band 0) or of band Band from Lin.
void FIXLinPut(FIXHeader& Hdr, const FixLine& Lin, int16_t Lun, int32_t Row, uint8_t Band = 0);

// ---- whole images with one byte per value (FIXLIB_byt.cpp) -----------------------
// Byte images: the bounds and margins of the whole-image transfers with one
// unsigned byte per value. Wider types are limited to 0..255 on reading, not
// stretched; on writing each byte is stored as that grey value in the file's type.
// Mat gets the bounds of Hdr; band b inside is Val(b) (the margin byte outside
// Val's bounds), the margins the margin byte (FIXClearValue limited to 0..255).
void FIXBytClear(FIXHeader& Hdr, ByteMatrix& Mat, const ByteBandValues& Val,
                 platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);
// Reads the Fix file Fil into Hdr and Mat. A file shorter than its header
// promises gives 52, a matrix beyond memory 50; Mat is then left as it was.
void FIXBytRead(FIXHeader& Hdr, ByteMatrix& Mat, const std::string& Fil,
                platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);
// Writes Hdr (ImgTyp2 stamped) and columns 1..X, rows 1..Y, bands 1..NoB of Mat
// as the Fix file Fil. The file is built under a temporary name in the same
// folder and renamed over Fil only on success: a failure or an abort leaves
// the old file whole.
void FIXBytWrite(FIXHeader& Hdr, const ByteMatrix& Mat, const std::string& Fil,
                 platform::StatusSink* Status = nullptr, platform::ProgressSink* Progress = nullptr);

// ---- image, geo and map coordinates (FIXLIB_coord.cpp) ---------------------------
// Image coordinates count pixels from (1, 1) at the lower left; geo coordinates
// run from the centre of the south-west to that of the north-east corner pixel;
// map coordinates are paper millimetres. The header is only read.
// Geo units per pixel; never 0 (1 for a single column or row or equal corners).
void FIXCoordGetPixelSize(const FIXHeader& Hdr, double& PX, double& PY);
void FIXCoordImg2Geo(const FIXHeader& Hdr, double IX, double IY, double& GX, double& GY);
void FIXCoordGeo2Img(const FIXHeader& Hdr, double GX, double GY, double& IX, double& IY);
void FIXCoordImg2Map(const FIXHeader& Hdr, double IX, double IY, double& KX, double& KY);
void FIXCoordMap2Img(const FIXHeader& Hdr, double KX, double KY, double& IX, double& IY);
// Results lie on the grid of four decimals.
void FIXCoordMap2Geo(const FIXHeader& Hdr, double KX, double KY, double& GX, double& GY);
// Diverse coordinate parameters; every output is optional (nullptr: not wanted)
// and they come in this order: unit symbol, scale number x, image width and
// height in geo units, pixel width and height in geo units, image width and
// height on the map (mm), pixel width and height on the map (mm), pixels per
// inch x/y, pixels per cm x/y, map mm per geo unit x/y, geo units per map mm
// x/y, stored scale numbers x/y, metres per unit, (always 0), image width and
// height in metres, pixel width and height in metres.
void FIXCoordGetPixelParameters(const FIXHeader& Hdr, std::string* UnitSymbol = nullptr, double* ScaleX = nullptr,
                                double* ImgWidthGeo = nullptr, double* ImgHeightGeo = nullptr,
                                double* PixWidthGeo = nullptr, double* PixHeightGeo = nullptr,
                                double* ImgWidthMap = nullptr, double* ImgHeightMap = nullptr,
                                double* PixWidthMap = nullptr, double* PixHeightMap = nullptr,
                                double* DpiX = nullptr, double* DpiY = nullptr, double* DpcmX = nullptr,
                                double* DpcmY = nullptr, double* MapPerGeoX = nullptr, double* MapPerGeoY = nullptr,
                                double* GeoPerMapX = nullptr, double* GeoPerMapY = nullptr,
                                double* StoredScaleX = nullptr, double* StoredScaleY = nullptr,
                                double* MetresPerUnit = nullptr, double* Zero = nullptr,
                                double* ImgWidthMetres = nullptr, double* ImgHeightMetres = nullptr,
                                double* PixWidthMetres = nullptr, double* PixHeightMetres = nullptr);


// ---- header as a text line (FIXLIB_text.cpp) -------------------------------------
// The control fields of a header as one line of blank-separated tokens, and
// back. Outcome in FIXErrCode. These two sit above core (target
// quorel_fixlib_text), as they read numbers with the program's number reader.
// ToText checks (and normalises) Hdr first and writes the line whatever code the
// check gives; no line end. FromText starts from the 2 x 2 one-band BYTE header,
// reads the tokens by position and checks the result; a number beyond the
// fixed-point or 32-bit range ends in code 59 with the fields read so far.
void FIXHdrToText(FIXHeader& Hdr, std::string& Line);
void FIXHdrFromText(FIXHeader& Hdr, std::string_view Line);

// ---- format documentation (FIXLIB_doc.cpp) ---------------------------------------
// The library's German reference manual: lines ended by CR LF, padded to 77
// characters; the constants are shown with the locale's decimal sign.
void FIXDescFormatDoc(std::string& DokText);
