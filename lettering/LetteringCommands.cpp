// The lettering's start-up steps.
#include "lettering/LetteringCommands.h"

#include "core/QDINIQRL.h"
#include "lettering/QPSUBRAF.h"

void letteringBindCommands() { DINIRegisterStep("RAFGlyphRows", &RAFInitGlyphRows); }
