// QRLENUES: the command bodies of the menus "Bildverwaltung" (image
// management, operands, black and white levels, matrix size, pixel
// placement), "Arithmetik" and "Radiometrie". Each turns a menu choice into
// dispatcher commands, a header dialog or a direct header edit; the values
// the bodies ask live in QRLENUESMenu for the program run.
#pragma once
#include <array>
#include <cstdint>

#include "menus/HF_menus.h"

// ---- Bildverwaltung ------------------------------------------------------------------------------
void QRLMenuImageManagement(int16_t& Index);
void QRLMenuSecondaryOperand(int16_t& Index);
void QRLMenuTertiaryOperand(int16_t& Index);
void QRLMenuColourNorm(int16_t& Index);
void QRLMenuMatrixSize(int16_t& Index);
void QRLMenuPixelPlacement(int16_t& Index);

// ---- Arithmetik -------------------------------------------------------------------------------------
void QRLMenuImageAdd();
void QRLMenuImageSub();
void QRLMenuImageMul();
void QRLMenuImageDiv();
void QRLMenuImageIntDiv();
void QRLMenuImageMod();
void QRLMenuImageGeoAdd();
void QRLMenuImageArctanQ();
void QRLMenuImageAnd();
void QRLMenuImageOr();
void QRLMenuImageMax();
void QRLMenuImageMin();
void QRLMenuImageMeanAdd();
void QRLMenuAgad();
void QRLMenuWeightedAdd();
void QRLMenuCopyIn();
void QRLMenuCutOutColour();
void QRLMenuCutOutBinary();
void QRLMenuCutOutSmart();
void QRLMenuUnderlay();

// ---- Radiometrie ------------------------------------------------------------------------------------
void QRLMenuStatisticsExact();
void QRLMenuStatisticsCoarse();
void QRLMenuClearImage();
void QRLMenuInvert();
void QRLMenuNegative();
void QRLMenuSquare();
void QRLMenuSignedSquare();
void QRLMenuSqrt();
void QRLMenuSignedSqrt();
void QRLMenuRadNormalise(int16_t& Index);
void QRLMenuFillConstant();
void QRLMenuContrast();
void QRLMenuGamma();
void QRLMenuExpo3();
void QRLMenuConstAdd();
void QRLMenuConstSub();
void QRLMenuConstMul();
void QRLMenuConstDiv();
void QRLMenuBrightness();
void QRLMenuReplaceGrey();
void QRLMenuLinearGrey();
void QRLMenuClipGreyRange();
void QRLMenuRtaRadiometry();

// Sets the HFMenuBodies entries of every body above (the radiometric header,
// a window's body, is set by the main window).
void QRLENUESInstall();

// ---- kept values -----------------------------------------------------------------------------------
// One mode of the matrix-size menu: the four whole numbers of the B modes,
// the four reals (r1, r2, e1, e2) of the G modes, filled from the accumulator
// on the mode's first choice.
struct QRLMatrixSizeRow {
  std::array<int32_t, 4> i{};
  std::array<double, 4> r{};
  bool initialized = false;
};
struct QRLLongValues {
  std::array<int32_t, 3> v{};
  bool initialized = false;
};
struct QRLENUESMemory {
  // Resolution dialog: 0 until first use, then unit 2 and mode 3.
  double resolutionUnit = 0, resolutionMode = 0;
  std::array<QRLMatrixSizeRow, 8> matrixSize;  // B1..B4, G1..G4
  HFDialogValues weightedAdd;
  QRLLongValues copyIn, cutOutColour, cutOutBinary, cutOutSmart, underlay;
  HFDialogValues fillConstant, brightness, contrast, gamma, expo3, constAdd, constSub, constMul, constDiv,
      replaceGrey, linearGrey, clipGreyRange;
};
inline QRLENUESMemory QRLENUESMenu;
