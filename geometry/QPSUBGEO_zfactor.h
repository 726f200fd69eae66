// QPSUBGEO, Z-factorisation and Z-translation: two commands that change the
// accumulator's grey values from geometric information without moving pixels
// across columns.
#pragma once
#include <cstdint>

#include "fixlib/ImageMatrix.h"

// "ZFaktorierung": solves the perspective through the first four valid
// control-point pairs, takes the area onto which it maps every pixel
// (parallelogram of the mapped right and upper neighbours), normalises the
// interior areas to 0..1 and writes band 1 of the source times that factor
// into a one-band ("MONO") target with the source's bounds and header. Fewer
// than four valid pairs: box "Z-Faktorierung", nothing changed, error byte
// kept. A failed solve stops with the solver's code, target untouched. All
// interior areas equal: every result 0. Abort: 90.
void SUBGeoZFactor(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore);

// "ZTranslation": lifts every pixel of the source by its height (band 1 of
// Heights) times Factor rows upwards, drawing from the top row down at five
// sub-rows per pixel, so lower rows cover higher ones. Heights of other
// bounds: box "Fehlermitteilung", nothing changed. Abort: 90.
void SUBGeoZTranslate(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Heights, int32_t HeightsStore,
                      ImageMatrix& Target, int32_t TargetStore, double Factor, int32_t Method);
