// A three-dimensional array with general inclusive bounds per dimension
// (normally x -15..X+16, y -15..Y+16, band 1..NoB), x fastest, contiguous,
// 64-bit sizes: the one layout of the float image matrix and the byte image.
// Arrays of 2 MB or more come from mmap with transparent huge pages, so fresh
// large stores do not pay page faults again and again; giving new bounds
// reuses memory that is large enough.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace fixmem {
// Raw memory for the arrays: mapped from 2 MB on, refused beyond physical memory.
void* allocate(size_t bytes, bool& mapped);
// reusable: the array was freed, not replaced by a larger one; its memory may
// be kept for the next array of its size (see BoundedArray.cpp).
void release(void* p, size_t bytes, bool mapped, bool reusable = false);
// Gives every kept array's memory back; before buffers taken elsewhere, so
// that kept pages never add to the process's peak.
void returnKeptArrays();
size_t physicalBytes();
// Memory a new allocation can still get without pushing the system into the
// out-of-memory killer: available memory plus free swap (physical memory when
// the system does not tell).
size_t availableBytes();
// Element count of the bounds, 0 when they are empty or beyond any address space.
size_t elementsOf(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi);
}  // namespace fixmem

template <class T>
class BoundedArray {
 public:
  BoundedArray() = default;
  BoundedArray(const BoundedArray& o) { *this = o; }
  BoundedArray(BoundedArray&& o) noexcept { swap(o); }
  BoundedArray& operator=(const BoundedArray& o) {
    if (this == &o) return *this;
    if (o.data_ == nullptr) {
      freeMemory();
    } else {
      ensureCapacity(static_cast<size_t>(o.size()));
      std::memcpy(data_, o.data_, static_cast<size_t>(o.size()) * sizeof(T));
    }
    xlo_ = o.xlo_; xhi_ = o.xhi_; ylo_ = o.ylo_; yhi_ = o.yhi_; blo_ = o.blo_; bhi_ = o.bhi_;
    return *this;
  }
  BoundedArray& operator=(BoundedArray&& o) noexcept {
    if (this != &o) {
      BoundedArray tmp;
      tmp.swap(o);
      swap(tmp);
    }
    return *this;
  }
  ~BoundedArray() { freeMemory(); }

