// Message boxes, the common file dialog and the colour dialog. Every one of
// them goes through the installed platform backend (platform/backend.h): the
// Qt windows in the program, the scripted double in tests.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// ---- message boxes -----------------------------------------------------------
// Button sets, icons and default button: the flag values of the program's
// MsgBox, to be added together.
constexpr int kMbOK = 0;
constexpr int kMbOKCancel = 1;
constexpr int kMbYesNoCancel = 3;
constexpr int kMbYesNo = 4;
constexpr int kMbIconCritical = 16;
constexpr int kMbIconQuestion = 32;
constexpr int kMbIconExclamation = 48;
constexpr int kMbIconInformation = 64;
constexpr int kMbDefaultButton1 = 0;
constexpr int kMbDefaultButton2 = 256;
constexpr int kMbDefaultButton3 = 512;

// Results: the number of the button pressed.
constexpr int kIdOK = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Parts of the flags.
inline int msgBoxButtons(int flags) { return flags & 7; }
inline int msgBoxIcon(int flags) { return flags & 0x70; }
// 1-based default button (1, 2 or 3).
inline int msgBoxDefault(int flags) { return (flags & 512) ? 3 : (flags & 256) ? 2 : 1; }
inline bool msgBoxHasCancel(int flags) {
  const int b = msgBoxButtons(flags);
  return b == kMbOKCancel || b == kMbYesNoCancel;
}
// The answer of a box closed through its frame (or Esc): Cancel when it has a
// Cancel button, No for Yes/No, OK for an OK-only box.
int msgBoxDismissResult(int flags);

// Shows a modal box and returns the button pressed (kIdOK ...). The text may
// contain "\r\n" line breaks. An empty title shows "Quorel".
int MsgBox(std::string_view prompt, int buttons = kMbOK, std::string_view title = {});

// ---- input box -------------------------------------------------------------------
// Shows a modal box with the prompt (may contain "\r\n" line breaks), a one-line
// entry holding `preset`, OK and Cancel. Returns the text entered; Cancel, Esc
// and the frame's close box return "" (so an empty entry and a cancel look
// alike, as the program expects). An empty title shows "Quorel".
std::string InputBox(std::string_view prompt, std::string_view title = {}, std::string_view preset = {});

// ---- common file dialog ----------------------------------------------------------
// Option flags of the Windows common dialog.
constexpr int32_t OFN_READONLY = 0x1;           // read-only box ticked (in and out)
constexpr int32_t OFN_OVERWRITEPROMPT = 0x2;    // ask before overwriting (save)
constexpr int32_t OFN_HIDEREADONLY = 0x4;       // no read-only box
constexpr int32_t OFN_NOCHANGEDIR = 0x8;
constexpr int32_t OFN_ALLOWMULTISELECT = 0x200; // several files
constexpr int32_t OFN_EXTENSIONDIFFERENT = 0x400;
constexpr int32_t OFN_PATHMUSTEXIST = 0x800;
constexpr int32_t OFN_FILEMUSTEXIST = 0x1000;
constexpr int32_t OFN_CREATEPROMPT = 0x2000;
constexpr int32_t OFN_NOREADONLYRETURN = 0x8000;
constexpr int32_t OFN_NOLONGNAMES = 0x40000;
constexpr int32_t OFN_EXPLORER = 0x80000;

// Fault raised by a cancelled dialog when CancelError is set.
constexpr int kFaultDialogCancelled = 32755;

// The main window's common dialog as the program drives it: set the fields,
// call ShowOpen or ShowSave, read FileName and Flags afterwards.
struct CommonDialog {
  std::string DialogTitle;
  // Pairs of description and pattern, all separated by "|":
  // "Fixbilder|*.fix|Alle Dateien|*.*|". Several patterns of one entry are
  // separated by ";".
  std::string Filter;
  std::string DefaultExt;  // without the dot; added to a name typed without extension
  std::string InitDir;     // empty: the dialog's own default
  // Preset before showing; after OK the chosen name. Unchanged on cancel.
  // Several files (OFN_ALLOWMULTISELECT) come back as the directory, a
  // character 0 and the names separated by character 0; a single file as
  // its full path.
  std::string FileName;
  int32_t Flags = 0;       // OFN_ values; after closing OFN_READONLY tells the box state
  int MaxFileSize = 260;   // longest returned name in characters; longer counts as failed
  bool CancelError = false;  // true: a cancel raises fault kFaultDialogCancelled

  // Modal; true when a name was chosen, false when cancelled or failed.
  bool ShowOpen();
  bool ShowSave();
};

// ---- colour dialog ---------------------------------------------------------------
// Colours as the program keeps them: 0x00BBGGRR. nullopt when cancelled.
// The start colour is preselected; an empty title keeps the dialog's own.
std::optional<uint32_t> ChooseColor(uint32_t initial, const std::string& title = {});

}  // namespace platform
