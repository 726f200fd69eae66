// The pixel array of an image store or a whole-image transfer: floats with
// the store bounds x -15..X+16, y -15..Y+16, band 1..NoB (see BoundedArray).
#pragma once
#include "fixlib/BoundedArray.h"

class ImageMatrix : public BoundedArray<float> {
 public:
  using BoundedArray<float>::BoundedArray;
};
