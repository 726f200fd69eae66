// The pixel array of an image store or a whole-image transfer: floats with
// general bounds per dimension (normally x -15..X+16, y -15..Y+16, band 1..NoB),
// x fastest, contiguous, 64-bit sizes. Arrays of 2 MB or more come from mmap
// with transparent huge pages, so fresh large stores do not pay page faults
// again and again; giving new bounds reuses memory that is large enough.
#pragma once
#include <cstddef>
#include <cstdint>

class ImageMatrix {
 public:
  ImageMatrix() = default;
  ImageMatrix(const ImageMatrix& o);
  ImageMatrix(ImageMatrix&& o) noexcept;
  ImageMatrix& operator=(const ImageMatrix& o);
  ImageMatrix& operator=(ImageMatrix&& o) noexcept;
  ~ImageMatrix();

  // New bounds (inclusive); every element becomes `fill`. Throws std::bad_alloc
  // (the run-time fault "Nicht genügend Speicher") when the array cannot be had;
  // the old contents are then kept.
  void redim(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi, int64_t blo, int64_t bhi, float fill = 0.0f);
  // The usual image bounds for an X x Y x NoB image.
  void redimImage(int64_t X, int64_t Y, int64_t NoB, float fill = 0.0f) {
    redim(-15, X + 16, -15, Y + 16, 1, NoB, fill);
  }
  // A freed store: one element, index 1 in every dimension unless told otherwise.
  void shrink(int64_t lo = 1);
  void fill(float v);
  // Releases memory beyond what the current bounds need.
  void release();

  int64_t xlo() const { return xlo_; }
  int64_t xhi() const { return xhi_; }
  int64_t ylo() const { return ylo_; }
  int64_t yhi() const { return yhi_; }
  int64_t blo() const { return blo_; }
  int64_t bhi() const { return bhi_; }
  int64_t nx() const { return xhi_ - xlo_ + 1; }
  int64_t ny() const { return yhi_ - ylo_ + 1; }
  int64_t nb() const { return bhi_ - blo_ + 1; }
  int64_t size() const { return nx() * ny() * nb(); }
  bool empty() const { return data_ == nullptr; }

  bool contains(int64_t x, int64_t y, int64_t b) const {
    return x >= xlo_ && x <= xhi_ && y >= ylo_ && y <= yhi_ && b >= blo_ && b <= bhi_;
  }
  float& at(int64_t x, int64_t y, int64_t b) { return data_[index(x, y, b)]; }
  float at(int64_t x, int64_t y, int64_t b) const { return data_[index(x, y, b)]; }
  // Pointer to element (xlo, y, b): rows are contiguous over x.
  float* row(int64_t y, int64_t b) { return data_ + index(xlo_, y, b); }
  const float* row(int64_t y, int64_t b) const { return data_ + index(xlo_, y, b); }
  float* data() { return data_; }
  const float* data() const { return data_; }

  // Same bounds as another array.
  bool sameShape(const ImageMatrix& o) const {
    return xlo_ == o.xlo_ && xhi_ == o.xhi_ && ylo_ == o.ylo_ && yhi_ == o.yhi_ && blo_ == o.blo_ && bhi_ == o.bhi_;
  }
  void swap(ImageMatrix& o) noexcept;

 private:
  int64_t index(int64_t x, int64_t y, int64_t b) const {
    return ((b - blo_) * ny() + (y - ylo_)) * nx() + (x - xlo_);
  }
  void ensureCapacity(size_t elements);
  void freeMemory();

  float* data_ = nullptr;
  size_t capacity_ = 0;  // elements
  bool mapped_ = false;
  int64_t xlo_ = 1, xhi_ = 0, ylo_ = 1, yhi_ = 0, blo_ = 1, bhi_ = 0;
};
