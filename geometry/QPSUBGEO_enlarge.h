// QPSUBGEO, enlargement and rotation: image geometry changed without
// user control points.
//
// SUBGeoEnlarge samples the source directly. The rotation commands build two
// (Helmert) or three (affine) exact pairs about the centre of the image's
// georeferenced extent, solve them, leave the pairs and both coefficient
// vectors in the current folder and resample through SUBGrsResample /
// SUBGrsResampleLarge, so the target geometry follows OPTGeoTarMod.
//
// Angles are in degrees, clockwise from north (y pointing up); the scale of the
// rotation-stretch is in percent (100 keeps the size). A factor or scale <= 0
// and any value that is not finite give FIXErrCode 97 before the target is
// touched. Methods: 1 nearest neighbour, 2 bilinear, 3 cubic, 4 cubic splines.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// Store SourceStore scaled by FactorX, FactorY into store TargetStore: width
// X' = (X - 1) * fx + 1.000001 rounded half to even (the outer pixel centres
// stay), NE corner SW + (X' - 1) * pixel size / fx. The source's 16-pixel
// margin is first extrapolated (SUBResOuterBorder mode 4). FIXErrCode: 97 bad
// factor, store or source = target; 74 a side above 262144; the code of
// FIXMatClear; 90 abort (rows done stay); 86 a run-time fault. Ended before
// the target's pixels are made, the target keeps its own header and occupancy.
void SUBGeoEnlarge(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                   double FactorX, double FactorY, int32_t Method);

// Turns store SourceStore by Angle about its centre into store TargetStore.
// A failed solve: box unless Quiet, FIXErrCode the solver's code. Any end
// before the resampler has made the target's pixels (a failed solve, a fault,
// a refusal) leaves the target its own header and occupancy.
void SUBGeoRotate(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, double Angle,
                  int32_t Method, bool Quiet = false);
// The same Fix file to Fix file; the source header goes to GTSmallHeader[0].
// A header that cannot be read ends the command before the solve with the
// reader's code and fault and the status GRSLargeReadFailure; no target file.
void SUBGeoRotateLarge(const std::string& SourceFile, const std::string& TargetFile, double Angle, int32_t Method,
                       bool Quiet = false);

// Scales by ScalePercent, turns the x axis by Angle and the y axis by Angle +
// Slant (an affine transformation solved in double precision).
void SUBGeoRotateStretch(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         double ScalePercent, double Angle, double Slant, int32_t Method, bool Quiet = false);
void SUBGeoRotateStretchLarge(const std::string& SourceFile, const std::string& TargetFile, double ScalePercent,
                              double Angle, double Slant, int32_t Method, bool Quiet = false);
