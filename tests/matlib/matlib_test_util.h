// Helpers shared by the matrix library tests: files in the working directory
// and the outside judge (Debian's python3 with numpy and geographiclib).
#pragma once
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "tests/python3.h"

namespace matlib_test {

inline void writeBytes(const std::string& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string readBytes(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Shortest text that reads back to exactly x.
inline std::string exact(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// Runs a python3 program and returns its standard output; empty when python
// or a module it imports is missing.
inline std::string python(const std::string& program) {
  const std::string script = "matlib_judge.py";
  writeBytes(script, program);
  std::string out;
  FILE* p = popen((QUOREL_PYTHON " " + script + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) out.clear();
  std::remove(script.c_str());
  return out;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

}  // namespace matlib_test
