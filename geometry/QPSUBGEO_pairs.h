// QPSUBGEO, the point matrix of the valid control-point pairs.
#pragma once
#include <cstdint>

#include "matlib/MATLIB.h"

// points = the first n valid pairs of GEOPointSet as an n x 4 point matrix
// (PASSX, PASSY, BASEX, BASEY). A negative n asks for all valid pairs (n is
// set to their number) and skips the identity check. Error byte: 0; 75 no or
// too few valid pairs (points unchanged); 76 the first n pairs are all
// identical with their base points (checked outside the test generation).
void SUBGeoPointPairs(int32_t& n, MATMatrix& points);
