// The shared frame of the giant-image commands: failure and abort handling,
// files that close on every way out, status lines.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"

namespace giant {

inline void status(const std::string& text) { HFSStatus(text); }
inline void line1(const std::string& text) {
  HFS().Text1().setText(text);
  HFS().Text1().refresh();
}

// A failed library step: the status text (when given), then the fault
// 8000 + code in the run generation; in the test generation the code stays
// and the caller returns.
void libraryFailure(const std::string& text);
// The same with a fixed fault number (building: 8071).
void libraryFailure(const std::string& text, int32_t faultNumber);

// Creates and mounts a command's target file (a new file beside it, see
// OpenFiles::target) and records it in files; false after reporting
// "<prefix>: Fehler beim Initialisieren/Mounten des Zielbildes <target>" as a
// library failure.
class OpenFiles;
bool createTarget(OpenFiles& files, FIXHeader& th, const std::string& target, const std::string& prefix, int16_t& tl);

// Mounted files of one command. Whatever is still open when the command
// leaves (failure, abort) is closed without writing its header; the error
// byte survives the closing. The files a command writes are targets: they are
// written under a temporary name and replace the file of their name only when
// dismounted, so that a failure, an abort or a kill leaves the old file whole.
class OpenFiles {
 public:
  OpenFiles() = default;
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;
  ~OpenFiles() { closeAll(); }
  // Records an open source file.
  void add(int16_t lun) {
    if (lun != 0) luns_.push_back(lun);
  }
  // A new target file of this name, to be initialised and mounted.
  FixTargetFile& target(const std::string& name);
  // Writes hdr into the file and closes it (a target then replaces the file
  // of its name); the library's code stays.
  void dismount(FIXHeader& hdr, int16_t lun);
  // Closes without writing (a target is removed); the error byte stays.
  void close(int16_t lun);
  void closeAll();

 private:
  std::vector<int16_t> luns_;
  std::vector<std::unique_ptr<FixTargetFile>> targets_;
};

// Shrinks the row buffers a command used on every way out.
struct RowBuffers {
  std::vector<int> used;
  explicit RowBuffers(std::vector<int> u) : used(std::move(u)) {}
  ~RowBuffers() {
    for (int k : used) GTRowBlock[static_cast<size_t>(k)].redim(1, 1, 1, 1);
  }
};

// An abort seen by DIPBasProgress: files closed without headers (targets
// removed), code 90.
inline void abortClose(OpenFiles& files) {
  files.closeAll();
  FIXErrCode = 90;
}

// The trap of the reduction and the header transfer: code 86 with the fault
// kept, and the central error report (run generation only).
template <class Body>
void trapWithReport(Body&& body) {
  if (GLBTestGeneration != 0) {
    body();
    return;
  }
  try {
    body();
  } catch (...) {
    HPCatchFault();
    FIXTrapFault(86);
    HPErrorReport();
    HPClearFault();
  }
}

// Four digits, three digits, six digits.
std::string digits(int64_t v, int width);

}  // namespace giant
