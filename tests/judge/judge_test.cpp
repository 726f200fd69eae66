// The tests' outside judges (tests/judge.h): only a judge that is not
// installed skips a test, and not even that where the test command requires
// every judge; a judge that is there and fails (an exit code, a signal, no
// answer, a module it cannot load) fails the test with its error output.
#include "tests/judge.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// An environment variable set (or removed) for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

enum class Outcome { Passed, Skipped, Failed };

const char* text(Outcome o) { return o == Outcome::Passed ? "passed" : o == Outcome::Skipped ? "skipped" : "failed"; }

struct Reported {
  Outcome outcome = Outcome::Passed;
  std::string messages;
};

// What a test made of `body` would come to, as GoogleTest judges a test: a
// failure fails it, else a skip skips it.
template <class Body>
Reported run(Body body) {
  ::testing::TestPartResultArray parts;
  {
    ::testing::ScopedFakeTestPartResultReporter fake(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &parts);
    body();
  }
  Reported r;
  bool skipped = false, failed = false;
  for (int i = 0; i < parts.size(); ++i) {
    skipped = skipped || parts.GetTestPartResult(i).skipped();
    failed = failed || parts.GetTestPartResult(i).failed();
    r.messages += std::string(parts.GetTestPartResult(i).message()) + "\n";
  }
  r.outcome = failed ? Outcome::Failed : skipped ? Outcome::Skipped : Outcome::Passed;
  return r;
}

// A test of the usual form: the judges it needs, then the judgement.
void judgedBy(const std::string& program) {
  QUOREL_NEED_JUDGES(.python = {"json"});
  const judge::Verdict v = judge::python(program);
  ASSERT_TRUE(v.answered());
  EXPECT_EQ(v.out, "42\n");
}

TEST(Judge, OnlyAMissingJudgeSkipsAndNotWhereEveryJudgeIsRequired) {
  QUOREL_NEED_JUDGES(.tools = {"python3"});
  // A package that is installed but lacks a module it needs itself.
  const std::filesystem::path site = std::filesystem::absolute("site");
  std::filesystem::create_directories(site / "quorel_broken_package");
  std::ofstream(site / "quorel_broken_package" / "__init__.py") << "import quorel_no_such_dependency\n";
  const ScopedEnv path("PYTHONPATH", site.c_str());
  const struct Case {
    const char* what;
    judge::Needs needs;
    const char* python;  // QUOREL_PYTHON; nullptr: Debian's python3
    Outcome outcome, required;
    const char* says;  // in the messages of a skip or failure
  } cases[] = {
      {"a tool on PATH", {.tools = {"sh"}}, nullptr, Outcome::Passed, Outcome::Passed, ""},
      {"a tool not on PATH", {.tools = {"sh", "quorel-no-such-judge"}}, nullptr, Outcome::Skipped, Outcome::Failed,
       "not installed: quorel-no-such-judge"},
      {"a module python3 has", {.python = {"json", "xml.etree"}}, nullptr, Outcome::Passed, Outcome::Passed, ""},
      {"a module python3 lacks", {.python = {"json", "quorel_no_such_module"}}, nullptr, Outcome::Skipped,
       Outcome::Failed, "quorel_no_such_module"},
      {"a module of a package python3 lacks", {.python = {"quorel_no_such_package.gdal"}}, nullptr,
       Outcome::Skipped, Outcome::Failed, "quorel_no_such_package.gdal"},
      {"a package that lacks a module of its own", {.python = {"quorel_broken_package.gdal"}}, nullptr,
       Outcome::Failed, Outcome::Failed, "No module named 'quorel_no_such_dependency'"},
      {"python3 not there", {.python = {"json"}}, "/nonexistent/python3", Outcome::Skipped, Outcome::Failed,
       "python3 (/nonexistent/python3)"},
      {"python3 failing to look", {.python = {"json"}}, "/bin/false", Outcome::Failed, Outcome::Failed,
       "exited with 1"},
  };
  for (const Case& c : cases) {
    for (const bool required : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (required ? ", every judge required" : ""));
      const ScopedEnv python("QUOREL_PYTHON", c.python);
      const ScopedEnv require("QUOREL_JUDGES_REQUIRED", required ? "1" : nullptr);
      const Reported r = run([&] { QUOREL_NEED_JUDGES(.python = c.needs.python, .tools = c.needs.tools); });
      const Outcome want = required ? c.required : c.outcome;
      EXPECT_EQ(text(r.outcome), std::string(text(want))) << r.messages;
      EXPECT_NE(r.messages.find(c.says), std::string::npos) << r.messages;
    }
  }
}

TEST(Judge, AJudgeThatRanAndFailedFailsTheTestWithItsErrorOutput) {
  QUOREL_NEED_JUDGES(.tools = {"python3"});
  const struct Case {
    const char* what;
    const char* program;
    Outcome outcome;
    const char* says;
  } cases[] = {
      {"an answer", "print(42)", Outcome::Passed, ""},
      {"an exit code", "import sys\nprint(42)\nsys.exit('the reference broke')", Outcome::Failed,
       "the reference broke"},
      {"a malformed input", "import json\nprint(json.loads('{1'))", Outcome::Failed, "JSONDecodeError"},
      {"a module it cannot load", "import quorel_no_such_module\nprint(42)", Outcome::Failed,
       "No module named 'quorel_no_such_module'"},
      {"a signal", "import os, signal\nos.kill(os.getpid(), signal.SIGKILL)", Outcome::Failed, "the judge ["},
      {"no answer", "pass", Outcome::Failed, "printed no answer"},
  };
  for (const Case& c : cases) {
    for (const bool required : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (required ? ", every judge required" : ""));
      const ScopedEnv require("QUOREL_JUDGES_REQUIRED", required ? "1" : nullptr);
      const Reported r = run([&] { judgedBy(c.program); });
      EXPECT_EQ(text(r.outcome), std::string(text(c.outcome))) << r.messages;
      EXPECT_NE(r.messages.find(c.says), std::string::npos) << r.messages;
    }
  }
}

