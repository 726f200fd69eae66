// QPEXCRAW: raw data files, the bare pixel values of one band in a storage
// type the user names, without row alignment.
#pragma once

// Reads a raw file into store 0 after asking for its size, header bytes and
// type (kept for the next call); levels from the values found.
void EXCRawImport();
// Writes band 1 of store 0 as a raw file in the store's storage type; store
// 0's header stays as it was.
void EXCRawExport();
