// The terrain presentation's entries in the command table.
#pragma once

// Binds the relief shadings ("Böschungsschumme", "Schräglichtschum",
// "Bergplatte------", "Kombinations-Sch", "Farb-Schräglicht",
// "Farb-Kombination", "Lambert-Beleucht", "Lambert-Farbbele": store 4 into
// store 0 with the reals and CMDExtraPar1..4 of each command), the
// morphometry ("Hangneigung-----" ... "Wechsellinien---", store 4 into
// store 0) and the channel commands ("Farbe trennen---" on the accumulator, "Farbe RGB-verbin", "Farbe CMYK-verbi", "Farbe XY-verbind",
// "Farbe Mehrkanals" into it). Called once at start-up, after the raster
// operations' bind functions.
void terrainBindCommands();
