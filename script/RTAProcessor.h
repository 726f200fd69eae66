// The RT processor: runs the assembled program in RTACode/RTASymbols once.
// Callers write the input symbols through RTAInputIndex, call RTAProcessor,
// read FIXErrCode (90 or 91: the run was aborted, stop the own loop) and then
// the output symbols through RTAOutputIndex.
#pragma once

void RTAProcessor();
