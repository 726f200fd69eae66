// The Htx compiler's translation, without dialogs: help source lines in, the
// generated help unit (a C++ source defining SUBHelpInit) out. The program's
// compiler command (help/QPSUBHLP.h) and the build's host tool, which
// generates the program's own help unit QDINIHDE, both use it, so the unit in
// the program is exactly what the command would write.
//
// Source: 8-bit text in Windows-1252, lines ended by CR LF (a lone LF or CR
// also ends a line). Output: UTF-8, every line ended by CR LF.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The source's lines as UTF-8, without their line ends. A last line without
// a line end counts; an empty text has no line.
std::vector<std::string> HLPHtxReadLines(std::string_view cp1252Text);

// Whether a source line becomes a help line: every line except those whose
// first character is ";" (lines beginning with ";;;" included).
bool HLPHtxIsHelpLine(std::string_view line);

// The generated unit for these source lines; outputPath is the path named in
// the unit's header box.
std::string HLPHtxCompile(const std::vector<std::string>& lines, const std::string& outputPath);

// Reads the source file and writes the unit through a temporary file that
// replaces the output only when complete. false, with a German reason in
// error, when the source cannot be read or the output cannot be written;
// the output is then left as it was.
bool HLPHtxCompileFile(const std::string& sourcePath, const std::string& outputPath, std::string& error);

// The host tool: htxc SOURCE OUTPUT. 0 on success, 1 with the reason on stderr.
int HLPHtxToolMain(int argc, char** argv);
