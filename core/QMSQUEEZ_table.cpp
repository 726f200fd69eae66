// The command table: every command key with the types its callers issue, the
// procedure and the argument binding, in table order, and the procedures bound
// to the keys at start-up.
#include <array>
#include <string>
#include <string_view>

#include "core/QMSQUEEZ.h"
#include "platform/text.h"

// Only Key is compared by the functions in this file; the other three fields are text. An entry's
// position is its index: slot k of bound() and rewriting() belongs to row k, so inserting or
// moving a row shifts every index obtained from CMDFindKey. The Arguments text is what a bind
// function turns into code. For example, "4→0, GLBFilterMatrix, I1, I2, R1 as single, R2 as
// single" becomes DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, GLBFilterMatrix, p.IntPar1, p.IntPar2,
// float R1, float R2). The std::array aggregate rejects more than CMDTableSize initializers at
// compile time.
const std::array<CMDEntry, CMDTableSize> CMDTable = {{
    // ---- file commands on the stores (16 keys) ----
    {"Neues Bild------", "NEW", "SUBDatNewImage", "store 0, I1, I2, I3 (these three by value), X1, X2, R1, R2, S1, S2, I4"},
    {"Öffnen----------", "NEW", "SUBDatOpenFix", "number 0, \"Fixbild öffnen und in Akkumulator einlesen\""},
    {"Öffnen (Dateinam", "NEW", "SUBDatOpenFixNamed", "number 0, the title \"Fixbild \" followed by S1 and \" öffnen und in Akkumulator einlesen\", S1"},
    {"Speichern-------", "SAV", "SUBDatSave", "number 0, \"Akkumulator speichern\""},
    {"Kopf speichern--", "HDS", "SUBDatSaveHeader", "number 0, \"Bildkopf des Akkumulators speichern\""},
    {"Speichern unter ", "SAV", "SUBDatSaveAs", "number 0, \"Akkumulator speichern unter ...\""},
    {"SOP Öffnen------", "NIL", "SUBDatOpenFix", "number 8, \"Fixbild öffnen und in Zweitoperandenregister einlesen\""},
    {"SOP Speichern---", "–", "SUBDatSave", "number 8, \"Zweitoperandenregister speichern\""},
    {"SOP Speichern un", "–", "SUBDatSaveAs", "number 8, \"Zweitoperandenregister speichern unter ...\""},
    {"TOP Öffnen------", "NIL", "SUBDatOpenFix", "number 9, \"Fixbild öffnen und in Drittoperandenregister einlesen\""},
    {"TOP Speichern---", "–", "SUBDatSave", "number 9, \"Drittoperandenregister speichern\""},
    {"TOP Speichern un", "–", "SUBDatSaveAs", "number 9, \"Drittoperandenregister speichern unter ...\""},
    {"Schliessen------", "SAV", "SUBDatClose", "none"},
    {"Löschen---------", "SAV", "SUBDatDeleteFile", "none"},
    {"Text-Datei bearb", "NIL", "SUBDatEditTextFile", "none"},
    {"Beenden---------", "CPX", "SUBDatExit", "none"},
    // ---- store operations (1 key) ----
    {"RegisterKopie---", "NIL", "DIPBasCopyStore", "I1, I2"},
    // ---- image-level commands (6 keys) ----
    {"Rückgängig------", "MOV", "SUBBilUndo", "none"},
    {"Dump------------", "NIL", "SUBBilShowDump", "none"},
    {"Dump/Edit-------", "NIL, WON", "SUBBilShowDumpEdit", "none"},
    {"SWPegelSetzen---", "HDR", "SUBBilSetBlackWhite", "store 0, R1, R2"},
    {"SetDatatype-----", "UNI", "SUBBilSetDatatype", "store 0, S1"},
    {"Bildauflösung um", "HDR", "SUBBilSetResolution", "store 0, R1, R1, I1"},
    // ---- Fix header protocol report (1 key) ----
    {"Fix-Parser------", "NIL", "EXCFixParser", "none"},
    // ---- options window (1 key) ----
    {"SetOptGeoTarMod-", "NIL", "SUBOptSetGeoTarMod", "I1"},
    // ---- matrix commands (8 keys) ----
    {"MatAdd----------", "NIL", "SUBMatCommand", "name, 0, \"\""},
    {"MatMul----------", "NIL", "SUBMatCommand", "name, 0, \"\""},
    {"MatInvers-------", "NIL", "SUBMatCommand", "name, 0, \"\""},
    {"MatRead---------", "NIL", "SUBMatCommand", "name, I1, S1"},
    {"MatWrite--------", "NIL", "SUBMatCommand", "name, 0, S1"},
    {"MatDump---------", "NIL", "SUBMatCommand", "name, I1, S1"},
    {"MatFromRM-------", "NIL", "SUBMatCommand", "name, 0, \"\""},
    {"MatToRM---------", "NEW", "SUBMatCommand", "name, 0, \"\""},
    // ---- raster operations (60 keys) ----
    {"Pixel hälftig um", "GEO", "SUBResHalfPixel", "4→0, I1"},
    {"Bandanzahl änder", "UNI", "DIPBasSetBandCount", "store 0, I1"},
    {"FIR-Filter------", "UNI", "DIPBasFirFilter", "4→0, GLBFilterMatrix, I1, I2, R1 as single, R2 as single"},
    {"FIR-Filter, kask", "UNI", "DIPBasFirFilterCascade", "4→0, GLBFilterMatrix, I1, R1 as single, R2 as single, I3, false"},
    {"FIR-Filter, lück", "UNI", "DIPBasFirFilterGaps", "4→0, GLBGapFilterKernel, I1, I2, R1 as single, R2 as single"},
    {"Rangordnungsfilt", "UNI", "SUBFilRank", "4→0, I1, S1"},
    {"Fadenerosion----", "UNI", "SUBFilThreadErosion", "4→0"},
    {"Fadenfilter-----", "UNI", "SUBFilThread", "4→0"},
    {"Nachbarnzähler--", "UNI", "SUBFilCount", "4→0, I1"},
    {"Nachbarnzähler--", "UNI", "SUBFilCount", "4→0, I1"},  // the same key a second time
    {"Staubfilter-----", "UNI", "SUBFilDust", "4→0"},
    {"AntialiasingI---", "UNI", "SUBFilAntiAlias1", "4→0"},
    {"AntialiasingII--", "UNI", "SUBFilAntiAlias2", "4→0"},
    {"Gradientenfilter", "UNI", "DIPBasGradientFilter", "4→0, S1, S2"},
    {"Transponieren---", "GEO", "DIPBasTranspose", "4→0, I1"},
    {"Add-------------", "BIN", "SUBAriCombine", "4,8→0, \"Add\""},
    {"Sub-------------", "BIN", "SUBAriCombine", "4,8→0, \"Sub\""},
    {"Mul-------------", "BIN", "SUBAriCombine", "4,8→0, \"Mul\""},
    {"Div-------------", "BIN", "SUBAriCombine", "4,8→0, \"Div\""},
    {"Add, komplex----", "BIN", "SUBAriComplexCombine", "4,8→0, \"AdX\""},
    {"Sub, komplex----", "BIN", "SUBAriComplexCombine", "4,8→0, \"SuX\""},
    {"Mul, komplex----", "BIN", "SUBAriComplexCombine", "4,8→0, \"MuX\""},
    {"Div, komplex----", "BIN", "SUBAriComplexCombine", "4,8→0, \"DiX\""},
    {"IntDiv----------", "BIN", "SUBAriCombine", "4,8→0, \"Intdiv\""},
    {"Mod-------------", "BIN", "SUBAriCombine", "4,8→0, \"Mod\""},
    {"GeoAdd----------", "BIN", "SUBAriCombine", "4,8→0, \"Geoadd\""},
    {"ArctanQ---------", "BIN", "SUBAriCombine", "4,8→0, \"Arctan\""},
    {"And-------------", "BIN", "SUBAriCombine", "4,8→0, \"And\""},
    {"Or--------------", "BIN", "SUBAriCombine", "4,8→0, \"Or\""},
    {"Max-------------", "BIN", "SUBAriCombine", "4,8→0, \"Max\""},
    {"Min-------------", "BIN", "SUBAriCombine", "4,8→0, \"Min\""},
    {"MAdd------------", "BIN", "SUBAriCombine", "4,8→0, \"MAdd\""},
    {"AGAD------------", "TRI", "SUBAriAgad", "4,8,9→0"},
    {"AriGAdd2--------", "BIN", "SUBAriWeightedAdd", "4,8→0, R1, R2"},
    {"Freistellen/Farb", "BIN", "SUBAriKnockOutColour", "4,8→0, I1, I2, I3"},
    {"Freistellen/Schw", "BIN", "SUBAriKnockOutBinary", "4,8→0, I1, I2, I3"},
    {"Freistellen/Pro-", "BIN", "SUBAriKnockOutSmart", "4,8→0, I1, I2, I3, two optional arguments left out"},
    {"Einkopieren-----", "BIN", "SUBAriMaskCopy", "4,8→0, I1"},
    {"Unterlegen------", "BIN", "SUBAriUnderlay", "4,8→0, I1"},
    {"Invertieren-----", "UNI", "SUBRadInvert", "4→0"},
    {"Negativ---------", "UNI", "SUBRadNegative", "4→0"},
    {"GrauwertExpo2---", "UNI", "SUBRadExp2Point", "4→0, R1"},
    {"GrauwertExpo3---", "UNI", "SUBRadExp3Point", "4→0, R1"},
    {"RadNormieren----", "UNI", "SUBRadNormalise", "4→0, I1"},
    {"ConOperator-----", "UNI", "SUBRadConstOp", "4→0, R1, S1"},
    {"Grauwertersetzun", "UNI", "SUBRadGreyReplace", "4→0, R1, R2, X1"},
    {"Grauwerte linear", "UNI", "SUBRadLinear", "4→0, R1, R2, X1, X2"},
    {"Grauwertbereich ", "UNI", "SUBRadClip", "4→0, R1, R2"},
    {"Bytes tauschen--", "UNI", "SUBRadByteSwap", "4→0, I1"},
    {"Innenrandergänzu", "UNI", "SUBResInnerBorder", "store 0, I1"},
    {"Fehlpixelrestaur", "UNI", "SUBResDefect5x5", "4→0, I1, false"},
    {"Fehlpixeldif/off", "UNI", "SUBResDefectRestore", "4→0, I1, I2, false"},
    {"Fehlpixeldiffere", "UNI", "SUBResDefectRestore", "4→0, I1, I2, true"},
    {"Fehlpixelinterpo", "UNI", "SUBResDefectInterpolate", "4→0, I1"},
    {"Aussenrandergänz", "ACC", "SUBResOuterBorder", "store 0, I1, R1, 16"},
    {"Alphaseparation-", "UNI", "SUBAriAlphaSep", "4→0"},
    {"Alphavalidierung", "UNI", "SUBAriAlphaSepValidate", "4→0"},
    {"2x2MatInvers----", "UNI", "DIPBasInvert2x2", "4→0"},
    {"Fouriertransform", "UNI", "SUBFftTransform", "4→0, false"},
    {"Inverse Fouriert", "UNI", "SUBFftTransform", "4→0, true"},
    {"Imag löschen----", "UNI", "SUBFftToComplex", "4→0"},
    // ---- terrain presentation and colour (57 keys) ----
    {"Farbe trennen---", "NIL", "SUBChrSeparate", "store 0"},
    {"Farbe RGB-verbin", "UNI", "SUBChrJoinRgb", "store 0"},
    {"Farbe CMYK-verbi", "UNI", "SUBChrJoinCmyk", "store 0"},
    {"Farbe Mehrkanals", "UNI", "SUBChrJoinMulti", "store 0"},
    {"Farbe XY-verbind", "UNI", "SUBChrJoinXy", "store 0"},
    {"MONO in RGB tran", "UNI", "SUBChrMono2Rgb", "4→0, R1, R2, X1"},
    {"MONO in RGB (Far", "UNI", "SUBChrMono2RgbCircle", "4→0, R1, R2, X1"},
    {"MONO in CMYK tra", "UNI", "SUBChrMono2Cmyk", "4→0, R1, R2, X1, X2"},
    {"MONO in XY trans", "UNI", "SUBChrMono2Xy", "4→0, R1, R2"},
    {"RGB in MONO tran", "UNI", "SUBChrRgb2Mono", "4→0"},
    {"RGB in CMYK tran", "UNI", "SUBChrRgb2Cmyk", "4→0, I1, I2"},
    {"RGB in XY transf", "UNI", "SUBChrRgb2Xy", "4→0"},
    {"CMYK in MONO tra", "UNI", "SUBChrCmyk2Mono", "4→0"},
    {"CMYK in RGB tran", "UNI", "SUBChrCmyk2Rgb", "4→0"},
    {"XY in MONO trans", "UNI", "SUBChrXy2Mono", "4→0"},
    {"XY in RGB transf", "UNI", "SUBChrXy2Rgb", "4→0"},
    {"XY in RGB (Marve", "UNI", "SUBChrXy2RgbScheme", "4→0, R1, R2, X1"},
    {"Norm2DHMKon-----", "UN0", "SUBDhmNormGen", "4→0, I1, I2, I3"},
    {"Norm2DHMLin-----", "UN0", "SUBDhmNormGenLin", "4→0, I1, I2, I3"},
    {"Norm2DHMKub-----", "UN0", "SUBDhmNormGenCub", "4→0, I1, I2, I3"},
    {"Hangneigung-----", "UN0", "SUBMorSlope", "4→0"},
    {"HangneigungUmlau", "UN0", "SUBMorSlopeWrapped", "4→0"},
    {"Hangexposition--", "UN0", "SUBMorAspect", "4→0"},
    {"HangexpositionUm", "UN0", "SUBMorAspectWrapped", "4→0"},
    {"HangneigungUndEx", "UN0", "SUBMorSlopeAspectXY", "4→0, R1, R2"},
    {"Geripplinien----", "UN0", "SUBMorSkeletonLines", "4→0"},
    {"Wendelinien-----", "UN0", "SUBMorInflectionLines", "4→0"},
    {"Wechsellinien---", "UN0", "SUBMorChangeLines", "4→0"},
    {"Schräglichtschum", "UNI", "SUBRelObliqueShade", "4→0, R1, R2, X1"},
    {"Böschungsschumme", "UNI", "SUBRelSlopeShade", "4→0, R1"},
    {"Bergplatte------", "UNI", "SUBRelMountainPlate", "4→0, R1, R2"},
    {"Kombinations-Sch", "UNI", "SUBRelCombiShade", "4→0, R1, R2, X1, X2"},
    {"Farb-Schräglicht", "UNI", "SUBRelColourObliqueShade", "4→0, R1, R2, X1, X2"},
    {"Farb-Kombination", "UNI", "SUBRelColourCombiShade", "4→0, R1, R2, X1, X2, X3"},
    {"Lambert-Beleucht", "UNI", "SUBRelLambert", "4→0, R1, R2, X1, X2, X3"},
    {"Lambert-Farbbele", "UNI", "SUBRelLambertColour", "4→0, R1, R2, X1, X2, X3, X4"},
    {"Marvek-Farbschum", "UNI", "SUBRelMarvekShade", "4→0, R1, R2, X1, X2"},
    {"AirPrepareA-----", "NIL", "SUBAirPrepareAccu", "none"},
    {"AirPrepareF-----", "NIL", "SUBAirPrepareFile", "none"},
    {"AirFree---------", "NIL", "SUBAirFree", "none"},
    {"AirContrastLog--", "UNI", "SUBAirContrastLog", "4→0, R1, R2, X1, X2"},
    {"AirContrastLin--", "UNI", "SUBAirContrastLin", "4→0, R1, R2, X1, X2"},
    {"AirLuminance----", "UNI", "SUBAirLuminance", "4→0, R1, R2, X1"},
    {"AirColor--------", "UNI", "SUBAirColor", "4→0, R1, R2, X1, X2, X3, X4, I1"},
    {"Höhenlinie------", "UNI", "SUBRelContours1", "4→0, I1, R1"},
    {"Höhenlinien2Äq--", "UNI", "SUBRelContours2", "4→0, I1, R1, R2"},
    {"Höhenlinien3Äq--", "UNI", "SUBRelContours3", "4→0, I1, R1, R2"},
    {"Höhenlinien4Äq--", "UNI", "SUBRelContours4", "4→0, I1, R1, R2"},
    {"HöhenlinienTop--", "UNI", "SUBRelContoursTopo", "4→0, I1, R1, R2, X1, X2"},
    {"Einzelhöhenlinie", "UNI", "SUBRelSingleContour", "4→0, 255 as single, I1, R1, R2, X1, X2"},
    {"Normhöhenlinien-", "UNI", "SUBRelNormContours", "4→0, R1, R2"},
    {"Höhenschichten--", "UNI", "SUBRelHypsoTints", "4→0, S1"},
    {"Höhenschichten (", "UNI", "SUBRelHypsoTintsGradual", "4→0, S1"},
    {"SHL-Dickdünn----", "UNI", "SUBRelShadowContoursThickThin", "4→0, R1"},
    {"SHL-Schwarzgrau-", "UNI", "SUBRelShadowContoursBlackGrey", "4→0, R1"},
    {"SHL-Schwarzweiss", "UNI", "SUBRelShadowContoursBlackWhite", "4→0, R1"},
    {"SHL-Gefiltert---", "UNI", "SUBRelShadowContoursFiltered", "4→0, R1 (by value)"},
    // ---- control points and geometric transforms (31 keys) ----
    {"Bildmatrixgröße ", "GEO", "SUBGeoResizeMatrix", "4→0, I1, I2, I3, I4, R1, R2, X1, X2 (all eight by value), S1"},
    {"Vergrößerung----", "GEO", "SUBGeoEnlarge", "4→0, R1, R1, I1"},
    {"VergrößerungXY--", "GEO", "SUBGeoEnlarge", "4→0, R1, R2, I1"},
    {"Verkleinerung---", "GEO", "SUBGeoEnlarge", "4→0, R1, R1, I1"},
    {"Drehung---------", "GEO", "SUBGeoRotate", "4→0, R1, I1, false"},
    {"Drehstreckung---", "GEO", "SUBGeoRotateStretch", "4→0, R1, R2, X1, I1, false"},
    {"Drehung/Groß----", "NIL", "SUBGeoRotateLarge", "S1, S2, R1, I1, false"},
    {"Drehstreckung/Gr", "NIL", "SUBGeoRotateStretchLarge", "S1, S2, R1, R2, X1, I1, false"},
    {"Helmert---------", "GEO", "SUBGeoTransform", "4→0, I1, \"Helmert\", false"},
    {"Rechteck--------", "GEO", "SUBGeoTransform", "4→0, I1, \"Rectangle\", false"},
    {"Affin-----------", "GEO", "SUBGeoTransform", "4→0, I1, \"Affin\", false"},
    {"Perspektive-----", "GEO", "SUBGeoTransform", "4→0, I1, \"Perspektive\", false"},
    {"Quad-Polynom----", "GEO", "SUBGeoTransform", "4→0, I1, \"Quadratisch\", false"},
    {"Cub-Polynom-----", "GEO", "SUBGeoTransform", "4→0, I1, \"Kubisch\", false"},
    {"Quart-Polynom---", "GEO", "SUBGeoTransform", "4→0, I1, \"Quartisch\", false"},
    {"Hardy-----------", "GEO", "SUBGeoHardy", "4→0, I1, false"},
    {"Achsparallel/Gro", "–", "SUBGeoTransformLarge", "S1, S2, I1, \"Achsparallel\", false"},
    {"Rechteck/Groß---", "NIL", "SUBGeoTransformLarge", "S1, S2, I1, \"Rectangle\", false"},
    {"Helmert/Groß----", "NIL", "SUBGeoTransformLarge", "S1, S2, I1, \"Helmert\", false"},
    {"Affin/Groß------", "NIL", "SUBGeoTransformLarge", "S1, S2, I1, \"Affin\", false"},
    {"Perspektive/Groß", "NIL", "SUBGeoTransformLarge", "S1, S2, I1, \"Perspektive\", false"},
    {"Quad-Polynom/Gro", "NIL", "SUBGeoTransformLarge", "S1, S2, I1, \"Quadratisch\", false"},
    {"Cub-Polynom/Groß", "NIL", "SUBGeoTransformLarge", "S1, S2, I1, \"Kubisch\", false"},
    {"Quart-Polynom/Gr", "NIL", "SUBGeoTransformLarge", "S1, S2, I1, \"Quartisch\", false"},
    {"Hardy/Groß------", "GEO", "SUBGeoHardyLarge", "S1, S2, I1, false"},
    {"Großbild-Speiche", "NIL", "SUBGrsLargeMemoryTest", "S1"},
    {"GeoDeleteSOP----", "NIL", "SUBGeoDeleteSop", "store 8, I1, I2, I3, I4"},
    {"GeoDeleteFile---", "NIL", "SUBGeoDeleteFile", "S1, I1, I2, I3, I4"},
    {"ZFaktorierung---", "UNI", "SUBGeoZFactor", "4→0"},
    {"ZTranslation----", "BIN", "SUBGeoZTranslate", "4,8→0, R1, I1"},
    {"Georeset--------", "HD0", "SUBGeoReset", "store 0"},
    // ---- raster lettering and contour numbers (10 keys) ----
    {"HLZ-Positioniere", "NIL", "SUBHlzPosition", "store 0, I1, I2, I3, I4, X1, X2, X3, X4, false, false"},
    {"HLZ-Posit-Testen", "UNI", "SUBHlzTestSet", "store 0"},
    {"HLZ-Posit-Sicher", "NIL", "SUBHlzPosSave", "none"},
    {"HLZ-Posit-Laden-", "NIL", "SUBHlzPosLoad", "none"},
    {"HLZ-Posit-Anzeig", "NIL", "SUBHlzPosShow", "none"},
    {"HLZ-Posit-Editie", "NIL", "SUBHlzPosEdit", "none"},
    {"HLZ-Posit-Lösche", "NIL", "SUBHlzPosDelete", "none"},
    {"HLZ-Posit-Hilfe-", "NIL", "SUBHlzHelp", "none"},
    {"HLZ-Setzen------", "UNI", "SUBHlzSet", "store 0, I1, false"},
    {"RAFTest---------", "NIL", "SUBRafSet", "store 18, S1, RAFTestPosition, FontName, FontSize, FontSpacing, HFontValue, RAFTestRotation, RAFTestBend, -1"},
    // ---- projection engines and globe gores (35 keys) ----
    {"RTA-Radiometriet", "UNI", "SUBRttRadioEngine", "4→0, S1"},
    {"RTA-Merkmalsraum", "UNI", "SUBRttColorEngine", "4→0, S1"},
    {"RTA-Transformato", "GEO", "SUBRttTransformator", "4→0, I1, S1"},
    {"RTA-Generator---", "UNI", "SUBRttGenerator", "4→0, S1"},
    {"RTA-Translator--", "BIN", "SUBRttTranslator", "4,8→0, I1, 0.0"},
    {"RTA-Differentiat", "UNI", "SUBRttJacobi", "8→0, R1, R2"},
    {"RTA-Animator----", "NIL", "SUBRttAnimator", "store 0, I2, I3, S1, S2, I1"},
    {"RTA-Directtransf", "GEO", "SUBRttDirectTransformator", "4→0, R1, I1, S1"},
    {"RTA-Directgenera", "UNI", "SUBRttDirectGenerator", "4→0, R1, S1"},
    {"RTA-Directtransl", "TER", "SUBRttDirectTranslator", "4,9→0, I1"},
    {"RTA-Directdiffer", "UNI", "SUBRttDirectDifferentiator", "9→0, R1, R2"},
    {"RTA-Generator/Gr", "NIL", "SUBRttGeneratorLarge", "S1, S2, XS1, XS2, \"\""},
    {"RTA-Generator/Zw", "NIL", "SUBRttGeneratorLarge", "S1, S2, XS1, XS2, XS3"},
    {"RTA-Translato/Gr", "NIL", "SUBRttTranslatorLarge", "S1, S2, XS1, I1, 0.0, \"\", \"\""},
    {"RTA-Translato/Zw", "NIL", "SUBRttTranslatorLarge", "S1, S2, XS1, I1, 0.0, XS2, \"\""},
    {"RTA-DirGenera/Gr", "NIL", "SUBRttDirectGeneratorLarge", "S1, S2, XS1, XS2, \"\""},
    {"RTA-DirGenera/Zw", "NIL", "SUBRttDirectGeneratorLarge", "S1, S2, XS1, XS2, XS3"},
    {"RTA-DirTransl/Gr", "NIL", "SUBRttDirectTranslatorLarge", "S1, S2, XS1, XS2, I1, 0.0, \"\""},
    {"RTA-DirTransl/Zw", "NIL", "SUBRttDirectTranslatorLarge", "S1, S2, XS1, XS3, I1, 0.0, XS2"},
    {"TRV-Projektor---", "GEO", "SUBTrvProjectorRun", "4→0, S1, R1, R2, X1, X2, I1"},
    {"TRV-Ellipsoidein", "NIL", "SUBTrvEllipsoidDialog", "none"},
    {"Globus/Einstellu", "NIL", "SUBGloSettings", "none"},
    {"Globus/Para/lade", "NIL", "SUBGloParaRead", "S1"},
    {"Globus/Para/spei", "NIL", "SUBGloParaWrite", "S1"},
    {"Globus/Fix öffne", "NEW", "SUBGloOpenFix", "none"},
    {"Globus/Bmp öffne", "NEW", "SUBGloOpenBmp", "none"},
    {"Globus/Tif öffne", "NEW", "SUBGloOpenTif", "none"},
    {"Globus/Test-----", "UNI", "SUBGloTestTransform", "4→0, I1"},
    {"Globus/RTA-Trans", "UNI", "SUBGloTransform", "4→0, I1"},
    {"Glob/Big/Generat", "NIL", "SUBGloBigGenerate", "S1"},
    {"Glob/Big/Transla", "UNI", "SUBGloBigTranslate", "S1, S2, XS1, I1"},
    {"Glob/Big/Sektori", "NIL", "SUBGloBigSectorize", "S1, I1, I2, R1"},
    {"Glob/Big/Cmp/Tra", "NIL", "SUBGloBigTranslateAll", "S1, S2, XS1, I1"},
    {"Glob/Big/Cmp/Exp", "NIL", "SUBGloBigExportAll", "S1, S2"},
    {"Glob/Big/Gesamtp", "NIL", "SUBGloBigProcess", "S1, S2, XS1, XS2"},
    // ---- vector plotting (4 keys) ----
    {"VPAAssembler----", "UNI", "SUBVpaPlotFile", "4→0"},
    {"SVGInterpreter--", "NEW", "SUBSvgInterpreter", "4→0, I1"},
    {"Netz plotten----", "UNI", "SUBNetPlot", "store 0, I1, R1, R2, X1"},
    {"Netzgenerierung-", "UNI", "SUBNetGenerate", "S1"},
    // ---- drawing tools (1 key) ----
    {"Zeichenwerkzeuge", "UNI", "ZeichenwerkzeugDialogInit", "none"},
    // ---- giant images and batch jobs (32 keys) ----
    {"Riesenbild anzei", "NEW", "SUBTilReduce", "store 0, S1, S2, I1, I2, true"},
    {"Riesenbild kache", "NIL", "SUBTilTile", "S1, I1, I2"},
    {"Riesenbild aufba", "NIL", "SUBTilBuild", "S1, I1, I2"},
    {"Riesenbild verkl", "NIL", "SUBTilReduce", "store 31, S1, S2, I1, I2, false"},
    {"Riesenbild vergr", "NIL", "SUBTilEnlarge", "S1, S2, I1"},
    {"Riesenbild bands", "NIL", "SUBTilBandSeparate", "S1"},
    {"Riesenbild bandk", "NIL", "SUBTilBandCombine", "S1"},
    {"Riesenbild bytef", "NIL", "SUBTilByteSlice", "S1"},
    {"Riesenbild bytes", "NIL", "SUBTilByteSynth", "S1"},
    {"Riesenbild konve", "NIL", "SUBTilConvert", "S1, S2, R1, R2, X1, XS1"},
    {"Riesenbild obser", "NEW", "SUBTilObserve", "store 0, 0, S1, true"},
    {"SOP aus Akku obs", "NIL", "SUBTilObserve", "store 8, 0, \"\", false"},
    {"TOP aus Akku obs", "NIL", "SUBTilObserve", "store 9, 0, \"\", false"},
    {"Riesenbild kompr", "NIL", "SUBTilCompromise", "store 0, 0, S1, true"},
    {"Akku mit SOP kom", "HDR", "SUBTilCompromise", "store 8, 0, \"\", false"},
    {"Akku mit TOP kom", "HDR", "SUBTilCompromise", "store 9, 0, \"\", false"},
    {"Riesenbildgröße ", "NIL", "SUBTilResize", "S1, S2, I1, I2, I3, I4"},
    {"Riesenbild kac/O", "NIL", "SUBTilTileOverlap", "S1, I1, I2, I3, I4"},
    {"Riesenbild auf/O", "NIL", "SUBTilBuildOverlap", "S1, I1, I2, I3, I4"},
    {"Riesenbild sekto", "NIL", "SUBTilSector", "S1, I1, I2, I3"},
    {"Riesenbild desek", "NIL", "SUBTilDesector", "S1, I2, I3"},
    {"Riesenbild/Ausse", "ACC", "SUBTilAddBorder", "S1, S2, I1, I2, R1"},
    {"Riesenbild/Add--", "NIL", "SUBTilLink", "S1, S2, XS1, \"Add\""},
    {"Riesenbild/Sub--", "NIL", "SUBTilLink", "S1, S2, XS1, \"Sub\""},
    {"Riesenbild/Mul--", "NIL", "SUBTilLink", "S1, S2, XS1, \"Mul\""},
    {"Riesenbild/Div--", "NIL", "SUBTilLink", "S1, S2, XS1, \"Div\""},
    {"Riesenbild/And--", "NIL", "SUBTilLink", "S1, S2, XS1, \"And\""},
    {"Riesenbild/Or---", "NIL", "SUBTilLink", "S1, S2, XS1, \"Or\""},
    {"Riesenbild/Max--", "NIL", "SUBTilLink", "S1, S2, XS1, \"Max\""},
    {"Riesenbild/Min--", "NIL", "SUBTilLink", "S1, S2, XS1, \"Min\""},
    {"Riesenbild/MAdd-", "NIL", "SUBTilLink", "S1, S2, XS1, \"MAdd\""},
    {"Topojob starten-", "NIL", "SUBBatTopojob", "4→0, S1, S2, I1"},
    // ---- raster exchange formats (26 keys) ----
    {"Bitmap-Import---", "NEW", "EXCBmpImportDialog", "store 0, true, false"},
    {"Bitmap-SOP-Impor", "NIL", "EXCBmpImportDialog", "store 8, true, false"},
    {"Bitmap-TOP-Impor", "NIL", "EXCBmpImportDialog", "store 9, true, false"},
    {"Bitmap-Export---", "RON", "EXCBmpExportDialog", "store 0, true"},
    {"Tiff-Import-----", "NEW", "EXCTifImportDialog", "store 0, true, false"},
    {"Tiff-SOP-Import-", "NIL", "EXCTifImportDialog", "store 8, true, false"},
    {"Tiff-TOP-Import-", "NIL", "EXCTifImportDialog", "store 9, true, false"},
    {"Tiff-Export-----", "RON", "EXCTifExportDialog", "store 0, true"},
    {"Tetrabild-Import", "NEW", "EXCTetImport", "none"},
    {"Tetrabild-Export", "RON", "EXCTetExport", "none"},
    {"STL-Export------", "RON", "EXCStlExport", "I1, I2 ≠ 0 as boolean, I3 as real, I4 ≠ 0 as boolean"},
    {"Service-Cr2CrLf-", "NIL", "EXCXtrCr2CrLf", "none"},
    {"Service-MSB2LSB-", "NIL", "EXCXtrMsb2Lsb", "I1"},
    {"BMP zu Riesenbil", "NIL", "EXCBmpImportDialog", "store 0, false, false"},
    {"BMP zu Riese/DFN", "NIL", "EXCBmpImportDialog", "store 0, false, true"},
    {"Riesenbild zu BM", "NIL", "EXCBmpExportDialog", "store 0, false"},
    {"Tiff zu Riesenbi", "NIL", "EXCTifImportDialog", "store 0, false, false"},
    {"Tiff zu Ries/DFN", "NIL", "EXCTifImportDialog", "store 0, false, true"},
    {"Riesenbild zu Ti", "NIL", "EXCTifExportDialog", "store 0, false"},
    {"Bmp-Parser------", "NIL", "EXCBmpParse", "none"},
    {"Tiff-Parser-----", "NIL", "EXCTifParse", "false"},
    {"Tiff-Parser/Facs", "NIL", "EXCTifParse", "true"},
    {"Tiff-Facs-Lösche", "NIL", "EXCTifFacsimileClear", "none"},
    {"Tiff-Facs-Anzeig", "NIL", "EXCTifFacsimileShow", "none"},
    {"Rohdaten-Import-", "NEW", "EXCRawImport", "none"},
    {"Rohdaten-Export-", "RON", "EXCRawExport", "none"},
    // ---- terrain model and list exchange (22 keys) ----
    {"ArcAsciiGrid-Imp", "NEW", "EXCAgrImport", "none"},
    {"ArcAsciiGrid-Exp", "RON", "EXCAgrExport", "none"},
    {"Listen-Import---", "NEW", "EXCLstImport", "none"},
    {"Listen-Import/sp", "NEW", "EXCLstImportMem", "none"},
    {"Listen-Import/da", "NEW", "EXCLstImportFile", "none"},
    {"Listen-Import/Pr", "NIL", "EXCLstSetPrecision", "I1, I2"},
    {"Listen-Export---", "RON", "EXCLstExport", "I3 ≠ 0 as boolean, I1, I2"},
    {"Flt-Import------", "NEW", "EXCFltImport", "store 0"},
    {"Flt-Export------", "RON", "EXCFltExport", "store 0"},
    {"Hgt-Import------", "NEW", "EXCHgtImportFile", "store 0, \"HGT\""},
    {"Bil-Import------", "NEW", "EXCHgtImportFile", "store 0, \"BIL\""},
    {"Dem-Import------", "NEW", "EXCDemImport", "store 0"},
    {"Dt1-Import------", "NEW", "EXCHgtImportDted", "store 0, \"DT1\""},
    {"Dt2-Import------", "NEW", "EXCHgtImportDted", "store 0, \"DT2\""},
    {"Hgt-Export------", "RON", "EXCHgtExport", "store 0, \"HGT\""},
    {"Bil-Export------", "RON", "EXCHgtExport", "store 0, \"BIL\""},
    {"Hgt-Einstellunge", "NIL", "EXCHgtSettings", "none"},
    {"Hgt-Import/gekac", "NEW", "EXCHgtImportTiled", "store 0, \"HGT\""},
    {"Bil-Import/gekac", "NEW", "EXCHgtImportTiled", "store 0, \"BIL\""},
    {"Dt1-Import/gekac", "NEW", "EXCHgtImportTiled", "store 0, \"DT1\""},
    {"Dt2-Import/gekac", "NEW", "EXCHgtImportTiled", "store 0, \"DT2\""},
    {"Dem-Parser------", "NIL", "EXCDemParser", "none"},
}};

