// USGS DEM files built in code: an A record and profiles of B records, each
// field at its position, reals with the D exponent as the producers write them.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace demtest {

struct DemSpec {
  std::string fileName = "TEST DEM";  // element 1, up to 140 bytes (Windows-1252)
  int32_t refSystem = 0, planUnit = 3, elevUnit = 2;
  double corners[8] = {28800, 169200, 28800, 172800, 32400, 172800, 32400, 169200};
  double minEl = -35.25, maxEl = 2499;
  int32_t m = 1, profiles = 3;                // element 16
  int32_t length = 150;                       // elevations per profile (B element 2, m)
  int32_t rowIdent = 1, bColumns = 1;         // B elements 1 (row) and 2 (n)
  double datum = 0;
  int32_t writtenProfiles = -1;               // profiles actually written (-1: all)
  std::function<int32_t(int32_t j, int32_t k)> value = [](int32_t j, int32_t k) { return 10 * k + j; };
  std::function<void(std::string& a)> patchA;  // last changes to the A record
};

inline void put(std::string& rec, int pos, const std::string& text) { rec.replace(static_cast<size_t>(pos - 1), text.size(), text); }
inline std::string num(const char* fmt, double v) {
  char b[64];
  std::snprintf(b, sizeof b, fmt, v);
  std::string s = b;
  for (char& c : s)
    if (c == 'E') c = 'D';
  return s;
}
inline std::string i6(int32_t v) { return num("%6.0f", v); }
inline std::string r24(double v) { return num("%24.15E", v); }
inline std::string r12(double v) { return num("%12.6E", v); }

// Records a profile of n elevations occupies.
inline int32_t recordsOf(int32_t n) { return n <= 146 ? 1 : 1 + (n - 146 + 169) / 170; }

inline std::string buildDem(const DemSpec& s) {
  std::string a(1024, ' ');
  put(a, 1, s.fileName.substr(0, 140));
  put(a, 145, i6(1));
  put(a, 151, i6(1));
  put(a, 157, i6(s.refSystem));
  put(a, 163, i6(0));
  for (int k = 0; k < 15; ++k) put(a, 169 + 24 * k, r24(0));
  put(a, 529, i6(s.planUnit));
  put(a, 535, i6(s.elevUnit));
  put(a, 541, i6(4));
  for (int k = 0; k < 8; ++k) put(a, 547 + 24 * k, r24(s.corners[k]));
  put(a, 739, r24(s.minEl));
  put(a, 763, r24(s.maxEl));
  put(a, 787, r24(0));
  put(a, 811, i6(0));
  put(a, 817, r12(1));
  put(a, 829, r12(1));
  put(a, 841, r12(1));
  put(a, 853, i6(s.m));
  put(a, 859, i6(s.profiles));
  if (s.patchA) s.patchA(a);
  std::string out = a;
  const int32_t count = s.writtenProfiles < 0 ? s.profiles : s.writtenProfiles;
  for (int32_t j = 1; j <= count; ++j) {
    std::string rec(1024, ' ');
    put(rec, 1, i6(s.rowIdent));
    put(rec, 7, i6(j));
    put(rec, 13, i6(s.length));
    put(rec, 19, i6(s.bColumns));
    put(rec, 25, r24(s.corners[0] + (j - 1) * 1.0));
    put(rec, 49, r24(s.corners[1]));
    put(rec, 73, r24(s.datum));
    put(rec, 97, r24(s.minEl));
    put(rec, 121, r24(s.maxEl));
    int pos = 145;
    for (int32_t k = 1; k <= s.length; ++k) {
      if (pos > 1015) {
        out += rec;
        rec.assign(1024, ' ');
        pos = 1;
      }
      put(rec, pos, i6(s.value(j, k)));
      pos += 6;
    }
    out += rec;
  }
  return out;
}

}  // namespace demtest
