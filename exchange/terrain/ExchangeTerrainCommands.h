// The terrain exchange's entries in the command table.
#pragma once

// Binds "ArcAsciiGrid-Imp" and "ArcAsciiGrid-Exp" (the Arc ASCII grid import
// into and export from the accumulator), "Dem-Import------" (store 0) and
// "Dem-Parser------", the GridFloat pair "Flt-Import------"/"Flt-Export------"
// and the height files "Hgt-Einstellunge", "Hgt-Import------",
// "Bil-Import------", "Hgt-Export------", "Bil-Export------", the DTED cells
// "Dt1-Import------" and "Dt2-Import------" and the tiled imports
// "Hgt-Import/gekac", "Bil-Import/gekac", "Dt1-Import/gekac", "Dt2-Import/gekac". Called once at
// start-up, after terrainBindCommands().
void exchangeTerrainBindCommands();
