// QPEXCFIX ("Fix-Parser"): the header protocol report. The user picks a Fix
// file; its header is read through the library and every header field and
// the reading error are written as a numbered protocol into "Fixproto.txt" in
// the working directory (Windows-1252, CR LF) and into the text window.
//
// Sits above core (library quorel_fixlib_report): it asks through core's file
// dialog and shows the text window through the main window's services.
#pragma once
#include <string>

// The command: file dialog "Fix-Parser" ("Fixbilddateien|*.fix"); cancel gives
// the status "Fix-Parser abgebrochen" and leaves code 91. Otherwise the
// protocol is built and shown in a fresh, locked, fixed-pitch text window
// (caption "Fix-Parserprotokoll", help page "Das Fix-Dateiformat") without
// waiting. FIXErrCode leaves with the code of the header reading (0, 38, 40 to
// 46, 59), or 86 for a fault caught in the run generation (in the test
// generation faults pass to the caller).
void EXCFixParser();

// Reads the header of Fil (a 64 x 64 one-band BYTE header when it cannot be
// read) and builds the protocol into Protocol, then writes it as
// "Fixproto.txt" in the working directory, replacing an older one only when the
// new one is complete. FIXErrCode: the header reading's code; 86 when writing
// the file failed in the run generation (Protocol is complete even then).
void EXCFixParseHeader(const std::string& Fil, std::string& Protocol);
