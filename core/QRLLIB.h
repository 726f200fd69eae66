// QRLLIB: number texts and lists, blank collapsing, header keywords, the
// one-line escape form of texts, and small list functions.
//
// Texts are UTF-8; "characters" are code points. Character code 128 means the
// euro sign and 160 the no-break space (as in code page 1252).
//
// Lists: the program's arrays carry their own lower bound. QRLList<T> is such
// an array: element i lives at v[i - lbound]; operator() refuses an index
// outside the bounds with the run-time fault 9 ("Index außerhalb des gültigen
// Bereichs"). Number lists are indexed from 1 unless a function says otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "matlib/QRLLIB_numbers.h"
#include "platform/fault.h"

class ImageMatrix;

template <class T>
struct QRLList {
  int32_t lbound = 1;
  std::vector<T> v;

  QRLList() = default;
  QRLList(int32_t lo, int32_t hi, T fill = T{}) { redim(lo, hi, fill); }

  int32_t ubound() const { return lbound + static_cast<int32_t>(v.size()) - 1; }
  bool has(int64_t i) const { return i >= lbound && i <= ubound(); }
  // New bounds lo..hi, every element `fill`; hi < lo is the fault 9.
  void redim(int32_t lo, int32_t hi, T fill = T{}) {
    if (hi < lo) platform::raiseFault(platform::kFaultSubscript);
    lbound = lo;
    v.assign(static_cast<size_t>(static_cast<int64_t>(hi) - lo + 1), fill);
  }
  T& operator()(int64_t i) {
    if (!has(i)) platform::raiseFault(platform::kFaultSubscript);
    return v[static_cast<size_t>(i - lbound)];
  }
  const T& operator()(int64_t i) const {
    if (!has(i)) platform::raiseFault(platform::kFaultSubscript);
    return v[static_cast<size_t>(i - lbound)];
  }
};

// ---- comma lists ------------------------------------------------------------
// list becomes 1..n with QRLStrToDbl of each comma-separated part. An empty
// text has no parts: raises the run-time fault 9 for the caller's trap, the
// list unchanged.
void QRLSplitDoubles(std::string_view text, QRLList<double>& list);
// Element 1 (and 2) of point receive the first (and second) part when present;
// point keeps its bounds (a point without such an element is the fault 9).
void QRLSplitPair(std::string_view text, QRLList<double>& point);
// list becomes 1..max(n, 32) in single precision, missing parts 0; the text
// "." gives -9999 in element 1. A value beyond single precision raises the
// overflow fault 6, the list unchanged.
void QRLSplitLongs(std::string_view text, QRLList<float>& list);

// ---- leading numbers ------------------------------------------------------------
// The leading number of a text, read as the program's Val reads it: blanks,
// tabs and line feeds are skipped anywhere; a sign, digits, one "." and an
// exponent ("E" or "D", optionally signed); "&H" / "&O" read hexadecimal and
// octal digits (up to 16 bits as a signed 16-bit value, up to 32 bits as a
// signed 32-bit one). Reading stops at the first other character; a text that
// does not begin with a number gives 0. A value beyond the double range or
// more than 32 bits of hex / octal digits raises the overflow fault 6.
double QRLVal(std::string_view text);

// ---- blanks and header lines --------------------------------------------------
// Normalises every line in place (tabs/CR/LF -> blank, runs of blanks -> one,
// trimmed) and looks for the first line whose first word equals keyword
// (case-insensitive). Found: doubleValue = QRLStrToDbl(second word), longValue
// = that value clamped to int32 and rounded half to even, textValue = second
// word. Not found: -9999, -99999999, "".
void QRLTokenizeHeader(std::vector<std::string>& lines, std::string_view keyword, int32_t& longValue,
                       double& doubleValue, std::string& textValue);

// ---- one-line escape form ----------------------------------------------------
// Blank -> "~", CR LF -> "\", codes 0..31 -> "<n>", euro sign -> "<128>",
// no-break space -> "<160>".
std::string QRLEscape(std::string_view text);
// The reverse for "~", "\", "<>", "<0>", "<9>", "<10>", "<13>", "<13,10>",
// "<10,13>", "<32>", "<34>", "<39>", "<60>", "<62>", "<92>", "<126>", "<128>",
// "<160>"; other "<n>" stay.
std::string QRLUnescape(std::string_view text);
// A text of more than two characters enclosed in double quotes loses them (in
// place); result = QRLUnescape(text).
void QRLUnquote(std::string& text, std::string& result);

