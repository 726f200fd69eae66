// Expectations shared by the tests of the dialog menus: a command as it must
// reach the dispatcher with the values beside it, and a dialog as it must be
// shown.
#pragma once
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "HF_menus_fixture.h"

// A command with zeros where nothing is named; x: CMDExtraPar1..4, where
// kUntouched marks a value the item must leave alone (the fixture's 77).
inline constexpr double kUntouched = 77;
struct ExpectedCall {
  const char* name;
  const char* type;
  std::array<int32_t, 4> i{};
  double r1 = 0, r2 = 0;
  std::array<double, 4> x{kUntouched, kUntouched, kUntouched, kUntouched};
  const char* s1 = "";
};

inline void expectCall(const SqueezeCall& c, const ExpectedCall& e) {
  EXPECT_EQ(c.name, e.name);
  EXPECT_EQ(c.type, e.type);
  EXPECT_EQ((std::array<int32_t, 4>{c.i1, c.i2, c.i3, c.i4}), e.i);
  EXPECT_DOUBLE_EQ(c.r1, e.r1);
  EXPECT_DOUBLE_EQ(c.r2, e.r2);
  const std::array<double, 4> x{c.x1, c.x2, c.x3, c.x4};
  for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(x[k], e.x[k]) << "CMDExtraPar" << k + 1;
  EXPECT_EQ(c.s1, e.s1);
  EXPECT_EQ(c.s2, "");
  EXPECT_EQ(c.xs1 + c.xs2 + c.xs3, "unberührtunberührtunberührt");
}

// A dialog as shown: caption, text, real numbers or whole, and per row
// label, limits and the value offered.
struct ShownDialog {
  const char* caption;
  const char* text;
  bool real;
  std::array<const char*, 4> label;
  std::array<double, 4> min, max, value;
};

inline void expectShown(const std::pair<HFParamDialog, bool>& got, const ShownDialog& e) {
  SCOPED_TRACE(e.caption);
  EXPECT_EQ(got.first.caption, e.caption);
  EXPECT_EQ(got.first.text, e.text);
  EXPECT_EQ(got.second, e.real);
  for (size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(got.first.label[r], e.label[r]) << "row " << r + 1;
    EXPECT_DOUBLE_EQ(got.first.min[r], e.min[r]) << "row " << r + 1;
    EXPECT_DOUBLE_EQ(got.first.max[r], e.max[r]) << "row " << r + 1;
    EXPECT_DOUBLE_EQ(got.first.value[r], e.value[r]) << "row " << r + 1;
  }
}

// One scripted answer: OK with these values, OK as shown (nullopt), or cancel.
struct Answer {
  bool cancel = false;
  std::optional<std::array<double, 4>> values;
};
inline const Answer kAsShown{};
inline const Answer kCancel{true, std::nullopt};
inline Answer okWith(std::array<double, 4> v) { return {false, v}; }

// The rows beneath a top menu of the tree, one line per row:
// "<level> <name> <Index> "<caption>"[ sub]".
inline std::vector<std::string> treeBelow(int topIndex) {
  const auto tree = HFMenuTree();
  std::vector<std::string> out;
  size_t k = 0;
  while (k < tree.size() && !(tree[k].level == 0 && tree[k].index == topIndex)) ++k;
  for (++k; k < tree.size() && tree[k].level > 0; ++k) {
    const HFMenuRow& r = tree[k];
    out.push_back(std::to_string(r.level) + " " + r.name + " " + std::to_string(r.index) + " \"" + r.caption + "\"" +
                  (r.submenu() ? " sub" : ""));
  }
  return out;
}
