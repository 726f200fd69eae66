// QPSUBFIL: neighbourhood filters for images of flat grey areas (classified
// images, scanned line work, colour-separated layers). All compare grey values
// for exact equality in single precision.
//
// SUBFilDust, SUBFilAntiAlias1 and SUBFilAntiAlias2 work in place on the
// target array only (the source arguments are not used, the header stays as
// it is) over the whole array without its outermost ring; a pixel's test reads
// what earlier pixels of the same pass already changed. SUBFilCount writes a
// new image. All four record faults (86) while GLBTestGeneration is 0; an
// abort ends the running pass without its text, and the chained filters still
// run their next pass after an aborted inner one (the error byte stays 90).
#pragma once
#include <cmath>
#include <cstdint>

#include "fixlib/ImageMatrix.h"
#include "platform/fault.h"

// A pixel surrounded on one side by a 2 x 3 block of one value takes it: tests
// right, left, up, down in this order. "Staubfilter, Band <I..>" per row,
// "Staubfilter: Fertig." at the end.
void SUBFilDust(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// The dust filter, then one-pixel diagonal steps of edges become the mean of
// the two areas. "Antialiasingfilter I, Band <I..>", "Antialiasingfilter I: Fertig.".
void SUBFilAntiAlias1(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// SUBFilAntiAlias1, then the three middle pixels of 2:1 and 1:2 steps become a
// ramp (3A + B) / 4, (A + B) / 2, (A + 3B) / 4 computed in double precision.
// "Antialiasingfilter II, Band <I..>", "Antialiasingfilter II: Fertig.".
void SUBFilAntiAlias2(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// Count of the 4 (n = 4) or 8 (any other n) neighbours equal to the pixel, over
// the array without its outermost ring (which stays 0). "Count-Filter (<n>er
// Umgebung), Band <I..>", "Count-Filter (<n>er Umgebung): Fertig.".
void SUBFilCount(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t n);

namespace subfil {

// A value formed by pixel arithmetic, checked before it is stored: an overflow
// from finite operands is fault 6, a NaN from operands that were no NaN fault 5
// (the program stops at that pixel and never stores the value).
inline float checkedSingle(double v, bool operandsNaN, bool operandsFinite) {
  if (std::isnan(v)) {
    if (!operandsNaN) platform::raiseFault(platform::kFaultInvalidCall);
  } else if (operandsFinite && std::fabs(v) > 3.4028234663852886e38) {
    platform::raiseFault(platform::kFaultOverflow);
  }
  return static_cast<float>(v);
}

// (a + b) / 2 formed in single precision.
inline float mean(float a, float b) {
  const float s = a + b;
  return checkedSingle(static_cast<double>(s), std::isnan(a) || std::isnan(b), std::isfinite(a) && std::isfinite(b)) /
         2.0f;
}

}  // namespace subfil
