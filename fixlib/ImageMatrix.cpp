/*
 * Owns a float buffer addressed by inclusive x, y and band bounds, where lo 1 and hi 0 on every
 * axis mark the empty state. ensureCapacity is the one place that allocates, choosing malloc or an
 * anonymous mapping by size, and freeMemory the one place that frees, so mapped_ must always
 * travel with data_ and capacity_. Copy and move are built on ensureCapacity, memcpy and swap;
 * redim sets the bounds and fills, and release trims capacity back to the current size.
 */
#include "fixlib/ImageMatrix.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Blocks of 2 MiB or more are mapped: 524288 floats are mapped, while 524287 come from malloc.
constexpr size_t kMapThreshold = 2u << 20;  // bytes

// Physical memory, so that an impossible size is refused instead of overcommitted.
size_t physicalBytes() {
  static const size_t bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(size) : SIZE_MAX;
  }();
  return bytes;
}
}  // namespace

ImageMatrix::ImageMatrix(const ImageMatrix& o) { *this = o; }

ImageMatrix::ImageMatrix(ImageMatrix&& o) noexcept { swap(o); }

ImageMatrix& ImageMatrix::operator=(const ImageMatrix& o) {
  if (this == &o) return *this;
  if (o.data_ == nullptr) {
    freeMemory();
  } else {
    ensureCapacity(static_cast<size_t>(o.size()));
    std::memcpy(data_, o.data_, static_cast<size_t>(o.size()) * sizeof(float));
  }
  xlo_ = o.xlo_; xhi_ = o.xhi_; ylo_ = o.ylo_; yhi_ = o.yhi_; blo_ = o.blo_; bhi_ = o.bhi_;
  return *this;
}

ImageMatrix& ImageMatrix::operator=(ImageMatrix&& o) noexcept {
  if (this != &o) {
    ImageMatrix tmp;
    tmp.swap(o);
    swap(tmp);
  }
  return *this;
}

ImageMatrix::~ImageMatrix() { freeMemory(); }

void ImageMatrix::swap(ImageMatrix& o) noexcept {
  std::swap(data_, o.data_);
  std::swap(capacity_, o.capacity_);
  std::swap(mapped_, o.mapped_);
  std::swap(xlo_, o.xlo_); std::swap(xhi_, o.xhi_);
  std::swap(ylo_, o.ylo_); std::swap(yhi_, o.yhi_);
  std::swap(blo_, o.blo_); std::swap(bhi_, o.bhi_);
}

void ImageMatrix::freeMemory() {
  if (data_) {
    if (mapped_) munmap(data_, capacity_ * sizeof(float));
    else std::free(data_);
  }
  data_ = nullptr;
  capacity_ = 0;
  mapped_ = false;
  xlo_ = 1; xhi_ = 0; ylo_ = 1; yhi_ = 0; blo_ = 1; bhi_ = 0;
}

void ImageMatrix::ensureCapacity(size_t elements) {
  if (elements <= capacity_ && data_) return;
  if (elements == 0) elements = 1;
  // The limit is at most SIZE_MAX / sizeof(float) elements, so the byte product below cannot
  // overflow.
  if (elements > physicalBytes() / sizeof(float)) throw std::bad_alloc();
  const size_t bytes = elements * sizeof(float);
  float* p = nullptr;
  bool mapped = false;
  if (bytes >= kMapThreshold) {
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    madvise(m, bytes, MADV_HUGEPAGE);
    p = static_cast<float*>(m);
    mapped = true;
  } else {
    p = static_cast<float*>(std::malloc(bytes));
    if (!p) throw std::bad_alloc();
  }
  // freeMemory resets the bounds to empty, so they are saved and restored around it; the new block
  // is allocated first, so a failed allocation leaves the old buffer and bounds untouched.
  const int64_t sx = xlo_, ex = xhi_, sy = ylo_, ey = yhi_, sb = blo_, eb = bhi_;
  freeMemory();
  xlo_ = sx; xhi_ = ex; ylo_ = sy; yhi_ = ey; blo_ = sb; bhi_ = eb;
  data_ = p;
  capacity_ = elements;
  mapped_ = mapped;
}

void ImageMatrix::redim(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi, float v) {
  if (xhi < xlo || yhi < ylo || bhi < blo) throw std::bad_alloc();
  // The product is taken in 128 bits so the three extents cannot wrap; x and y -15..80 with bands
  // 1..3 give 96 * 96 * 3 = 27648 elements.
  const unsigned __int128 n = static_cast<unsigned __int128>(xhi - xlo + 1) * static_cast<unsigned __int128>(yhi - ylo + 1) *
                              static_cast<unsigned __int128>(bhi - blo + 1);
  if (n > SIZE_MAX / sizeof(float)) throw std::bad_alloc();
  ensureCapacity(static_cast<size_t>(n));
  xlo_ = xlo; xhi_ = xhi; ylo_ = ylo; yhi_ = yhi; blo_ = blo; bhi_ = bhi;
  fill(v);
}

void ImageMatrix::shrink(int64_t lo) {
  freeMemory();
  redim(lo, lo, lo, lo, lo, lo, 0.0f);
}

void ImageMatrix::fill(float v) {
  if (!data_) return;
  const size_t n = static_cast<size_t>(size());
  // An all-zero bit pattern is +0.0f, so memset serves only a positive zero; -0.0f goes through
  // std::fill.
  if (v == 0.0f && !std::signbit(v)) std::memset(data_, 0, n * sizeof(float));
  else std::fill(data_, data_ + n, v);
}

void ImageMatrix::release() {
  // The copy allocates exactly size() elements, so swapping it in drops the excess capacity, and
  // tmp frees the old block.
  if (!data_ || static_cast<size_t>(size()) == capacity_) return;
  ImageMatrix tmp(*this);
  swap(tmp);
}
