// QPSUBBIL: commands on the accumulator's image as a whole: black and white
// level, storage data type (with the reduction of the values to it), undo,
// the dump window read-only or for editing, and the resolution through the
// scale or the corner coordinates.
//
// The dispatcher runs them for store 0 under their command keys (bound by
// coreCommandsBindCommands, core/CoreCommands.h). They have no trap of their
// own: a fault (a store number outside 0..31, a value beyond the fixed-point
// range of the header) passes to the dispatcher. This unit sits above the
// engines (library quorel_core_commands), as the data-type command calls the
// raster operations' value-range reduction.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// What the dump window offers: -1 editing of pixel values (Dump/Edit), 0 display
// only (Dump). The dump window reads it when it loads and in its handlers.
inline int16_t DMPEditMode = 0;
// The dump window's centre pixel (column, row; 1 = left column, bottom row)
// and band (1-based). They outlive the window, so the next opening returns to
// the last place; the drawing palette's dump and edit tools set the centre.
inline int32_t DMPCentreX = 0;
inline int32_t DMPCentreY = 0;
inline int32_t DMPBand = 0;
// How the dump window's last "Alles Undo" ended: "OK", "ABORT", "OVER" or "".
inline std::string DMPUndoOutcome;

// RadBLev := black, RadWLev := white, each first held to -1e12..1e12 and
// rounded to four decimals. No status text.
void SUBBilSetBlackWhite(ImageMatrix& mat, int32_t store, double black, double white);

// The first three characters of typeName (any case) choose the type: ImgDTyp
// becomes its full name ("BYT" -> "BYTE", "OCT" -> "OCTABYTE"; "BIT" is none);
// then DIPBasReduceRange brings the values into that type (also when nothing
// matched: then into the type the header already had) and the status line
// shows the type's confirmation text ("" when nothing matched), repainted.
void SUBBilSetDatatype(ImageMatrix& mat, int32_t store, const std::string& typeName);

// With a valid undo copy (GLBUndoValid -1): store 4 back into the accumulator,
// "Letzte Operation wurde rückgängig gemacht." (a failed move back keeps its
// code 57 and text). Without: a message box, "Rückgängig fehlgeschlagen.",
// FIXErrCode 91.
void SUBBilUndo();

// DMPEditMode := 0 (Dump) or -1 (Dump/Edit), then the dump window is shown
// without waiting (created on first use, brought to the front when open).
void SUBBilShowDump();
void SUBBilShowDumpEdit();

// New map resolution r1 (x), r2 (y) in pixels per centimetre. mode 1 changes
// the scale numbers; 2 the north-east corner; 3 the same from a south-west
// corner at 0, 0; 4 (and every mode above) as 3, then centres the image on the
// origin. A mode of 0 or below changes nothing. A resolution of 0 is refused
// with code 94 (it would divide by zero); magnitudes below 1e-18 count as
// 1e-18. The new header is computed on a copy and stored only when every field
// fits the fixed-point range, so a fault never leaves it half changed.
void SUBBilSetResolution(ImageMatrix& mat, int32_t store, double r1, double r2, int32_t mode);
