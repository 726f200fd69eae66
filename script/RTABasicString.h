// RTABasicString: a script file turned into a Basic string definition
// ("Dim r as String", "r = \"\"", then one "r = r & \"...\" & vbCrLf" per
// kept line). Comment lines (";" first) and empty lines are left out but
// counted; a line keeps the part before its first ";", tabs as blanks,
// trimmed, quotes doubled. Source and target are Windows-1252 and are passed
// through byte for byte. The status line shows the running line number.
#pragma once
#include <string>

// The target is replaced only when complete. FIXErrCode: 0 done, 38 source
// missing or unreadable, 39 target not writable.
void QRLRtaToBasicString(const std::string& source, const std::string& target);
