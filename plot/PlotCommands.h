// The plot library's start-up: registers its steps of the global
// initialisation ("PLTInit", "SUBSvgColorToRgb", "PLTPenBrushState"). The
// program's start-up calls it in subsystem order, before the global
// initialisation runs. Binds the grid commands "Netz plotten----" and
// "Netzgenerierung-" and the SVG interpreter "SVGInterpreter--".
#pragma once

void plotBindCommands();

// The two steps, callable on their own (tests, re-initialisation).
// PLTInit, then the point registers at (0, 0), PLTIsInit and the control-point
// display 0.
void PLTStartupInit();
// Bands 1..4 of the skeleton colour from "royalblue".
void SVGSkeletonColourInit();
// Both register-cross tables closed (one element each).
void PLTPenBrushState();
