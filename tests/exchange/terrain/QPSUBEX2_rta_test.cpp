// "RTA Uni engine": index lists through a program of the script machine. The
// main road runs the real assembler and processor and is compared with a
// target list that Python builds from the same source by the writing rules.
#include <filesystem>

#include "exchange/terrain/QPSUBEX2.h"
#include "exchange_test_util.h"
#include "projection/QPSUBRTT.h"
#include "script/RTA.h"
#include "script/RTAServices.h"

namespace {

using exchangetest::ExchangeTest;

bool realMachine(QRLList<double>& in, QRLList<double>& out, const std::string& program, int32_t mode) {
  return SUBRttCallFunction(RMMat[0], 0, RMMat[0], 0, in, out, program, mode);
}

class RtaEngineTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    RTAInstall(&rta);
    RTAResetTables();
    IdxRta = {};
    SUBIdxListRttCallHook = &realMachine;
  }
  void TearDown() override {
    SUBIdxListRttCallHook = nullptr;
    RTAInstall(nullptr);
    ExchangeTest::TearDown();
  }
  std::string program(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    writeFile("p.rta", text);
    return file("p.rta");
  }
  // One run with the dialog values d and separator and the three names.
  void run(double d, double sep, const std::string& source, const std::string& target, const std::string& prog) {
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{d, sep, 0, 0}});
    h->answerOpen(source);
    h->answerSave(target);
    h->answerOpen(prog);
    SUBIdxListRtaEngine();
  }
  RTAHeadless rta;
};

const std::vector<std::string> kAffine = {"mov x' x", "add x' 1", "mov y' y", "mul y' 2", "mov z' z",
                                          "mov zd' 100", "exit"};

TEST_F(RtaEngineTest, TransformsEveryPointLikeTheWritingRules) {
  // Comment, empty, unreadable and tab lines; commas and "#" as separators;
  // index 3.6 is written as 4 whatever zd' holds; no end after the last line.
  const std::string source =
      "10;20;30;7\r\n; a remark\r\n\r\n# 1.3 -2.2 3 3.6\r\nbad line\r\n\t\t\r\n1,5 2,5 3 7\r\n"
      "-0.004 1e3 -7 2 9 9\r\nword word word word\r\n0 0 0 1";
  writeFile("src.xyz", source);
  const std::string prog = program(kAffine);
  for (const auto& [d, sep] : std::vector<std::pair<int, int>>{{2, 5}, {0, 1}, {4, 2}, {8, 6}, {1, 3}}) {
    run(d, sep, file("src.xyz"), file("out.xyz"), prog);
    ASSERT_EQ(FIXErrCode, 0) << status();
    ASSERT_TRUE(runPython(R"PY(
import re, sys
d, sep = int(sys.argv[1]), int(sys.argv[2])
data = open('src.xyz', 'rb').read()
seps = ['\t', ' ', ',', ';', ', ', '; ']
out, pos, lines, valid, bad = [], 0, 0, 0, 0
def num(v, d):
    return '%.*f' % (d, v)
def idx(v):
    return str(int(v + 0.5) if v >= 0 else -int(-v + 0.5))
while len(data) - pos > 7:
    end = len(data)
    for k in range(pos, len(data)):
        if data[k] in (10, 13):
            end = k
            break
    line = data[pos:end].decode('latin-1')
    pos = end
    if pos < len(data) and data[pos] == 13: pos += 1
    if pos < len(data) and data[pos] == 10: pos += 1
    lines += 1
    t = line.strip(' ')
    if not t or t[0] in "';!?/*": continue
    f = [x for x in re.split('[ ;#:,\t]+', t) if x]
    if len(f) < 4:
        bad += 1
        out.append(seps[sep-1].join([num(-9999, d)] * 3 + ['-9999']))
        continue
    def val(s):
        m = re.match(r'^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?', s)
        return float(m.group(0)) if m else 0.0
    x, y, z, i = (val(s) for s in f[:4])
    valid += 1
    out.append(seps[sep-1].join([num(x + 1, d), num(2 * y, d), num(z, d), idx(i)]))
open('expected.xyz', 'wb').write(''.join(l + '\r\n' for l in out).encode('latin-1'))
open('counts.txt', 'w').write('%d %d %d' % (lines, valid, bad))
)PY",
                          std::to_string(d) + " " + std::to_string(sep)));
    EXPECT_EQ(readFile("out.xyz"), readFile("expected.xyz")) << d << " " << sep;
    const std::vector<double> n = readNumbers("counts.txt");
    EXPECT_EQ(status(), "RTA Uni engine. " + std::to_string(int(n[0])) + " Zeilen gelesen, " +
                            std::to_string(int(n[1])) + " gültige Punkte (" + std::to_string(int(n[2])) +
                            " ungültige Punkte).");
  }
  // The issue's own line: x + 1, 2 y, z with 2 decimals and ", ".
  writeFile("one.xyz", "10;20;30;7\r\n");
  run(2, 5, file("one.xyz"), file("one_out.xyz"), prog);
  EXPECT_EQ(readFile("one_out.xyz"), "11.00, 40.00, 30.00, 7\r\n");
}

