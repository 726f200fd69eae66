// QPEXCAGR: Arc ASCII grids (.agr) into and out of the accumulator.
//
// The file: the header lines "ncols" and "nrows", then "xllcorner" or
// "xllcenter", "yllcorner" or "yllcenter", "cellsize" and "NODATA_value" in
// any order, any of them missing (the export writes all six); the first line
// that begins like a number begins the values, row by row from the north,
// each row from the west, separated by blanks or tabs; line breaks carry no
// meaning for the grid.
//
// Both commands ask for their file themselves, report in the main window's
// status line and progress bar and leave their outcome in FIXErrCode. In the
// run generation a run-time fault ends them with 86 (number and description
// kept); in the test generation it passes to the caller.
#pragma once

// "ArcAsciiGrid-Import": open dialog "Quellbild für Arc Ascii Grid-Import".
// Store 0 becomes a one-band FIXPOINT image of the grid with a metric frame
// (cell centres, scale 10000) and grey levels fitted to the heights found.
// FIXErrCode: 0; 91 cancelled; 151 line 1 or 2 without its keyword or value
// (store untouched); 86 a fault (store untouched when it came before the
// values: unreadable file, a count that is no number, a file that ends
// within six lines, an image beyond memory, or a grid of more than 4194304
// cells that the file is too short to fill); 90 operator abort.
void EXCAgrImport();

// "ArcAsciiGrid-Export": save dialog "Zielbild für Arc Ascii Grid-Export".
// Writes band 1 of store 0 with CR LF line ends and the decimal point, 20
// values to a line; empty (-9999) and non-finite pixels as -9999. The file is
// built beside the target and renamed over it only when complete, so a fault
// (86) or an abort (90) leaves an older file whole.
void EXCAgrExport();

// The level rule shared by the metric grid imports: v limited to +-1E12 in
// single precision, then the whole number nearest to v + 0.5 * sgn(v) *
// outward (ties to even); outward -1 for the white level (the lowest value),
// +1 for the black level (the highest).
double EXCAgrLevel(float v, double outward);
