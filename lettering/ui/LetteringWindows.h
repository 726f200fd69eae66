// The lettering windows' start-up: the contour menu's two bodies show the
// raster-font dialog and the contour-number configuration modeless, and the
// main window's close unloads them by name. The program calls it once, after
// the command bindings.
#pragma once

void letteringWindowsSetUp();