namespace {

// The procedures, parallel to CMDTable by index. A function-local static is built on its first
// call, so a bind function run during start-up finds it ready whatever order the translation units
// initialise in. C++ also makes that first construction thread-safe. An empty slot is what makes
// CMDBound return nullptr, which the header describes as the not-implemented case.
std::array<CMDProcedure, CMDTableSize>& bound() {
  // Each slot starts as an empty std::function, which is what unbound means here.
  static std::array<CMDProcedure, CMDTableSize> procedures;
  // The same array is returned on every call, so references and pointers into it stay valid until
  // static destruction at exit.
  return procedures;
}

// Entries bound through CMDBindRewriting.
std::array<bool, CMDTableSize>& rewriting() {
  // The {} zero-initialises every mark to false, so an entry that was never bound counts as not
  // rewriting.
  static std::array<bool, CMDTableSize> marks{};
  // Indexed like bound(). bindAs, CMDUnbind and CMDUnbindAll each write both arrays together.
  return marks;
}

}  // namespace

// Builds the lookup key from a command name, counting code points, not bytes. "FIR-Filter" has 10
// characters, gets 6 dashes and becomes "FIR-Filter------". "Fouriertransformation" is cut after
// 16 to "Fouriertransform". "Speichern unter ..." is cut to "Speichern unter " with its trailing
// space kept. A name of 16 or more characters is never padded, so any dash inside such a key is
// the name's own.
std::string CMDKey(std::string_view CmdName) {
  // Holds encoded bytes, so its length can exceed the character count: Ö takes two bytes in UTF-8,
  // and "Öffnen----------" is 16 characters but 17 bytes.
  std::string key;
  // Byte position in CmdName. The loop relies on decodeUtf8 advancing i past each sequence it
  // reads.
  size_t i = 0;
  // Code points appended so far. It caps the key at 16, so bytes of CmdName beyond the 16th
  // character are never read, and it sets the padding.
  int chars = 0;
  // Invalid bytes become U+FFFD, so a key is always valid UTF-8 and never
  // equals a table key by accident.
  while (chars < 16 && i < CmdName.size()) {
    // Re-encoding instead of copying bytes means the 16-character cut never splits a multibyte
    // character: the key takes whole code points, or one U+FFFD per invalid byte.
    platform::appendUtf8(key, platform::decodeUtf8(CmdName, i));
    // Counted per code point, so "Öffnen" stops after 6 although it spans 7 bytes.
    ++chars;
  }
  // chars ends between 0 and 16, so the dash count never goes negative, and a name that reached 16
  // characters gets none.
  key.append(static_cast<size_t>(16 - chars), '-');
  // The result is always exactly 16 code points, the form that CMDFindKey and CMDBind compare
  // against.
  return key;
}

