// The terrain exchange's entries in the command table.
#pragma once

// Binds "ArcAsciiGrid-Imp" and "ArcAsciiGrid-Exp" (the Arc ASCII grid import
// into and export from the accumulator), "Dem-Import------" (store 0) and
// "Dem-Parser------". Called once at start-up, after terrainBindCommands().
void exchangeTerrainBindCommands();
