/*
 * Wraps pwrite with a process-wide byte budget for injected failures: while set, writes are
 * clipped to it and bytes written are subtracted.
 */
#include "platform/filewrite.h"

#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int64_t> g_writesLeft{-1};  // bytes until the injected failure; < 0: none
std::atomic<int> g_writeError{ENOSPC};

}  // namespace

ssize_t writeFileAt(int fd, const void* buf, size_t n, int64_t off) {
  int64_t left = g_writesLeft.load(std::memory_order_relaxed);
  if (left >= 0) {
    // At zero budget a non-empty write fails with the stored errno, while a zero-length write
    // still reaches pwrite.
    if (left == 0 && n > 0) {
      errno = g_writeError.load(std::memory_order_relaxed);
      return -1;
    }
    // Example: 10 bytes left and n 25 writes 10, so the next write fails.
    if (static_cast<int64_t>(n) > left) n = static_cast<size_t>(left);
  }
  const ssize_t k = pwrite(fd, buf, n, static_cast<off_t>(off));
  if (k > 0 && left >= 0) g_writesLeft.fetch_sub(k, std::memory_order_relaxed);
  return k;
}

void failWritesAfter(int64_t bytes, int err) {
  g_writeError.store(err, std::memory_order_relaxed);
  g_writesLeft.store(bytes < 0 ? -1 : bytes, std::memory_order_relaxed);
}

}  // namespace platform
