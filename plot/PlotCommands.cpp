// The plot library's start-up steps.
#include "plot/PlotCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBNET.h"
#include "plot/QPSUBSVG.h"
#include "plot/QPSUBVPA.h"

// PLTInit runs first, so the three point registers, PLTIsInit and the control-point display hold
// these values whatever PLTInit leaves in them.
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

void SVGSkeletonColourInit() {
  QRLList<float> colour;
  // royalblue is "#4169e1" in the colour table, so bands 1..4 become 190, 150, 30 and 0, which is
  // 255 minus each channel, with band 4 left 0.
  SUBSvgColorToRgb("royalblue", "RGB", colour);
  for (int32_t b = 1; b <= 4; ++b) SVGSkeletonColour[static_cast<size_t>(b - 1)] = static_cast<int32_t>(colour(b));
}

void plotBindCommands() {
  // Only registration happens here; each step runs later, under its name, when the global
  // initialisation runs.
  DINIRegisterStep("PLTInit", &PLTStartupInit);
  DINIRegisterStep("SUBSvgColorToRgb", &SVGSkeletonColourInit);
  DINIRegisterStep("PLTPenBrushState", &PLTPenBrushState);
  DINIRegisterStep("PLTSignScale", +[] { PLTSignScale = 100; });
  CMDBind("Netz plotten----", [](CMDParams& p) {
    // The spacings come back to the command's RealPar1 and RealPar2 made absolute and at least
    // 0.000001.
    SUBNetPlot(RMMat[0], 0, p.IntPar1, p.RealPar1, p.RealPar2, CMDExtraPar1);
  });
  CMDBind("Netzgenerierung-", [](CMDParams& p) { SUBNetGenerate(p.StrPar1); });
  CMDBind("VPAAssembler----", [](CMDParams&) { SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("SVGInterpreter--", [](CMDParams& p) { SUBSvgInterpreter(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
}
