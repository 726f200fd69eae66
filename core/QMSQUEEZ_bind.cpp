// The commands whose procedures live in core: the file commands on the
// stores, the store copy and the options window's target-geometry choice.
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"

namespace {

// "number n, title": the store number and the dialog title as constants of the call.
void bindOpen(const char* key, int32_t store, const char* title) {
  // Binds a key that opens a file into one fixed store. Store and title are captured by value, and
  // title is a string literal that outlives the lambda. The command's parameters are ignored.
  CMDBind(key, [store, title](CMDParams&) {
    // Captures are const in this non-mutable lambda, so n gives the callee an ordinary variable,
    // fresh on each run.
    int32_t n = store;
    SUBDatOpenFix(n, title);
  });
}
// Same pattern, calling SUBDatSave.
void bindSave(const char* key, int32_t store, const char* title) {
  CMDBind(key, [store, title](CMDParams&) {
    int32_t n = store;
    SUBDatSave(n, title);
  });
}
// Same pattern, calling SUBDatSaveAs.
void bindSaveAs(const char* key, int32_t store, const char* title) {
  CMDBind(key, [store, title](CMDParams&) {
    int32_t n = store;
    SUBDatSaveAs(n, title);
  });
}

}  // namespace

// Keys must match the table byte for byte, dashes included. CMDBind's result is ignored, so a
// misspelt key leaves its entry unbound.
void coreBindCommands() {
  CMDBind("Neues Bild------", [](CMDParams& p) {
    int32_t n = 0;
    // Targets store 0. CMDExtraPar1 and CMDExtraPar2 are read when the command runs, so the caller
    // sets them before Squeeze.
    SUBDatNewImage(RMMat[0], n, p.IntPar1, p.IntPar2, p.IntPar3, CMDExtraPar1, CMDExtraPar2, p.RealPar1, p.RealPar2,
                   p.StrPar1, p.StrPar2, p.IntPar4);
  });
  bindOpen("Öffnen----------", 0, "Fixbild öffnen und in Akkumulator einlesen");
  CMDBind("Öffnen (Dateinam", [](CMDParams& p) {
    int32_t n = 0;
    // StrPar1 "a.fix" gives the title "Fixbild a.fix öffnen und in Akkumulator einlesen" and is
    // passed again as the file name.
    SUBDatOpenFixNamed(n, "Fixbild " + p.StrPar1 + " öffnen und in Akkumulator einlesen", p.StrPar1);
  });
  bindSave("Speichern-------", 0, "Akkumulator speichern");
  CMDBind("Kopf speichern--", [](CMDParams&) {
    int32_t n = 0;
    SUBDatSaveHeader(n, "Bildkopf des Akkumulators speichern");
  });
  bindSaveAs("Speichern unter ", 0, "Akkumulator speichern unter ...");
  bindOpen("SOP Öffnen------", 8, "Fixbild öffnen und in Zweitoperandenregister einlesen");
  bindSave("SOP Speichern---", 8, "Zweitoperandenregister speichern");
  bindSaveAs("SOP Speichern un", 8, "Zweitoperandenregister speichern unter ...");
  bindOpen("TOP Öffnen------", 9, "Fixbild öffnen und in Drittoperandenregister einlesen");
  bindSave("TOP Speichern---", 9, "Drittoperandenregister speichern");
  bindSaveAs("TOP Speichern un", 9, "Drittoperandenregister speichern unter ...");
  CMDBind("Schliessen------", [](CMDParams&) { SUBDatClose(); });
  CMDBind("Löschen---------", [](CMDParams&) { SUBDatDeleteFile(); });
  CMDBind("Text-Datei bearb", [](CMDParams&) { SUBDatEditTextFile(); });
  CMDBind("Beenden---------", [](CMDParams&) { SUBDatExit(); });

  CMDBind("RegisterKopie---", [](CMDParams& p) { DIPBasCopyStore(p.IntPar1, p.IntPar2); });
  CMDBind("SetOptGeoTarMod-", [](CMDParams& p) { HFS().SUBOptSetGeoTarMod(p.IntPar1); });
}
