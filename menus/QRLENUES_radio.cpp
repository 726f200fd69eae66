// The "Radiometrie" bodies: the statistics window, clearing and filling,
// sign reversal and negative, the radiometric norms, the constant operators
// and the grey-value transformations, and the script-driven radiometry.
#include <limits>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus_internal.h"
#include "menus/QRLENUES.h"

namespace {

// Implements the radiometry menu items and installs the bodies of the QRLENUES menus into the menu
// table. Most items ask for values in a dialog that keeps them in QRLENUESMenu for the next call;
// a dialog that does not end with OK ends the item with nothing run. The item then runs a UNI
// squeeze command, with up to two values as its real arguments and an operator or name as its
// string. Further values go through CMDExtraPar1 and CMDExtraPar2, set just before the command.
constexpr double kAnyMin = std::numeric_limits<int32_t>::min();
// Bounds for fields that accept any value of the int32_t range, -2147483648 to 2147483647, held as
// doubles.
constexpr double kAnyMax = std::numeric_limits<int32_t>::max();

// r1, r2 and s1 fill the command's two real arguments and its first string; the four integer
// arguments are always 0.
void uni(const char* name, double r1 = 0, double r2 = 0, const char* s1 = "") {
  HFMenuSqueeze(name, "UNI", 0, 0, 0, 0, r1, r2, s1);
}

// A one-field dialog over a kept value; true after OK.
bool askOne(HFDialogValues& kept, const char* caption, const char* text, const char* label, double min, double max,
            double start) {
  // Only the first of the four fields is active; the other three are kNo.
  return HFMenuAskReal(caption, text, kept, {{label, min, max, start}, kNo, kNo, kNo}, true);
}

// A set hook receives the step, 1 for the exact and 5 for the coarse statistics. Without a hook,
// the status line shows the body's not-available text.
void statistics(HFMenuBody body, int32_t step) {
  if (QFSHOSTAShowHook) {
    QFSHOSTAShowHook(step);
    return;
  }
  HFSStatus(HFMenuNotAvailableText(body));
}

// The entered value becomes the first real argument and op the operator string, such as CLR, +, -
// or *.
void conOperator(HFDialogValues& kept, const char* caption, const char* label, double start, const char* op) {
  if (!askOne(kept, caption, "", label, kAnyMin, kAnyMax, start)) return;
  uni("ConOperator", kept.v[0], 0, op);
}

}  // namespace

void QRLMenuStatisticsExact() { statistics(HFMenuBody::QRLMenuStatisticsExact, 1); }
void QRLMenuStatisticsCoarse() { statistics(HFMenuBody::QRLMenuStatisticsCoarse, 5); }

// Clearing is CLR with 0; QRLMenuFillConstant sends the same CLR with the entered constant.
void QRLMenuClearImage() { uni("ConOperator", 0, 0, "CLR"); }
void QRLMenuInvert() { uni("Invertieren"); }
void QRLMenuNegative() { uni("Negativ"); }
void QRLMenuSquare() { uni("ConOperator", 0, 0, "QUA"); }
void QRLMenuSignedSquare() { uni("ConOperator", 0, 0, "SIGNED-QUA"); }
void QRLMenuSqrt() { uni("ConOperator", 0, 0, "SQR"); }
void QRLMenuSignedSqrt() { uni("ConOperator", 0, 0, "SIGNED-SQR"); }

void QRLMenuRadNormalise(int16_t& Index) {
  // Only indices 1 to 4 reach the command, passed as its first integer argument.
  if (Index < 1 || Index > 4) return;
  HFMenuSqueeze("RadNormieren", "UNI", Index);
}

void QRLMenuFillConstant() {
  conOperator(QRLENUESMenu.fillConstant, "Bild mit Konstanter füllen", "Konstante", 0, "CLR");
}

void QRLMenuContrast() {
  HFDialogValues& k = QRLENUESMenu.contrast;
  if (!askOne(k, "Kontraständerung", "<1 ... Bild wird flauer, 1 ... keine Änderung, >1 ... Bild wird kräftiger",
              "Kontrastfaktor", 0.01, 100, 1))
    return;
  uni("ConOperator", k.v[0], 0, "MUL");
}

void QRLMenuGamma() {
  HFDialogValues& k = QRLENUESMenu.gamma;
  if (!askOne(k, "Zweipunkt-Exponentialtransformation (»Gammakorrektur«)",
              "<1 ... Graubereich wird intensiver/Grauwerte werden größer, >1 ... Graubereich wird "
              "schwächer/Grauwerte werden kleiner",
              "Exponent", 0.1, 10, 1))
    return;
  uni("GrauwertExpo2", k.v[0]);
}

