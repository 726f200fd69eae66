// QPEXCTIF: the TIFF exchange. Its state is module-wide: one variable per
// interpreted TIFF tag, what the header reader derives from them (the Fix
// header TIFHeader, palette, channels, levels), the protocol texts, and the
// facsimile store, which keeps copies of uninterpreted tags read by the parser
// so that every later TIFF export carries them (georeference tags, say).
//
// Lists named "indexed from 1" hold element k at [k - 1]; the facsimile lists
// are indexed from 0 by record number, element 0 holding no record.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// ---- tag variables ---------------------------------------------------------------
inline int32_t TIFImageWidth = 1;              // 256
inline int32_t TIFImageLength = 1;             // 257
inline int32_t TIFBitsPerSample = 8;           // 258 (first value)
inline int32_t TIFCompression = 1;             // 259
inline int32_t TIFPhotometric = 1;             // 262
inline std::string TIFTitle;                   // 269
inline std::string TIFDescription;             // 270
inline std::vector<int32_t> TIFStripOffsets{0};     // 273, indexed from 1
inline int32_t TIFOrientation = 1;             // 274
inline int32_t TIFSamplesPerPixel = 1;         // 277
inline int32_t TIFRowsPerStrip = 1;            // 278
inline std::vector<int32_t> TIFStripByteCounts{0};  // 279, indexed from 1
inline double TIFXResolution = 254;            // 282
inline double TIFYResolution = 254;            // 283
inline int32_t TIFPlanarConfig = 1;            // 284
inline double TIFXStart = 0;                   // 286
inline double TIFYStart = 0;                   // 287
inline int32_t TIFResolutionUnit = 2;          // 296
inline std::string TIFGenerationProgram;       // 305
inline std::string TIFGenerationDate;          // 306
inline std::string TIFSource;                  // 315
inline std::vector<int32_t> TIFColorMap;       // 320, indexed from 1; not reset
inline int32_t TIFSampleFormat = 0;            // 339
// -1 when the file lays its image out in tiles (tags 322 to 325) instead of strips.
inline int16_t TIFTiled = 0;

// ---- reader state and derived results ----------------------------------------------
inline int16_t TIFIdent = 0;
inline int16_t TIFVersion = 0;
inline int32_t TIFIfdCount = 0;
inline int32_t TIFNextIfdOffset = 0;
inline int16_t TIFIfdTagCount = 0;
inline int32_t TIFTagAddress = 0;
inline int16_t TIFTagNumber = 0;
inline int16_t TIFTagType = 0;
inline int32_t TIFTagCount = 0;
inline int32_t TIFImageCount = 0;
inline std::string TIFSampleFormatCode;
inline int32_t TIFChannels = 1;
inline int16_t TIFMonochrome = -1;
inline double TIFFullScale = 255;  // four decimals; not reset
inline float TIFUpperLevel1 = 0, TIFLowerLevel1 = 0, TIFUpperLevel2 = 0, TIFLowerLevel2 = 0;  // not reset
// TIFPalette[c][i]: component c (0 red, 1 green, 2 blue) of index i.
inline std::array<std::array<float, 256>, 3> TIFPalette{};
inline int16_t TIFPaletteUsed = 0;  // not reset
inline FIXHeader TIFHeader;
inline std::string TIFProtocol;  // not reset
inline std::string TIFFailures;
inline std::string TIFFacsimileText;  // not reset

// ---- facsimile store ------------------------------------------------------------------
inline int32_t TIFFacsTotal = 0;
inline std::vector<int16_t> TIFFacsTag{0};    // tags above 32767 held negative
inline std::vector<int16_t> TIFFacsType{0};
inline std::vector<int32_t> TIFFacsCount{0};
inline std::vector<std::string> TIFFacsString{""};  // data type 2: text without NUL
// Values of record k: TIFFacsValues[k][v - 1] for v = 1..count (zeros for type 2).
inline std::vector<std::vector<double>> TIFFacsValues{{0.0}};

