// The large-file engines: images too large for the image stores, worked as
// Fix files one row at a time.
#pragma once
#include <cstdint>
#include <string>

// LX: resamples SourceFile (read whole as bytes into large-image store 1)
// through the vector image VectorFile1 (bands x and y, or band 1 x with
// VectorFile2's band 1 y) into the BYTE Fix file TargetFile of the vector
// image's size and georeference. Mode (1..4) and Offset (degrees added to x,
// 0..360) are clamped in place. A TaskLabel precedes the pass-line words.
// Target pixels not fetched keep 0.
void SUBRttTranslatorLarge(const std::string& SourceFile, const std::string& VectorFile1,
                           const std::string& TargetFile, int32_t& Mode, double& Offset,
                           const std::string& VectorFile2 = {}, const std::string& TaskLabel = {});

// FX: carries every pixel of SourceFile through the forward vector image
// VectorFile1 (target map coordinates, or x with VectorFile2's y; one vector
// pixel per source pixel, -9999 none) onto the nearest pixel of a target of
// GeometryFile's size and georeference, built as bytes and written to
// TargetFile; a later pixel wins. The integer and the real are not used.
void SUBRttDirectTranslatorLarge(const std::string& SourceFile, const std::string& GeometryFile,
                                 const std::string& VectorFile1, const std::string& TargetFile, int32_t Unused1,
                                 double Unused2, const std::string& VectorFile2 = {});

// GX: runs the inverse program once per pixel of TargetFile's grid (only the
// headers of SourceFile and TargetFile are read) and writes x', y' into the
// vector image VectorFile1 (two bands) or VectorFile1 / VectorFile2 (one band
// each, when VectorFile2 is not empty). Pixels not generated hold -9999.
void SUBRttGeneratorLarge(const std::string& ProgramFile, const std::string& SourceFile, const std::string& TargetFile,
                          const std::string& VectorFile1, const std::string& VectorFile2 = {});
// EX: the same over SourceFile's grid with the forward program; z keeps the
// previous pixel's value.
void SUBRttDirectGeneratorLarge(const std::string& ProgramFile, const std::string& SourceFile,
                                const std::string& TargetFile, const std::string& VectorFile1,
                                const std::string& VectorFile2 = {});

// True when both names lead to the same existing file (device and inode).
bool RTTSameFile(const std::string& A, const std::string& B);
