// The raster operations' entries in the command table.
#pragma once

// Binds the raster procedures to their command keys ("FIR-Filter",
// "FIR-Filter, kask…", "FIR-Filter, lück…", "Gradientenfilter",
// "Aussenrandergänz…", "Innenrandergänzu…", the rank filter "Rangordnungsfilt",
// the dust, anti-aliasing and count filters, "Fadenerosion" and "Fadenfilter")
// and sets the dispatcher's margin
// fill before GEO commands to SUBResOuterBorder. Called once at start-up.
void rasterBindCommands();
