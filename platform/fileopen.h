// Opening outside files for reading. The readers of foreign formats open
// through here, so that a folder is refused at once like a file that cannot
// be read, and so that a test can refuse an open the way the system refuses
// a user without the right to read (tests often run as root, where
// permissions refuse nothing).
#pragma once
#include <string>

namespace platform {

// Opens path read-only. Returns the descriptor, or -1 with errno set: EISDIR
// for a folder, the system's error otherwise, or the error a test set with
// refuseOpening for this path.
int openForReading(const std::string& path);

// From now on opening exactly `path` for reading fails with `err`; err 0
// lifts the refusal, an empty path lifts every refusal.
void refuseOpening(const std::string& path, int err);

}  // namespace platform
