// The vector images: the generators G and E write, per grid element, the
// coordinates a program gives (band 1 x', band 2 y'); the translators L and F
// resample an image through such a vector image without running a program.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"

// The fields every vector image carries: 2 bands, "XY", "SINGLE", black 180,
// white -180.
void RTTVectorFields(FIXHeader& Hdr);

// G: over the target geometry's grid, margins included, the source geo
// coordinates of every element.
void SUBRttGenerator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                     const std::string& ProgramFile);
// E: over the source's frame refined by Steps (clamped in place to 0.1..10),
// the target geo coordinates of every element of the image proper.
void SUBRttDirectGenerator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                           double& Steps, const std::string& ProgramFile);

// L: resamples Source through an inverse vector image (from G) whose grid is
// the target's. Mode (1..4) and Offset (degrees, 0..360, added to band 1)
// are clamped in place.
void SUBRttTranslator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Vector, int32_t VectorStore,
                      ImageMatrix& Target, int32_t TargetStore, int32_t& Mode, double& Offset);
// F: scatters Source through a forward vector image (from E) into the target
// geometry; a later sample wins. Mode (1..4) is clamped in place.
void SUBRttDirectTranslator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Vector, int32_t VectorStore,
                            ImageMatrix& Target, int32_t TargetStore, int32_t& Mode);

// J: distortion measures of a map from its inverse vector image (from G,
// longitude and latitude in degrees over the map's grid). Type is truncated
// and limited in place to 1..6 (outside: 6); Scale is the map scale number.
void SUBRttJacobi(ImageMatrix& Vector, int32_t VectorStore, ImageMatrix& Target, int32_t TargetStore, double& Type,
                  double& Scale);
// H: the same measures from a forward vector image (from E, map coordinates
// over a geographic grid), scattered into the target geometry. Scale is
// limited in place to 1..1e12 by its absolute value.
void SUBRttDirectDifferentiator(ImageMatrix& Vector, int32_t VectorStore, ImageMatrix& Target, int32_t TargetStore,
                                double& Type, double& Scale);

// The distortion measures of one point from the four derivatives and the
// cosine of its latitude; Type selects the pair (1..6).
struct RTTDistortion {
  double first, second;
};
RTTDistortion RTTDistortionPair(double xl, double xp, double yl, double yp, double c, int32_t Type);

// A: a turning world. The program runs once per element of an inverse vector
// image (store 27); then every frame is the translator L of Source through it
// with the longitude offset L = 0, 360/n, .. up to 360, exported as
// Stem_LLLLL.tif/.bmp/.fix (Format 0, 1, 2; others 0) by Format into store 26.
// Steps (2..36000) and Format are limited in place.
void SUBRttAnimator(ImageMatrix& Source, int32_t SourceStore, int32_t& Steps, int32_t& Format,
                    const std::string& ProgramFile, const std::string& BaseName, int32_t Mode);
// The frame files' stem: the base name before its last "."; a name without
// one is its own stem.
std::string RTTAnimationStem(const std::string& BaseName);
