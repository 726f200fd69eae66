// Temporary files beside a target that is replaced by renaming them over it.
// Their names carry the writing process: "<target>.~<pid>.<n>.tmp". A save
// killed before its rename leaves such a file behind; the next save into the
// same folder removes the ones whose process no longer runs.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Creates a new temporary file beside `target` (exclusively, with `mode`),
// after removing the stale temporaries of its folder. Returns the open
// descriptor and sets `temp` to its name; -1 with errno set on failure.
int createTempBeside(const std::string& target, std::string& temp, unsigned mode = 0666);

// Removes the files of `folder` ("" = the working folder) named like our
// temporaries whose writing process no longer runs. Files of any other name,
// and those of running processes (this one included), stay.
void removeStaleTemps(const std::string& folder);

// The process number in a name of the temporaries' pattern, or 0 when the
// name does not follow it.
long tempFileOwner(std::string_view name);

}  // namespace platform
