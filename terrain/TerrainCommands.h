// The terrain presentation's entries in the command table.
#pragma once

// Binds the relief shadings ("Böschungsschumme", "Schräglichtschum",
// "Bergplatte------", "Kombinations-Sch", "Farb-Schräglicht",
// "Farb-Kombination", "Lambert-Beleucht", "Lambert-Farbbele": store 4 into
// store 0 with the reals and CMDExtraPar1..4 of each command), the contour
// commands, the morphometry ("Hangneigung-----" ... "Wechsellinien---", store
// 4 into store 0), the channel commands ("Farbe trennen---" on the
// accumulator, "Farbe RGB-verbin", "Farbe CMYK-verbi", "Farbe XY-verbind",
// "Farbe Mehrkanals" into it), the hypsometric tints ("Höhenschichten--",
// "Höhenschichten (": the scale file in string 1) and the aerial perspective
// ("AirPrepareA-----", "AirPrepareF-----", "AirFree---------"; the transforms
// "AirContrastLog--", "AirContrastLin--", "AirLuminance----", "AirColor--------"
// with h1, h2 in the reals, their other values in CMDExtraPar1..4 and the
// counter-colour flag of "AirColor" in integer 1) and the terrain models
// from contours ("Norm2DHMKon", "Norm2DHMLin", "Norm2DHMKub": store 4 into
// store 0, radius, rays or lines and mode in integers 1 to 3). Called once at start-up, after the raster
// operations' bind functions.
void terrainBindCommands();
