// Global declarations shared by the whole program: the image stores and their
// tables, the accumulator's document state, the mounted-file slots, the
// generation and start-up values, the general options and the text window's
// hand-back. Everything starts at its plain zero value; the global
// initialisation gives it its start-up state.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fixlib/ByteMatrix.h"
#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// ---- the program's title and version --------------------------------------------
// Shown on the splash line and written into the files the program makes (the
// Software tag of its TIFF exports).
inline constexpr const char* HFAppTitle = "Quorel";
inline constexpr int HFVersionMajor = 1, HFVersionMinor = 0, HFVersionRevision = 0;

// ---- image stores -----------------------------------------------------------
// Store k (0..31) is RMMat[k], RMHeader[k], RMFileName[k], RMOccupied[k].
// Store 0 is the accumulator, 4 the undo copy, 8/9 the second and third
// operands, 24..31 scratch stores (31 is also the work store of a swap).
inline constexpr int32_t RMStoreCount = 32;
inline std::array<ImageMatrix, RMStoreCount> RMMat;
inline std::array<FIXHeader, RMStoreCount> RMHeader;
// The file of the store; a text in angle brackets marks a store without a real
// file; "" after the store was freed.
inline std::array<std::string, RMStoreCount> RMFileName;
inline std::array<int16_t, RMStoreCount> RMOccupied{};  // -1 occupied, 0 free
inline int32_t RMShown = 0;                             // the store the main window shows

// ---- document state of the accumulator ----------------------------------------
inline int16_t GLBPixelsChanged = 0;
inline int16_t GLBHeaderChanged = 0;
inline int16_t GLBReadOnly = 0;
inline int16_t GLBUndoValid = 0;    // store 4 holds a valid undo copy
inline int32_t GLBNoUndoCount = 0;  // undo reservation counter

// ---- mounted-file slots -------------------------------------------------------
inline constexpr int32_t GTSlotCount = 362;
inline std::array<std::string, GTSlotCount> GTFileName;
inline std::array<FIXHeader, GTSlotCount> GTHeader;
inline std::array<int16_t, GTSlotCount> GTMounted{};  // -1 mounted, 0 free
// Work arrays for the rows and blocks of mounted files; their users give them
// their shape. One row of all bands each (the bands are the matrix rows), the
// form the row transfers FIXLinGet/FIXLinPut fill and write without a copy.
inline std::array<FixLine, 32> GTRowBlock;
// Large-image stores: whole images held at one byte per value (x -15..X+16,
// y -15..Y+16, band 1..NoB), each with its header. Entry 0 is the buffer of the
// large-image resamplers and the memory test.
inline constexpr int32_t GTByteStoreCount = 8;
inline std::array<ByteMatrix, GTByteStoreCount> GTByteStore;
inline std::array<FIXHeader, GTByteStoreCount> GTSmallHeader;

// ---- abort and generation -------------------------------------------------------
// -1 once a loop has taken an operator abort; the dispatcher resets it.
inline int16_t GLBAbortSeen = 0;
// 0 run generation, -1 test generation.
inline int16_t GLBTestGeneration = 0;
inline std::string GLBGenerationLabel;
inline std::string GLBCreditsText;
// Fill value of each band of a new image: GLBNewImageValues[band - 1], band 1..32.
inline std::array<float, 32> GLBNewImageValues{};
inline int32_t GLBDefaultWidth = 0;
inline int32_t GLBDefaultHeight = 0;

// ---- general options ------------------------------------------------------------
inline int32_t OPTRelLigExp = 0;  // 1  light exposure, 1..32
inline int32_t OPTRelGraMod = 0;  // 2  gradient filter, 1..3
inline int32_t OPTRelLinMod = 0;  // 3  contour line style, 1..4
inline int32_t OPTPicDesTy2 = 0;  // 4  picture display parameter, 1..20
inline int32_t OPTPunPagLen = 0;  // 5  plot undo length, 1..3
inline int32_t OPTExpMaxBit = 0;  // 6  export bit depth, 1..5
inline int32_t OPTGeoIntMod = 0;  // 7  geometric interpolation, 1..4
inline int32_t OPTGeoOutExp = 0;  // 8  outer margin completion, 1..11
inline int32_t OPTGeoTarMod = 0;  // 9  target geometry, 1..3
inline int32_t OPTBmpImpNrm = 0;  // 10 grey values on import, 1..2
inline int32_t OPTMatAriTyp = 0;  // 11 matrix arithmetic, 1..5
inline int32_t OPTHarGggFac = 0;  // 12 smoothing strength, 1..9
inline int32_t OPTExpWorMod = 0;  // 13 world file, 1..2
inline constexpr int OPTCount = 13;
// OPTValueTexts[k - 1][v - 1]: the description of value v of option k.
inline std::array<std::vector<std::string>, OPTCount> OPTValueTexts;
// The option k (1..13) itself; nullptr outside.
int32_t* OPTValue(int k);
// The description of value v of option k; "" when there is none.
const std::string& OPTValueText(int k, int v);

// ---- recent files ---------------------------------------------------------------
// The recent-file list of the File menu, most recent first: GLBRecentFiles[1..8]
// (index 0 unused); read from the settings section "Files".
inline std::array<std::string, 9> GLBRecentFiles;

// ---- world files ------------------------------------------------------------------
// The world file beside a BMP or TIFF image: its name as last derived for an
// import or export, whether the image being read had a readable one (-1), and
// its six values A, D, B, E, C, F (pixel size x, two rotation terms, pixel size
// y, centre of the north-west pixel).
inline std::string GLBWorldFileName;
inline int16_t GLBWorldFileRead = 0;
inline double GLBWorldA = 0, GLBWorldD = 0, GLBWorldB = 0, GLBWorldE = 0, GLBWorldC = 0, GLBWorldF = 0;

// ---- text window hand-back --------------------------------------------------------
// The text window leaves its final text here when it closes; it reads the file
// name for its messages and its own save menu may change it.
inline std::string GLBEditorText;
inline std::string GLBEditorFile;

// ---- display state the engine reads (set by the main window's display) ------------
inline float PICZoom = 0;       // display pixels per image pixel; an entry of GLBZoomTable
inline int32_t PICScrollX = 0;  // = HScroll1's value
inline int32_t PICScrollY = 0;  // from the bottom: the vertical scroll range minus VScroll1's value
