// QPSUBFFT: the two-dimensional discrete Fourier transform of a square image
// whose side N is a power of two, and its inverse; the conversion of an image
// into a complex one; the rules of the transform in a message box.
//
// Complex images: band 1 the real, band 2 the imaginary part, two-band MONO
// images of data type SINGLE. The forward transform is unscaled with the
// positive exponent and centred (the zero frequency at pixel (N/2+1, N/2+1)):
//   F(u, v) = sum over x, y of f(x, y) e^(+2 pi i (u x + v y) / N);
// the inverse scales by 1/N^2, uses the negative exponent and takes the
// centred layout back, so that pixel (1, 1) holds x = y = 0 again. The radix-2
// transform runs in double precision over every column into store 31
// (single precision), then over every row into the target. No procedure here
// traps faults: they pass to the caller.
#pragma once
#include <cstdint>
#include <vector>

#include "fixlib/ImageMatrix.h"

// direction 0 forward, any other value inverse (only -1 also selects the
// inverse title). Size check first (18, 19); a one-band source gets a zero
// band 2 in its own store; the target and store 31 get two bands. A header
// larger than the array is the index fault. An abort (90, GLBAbortSeen) ends
// at once without the closing text.
void SUBFftTransform(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int16_t direction);

// FIXErrCode 19 when a side is no power of two, then 18 when the sides
// differ, with the status text (and a box in the test generation).
void SUBFftCheckSize(const ImageMatrix& src, int32_t srcStore);

// One line: direction 0 Y_k = sum X_n e^(+2 pi i k n / N) unscaled, any other
// Y_k = (1/N^2) sum X_n e^(-2 pi i k n / N). The outputs get N elements.
// error 201 when N < 2 or N is no power of two.
void SUBFftLine(int32_t N, const std::vector<double>& inRe, const std::vector<double>& inIm, std::vector<double>& outRe,
                std::vector<double>& outIm, int16_t direction, uint8_t& error);

// The smallest e in 0..16 whose bit is set in N; 0 when none.
uint8_t SUBFftLog2(int32_t N);
// 2, 4, ... 2^26; not 1.
bool SUBFftIsPowerOf2(int32_t N);
// The lowest `bits` bits of index in reversed order.
int32_t SUBFftBitReverse(int32_t index, uint8_t bits);

// Target = copy of the source store with band 2 set to 0 over the whole array
// (a one-band image gets a second band); further bands stay.
void SUBFftToComplex(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// The box "Fouriertransformation" with the rules of the transform.
void SUBFftHelp();
