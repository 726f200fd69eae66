/*
 * Registers the core image-level commands in the command table under fixed 16-character keys. The
 * store-taking procedures get store 0's matrix and the command's numeric or string parameters,
 * while undo, the dump windows and the Fix parser take none.
 */
#include "core/commands/CoreCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/commands/QPSUBBIL.h"
#include "fixlib/report/QPEXCFIX.h"

void coreCommandsBindCommands() {
  // RealPar1 is the black level and RealPar2 the white level.
  CMDBind("SWPegelSetzen---", [](CMDParams& p) { SUBBilSetBlackWhite(RMMat[0], 0, p.RealPar1, p.RealPar2); });
  CMDBind("SetDatatype-----", [](CMDParams& p) { SUBBilSetDatatype(RMMat[0], 0, p.StrPar1); });
  CMDBind("Rückgängig------", [](CMDParams&) { SUBBilUndo(); });
  CMDBind("Dump------------", [](CMDParams&) { SUBBilShowDump(); });
  CMDBind("Dump/Edit-------", [](CMDParams&) { SUBBilShowDumpEdit(); });
  // Both resolutions are the one value the caller passes.
  CMDBind("Bildauflösung um",
          [](CMDParams& p) { SUBBilSetResolution(RMMat[0], 0, p.RealPar1, p.RealPar1, p.IntPar1); });
  CMDBind("Fix-Parser------", [](CMDParams&) { EXCFixParser(); });
}
