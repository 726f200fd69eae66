#include "giant/GiantCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "giant/QPSUBTIL.h"

void giantBindCommands() {
  CMDBind("Riesenbild kache", [](CMDParams& p) { SUBTilTile(p.StrPar1, p.IntPar1, p.IntPar2); });
  CMDBind("Riesenbild aufba", [](CMDParams& p) { SUBTilBuild(p.StrPar1, p.IntPar1, p.IntPar2); });
  CMDBind("Riesenbild bands", [](CMDParams& p) { SUBTilBandSeparate(p.StrPar1); });
  CMDBind("Riesenbild bandk", [](CMDParams& p) { SUBTilBandCombine(p.StrPar1); });
  CMDBind("Riesenbild bytef", [](CMDParams& p) { SUBTilByteSlice(p.StrPar1); });
  CMDBind("Riesenbild bytes", [](CMDParams& p) { SUBTilByteSynth(p.StrPar1); });
  CMDBind("Riesenbild verkl", [](CMDParams& p) {
    SUBTilReduce(RMMat[31], 31, p.StrPar1, p.StrPar2, p.IntPar1, p.IntPar2, false);
  });
  CMDBind("Riesenbild anzei", [](CMDParams& p) {
    SUBTilReduce(RMMat[0], 0, p.StrPar1, p.StrPar2, p.IntPar1, p.IntPar2, true);
  });
  CMDBind("Riesenbild obser", [](CMDParams& p) { SUBTilObserve(RMMat[0], 0, 0, p.StrPar1, true); });
  CMDBind("SOP aus Akku obs", [](CMDParams&) { SUBTilObserve(RMMat[8], 8, 0, "", false); });
  CMDBind("TOP aus Akku obs", [](CMDParams&) { SUBTilObserve(RMMat[9], 9, 0, "", false); });
  CMDBind("Riesenbild kompr", [](CMDParams& p) { SUBTilCompromise(RMMat[0], 0, 0, p.StrPar1, true); });
  CMDBind("Akku mit SOP kom", [](CMDParams&) { SUBTilCompromise(RMMat[8], 8, 0, "", false); });
  CMDBind("Akku mit TOP kom", [](CMDParams&) { SUBTilCompromise(RMMat[9], 9, 0, "", false); });
}
