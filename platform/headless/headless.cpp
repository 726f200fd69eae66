// The scripted test double of the platform.
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"
#include "platform/fileopen.h"

namespace platform::headless {
namespace {

// An empty needle matches every string, so an answer without a title or text piece answers any
// box.
bool contains(const std::string& hay, const std::string& needle) {
  return needle.empty() || hay.find(needle) != std::string::npos;
}

// Only used in failure messages; a button group not listed here prints "?".
const char* buttonsName(int flags) {
  switch (msgBoxButtons(flags)) {
    case kMbOK: return "OK";
    case kMbOKCancel: return "OK/Abbrechen";
    case kMbYesNoCancel: return "Ja/Nein/Abbrechen";
    case kMbYesNo: return "Ja/Nein";
    default: return "?";
  }
}

}  // namespace

// Until a handler is set, an unanswered box prints to stderr and aborts, so an unscripted run
// cannot carry on silently.
Headless::Headless() {
  failureHandler_ = [](const std::string& m) {
    std::fprintf(stderr, "Quorel test double: %s\n", m.c_str());
    std::abort();
  };
}
Headless::~Headless() {
  // Only uninstalls itself if still installed, leaving any backend installed after it in place.
  if (installedBackend() == this) setBackend(nullptr);
  // Passing an empty path lifts every refusal in the shared table, not only those this double set.
  if (refusedOpens_) refuseOpening("", 0);
}

Headless& Headless::refuseOpen(const std::string& path, int err) {
  refusedOpens_ = true;
  refuseOpening(path, err);
  return *this;
}

Headless& Headless::answerBox(std::string titleContains, int answer, int times) {
  return answerBox(BoxAnswer{std::move(titleContains), {}, answer, times});
}
Headless& Headless::answerBox(BoxAnswer a) {
  boxAnswers_.push_back(std::move(a));
  return *this;
}
Headless& Headless::answerInput(std::string titleContains, std::string text, int times) {
  return answerInput(InputAnswer{std::move(titleContains), {}, std::move(text), false, false, times});
}
Headless& Headless::answerInput(InputAnswer a) {
  inputAnswers_.push_back(std::move(a));
  return *this;
}
Headless& Headless::acceptInputPreset(std::string titleContains, int times) {
  return answerInput(InputAnswer{std::move(titleContains), {}, {}, false, true, times});
}
Headless& Headless::cancelInput(std::string titleContains, int times) {
  return answerInput(InputAnswer{std::move(titleContains), {}, {}, true, false, times});
}
Headless& Headless::answerOpen(std::string fileName, bool readOnlyTicked) {
  dialogAnswers_.push_back({DialogKind::Open, std::move(fileName), readOnlyTicked});
  return *this;
}
Headless& Headless::answerSave(std::string fileName) {
  dialogAnswers_.push_back({DialogKind::Save, std::move(fileName), false});
  return *this;
}
Headless& Headless::cancelDialog() {
  dialogAnswers_.push_back({DialogKind::Cancel, {}, false});
  return *this;
}
Headless& Headless::answerColor(std::optional<uint32_t> color) {
  colorAnswers_.push_back(color);
  return *this;
}
Headless& Headless::onDoEvents(int n, std::function<void()> action) {
  // The due call is counted from the calls made so far: after 5 calls, n 3 fires on call 8; n
  // below 1 means the very next call.
  scheduled_.push_back({doEventsCalls_ + (n < 1 ? 1 : n), std::move(action)});
  return *this;
}

void Headless::setFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }

// Queued answers, scheduled actions, tick and call counters are kept; only what was recorded is
// dropped.
void Headless::clearRecords() {
  boxes_.clear();
  inputs_.clear();
  dialogs_.clear();
  colors_.clear();
  prints_.clear();
  failures_.clear();
}

// The failure is stored before the handler runs, because the default handler aborts and never
// returns.
void Headless::fail(const std::string& message) {
  failures_.push_back(message);
  if (failureHandler_) failureHandler_(message);
}

int Headless::messageBox(const MsgBoxRequest& r) {
  BoxRecord rec;
  rec.title = r.title;
  rec.prompt = r.prompt;
  rec.flags = r.flags;
  rec.buttons = msgBoxButtons(r.flags);
  rec.icon = msgBoxIcon(r.flags);
  rec.defaultButton = msgBoxDefault(r.flags);
  // The first matching answer in queue order wins; times 2 answers two boxes and is then erased,
  // while times 0 or below is never counted down and answers forever.
  for (auto it = boxAnswers_.begin(); it != boxAnswers_.end(); ++it) {
    if (!contains(r.title, it->titleContains) || !contains(r.prompt, it->textContains)) continue;
    rec.answer = it->answer;
    rec.scripted = true;
    // The erase leaves the iterator invalid, so the loop is left at once through the return.
    if (it->times > 0 && --it->times == 0) boxAnswers_.erase(it);
    boxes_.push_back(rec);
    return rec.answer;
  }
  // The box is recorded with scripted false before fail runs, so a handler that inspects boxes()
  // already sees it.
  rec.answer = msgBoxDismissResult(r.flags);
  boxes_.push_back(rec);
  fail("unanswered message box [" + r.title + "] (" + buttonsName(r.flags) + "): " + r.prompt);
  return rec.answer;
}

