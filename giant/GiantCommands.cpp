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
}
