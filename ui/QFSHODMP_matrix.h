// QFSHODMP_matrix: the Qt-free half of the dump window QFSHODMP. The matrix
// text of 17 rows by 9 columns around a centre pixel of the accumulator, the
// checked pixel access the window uses for every read and write, the two
// row shifts of "Punkt Einfügen" / "Punkt Löschen", and the point undo list.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// Row-shift markers of the undo list: a point was inserted / deleted.
constexpr float kDMPMarkerInserted = -100994.0f;
constexpr float kDMPMarkerDeleted = -100993.0f;

// A pixel as the window reads it: 0 when (x, y, band) lies outside the array.
float QFSHODMPRead(const ImageMatrix& m, int64_t x, int64_t y, int64_t band);
// Writes a pixel; a place outside the array is skipped (false).
bool QFSHODMPWrite(ImageMatrix& m, int64_t x, int64_t y, int64_t band, float v);

// The value text of one cell before its alignment ("    .emp " for -9999).
std::string QFSHODMPCellValue(float v);
// One cell of 12 characters: starred for the centre, bracketed outside the image.
std::string QFSHODMPCell(float v, bool centre, bool outside);
// A geo coordinate of the frame: "00000.0000", above 99999 "00000000.0";
// one wider than 12 characters in exponent form with its sign.
std::string QFSHODMPGeoText(double g);
// The whole matrix (21 lines joined by CR LF, none after the last) around
// column X, row Y of band `band`, framed by image and geo coordinates of `hdr`.
std::string QFSHODMPMatrixText(const FIXHeader& hdr, const ImageMatrix& m, int32_t X, int32_t Y, int32_t band);

// Deletes the point at column X of row Y in every band of the array: the row
// from X up to column imgX + 16 moves one column to the left, the last column
// keeps its value. Inserting moves it one column to the right; the new pixel
// at X repeats column X - 1 and the last column's value is lost. Both stay
// inside the array (a row outside it is left alone).
void QFSHODMPDeletePoint(ImageMatrix& m, int64_t X, int64_t Y, int64_t imgX);
void QFSHODMPInsertPoint(ImageMatrix& m, int64_t X, int64_t Y, int64_t imgX);

// The point undo list: a fixed 4097 slots, recording never allocates.
// UndoCount is the number of entries and the next free slot; from 4093 on
// nothing can be undone any more, and at 4095 every new entry overwrites the
// last slot.
struct QFSHODMPUndoList {
  static constexpr int32_t kSlots = 4097;
  static constexpr int32_t kLastUndoable = 4092;
  std::array<int32_t, kSlots> UndoX{}, UndoY{}, UndoBand{};
  std::array<float, kSlots> UndoValue{};
  int32_t UndoCount = 0;

  // Records an entry; returns the places left when the near-overflow warning
  // is due (103, 83, 63, 43, 23, 3), else -1.
  int32_t push(int32_t x, int32_t y, int32_t band, float value);

  enum class Step { Overflow, Empty, Taken };
  // Takes the last entry (its slot is index UndoCount afterwards).
  Step pop();
};

// The near-overflow warning for `left` places.
std::string QFSHODMPUndoWarning(int32_t left);
