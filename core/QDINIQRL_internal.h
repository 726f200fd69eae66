// The settings steps of the global initialisation, shared between its units.
#pragma once

// Step 17: the thirteen options, then their clamps.
void diniReadOptions();
// Step 18: sections "HConf" and "HFont".
void diniReadLettering();
// Step 19: sections "HgtBilSize", "PIF", "Globus" (not clamped) and "Files",
// with the recent-file menu captions.
void diniReadTilesGlobeFiles();
// Step 22: the globe parameters into their ranges, in their fixed order.
void diniClampGlobe();
