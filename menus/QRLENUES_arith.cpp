// The "Arithmetik" bodies: the accumulator combined with the secondary
// operand (and, for AGAD, the tertiary operand), some with a four-field
// dialog whose values are kept for the next call.
#include <string>

#include "menus/HF_menus_internal.h"
#include "menus/QRLENUES.h"

namespace {

void bin(const char* name) { HFMenuSqueeze(name, "BIN"); }

// A whole-number dialog over the kept values (the dialog writes them back,
// also after a cancel); true after OK.
bool askLong(const std::string& caption, const std::string& text, QRLLongValues& kept,
             const HFDialogRow (&rows)[3]) {
  return HFMenuAskLong(caption, text, kept.initialized, kept.v, rows, true);
}

void cutOut(QRLLongValues& kept, const char* text, HFDialogRow second, HFDialogRow third, const char* name) {
  if (!askLong("Freistellen", text, kept, {{"Mittlere Breite in Pixeln", 0, 20, 2}, second, third})) return;
  HFMenuSqueeze(name, "BIN", kept.v[0], kept.v[1], kept.v[2]);
}

}  // namespace

void QRLMenuImageAdd() { bin("Add"); }
void QRLMenuImageSub() { bin("Sub"); }
void QRLMenuImageMul() { bin("Mul"); }
void QRLMenuImageDiv() { bin("Div"); }
void QRLMenuImageIntDiv() { bin("IntDiv"); }
void QRLMenuImageMod() { bin("Mod"); }
void QRLMenuImageGeoAdd() { bin("GeoAdd"); }
void QRLMenuImageArctanQ() { bin("ArctanQ"); }
void QRLMenuImageAnd() { bin("And"); }
void QRLMenuImageOr() { bin("Or"); }
void QRLMenuImageMax() { bin("Max"); }
void QRLMenuImageMin() { bin("Min"); }
void QRLMenuImageMeanAdd() { bin("MAdd"); }
void QRLMenuAgad() { HFMenuSqueeze("AGAD", "TRI"); }

void QRLMenuWeightedAdd() {
  HFDialogValues& s = QRLENUESMenu.weightedAdd;
  // The sum of the weights is the user's affair.
  if (!HFMenuAskReal("Gewichtete Addition", "Wichtungsfaktoren, Summe sollte 100 % sein ...", s,
                     {{"Gewicht #1 in Prozent", 0, 100, 75}, {"Gewicht #2 in Prozent", 0, 100, 25}, kNo, kNo}, true))
    return;
  HFMenuSqueeze("AriGAdd2", "BIN", 0, 0, 0, 0, s.v[0] / 100, s.v[1] / 100);
}

void QRLMenuCopyIn() {
  QRLLongValues& k = QRLENUESMenu.copyIn;
  if (!askLong("Einkopieren", "Kraft von völliger Transparenz bis zu völliger Deckung ...", k,
               {{"Kraft in % (100=völlig opak)", 0, 100, 50}, kNo, kNo}))
    return;
  HFMenuSqueeze("Einkopieren", "BIN", k.v[0]);
}

void QRLMenuCutOutColour() {
  cutOut(QRLENUESMenu.cutOutColour, "Breite, Kraft und Härte des Freistellungssaumes ...",
         {"Kraft in % (100=volle Kraft)", 0, 100, 50}, {"Härte in % (100=Strich)", 0, 100, 50}, "Freistellen/Farbe");
}

void QRLMenuCutOutBinary() {
  cutOut(QRLENUESMenu.cutOutBinary, "Breite, Kraft und Härte des Freistellungssaumes ...",
         {"Kraft in % (100=volle Kraft)", 0, 100, 50}, {"Härte in % (100=Strich)", 0, 100, 50},
         "Freistellen/Schwarz-weiß");
}

void QRLMenuCutOutSmart() {
  cutOut(QRLENUESMenu.cutOutSmart, "Breite, Differenz und Härte des Freistellungssaumes ...",
         {"Grauwertdifferenz in % ", 0, 100, 50}, {"Härte in % (100=Strich)", 25, 100, 50}, "Freistellen/Pro");
}

void QRLMenuUnderlay() {
  QRLLongValues& k = QRLENUESMenu.underlay;
  // The kept 50 lies above the field's range: the dialog first offers 25.
  if (!askLong("Unterlegen", "»Ertrunkene« Vordergrundgrauwerte »auflegen« mit ...", k,
               {{"Prozent (0=nein 25=1/4)", 0, 25, 50}, kNo, kNo}))
    return;
  HFMenuSqueeze("Unterlegen", "BIN", k.v[0]);
}
