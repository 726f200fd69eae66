#include "fixlib/BoundedArray.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace fixmem {

namespace {
constexpr size_t kMapThreshold = 2u << 20;  // bytes
// Fuzzing builds take every array from malloc, so that the fuzzer's memory
// limit sees large arrays as it sees any other allocation.
#ifdef QUOREL_FUZZ_BUILD
constexpr bool kMapLarge = false;
#else
constexpr bool kMapLarge = true;
#endif
}

size_t physicalBytes() {
  static const size_t bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(size) : SIZE_MAX;
  }();
  return bytes;
}

namespace {
size_t systemAvailableBytes() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return physicalBytes();
  char line[256];
  unsigned long long avail = 0, swap = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
      avail = kb * 1024;
      found = true;
    } else if (std::sscanf(line, "SwapFree: %llu kB", &kb) == 1) {
      swap = kb * 1024;
    }
  }
  std::fclose(f);
  return found ? static_cast<size_t>(avail + swap) : physicalBytes();
}
}  // namespace

size_t availableBytes() {
#ifdef QUOREL_FUZZ_BUILD
  // The fuzz runs cap their memory (scripts/fuzz.sh): an image that an input
  // asks for beyond 1 GiB is refused as if memory were short, rather than
  // ending the run as out of memory.
  return std::min<size_t>(systemAvailableBytes(), size_t{1} << 30);
#else
  return systemAvailableBytes();
#endif
}

size_t elementsOf(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi) {
  if (xhi < xlo || yhi < ylo || bhi < blo) return 0;
  const unsigned __int128 n = static_cast<unsigned __int128>(xhi - xlo + 1) * static_cast<unsigned __int128>(yhi - ylo + 1) *
                              static_cast<unsigned __int128>(bhi - blo + 1);
  return n > SIZE_MAX / 16 ? 0 : static_cast<size_t>(n);
}

namespace {

// Large arrays given back are kept for the next array of the same size: a
// command's scratch stores are freed when it ends and taken again by the next
// one, and fresh pages would cost the system their zeroing each time. The
// kept pages are offered to the system (MADV_FREE), which takes them back
// when it needs them; the ones it has not taken keep their contents and need
// no zeroing. An array of another size first returns every kept one, so that
// kept pages never add to what the process holds when it grows.
struct Kept {
  void* p;
  size_t bytes;
};
struct KeptArrays {
  std::mutex mutex;
  std::vector<Kept> arrays;
};
// Never destroyed: static stores give their arrays back after every other
// static destructor may have run.
KeptArrays& kept() {
  static KeptArrays* k = new KeptArrays;
  return *k;
}
constexpr size_t kMaxKept = 8;

void returnKept(std::vector<Kept>& arrays) {
  for (const Kept& k : arrays) munmap(k.p, k.bytes);
  arrays.clear();
}

}  // namespace

void* allocate(size_t bytes, bool& mapped) {
  mapped = false;
  if (kMapLarge && bytes >= kMapThreshold) {
    {
      KeptArrays& k = kept();
      std::lock_guard<std::mutex> lock(k.mutex);
      for (size_t i = 0; i < k.arrays.size(); ++i)
        if (k.arrays[i].bytes == bytes) {
          void* p = k.arrays[i].p;
          k.arrays.erase(k.arrays.begin() + static_cast<std::ptrdiff_t>(i));
          mapped = true;
          return p;
        }
      returnKept(k.arrays);
    }
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    madvise(m, bytes, MADV_HUGEPAGE);
    mapped = true;
    return m;
  }
  void* p = std::malloc(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

void returnKeptArrays() {
  KeptArrays& k = kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  returnKept(k.arrays);
}

void release(void* p, size_t bytes, bool mapped, bool reusable) {
  if (!mapped) {
    std::free(p);
    return;
  }
  KeptArrays& k = kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  // An array replaced by a larger one goes back at once: the process is
  // growing, and kept pages would add to its peak.
  if (reusable && k.arrays.size() < kMaxKept && madvise(p, bytes, MADV_FREE) == 0) {
    k.arrays.push_back({p, bytes});
    return;
  }
  munmap(p, bytes);
}

}  // namespace fixmem
