// The scripted platform double for tests.
//
// A test installs a Headless (best through HeadlessTest or ScopedHeadless of
// platform/headless/gtest.h), queues the answers of the boxes and dialogs it
// expects, runs the code and checks what was recorded:
//
//   platform::headless::HeadlessTest fixture, or
//   platform::headless::ScopedHeadless h;          // installs, settings in memory
//   h->answerBox("Bilddatei speichern", platform::kIdYes);
//   h->answerOpen("/tmp/a.fix", /*readOnlyTicked=*/true);
//   h->cancelDialog();
//   h->answerInput("Radiotyp", "CMYK");             // input boxes: text, preset or cancel
//   h->onDoEvents(3, [] { DIAabortflag = true; });  // on the 3rd doEvents from now
//   ... run the code ...
//   EXPECT_EQ(h->boxes().at(0).title, "Bilddatei speichern");
//
// A box or dialog with no matching answer is a test failure that the code
// under test cannot catch: it is recorded in failures(), passed to the failure
// handler, and the box is then dismissed (the answer of its frame close:
// Cancel, No for Yes/No, OK for OK-only; dialogs cancelled). The default
// handler prints the failure and aborts the process; the gtest helpers replace
// it with ADD_FAILURE, which marks the running test failed at once. No C++
// exception is involved, so no catch(...) in the program can swallow it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/printer.h"
#include "platform/sinks.h"

namespace platform::headless {

// One box as it was shown.
struct BoxRecord {
  std::string title;   // "Quorel" when none was given
  std::string prompt;
  int flags = 0;
  int buttons = 0;        // kMbOK, kMbOKCancel, kMbYesNo, kMbYesNoCancel
  int icon = 0;           // kMbIcon... or 0
  int defaultButton = 1;  // 1..3
  int answer = 0;         // the kId... returned
  bool scripted = false;  // false: no answer was queued (a failure)
};

// One input box as it was shown.
struct InputRecord {
  std::string title;  // "Quorel" when none was given
  std::string prompt;
  std::string preset;
  std::string answer;     // the text returned ("" = cancelled)
  bool scripted = false;  // false: no answer was queued (a failure)
};

// A queued input-box answer, found like a BoxAnswer. cancel: the box is
// cancelled (returns ""); keepPreset: OK on the proposed text unchanged.
struct InputAnswer {
  std::string titleContains;
  std::string textContains;
  std::string text;
  bool cancel = false;
  bool keepPreset = false;
  int times = 1;  // < 0: every box
};

// One file dialog as it was shown.
struct DialogRecord {
  FileDialogRequest request;
  FileDialogResult result;
  bool scripted = false;
};

struct ColorRecord {
  uint32_t initial = 0;
  std::string title;
  std::optional<uint32_t> result;
  bool scripted = false;
};

struct PrintRecord {
  bool image = false;
  std::string text;  // the text printed
  PrintTextOptions options;
  RgbImage picture;  // the picture printed
  std::string documentName;
};

// A queued box answer: the first queued answer whose title and text contain
// the given pieces (empty matches all) answers the box.
struct BoxAnswer {
  std::string titleContains{};
  std::string textContains{};
  int answer = 1;  // kIdOK ...
  int times = 1;   // how many boxes it answers; < 0: every box
};

class Headless : public Backend {
 public:
  Headless();
  ~Headless() override;

  // ---- scripting ----
  Headless& answerBox(std::string titleContains, int answer, int times = 1);
  Headless& answerBox(BoxAnswer a);
  // Input boxes: OK with this text, OK on the preset, or Cancel.
  Headless& answerInput(std::string titleContains, std::string text, int times = 1);
  Headless& answerInput(InputAnswer a);
  Headless& acceptInputPreset(std::string titleContains, int times = 1);
  Headless& cancelInput(std::string titleContains, int times = 1);
  // The next file dialog: an open dialog returning this name (read-only box
  // ticked or not), a save dialog returning this name, or either cancelled.
  Headless& answerOpen(std::string fileName, bool readOnlyTicked = false);
  Headless& answerSave(std::string fileName);
  Headless& cancelDialog();
  // The next colour dialog: this colour (0x00BBGGRR) or cancel (nullopt).
  Headless& answerColor(std::optional<uint32_t> color);
  // Runs action during the n-th doEvents call from now (n >= 1), after the
  // tick counter has advanced.
  Headless& onDoEvents(int n, std::function<void()> action);
  // Ticks added per doEvents call (default 1); 0 freezes the counter.
  void setTicksPerDoEvents(int64_t n) { ticksPerDoEvents_ = n; }
  void advanceTicks(int64_t n) { ticks_ += n; }

