/*
 * Registers five command names in the command table. Each is bound to a lambda that calls one
 * alpha-separation or knock-out routine on fixed stores: source 4, second input 8, target 0. The
 * knock-outs pass the command's three integer parameters by reference, so the routine writes the
 * clamped values back into them.
 */
#include "raster/knockout/KnockoutCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "raster/knockout/QPSUBARI_knockout.h"

void rasterKnockoutBindCommands() {
  CMDBind("Alphaseparation-", [](CMDParams&) { SUBAriAlphaSep(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Alphavalidierung", [](CMDParams&) { SUBAriAlphaSepValidate(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Freistellen/Farb", [](CMDParams& p) {
    SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3);
  });
  CMDBind("Freistellen/Schw", [](CMDParams& p) {
    SUBAriKnockOutBinary(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3);
  });
  CMDBind("Freistellen/Pro-", [](CMDParams& p) {
    SUBAriKnockOutSmart(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3);
  });
}
