// Umlaut conversion between the Windows and the DOS coding of a text.
//
// A text here is a string of Windows-1252 codes, one byte per character: a
// text read from a DOS file carries its DOS codes unchanged. 32 characters
// (the letters Ä Å Æ Ç É Ñ Ö Ü in both cases, ß and fifteen special signs)
// have one code in DOS code pages 437 and 850 and another one in Windows;
// these are exchanged, everything else passes through. From DOS to Windows
// the box-drawing lines 196 and 205 also become "-" and "=" (one way only).
// Each character is converted at most once per call, and the length never
// changes. No Qt: the text window and its tests use these directly.
#pragma once
#include <cstdint>
#include <string>

// Converts the text in place and returns the converted text.
std::string TXTCodeInDos(std::string& text);
std::string TXTCodeInWin(std::string& text);

// The same for one code.
uint8_t TXTCodeCharInDos(uint8_t windowsCode);
uint8_t TXTCodeCharInWin(uint8_t dosCode);
