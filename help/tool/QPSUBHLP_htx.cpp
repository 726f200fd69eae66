#include "QPSUBHLP_htx.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "platform/text.h"

namespace {

constexpr const char* kEol = "\r\n";
constexpr size_t kBoxWidth = 76;

// Blanks up to n characters (characters, not bytes).
std::string padChars(std::string s, size_t n) {
  const size_t c = platform::charCount(s);
  if (c < n) s.append(n - c, ' ');
  return s;
}

// A character C++ would read differently in a comment (a control character,
// which would end or disturb the line) becomes a blank.
std::string commentSafe(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  // A backslash at the end, even with blanks after it, would splice the next
  // line into the comment: a closing "//" keeps it from being last.
  const size_t last = out.find_last_not_of(' ');
  if (last != std::string::npos && out[last] == '\\') out += " //";
  return out;
}

// One row of the header box: "* ", the text padded to fit, "*".
std::string boxRow(const std::string& text) { return "// * " + padChars(commentSafe(text), kBoxWidth - 3) + "*"; }
// A row with a text at the left and one ending at the right border.
std::string boxRowTwoSided(const std::string& left, const std::string& right) {
  return boxRow(padChars(left, kBoxWidth - 3 - platform::charCount(right)) + right);
}

// The line as a C++ string literal: quote and backslash escaped, control
// characters as three-digit octal escapes (never merged with a following
// digit), everything else as it stands in UTF-8.
std::string literal(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", u);
      out += buf;
    } else if (ch == '?') {
      out += "\\?";  // no trigraph can form, whatever the compiler's mode
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string sixDigits(int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", n);
  return buf;
}

}  // namespace

std::vector<std::string> HLPHtxReadLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(platform::fromCp1252(text.substr(start, end - start)));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

bool HLPHtxIsHelpLine(std::string_view line) { return line.empty() || line[0] != ';'; }

std::string HLPHtxCompile(const std::vector<std::string>& lines, const std::string& outputPath) {
  std::string out;
  out.reserve(256 * 1024);
  const auto put = [&out](const std::string& s) {
    out += s;
    out += kEol;
  };

  // The header box.
  const std::string stars(kBoxWidth, '*');
  std::string path = platform::toUpper(outputPath);
  if (platform::charCount(path) > 35) path = platform::leftChars(path, 35);
  put("// " + stars);
  put(boxRowTwoSided("QDINIHDE.cpp / QDINIHEN.cpp", "QUOREL SOURCE MODULE"));
  put(boxRow(""));
  put(boxRow(padChars(path, 35) + " -- QUOREL: HILFSTEXTDEFINITION"));
  put(boxRow(std::string(66, '=')));
  put(boxRow(""));
  put(boxRow("Hier steht der Quelltext des Unterprogrammes SUBHelpInit()."));
  put(boxRow(""));
  put(boxRow("Das Modul erzeugt dynamisch und gelinkt einen globalen Hilfetext"));
  put(boxRow("HLPDeHelpText"));
  put(boxRow(""));
  put(boxRow("Ausserdem benötigt SUBHelpInit folgende externe Referenzen:"));
  put(boxRow(""));
  put(boxRow(padChars("HLPMaxPageNumb (int32_t)", 28) + "Hier wird die Seitenanzahl eingetragen."));
  put(boxRow(padChars("HLPMaxChapterNumb (int32_t)", 28) + "Hier wird die Kapitelanzahl eingetragen."));
  put(boxRow(""));
  put(boxRow("Anmerkung: Ein »DE« in Dateiname und Variablennamen des Hilfetextes ist"));
  put(boxRow("für künftige Erweiterungen Deutsch/Englisch/Französisch/Tschechisch ..."));
  put(boxRow("vorgesehen."));
  put(boxRow(""));
  put(boxRow("WICHTIGER HINWEIS:"));
  put(boxRow(""));
  put(boxRow("Ä N D E R U N G E N   H I E R   S I N D   V Ö L L I G   S I N N L O S !"));
  put(boxRow(""));
  put(boxRow("DIESER QUELLTEXT STAMMT NICHT VON EINEM PROGRAMMIERER, SONDERN VON HTX!"));
  put(boxRow(""));
  put(boxRow("Generiert von SUBHelpCompileHTXFile, Zielsprache C++20."));
  put(boxRow(""));
  put("// " + stars);
  // The preamble: the globals and the initialiser's declaration.
  put("#include \"help/QDINIHDE.h\"");
  // Lines may hold NUL characters: the literals carry their length.
  put("using namespace std::string_literals;");

  // First pass: the help lines.
  int32_t count = 0;
  for (const std::string& l : lines)
    if (HLPHtxIsHelpLine(l)) ++count;

  // The head of the initialiser.
  put("");
  put("//");
  put("// SUBHelpInit -- INITIALISIERUNG DES HILFESYSTEMS");
  put("// " + std::string(47, '='));
  put("");
  put("void SUBHelpInit() {");
  put("  //");
  put("  // HelpInit initialisiert das Hilfetextsystem.");
  put("  //");
  put("  // Externe globale Referenzen:");
  put("  //");
  put("  // Die globale Variable HLPDeHelpText muss extern als ");
  put("  // dynamisches String-Feld deklariert sein, wird auf die");
  put("  // Zeilenanzahl redimensioniert mit je einer Zeile pro");
  put("  // Feldelement mit dem Helptext gefüllt.");
  put("  //");
  put("  // Die globale Variable HLPMaxPageNumb muss extern als int32_t");
  put("  // deklariert sein und wird mit der Seitenanzahl gefüllt.");
  put("  //");
  put("  // Die globale Variable HLPMaxChapterNumb muss extern als int32_t deklariert");
  put("  // sein und wird mit der Kapitelanzahl gefüllt.");
  put("  //");
  put("");
  put("  if (HLPUBound() > 1) return;    // Nicht mehrfach initialisieren ...");
  put("");
  put("  HLPMaxPageNumb = 0;");
  put("  HLPMaxChapterNumb = 0;");
  put("  HLPRedim(" + std::to_string(count) + ");");
  put("");

  // Second pass.
  int32_t n = 0;
  for (const std::string& l : lines) {
    if (HLPHtxIsHelpLine(l)) {
      ++n;
      put("  /* " + sixDigits(n) + " */ HLPDeHelpText[" + std::to_string(n) + "] = " +
          literal(platform::rtrimBlanks(l)) + "s;");
    } else {
      put("  // " + commentSafe(l));
    }
    const std::string head = platform::toUpper(platform::leftChars(l, 4));
    if (head == "#PAG") put("  HLPMaxPageNumb = HLPMaxPageNumb + 1;");
    if (head == "#CHA") put("  HLPMaxChapterNumb = HLPMaxChapterNumb + 1;");
  }
  put("}");
  return out;
}

bool HLPHtxCompileFile(const std::string& sourcePath, const std::string& outputPath, std::string& error) {
  std::string text;
  {
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
      error = "Htx-Datei " + sourcePath + " ist nicht lesbar.";
      return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
      error = "Htx-Datei " + sourcePath + " ist nicht lesbar.";
      return false;
    }
    text = std::move(ss).str();
  }
  const std::string unit = HLPHtxCompile(HLPHtxReadLines(text), outputPath);
  const std::string temp = outputPath + ".htxtmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(unit.data(), static_cast<std::streamsize>(unit.size()));
    if (out) out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      error = "Ausgabedatei " + outputPath + " ist nicht schreibbar.";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, outputPath, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    error = "Ausgabedatei " + outputPath + " ist nicht schreibbar.";
    return false;
  }
  return true;
}

int HLPHtxToolMain(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Aufruf: quorel_htxc HTX-DATEI AUSGABEDATEI\n";
    return 1;
  }
  std::string error;
  if (!HLPHtxCompileFile(argv[1], argv[2], error)) {
    std::cerr << "quorel_htxc: " << error << "\n";
    return 1;
  }
  return 0;
}