// ---- list functions ---------------------------------------------------------
// The program's tagged values here are always numbers; they are doubles.
// Smallest element of a non-empty zero-based list (the first of equal ones).
double QRLVarArrayMin(const std::vector<double>& list);
// target(i) = source(i) for every i both lists have.
void QRLCopyLongArray(const QRLList<float>& source, QRLList<float>& target);
// Number of dimensions of a pixel array: 3 when it holds pixels, 0 when erased.
uint8_t QRLArrayDims(const ImageMatrix& m);
// The same for the pixel array of store 0..31 (another number is the fault 9).
uint8_t QRLArrayDims(int32_t store);
// A half-precision bit pattern (as signed 16-bit, in an int32) in single
// precision; infinity and NaN patterns give +-65536.
float QRLHalfToDbl(int32_t h);

// The program clock: the main window's Timer2 adds 1 every 100 ms from the
// start; nothing resets it.
inline double QRLTicks = 0;

// ---- number patterns ------------------------------------------------------------
// Writes a number by one of the program's display patterns: "0" is a digit that
// is always shown, "#" one shown only when significant, "." the decimal place,
// "E-00"/"E+00" an exponent of at least as many digits as zeros ("-": sign only
// when negative, "+": always), "%" multiplies by 100 and is written; any other
// character is written as it stands. No digit grouping. Halves round away from
// zero on the value's exact decimal expansion. A ';' starts a section for
// negative values (written without their minus) and a third for zero.
// decimalSign 0 takes the locale's separator.
// shortest: round the shortest decimal text that reads back as the same double
// (so 2.675 with two decimals gives 2.68) instead of the exact expansion.
std::string QRLFormat(double value, std::string_view pattern, char decimalSign = 0, bool shortest = false);
// A value field's text: the pattern's text when it has at most `chars`
// characters; a value beyond the field's range, whose text would be wider,
// in exponent form with its sign ("-6,871260478833E+16"), with as many
// significant decimals as fit (up to 14), so that the field never cuts it.
std::string QRLFormatField(double value, std::string_view pattern, size_t chars, char decimalSign = 0);
// The exponent form alone, with as many significant decimals as fit in
// `chars` characters (up to 14, none at the least).
std::string QRLFormatExponent(double value, size_t chars, char decimalSign = 0);

// ---- number boxes and the parameter dialogs -----------------------------------
// One memory serves every numeric text box of the dialogs (only the focused box
// is edited): the last accepted text, and a busy flag (-1 while a
// normalisation runs) that keeps the normaliser's own writes, which raise the
// box's change event again, from normalising once more.
inline std::string QRLNumberBoxRemembered;
inline int16_t QRLNumberBoxBusy = 0;

struct QRLNumberBoxResult {
  std::string text;        // the box's new text
  int32_t cursor = 0;      // cursor position in characters; nothing selected
  std::string remembered;  // the new last accepted text
};
// Normalises the text of a number box (cursor in characters) so that what is
// typed key by key, left to right, is what the box holds: "." becomes
// decimalSign; a "-" typed anywhere but in front makes the number negative,
// "-" and "+" together positive (the sign moves to the front, the digits stay
// as typed; a sign after an exponent letter is the exponent's); a number the
// user is still typing (a lone sign, a trailing decimal sign or exponent
// letter) stays as it is, cursor kept, without becoming the remembered text;
// any other text that is not a number in the user's notation goes back to the
// remembered text; an empty box gets "0"; "00" and "01".."09" (also after "-")
// lose the leading zero and put the cursor at the end.
QRLNumberBoxResult QRLNumberBoxNormalize(std::string_view text, int32_t cursor, std::string_view remembered,
                                         char decimalSign);
// The whole text as a number in the user's notation: surrounding blanks, an
// optional sign, digits with at most one decimalSign, an optional exponent
// ("E" or "D"). False when it is none (value then untouched).
bool QRLNumberBoxValue(std::string_view text, char decimalSign, double& value);

// The whole-number dialog (min, max and value of four rows as 32-bit integers)
// and the real-number dialog: show the dialog modally with the caption, the
// explanation text and the four labels; a row is left out by min = max and an
// empty label. The values come back also after a cancel (then the entry values
// as clamped by the dialog); the whole numbers rounded half to even.
void QRLDialogLong4(const std::string& caption, const std::string& text,
                    const std::string& label1, int32_t min1, int32_t max1, int32_t& value1,
                    const std::string& label2, int32_t min2, int32_t max2, int32_t& value2,
                    const std::string& label3, int32_t min3, int32_t max3, int32_t& value3,
                    const std::string& label4, int32_t min4, int32_t max4, int32_t& value4, bool& aborted);
