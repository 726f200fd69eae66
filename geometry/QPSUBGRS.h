// QPSUBGRS: resampling through a control-point transformation solved in both
// directions. The forward coefficients (source to target geo coordinates)
// decide only the target's extent; the inverse ones carry every target pixel
// back into the source, where it is taken by nearest neighbour or by the
// sub-pixel interpolator. Stores are resampled whole; large images go from
// one Fix file (read whole at one byte per value) into a new BYTE file
// written row by row.
//
// Families by the keyword's first five characters, upper-cased (anything else
// is Helmert): HELME Helmert (4 coefficients), RECTA rectangle (4), AFFIN
// affine (6), PERSP perspective (8), QUADR quadratic (12), CUBIC/KUBIS cubic
// (20), QUART quartic (30).
//
// The target geometry follows OPTGeoTarMod: 1 the transformed outline of the
// source (at most GEOMaxOuterPixels beyond each side, refused with 74 beyond
// 262144 pixels or 20 times the source per side), 2 the header of store 8, 3
// the header of a Fix file the user picks.
#pragma once
#include <cstdint>
#include <string>

#include "core/QPDIPBAS_stores.h"
#include "fixlib/ImageMatrix.h"
#include "geometry/QPSUBHAR.h"
#include "matlib/MATLIB.h"

// The status text of a large-image command whose source file cannot be read.
inline constexpr const char* GRSLargeReadFailure = "Geometrische Transformation/Großbild: Fehler beim Quellbildlesen";

// Resamples store SourceStore (array Source) into store TargetStore (array
// Target). Mode 1..4 (clamped in the caller's variable). The target array is
// created anew with -9999 inside (FIXClearValue in the margin) and every
// target pixel, margin included, is mapped. Outcome in FIXErrCode: 74 refused
// size, 79 store 8 empty in mode 2, 90 abort, the code of FIXMatClear, 86 a
// run-time fault (in the run generation); a coefficient vector of the wrong
// size only writes the status line. Ended before the target's pixels are
// made, the target keeps its own header and occupancy.
void SUBGrsResample(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                    const MATMatrix& Forward, const MATMatrix& Inverse, int32_t& Mode, const std::string& Keyword);
// The same for a command that gave the target a header of its own before
// calling (the rotations): Kept holds the target as that command found it and
// is settled here once the target's pixels are made.
void SUBGrsResample(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                    const MATMatrix& Forward, const MATMatrix& Inverse, int32_t& Mode, const std::string& Keyword,
                    DIPBasTargetStore& Kept);

// Resamples the Fix file SourceFile into the new BYTE file TargetFile, through
// GTByteStore[0] / GTSmallHeader[0] and slot 2 of the mounted-file table.
// Method 1..4 (clamped in the caller's variable). Outcome in FIXErrCode.
void SUBGrsResampleLarge(const std::string& SourceFile, const std::string& TargetFile, const MATMatrix& Forward,
                         const MATMatrix& Inverse, int32_t& Method, const std::string& Keyword);

// The same two frames through multiquadric transformations (evaluated as
// SUBHarEval does). The store form samples the outline every 20 pixels, limits
// the size ratios to ±100, sets extents below 1e-14 in magnitude to 0 and holds
// them within ±1e14, and asks OK/Cancel for an unreadable target file (Cancel
// keeps the read's code). A transformation without points: 75.
void SUBGrsResampleHardy(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         const HARTransform& Forward, const HARTransform& Inverse, int32_t& Method);
void SUBGrsResampleHardyLarge(const std::string& SourceFile, const std::string& TargetFile,
                              const HARTransform& Forward, const HARTransform& Inverse, int32_t& Method);

// "Großbild-Speichertest": loads File into GTByteStore[0], shows whether that
// worked, the image size and the buffer's memory in MByte, and empties the
// buffer again. FIXErrCode keeps the reader's code.
void SUBGrsLargeMemoryTest(const std::string& File);

// Binds "Großbild-Speichertest" (called by geometryBindCommands).
void GRSBindCommands();
