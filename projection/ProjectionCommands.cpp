/*
 * Binds command names to lambdas that call the projection and globe routines. Each binding fixes
 * its stores: source 4, 8 or 9 and target 0. The numeric and string parameters come from the
 * command record `p` or from the `CMDExtra…` globals. Names ending "/Gr" and "/Zw" call the same
 * large-file routine. The "/Zw" form passes one more extra string, `CMDExtraStr3` or
 * `CMDExtraStr2`; the "/Gr" form passes an empty string or omits that argument. Two start-up steps
 * are also registered, so globe scale and image size are computed from the globe globals.
 */
#include "projection/ProjectionCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QDINIQRL.h"
#include "projection/QPSUBGLO.h"
#include "projection/QPSUBRTT.h"
#include "projection/QPSUBRTT_large.h"
#include "projection/QPSUBRTT_vector.h"
#include "projection/QPSUBTRV.h"

// Every call rebinds the full set, so it belongs once in start-up, after the routines it names are
// available.
void projectionBindCommands() {
  // `p.IntPar1` and `p.StrPar1` are passed through as they are; the routine decides what they
  // mean.
  CMDBind("RTA-Transformato", [](CMDParams& p) { SUBRttTransformator(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.StrPar1); });
  CMDBind("RTA-Directtransf", [](CMDParams& p) {
    SUBRttDirectTransformator(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.IntPar1, p.StrPar1);
  });
  CMDBind("RTA-Generator---", [](CMDParams& p) { SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, p.StrPar1); });
  CMDBind("RTA-Directgenera", [](CMDParams& p) {
    SUBRttDirectGenerator(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.StrPar1);
  });
  // `offset` is a fresh zero on each run, and nothing here reads it once the call returns.
  CMDBind("RTA-Translator--", [](CMDParams& p) {
    double offset = 0;
    SUBRttTranslator(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.IntPar1, offset);
  });
  // The direct translator reads store 9 as its second source, while the plain translator reads
  // store 8.
  CMDBind("RTA-Directtransl", [](CMDParams& p) {
    SUBRttDirectTranslator(RMMat[4], 4, RMMat[9], 9, RMMat[0], 0, p.IntPar1);
  });
  // "RTA-Differentiat" goes to the Jacobi routine on store 8, and the direct form reads store 9.
  CMDBind("RTA-Differentiat", [](CMDParams& p) {
    SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, p.RealPar1, p.RealPar2);
  });
  CMDBind("RTA-Directdiffer", [](CMDParams& p) {
    SUBRttDirectDifferentiator(RMMat[9], 9, RMMat[0], 0, p.RealPar1, p.RealPar2);
  });
  CMDBind("RTA-Animator----", [](CMDParams& p) {
    SUBRttAnimator(RMMat[0], 0, p.IntPar2, p.IntPar3, p.StrPar1, p.StrPar2, p.IntPar1);
  });
  CMDBind("RTA-Radiometriet", [](CMDParams& p) { SUBRttRadioEngine(RMMat[4], 4, RMMat[0], 0, p.StrPar1); });
  CMDBind("RTA-Merkmalsraum", [](CMDParams& p) { SUBRttColorEngine(RMMat[4], 4, RMMat[0], 0, p.StrPar1); });
  // Two of the projector's parameters are the globals `CMDExtraPar1` and `CMDExtraPar2`, so they
  // must be set before this command runs.
  CMDBind("TRV-Projektor---", [](CMDParams& p) {
    SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, p.StrPar1, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2,
                       p.IntPar1);
  });
  CMDBind("TRV-Ellipsoidein", [](CMDParams&) { SUBTrvEllipsoidDialog(); });
  CMDBind("RTA-Generator/Gr",
          [](CMDParams& p) { SUBRttGeneratorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, CMDExtraStr2, ""); });
  CMDBind("RTA-Generator/Zw", [](CMDParams& p) {
    SUBRttGeneratorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, CMDExtraStr2, CMDExtraStr3);
  });
  CMDBind("RTA-DirGenera/Gr",
          [](CMDParams& p) { SUBRttDirectGeneratorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, CMDExtraStr2, ""); });
  CMDBind("RTA-DirGenera/Zw", [](CMDParams& p) {
    SUBRttDirectGeneratorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, CMDExtraStr2, CMDExtraStr3);
  });
  // Both translator-large forms pass a local zero offset, like the store-based translator.
  CMDBind("RTA-Translato/Gr", [](CMDParams& p) {
    double offset = 0;
    SUBRttTranslatorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, p.IntPar1, offset);
  });
  CMDBind("RTA-Translato/Zw", [](CMDParams& p) {
    double offset = 0;
    SUBRttTranslatorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, p.IntPar1, offset, CMDExtraStr2);
  });
  CMDBind("RTA-DirTransl/Gr", [](CMDParams& p) {
    SUBRttDirectTranslatorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, CMDExtraStr2, p.IntPar1, 0.0);
  });
  // The "/Zw" form shifts `CMDExtraStr3` into the fourth argument and appends `CMDExtraStr2`.
  CMDBind("RTA-DirTransl/Zw", [](CMDParams& p) {
    SUBRttDirectTranslatorLarge(p.StrPar1, p.StrPar2, CMDExtraStr1, CMDExtraStr3, p.IntPar1, 0.0, CMDExtraStr2);
  });
  // Globe gores.
  DINIRegisterStep("SUBGloCalcScale", &SUBGloStartupScale);
  // The registered names are the calculation routines' names, but the functions bound to them are
  // the start-up wrappers, which read and write the globe globals.
  DINIRegisterStep("SUBGloCalcImageSize", &SUBGloStartupImageSize);
  CMDBind("Globus/Fix öffne", [](CMDParams&) { SUBGloOpenFix(); });
  CMDBind("Globus/Bmp öffne", [](CMDParams&) { SUBGloOpenBmp(); });
  CMDBind("Globus/Tif öffne", [](CMDParams&) { SUBGloOpenTif(); });
  // The globe transform runs from store 4 into store 0, the same as the RTA transformator.
  CMDBind("Globus/RTA-Trans", [](CMDParams& p) { SUBGloTransform(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
  CMDBind("Globus/Para/lade", [](CMDParams& p) { SUBGloParaRead(p.StrPar1); });
  CMDBind("Globus/Para/spei", [](CMDParams& p) { SUBGloParaWrite(p.StrPar1); });
  CMDBind("Globus/Einstellu", [](CMDParams&) { SUBGloSettings(); });
  CMDBind("Glob/Big/Generat", [](CMDParams& p) { SUBGloBigGenerate(p.StrPar1); });
  CMDBind("Glob/Big/Sektori", [](CMDParams& p) { SUBGloBigSectorize(p.StrPar1, p.IntPar1, p.IntPar2); });
  CMDBind("Glob/Big/Transla", [](CMDParams& p) { SUBGloBigTranslate(p.StrPar1, p.StrPar2, CMDExtraStr1, p.IntPar1); });
  CMDBind("Glob/Big/Cmp/Tra",
          [](CMDParams& p) { SUBGloBigTranslateAll(p.StrPar1, p.StrPar2, CMDExtraStr1, p.IntPar1); });
  CMDBind("Glob/Big/Cmp/Exp", [](CMDParams& p) { SUBGloBigExportAll(p.StrPar1, p.StrPar2); });
  CMDBind("Glob/Big/Gesamtp",
          [](CMDParams& p) { SUBGloBigProcess(p.StrPar1, p.StrPar2, CMDExtraStr1, CMDExtraStr2); });
  // "Globus/Test-----" uses the same stores and parameter as "Globus/RTA-Trans".
  CMDBind("Globus/Test-----", [](CMDParams& p) { SUBGloTestTransform(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
}
