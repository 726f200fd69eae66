// QPSUBNET: grids drawn into image stores through the plot library.
//
// The simple grid: straight lines at whole multiples of two spacings of the
// store's geo coordinates, over its georeferenced extent and a little beyond,
// first the vertical and then the horizontal lines. The map grid: two
// families of parallel lines turned to any direction and clipped to a window,
// described by a net parameter file (a matrix text file of at least 16 rows of
// 5 columns); modes 1 and 2 tie the drawing plane to a second system through
// two points known in both.
#pragma once
#include <cstdint>
#include <string>

#include "core/QRLLIB.h"
#include "fixlib/ImageMatrix.h"
#include "matlib/MATLIB.h"

// The value vector of the simple grid: elements 0..32, element 0 is 0 and the
// others hold the grey value.
void SUBNetPlot(ImageMatrix& pixels, int32_t store, int32_t& penSize, double& xSpacing, double& ySpacing,
                double& grey);
// Draws the simple grid with the pen size and the values z (one per band).
// The spacings are made absolute and at least 0.000001, in the caller's
// variables. Leaves COORDMODE 1 and PENSIZE the grid's pen; an operator abort
// ends it with FIXErrCode 90 and "Netzlinien zeichnen: Abgebrochen.".
void SUBNetDrawLines(ImageMatrix& pixels, int32_t store, int32_t& penSize, double& xSpacing, double& ySpacing,
                     const QRLList<float>& z);

// Draws the map grid of the net parameter file `path` into the accumulator.
// FIXErrCode: 0 drawn, 20 a file that is missing or not at least 16 x 5, 90
// an operator abort after a line. Indices beyond 32 bits (fault 6) and
// coinciding points of a tie (fault 11, before any line) go to the caller's trap.
void SUBNetGenerate(std::string& path);

// The two-point similarity solver of the control-point library (forward and
// inverse parameters a, b, c, d in rows 1..4 of column 1), which lies above
// the plot library: its bind function sets the hook. Unset, modes 1 and 2
// are the fault 5.
using NETHelmertFn = void (*)(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet);
inline NETHelmertFn SUBNetHelmertHook = nullptr;
