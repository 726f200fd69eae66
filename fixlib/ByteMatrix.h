// The byte image: one unsigned byte per pixel and band, with general bounds per
// dimension (normally x -15..X+16, y -15..Y+16, band 1..NoB), x fastest,
// contiguous, 64-bit sizes. It costs a quarter of an ImageMatrix, which is why
// large images are held this way. Arrays of 2 MB or more come from mmap with
// transparent huge pages; giving new bounds reuses memory that is large enough.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class ByteMatrix {
 public:
  ByteMatrix() = default;
  ByteMatrix(const ByteMatrix& o);
  ByteMatrix(ByteMatrix&& o) noexcept;
  ByteMatrix& operator=(const ByteMatrix& o);
  ByteMatrix& operator=(ByteMatrix&& o) noexcept;
  ~ByteMatrix();

  // New bounds (inclusive); every element becomes `fill`. Throws std::bad_alloc
  // when the array cannot be had (also beyond physical memory); the old
  // contents are then kept.
  void redim(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi, uint8_t fill = 0);
  // New bounds whose contents are left undefined: for callers that write every
  // element themselves, so that a large array is not written twice.
  void redimNoFill(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi);
  // The usual image bounds for an X x Y x NoB image.
  void redimImage(int64_t X, int64_t Y, int64_t NoB, uint8_t fill = 0) {
    redim(-15, X + 16, -15, Y + 16, 1, NoB, fill);
  }
  void fill(uint8_t v);
  // Whether an array of this many elements may be had at all (physical memory).
  static bool fitsMemory(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi);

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
  uint8_t& at(int64_t x, int64_t y, int64_t b) { return data_[index(x, y, b)]; }
  uint8_t at(int64_t x, int64_t y, int64_t b) const { return data_[index(x, y, b)]; }
  // Pointer to element (xlo, y, b): rows are contiguous over x.
  uint8_t* row(int64_t y, int64_t b) { return data_ + index(xlo_, y, b); }
  const uint8_t* row(int64_t y, int64_t b) const { return data_ + index(xlo_, y, b); }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }

  bool sameShape(const ByteMatrix& o) const {
    return xlo_ == o.xlo_ && xhi_ == o.xhi_ && ylo_ == o.ylo_ && yhi_ == o.yhi_ && blo_ == o.blo_ && bhi_ == o.bhi_;
  }
  void swap(ByteMatrix& o) noexcept;

 private:
  int64_t index(int64_t x, int64_t y, int64_t b) const {
    return ((b - blo_) * ny() + (y - ylo_)) * nx() + (x - xlo_);
  }
  void ensureCapacity(size_t elements);
  void freeMemory();

  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  bool mapped_ = false;
  int64_t xlo_ = 1, xhi_ = 0, ylo_ = 1, yhi_ = 0, blo_ = 1, bhi_ = 0;
};

// Per-band fill values with any lower bound: element j is the value of band j.
struct ByteBandValues {
  int64_t lo = 1;
  std::vector<uint8_t> values;

  ByteBandValues() = default;
  ByteBandValues(std::vector<uint8_t> v, int64_t lower = 1) : lo(lower), values(std::move(v)) {}  // NOLINT
  ByteBandValues(std::initializer_list<uint8_t> v, int64_t lower = 1) : lo(lower), values(v) {}    // NOLINT
  bool has(int64_t j) const { return j >= lo && j < lo + static_cast<int64_t>(values.size()); }
  uint8_t operator()(int64_t j) const { return values[static_cast<size_t>(j - lo)]; }
};
