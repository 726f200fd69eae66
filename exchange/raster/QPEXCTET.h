// QPEXCTET: tetra images, square one-band images of 16.16 fixed-point values
// (signed 32 bits, least significant byte first, bottom row first) whose
// edge length, a power of two from 32 to 8192, follows from the file length.
#pragma once
#include <cstdint>

// The edge length of a tetra file of `length` bytes; 0 when it holds fewer
// than 32 x 32 values.
int32_t EXCTetEdgeOfLength(int64_t length);
// The edge length of the export of an X x Y image.
int32_t EXCTetEdgeOfImage(int32_t X, int32_t Y);

// Imports a tetra file into store 0 (FIXPOINT, 0.01 cm pixels). A file with
// fewer than 32 x 32 values gets 15, one shorter than its edge length asks
// for 52; store 0 is then untouched.
void EXCTetImport();
// Exports band 1 of store 0 (with its margin) as a tetra file.
void EXCTetExport();
