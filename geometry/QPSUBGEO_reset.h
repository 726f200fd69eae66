// QPSUBGEO, store and georeference utilities that prepare images for the
// geometric transforms: the georeference reset to plain image coordinates, a
// new empty image in a store, a new zero-filled Fix file, and the cut-out or
// extension of the accumulator to a pixel rectangle given by pixel numbers or
// geo coordinates.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// Georeference of store `store` back to image coordinates: SW (1, 1), NE
// (columns, rows), standard pixel "E", scales 1. Only the header changes.
void SUBGeoReset(ImageMatrix& m, int32_t store);

// Store `store` becomes an empty BYTE image of columns x rows and `channels`
// bands (0: one band), every pixel -9999, named "<Leeres Bild>". More than 32
// channels are refused with 66: a store holds at most 32 bands.
void SUBGeoDeleteSop(ImageMatrix& m, int32_t store, int32_t columns, int32_t rows, int32_t channels, int32_t fourth);

// A new Fix file of type BINARY, columns x rows x channels, every pixel 0; an
// existing file of that name is replaced. The header is built in GTHeader[1].
void SUBGeoDeleteFile(const std::string& file, int32_t columns, int32_t rows, int32_t channels, int32_t fourth);

// The pixel rectangle of a placement key ("(B1)" .. "(B4)", "(G1)" .. "(G4)",
// compared exactly) on the source header: first (south-west) and last
// (north-east) source pixel. An unknown key gives all four 0.
struct GEOResizeRect {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
GEOResizeRect SUBGeoResizeRect(const FIXHeader& h, int32_t i1, int32_t i2, int32_t i3, int32_t i4, double r1,
                               double r2, double e1, double e2, const std::string& key);

// Store `srcStore` cut out or extended into store `dstStore` by the rectangle
// of the key; at least 2 x 2, outside parts -9999. Sides above 262144 are
// refused with 74 before anything changes.
void SUBGeoResizeMatrix(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t i1, int32_t i2,
                        int32_t i3, int32_t i4, double r1, double r2, double e1, double e2, const std::string& key);

// Binds "Georeset", "GeoDeleteSOP", "GeoDeleteFile" and "Bildmatrixgröße
// ändern" (called by geometryBindCommands).
void GEOUtilityBindCommands();
