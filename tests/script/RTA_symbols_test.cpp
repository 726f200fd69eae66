/*
 * Checks how RTASymbolEnter maps names to indices in RTASymbols: values for numeric names,
 * rewriting of the caller's arguments, arrays, and the length and table limits. The Symbols
 * fixture clears the table before each test, and enter passes copies because RTASymbolEnter may
 * change its arguments. Failures set FIXErrCode and return index 0.
 */
#include <string>

#include "script_fixture.h"

namespace {

class Symbols : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RTASymbolsClear();
  }
  int32_t enter(std::string name, int32_t count = 0, std::string type = "") {
    return RTASymbolEnter(name, count, type);
  }
};

TEST_F(Symbols, NumericNamesTakeTheirValue) {
  const struct {
    const char* name;
    double value;
  } cases[] = {{"1.5", 1.5},   {"-3.3E6", -3300000}, {"1,5", 1.5}, {"055$", 55}, {"x1", 0},
               {"#12", 0},     {"+1.5", 1.5},        {".5", 0.5},  {"-2.3E-2", -0.023},
               {"\xC2\xA2" "5", 0}, {"Pi", 0}};
  // Numeric names carry their value, with a comma read as a decimal point and a trailing $
  // accepted; other names start at 0.
  for (const auto& c : cases) {
    const int32_t a = enter(c.name);
    EXPECT_DOUBLE_EQ(RTASymbols[static_cast<size_t>(a)].Value, c.value) << c.name;
    EXPECT_EQ(FIXErrCode, 0);
  }
}

TEST_F(Symbols, CallerVariablesAreRewritten) {
  std::string name = "a b\r\nc", type;
  int32_t count = -5;
  const int32_t a = RTASymbolEnter(name, count, type);
  // A space becomes ~, CR LF becomes /, and a negative count becomes 0.
  EXPECT_EQ(name, "a~b/c");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(RTASymbolName(a), "a~b/c");
  std::string empty;
  // An empty name becomes "." at index 0.
  EXPECT_EQ(RTASymbolEnter(empty, count, type), 0);
  EXPECT_EQ(empty, ".");
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(Symbols, CaseSensitiveAndFirstMatch) {
  const int32_t a = enter("a");
  // Lookup is case sensitive, and entering the same name again returns its first index.
  EXPECT_NE(enter("A"), a);
  EXPECT_EQ(enter("a"), a);
}

TEST_F(Symbols, NameLengthLimit) {
  EXPECT_GT(enter(std::string(1024, 'n')), 0);
  EXPECT_EQ(FIXErrCode, 0);
  const size_t before = RTASymbols.size();
  // 1025 characters fail with 120 and add nothing to the table.
  EXPECT_EQ(enter(std::string(1025, 'n')), 0);
  EXPECT_EQ(FIXErrCode, 120);
  EXPECT_EQ(RTASymbols.size(), before);
  FIXErrCode = 0;
  // Characters, not bytes: 1024 umlauts are 2048 bytes and still allowed.
  std::string umlauts;
  for (int i = 0; i < 1024; ++i) umlauts += "\xC3\xA4";
  EXPECT_GT(enter(umlauts), 0);
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(Symbols, Arrays) {
  const int32_t p = enter("a", 10, "A");
  EXPECT_EQ(RTASymbols[p].Type, "A");
  // The array's own symbol holds the index of its first element, p + 1.
  EXPECT_EQ(RTASymbols[p].Value, p + 1);
  // A count of 10 makes elements a(0) through a(10): eleven entries plus the header, hence p + 12.
  EXPECT_EQ(RTASymbols.size(), static_cast<size_t>(p) + 12);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(RTASymbolName(p + 1 + i), "a(" + std::to_string(i) + ")");
    EXPECT_EQ(RTASymbols[p + 1 + i].Type, "E");
    EXPECT_EQ(enter("a(" + std::to_string(i) + ")"), p + 1 + i);
  }
  EXPECT_EQ(enter("a(03)"), p + 12);  // not an element name: a new symbol
  const size_t size = RTASymbols.size();
  EXPECT_EQ(enter("a", 10, "A"), p);
  // Dimensioning again with the same count gives 118; a count of 1 gives no error and adds
  // nothing.
  EXPECT_EQ(FIXErrCode, 118);
  FIXErrCode = 0;
  EXPECT_EQ(enter("a", 1, "A"), p);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RTASymbols.size(), size);
}

TEST_F(Symbols, ElementNameUsedBeforeTheDimStaysFirst) {
  const int32_t early = enter("a(3)");
  const int32_t p = enter("a", 5, "A");
  // The dimension still names p + 4 "a(3)", but lookup returns the earlier symbol because the
  // first match wins.
  EXPECT_EQ(RTASymbolName(p + 4), "a(3)");
  EXPECT_EQ(enter("a(3)"), early);
  EXPECT_EQ(enter("a(4)"), p + 5);
}

TEST_F(Symbols, FullTable) {
  RTASymbols.resize(RTAMaxAddress + 1);
  // A full table returns 0 with 119.
  EXPECT_EQ(enter("new"), 0);
  EXPECT_EQ(FIXErrCode, 119);
  FIXErrCode = 0;
  RTASymbols.resize(RTAMaxAddress - 3);
  const int32_t p = enter("arr", 5, "A");
  EXPECT_EQ(FIXErrCode, 119);
  EXPECT_EQ(p, RTAMaxAddress - 3);
  EXPECT_EQ(RTASymbols[p].Type, "A");
  // Only the header fits, so the table grows by exactly one entry while p still points at it.
  EXPECT_EQ(RTASymbols.size(), static_cast<size_t>(RTAMaxAddress - 2));
}

}  // namespace
