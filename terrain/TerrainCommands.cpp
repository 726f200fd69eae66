/*
 * Registers the terrain commands in the command table. Each CMDBind or CMDBindRewriting call pairs
 * a command name with a lambda that forwards to one SUB routine from the relief, morphometry,
 * aerial, channel or height-model headers included here. Most lambdas pass RMMat[4] with index 4
 * and RMMat[0] with index 0, then the command's values from CMDParams and, where more are needed,
 * the globals CMDExtraPar1 to CMDExtraPar4. The lambdas capture nothing, so each call reads RMMat
 * and the CMDExtraPar globals as they stand when the command runs, not as they were at bind time.
 */
#include "terrain/TerrainCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "terrain/QPSUBAIR.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBDHM.h"
#include "terrain/QPSUBMOR.h"
#include "terrain/QPSUBREL.h"

// The names are cut or padded with dashes to 16 characters, as in the padded "Hangneigung-----" or
// the cut "Kombinations-Sch"; keep that form, umlauts included, when adding an entry.
void terrainBindCommands() {
  // Pattern of most entries: matrix and its index for store 4, matrix and its index for store 0,
  // then the command's values in a fixed order.
  CMDBind("Böschungsschumme", [](CMDParams& p) { SUBRelSlopeShade(RMMat[4], 4, RMMat[0], 0, p.RealPar1); });
  CMDBind("Schräglichtschum", [](CMDParams& p) {
    SUBRelObliqueShade(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1);
  });
  // Bound through CMDBindRewriting rather than CMDBind, like both colour shadings and the four Air
  // transforms; the lambda follows the same argument pattern as the others.
  CMDBindRewriting("Bergplatte------",
          [](CMDParams& p) { SUBRelMountainPlate(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2); });
  CMDBind("Kombinations-Sch", [](CMDParams& p) {
    SUBRelCombiShade(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  CMDBindRewriting("Farb-Schräglicht", [](CMDParams& p) {
    SUBRelColourObliqueShade(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  CMDBindRewriting("Farb-Kombination", [](CMDParams& p) {
    SUBRelColourCombiShade(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2,
                           CMDExtraPar3);
  });
  // The contour entries pass IntPar1 ahead of the reals; SUBRelContours1 takes one real, the 2Äq
  // to 4Äq variants take two.
  CMDBind("Höhenlinie------",
          [](CMDParams& p) { SUBRelContours1(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.RealPar1); });
  CMDBind("Höhenlinien2Äq--",
          [](CMDParams& p) { SUBRelContours2(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.RealPar1, p.RealPar2); });
  CMDBind("Höhenlinien3Äq--",
          [](CMDParams& p) { SUBRelContours3(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.RealPar1, p.RealPar2); });
  CMDBind("Höhenlinien4Äq--",
          [](CMDParams& p) { SUBRelContours4(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.RealPar1, p.RealPar2); });
  CMDBind("HöhenlinienTop--", [](CMDParams& p) {
    SUBRelContoursTopo(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  // A fixed 255.0f goes in ahead of the integer, so no command value can change it.
  CMDBind("Einzelhöhenlinie", [](CMDParams& p) {
    SUBRelSingleContour(RMMat[4], 4, RMMat[0], 0, 255.0f, p.IntPar1, p.RealPar1, p.RealPar2, CMDExtraPar1,
                        CMDExtraPar2);
  });
  CMDBind("Normhöhenlinien-",
          [](CMDParams& p) { SUBRelNormContours(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2); });
  CMDBind("SHL-Dickdünn----",
          [](CMDParams& p) { SUBRelShadowContoursThickThin(RMMat[4], 4, RMMat[0], 0, p.RealPar1); });
  CMDBind("SHL-Schwarzgrau-",
          [](CMDParams& p) { SUBRelShadowContoursBlackGrey(RMMat[4], 4, RMMat[0], 0, p.RealPar1); });
  CMDBind("SHL-Schwarzweiss",
          [](CMDParams& p) { SUBRelShadowContoursBlackWhite(RMMat[4], 4, RMMat[0], 0, p.RealPar1); });
  CMDBind("SHL-Gefiltert---",
          [](CMDParams& p) { SUBRelShadowContoursFiltered(RMMat[4], 4, RMMat[0], 0, p.RealPar1); });
  CMDBind("Lambert-Beleucht", [](CMDParams& p) {
    SUBRelLambert(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2, CMDExtraPar3);
  });
  CMDBind("Lambert-Farbbele", [](CMDParams& p) {
    SUBRelLambertColour(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2, CMDExtraPar3,
                        CMDExtraPar4);
  });
  // The morphometry entries take no values, so the CMDParams argument stays unnamed and only the
  // two matrices are passed.
  CMDBind("Hangneigung-----", [](CMDParams&) { SUBMorSlope(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("HangneigungUmlau", [](CMDParams&) { SUBMorSlopeWrapped(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Hangexposition--", [](CMDParams&) { SUBMorAspect(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("HangexpositionUm", [](CMDParams&) { SUBMorAspectWrapped(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("HangneigungUndEx",
          [](CMDParams& p) { SUBMorSlopeAspectXY(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2); });
  CMDBind("Geripplinien----", [](CMDParams&) { SUBMorSkeletonLines(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Wendelinien-----", [](CMDParams&) { SUBMorInflectionLines(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Wechsellinien---", [](CMDParams&) { SUBMorChangeLines(RMMat[4], 4, RMMat[0], 0); });
  // The hypsometric tints take their only value as a string, StrPar1, not as a number.
  CMDBind("Höhenschichten--",
          [](CMDParams& p) { SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, p.StrPar1); });
  CMDBind("Höhenschichten (",
          [](CMDParams& p) { SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, p.StrPar1); });
  // The three Air housekeeping calls pass nothing at all, neither matrices nor command values.
  CMDBind("AirPrepareA-----", [](CMDParams&) { SUBAirPrepareAccu(); });
  CMDBind("AirPrepareF-----", [](CMDParams&) { SUBAirPrepareFile(); });
  CMDBind("AirFree---------", [](CMDParams&) { SUBAirFree(); });
  CMDBindRewriting("AirContrastLog--", [](CMDParams& p) {
    SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  CMDBindRewriting("AirContrastLin--", [](CMDParams& p) {
    SUBAirContrastLin(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  CMDBindRewriting("AirLuminance----",
          [](CMDParams& p) { SUBAirLuminance(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1); });
  CMDBindRewriting("AirColor--------", [](CMDParams& p) {
    SUBAirColor(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2,
                CMDExtraPar3, CMDExtraPar4);
  });
  // Separating and joining work on RMMat[0] alone, while the conversions that follow also pass
  // RMMat[4].
  CMDBind("Farbe trennen---", [](CMDParams&) { SUBChrSeparate(RMMat[0], 0); });
  CMDBind("Farbe RGB-verbin", [](CMDParams&) { SUBChrJoinRgb(RMMat[0], 0); });
  CMDBind("Farbe CMYK-verbi", [](CMDParams&) { SUBChrJoinCmyk(RMMat[0], 0); });
  CMDBind("Farbe XY-verbind", [](CMDParams&) { SUBChrJoinXy(RMMat[0], 0); });
  CMDBind("Farbe Mehrkanals", [](CMDParams&) { SUBChrJoinMulti(RMMat[0], 0); });
  CMDBind("RGB in MONO tran", [](CMDParams&) { SUBChrRgb2Mono(RMMat[4], 4, RMMat[0], 0); });
  // Two integers, IntPar1 and IntPar2, are the only values this conversion reads.
  CMDBind("RGB in CMYK tran",
          [](CMDParams& p) { SUBChrRgb2Cmyk(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.IntPar2); });
  CMDBind("RGB in XY transf", [](CMDParams&) { SUBChrRgb2Xy(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("MONO in RGB tran",
          [](CMDParams& p) { SUBChrMono2Rgb(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1); });
  CMDBind("MONO in CMYK tra", [](CMDParams& p) {
    SUBChrMono2Cmyk(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  CMDBind("MONO in XY trans",
          [](CMDParams& p) { SUBChrMono2Xy(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2); });
  CMDBind("CMYK in RGB tran", [](CMDParams&) { SUBChrCmyk2Rgb(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("CMYK in MONO tra", [](CMDParams&) { SUBChrCmyk2Mono(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("XY in MONO trans", [](CMDParams&) { SUBChrXy2Mono(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("XY in RGB transf", [](CMDParams&) { SUBChrXy2Rgb(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("MONO in RGB (Far", [](CMDParams& p) {
    SUBChrMono2RgbCircle(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1);
  });
  CMDBind("XY in RGB (Marve", [](CMDParams& p) {
    SUBChrXy2RgbScheme(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1);
  });
  CMDBind("Marvek-Farbschum", [](CMDParams& p) {
    SUBRelMarvekShade(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  // The three height-model builders read three integers, IntPar1 to IntPar3, and no reals.
  CMDBind("Norm2DHMKon-----",
          [](CMDParams& p) { SUBDhmNormGen(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3); });
  CMDBind("Norm2DHMLin-----",
          [](CMDParams& p) { SUBDhmNormGenLin(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3); });
  CMDBind("Norm2DHMKub-----",
          [](CMDParams& p) { SUBDhmNormGenCub(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3); });
}
