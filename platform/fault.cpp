/*
 * Turns the program's run-time faults into C++ exceptions and back. raiseFault throws a
 * RuntimeFault carrying a number and a German description, raiseFileFault maps errno onto those
 * numbers, and captureFault converts any caught exception into a number and text for a trap. The
 * errno of the last failed system call is kept for the error report, and fpClear and fpCheck turn
 * floating-point flags raised in pixel loops into faults.
 */
#include "platform/fault.h"

#include <cerrno>
#include <cfenv>
#include <new>
#include <system_error>

namespace platform {

namespace {
int g_lastSystemError = 0;
}

// Unknown numbers give "", which RuntimeFault then keeps as its description.
std::string faultDescription(int number) {
  switch (number) {
    case kFaultInvalidCall: return "Unzulässiger Prozeduraufruf oder ungültiges Argument";
    case kFaultOverflow: return "Überlauf";
    case kFaultOutOfMemory: return "Nicht genügend Speicher";
    case kFaultSubscript: return "Index außerhalb des gültigen Bereichs";
    case kFaultDivisionByZero: return "Division durch Null";
    case kFaultTypeMismatch: return "Typen unverträglich";
    case kFaultFileNotFound: return "Datei nicht gefunden";
    case kFaultDiskFull: return "Datenträger voll";
    case kFaultInputPastEnd: return "Einlesen hinter Dateiende";
    case kFaultBadFileName: return "Dateiname oder -nummer falsch";
    case kFaultPermission: return "Zugriff verweigert";
    case kFaultPathFileAccess: return "Fehler beim Zugriff auf Pfad/Datei";
    case kFaultPathNotFound: return "Pfad nicht gefunden";
    case kFaultInterrupted: return "Unterbrechung";
    default: return {};
  }
}

void raiseFault(int number, const std::string& description) { throw RuntimeFault(number, description); }

void raiseFileFault(int err) {
  // Recorded before the throw, so the report still shows the exact errno behind the coarser fault
  // number.
  setLastSystemError(err);
  // raiseFault never returns, so no case falls through; EISDIR and any unlisted errno become fault
  // 75.
  switch (err) {
    case ENOENT: raiseFault(kFaultFileNotFound);
    case ENOTDIR: raiseFault(kFaultPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: raiseFault(kFaultPermission);
    case ENOSPC: raiseFault(kFaultDiskFull);
    case ENOMEM: raiseFault(kFaultOutOfMemory);
    case EISDIR:
    default: raiseFault(kFaultPathFileAccess);
  }
}

// The catch order does the mapping. RuntimeFault and the specific standard types must come before
// std::exception, which would otherwise catch them all; for example, an out-of-range
// std::vector::at gives 9.
CaughtFault captureFault(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const RuntimeFault& f) {
    return {f.number, f.description};
  } catch (const std::bad_alloc&) {
    return {kFaultOutOfMemory, faultDescription(kFaultOutOfMemory)};
  } catch (const std::length_error&) {
    return {kFaultOutOfMemory, faultDescription(kFaultOutOfMemory)};
  } catch (const std::out_of_range&) {
    return {kFaultSubscript, faultDescription(kFaultSubscript)};
  } catch (const std::system_error& s) {
    setLastSystemError(s.code().value());
    return {kFaultPathFileAccess, faultDescription(kFaultPathFileAccess)};
  } catch (const std::exception& x) {
    // Other standard exceptions keep their what() text under number 5.
    return {kFaultInvalidCall, x.what()};
  } catch (...) {
    return {kFaultInvalidCall, faultDescription(kFaultInvalidCall)};
  }
}

CaughtFault captureCurrentFault() { return captureFault(std::current_exception()); }

int lastSystemError() { return g_lastSystemError; }
void setLastSystemError(int err) { g_lastSystemError = err; }

void fpClear() { std::feclearexcept(FE_ALL_EXCEPT); }
bool fpFaulted() { return std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID) != 0; }
// Overflow wins, then division by zero, then invalid; if both overflow and division by zero are
// set, fault 6 is raised. All flags are cleared before the throw, so the next loop starts clean.
void fpCheck() {
  const int f = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  if (!f) return;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (f & FE_OVERFLOW) raiseFault(kFaultOverflow);
  if (f & FE_DIVBYZERO) raiseFault(kFaultDivisionByZero);
  raiseFault(kFaultInvalidCall);
}

}  // namespace platform
