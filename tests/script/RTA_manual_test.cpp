// The RT manual text: its layout and its fixed blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script/RTAManual.h"
#include "tests/judge.h"

namespace {

// The lines of a CR LF text whose last line is ended too; a lone CR or LF
// fails the test.
std::vector<std::string> linesOf(const std::string& text) {
  // The loop cuts the text at each CR LF in turn; a rest with no CR LF after it is reported and
  // dropped, so "a\r\nb" gives {"a"} and one failure.
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find("\r\n", from);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end with CR LF";
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  // Any CR or LF still inside a line was a lone one, since every CR LF pair was used up as a
  // separator above.
  for (const std::string& l : lines) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
  return lines;
}

// Returns the first exact match; on a miss it reports a failure and returns lines.size(), which
// block() clamps, so a missing heading gives an empty chapter rather than a read past the end.
size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  ADD_FAILURE() << "missing line: " << line;
  return lines.size();
}

// Lines [from, to) as LF-ended text.
std::string block(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string out;
  // The bound on lines.size() keeps a range built from a failed lookup inside the vector. Each
  // line gets LF, so the hashed text no longer holds CR LF.
  for (size_t i = from; i < to && i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

// Writes the bytes in binary mode to a temp file and lets python3's hashlib print the SHA-256 hex
// digest. If the file cannot be opened, the text it returns never equals a digest, so the
// comparison fails.
std::string sha256(const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "rta_manual_block.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "<no temp file>";
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::string h = judge::answer(judge::run(
      {"python3", "-c", "import hashlib,sys;print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())", path}));
  while (!h.empty() && (h.back() == '\n' || h.back() == '\r')) h.pop_back();
  return h;
}

// The chapter headings in their required order; both tests find chapters by exact whole-line match
// against these.
const char* const kHeadings[] = {
    "1.  BEFEHLE",          "2.  DAS PROGRAMM",       "3.  OPERANDEN",
    "4.  VORDEFINIERTE VARIABLEN", "5.  EIN- UND AUSGABE", "6.  FELDER UND POINTER",
    "7.  ABARBEITEN UND DEBUGGEN", "8.  ANMERKUNGEN",   "9.  FEHLERCODES",
};

TEST(RTAManual, LayoutHeadingsAndLineEnds) {
  const std::string text = RTAManualText();
  // Two calls must give identical text.
  EXPECT_EQ(text, RTAManualText());
  // rfind with position 0 checks for this prefix only at the very start of the text.
  EXPECT_EQ(text.rfind("\r\nVA-RERUREZID\r\n============\r\n\r\n1.  BEFEHLE\r\n\r\n", 0), 0u);
  const std::vector<std::string> lines = linesOf(text);
  size_t previous = 0;
  for (size_t h = 0; h < std::size(kHeadings); ++h) {
    const size_t at = indexOf(lines, kHeadings[h]);
    ASSERT_LT(at + 1, lines.size());
    EXPECT_GT(at, previous);
    previous = at;
    // After each heading comes exactly one blank line and then text.
    EXPECT_EQ(lines[at + 1], "") << kHeadings[h];
    EXPECT_NE(lines[at + 2], "") << kHeadings[h];
    if (h > 0) {
      // The three lines joined are empty only if all three are empty, so every later heading
      // follows exactly three blank lines.
      EXPECT_EQ(lines[at - 1] + lines[at - 2] + lines[at - 3], "") << kHeadings[h];
      EXPECT_NE(lines[at - 4], "") << kHeadings[h];
    }
  }
  for (const std::string& l : lines) {
    EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank: " << l;
    // The number format is set by printn; there is no format instruction.
    EXPECT_NE(l.rfind("format  ", 0), 0u) << l;
    EXPECT_EQ(l.find("format-Befehl"), std::string::npos) << l;
  }
  EXPECT_NE(text.find("RT unterscheidet keine Datentypen. Jeder Operand ist immer nur ein Symbol."), std::string::npos);
  EXPECT_NE(text.find("b = -99"), std::string::npos);
  EXPECT_NE(text.find("    sin     a              ; Berechne nun den Sinus von a\r\n"), std::string::npos);
}

// The fixed blocks, column for column: the hashes are those that
// rta_manual_blocks.py prints for the language reference document.
TEST(RTAManual, FixedBlocksMatchTheReference) {
  const std::vector<std::string> lines = linesOf(RTAManualText());
  // A chapter runs from two lines past its heading to just before the three blank lines of the
  // next heading; the last chapter runs to the end.
  auto chapter = [&](size_t h) {
    const size_t from = indexOf(lines, kHeadings[h]) + 2;
    const size_t to = h + 1 < std::size(kHeadings) ? indexOf(lines, kHeadings[h + 1]) - 3 : lines.size();
    return block(lines, from, to);
  };
  // The table runs from the line starting "Zur Feineinstellung" through the line starting "  9
  // PRINTABLE/COMMA:", inclusive, hence tableEnd + 1.
  size_t table = 0;
  while (table < lines.size() && lines[table].rfind("Zur Feineinstellung", 0) != 0) ++table;
  size_t tableEnd = table;
  while (tableEnd < lines.size() && lines[tableEnd].rfind("  9 PRINTABLE/COMMA:", 0) != 0) ++tableEnd;
  ASSERT_LT(tableEnd, lines.size());
  EXPECT_EQ(sha256(chapter(0)), "091e45bd6937ea7a71faca7a340e8ff044dff1c1052c245bf0a61e47698abdb9");
  EXPECT_EQ(sha256(chapter(3)), "9b04ab02ee81e77fcb285e18f35fb7fc798e185ba184517a1b91c89a6a094a9a");
  EXPECT_EQ(sha256(block(lines, table, tableEnd + 1)),
            "1e2fb762273970b82959bf70f46266df0a5e1d8fa994020aa5ef30d9353d7338");
  EXPECT_EQ(sha256(chapter(8)), "661fae603083bf087c2f6b0198bb54a0e1de6b171713152cc026bb2a0cb526c8");
  // Tabs stay tabs.
  EXPECT_NE(chapter(3).find(" r0 ... r7\t8 allgemeine Register\n"), std::string::npos);
  EXPECT_NE(chapter(0).find(" s t  \t\tZeichenketten)\n"), std::string::npos);
}

}  // namespace
