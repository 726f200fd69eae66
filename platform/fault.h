// Run-time faults. A fault is a C++ exception caught at the boundary of a
// procedure that has a trap; the trap keeps the fault's number and description
// and the error code of the most recent failed operating-system call.
#pragma once
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// Fault numbers of the program's run-time.
enum FaultNumber : int {
  kFaultInvalidCall = 5,      // "Unzulässiger Prozeduraufruf oder ungültiges Argument"
  kFaultOverflow = 6,         // "Überlauf"
  kFaultOutOfMemory = 7,      // "Nicht genügend Speicher"
  kFaultSubscript = 9,        // "Index außerhalb des gültigen Bereichs"
  kFaultDivisionByZero = 11,  // "Division durch Null"
  kFaultTypeMismatch = 13,    // "Typen unverträglich"
  kFaultFileNotFound = 53,    // "Datei nicht gefunden"
  kFaultDiskFull = 61,        // "Datenträger voll"
  kFaultInputPastEnd = 62,    // "Einlesen hinter Dateiende"
  kFaultBadFileName = 64,     // "Dateiname oder -nummer falsch"
  kFaultPermission = 70,      // "Zugriff verweigert"
  kFaultPathFileAccess = 75,  // "Fehler beim Zugriff auf Pfad/Datei"
  kFaultPathNotFound = 76,    // "Pfad nicht gefunden"
  kFaultInterrupted = 8091,   // interruption of the running function
};

// The standard description of a fault number ("" when none is known).
std::string faultDescription(int number);

struct RuntimeFault : std::runtime_error {
  int number;
  std::string description;
  RuntimeFault(int n, std::string d = {})
      : std::runtime_error(d.empty() ? faultDescription(n) : d),
        number(n),
        description(d.empty() ? faultDescription(n) : std::move(d)) {}
};

[[noreturn]] void raiseFault(int number, const std::string& description = {});
// A fault for a failed file operation, from errno.
[[noreturn]] void raiseFileFault(int err);

// Sum and difference in 64-bit fixed point (the header's geo corners and grey
// levels): exact, and beyond the range the overflow fault "Überlauf".
inline int64_t checkedAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) raiseFault(kFaultOverflow);
  return r;
}
inline int64_t checkedSub(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) raiseFault(kFaultOverflow);
  return r;
}

// What a trap captures of a caught exception.
struct CaughtFault {
  int number = 0;
  std::string description;
};
// Call only inside a catch block (uses std::current_exception()).
CaughtFault captureCurrentFault();
CaughtFault captureFault(std::exception_ptr e);

// errno of the last failed file call (0 when none); kept for the error report.
int lastSystemError();
void setLastSystemError(int err);

// Floating-point exception emulation for pixel loops: clear before a loop,
// check after a row; check raises fault 6 (overflow), 11 (division by zero) or
// 5 (invalid operation).
void fpClear();
bool fpFaulted();
void fpCheck();

}  // namespace platform