// A linear scan over all CMDTableSize rows, comparing bytes exactly, so case, spaces and dashes
// all count. It returns the first match. For "Nachbarnzähler--", which stands twice, the lower
// index comes back and the second row's index is never returned, so lookup follows table order.
int CMDFindKey(std::string_view key) {
  // The key is not normalised here. Pass a CMDKey result, since a raw name such as "FIR-Filter"
  // without its dashes finds nothing.
  for (size_t k = 0; k < CMDTableSize; ++k)
    if (CMDTable[k].Key == key) return static_cast<int>(k);
  // -1 can be passed straight to CMDBound (nullptr) and CMDRewritesAccu (false), which both
  // range-check it.
  return -1;
}

namespace {
// Shared body of CMDBind and CMDBindRewriting. It does not stop at the first match, so a key that
// stands twice gets the procedure in every row: CMDBind("Nachbarnzähler--", f) fills both slots
// and returns true. Each match overwrites the previous procedure and mark, so CMDBind after
// CMDBindRewriting on the same key clears the mark.
bool bindAs(std::string_view key, CMDProcedure proc, bool rewrites) {
  // Stays false when no row has the key. Then neither array is touched, and the caller learns of
  // it only from the return value.
  bool found = false;
  // CMDTableSize bounds the loop, so each call makes 312 comparisons and reaches every row of a
  // duplicated key, whatever the key.
  for (size_t k = 0; k < CMDTableSize; ++k) {
    // Exact byte comparison, as in CMDFindKey.
    if (CMDTable[k].Key != key) continue;
    // Copy-assigns rather than moving, so proc stays intact for a second row with the same key.
    bound()[k] = proc;
    // Written together with the procedure, so the mark describes the procedure now in the slot.
    rewriting()[k] = rewrites;
    // Only records the match; the loop continues to reach any further row with the same key.
    found = true;
  }
  // True as soon as any row matched; the number of matching rows is not reported.
  return found;
}
}  // namespace