TEST_F(RtaEngineTest, StatusTextsAndCounts) {
  // 9 lines: 2 comments, 1 unreadable, 6 valid, the last one valid.
  writeFile("nine.xyz", "1 1 1 1\r\n;c\r\n2 2 2 1\r\n3 3 3 1\r\n'c\r\nx y\r\n4 4 4 2\r\n5 5 5 2\r\n6 6 6 2\r\n");
  hf.text2.log.clear();
  run(4, 2, file("nine.xyz"), file("out.xyz"), program(kAffine));
  const std::vector<std::string>& texts = hf.text2.log;
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "RTA Uni engine: Zeile 9, Punkt 6");
  EXPECT_EQ(texts.back(), "RTA Uni engine. 9 Zeilen gelesen, 6 gültige Punkte (1 ungültige Punkte).");
  EXPECT_EQ(crlfLines(readFile("out.xyz"))[3], "-9999.0000 -9999.0000 -9999.0000 -9999");
  // A source shorter than 8 bytes: an empty target and nothing counted.
  writeFile("short.xyz", "1 2 3 4");
  run(4, 2, file("short.xyz"), file("short_out.xyz"), program(kAffine));
  EXPECT_TRUE(std::filesystem::exists(file("short_out.xyz")));
  EXPECT_EQ(readFile("short_out.xyz"), "");
  EXPECT_EQ(status(), "RTA Uni engine. 0 Zeilen gelesen, 0 gültige Punkte (0 ungültige Punkte).");
}