std::string Headless::inputBox(const InputBoxRequest& r) {
  InputRecord rec;
  rec.title = r.title;
  rec.prompt = r.prompt;
  rec.preset = r.preset;
  for (auto it = inputAnswers_.begin(); it != inputAnswers_.end(); ++it) {
    if (!contains(r.title, it->titleContains) || !contains(r.prompt, it->textContains)) continue;
    // cancel takes precedence over keepPreset, which takes precedence over the scripted text.
    rec.answer = it->cancel ? std::string() : it->keepPreset ? r.preset : it->text;
    rec.scripted = true;
    if (it->times > 0 && --it->times == 0) inputAnswers_.erase(it);
    inputs_.push_back(rec);
    return rec.answer;
  }
  // An unanswered input box returns an empty string, the same as a cancelled one.
  inputs_.push_back(rec);
  fail("unanswered input box [" + r.title + "]: " + r.prompt);
  return rec.answer;
}

FileDialogResult Headless::fileDialog(const FileDialogRequest& r) {
  DialogRecord rec;
  rec.request = r;
  const char* kind = r.save ? "save" : "open";
  // File dialogs take answers strictly in queue order, without matching on the title.
  if (dialogAnswers_.empty()) {
    dialogs_.push_back(rec);
    fail(std::string("unanswered ") + kind + " dialog [" + r.title + "]");
    return rec.result;
  }
  const DialogAnswer a = dialogAnswers_.front();
  // A Cancel answer fits either kind of dialog; a mismatched Open or Save answer stays queued, and
  // the dialog returns the default result.
  if ((a.kind == DialogKind::Open && r.save) || (a.kind == DialogKind::Save && !r.save)) {
    dialogs_.push_back(rec);
    fail(std::string("unexpected ") + kind + " dialog [" + r.title + "]: the next answer is for " +
         (r.save ? "an open" : "a save") + " dialog");
    return rec.result;
  }
  dialogAnswers_.pop_front();
  rec.scripted = true;
  if (a.kind != DialogKind::Cancel) {
    rec.result.accepted = true;
    rec.result.fileName = a.fileName;
    rec.result.readOnly = a.readOnly;
  }
  dialogs_.push_back(rec);
  return rec.result;
}

// An unanswered colour dialog returns nullopt, as a cancelled one does.
std::optional<uint32_t> Headless::chooseColor(uint32_t initial, const std::string& title) {
  ColorRecord rec;
  rec.initial = initial;
  rec.title = title;
  if (colorAnswers_.empty()) {
    colors_.push_back(rec);
    fail("unanswered colour dialog");
    return std::nullopt;
  }
  rec.scripted = true;
  rec.result = colorAnswers_.front();
  colorAnswers_.pop_front();
  colors_.push_back(rec);
  return rec.result;
}

void Headless::doEvents() {
  // Both counters advance before any action runs, so an action sees the new tick value and call
  // count.
  ++doEventsCalls_;
  ticks_ += ticksPerDoEvents_;
  // Take the due actions out first: an action may schedule more or pump again.
  std::vector<std::function<void()>> due;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    if (it->call <= doEventsCalls_) {
      due.push_back(std::move(it->action));
      it = scheduled_.erase(it);
    } else {
      ++it;
    }
  }
  // Due actions run in the order they were scheduled; an empty function is skipped.
  for (auto& f : due)
    if (f) f();
}

// The clipboard holds either text or an image; setting one kind clears the other, and reading the
// absent kind gives an empty value.
void Headless::setClipboardText(const std::string& utf8) {
  clipText_ = utf8;
  clipHasImage_ = false;
}
std::string Headless::clipboardText() { return clipHasImage_ ? std::string() : clipText_; }
void Headless::setClipboardImage(const RgbImage& image) {
  clipImage_ = image;
  clipHasImage_ = true;
  clipText_.clear();
}
RgbImage Headless::clipboardImage() { return clipHasImage_ ? clipImage_ : RgbImage{}; }

// Jobs are recorded rather than printed, and the PDF path is ignored; with the printer turned off,
// the call fails and nothing is recorded.
bool Headless::printText(const std::string& text, const PrintTextOptions& options,
                         const std::string&) {
  if (!printerAvailable_) return false;
  PrintRecord rec;
  rec.text = text;
  rec.options = options;
  // The document name is copied out of the options, so text and picture records are checked
  // through the same field.
  rec.documentName = options.documentName;
  prints_.push_back(std::move(rec));
  return true;
}

bool Headless::printImage(const RgbImage& image, const std::string& documentName,
                          const std::string&) {
  if (!printerAvailable_) return false;
  PrintRecord rec;
  rec.image = true;
  rec.picture = image;
  rec.documentName = documentName;
  prints_.push_back(std::move(rec));
  return true;
}

}  // namespace platform::headless
