// QRLNoOp and QRLWait: the empty key handler and the responsive wait.
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "platform/events.h"

void QRLNoOp(const void* /*box*/, int32_t /*key*/) {}

void QRLWait(uint8_t ticks, bool showProgress) {
  const int64_t start = platform::ticks();
  const int64_t end = start + ticks;
  std::string savedStatus;
  if (showProgress) {
    savedStatus = HFS().Text2().text();
    HFS().ProgressBar1().setMax(ticks);
    HFS().ProgressBar1().setValue(0);
  }
  // A busy wait that yields on every pass, so the clock ticks and the user
  // interface (abort key, repaints, menus) stays alive meanwhile.
  for (int64_t now = platform::ticks(); now < end; now = platform::ticks()) {
    if (showProgress) {
      HFS().ProgressBar1().setValue(static_cast<double>(now - start));
      HFS().Text2().setText("Warten ...");
    }
    platform::doEvents();
  }
  if (showProgress) {
    HFS().ProgressBar1().setValue(1);
    HFS().Text2().setText(savedStatus);
  }
}
