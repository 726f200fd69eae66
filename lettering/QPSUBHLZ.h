// QPSUBHLZ: the contour numbers. The position set (what the positioning
// found: per number its text, intensity and the point, rotation and bend of
// every character), its text form (.pos files), the commands that show, edit,
// test, save, load and delete it, and the setting of all numbers into an image.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/QRLLIB.h"
#include "fixlib/ImageMatrix.h"

// The header of the position set: the font, grey values, equidistance and
// image for which the positions were found.
struct HLZPosHeaderRecord {
  std::string RAF_Font_Name;
  int32_t RAF_Font_Size = 0;
  uint8_t RAF_Font_Spacing = 0;
  std::array<float, 32> RAF_Font_Value{};  // band b at [b - 1]
  double Equidistance = 0;
  double Image_XXXX = 0;  // whole numbers
  double Image_YYYY = 0;
  std::string Image_Header;  // the terrain model's header as one FIXHdrToText line
  double Reserved = 0;
};

// The characters of one number, indexed 0..L (element 0 unused, always 0).
struct HLZDigits {
  QRLList<int32_t> DigitX;  // pixel column of the character's centre
  QRLList<int32_t> DigitY;  // pixel row (row 1 at the bottom edge)
  QRLList<double> DigitRotation;  // degrees, not reduced into 0..360
  QRLList<double> DigitBend;      // degrees
};

// The position set. Every list holds entry 0, which is no number; numbers are
// 1..n with n the upper index of HLZDigitSet. HLZValues may be longer after a
// delete; its extra entries are never read.
inline HLZPosHeaderRecord HLZPosHeader;
inline QRLList<int32_t> HLZValues;       // intensity in millionths of the font's grey values
inline QRLList<std::string> HLZTexts;    // text as set, blanks and decimal sign included
inline QRLList<HLZDigits> HLZDigitSet;

// The start-up state: font "D70-Ivedevo", 20, 105, grey 255 in every band,
// the rest 0 or empty; every list entry 0 alone, the four arrays of digit
// set 0 indexed 0..1.
void HLZInitPosSet();

// ---- the .pos text ----------------------------------------------------------------
// The whole set as .pos text (lines ended by CR LF). Clamps the intensities
// into 0..99999999 in the set itself.
void SUBHlzPosToText(std::string& text);
// Replaces the set from a .pos text and returns true, or rejects the text
// (status line message) and returns false with the set unchanged. A text of
// 5 to 8 lines, a header value that is no number and a column, row or
// intensity beyond 32 bits raise a run-time fault, also with the set unchanged.
bool SUBHlzPosFromText(const std::string& text);

// ---- the commands ----------------------------------------------------------------
void SUBHlzPosSave();
void SUBHlzPosLoad();
void SUBHlzPosShow();
void SUBHlzPosEdit();
void SUBHlzPosDelete();
void SUBHlzHelp();
// The test image of the set in store `store`: two bands, the numbers with
// their stored bend and, at each number's last character, its index.
void SUBHlzTestSet(ImageMatrix& target, int32_t store);
// All numbers into store `store` as a new one-band image, bends scaled by the
// kappa strength (0..4, any other value counts as 2). quiet -1: no box.
void SUBHlzSet(ImageMatrix& target, int32_t store, int32_t& kappa, int16_t quiet);

// ---- positioning -----------------------------------------------------------------
// The positioning command: corrects the four equidistances in place (a
// missing one repeats the one before it, ratios that are too large or not
// whole fall back to 1 with a warning or a box), prepares the contours, their
// threads (store 31) and the aspect (store 30) of the terrain model and runs
// the search. noDisplay -1 shows no store; quiet -1 suppresses the search's
// failure box.
void SUBHlzPosition(ImageMatrix& terrain, int32_t store, int32_t& value1, int32_t& value2, int32_t& value3,
                    int32_t& value4, double& equi1, double& equi2, double& equi3, double& equi4, int16_t noDisplay,
                    int16_t quiet);

// The randomised search on a prepared thread image (changed: walked pixels,
// the border frame and blocked squares become -9999) and its aspect image.
// Fills the position set; 142 when it found no number. Grey values are one
// per band from band 1 (at most 32).
void SUBHlzPositionCore(ImageMatrix& threads, int32_t threadStore, const ImageMatrix& aspect, int32_t aspectStore,
                        int32_t terrainStore, int32_t targetStore, const std::string& fontName, int32_t fontSize,
                        uint8_t fontSpacing, std::span<const float> grey, int32_t value1, int32_t value2,
                        int32_t value3, int32_t value4, double equidistance, int32_t ratio12, int32_t ratio23,
                        int32_t ratio34, int16_t quiet);

// The text of a contour number at height h (to four decimals) with the
// decimal sign (empty: ",") and the most decimals kept: at least two characters.
std::string HLZNumberText(double h, const std::string& decimalSign, int32_t maxDecimalDigits);
// Centre-to-centre distance in pixels from character a to character b of
// the active font at size `size` and effective spacing `spacing` (percent).
int64_t HLZAdvance(char32_t a, char32_t b, int32_t size, int64_t spacing);
// Rotation (a + 180, not reduced) and bend of the characters whose points
// have the aspects a[1..L] (L >= 2; a[0] unused): raw differences to the
// neighbours, smoothed upwards over the inner characters.
void HLZRotationAndBend(const std::vector<double>& a, std::vector<double>& rotation, std::vector<double>& bend);
// Intensity of a number at height h: the value of the coarsest equidistance
// (e times the ratios) of which h is a multiple, in single precision.
int32_t HLZIntensity(double h, const std::array<int32_t, 4>& values, double e, const std::array<int32_t, 3>& ratios);
// Effective spacing in percent of a spacing, font name and size (no upper limit).
int64_t HLZEffectiveSpacing(uint8_t spacing, const std::string& fontName, int32_t size);
