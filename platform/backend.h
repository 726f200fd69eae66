// The seam between the program and the window system. The free functions of
// dialogs.h, events.h, clipboard.h and printer.h forward to the installed
// backend: platform/qt installs the Qt one in the program, tests install the
// scripted double of platform/headless.
//
// Without an installed backend, dialogs and boxes print what they were asked
// and abort the process (an unanswerable dialog must never hang a run);
// doEvents does nothing, ticks follow the clock, the clipboard is kept in
// memory and printing fails.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rgbimage.h"

namespace platform {

struct PrintTextOptions;

struct MsgBoxRequest {
  std::string prompt;  // as given ("\r\n" line breaks)
  std::string title;   // "Quorel" when none was given
  int flags = 0;       // kMb... values added together
};

struct InputBoxRequest {
  std::string prompt;  // as given ("\r\n" line breaks)
  std::string title;   // "Quorel" when none was given
  std::string preset;  // the proposed answer
};

struct FileDialogRequest {
  bool save = false;
  std::string title, filter, defaultExt, initDir;
  std::string fileName;  // the preset
  int32_t flags = 0;
  int maxFileSize = 260;
};

struct FileDialogResult {
  bool accepted = false;  // false: cancelled or failed
  std::string fileName;   // the chosen name(s), as CommonDialog::FileName returns them
  bool readOnly = false;  // state of the read-only box when it was shown
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int messageBox(const MsgBoxRequest& request) = 0;
  // The text entered, "" on cancel.
  virtual std::string inputBox(const InputBoxRequest& request) = 0;
  virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<uint32_t> chooseColor(uint32_t initial, const std::string& title) = 0;
  virtual void doEvents() = 0;
  virtual int64_t ticks() = 0;
  virtual void setClipboardText(const std::string& utf8) = 0;
  virtual std::string clipboardText() = 0;
  virtual void setClipboardImage(const RgbImage& image) = 0;
  virtual RgbImage clipboardImage() = 0;
  // pdfPath: "" for the printer, otherwise the PDF file to write.
  virtual bool printText(const std::string& text, const PrintTextOptions& options,
                         const std::string& pdfPath) = 0;
  virtual bool printImage(const RgbImage& image, const std::string& documentName,
                          const std::string& pdfPath) = 0;
};

// Installs a backend (nullptr: none) and returns the previous one. The caller
// keeps ownership.
Backend* setBackend(Backend* backend);
Backend* installedBackend();

}  // namespace platform