void QRLMenuExpo3() {
  HFDialogValues& k = QRLENUESMenu.expo3;
  if (!askOne(k, "Dreipunkt-Exponentialtransformation",
              "<1 ... Graubereich wird kontrastärmer, >1 ... Graubereich wird kontrastreicher", "Exponent", 0.5, 10,
              0.7))
    return;
  uni("GrauwertExpo3", k.v[0]);
}

void QRLMenuConstAdd() { conOperator(QRLENUESMenu.constAdd, "Konstantenaddition", "Summand", 0, "+"); }
void QRLMenuConstSub() { conOperator(QRLENUESMenu.constSub, "Konstantensubtraktion", "Minuend", 0, "-"); }
void QRLMenuConstMul() { conOperator(QRLENUESMenu.constMul, "Konstantenmultiplikation", "Faktor", 1, "*"); }

void QRLMenuConstDiv() {
  HFDialogValues& k = QRLENUESMenu.constDiv;
  if (!askOne(k, "Konstantendivision", "", "Divisor", kAnyMin, kAnyMax, 1)) return;
  // A zero divisor never reaches the command; the replacement is kept.
  if (k.v[0] == 0) k.v[0] = 0.0000001;
  uni("ConOperator", k.v[0], 0, "/");
}

void QRLMenuBrightness() {
  HFDialogValues& k = QRLENUESMenu.brightness;
  if (!askOne(k, "Helligkeitsänderung", ">0 ... Bild wird zarter, 0 ... keine Änderung, <0 ... Bild wird dunkler",
              "% des Graubereiches", -1000, 1000, 0))
    return;
  // The grey range comes from the header of store 0, not from the dialog.
  const FIXHeader& h = RMHeader[0];
  // Example: if fixCur yields 255 for RadWLev and 0 for RadBLev, 10 % gives an offset of 25.5 for
  // the + operator, and -1000 % gives -2550.
  const double offset = k.v[0] / 100 * (fixCur(h.RadWLev) - fixCur(h.RadBLev));
  uni("ConOperator", offset, 0, "+");
}

void QRLMenuReplaceGrey() {
  HFDialogValues& k = QRLENUESMenu.replaceGrey;
  if (!HFMenuAskReal("Grauwerte ersetzen", "", k,
                     {{"Unterster Quellgrauwert", kAnyMin, kAnyMax, 0},
                      {"Oberster Quellgrauwert", kAnyMin, kAnyMax, 0},
                      {"Zielgrauwert", kAnyMin, kAnyMax, -9999},
                      kNo},
                     true))
    return;
  // uni carries only two reals, so the target grey goes through CMDExtraPar1, while the source
  // range from lowest to highest travels as r1 and r2.
  CMDExtraPar1 = k.v[2];
  uni("Grauwertersetzung", k.v[0], k.v[1]);
}

void QRLMenuLinearGrey() {
  HFDialogValues& k = QRLENUESMenu.linearGrey;
  if (!HFMenuAskReal("Grauwerte linear transformieren", "", k,
                     {{"Grauwert 1 Ist", kAnyMin, kAnyMax, 0},
                      {"Grauwert 1 Soll", kAnyMin, kAnyMax, 0},
                      {"Grauwert 2 Ist", kAnyMin, kAnyMax, 255},
                      {"Grauwert 2 Soll", kAnyMin, kAnyMax, 255}},
                     true))
    return;
  // The first (actual, target) pair travels as r1 and r2, the second through the two extra
  // parameters. Example: the starting values 0→0 and 255→255 describe the identity.
  CMDExtraPar1 = k.v[2];
  CMDExtraPar2 = k.v[3];
  uni("Grauwerte linear transformieren", k.v[0], k.v[1]);
}

void QRLMenuClipGreyRange() {
  HFDialogValues& k = QRLENUESMenu.clipGreyRange;
  if (!HFMenuAskReal("Grauwertbereich beschneiden", "", k,
                     {{"Unterster Grauwert", kAnyMin, kAnyMax, 0},
                      {"Oberster Grauwert", kAnyMin, kAnyMax, 255},
                      {"0", 0, 0, 0},
                      {"0", 0, 0, 0}},
                     true))
    return;
  uni("Grauwertbereich beschneiden", k.v[0], k.v[1]);
}

void QRLMenuRtaRadiometry() {
  const std::string path =
      SUBDatOpenDialog("VA-Rerurezidprogramm mit Radiometrietransformationsformel", "rta-Datei|*.rta");
  // Any nonzero code after the dialog ends the item silently, whether from a cancel or an error.
  if (FIXErrCode != 0) return;
  HFMenuSqueeze("RTA-Radiometrietransformator", "UNI", 0, 0, 0, 0, 0, 0, path);
}

