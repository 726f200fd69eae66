/*
 * Registers the giant-image commands with the command dispatcher. Each CMDBind key is a
 * 16-character name whose lambda maps the command's string, integer and real parameters onto one
 * SUBTil routine, some of them with a fixed matrix store and flag. SUBTilRaiseFileLimit runs once
 * before any binding.
 */
#include "giant/GiantCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "giant/QPSUBTIL.h"

#include <string>

void giantBindCommands() {
  SUBTilRaiseFileLimit();
  CMDBind("Riesenbild kache", [](CMDParams& p) { SUBTilTile(p.StrPar1, p.IntPar1, p.IntPar2); });
  CMDBind("Riesenbild aufba", [](CMDParams& p) { SUBTilBuild(p.StrPar1, p.IntPar1, p.IntPar2); });
  CMDBind("Riesenbild bands", [](CMDParams& p) { SUBTilBandSeparate(p.StrPar1); });
  CMDBind("Riesenbild bandk", [](CMDParams& p) { SUBTilBandCombine(p.StrPar1); });
  CMDBind("Riesenbild bytef", [](CMDParams& p) { SUBTilByteSlice(p.StrPar1); });
  CMDBind("Riesenbild bytes", [](CMDParams& p) { SUBTilByteSynth(p.StrPar1); });
  CMDBind("Riesenbild verkl", [](CMDParams& p) {
    // Reduces into store 31 with the flag false, while the display variant below uses store 0 and
    // true.
    SUBTilReduce(RMMat[31], 31, p.StrPar1, p.StrPar2, p.IntPar1, p.IntPar2, false);
  });
  CMDBind("Riesenbild anzei", [](CMDParams& p) {
    SUBTilReduce(RMMat[0], 0, p.StrPar1, p.StrPar2, p.IntPar1, p.IntPar2, true);
  });
  CMDBind("Riesenbild obser", [](CMDParams& p) { SUBTilObserve(RMMat[0], 0, 0, p.StrPar1, true); });
  // These variants work on store 8 or 9 with an empty name and the flag false, unlike the
  // file-based command on store 0.
  CMDBind("SOP aus Akku obs", [](CMDParams&) { SUBTilObserve(RMMat[8], 8, 0, "", false); });
  CMDBind("TOP aus Akku obs", [](CMDParams&) { SUBTilObserve(RMMat[9], 9, 0, "", false); });
  CMDBind("Riesenbild kompr", [](CMDParams& p) { SUBTilCompromise(RMMat[0], 0, 0, p.StrPar1, true); });
  CMDBind("Akku mit SOP kom", [](CMDParams&) { SUBTilCompromise(RMMat[8], 8, 0, "", false); });
  CMDBind("Akku mit TOP kom", [](CMDParams&) { SUBTilCompromise(RMMat[9], 9, 0, "", false); });
  CMDBind("Riesenbild vergr", [](CMDParams& p) { SUBTilEnlarge(p.StrPar1, p.StrPar2, p.IntPar1); });
  CMDBind("Riesenbild konve", [](CMDParams& p) {
    // Besides the command's own parameters, it takes the shared CMDExtraPar1 and CMDExtraStr1.
    SUBTilConvert(p.StrPar1, p.StrPar2, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraStr1);
  });
  CMDBind("Riesenbildgröße ", [](CMDParams& p) {
    SUBTilResize(p.StrPar1, p.StrPar2, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4);
  });
  CMDBind("Riesenbild/Ausse", [](CMDParams& p) {
    SUBTilAddBorder(p.StrPar1, p.StrPar2, p.IntPar1, p.IntPar2, p.RealPar1);
  });
  CMDBind("Riesenbild kac/O", [](CMDParams& p) {
    SUBTilTileOverlap(p.StrPar1, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4);
  });
  CMDBind("Riesenbild auf/O", [](CMDParams& p) {
    SUBTilBuildOverlap(p.StrPar1, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4);
  });
  CMDBind("Riesenbild sekto", [](CMDParams& p) { SUBTilSector(p.StrPar1, p.IntPar1, p.IntPar2, p.IntPar3); });
  // Passes IntPar2 and IntPar3, and not IntPar1.
  CMDBind("Riesenbild desek", [](CMDParams& p) { SUBTilDesector(p.StrPar1, p.IntPar2, p.IntPar3); });
  for (const char* op : {"Add", "Sub", "Mul", "Div", "And", "Or", "Max", "Min", "MAdd"}) {
    std::string key = std::string("Riesenbild/") + op;
    // Pads each key with '-' to 16 characters: "Riesenbild/Add" (14) becomes "Riesenbild/Add--",
    // and "Riesenbild/MAdd" gets one dash.
    key.append(16 - key.size(), '-');
    // op points to a string literal, so the captured pointer stays valid for every later call.
    CMDBind(key, [op](CMDParams& p) { SUBTilLink(p.StrPar1, p.StrPar2, CMDExtraStr1, op); });
  }
}
