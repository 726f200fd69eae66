/*
 * Hands RTAResetTables to DINIRegisterStep under the key "RTACode".
 */
#include "script/ScriptCommands.h"

#include "core/QDINIQRL.h"
#include "script/RTA.h"

void scriptBindCommands() { DINIRegisterStep("RTACode", &RTAResetTables); }