void QRLDialogDouble4(const std::string& caption, const std::string& text,
                      const std::string& label1, double min1, double max1, double& value1,
                      const std::string& label2, double min2, double max2, double& value2,
                      const std::string& label3, double min3, double max3, double& value3,
                      const std::string& label4, double min4, double max4, double& value4, bool& aborted);

// ---- waiting ----------------------------------------------------------------
// The key handler of numeric boxes that take every key: does nothing.
void QRLNoOp(const void* box, int32_t key);
// Lets `ticks` ticks of the 100-ms program clock (platform::ticks()) pass,
// letting window events run on every pass. With showProgress the progress bar
// counts the ticks and the status line reads "Warten ..." until the old text
// is put back.
void QRLWait(uint8_t ticks, bool showProgress = false);

// ---- small geometry and display helpers (QRLLIB_geometry.cpp) -----------------
struct FIXHeader;
// A point of integer coordinates.
struct QRLPointLong {
  int32_t x = 0;
  int32_t y = 0;
};
// Points of floating-point coordinates are lists with elements 1 (x) and 2 (y);
// a missing element is the fault 9. Angles are degrees, counterclockwise from
// the x axis, with the half circle GLBAngleConst[1] of the global initialisation.

// A mouse position over the main picture (picture-box units; the picture's y
// axis points down) as the image pixel under it, rounded half to even but kept
// as a real, and that pixel's geo and map coordinates. Reads the display's
// PICZoom, PICScrollX and PICScrollY; a zoom of 0 is the fault 11.
void QRLMouseToGeo(const FIXHeader& Hdr, float MouseX, float MouseY, double& PixX, double& PixY, double& GeoX,
                   double& GeoY, double& MapX, double& MapY);
// Distance of two points; the integer differences are formed in 32 bits, their
// overflow is the fault 6.
double QRLDistanceLong(const QRLPointLong& a, const QRLPointLong& b);
double QRLDistanceDbl(const QRLList<double>& a, const QRLList<double>& b);
// Direction of the way from a to b, 0 to below 360. A difference of exactly 0
// counts as 1e-10, so the result is never exactly 0 or 180 and nothing divides
// by zero.
double QRLDirection(const QRLList<double>& a, const QRLList<double>& b);
// q = p + r in direction w; q keeps its bounds.
void QRLPolarOffset(const QRLList<double>& p, double r, double w, QRLList<double>& q);
// Black and white level of norm 1 (255, 0), 2 (0, 255), 3 (127.5, -127.5) or
// 4 (-127.5, 127.5); the status line gets the norm's message and a blank put in
// front of its text (another norm: the header stays, only the blank).
void QRLSetGreyNorm(FIXHeader& Hdr, int32_t norm);
// The window-frame width (twips) and mode of the picture-display option: 1..10
// mode 0, 11..20 the same widths with mode 1; any other value leaves both.
void QRLBorderWidth(int32_t option, int32_t& width, int32_t& mode);

// ---- the turned light kernel (QRLLIB_rotate.cpp) ---------------------------------
#include <array>
// The light kernel turned to the last azimuth, laid out like GLBLightKernel:
// [row][column], indices 1..5, row 1 the southernmost; read by the filter
// shadings.
inline std::array<std::array<float, 6>, 6> GLBRotatedLightKernel{};
// Fills GLBRotatedLightKernel with GLBLightKernel turned to the azimuth
// (degrees clockwise from north): the cell dx columns east and dy rows north of
// the centre takes the template at (dx cos A - dy sin A, dx sin A + dy cos A),
// bilinearly, 0 outside the template; multiples of 90 degrees are exact
// quarter turns. No store is touched. An azimuth that is not a finite number
// cannot be turned: the box "Neue Filterschummerung: Warnung" and the status
// text "Filterschummerung: Rechnung ohne Rotation." follow, and the kernel is
// the unturned template.
void QRLRotateFilterMatrix(double angle);

// A number in the locale's notation (settings values, SVG fields): blanks
// around it, an optional sign, digits with at most one decimal separator, an
// optional exponent. nullopt for anything else and for a value beyond double
// range (then *overflow is set); a value below double range reads as 0.
std::optional<double> QRLParseLocaleNumber(std::string_view text, bool* overflow = nullptr);
