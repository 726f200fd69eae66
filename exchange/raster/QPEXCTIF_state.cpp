// The TIFF tag state: reset, the facsimile store and its text.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/HFSERVICES.h"
#include "exchange/raster/QPEXCTIF.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {
constexpr const char* kTifStateCrLf = "\r\n";

// Maps a TIFF field type code to its display label; codes not listed here, such as 6 or 16, fall
// to the default and print as, for example, "16 (Unknown)".
std::string typeText(int16_t type) {
  switch (type) {
    case 1: return "1 (=Byte)";
    case 2: return "2 (=String)";
    case 3: return "3 (=Short)";
    case 4: return "4 (=Long)";
    case 5: return "5 (=Ratio)";
    case 7: return "7 (=Adobe or ICC Special Undefined)";
    case 17: return "17 (=Single)";
    case 18: return "18 (=Double)";
    default: return std::to_string(type) + " (Unknown)";
  }
}

// The character of a value's code (Windows-1252), or the middle dot.
std::string valueChar(double v) {
  // Values outside 32..255 show as the middle dot, and so does NaN, since it fails both
  // comparisons; in-range values round half to even, so 65.5 becomes code 66.
  if (!(v >= 32 && v <= 255)) return "·";
  const auto code = static_cast<uint8_t>(platform::roundHalfEven(v));
  if (code < 32) return "·";
  std::string s;
  platform::appendUtf8(s, platform::cp1252ToUnicode(code));
  return s;
}
}  // namespace

// Puts the TIFF tag globals back to defaults: a 1x1 image, 8 bits per sample, compression 1, 254
// per inch resolution (unit 2), one channel and one zeroed strip entry.
void EXCTifResetState() {
  TIFIdent = 0;
  TIFVersion = 0;
  TIFNextIfdOffset = 0;
  TIFIfdTagCount = 0;
  TIFTagNumber = 0;
  TIFTagType = 0;
  TIFIfdCount = 0;
  TIFImageWidth = 1;
  TIFImageLength = 1;
  TIFBitsPerSample = 8;
  TIFSampleFormatCode.clear();
  TIFCompression = 1;
  TIFPhotometric = 1;
  TIFTitle.clear();
  TIFDescription.clear();
  TIFStripOffsets.assign(1, 0);
  TIFStripByteCounts.assign(1, 0);
  TIFOrientation = 1;
  TIFSamplesPerPixel = 1;
  TIFRowsPerStrip = 1;
  TIFXResolution = 254;
  TIFYResolution = 254;
  TIFXStart = 0;
  TIFYStart = 0;
  TIFResolutionUnit = 2;
  TIFPlanarConfig = 1;
  TIFGenerationProgram.clear();
  TIFGenerationDate.clear();
  TIFSource.clear();
  TIFFailures.clear();
  TIFSampleFormat = 0;
  TIFTiled = 0;
  TIFChannels = 1;
  TIFMonochrome = -1;
  // Fills the palette with an identity ramp, so that entry i holds i in all three channels; entry
  // 128, for example, is (128, 128, 128).
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) TIFPalette[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<float>(i);
  int32_t X = 64, Y = 64;
  uint8_t bands = 1;
  // FIXErrCode is saved and put back around FIXHdrInit, so that the reset leaves any earlier error
  // code as it was.
  const uint8_t code = FIXErrCode;  // the reset reports nothing
  FIXHdrInit(TIFHeader, X, Y, bands, 1, "BYTE");
  FIXErrCode = code;
}

// Index 0 of each parallel facsimile array is a placeholder, so entries count from 1 and
// TIFFacsTotal is the last valid index; Append and Format both rely on this.
void EXCTifFacsimileClear() {
  TIFFacsTotal = 0;
  TIFFacsTag.assign(1, 0);
  TIFFacsType.assign(1, 0);
  TIFFacsCount.assign(1, 0);
  TIFFacsString.assign(1, "");
  TIFFacsValues.assign(1, std::vector<double>{0.0});
}

void EXCTifFacsimileAppend(int16_t tag, int16_t type, int32_t count, const std::string& text,
                           const std::vector<double>& values) {
  ++TIFFacsTotal;
  TIFFacsTag.push_back(tag);
  TIFFacsType.push_back(type);
  TIFFacsCount.push_back(count);
  // Only type 2 (string) entries keep the text; all other types store an empty string.
  TIFFacsString.push_back(type == 2 ? text : std::string());
  // A negative count gives an empty list. A shorter values list leaves trailing zeros, and a
  // longer one is cut to count; type 2 entries get count zeros.
  std::vector<double> v(static_cast<size_t>(count < 0 ? 0 : count), 0.0);
  if (type != 2)
    for (size_t k = 0; k < v.size() && k < values.size(); ++k) v[k] = values[k];
  TIFFacsValues.push_back(std::move(v));
}

// Replaces Text with the report, reading entries from index 1 so the placeholder is skipped.
void EXCTifFacsimileFormat(std::string& Text) {
  std::string& t = Text;
  t = "Faksimilierte Tags: " + std::to_string(TIFFacsTotal) + kTifStateCrLf;
  for (int32_t k = 1; k <= TIFFacsTotal; ++k) {
    const auto r = static_cast<size_t>(k);
    const auto tag = static_cast<uint16_t>(TIFFacsTag[r]);
    char buf[64];
    // Entry numbers are padded to two digits, so entry 3 prints "03"; the tag follows in decimal
    // and in uppercase hex, so 270 shows as "10E".
    std::snprintf(buf, sizeof buf, "%02d", k);
    t += kTifStateCrLf;
    t += std::string("Tag Facsimile No. ") + buf + ":            " + std::to_string(tag) + "(dec)    ";
    std::snprintf(buf, sizeof buf, "%X", tag);
    t += std::string(buf) + "(hex)" + kTifStateCrLf;
    t += "Datentyp:             " + typeText(TIFFacsType[r]) + kTifStateCrLf;
    t += "Datenzähler:          " + std::to_string(TIFFacsCount[r]) + kTifStateCrLf;
    if (TIFFacsType[r] == 2) {
      t += "Wert (String):         »" + TIFFacsString[r] + "«" + kTifStateCrLf;
      continue;
    }
    t += std::string("Wert (Numerisch):     ") + kTifStateCrLf;
    const std::vector<double>& v = TIFFacsValues[r];
    const size_t n = v.size();
    // Values print in rows of ten. Each row begins with the 1-based index of its first value
    // (0001, 0011, ...), then the characters, then the tab-separated numbers. For example, 23
    // values give three rows, and the last row holds three values.
    for (size_t m = 0; m < n; m += 10) {
      std::snprintf(buf, sizeof buf, "  %04zu:\t", m + 1);
      std::string chars, numbers;
      for (size_t j = m; j < n && j < m + 10; ++j) {
        chars += valueChar(v[j]);
        numbers += platform::formatNumber(v[j]) + "\t";
      }
      t += buf + chars + "\t" + numbers + kTifStateCrLf;
    }
  }
}

// Builds the report, shows it read-only in the shared monospaced text window, then posts a status
// line.
void EXCTifFacsimileShow() {
  std::string text;
  EXCTifFacsimileFormat(text);
  HFServices& hf = HFS();
  hf.TextWindowUnload();
  hf.TextWindowSetHelpPage("Tiff-Faksimiles");
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowSetCaption("Aktueller Tiff-Faksimilesatz");
  hf.TextWindowSetLocked(true);
  hf.TextWindowSetText(text);
  hf.TextWindowShow(false);
  platform::StatusSink& s = HFS().Text2();
  s.setText("Faksimilesatz ist angezeigt worden.");
  s.refresh();
}
