// The raster text setting: the font master of a text, its arc bend, and the
// chain that weights, scales, turns, slants, anti-aliases and blends it into
// an image store.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "fixlib/ImageMatrix.h"

// The test command's position (x, y), rotation and bend in degrees; the font
// dialog sets them.
inline std::array<int32_t, 2> RAFTestPosition{};
inline double RAFTestRotation = 0;
inline double RAFTestBend = 0;

// The master of `text` in store `store`: W x 60, one FIXPOINT band, glyph row
// l in image row 61 - l, left edges spaced by the factor of the spacing, the
// weight words of `name` and the size class. An empty text becomes " ", an
// empty name "D70-Ivedevo", the spacing is clamped into 80..250 (all in the
// caller's variables). The font is activated when `name` differs from
// RAFActiveFont. A run-time fault ends it quietly outside the test generation;
// a master wider than a store can be (262144) is not built.
void SUBRafPatrize(ImageMatrix& mat, int32_t store, std::string& text, std::string& name, int32_t size,
                   uint8_t& spacing);

// Bends the picture of store `srcStore` along a circular arc by `angle`
// degrees into store `dstStore` (angle clamped in the caller's variable).
// The texts ".", "1", ",", ":" and ";" and angles below 0.0001 are copied.
void SUBRafBend(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& angle,
                const std::string& text);

// The spacing factor in percent of a clamped spacing, an upper-cased name and a size.
int32_t RAFSpacingFactor(uint8_t spacing, const std::string& upperName, int32_t size);

// The anti-aliasing rule of sizes 10..200 for one value (sizes 5..9 use a mean instead).
float RAFAntiAlias(float u, int32_t size);

// Sets `text` centred on `position` into store `store` through the scratch
// stores 30 and 31. Size (5..200), spacing (80..250), the upper-cased name
// and the bend come back normalised; with newImage -1 the store becomes a
// new one-band image of the text and `position` its centre. Grey values are
// one per band from band 1. A text whose master would be wider than a store
// can be ends with FIXErrCode 74 and the target untouched.
void SUBRafSet(ImageMatrix& target, int32_t store, std::string& text, std::array<int32_t, 2>& position,
               std::string& name, int32_t& size, uint8_t& spacing, std::span<const float> grey, double& rotation,
               double& bend, int16_t newImage);
