// QPEXCXTR: file services that convert foreign files without touching any
// image store: line ends to CR LF, and byte order by reversing byte groups.
#pragma once
#include <cstddef>
#include <cstdint>

// Every maximal run of CR and LF bytes of a chosen file becomes one CR LF in
// a chosen target. The source as its own target, and an empty source, end
// with 86 and the source unchanged.
void EXCXtrCr2CrLf();
// Reverses every group of `groupSize` (2, 4, 8, 16, 32) bytes of a chosen
// file into a chosen target, block by block; other sizes: 98, nothing else.
// An incomplete last group is copied unchanged; the target gets the source's
// length, so a file converted into itself works.
void EXCXtrMsb2Lsb(int32_t groupSize);
// Reverses every whole group of the block in place; other sizes leave it.
void EXCXtrSwapBlock(uint8_t* block, size_t size, int32_t groupSize);
