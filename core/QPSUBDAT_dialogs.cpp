// The four file dialogs every file choice of the program goes through, and the
// command that edits a text file in the text window.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

void datDialogsStatus(const std::string& text) { HFSStatus(text); }

// The name field is preset with these three characters; a dialog that comes
// back with them still there was cancelled.
const std::string kCancelMarker("\x00\x01\x02", 3);

enum class DialogKind { Open, OpenEx, Save, SaveEx };

std::string fileDialog(DialogKind kind, const std::string& title, const std::string& filter) {
  FIXErrCode = 0;
  try {
    // The default extension is what follows the filter's last "."; an empty
    // filter has none, which is a failed dialog.
    if (filter.empty()) platform::raiseFault(platform::kFaultSubscript);
    const size_t dot = filter.rfind('.');
    const std::string defaultExt = dot == std::string::npos ? filter : filter.substr(dot + 1);

    platform::CommonDialog& d = CommonDialog1;
    d.Flags = 0;
    switch (kind) {
      case DialogKind::Open:
        d.Flags = platform::OFN_READONLY | platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST;
        break;
      case DialogKind::OpenEx:
        d.Flags = platform::OFN_HIDEREADONLY;
        break;
      case DialogKind::Save:
        d.Flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST;
        d.CancelError = false;
        break;
      case DialogKind::SaveEx:
        d.Flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_ALLOWMULTISELECT |
                  platform::OFN_PATHMUSTEXIST | platform::OFN_EXPLORER | platform::OFN_NOLONGNAMES;
        d.CancelError = false;
        d.MaxFileSize = 4000;
        break;
    }
    d.InitDir.clear();
    d.DialogTitle = title;
    d.FileName = kCancelMarker;
    d.Filter = filter + "|Alle Dateien|*.*|";
    d.DefaultExt = defaultExt;
    if (kind == DialogKind::Open || kind == DialogKind::OpenEx)
      d.ShowOpen();
    else
      d.ShowSave();

    if (d.FileName == kCancelMarker) {
      FIXErrCode = 91;
      datDialogsStatus(title + ": Fehlerabbruch bei Dateidialog.");
      return {};
    }
    if (kind != DialogKind::Open && platform::trimBlanks(d.FileName).empty()) {
      FIXErrCode = 38;
      datDialogsStatus(title + (kind == DialogKind::OpenEx ? ": Dateiname leer." : ": Leerer Dateiname bei Dateidialog."));
      return {};
    }
    return d.FileName;
  } catch (...) {
    FIXErrCode = 91;
    datDialogsStatus("Fehlerabbruch bei Dateidialog");
    return {};
  }
}

}  // namespace

std::string SUBDatOpenDialog(const std::string& title, const std::string& filter) {
  return fileDialog(DialogKind::Open, title, filter);
}
std::string SUBDatOpenDialogEx(const std::string& title, const std::string& filter) {
  return fileDialog(DialogKind::OpenEx, title, filter);
}
std::string SUBDatSaveDialog(const std::string& title, const std::string& filter) {
  return fileDialog(DialogKind::Save, title, filter);
}
std::string SUBDatSaveDialogEx(const std::string& title, const std::string& filter) {
  return fileDialog(DialogKind::SaveEx, title, filter);
}

// ---- text files ------------------------------------------------------------------------
namespace {

constexpr size_t kEditorLimit = 65535;  // characters, line ends not counted

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The text of a file for the text window: its line ends (CR LF, LF or CR)
// become CR LF, a missing end of the last line stays missing. `style` gets the
// file's own line end (that of its first line; CR LF when it has none).
// false when the file holds more characters than the editor takes.
bool loadText(int fd, std::string& text, std::string& style) {
  text.clear();
  style.clear();
  size_t characters = 0;
  bool pendingCR = false;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      platform::raiseFileFault(errno);
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (pendingCR) {
        pendingCR = false;
        if (style.empty()) style = c == '\n' ? "\r\n" : "\r";
        text += "\r\n";
        if (c == '\n') continue;
      }
      if (c == '\r') {
        pendingCR = true;
      } else if (c == '\n') {
        if (style.empty()) style = "\n";
        text += "\r\n";
      } else {
        if (++characters > kEditorLimit) return false;
        text += c;
      }
    }
  }
  if (pendingCR) {
    if (style.empty()) style = "\r";
    text += "\r\n";
  }
  if (style.empty()) style = "\r\n";
  text = platform::fromCp1252(text);
  return true;
}

// The window's text in the file's line-end style, in the file's code page.
std::string fileForm(const std::string& text, const std::string& style) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += style;
    } else if (c == '\n') {
      out += style;
    } else {
      out += c;
    }
  }
  return platform::toCp1252(out);
}

// Replaces `path` by `bytes`: written beside it and renamed over it only when
// complete, with the old file's permissions.
void replaceFile(const std::string& path, const std::string& bytes) {
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  fixio::ReplaceFile file(path);
  if (existed) ::fchmod(file.fd(), old.st_mode & 07777);
  fixio::writeAt(file.fd(), bytes.data(), bytes.size(), 0);
  file.commit();
}

void editTextFile() {
  datDialogsStatus("Textdatei bearbeiten ...");
  static const char* const filter =
      "Textdateien (*.txt)|*.txt|Koeffizientendateien (*.coe)|*.coe|Farbskalendateien (*.csc)|*.csc|"
      "Daten (*.dat)|*.dat|Filtermatrizen (*.fir)|*.fir|Matrizendateien (*.mat)|*.mat|"
      "Passpunktdateien (*.pas)|*.pas|Basispunktdateien (*.paz)|*.paz|"
      "Positionierungsdateien (*.pos)|*.pos|RTA-Dateien|*.rta|SVG-Dateien|*.svg|VPA-Dateien|*.vpa|"
      "Texturdateien|*.txt";
  GLBEditorFile = SUBDatOpenDialogEx("Textdatei bearbeiten ...", filter);
  if (FIXErrCode == 91) {
    datDialogsStatus("Textdatei bearbeiten abgebrochen");
    return;
  }
  if (FIXErrCode != 0) return;  // an empty name: the dialog has said so
  const std::string path = GLBEditorFile;

  std::string text, style, prefix;
  {
    Fd f;
    f.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f.fd < 0) fixio::raisePathFault(path, errno);
    if (fixio::fileLength(f.fd) == 0) {
      prefix = "Neue Textdatei ";
      style = "\r\n";
    } else {
      if (!loadText(f.fd, text, style)) {
        platform::MsgBox(
            "Tut mir leid, ich bin nur ein kleiner Editor. Textdateien länger als 65536 Zeichen kann ich nicht "
            "bearbeiten.",
            platform::kMbOK, "Quorel-Editor");
        return;
      }
      prefix = "Textdatei ";
    }
  }

  HFServices& hf = HFS();
  hf.TextWindowUnload();
  hf.TextWindowSetHelpPage("Texteditor");
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowSetCaption(prefix + path);
  hf.TextWindowSetText(text);
  hf.TextWindowSetLocked(false);
  hf.TextWindowShow(true);

  // The window's save menu may have moved the text to another file.
  replaceFile(GLBEditorFile, fileForm(GLBEditorText, style));
  datDialogsStatus("Textdatei " + GLBEditorFile + " bearbeiten: fertig");
}

}  // namespace

void SUBDatEditTextFile() { HPTrapInRunGeneration(editTextFile); }
