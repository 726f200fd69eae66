// The Extras menu's own bodies and those of its submenus: registers, nets and
// the alpha image, giant images, vector plot, SVG and the parsers, outer
// margins, batch jobs and the complex arithmetic (test menu).
//
// HFMenuExtrasInstall() enters them in the body table (HFMenuBodies); the
// main window calls it at start-up.
#pragma once
#include <cstdint>
#include <string>

void QRLMenuExtras(int16_t& Index);
void QRLMenuExtras2(int16_t& Index);
void QRLMenuNet(int16_t& Index);
void QRLMenuAlpha(int16_t& Index);
void QRLMenuGiantImage(int16_t& Index);
void QRLMenuGiantArithmetic(int16_t& Index);
void QRLMenuGiantSlicing(int16_t& Index);
void QRLMenuVectorPlot(int16_t& Index);
void QRLMenuSvg(int16_t& Index);
void QRLMenuFixParser();
void QRLMenuBmpParser(int16_t& Index);
void QRLMenuTiffParser(int16_t& Index);
void QRLMenuDemParser(int16_t& Index);
void QRLMenuOuterMargin(int16_t& Index);
void QRLMenuGiantOuterMargin(int16_t& Index);
void QRLMenuTopojob(int16_t& Index);
void QRLMenuComplex(int16_t& Index);

void HFMenuExtrasInstall();

// What the bodies keep for the program run. Each giant-image body sets its
// own values on its first use.
struct HFGiantImageValues {
  bool initialized = false;
  int32_t tilesX = 0, tilesY = 0;
  int32_t startX = 0, startY = 0;
  int32_t reduction = 0, filter = 0;
  int32_t enlargement = 0;
  int32_t addRight = 0, addTop = 0, addLeft = 0, addBottom = 0;
  double grey0Target = 0, sourceGreyQ = 0, greyQTarget = 0, dataType = 0;
};
struct HFGiantSlicingValues {
  bool initialized = false;
  int32_t sectors = 0;
  int32_t tilesX = 0, tilesY = 0;
  int32_t startX = 0, startY = 0;
  int32_t overlapSectoring = 0, overlapDesectoring = 0, overlapTiling = 0, overlapBuilding = 0;
  int32_t splitPixels = 0;
  int32_t rotationSectoring = 0, rotationDesectoring = 0;
  int32_t marginMode = 0;
};
struct HFExtrasMenuMemory {
  int32_t swapA = 0, swapB = 0;  // the swap dialog's pair
  // The simple net: spacings, grey value, width; the last net parameter file.
  double netX = 0, netY = 0, netGrey = 0;
  int32_t netWidth = 0;
  std::string netFile;
  HFGiantImageValues giant;
  HFGiantSlicingValues slicing;
  int32_t giantMarginWidth = 0;
  int32_t skeletonColour = 0;  // 1..10 after the first choice
};
inline HFExtrasMenuMemory HFExtrasMenu;