  // New bounds; every element becomes `v`. Throws std::bad_alloc (the run-time
  // fault "Nicht genügend Speicher") when the array cannot be had, also beyond
  // physical memory; the old contents are then kept.
  void redim(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi, T v = T(0)) {
    redimNoFill(xlo, xhi, ylo, yhi, blo, bhi);
    fill(v);
  }
  // New bounds with undefined contents, for callers that write every element
  // themselves, so that a large array is not written twice.
  void redimNoFill(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi) {
    const size_t n = fixmem::elementsOf(xlo, xhi, ylo, yhi, blo, bhi);
    if (n == 0 || n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    ensureCapacity(n);
    xlo_ = xlo; xhi_ = xhi; ylo_ = ylo; yhi_ = yhi; blo_ = blo; bhi_ = bhi;
  }
  // The usual image bounds for an X x Y x NoB image.
  void redimImage(int64_t X, int64_t Y, int64_t NoB, T v = T(0)) { redim(-15, X + 16, -15, Y + 16, 1, NoB, v); }
  // A freed store: one element, index `lo` in every dimension.
  void shrink(int64_t lo = 1) {
    freeMemory();
    redim(lo, lo, lo, lo, lo, lo);
  }
  void fill(T v) {
    if (!data_) return;
    const size_t n = static_cast<size_t>(size());
    bool zeroBytes = v == T(0);
    if constexpr (std::is_floating_point_v<T>) zeroBytes = zeroBytes && !std::signbit(v);
    if (zeroBytes) std::memset(data_, 0, n * sizeof(T));
    else std::fill(data_, data_ + n, v);
  }
  // Gives back memory beyond what the current bounds need.
  void release() {
    if (!data_ || static_cast<size_t>(size()) == capacity_) return;
    BoundedArray tmp(*this);
    swap(tmp);
  }
  // Whether an array of these bounds may be had now: the memory it already
  // holds is reused, anything larger must fit into the available memory. Large
  // arrays are mapped without reservation, so an array beyond what is free
  // would be granted and then end the program once its pages are touched.
  bool fitsMemory(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi) const {
    const size_t n = fixmem::elementsOf(xlo, xhi, ylo, yhi, blo, bhi);
    if (n == 0) return false;
    if (data_ && n <= capacity_) return true;
    return n <= std::min(fixmem::physicalBytes(), fixmem::availableBytes()) / sizeof(T);
  }

  int64_t xlo() const { return xlo_; }
  int64_t xhi() const { return xhi_; }
  int64_t ylo() const { return ylo_; }
  int64_t yhi() const { return yhi_; }
  int64_t blo() const { return blo_; }
  int64_t bhi() const { return bhi_; }
  int64_t nx() const { return xhi_ - xlo_ + 1; }
  int64_t ny() const { return yhi_ - ylo_ + 1; }
  int64_t nb() const { return bhi_ - blo_ + 1; }
  int64_t size() const { return data_ ? nx() * ny() * nb() : 0; }
  bool empty() const { return data_ == nullptr; }

  bool contains(int64_t x, int64_t y, int64_t b) const {
    return x >= xlo_ && x <= xhi_ && y >= ylo_ && y <= yhi_ && b >= blo_ && b <= bhi_;
  }
  T& at(int64_t x, int64_t y, int64_t b) { return data_[index(x, y, b)]; }
  T at(int64_t x, int64_t y, int64_t b) const { return data_[index(x, y, b)]; }
  // Pointer to element (xlo, y, b): rows are contiguous over x.
  T* row(int64_t y, int64_t b) { return data_ + index(xlo_, y, b); }
  const T* row(int64_t y, int64_t b) const { return data_ + index(xlo_, y, b); }
  T* data() { return data_; }
  const T* data() const { return data_; }

  bool sameShape(const BoundedArray& o) const {
    return xlo_ == o.xlo_ && xhi_ == o.xhi_ && ylo_ == o.ylo_ && yhi_ == o.yhi_ && blo_ == o.blo_ && bhi_ == o.bhi_;
  }
  void swap(BoundedArray& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(capacity_, o.capacity_);
    std::swap(mapped_, o.mapped_);
    std::swap(xlo_, o.xlo_); std::swap(xhi_, o.xhi_);
    std::swap(ylo_, o.ylo_); std::swap(yhi_, o.yhi_);
    std::swap(blo_, o.blo_); std::swap(bhi_, o.bhi_);
  }

 private:
  int64_t index(int64_t x, int64_t y, int64_t b) const { return ((b - blo_) * ny() + (y - ylo_)) * nx() + (x - xlo_); }
  void ensureCapacity(size_t elements) {
    if (elements <= capacity_ && data_) return;
    if (elements == 0) elements = 1;
    if (elements > fixmem::physicalBytes() / sizeof(T)) throw std::bad_alloc();
    bool mapped = false;
    T* p = static_cast<T*>(fixmem::allocate(elements * sizeof(T), mapped));
    const int64_t sx = xlo_, ex = xhi_, sy = ylo_, ey = yhi_, sb = blo_, eb = bhi_;
    freeMemory(false);
    xlo_ = sx; xhi_ = ex; ylo_ = sy; yhi_ = ey; blo_ = sb; bhi_ = eb;
    data_ = p;
    capacity_ = elements;
    mapped_ = mapped;
  }
  void freeMemory(bool reusable = true) {
    if (data_) fixmem::release(data_, capacity_ * sizeof(T), mapped_, reusable);
    data_ = nullptr;
    capacity_ = 0;
    mapped_ = false;
    xlo_ = 1; xhi_ = 0; ylo_ = 1; yhi_ = 0; blo_ = 1; bhi_ = 0;
  }

  T* data_ = nullptr;
  size_t capacity_ = 0;  // elements
  bool mapped_ = false;
  int64_t xlo_ = 1, xhi_ = 0, ylo_ = 1, yhi_ = 0, blo_ = 1, bhi_ = 0;
};
