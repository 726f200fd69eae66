// QPSUBSVG: the reading side of the SVG symbol interpreter - colour values,
// execution-protocol entries, the tokenizer with its element directory, and
// the style levels.
//
// Texts are UTF-8; lengths and positions count characters, not bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/QRLLIB.h"
#include "fixlib/ImageMatrix.h"

// ---- colour values ---------------------------------------------------------------
// result becomes 1..32: bands 1..3 hold 255 minus red, green and blue of the
// colour name, "#rrggbb" or "rgb(r g b)" text, bands 4..32 0; an unknown value
// leaves every band 0. mode is not read (callers pass "rgb"/"RGB"). An rgb
// field the locale cannot read raises a fault for the caller's trap; the bands
// written before it stay.
void SUBSvgColorToRgb(const std::string& text, const std::string& mode, QRLList<float>& result);
// The colour-name table: 8-character key ("~"-padded) and "#rrggbb".
struct SVGColourKey {
  const char* key;
  const char* hex;
};
const std::vector<SVGColourKey>& SVGColourTable();

// ---- protocol ----------------------------------------------------------------------
// The execution protocol of the current run.
inline std::string SVGExecProtocol;
// Appends one entry: number >= 1 is a token number (its text from SVGTokens,
// an index outside the list is the fault 9), number <= 0 the negated index of
// the element being executed. After a "W444" element entry the path interpreter's
// error text (PLTPathErrors) follows and is emptied.
void SUBSvgProtocolEntry(const int32_t& number, const std::string& code, const std::string& message);
// "rrr,ggg,bbb" of a colour vector, "none" when band 1 is -9999, "----" when it
// has no band 1 or higher.
std::string SUBSvgColorText(const QRLList<float>& colour);

// ---- tokenizer and element directory ---------------------------------------------
struct SVGElement {
  std::string name;                          // lower case; an end is "/" + name
  std::vector<std::string> attributeNames;   // from index 1, index 0 empty
  std::vector<std::string> attributeValues;  // same indices
};

inline QRLList<std::string> SVGSourceLines;  // 1..n; rewritten to the prepared form
inline std::vector<std::string> SVGRawTokens;
inline int32_t SVGTokenCount = 0;
inline QRLList<std::string> SVGTokens;       // 1..SVGTokenCount
inline QRLList<std::string> SVGTokenTypes;   // "nam", "val", "fix", "dat", "any"
inline std::vector<SVGElement> SVGElements;  // 0..SVGElementCount, entry 0 empty
inline int32_t SVGElementCount = 0;
inline int32_t SVGAttributeCount = 0;

// Turns SVGSourceLines into the token list and the element directory; warnings
// go to SVGExecProtocol. A fault is trapped in the run generation (error byte
// 86, fault kept); the state then holds what was built.
void SUBSvgTokenize();
// The tokenizer's check of a whole token as a number in the locale's notation.
bool SVGIsLocaleNumber(const std::string& text);

// ---- styles ----------------------------------------------------------------------
// The style levels; colours are 32-band vectors of SUBSvgColorToRgb, none is
// GLBBandEmpty. The element level's width is the plot library's PENSIZE.
inline QRLList<float> SVGDefaultStroke, SVGDefaultFill, SVGRootStroke, SVGRootFill, SVGGroupStroke,
    SVGGroupFill, SVGStroke, SVGFill;
inline int32_t SVGDefaultWidth = 10, SVGRootWidth = 10, SVGGroupWidth = 10;

// The four style procedures (the element level).
void SUBSvgStyleFill(std::string& value);
void SUBSvgStyleStroke(std::string& value);
void SUBSvgStyleStrokeWidth(std::string& value);
// The style attribute; FIXErrCode 87 when it holds a key the subset does not know.
void SUBSvgStyleAttribute(std::string& value);

// Level updates of an element pass.
enum class SVGStyleLevel { Root, Group, Element };
// Set-up of every pass: strokes black, fills none, widths and pen size 10.
void SUBSvgStyleReset();
// Before the attributes of the svg element (Root), a g element (Group) or a
// drawing element (Element).
void SUBSvgStyleBegin(SVGStyleLevel level);
// One attribute of such an element: fill, stroke, stroke-width and style take
// effect (and are copied into the level, except for Element); false for any
// other name. element is the directory index, for the W445 line.
bool SUBSvgStyleApply(SVGStyleLevel level, int32_t element, const std::string& name, std::string& value);
// After the svg element's attributes: the group level becomes the root level.
void SUBSvgStyleRootDone();
// "/g": the group level back to the root level.
void SUBSvgStyleGroupEnd();
// "/svg": every level back to the defaults.
void SUBSvgStyleSvgEnd();

// ---- element drawing ---------------------------------------------------------------
// Prefix of a created symbol's file name (set by the menu) and the symbol's name.
inline std::string SVGFilePrefix;
inline std::string SVGSignatureName;
// The store name an id gives: SVGFilePrefix + id + ".fix" when the id is not
// empty and holds only letters, digits, "-" and "_" (so no id can steer a later
// save into another folder), else "<SVG-Bild>".
std::string SUBSvgFileName(const std::string& id);
// One pass over SVGElements into store `store` (pixels is its array, RMMat[store]).
// create / draw: -1 on. The svg element creates the image when create is on;
// the seven drawing elements act only when draw is on. Outcome in FIXErrCode
// (86: a trapped fault ended the pass at that element).
void SUBSvgExecute(ImageMatrix& pixels, int16_t store, int16_t create, int16_t draw);

// ---- interpreter ---------------------------------------------------------------------
// The parser protocol of the current run (shown in protocol mode).
inline std::string SVGProtocol;
// The lines of an SVG file's bytes: UTF-8 unless the XML declaration names
// windows-1252 or ISO-8859-1; lines end at LF, a CR before it is dropped; a
// last line without LF counts, an empty text has no lines.
std::vector<std::string> SUBSvgSplitLines(const std::string& bytes);
// The dispatcher procedure of "SVGInterpreter--": reads a symbol file chosen
// in the open dialog and draws it into target (store targetNo, the accumulator).
// mode 0: plain; 2: skeleton and parser protocol; any other: skeleton. The
// source is not used. Outcome in FIXErrCode (91 cancelled, 86 a fault).
void SUBSvgInterpreter(ImageMatrix& source, int16_t sourceNo, ImageMatrix& target, int16_t targetNo, int32_t mode);

// ---- description -------------------------------------------------------------------
// The built-in description of the subset (German, lines ended by CR LF, the
// first one empty); text is replaced.
void SUBSvgDescription(std::string& text);