TEST(Judge, CommandsKeepTheirOutputAndTellHowTheyEnded) {
  const struct Case {
    std::vector<std::string> argv;
    bool answered, passed;
    const char* out;
    const char* says;
  } cases[] = {
      {{"sh", "-c", "echo 42; echo warned >&2"}, true, true, "42\n", ""},
      {{"true"}, false, true, "", "printed no answer"},
      {{"sh", "-c", "echo half; echo 'the judge broke' >&2; exit 3"}, false, false, "half\n", "exited with 3"},
      {{"sh", "-c", "echo half; kill -KILL $$"}, false, false, "half\n", "the judge [sh -c 'echo half; kill -KILL $$']"},
      {{"quorel-no-such-judge"}, false, false, "", "quorel-no-such-judge: not found"},
      {{"/nonexistent/judge", "x"}, false, false, "", "could not be started"},
      // Arguments reach the judge as they are, quotes and all.
      {{"printf", "%s|", "it's", "a b", "$HOME", ""}, true, true, "it's|a b|$HOME||", ""},
      // Much output on both pipes at once: neither waits for the other.
      {{"sh", "-c", "head -c 300000 /dev/zero >&2; head -c 300000 /dev/zero; echo end >&2"}, true, true, nullptr,
       ""},
  };
  for (const Case& c : cases) {
    const judge::Verdict v = judge::run(c.argv);
    SCOPED_TRACE(v.command);
    if (c.out)
      EXPECT_EQ(v.out, c.out);
    else
      EXPECT_EQ(v.out.size() + v.err.size(), 600004u);
    EXPECT_EQ(bool(v.answered()), c.answered);
    EXPECT_EQ(bool(v.passed()), c.passed);
    const std::string said = v.answered().message();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  // The error output comes with the failure, apart from the answer.
  const judge::Verdict v = judge::run({"sh", "-c", "echo 'the judge broke' >&2; exit 3"});
  EXPECT_EQ(v.err, "the judge broke\n");
  EXPECT_NE(std::string(v.passed().message()).find("the judge broke"), std::string::npos);
}

TEST(Judge, RunsInTheFolderGivenReadsTheInputGivenAndJoinsTheErrorOutputWhenAsked) {
  std::filesystem::create_directories("sub");
  std::ofstream("sub/in.txt") << "from the file\n";
  judge::Options o;
  o.folder = "sub";
  o.input = "in.txt";  // in the judge's own folder
  const judge::Verdict v = judge::run({"sh", "-c", "cat; pwd; echo warned >&2"}, o);
  ASSERT_TRUE(v.answered());
  EXPECT_EQ(v.out, "from the file\n" + std::filesystem::absolute("sub").string() + "\n");
  EXPECT_EQ(v.err, "warned\n");
  // Without an input, the judge reads nothing, not the test's own input.
  EXPECT_EQ(judge::run({"sh", "-c", "cat; echo end"}).out, "end\n");
  o = {};
  o.errorsInAnswer = true;
  const judge::Verdict joined = judge::run({"sh", "-c", "echo one; echo two >&2; echo three"}, o);
  EXPECT_EQ(joined.out, "one\ntwo\nthree\n");
  EXPECT_EQ(joined.err, "");
}

// Arguments built as one line split as a shell would split them.
TEST(Judge, WordsSplitAtBlanksOutsideQuotes) {
  const struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {"run"}},
      {"  a \t b\n", {"run", "a", "b"}},
      {"in.raw out.raw 'neg' 230.5", {"run", "in.raw", "out.raw", "neg", "230.5"}},
      {"\"a b\" 'it\"s' x''y ''", {"run", "a b", "it\"s", "xy", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(judge::words({"run"}, c.line), c.words) << c.line;
}

// A temporary folder and working folder whose names hold a quote and a
// space, as a user's TMPDIR may: every way to a judge still answers.
TEST(Judge, AnswersFromAFolderWhoseNameHoldsAQuoteAndASpace) {
  QUOREL_NEED_JUDGES(.python = {"json"}, .tools = {"sh"});
  const std::filesystem::path odd = std::filesystem::absolute("it's a folder");
  std::filesystem::create_directories(odd);
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(odd);
  const ScopedEnv tmp("TMPDIR", odd.c_str());
  {
    const Reported r = run([] { QUOREL_NEED_JUDGES(.python = {"json"}, .tools = {"sh"}); });
    EXPECT_EQ(text(r.outcome), std::string("passed")) << r.messages;
  }
  std::ofstream(odd / "data.txt") << "7\n";
  const judge::Verdict py =
      judge::python("import os, sys\nprint(int(open(sys.argv[1]).read()) * 6, os.path.basename(os.getcwd()))",
                    {(odd / "data.txt").string()});
  EXPECT_TRUE(py.answered());
  EXPECT_EQ(py.out, "42 it's a folder\n");
  const judge::Verdict sh = judge::run({"sh", "-c", "cat \"$1\"", "sh", (odd / "data.txt").string()});
  EXPECT_TRUE(sh.answered());
  EXPECT_EQ(sh.out, "7\n");
  judge::Options o;
  o.folder = odd;
  o.input = odd / "data.txt";
  EXPECT_EQ(judge::run({"cat"}, o).out, "7\n");
  // The script file goes with the run.
  std::size_t left = 0;
  for (const auto& e : std::filesystem::directory_iterator(odd)) left += e.path().extension() == ".py";
  EXPECT_EQ(left, 0u);
  std::filesystem::current_path(was);
}

}  // namespace