TEST_F(RtaEngineTest, DialogsAndMissingNamesTouchNoFile) {
  writeFile("src.xyz", "1 2 3 4\r\n");
  writeFile("old.xyz", "old\r\n");
  // First call: 4 decimals and separator 0, shown as 1; a cancelled dialog
  // keeps what it returns.
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  SUBIdxListRtaEngine();
  EXPECT_EQ(status(), "RTA Uni engine: Abgebrochen. ");
  ASSERT_FALSE(hf.paramDialogs.empty());
  const HFParamDialog& shown = hf.paramDialogs.back().first;
  EXPECT_EQ(shown.caption, "RTA Uni engine: Parameterdialog");
  EXPECT_EQ(shown.label[0], "Anzahl Nachkommastellen: ");
  EXPECT_EQ(shown.label[1], "Separator 1-6 (Tab/Space/,/;/CS/SS):");
  EXPECT_EQ(shown.label[2], "");
  EXPECT_EQ(shown.value[0], 4);
  EXPECT_EQ(shown.value[1], 0);  // the dialog raises it to its minimum 1
  EXPECT_EQ(shown.min[1], 1);
  EXPECT_TRUE(hf.paramDialogs.back().second);
  EXPECT_EQ(IdxRta.separator, 1);
  const struct {
    int names;
    const char* text;
  } cases[] = {
      {0, "RTA Uni engine: Kein Quellistenname eingegeben, Funktionsabbruch."},
      {1, "RTA Uni engine: Kein Ziellistenname eingegeben, Funktionsabbruch."},
      {2, "RTA Uni engine: Kein Programmname eingegeben, Funktionsabbruch."},
  };
  for (const auto& c : cases) {
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{2, 3, 0, 0}});
    h->answerOpen(c.names > 0 ? file("src.xyz") : "");
    if (c.names >= 1) h->answerSave(c.names > 1 ? file("old.xyz") : "");
    if (c.names >= 2) h->answerOpen("");
    SUBIdxListRtaEngine();
    EXPECT_EQ(status(), c.text);
    EXPECT_EQ(readFile("old.xyz"), "old\r\n");
  }
  // Fractional entries are rounded: 2.5 decimals is 2, separator 3.6 is 4.
  run(2.5, 3.6, file("src.xyz"), file("out.xyz"), program(kAffine));
  EXPECT_EQ(readFile("out.xyz"), "2.00;4.00;3.00;4\r\n");
}

TEST_F(RtaEngineTest, AProgramThatDoesNotLoadEndsBeforeThePoints) {
  writeFile("src.xyz", "1 2 3 4\r\n");
  writeFile("old.xyz", "old\r\n");
  run(4, 1, file("src.xyz"), file("old.xyz"), program({}));
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Color engine/Transformator: Datei war leer. Dateiende erreicht.");
  EXPECT_EQ(readFile("old.xyz"), "old\r\n");
  // An assembly error is reported by the load; the code is 0 again but no
  // point is transformed.
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  rta.haltAnswers.push_back({RTAHeadless::HaltAnswer::Continue, 0});
  run(4, 1, file("src.xyz"), file("old.xyz"), program({"frob x' x", "exit"}));
  EXPECT_EQ(readFile("old.xyz"), "old\r\n");
}

// A stand-in machine whose fifth run is aborted by the operator.
int gRuns = 0;
bool abortingMachine(QRLList<double>& in, QRLList<double>& out, const std::string&, int32_t mode) {
  if (mode == 1) return true;
  if (++gRuns == 5) {
    FIXErrCode = 90;
    return false;
  }
  for (int k = 1; k <= 4; ++k) out(k) = in(k);
  out(1) = gRuns == 3 ? std::nan("") : in(1);
  out(2) = gRuns == 4 ? 9.999999999999e99 : in(2);
  return false;
}

TEST_F(RtaEngineTest, AnAbortLeavesTheOldTargetWhole) {
  writeFile("src.xyz", "1 1 1 1\r\n2 2 2 1\r\n3 3 3 1\r\n4 4 4 1\r\n5 5 5 1\r\n6 6 6 1\r\n");
  writeFile("old.xyz", "old\r\n");
  SUBIdxListRttCallHook = &abortingMachine;
  gRuns = 0;
  run(0, 2, file("src.xyz"), file("old.xyz"), file("src.xyz"));
  EXPECT_EQ(status(), "RTA Uni engine: Programm abgebrochen.");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(readFile("old.xyz"), "old\r\n");
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  // Without the abort: a non-finite result is -9999, a huge one is written in full.
  writeFile("four.xyz", "1 1 1 1\r\n2 2 2 1\r\n3 3 3 1\r\n4 4 4 1\r\n");
  gRuns = 0;
  run(2, 2, file("four.xyz"), file("out.xyz"), file("four.xyz"));
  const std::vector<std::string> lines = crlfLines(readFile("out.xyz"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "-9999.00 3.00 3.00 1");
  EXPECT_EQ(lines[3], "4.00 9999999999999" + std::string(87, '0') + ".00 4.00 1");
}

}  // namespace
