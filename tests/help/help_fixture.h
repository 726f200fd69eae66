// Base fixture of the help tests: the platform double, a recording main
// window, and the help text and viewer state saved and restored around each
// test, so that a test may put its own text in place.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "help/QPSUBHLP.h"
#include "platform/headless/gtest.h"

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    savedText_ = HLPDeHelpText;
    savedPages_ = HLPMaxPageNumb;
    savedChapters_ = HLPMaxChapterNumb;
  }
  void TearDown() override {
    HLPDeHelpText = savedText_;
    HLPMaxPageNumb = savedPages_;
    HLPMaxChapterNumb = savedChapters_;
    HLPPageNumb = HLPChapterNumb = 0;
    HLPPageName.clear();
    HLPChapterName.clear();
    HLPMonospaced = 0;
    HLPPageText.clear();
    HFInstall(nullptr);
  }
  // Puts these lines in place as a loaded help text (1-based) with its counts.
  static void useText(const std::vector<std::string>& lines) {
    HLPRedim(static_cast<int32_t>(lines.size()));
    HLPMaxPageNumb = HLPMaxChapterNumb = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      HLPDeHelpText[i + 1] = lines[i];
      if (lines[i].rfind("#PAG", 0) == 0) ++HLPMaxPageNumb;
      if (lines[i].rfind("#CHA", 0) == 0) ++HLPMaxChapterNumb;
    }
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;

 private:
  std::vector<std::string> savedText_;
  int32_t savedPages_ = 0, savedChapters_ = 0;
};