// ---- the table entries ---------------------------------------------------------------------------------
void QRLENUESInstall() {
  using B = HFMenuBody;
  // Each body goes into the indexed slot, which receives the menu index, or into the plain slot of
  // its table entry. A body left out here is not installed by this function.
  auto indexed = [](B b, void (*f)(int16_t&)) { HFMenuBodyOf(b).indexed = f; };
  auto plain = [](B b, void (*f)()) { HFMenuBodyOf(b).plain = f; };
  // These seven bodies take the item index as an int16_t reference; QRLMenuRadNormalise is the
  // only one of them defined in this file.
  indexed(B::QRLMenuImageManagement, QRLMenuImageManagement);
  indexed(B::QRLMenuSecondaryOperand, QRLMenuSecondaryOperand);
  indexed(B::QRLMenuTertiaryOperand, QRLMenuTertiaryOperand);
  indexed(B::QRLMenuColourNorm, QRLMenuColourNorm);
  indexed(B::QRLMenuMatrixSize, QRLMenuMatrixSize);
  indexed(B::QRLMenuPixelPlacement, QRLMenuPixelPlacement);
  indexed(B::QRLMenuRadNormalise, QRLMenuRadNormalise);
  // The arithmetic bodies come next, followed by the radiometry bodies, none of which takes an
  // index.
  plain(B::QRLMenuImageAdd, QRLMenuImageAdd);
  plain(B::QRLMenuImageSub, QRLMenuImageSub);
  plain(B::QRLMenuImageMul, QRLMenuImageMul);
  plain(B::QRLMenuImageDiv, QRLMenuImageDiv);
  plain(B::QRLMenuImageIntDiv, QRLMenuImageIntDiv);
  plain(B::QRLMenuImageMod, QRLMenuImageMod);
  plain(B::QRLMenuImageGeoAdd, QRLMenuImageGeoAdd);
  plain(B::QRLMenuImageArctanQ, QRLMenuImageArctanQ);
  plain(B::QRLMenuImageAnd, QRLMenuImageAnd);
  plain(B::QRLMenuImageOr, QRLMenuImageOr);
  plain(B::QRLMenuImageMax, QRLMenuImageMax);
  plain(B::QRLMenuImageMin, QRLMenuImageMin);
  plain(B::QRLMenuImageMeanAdd, QRLMenuImageMeanAdd);
  plain(B::QRLMenuAgad, QRLMenuAgad);
  plain(B::QRLMenuWeightedAdd, QRLMenuWeightedAdd);
  plain(B::QRLMenuCopyIn, QRLMenuCopyIn);
  plain(B::QRLMenuCutOutColour, QRLMenuCutOutColour);
  plain(B::QRLMenuCutOutBinary, QRLMenuCutOutBinary);
  plain(B::QRLMenuCutOutSmart, QRLMenuCutOutSmart);
  plain(B::QRLMenuUnderlay, QRLMenuUnderlay);
  // The statistics bodies are installed even when no hook is set; they then report at call time
  // that they are unavailable.
  plain(B::QRLMenuStatisticsExact, QRLMenuStatisticsExact);
  plain(B::QRLMenuStatisticsCoarse, QRLMenuStatisticsCoarse);
  plain(B::QRLMenuClearImage, QRLMenuClearImage);
  plain(B::QRLMenuInvert, QRLMenuInvert);
  plain(B::QRLMenuNegative, QRLMenuNegative);
  plain(B::QRLMenuSquare, QRLMenuSquare);
  plain(B::QRLMenuSignedSquare, QRLMenuSignedSquare);
  plain(B::QRLMenuSqrt, QRLMenuSqrt);
  plain(B::QRLMenuSignedSqrt, QRLMenuSignedSqrt);
  plain(B::QRLMenuFillConstant, QRLMenuFillConstant);
  plain(B::QRLMenuContrast, QRLMenuContrast);
  plain(B::QRLMenuGamma, QRLMenuGamma);
  plain(B::QRLMenuExpo3, QRLMenuExpo3);
  plain(B::QRLMenuConstAdd, QRLMenuConstAdd);
  plain(B::QRLMenuConstSub, QRLMenuConstSub);
  plain(B::QRLMenuConstMul, QRLMenuConstMul);
  plain(B::QRLMenuConstDiv, QRLMenuConstDiv);
  plain(B::QRLMenuBrightness, QRLMenuBrightness);
  plain(B::QRLMenuReplaceGrey, QRLMenuReplaceGrey);
  plain(B::QRLMenuLinearGrey, QRLMenuLinearGrey);
  plain(B::QRLMenuClipGreyRange, QRLMenuClipGreyRange);
  plain(B::QRLMenuRtaRadiometry, QRLMenuRtaRadiometry);
}
