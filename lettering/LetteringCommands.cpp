// The lettering's start-up steps.
#include "lettering/LetteringCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "lettering/QPSUBHLZ.h"
#include "lettering/QPSUBRAF.h"
#include "lettering/QPSUBRAF_set.h"

// Each start-up step is registered under a name. Each command name is 16 characters, padded with
// "-", and is bound to a handler that takes its values from CMDParams.
void letteringBindCommands() {
  DINIRegisterStep("RAFGlyphRows", &RAFInitGlyphRows);
  DINIRegisterStep("HLZPosHeader", &HLZInitPosSet);
  // Sets the text p.StrPar1 into store 18, using the current font, size, spacing, grey value, test
  // position, rotation and bend.
  CMDBind("RAFTest---------", [](CMDParams& p) {
    SUBRafSet(RMMat[18], 18, p.StrPar1, RAFTestPosition, FontName, FontSize, FontSpacing, HFontValue, RAFTestRotation,
              RAFTestBend, -1);
  });
  // Positions in store 0. The four equidistances CMDExtraPar1..4 are corrected in place, and the
  // two zeros keep the stores shown and the failure box allowed.
  CMDBind("HLZ-Positioniere", [](CMDParams& p) {
    SUBHlzPosition(RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4, CMDExtraPar1, CMDExtraPar2, CMDExtraPar3,
                   CMDExtraPar4, 0, 0);
  });
  // p.IntPar1 is the kappa strength, passed by reference. Quiet 0 lets the box appear.
  CMDBind("HLZ-Setzen------", [](CMDParams& p) { SUBHlzSet(RMMat[0], 0, p.IntPar1, 0); });
  CMDBind("HLZ-Posit-Testen", [](CMDParams&) { SUBHlzTestSet(RMMat[0], 0); });
  CMDBind("HLZ-Posit-Sicher", [](CMDParams&) { SUBHlzPosSave(); });
  CMDBind("HLZ-Posit-Laden-", [](CMDParams&) { SUBHlzPosLoad(); });
  CMDBind("HLZ-Posit-Anzeig", [](CMDParams&) { SUBHlzPosShow(); });
  CMDBind("HLZ-Posit-Editie", [](CMDParams&) { SUBHlzPosEdit(); });
  CMDBind("HLZ-Posit-Lösche", [](CMDParams&) { SUBHlzPosDelete(); });
  CMDBind("HLZ-Posit-Hilfe-", [](CMDParams&) { SUBHlzHelp(); });
}
