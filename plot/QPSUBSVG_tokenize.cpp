// QPSUBSVG: the tokenizer of SVG symbol files and the element directory.
//
// The prepared text marks comments, end tags, empty-element ends and strings
// with marker words; inside strings the character 191 stands for a blank, so
// the joined text can be split at blanks. Every irregularity becomes one
// protocol line, nothing stops the run.
#include <string_view>

#include "core/HP.h"
#include "platform/text.h"
#include "plot/QPSUBSVG.h"

namespace {

constexpr std::string_view kTOC = "«[TOC]»";
constexpr std::string_view kEOC = "«[EOC]»";
constexpr std::string_view kTOX = "«[TOX]»";
constexpr std::string_view kEOX = "«[EOX]»";
constexpr std::string_view kTOS = "«[TOS]»";
constexpr std::string_view kEOS = "«[EOS]»";
constexpr std::string_view kStringBlank = "¿";  // character 191

// Every occurrence of what replaced by with, left to right, non-overlapping.
// false when there was none (s unchanged).
bool replaceIn(std::string& s, std::string_view what, std::string_view with) {
  size_t f = s.find(what);
  if (f == std::string::npos) return false;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (f != std::string::npos) {
    out.append(s, pos, f - pos);
    out.append(with);
    pos = f + what.size();
    f = s.find(what, pos);
  }
  out.append(s, pos, std::string::npos);
  s.swap(out);
  return true;
}

// Repeats a replacement `times` times; a pass that finds nothing ends early,
// since every further pass would find nothing either.
void replaceTimes(std::string& s, std::string_view what, std::string_view with, int times) {
  for (int k = 0; k < times; ++k)
    if (!replaceIn(s, what, with)) return;
}

// Steps 1.1 to 1.4 for one line; inString is carried from line to line.
std::string prepareLine(std::string line, bool& inString) {
  replaceIn(line, "\t", " ");
  replaceIn(line, "\r\n", " ");
  replaceIn(line, "\n", " ");
  replaceIn(line, "\r", " ");
  replaceIn(line, "<!--", " «[TOC]» ");
  replaceIn(line, "-->", " «[EOC]» ");
  replaceIn(line, "/>", " «[EOX]» ");
  replaceIn(line, "</", " «[TOX]» ");
  // Only ASCII characters are changed, and no byte of a multi-byte UTF-8
  // sequence is ASCII, so walking bytes walks characters here.
  std::string out;
  out.reserve(line.size() + line.size() / 4 + 8);
  for (const char c : line) {
    if (c == '"') {
      inString = !inString;
      out += inString ? " «[TOS]»" : "«[EOS]» ";
    } else if (inString) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') out += kStringBlank;
      else out += c;
    } else if (c == '>') {
      out += " > ";
    } else if (c == '<') {
      out += " < ";
    } else if (c == '=') {
      out += " = ";
    } else {
      out += c;
    }
  }
  if (inString) out += kStringBlank;
  else out += ' ';
  return out;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string typeOf(const std::string& t) {
  if (t.empty()) return "any";
  const char c = t.front();
  if (isLetter(c)) return t.find(' ') == std::string::npos ? "nam" : "any";
  if ((c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-') return SVGIsLocaleNumber(t) ? "val" : "any";
  if (c == '<' || c == '>' || c == '/' || c == '=') return "fix";
  if (c == '"') return t.size() >= 2 && t.back() == '"' ? "dat" : "any";
  return "any";
}

void newEntry(std::string name) {
  SVGElement e;
  e.name = std::move(name);
  e.attributeNames.assign(1, std::string());
  e.attributeValues.assign(1, std::string());
  SVGElements.push_back(std::move(e));
  ++SVGElementCount;
  SVGAttributeCount = 0;
}

void protocol(int32_t i, const char* code, const std::string& text) { SUBSvgProtocolEntry(i, code, text); }

void tokenize() {
  // Steps 1 and 2: prepare and compress every line.
  bool inString = false;
  const int32_t lo = SVGSourceLines.lbound, hi = SVGSourceLines.ubound();
  for (int32_t i = lo; i <= hi; ++i) {
    std::string line = prepareLine(std::move(SVGSourceLines(i)), inString);
    replaceTimes(line, "          ", " ", 10);
    replaceTimes(line, "  ", " ", 10);
    replaceTimes(line, "¿¿", "¿", 80);
    SVGSourceLines(i) = std::move(line);
  }
  // Step 3: every line joins the text.
  std::string text;
  size_t total = 0;
  for (const std::string& l : SVGSourceLines.v) total += l.size();
  text.reserve(total);
  for (const std::string& l : SVGSourceLines.v) text += l;
  // Step 4: split at every blank (an empty text has no parts).
  SVGRawTokens.clear();
  if (!text.empty()) {
    size_t pos = 0;
    for (;;) {
      const size_t f = text.find(' ', pos);
      if (f == std::string::npos) {
        SVGRawTokens.emplace_back(text, pos);
        break;
      }
      SVGRawTokens.emplace_back(text, pos, f - pos);
      pos = f + 1;
    }
  }
  std::string().swap(text);
  // Step 5: keep the tokens outside comments.
  std::vector<std::string>& tokens = SVGTokens.v;
  int64_t depth = 0;
  for (const std::string& raw : SVGRawTokens) {
    if (raw.empty()) continue;
    if (raw == kTOC) ++depth;
    if (depth == 0) {
      std::string t = raw;
      replaceIn(t, kTOX, "</");
      replaceIn(t, kEOX, "/>");
      replaceIn(t, kTOS, "\"");
      replaceIn(t, kEOS, "\"");
      replaceIn(t, kStringBlank, " ");
      tokens.push_back(std::move(t));
    }
    if (raw == kEOC) --depth;
  }
  if (tokens.empty()) tokens.emplace_back();
  SVGTokenCount = static_cast<int32_t>(tokens.size());
  // Steps 6 and 7: types, lower-cased names, the typing warnings.
  SVGTokenTypes.v.clear();
  SVGTokenTypes.v.reserve(tokens.size());
  for (std::string& t : tokens) {
    SVGTokenTypes.v.push_back(typeOf(t));
    if (SVGTokenTypes.v.back() == "nam") t = platform::toLower(t);
  }
  for (int32_t i = 1; i <= SVGTokenCount; ++i) {
    const std::string& ty = SVGTokenTypes(i);
    if (ty == "any") protocol(i, "W201", "Token ist weder Festzeichen, noch Bezeichner, String oder Zahl");
    else if (ty == "val") protocol(i, "W202", "Zahlentoken sollten in Doppelhochkomma stehen");
  }
  // Step 8: the directory.
  int state = 0;
  for (int32_t i = 1; i <= SVGTokenCount; ++i) {
    const std::string& t = SVGTokens(i);
    const std::string& ty = SVGTokenTypes(i);
    const bool fix = ty == "fix";
    switch (state) {
      case 0:
        if (t == "<") state = 1;
        else if (t == "</") state = -1;
        break;
      case 1:
        if (ty == "nam") {
          newEntry(t);
          state = 2;
        } else {
          protocol(i, "W203", "Ein Elementbezeichner wurde vergeblich erwartet");
        }
        break;
      case -1:
        if (ty == "nam") {
          newEntry("/" + t);
          state = 2;
        } else {
          protocol(i, "W203", "Ein Abschlusselementbezeichner wurde vergeblich erwartet");
        }
        break;
      case 2:
        if (fix && t == ">") {
          state = 0;
        } else if (fix && t == "/>") {
          newEntry("/" + SVGElements[static_cast<size_t>(SVGElementCount)].name);
          state = 0;
        } else if (ty == "nam") {
          SVGElement& e = SVGElements[static_cast<size_t>(SVGElementCount)];
          ++SVGAttributeCount;
          e.attributeNames.resize(static_cast<size_t>(SVGAttributeCount) + 1);
          e.attributeValues.resize(static_cast<size_t>(SVGAttributeCount) + 1);
          e.attributeNames[static_cast<size_t>(SVGAttributeCount)] = t;
          state = 3;
        } else {
          protocol(i, "W204", "Ein Attributbezeichner wurde vergeblich erwartet");
        }
        break;
      case 3:
        if (fix && (t == ">" || t == "/>")) {
          state = 0;
        } else if (fix && t == "=") {
          state = 4;
        } else {
          protocol(i, "I101", "Ein Attributbezeichner sollte von einem = gefolgt sein, geht aber auch so");
          state = 4;
        }
        break;
      default: {  // 4: a value is expected
        std::string& value = SVGElements[static_cast<size_t>(SVGElementCount)]
                                 .attributeValues[static_cast<size_t>(SVGAttributeCount)];
        if ((fix && t == ">") || t == "/>") {
          protocol(i, "W206", "Unerwarteter Elementabschluss nach »=«, dem eigentlich ein Attributwert folgen soll");
          state = 0;
        } else if (ty == "dat") {
          value = t.substr(1, t.size() - 2);
          state = 2;
        } else if (ty == "val") {
          value = t;
          protocol(i, "I102", "Zahl auch ohne \" als Attributwert übernommen, was nicht völlig korrekt ist.");
          state = 2;
        } else {
          protocol(i, "W207", "Attributwert wurde vergeblich erwartet");
        }
        break;
      }
    }
  }
}

}  // namespace

void SUBSvgTokenize() {
  // Every run starts from scratch.
  SVGRawTokens.clear();
  SVGTokens = QRLList<std::string>();
  SVGTokens.v.clear();
  SVGTokenTypes = QRLList<std::string>();
  SVGTokenTypes.v.clear();
  SVGTokenCount = 0;
  SVGElements.assign(1, SVGElement{});
  SVGElements[0].attributeNames.assign(1, std::string());
  SVGElements[0].attributeValues.assign(1, std::string());
  SVGElementCount = 0;
  SVGAttributeCount = 0;
  HPTrapInRunGeneration([] { tokenize(); });
}
