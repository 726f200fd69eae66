// The RT assembler: turns an RT program text into RTACode and RTASymbols.
#pragma once
#include <cstdint>
#include <string>

// Assembles Source (lines separated by CR LF). Outcome in FIXErrCode: 0
// assembled (also after the user continued past protocol lines), 90 aborted,
// 100 a run-time failure; unchanged when refused because the machine is active.
void RTAAssemble(std::string& Source, double& EquatorRadius, double& Flattening, double& Cx, double& Cy,
                 double& CxTarget, double& CyTarget, double& SourceUnitFactor, double& TargetUnitFactor);
// Appends the protocol line of FIXErrCode for source line LineIndex; clears FIXErrCode.
void RTAErrorLine(int32_t& LineIndex, std::string& Extra);
// The instruction group of a mnemonic, -9999 when unknown.
int16_t RTAInstrGroup(std::string& Mnemonic);
