// The processor's dialog, message, output-text and data-file instructions.
#pragma once
#include <cstdint>
#include <string>

#include "script/RTA.h"

// The folder of the files of save, read and write; empty = the process's
// current directory.
inline std::string RTAFileDirectory;

// Runs one instruction of group 6 for the line at `ip` (operand values taken
// by the cycle in RTAOperandA..C) and returns the next line. Errors go into
// FIXErrCode; input sets RTAResultAddress.
int32_t RTAGroup6(int32_t ip, const RTACodeLine& line);
