/*
 * Decides whether the accumulator's file may be written and, on a Yes to the header question,
 * writes either its header or its whole image. It records the outcome in GLBHeaderChanged or
 * GLBPixelsChanged. Help page requests are passed to a hook when one is set.
 */
#include "core/QRLLIB_header.h"

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"

bool QRLHeaderHasOwnFile() {
  const std::string& f = RMFileName[0];
  return !f.empty() && f[0] != '<' && GLBReadOnly == 0;
}

void QRLHeaderQuestion(const std::string& question, QRLHeaderWrite what) {
  // The flag is chosen first, so every path sets the same one.
  int16_t& flag = what == QRLHeaderWrite::Header ? GLBHeaderChanged : GLBPixelsChanged;
  if (!QRLHeaderHasOwnFile() || platform::MsgBox(question, platform::kMbYesNo) != platform::kIdYes) {
    flag = -1;
    return;
  }
  if (what == QRLHeaderWrite::Header) {
    FIXHdrWrite(RMHeader[0], RMFileName[0]);
  } else {
    // Resetting FIXErrCode means the check below sees only this write's result. Any exception
    // becomes fault 59.
    FIXErrCode = 0;
    // The whole-image writer leaves its faults to the caller; here they end
    // as the library's own fault code, without a message.
    try {
      FIXMatWrite(RMHeader[0], RMMat[0], RMFileName[0], &HFS().Text2(), &HFS().ProgressBar1());
    } catch (...) {
      FIXTrapFault(59);
    }
  }
  flag = FIXErrCode != 0 ? -1 : 0;
}

void QRLHelpShowPage(const std::string& key, const std::string& extra) {
  // An installed hook takes the request; otherwise only the status line reports it.
  if (SUBHelpShowPageHook) {
    SUBHelpShowPageHook(key, extra);
    return;
  }
  HFSStatus("Hilfeseite noch nicht verfügbar: " + key + ".");
}
