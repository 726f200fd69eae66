// Small helpers of the Fix-file tests: whole files as byte strings, numbers at
// byte offsets and new headers.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "fixlib/FIXLIB.h"

namespace fixtest {

inline std::string bytesOf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <class T>
T elementAt(const std::string& bytes, size_t off) {
  T v;
  std::memcpy(&v, bytes.data() + off, sizeof v);
  return v;
}

inline FIXHeader header(int32_t X, int32_t Y, int NoB, const char* typ) {
  FIXHeader h;
  uint8_t nob = static_cast<uint8_t>(NoB);
  FIXHdrInit(h, X, Y, nob, 1, typ);
  return h;
}

}  // namespace fixtest
