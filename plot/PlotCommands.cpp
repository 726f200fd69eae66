// The plot library's start-up steps.
#include "plot/PlotCommands.h"

#include "core/QDINIQRL.h"
#include "plot/PLTLIB.h"

void PLTStartupInit() {
  PLTInit();
  PLTCurrentPoint = {0, 0};
  PLTControlPoint = {0, 0};
  PLTSubpathStart = {0, 0};
  PLTIsInit = 0;
  PLTControlPointDisplay = 0;
}

void PLTPenBrushState() {
  PLTCrossTable1 = PLTCrossTableData{};
  PLTCrossTable2 = PLTCrossTableData{};
}

void plotBindCommands() {
  DINIRegisterStep("PLTInit", &PLTStartupInit);
  DINIRegisterStep("PLTPenBrushState", &PLTPenBrushState);
}
