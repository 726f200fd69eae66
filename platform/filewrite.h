// Positioned writes of the Fix library's files (headers, reserved lengths,
// rows of mounted files) pass through this one call, so that a test can make
// them fail the way a full disk does.
#pragma once
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace platform {

// pwrite(2): the bytes written, or -1 with errno set.
ssize_t writeFileAt(int fd, const void* buf, size_t n, int64_t off);

// Test seam: after `bytes` more bytes have been written, writes fail with
// `err` (ENOSPC: the disk is full). A write that reaches the limit is cut
// short at it, as on a disk that fills up; a negative count lifts the failure.
void failWritesAfter(int64_t bytes, int err = ENOSPC);

}  // namespace platform
