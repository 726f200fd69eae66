// QPPICSHO: the display of a store in the main window's picture box and the
// image information beside it. The arithmetic lives in QPPICSHO_layout.h;
// this unit drives the widgets with it.
#pragma once
#include <cstdint>

#include "fixlib/ImageMatrix.h"
#include "ui/QPPICSHO_layout.h"

class HF;

// The layout of the last render that reached the sampler.
inline PICLayout PICLastLayout;

// Makes Picture1 visible and renders store 0..31 (another number does nothing
// more). Traps run-time faults (unless in test generation): FIXErrCode 86
// with the fault kept.
void PICShoStore(HF& hf, int32_t store, bool quiet = false);
// Renders pixels (the array of store `store`) into Picture1: zoom fit, bars,
// recentring, the display mapping and the sampling into the persistent
// bitmap. With quiet, Text1, the progress bar and the zoom-limit message are
// left alone. Faults go to the error report "Fehler bei Bild anzeigen".
void PICShoRender(HF& hf, const ImageMatrix& pixels, int32_t store, bool quiet = false);
// Fills the image information fields for store 0..31; a number outside is
// the run-time fault 9 for the caller's trap.
void PICShoImageInfo(HF& hf, int32_t store);

// Number texts of the image information (locale decimal separator, no
// grouping): at least `minDecimals`, at most `maxDecimals` decimals.
std::string PICFormatDecimals(double v, int minDecimals, int maxDecimals);
// The map resolution field's text: Dx and Dy in dots per centimetre with one
// or two decimals, two blanks between; a value of more than 10 characters
// shows in exponent form.
std::string PICMapResolutionText(double Dx, double Dy);
