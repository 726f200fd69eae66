// The lettering's start-up steps.
#include "lettering/LetteringCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "lettering/QPSUBRAF.h"
#include "lettering/QPSUBRAF_set.h"

void letteringBindCommands() {
  DINIRegisterStep("RAFGlyphRows", &RAFInitGlyphRows);
  CMDBind("RAFTest---------", [](CMDParams& p) {
    SUBRafSet(RMMat[18], 18, p.StrPar1, RAFTestPosition, FontName, FontSize, FontSpacing, HFontValue, RAFTestRotation,
              RAFTestBend, -1);
  });
}
