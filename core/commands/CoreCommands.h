// The command-table entries of the core-level commands whose procedures sit
// above the engines: the image-level commands of QPSUBBIL and the Fix header
// report of QPEXCFIX.
#pragma once

// Binds "SWPegelSetzen---", "SetDatatype-----", "Rückgängig------",
// "Dump------------", "Dump/Edit-------", "Bildauflösung um" and
// "Fix-Parser------". Called once at start-up, after coreBindCommands().
void coreCommandsBindCommands();
