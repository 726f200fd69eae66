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

// True when both names lead to the same existing file (device and inode).
bool RTTSameFile(const std::string& A, const std::string& B);
