// The plot library's start-up steps.
#include "plot/PlotCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBNET.h"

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
  CMDBind("Netz plotten----", [](CMDParams& p) {
    SUBNetPlot(RMMat[0], 0, p.IntPar1, p.RealPar1, p.RealPar2, CMDExtraPar1);
  });
  CMDBind("Netzgenerierung-", [](CMDParams& p) { SUBNetGenerate(p.StrPar1); });
}