// Sets the tag variables and reader results to their defaults (start-up,
// before every read and every export). Leaves TIFColorMap, TIFPaletteUsed,
// the four levels, TIFFullScale, the protocol texts but TIFFailures, and the
// facsimile store alone.
void EXCTifResetState();
// Empties the facsimile store.
void EXCTifFacsimileClear();
// Appends one record (the reader's work for an uninterpreted tag).
void EXCTifFacsimileAppend(int16_t tag, int16_t type, int32_t count, const std::string& text,
                           const std::vector<double>& values);
// The store as text, lines ended by CR LF.
void EXCTifFacsimileFormat(std::string& Text);
// Shows that text in a fresh, locked, fixed-pitch text window.
void EXCTifFacsimileShow();

// ---- export ---------------------------------------------------------------------------
// StoreMode -1: from the store (Store, StoreNumber); 0: blocked, from the Fix
// file chosen in a dialog. Asks for the target; a cancel gives status "TIF-Export
// abgebrochen" and code 91. Then EXCTifExport.
void EXCTifExportDialog(ImageMatrix& Store, int32_t StoreNumber, int16_t StoreMode);
// Writes an uncompressed little-endian one-strip TIFF of the store (StoreMode
// -1) or of the Fix file SourceFile read row by row (0), with 8, 16 or 32 bit
// samples by OPTExpMaxBit, the facsimile store appended, and a world file when
// OPTExpWorMod is 1. The target is replaced only when complete. Outcome in
// FIXErrCode; the tag variables hold the values written.
void EXCTifExport(ImageMatrix& Store, int32_t StoreNumber, const std::string& TargetFile, int16_t StoreMode,
                  const std::string& SourceFile);

// ---- header reader and parser ------------------------------------------------------
// Reads the header of the TIFF file Path into the tag state and TIFHeader and
// builds the parser protocol in Protocol (TIFProtocol, TIFFailures alongside).
// Facsimile -1 keeps uninterpreted tags in the (emptied) facsimile store.
// FIXErrCode: 60/61 for a refused byte order, 146 for a BigTIFF (its 8-byte
// pointers are not walked), 86 for a trapped fault (a file that cannot be
// opened or read among them), else 85 without a usable world file, 0 with one.
void EXCTifReadHeader(const std::string& Path, std::string& Protocol, int16_t Facsimile);
// The parser commands: file dialog "Tiff-Parser", the protocol in a fresh,
// locked, fixed-pitch text window. A missing world file is no failure here.
void EXCTifParse(int16_t Facsimile);

// ---- import -----------------------------------------------------------------------
// StoreMode -1: into the store (Store, StoreNumber); 0: blocked, into a new Fix
// file chosen in a dialog. Normalising -1 maps the file's white and black
// level to 0 and 255 ("BYTE", black level 255). Cancel: status title +
// " abgebrochen", code 91. Then EXCTifImport.
void EXCTifImportDialog(ImageMatrix& Store, int32_t StoreNumber, int16_t StoreMode, int16_t Normalising);
// The import itself. Refusals: 60 to 65, 145 (tiles) and 146 (BigTIFF), and
// the reader's other 86, write "Tifproto.txt" and show the box
// "Tiff-Importfehler", then end in 86 with fault 8000 + code (test generation:
// the code); 52 when the image's sides or the pixels it needs do not lie in
// the file. A file that cannot be opened or read ends in 86 with the file
// fault (70, 75 ...), without a box. All of these before anything is touched.
void EXCTifImport(ImageMatrix& Store, int32_t StoreNumber, const std::string& SourceFile, int16_t StoreMode,
                  const std::string& TargetFile, int16_t Normalising);
// Maps every element linearly so that Lower1 becomes Lower2 and Upper1 Upper2
// (single precision; nothing when that changes nothing).
void EXCTifRescale(ImageMatrix& Block, float Lower1, float Upper1, float Lower2, float Upper2);
