// QPDIPBAS: the store operations (load the accumulator into a store, move it
// back, copy, duplicate, create-and-fill, swap, free) and the progress and
// abort poll of the program's row loops.
//
// Stores are numbered 0..31 and live in RMMat / RMHeader / RMFileName /
// RMOccupied (core/QDGLOBAL.h). A number outside 0..31 does nothing. A refusal
// sets FIXErrCode (57 empty source, 92 swap with the work store 31); the
// operations never clear it. Every operation but DIPBasFreeStore traps run-time
// faults (an array too large for memory, say) and reports them through
// HPErrorReport with its own label.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// The whole-array copy of the store operations: the target takes the source's
// bounds and values, reusing memory that is large enough (a failed allocation
// throws std::bad_alloc and leaves the target as it was). raster's bind
// function sets it to a copy on all threads of its pool, so that the undo
// copy before every command is not one thread's pass over the store; while
// unset it is one block copy.
using DIPBasCopyFn = void (*)(ImageMatrix& dst, const ImageMatrix& src);
inline DIPBasCopyFn DIPBasCopyHook = nullptr;

// Copies the accumulator into store n (1..31). n = 0 is refused with 57.
void DIPBasLoadStore(int32_t n);
// DIPBasLoadStore for a command that writes every element of the accumulator
// from store n once it starts writing: store n takes the accumulator's array
// as it is and the accumulator the array store n had, so the undo copy costs
// no pass over the image. Until the command claims the accumulator
// (DIPBasClaimLentAccu) its pixels are those of store n; every way out of the
// command that did not claim it ends in DIPBasSettleLentAccu, which copies
// them back. Header, name, texts and codes as DIPBasLoadStore.
void DIPBasLendAccu(int32_t n);
// The running command writes every element of store `store` from here on
// (what an abort or a fault leaves included): when that is the accumulator
// lent by DIPBasLendAccu, nothing is copied back, and true says so (its old
// pixels are then those of the command's source, store 4).
bool DIPBasClaimLentAccu(int32_t store);
// The accumulator lent and not claimed gets its pixels back from the store
// that holds them. Nothing when none is lent.
void DIPBasSettleLentAccu() noexcept;
// Copies store n (1..31) back into the accumulator, which keeps its file name.
void DIPBasMoveBack(int32_t n);
// Copies store a into store b; nothing when a equals b.
void DIPBasCopyStore(int32_t a, int32_t b);
// Copies pixels and header of store a into store b (b keeps its file name).
void DIPBasCopyArray(int32_t a, int32_t b);
// Store b gets the header and shape of store a, every element 0.
void DIPBasDuplicate(int32_t a, int32_t b);
// Store b gets the header and shape of store a, every element (margins too) value.
void DIPBasNewAndClear(int32_t a, int32_t b, float value);
// Swaps stores a and b; nothing when a equals b.
void DIPBasSwapStores(int32_t a, int32_t b);
// Swaps two stores: in place when equally shaped, otherwise through store 31.
void DIPBasSwapArrays(int32_t a, int32_t b);
// Frees store n: one element, 1 x 1 one-band header, name "". FIXErrCode stays.
void DIPBasFreeStore(int32_t n);

// The target store of a command that writes one (a geometric transform, an
// interpolation, a chain of terrain operations, a gore sheet) as the command
// found it. Such a command gives the target its new header (and marks it
// occupied) before it makes its pixels; when it ends before the pixels are
// made, on a fault or a refusal, the destructor puts the target's own header
// and occupancy back, so that the header still describes the pixels the store
// holds (a whole-image save of it writes them). A store number outside 0..31
// is left alone.
class DIPBasTargetStore {
 public:
  explicit DIPBasTargetStore(int32_t store);
  ~DIPBasTargetStore();
  DIPBasTargetStore(const DIPBasTargetStore&) = delete;
  DIPBasTargetStore& operator=(const DIPBasTargetStore&) = delete;
  // Called after the target's array was re-created for the new header
  // (FIXMatClear, which may fail before it does): when the array has the
  // bounds the header gives, the target is whole with its new header and
  // stays so, even when the command then ends early (an abort in the clear).
  void made(const FIXHeader& header, const ImageMatrix& pixels);
  // The command has given the target's array the bounds of the source whose
  // header it took: the target stays so, whatever those bounds are.
  void made();

 private:
  int32_t store_;
  FIXHeader header_;
  int16_t occupied_ = 0;
  bool settled_ = false;
};

// The per-row poll: acts on every 20th row (0 and negative multiples too):
// progress bar, status line (title + ": Adresse " + row), pending events, and
// an operator abort (returns -1 with FIXErrCode 90 and GLBAbortSeen -1).
// Returns 0 to go on.
int16_t DIPBasProgress(int32_t row, const std::string& title);