// proc is taken by value and moved on, so a temporary lambda passed by the caller is not copied
// again here.
bool CMDBind(std::string_view key, CMDProcedure proc) { return bindAs(key, std::move(proc), false); }

// Same as CMDBind, but it marks the slots so that CMDRewritesAccu reports true for them. A later
// plain CMDBind or CMDUnbind of the key drops the mark again.
bool CMDBindRewriting(std::string_view key, CMDProcedure proc) { return bindAs(key, std::move(proc), true); }

// Clears procedure and mark in every row with the key, both rows for a duplicated key. An unknown
// key changes nothing and is not reported.
void CMDUnbind(std::string_view key) {
  // Same full scan as bindAs, so no row with the key is missed.
  for (size_t k = 0; k < CMDTableSize; ++k)
    if (CMDTable[k].Key == key) {
      // Assigning nullptr empties the std::function, so CMDBound returns nullptr for this entry
      // afterwards.
      bound()[k] = nullptr;
      // Cleared too, so an unbound entry never reports CMDRewritesAccu as true.
      rewriting()[k] = false;
    }
}

// Resets every entry to unbound and unmarked, the state the static arrays start in, so a bind
// sequence can be replayed from scratch.
void CMDUnbindAll() {
  // Each of the 312 slots is assigned nullptr and becomes an empty std::function.
  for (auto& p : bound()) p = nullptr;
  // fill(false) restores the {} initial value of rewriting().
  rewriting().fill(false);
}

// Range check first: && stops before indexing, so -1 from CMDFindKey, or any index at or above
// CMDTableSize, gives false instead of reading outside the array.
bool CMDRewritesAccu(int index) {
  // The casts to size_t happen only after index >= 0 is known, so a negative int is never turned
  // into a huge unsigned index.
  return index >= 0 && static_cast<size_t>(index) < CMDTableSize && rewriting()[static_cast<size_t>(index)];
}

// Returns a pointer into the static array, never a copy. The address stays fixed, but the
// procedure behind it changes if the key is later rebound or unbound, so a caller should not keep
// it across binds.
const CMDProcedure* CMDBound(int index) {
  // -1 and indexes at or above CMDTableSize give nullptr, the same answer as an unbound entry.
  if (index < 0 || static_cast<size_t>(index) >= CMDTableSize) return nullptr;
  // A reference, not a copy, so the returned address is the slot itself.
  const CMDProcedure& p = bound()[static_cast<size_t>(index)];
  // An empty std::function tests false, so a caller only has to check the pointer, never the
  // function's own emptiness.
  return p ? &p : nullptr;
}
