// The program text of an .rta file as the debugger edits it.
#pragma once
#include <string>

// Windows-1252 bytes of an .rta file -> the program text (UTF-8): every line
// followed by CR LF, a line ending at CR LF, a lone CR or a lone LF; a last
// line without its end gets one too.
std::string RTAProgramFromFileBytes(const std::string& bytes);
