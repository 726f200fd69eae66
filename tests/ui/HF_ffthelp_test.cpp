// The main window sets the hook through which the complex-arithmetic menu
// shows the rules of the Fourier transform.
#include <gtest/gtest.h>

#include "HF_fixture.h"
#include "core/HFSERVICES.h"
#include "platform/dialogs.h"
#include "raster/QPSUBFFT.h"

namespace {

class HFFftHelp : public HFTest {};

TEST_F(HFFftHelp, StartSetsTheHook) {
  SUBFftHelpHook = nullptr;
  start();
  ASSERT_EQ(SUBFftHelpHook, &SUBFftHelp);
  h->answerBox("Fouriertransformation", platform::kIdOK);
  SUBFftHelpHook();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].title, "Fouriertransformation");
}

}  // namespace
