// PLTLIB: PATH, the path data of SVG drawn with the pen.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "plot/PLTLIB.h"

using namespace pltdetail;

namespace {

// Separators read as one blank each; "\r\n" is one separator.
bool isSeparator(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\0' || c == ',' || c == '~';
}

// How many blanks a run of n blanks keeps: the run is shrunk ten times by
// taking four blanks as one and then ten times by taking two as one, as the
// path reader always has; only runs beyond a billion blanks keep more than one.
size_t keptBlanks(size_t n) {
  for (int k = 0; k < 10; ++k) n = n / 4 + n % 4;
  for (int k = 0; k < 10; ++k) n = n / 2 + n % 2;
  return n;
}

// The tokens of the unescaped path data s, as views into s. A blank stands
// behind every letter (and every character beyond ASCII, kept whole), so a
// letter ends its token; the blanks between two tokens that a run keeps beyond
// the first give empty tokens. Walking s once spares the copies of the whole
// text that replacing each separator and each run would make.
std::vector<std::string_view> pathTokenViews(std::string_view s) {
  std::vector<std::string_view> tokens;
  const size_t n = s.size();
  size_t blanks = 0;            // the run of blanks since the last token
  size_t start = std::string_view::npos;  // where the open token began
  for (size_t i = 0; i < n;) {
    const char ch = s[i];
    if (isSeparator(ch)) {
      if (start != std::string_view::npos) {
        tokens.push_back(s.substr(start, i - start));
        start = std::string_view::npos;
      }
      i += ch == '\r' && i + 1 < n && s[i + 1] == '\n' ? 2 : 1;
      ++blanks;
      continue;
    }
    if (start == std::string_view::npos) {
      if (!tokens.empty())
        for (size_t k = keptBlanks(blanks); k > 1; --k) tokens.emplace_back();
      start = i;
      blanks = 0;
    }
    const unsigned char c = static_cast<unsigned char>(ch);
    ++i;
    if (c < 65) continue;
    if (c >= 0xC0)
      while (i < n && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    tokens.push_back(s.substr(start, i - start));
    start = std::string_view::npos;
    blanks = 1;
  }
  if (start != std::string_view::npos) tokens.push_back(s.substr(start));
  return tokens;
}

}  // namespace

std::vector<std::string> PLTPathTokens(const std::string& path) {
  const std::string s = QRLUnescape(path);
  const std::vector<std::string_view> views = pathTokenViews(s);
  return std::vector<std::string>(views.begin(), views.end());
}

namespace {
// An optional sign, digits and at most one decimal point, at least one digit.
bool isNumber(std::string_view s) {
  size_t i = 0, digits = 0, points = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if (s[i] == '.' && ++points <= 1) continue;
    else return false;
  }
  return digits > 0;
}

QRLList<double> pointOf(const PLTPair& p) {
  QRLList<double> v(1, 2);
  v(1) = p[0];
  v(2) = p[1];
  return v;
}
}  // namespace

namespace {
template <class Token>
void pathArgs(const std::vector<Token>& tokens, int32_t& i, std::vector<double>& args) {
  args.assign(1, 0.0);
  const int32_t n = static_cast<int32_t>(tokens.size());
  if (i == n) {
    args[0] = -1;
    return;
  }
  while (i + 1 <= n && isNumber(tokens[static_cast<size_t>(i)])) {
    ++i;
    args.push_back(QRLStrToDbl(tokens[static_cast<size_t>(i - 1)]));
  }
}
}  // namespace

void PLTPathArgs(const std::vector<std::string>& tokens, int32_t& i, std::vector<double>& args) {
  pathArgs(tokens, i, args);
}

int PLTPathGroupSize(char up) {
  switch (up) {
    case 'H':
    case 'V':
      return 1;
    case 'C':
      return 6;
    case 'S':
    case 'Q':
      return 4;
    case 'A':
      return 7;
    default:  // M, L, T
      return 2;
  }
}

PLTPathGroup PLTPathPoints(char up, bool rel, const double* v, const PLTPair& start, const PLTPair& ctl) {
  const auto& J = GLBJitter;
  const double ox = rel ? start[0] : 0, oy = rel ? start[1] : 0;
  // The reflection of the control point in the current point (S and T).
  const PLTPair mirrored{start[0] + (start[0] - ctl[0]), start[1] + (start[1] - ctl[1])};
  PLTPathGroup p;
  switch (up) {
    case 'M':
      p.end = {ox + v[0], oy + v[1]};
      p.ctl = p.end;
      break;
    case 'L':
      p.end = rel ? PLTPair{start[0] + v[0] + J[3], start[1] + v[1] + J[4]} : PLTPair{v[0] + J[1], v[1] + J[2]};
      p.ctl = p.end;
      break;
    case 'H':
      p.end = rel ? PLTPair{start[0] + v[0] + J[7], start[1] + J[8]} : PLTPair{v[0] + J[5], start[1] + J[6]};
      p.ctl = p.end;
      break;
    case 'V':
      p.end = rel ? PLTPair{start[0] + J[11], start[1] + v[0] + J[12]} : PLTPair{start[0] + J[9], v[0] + J[10]};
      p.ctl = p.end;
      break;
    case 'C':
    case 'S': {
      p.c1 = up == 'C' ? PLTPair{ox + v[0], oy + v[1]} : mirrored;
      const double* w = up == 'C' ? v + 2 : v;
      p.c2 = {ox + w[0], oy + w[1]};
      p.end = {ox + w[2], oy + w[3]};
      p.ctl = p.c2;
      break;
    }
    case 'Q':
    case 'T': {
      p.c1 = up == 'Q' ? PLTPair{ox + v[0], oy + v[1]} : mirrored;
      const double* w = up == 'Q' ? v + 2 : v;
      p.end = {ox + w[0], oy + w[1]};
      p.ctl = p.c1;
      break;
    }
    default:  // A
      p.end = {ox + v[5], oy + v[6]};
      p.ctl = p.end;
      break;
  }
  return p;
}

