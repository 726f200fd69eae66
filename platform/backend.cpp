// The installed backend and the free functions that forward to it.
#include "platform/backend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fault.h"
#include "platform/printer.h"
#include "platform/text.h"

namespace platform {
namespace {

// Used while no backend is installed: a dialog nobody can answer ends the run
// instead of hanging it.
class NoBackend : public Backend {
 public:
  // Every dialog method of this class prints its request to stderr and aborts. A run without an
  // installed backend therefore stops at its first question instead of waiting forever.
  int messageBox(const MsgBoxRequest& r) override {
    std::fprintf(stderr, "Quorel: message box without a platform backend: [%s] %s\n",
                 r.title.c_str(), r.prompt.c_str());
    std::abort();
  }
  std::string inputBox(const InputBoxRequest& r) override {
    std::fprintf(stderr, "Quorel: input box without a platform backend: [%s] %s\n", r.title.c_str(),
                 r.prompt.c_str());
    std::abort();
  }
  FileDialogResult fileDialog(const FileDialogRequest& r) override {
    std::fprintf(stderr, "Quorel: file dialog without a platform backend: %s\n", r.title.c_str());
    std::abort();
  }
  std::optional<uint32_t> chooseColor(uint32_t, const std::string&) override {
    std::fprintf(stderr, "Quorel: colour dialog without a platform backend\n");
    std::abort();
  }
  void doEvents() override {}
  // steady_clock milliseconds divided by 100, so the count steps every 100 ms; for example, 12345
  // ms gives 123.
  int64_t ticks() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 100;
  }
  // The clipboard lives in these two fields, so text and pictures round-trip only within this
  // process.
  void setClipboardText(const std::string& t) override { text_ = t; }
  std::string clipboardText() override { return text_; }
  void setClipboardImage(const RgbImage& i) override { image_ = i; }
  RgbImage clipboardImage() override { return image_; }
  bool printText(const std::string&, const PrintTextOptions&, const std::string&) override {
    return false;
  }
  bool printImage(const RgbImage&, const std::string&, const std::string&) override {
    return false;
  }

 private:
  std::string text_;
  RgbImage image_;
};

NoBackend& noBackend() {
  // Built on first use and shared by every call made while g_backend is null.
  static NoBackend b;
  return b;
}
// Not owned: setBackend only swaps the pointer, and whoever installed the object keeps it alive.
Backend* g_backend = nullptr;

// Every forwarding function resolves the backend here at call time, so a swap takes effect on the
// next call.
Backend& current() { return g_backend ? *g_backend : noBackend(); }

// Empty means the printer; otherwise it holds the PDF path from setPrintToFile, which is passed to
// every print call.
std::string g_printFile;

// Copies the dialog fields into a request and asks the backend. FileName and the read-only state
// are written back only on success, so a cancel leaves the preset name.
bool showFileDialog(CommonDialog& d, bool save) {
  FileDialogRequest r;
  r.save = save;
  r.title = d.DialogTitle;
  r.filter = d.Filter;
  r.defaultExt = d.DefaultExt;
  r.initDir = d.InitDir;
  r.fileName = d.FileName;
  r.flags = d.Flags;
  r.maxFileSize = d.MaxFileSize;
  FileDialogResult res = current().fileDialog(r);
  // A result longer than the caller allows fails the dialog, as a too small
  // name buffer does.
  if (res.accepted && d.MaxFileSize > 0 && charCount(res.fileName) > size_t(d.MaxFileSize))
    res.accepted = false;
  if (!res.accepted) {
    // With CancelError set, a cancel throws a RuntimeFault instead of returning false.
    if (d.CancelError) raiseFault(kFaultDialogCancelled, "Abbrechen wurde gewählt.");
    return false;
  }
  d.FileName = res.fileName;
  // The read-only bit is copied back only when the box was shown; with OFN_HIDEREADONLY the
  // caller's bit stays as it was.
  if (!(d.Flags & OFN_HIDEREADONLY)) {
    if (res.readOnly)
      d.Flags |= OFN_READONLY;
    else
      d.Flags &= ~OFN_READONLY;
  }
  return true;
}

}  // namespace

Backend* setBackend(Backend* backend) {
  Backend* old = g_backend;
  g_backend = backend;
  return old;
}
Backend* installedBackend() { return g_backend; }

// Only the button bits count. kMbYesNoCancel + kMbIconQuestion gives kIdCancel, kMbYesNo gives
// kIdNo, and kMbOK gives kIdOK.
int msgBoxDismissResult(int flags) {
  if (msgBoxHasCancel(flags)) return kIdCancel;
  if (msgBoxButtons(flags) == kMbYesNo) return kIdNo;
  return kIdOK;
}

int MsgBox(std::string_view prompt, int buttons, std::string_view title) {
  MsgBoxRequest r;
  r.prompt = std::string(prompt);
  r.title = title.empty() ? std::string("Quorel") : std::string(title);
  r.flags = buttons;
  return current().messageBox(r);
}

std::string InputBox(std::string_view prompt, std::string_view title, std::string_view preset) {
  InputBoxRequest r;
  r.prompt = std::string(prompt);
  r.title = title.empty() ? std::string("Quorel") : std::string(title);
  r.preset = std::string(preset);
  return current().inputBox(r);
}

bool CommonDialog::ShowOpen() { return showFileDialog(*this, false); }
bool CommonDialog::ShowSave() { return showFileDialog(*this, true); }

std::optional<uint32_t> ChooseColor(uint32_t initial, const std::string& title) {
  return current().chooseColor(initial, title);
}

void doEvents() { current().doEvents(); }
int64_t ticks() { return current().ticks(); }

void setClipboardText(std::string_view utf8) { current().setClipboardText(std::string(utf8)); }
std::string clipboardText() { return current().clipboardText(); }
void setClipboardImage(const RgbImage& image) { current().setClipboardImage(image); }
RgbImage clipboardImage() { return current().clipboardImage(); }

bool printText(std::string_view text, const PrintTextOptions& options) {
  return current().printText(std::string(text), options, g_printFile);
}
bool printImage(const RgbImage& image, std::string_view documentName) {
  // Multiplying in size_t avoids int overflow. A pixel buffer shorter than width times height is
  // refused before the backend sees it.
  if (image.empty() || image.pixels.size() < size_t(image.width) * size_t(image.height))
    return false;
  return current().printImage(image, std::string(documentName), g_printFile);
}
void setPrintToFile(std::string pdfPath) { g_printFile = std::move(pdfPath); }
const std::string& printToFile() { return g_printFile; }

}  // namespace platform
