/*
 * Holds the byte image as one contiguous array over inclusive bounds in three dimensions, one byte
 * per element, so element and byte counts agree. ensureCapacity is the one place memory is taken:
 * from 2 MiB on it is mapped anonymously with huge-page advice, below that it comes from malloc,
 * and more than physical memory is refused with std::bad_alloc. Copies and redim go through it,
 * moves go through swap, and freeMemory leaves the empty bounds 1..0.
 */
#include "fixlib/ByteMatrix.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// 2u << 20 is 2,097,152 bytes; a 100 × 100 three-band image with the usual margins, 132 × 132 × 3
// = 52,272 bytes, stays with malloc.
constexpr size_t kMapThreshold = 2u << 20;  // bytes

// Physical memory, so that an impossible size is refused instead of overcommitted.
size_t physicalBytes() {
  // Computed once; when sysconf cannot tell, SIZE_MAX lets every size pass this limit.
  static const size_t bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(size) : SIZE_MAX;
  }();
  return bytes;
}

// Element count of the bounds, 0 when they are empty or beyond any address space.
size_t elementsOf(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi) {
  if (xhi < xlo || yhi < ylo || bhi < blo) return 0;
  const unsigned __int128 n = static_cast<unsigned __int128>(xhi - xlo + 1) *
                              static_cast<unsigned __int128>(yhi - ylo + 1) *
                              static_cast<unsigned __int128>(bhi - blo + 1);
  // Counts above half the address space are impossible and return 0, which every caller treats as
  // a refusal.
  return n > SIZE_MAX / 2 ? 0 : static_cast<size_t>(n);
}
}  // namespace

ByteMatrix::ByteMatrix(const ByteMatrix& o) { *this = o; }

ByteMatrix::ByteMatrix(ByteMatrix&& o) noexcept { swap(o); }

ByteMatrix& ByteMatrix::operator=(const ByteMatrix& o) {
  if (this == &o) return *this;
  if (o.data_ == nullptr) {
    freeMemory();
  } else {
    // Reuses this array's store when it is large enough; ensureCapacity keeps the old bounds,
    // which the next lines then replace with the source's.
    ensureCapacity(static_cast<size_t>(o.size()));
    std::memcpy(data_, o.data_, static_cast<size_t>(o.size()));
  }
  xlo_ = o.xlo_; xhi_ = o.xhi_; ylo_ = o.ylo_; yhi_ = o.yhi_; blo_ = o.blo_; bhi_ = o.bhi_;
  return *this;
}

ByteMatrix& ByteMatrix::operator=(ByteMatrix&& o) noexcept {
  if (this != &o) {
    ByteMatrix tmp;
    tmp.swap(o);
    swap(tmp);
  }
  return *this;
}

ByteMatrix::~ByteMatrix() { freeMemory(); }

void ByteMatrix::swap(ByteMatrix& o) noexcept {
  std::swap(data_, o.data_);
  std::swap(capacity_, o.capacity_);
  std::swap(mapped_, o.mapped_);
  std::swap(xlo_, o.xlo_); std::swap(xhi_, o.xhi_);
  std::swap(ylo_, o.ylo_); std::swap(yhi_, o.yhi_);
  std::swap(blo_, o.blo_); std::swap(bhi_, o.bhi_);
}

void ByteMatrix::freeMemory() {
  if (data_) {
    if (mapped_) munmap(data_, capacity_);
    else std::free(data_);
  }
  data_ = nullptr;
  capacity_ = 0;
  mapped_ = false;
  xlo_ = 1; xhi_ = 0; ylo_ = 1; yhi_ = 0; blo_ = 1; bhi_ = 0;
}

bool ByteMatrix::fitsMemory(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi) {
  const size_t n = elementsOf(xlo, xhi, ylo, yhi, blo, bhi);
  // Checks physical memory only, not what is free now.
  return n > 0 && n <= physicalBytes();
}

void ByteMatrix::ensureCapacity(size_t elements) {
  if (elements <= capacity_ && data_) return;
  if (elements == 0) elements = 1;
  // Refused before anything is allocated or freed, so a throw here or from mmap or malloc leaves
  // the old store and bounds as they were.
  if (elements > physicalBytes()) throw std::bad_alloc();
  uint8_t* p = nullptr;
  bool mapped = false;
  if (elements >= kMapThreshold) {
    void* m = mmap(nullptr, elements, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    madvise(m, elements, MADV_HUGEPAGE);
    p = static_cast<uint8_t*>(m);
    mapped = true;
  } else {
    p = static_cast<uint8_t*>(std::malloc(elements));
    if (!p) throw std::bad_alloc();
  }
  // freeMemory empties the bounds, so they are saved around it; the old contents are not copied
  // into the new store.
  const int64_t sx = xlo_, ex = xhi_, sy = ylo_, ey = yhi_, sb = blo_, eb = bhi_;
  freeMemory();
  xlo_ = sx; xhi_ = ex; ylo_ = sy; yhi_ = ey; blo_ = sb; bhi_ = eb;
  data_ = p;
  capacity_ = elements;
  mapped_ = mapped;
}

void ByteMatrix::redimNoFill(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi) {
  const size_t n = elementsOf(xlo, xhi, ylo, yhi, blo, bhi);
  // Bounds change only after the store is had, so a refused size changes nothing.
  if (n == 0) throw std::bad_alloc();
  ensureCapacity(n);
  xlo_ = xlo; xhi_ = xhi; ylo_ = ylo; yhi_ = yhi; blo_ = blo; bhi_ = bhi;
}

void ByteMatrix::redim(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi, uint8_t v) {
  redimNoFill(xlo, xhi, ylo, yhi, blo, bhi);
  fill(v);
}

void ByteMatrix::fill(uint8_t v) {
  // Writes size() bytes for the current bounds, not the whole capacity; with no store it does
  // nothing.
  if (data_) std::memset(data_, v, static_cast<size_t>(size()));
}