void PLTPath(ImageMatrix& pixels, int32_t store, const std::string& path, const QRLList<float>& z,
             bool closeToStart) {
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  PLTPathErrors.clear();
  status("Vektorplot: Pfadinterpretation " + path + " ...");
  const QRLList<float> zz = pad32List(z);
  auto error = [](int32_t i, const char* code, const std::string& text) {
    char num[16];
    std::snprintf(num, sizeof num, "%03d", static_cast<int>(i));
    PLTPathErrors += std::string("  [POS") + num + "-E." + code + "]: " + text + "\r\n";
  };
  const std::string text = QRLUnescape(path);
  const std::vector<std::string_view> tokens = pathTokenViews(text);
  const int32_t n = static_cast<int32_t>(tokens.size());
  if (n == 0) error(0, "NUL", "Zeichenkette leer");
  bool started = false;
  PLTPair& cur = PLTCurrentPoint;
  PLTPair& ctl = PLTControlPoint;
  // One pair of point lists for all lines: a path of a million segments
  // would otherwise allocate two lists per segment.
  QRLList<double> lineFrom(1, 2), lineTo(1, 2);
  auto line = [&](const PLTPair& to) {
    lineFrom.v[0] = cur[0];
    lineFrom.v[1] = cur[1];
    lineTo.v[0] = to[0];
    lineTo.v[1] = to[1];
    PLTPlotLine(pixels, store, lineFrom, lineTo, zz, false);
  };
  std::vector<double> a;
  for (int32_t i = 1; i <= n; ++i) {
    const std::string_view tok = tokens[static_cast<size_t>(i - 1)];
    if (tok.empty()) continue;
    static const std::string kLetters = "MmLlHhVvCcSsQqTtAaZz";
    if (tok.size() != 1 || kLetters.find(tok[0]) == std::string::npos) {
      error(i, "UNK", "Kommando »" + std::string(tok) + "« unbekannt");
      continue;
    }
    const char c = tok[0];
    const char up = static_cast<char>(c & ~0x20);
    const bool rel = c != up;
    switch (up) {
      case 'M': status("Vektorplot: Pfadkommando Moveto"); break;
      case 'L': status("Vektorplot: Pfadkommando Lineto"); break;
      case 'H': status("Vektorplot: Pfadkommando Horizontal Lineto"); break;
      case 'V': status("Vektorplot: Pfadkommando Vertical Lineto"); break;
      case 'C': status("Vektorplot: Pfadkommando Bézier Curveto"); break;
      case 'S': status("Vektorplot: Pfadkommando Smooth Bézier Curveto"); break;
      case 'Q': status("Vektorplot: Pfadkommando Quadratic Bézier Curveto"); break;
      case 'T': status("Vektorplot: Pfadkommando SmooTh Quadratic Bézier Curveto"); break;
      case 'A': status("Vektorplot: Pfadkommando Arcto"); break;
      default: status("Vektorplot: Pfadkommando CloZepath"); break;
    }
    if (up == 'Z') {
      if (started) {
        line(PLTSubpathStart);
        if (closeToStart) cur = ctl = PLTSubpathStart;
      } else {
        error(i, "INZ", "Z-Kommando ohne Vorkommando nicht ausführbar");
      }
      continue;
    }
    const int per = PLTPathGroupSize(up);
    pathArgs(tokens, i, a);
    // Only an error names the command.
    const auto letters = [up] {
      return std::string(1, up) + "(" + std::string(1, static_cast<char>(up | 0x20)) + ")-Kommando";
    };
    if (a[0] == -1) {
      error(i, "EOS", "Zeichenkettenende bei " + letters());
      break;
    }
    const size_t groups = (a.size() - 1) / static_cast<size_t>(per);
    if (groups == 0) {
      error(i, "ARG", "Zu wenig Argumente bei " + letters());
      continue;
    }
    for (size_t g = 0; g < groups; ++g) {
      const double* v = a.data() + 1 + g * static_cast<size_t>(per);
      const PLTPair start = cur;
      const PLTPathGroup p = PLTPathPoints(up, rel, v, start, ctl);
      switch (up) {
        case 'M':
          PLTSubpathStart = PLTAuxPoint = p.end;
          break;
        case 'L':
        case 'H':
        case 'V':
          line(p.end);
          break;
        case 'C':
        case 'S':
          PLTPlotBezier(pixels, store, pointOf(start), pointOf(p.c1), pointOf(p.c2), pointOf(p.end), zz);
          break;
        case 'Q':
        case 'T':
          PLTPlotQBezier(pixels, store, pointOf(start), pointOf(p.c1), pointOf(p.end), zz);
          break;
        default:  // A
          PLTPlotArc(pixels, store, pointOf(start), v[0], v[1], v[2], v[3], v[4], pointOf(p.end), zz);
          break;
      }
      cur = p.end;
      ctl = p.ctl;
      started = true;
    }
  }
  if (!PLTPathErrors.empty()) {
    FIXErrCode = 88;
    status("Vektorplot: Pfadinterpretation fertig. Es ist ein (sind mehrere) Fehler aufgetreten.");
  } else {
    status("Vektorplot: Pfadinterpretation erfolgreich abgeschlossen.");
  }
}
