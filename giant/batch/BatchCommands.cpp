/*
 * Binds the Topojob key: the dispatcher hands its two strings and mode to SUBBatTopojob.
 */
#include "giant/batch/BatchCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "giant/batch/QPSUBBAT.h"

void giantBatchBindCommands() {
  CMDBind("Topojob starten-", [](CMDParams& p) {
    SUBBatTopojob(RMMat[4], 4, RMMat[0], 0, p.StrPar1, p.StrPar2, p.IntPar1);
  });
}
