// QPSUBGEO, the multiquadric (Hardy) rectification commands: both solve a
// forward (control point to base point) and an inverse multiquadric
// transformation through all valid control-point pairs and resample through
// them, a store ("Hardy") or a large Fix file ("Hardy/Groß").
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// Outcome in FIXErrCode: 75 no valid pair (box "Geometrische
// Transformation/MQI" only); otherwise every failure shows "Fehlermitteilung"
// and keeps its code: 79 store 8 empty in target mode 2, 86 a single pair or a
// run-time fault, the inversion's code, the resampler's code.
void SUBGeoHardy(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore, int32_t Method,
                 bool Quiet = false);
void SUBGeoHardyLarge(const std::string& SourceFile, const std::string& TargetFile, int32_t Method,
                      bool Quiet = false);

// Binds "Hardy", "Hardy/Groß", "ZFaktorierung" and "ZTranslation" (called by
// geometryBindCommands).
void HARBindCommands();