  // What happens to an unanswered box or dialog (see above).
  using FailureHandler = std::function<void(const std::string& message)>;
  void setFailureHandler(FailureHandler handler);

  // ---- records ----
  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  const std::vector<InputRecord>& inputs() const { return inputs_; }
  const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
  const std::vector<ColorRecord>& colors() const { return colors_; }
  const std::vector<PrintRecord>& prints() const { return prints_; }
  const std::vector<std::string>& failures() const { return failures_; }
  int64_t doEventsCalls() const { return doEventsCalls_; }
  // Answers queued but never used (a test may expect none to be left).
  size_t pendingBoxAnswers() const { return boxAnswers_.size(); }
  size_t pendingInputAnswers() const { return inputAnswers_.size(); }
  size_t pendingDialogAnswers() const { return dialogAnswers_.size(); }
  size_t pendingColorAnswers() const { return colorAnswers_.size(); }
  void clearRecords();

  // Printing succeeds by default; false makes every job fail.
  void setPrinterAvailable(bool on) { printerAvailable_ = on; }
  // Opening `path` for reading fails with `err` (EACCES, say) until this
  // double is destroyed (see platform/fileopen.h).
  Headless& refuseOpen(const std::string& path, int err);

  // ---- Backend ----
  int messageBox(const MsgBoxRequest& request) override;
  std::string inputBox(const InputBoxRequest& request) override;
  FileDialogResult fileDialog(const FileDialogRequest& request) override;
  std::optional<uint32_t> chooseColor(uint32_t initial, const std::string& title) override;
  void doEvents() override;
  int64_t ticks() override { return ticks_; }
  void setClipboardText(const std::string& utf8) override;
  std::string clipboardText() override;
  void setClipboardImage(const RgbImage& image) override;
  RgbImage clipboardImage() override;
  bool printText(const std::string& text, const PrintTextOptions& options,
                 const std::string& pdfPath) override;
  bool printImage(const RgbImage& image, const std::string& documentName,
                  const std::string& pdfPath) override;

 private:
  enum class DialogKind { Open, Save, Cancel };
  struct DialogAnswer {
    DialogKind kind;
    std::string fileName;
    bool readOnly;
  };
  struct Scheduled {
    int64_t call;
    std::function<void()> action;
  };
  void fail(const std::string& message);

  std::deque<BoxAnswer> boxAnswers_;
  std::deque<InputAnswer> inputAnswers_;
  std::deque<DialogAnswer> dialogAnswers_;
  std::deque<std::optional<uint32_t>> colorAnswers_;
  std::vector<Scheduled> scheduled_;
  std::vector<BoxRecord> boxes_;
  std::vector<InputRecord> inputs_;
  std::vector<DialogRecord> dialogs_;
  std::vector<ColorRecord> colors_;
  std::vector<PrintRecord> prints_;
  std::vector<std::string> failures_;
  FailureHandler failureHandler_;
  int64_t ticks_ = 0;
  int64_t ticksPerDoEvents_ = 1;
  int64_t doEventsCalls_ = 0;
  std::string clipText_;
  RgbImage clipImage_;
  bool clipHasImage_ = false;
  bool printerAvailable_ = true;
  bool refusedOpens_ = false;
};

// A status sink that keeps every text written, and a progress sink that keeps
// every position set, for tests that check the sequence.
class RecordingStatusSink : public MemoryStatusSink {
 public:
  void setText(const std::string& t) override {
    MemoryStatusSink::setText(t);
    texts.push_back(t);
  }
  std::vector<std::string> texts;
};

class RecordingProgressSink : public MemoryProgressSink {
 public:
  void setValue(double v) override {
    MemoryProgressSink::setValue(v);
    values.push_back(v);
  }
  std::vector<double> values;
};

}  // namespace platform::headless
