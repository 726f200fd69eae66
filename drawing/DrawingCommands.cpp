// The drawing tools' start-up step and command.
#include "drawing/DrawingCommands.h"

#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "drawing/QFDIAPLT_palette.h"
#include "drawing/QPSUBHFM.h"

void drawingBindCommands() {
  // Registers the palette's state reset as a start-up step; the bound command ignores its
  // parameters and opens the palette via ZeichenwerkzeugDialogInit.
  DINIRegisterStep("PLTPaletteState", &PLTPaletteState);
  SUBHfmInstall();
  SUBHfmConnectBrushes();
  CMDBind("Zeichenwerkzeuge", [](CMDParams&) { ZeichenwerkzeugDialogInit(); });
}
