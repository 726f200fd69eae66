#include "matlib/commands/MatlibCommands.h"

#include "core/QMSQUEEZ.h"
#include "matlib/commands/QPSUBMAT.h"

void matlibBindCommands() {
  // "MatRead" and "MatDump" take the first integer and text parameters,
  // "MatWrite" only the text; the others neither.
  for (const char* key : {"MatAdd----------", "MatMul----------", "MatInvers-------", "MatFromRM-------",
                          "MatToRM---------"})
    CMDBind(key, [](CMDParams& p) { SUBMatCommand(p.CmdName, 0, ""); });
  CMDBind("MatRead---------", [](CMDParams& p) { SUBMatCommand(p.CmdName, p.IntPar1, p.StrPar1); });
  CMDBind("MatDump---------", [](CMDParams& p) { SUBMatCommand(p.CmdName, p.IntPar1, p.StrPar1); });
  CMDBind("MatWrite--------", [](CMDParams& p) { SUBMatCommand(p.CmdName, 0, p.StrPar1); });
}
