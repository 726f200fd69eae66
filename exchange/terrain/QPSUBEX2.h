// QPSUBEX2: index lists, point lists whose fourth column is a segment index.
//
// Reading: lines end at CR, CR LF or a lone LF; a tail of 7 bytes or fewer is
// never read; blanks at both ends are dropped; an empty line is skipped; a
// line starting with ' ; ! ? / * is a comment; otherwise ";", "#", ":", ","
// and tab separate fields, and four or more fields make a valid point
// (fields 1 to 4 by QRLStrToDbl), fewer an unreadable line.
//
// The operations are started from the index-list menu without arguments,
// report in the status line and write their files through a temporary file
// renamed over the target, so a fault leaves an older file whole. An
// unreadable or unwritable file ends them with FIXErrCode 86 and a status
// text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/QRLLIB.h"

enum class IdxLineKind { Empty, Comment, Invalid, Valid };

// One line by the reading rules: the kind, the four values of a valid point
// and, for a comment, the line with its blanks at both ends removed.
IdxLineKind SUBIdxListParseLine(std::string_view line, double (&v)[4], std::string& trimmed);

// One line by the writing rules, CR LF included: three coordinates with d
// decimals (0 ... 8), the index as a whole number, separated by the
// separator of code 1 ... 6 (Tab, blank, ",", ";", ", ", "; "). valid false
// writes the four values -9999.
std::string SUBIdxListFormatLine(const double (&v)[4], bool valid, int32_t decimals, int32_t separator);

// "RTA Uni engine": every point of a list through a script program; x, y, z
// and the index go in, x', y', z' and the source index come out.
void SUBIdxListRtaEngine();

// The script machine's point function, which lives in a library above this
// one: start-up points the hook at it. Mode 1 loads and assembles the program
// against the accumulator's header and returns whether a usable program came
// of it; mode 2 runs it once on Inputs(1..4) into Outputs(1..4).
using IdxListRttCall = bool (*)(QRLList<double>& Inputs, QRLList<double>& Outputs, const std::string& ProgramFile,
                                int32_t Mode);
inline IdxListRttCall SUBIdxListRttCallHook = nullptr;

// "Geographisch in 3-D-XYZ": longitude, latitude, a column not used and the
// index onto a sphere of the radius asked.
void SUBIdxListGeoTo3D();

// "In VPA konvertieren": three vector plot files, views along X, Y and Z.
void SUBIdxListToVpa();

// Module state: the kept dialog values (first values on the first call).
struct IdxGeoTo3DValues {
  bool initialised = false;
  double radius = 100, decimals = 4, system = 0, separator = 0;
};
struct IdxToVpaValues {
  bool initialised = false;
  int32_t foreground = 255, background = 64, marks = 0;
};
struct IdxRtaValues {
  bool initialised = false;
  double decimals = 4, separator = 0;
};
inline IdxRtaValues IdxRta;
inline IdxGeoTo3DValues IdxGeoTo3D;
inline IdxToVpaValues IdxToVpa;
