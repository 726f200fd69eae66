// A fixture Htx source (htx_fixture.txt, made by make_htx_fixture.py: quotes,
// backslashes, typographic quotes, umlauts, trailing blanks, comment lines,
// lower-case markers, control characters, every high byte, a NUL and a long
// line) compiled by the build's Htx compiler into a unit built in here. Its
// SUBHelpInit must yield exactly the source's help lines.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help/QDINIHDE.h"
#include "tests/help/help_fixture.h"

namespace htxfixture {
#include "HtxFixtureUnit.inc"
}  // namespace htxfixture

namespace {

TEST_F(HelpTest, CompiledFixtureLoadsTheSourceLines) {
  std::ifstream in(std::string(std::getenv("QUOREL_SOURCE_DIR")) + "/tests/help/htx_fixture_expected.txt",
                   std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  ASSERT_FALSE(text.empty());
  std::vector<std::string> want = {""};
  for (size_t start = 0, at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    want.push_back(text.substr(start, at - start));

  HLPClear();
  htxfixture::SUBHelpInit();
  ASSERT_EQ(HLPDeHelpText.size(), want.size());
  for (size_t i = 1; i < want.size(); ++i) EXPECT_EQ(HLPDeHelpText[i], want[i]) << "line " << i;
  EXPECT_EQ(HLPMaxPageNumb, 3);
  EXPECT_EQ(HLPMaxChapterNumb, 2);
  EXPECT_NE(HLPDeHelpText[15].find(std::string("a\0" "0b", 4)), std::string::npos);
}

}  // namespace
