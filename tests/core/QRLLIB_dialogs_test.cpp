// The parameter-dialog entry points against the recording double of the main
// window's services.
#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"

namespace {

// SetUp installs the recording double hf before each test and TearDown installs nullptr, so no
// test leaves its double reachable by the next one.
class ParamDialogs : public ::testing::Test {
 protected:
  void SetUp() override { HFInstall(&hf); }
  void TearDown() override { HFInstall(nullptr); }
  HFHeadless hf;
};

TEST_F(ParamDialogs, WholeNumbersRoundHalfToEven) {
  // Each scripted answer is a cancel flag plus optional values. The four values cover rounding
  // half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and 2147483647.4 gives the largest
  // int32.
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{2.5, 3.5, -2.5, 2147483647.4}});
  int32_t a = 1, b = 2, c = 3, d = 4;
  bool aborted = true;
  QRLDialogLong4("Titel", "Text", "A", 0, 10, a, "B", 0, 10, b, "C", -10, 10, c, "D", 0, 2147483647, d, aborted);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(d, 2147483647);
  EXPECT_FALSE(aborted);

  ASSERT_EQ(hf.paramDialogs.size(), 1u);
  const auto& [call, real] = hf.paramDialogs[0];
  EXPECT_FALSE(real);
  EXPECT_EQ(call.caption, "Titel");
  EXPECT_EQ(call.text, "Text");
  EXPECT_EQ(call.label[3], "D");
  EXPECT_EQ(call.min[2], -10.0);
  EXPECT_EQ(call.max[3], 2147483647.0);
  EXPECT_EQ(call.value[0], 1.0);
}

TEST_F(ParamDialogs, CancelStillHandsBackTheClampedEntryValues) {
  int32_t a = 150, b = -5, c = 0, d = 0;
  bool aborted = false;
  // Not scripted: the double cancels, as the window's Esc does.
  QRLDialogLong4("T", "", "Kraft", 0, 100, a, "", 0, 10, b, "", 0, 0, c, "", 0, 0, d, aborted);
  // With no scripted answer the dialog counts as cancelled, yet the values are still clamped: a =
  // 150 becomes the maximum 100, and b = -5 becomes the minimum 0.
  EXPECT_TRUE(aborted);
  EXPECT_EQ(a, 100);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(hf.unscriptedParamDialogs, 1);

  // A minimum above the maximum: a cancel hands back the maximum.
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  a = 7;
  // Minimum 10 lies above maximum 5. Clamping to the minimum first gives 10, then the maximum
  // gives 5.
  QRLDialogLong4("T", "", "", 10, 5, a, "", 0, 0, b, "", 0, 0, c, "", 0, 0, d, aborted);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(a, 5);
}

// Real values are neither rounded nor clamped: 0.3333333333 and 2e300 come back exactly.
TEST_F(ParamDialogs, RealNumbersComeBackUnchanged) {
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{0.3333333333, -1.5, 2e300, 0}});
  double a = 0, b = 0, c = 0, d = 0;
  bool aborted = true;
  QRLDialogDouble4("T", "", "a", 0, 1, a, "b", -2, 2, b, "c", 0, 1e301, c, "", 0, 0, d, aborted);
  EXPECT_FALSE(aborted);
  EXPECT_EQ(a, 0.3333333333);
  EXPECT_EQ(b, -1.5);
  EXPECT_EQ(c, 2e300);
  ASSERT_EQ(hf.paramDialogs.size(), 1u);
  EXPECT_TRUE(hf.paramDialogs[0].second);
  EXPECT_EQ(hf.paramDialogs[0].first.text, "");
  EXPECT_EQ(hf.paramDialogs[0].first.max[2], 1e301);
}

TEST(ParamDialogCancel, ClampsMinimumFirstThenMaximum) {
  HFParamDialog call;
  call.min = {0, 10, -1, 0};
  call.max = {100, 5, 1, 0};
  call.value = {150, 7, -3, 0.5};
  HFParamDialogCancel(call);
  EXPECT_TRUE(call.aborted);
  EXPECT_EQ(call.value, (std::array<double, 4>{100, 5, -1, 0}));
}

}  // namespace
