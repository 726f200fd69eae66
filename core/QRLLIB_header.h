// The pieces the header dialogs share: the question whether a changed header
// (or the whole image) goes into the accumulator's file at once, and their
// help buttons.
#pragma once
#include <cstdint>
#include <string>

// True when the accumulator has a file of its own (RMFileName(0) neither empty
// nor a marker beginning with "<") and is not write-protected (GLBReadOnly 0):
// only then is the header question asked.
bool QRLHeaderHasOwnFile();

// What the header question writes on Yes.
enum class QRLHeaderWrite : uint8_t {
  Header,  // FIXHdrWrite: the header alone; the answer sets GLBHeaderChanged
  Image,   // FIXMatWrite with the main window's Text2 and ProgressBar1; sets GLBPixelsChanged
};

// Asks `question` (Yes/No, no icon, no title of its own) when the accumulator
// has a file of its own. Yes writes and the flag becomes -1 when the write
// failed (FIXErrCode kept), 0 when it succeeded; No, or no question, sets the
// flag to -1. A failure shows no message.
void QRLHeaderQuestion(const std::string& question, QRLHeaderWrite what);

// The help page `key` through the help system (SUBHelpShowPageHook with the
// second argument `extra`); until the help system is there, the status line
// says so.
void QRLHelpShowPage(const std::string& key, const std::string& extra = "");
