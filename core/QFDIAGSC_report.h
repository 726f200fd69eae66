// The header geometry report of the geometry dialog: a plain-text account of
// the image size, corners, reference unit and scale, the image in geo units,
// on the map, the map resolution, the conversion factors and sizes in metres.
// Numbers always use the decimal point, whatever the locale.
#pragma once
#include <string>

struct FIXHeader;

// The 43 lines of the report, each ended by CR LF (the last one too).
std::string QFDIAGSCGeometryReport(const FIXHeader& Hdr);
