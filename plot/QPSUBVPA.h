// QPSUBVPA: the vector plot assembler. A .vpa file holds one plot instruction
// per line (keyword, then parameters separated by blanks); SUBVpaPlotFile
// runs a file line by line through SUBVpaExecute, which draws through the
// plot library into the store it is given (the image instructions always
// work on store 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixlib/ImageMatrix.h"

// The plot file chosen last, the instruction line being executed and the
// number of the file line being executed (0 when a file is opened).
inline std::string VPAFileName;
inline std::string VPALine;
inline int32_t VPALineNumber = 0;

// Executes VPALine on the pixel array of store `store`. result: 0 after a
// line that ran to its end (whatever it did), 90 after a STOP or PAUSE box
// answered with Cancel; a fault is trapped (error byte 86, while
// GLBTestGeneration is 0) and leaves result unwritten.
void SUBVpaExecute(ImageMatrix& pixels, int32_t store, uint8_t& result);

// The command "VPAAssembler----": asks for a .vpa file and runs its lines on
// the target (store 0). The file is read as Windows-1252, lines ended by CR LF
// or LF. FIXErrCode: what the last line left; 91 after a cancelled dialog or
// an operator abort, 90 after a STOP or PAUSE answered with Cancel, 86 on a
// trapped fault of the file loop itself.
void SUBVpaPlotFile(ImageMatrix& source, int32_t sourceStore, ImageMatrix& target, int32_t targetStore);

// The fields of an instruction line, cut as the assembler cuts them: quotes
// dropped (blanks and tabs inside them become "~"), tabs made blanks, runs of
// blanks one blank, split at the blanks.
std::vector<std::string> vpaFields(const std::string& line);

// The VPA manual text (the plot library is initialised first when it is not).
void SUBVpaDescription(std::string& text);
