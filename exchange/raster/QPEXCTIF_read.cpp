// TIFF header reader: walks the IFD chain of a little-endian TIFF, interprets
// the tags the program understands into the tag state and TIFHeader, keeps the
// others as facsimiles on request, and writes the parser protocol. Every read
// is bounded by the file's length: nothing is allocated for values the file
// does not hold, and the walk ends after 512 entries, so a lying or looping
// chain ends too.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/raster/ExchangeRasterShared.h"
#include "exchange/raster/QPEXCTIF.h"
#include "exchange/raster/QPEXCWRD.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

// Protocol lines end in CR LF.
constexpr const char* kTifReadCrLf = "\r\n";
// A cap on entries over all IFDs together, not per IFD.
constexpr int kMaxEntries = 512;

void tifReadStatus(const std::string& text) { HFSStatus(text); }

std::string tifReadNum(double v) { return platform::formatNumber(v); }
std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
std::string hex4(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}
std::string twoDigits(int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
// Widths are measured with platform::charCount rather than byte size. The padding works on
// characters, not bytes.
std::string padRight(std::string s, size_t n) {
  const size_t c = platform::charCount(s);
  if (c < n) s.append(n - c, ' ');
  return s;
}
std::string padLeft(const std::string& s, size_t n) {
  const size_t c = platform::charCount(s);
  return c < n ? std::string(n - c, ' ') + s : s;
}
// A header coordinate: four decimals; NaN or beyond the field is the overflow fault.
int64_t tifReadFixedPoint(double v) {
  const double scaled = platform::roundHalfEven(v * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
    platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(scaled);
}
// Clamps to the int32_t range.
int32_t whole(double v) { return platform::clampToInt32(v); }

using TiffFile = excraster::ByteFile;

// Element size of a data type: 11 and 12 are TIFF 6.0's FLOAT and DOUBLE.
int elementSize(int type) {
  switch (type) {
    case 3: return 2;
    case 4: case 11: case 17: return 4;
    case 5: case 12: case 18: return 8;
    default: return 1;
  }
}
// Used with tagName to judge whether the entry stream still looks like a TIFF directory.
bool knownType(int type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 11: case 12: case 17: case 18: return true;
    default: return false;
  }
}

// nullptr marks a tag without a name. Tag 254 returns an empty name, so it still counts as known.
const char* tagName(uint16_t tag) {
  switch (tag) {
    case 254: return "";
    case 256: return "ImageWidth";
    case 257: return "ImageLength";
    case 258: return "BitsPerSample";
    case 259: return "Compression";
    case 262: return "PhotometricInterpr.";
    case 269: return "Title";
    case 270: return "Description";
    case 273: return "StripOffset";
    case 274: return "Orientation";
    case 277: return "SamplesPerPixel";
    case 278: return "RowsPerStrip";
    case 279: return "StripByteCounts";
    case 282: return "XResolution";
    case 283: return "YResolution";
    case 284: return "PlanarConfiguration";
    case 286: return "XStart";
    case 287: return "YStart";
    case 296: return "ResolutionUnit";
    case 305: return "GenerationProgram";
    case 306: return "GenerationDate";
    case 315: return "Source";
    case 320: return "ColorMap";
    case 339: return "TiffTagSampleFormat";
    default: return nullptr;
  }
}
const char* typeWord(int type) {
  switch (type) {
    case 1: return " Byte   ";
    case 2: return " String ";
    case 3: return " Short  ";
    case 4: return " Long   ";
    case 5: return " Ratio  ";
    case 7: return " Special";
    case 17: return " Single ";
    case 18: return " Double ";
    default: return " Unknown";
  }
}

// One read entry: values[1..n] as the data model holds them (values[0] and,
// without values, values[1] are -9999; values[n + 1] is 0), or the text.
struct Item {
  uint16_t tag = 0;
  int16_t type = 0;
  int32_t count = 0;  // after the count corrections
  std::vector<double> values;
  std::string text;
  int64_t readable = 0;  // values (bytes for a text) that the file holds
  // The size minus the two leading sentinels. A text entry keeps only those two and gives 0.
  int32_t n() const { return static_cast<int32_t>(values.size()) - 2; }
  double first() const { return values[1]; }
};

// Values of up to 4 bytes lie in the entry itself at entry + 8; larger ones lie at the offset
// stored there. Three Shorts (6 bytes) are therefore read from the offset.
void readValues(const TiffFile& f, int64_t entry, Item& it) {
  const int size = elementSize(it.type);
  const int64_t bytes = static_cast<int64_t>(it.count) * size;
  int64_t at = entry + 8;
  if (bytes > 4) {
    at = f.i32(entry + 8);
    if (at < 0) at = -1;  // a negative offset reads no values
  }
  // As many values as the file holds: nothing is allocated beyond it.
  int64_t n = 0;
  // Only whole values before the end of the file are read. For example, in a file of 1000 bytes,
  // 10 Longs at offset 990 yield (1000 - 990) / 4 = 2 values.
  if (at >= 0 && at < f.length()) n = std::min<int64_t>(it.count, (f.length() - at) / size);
  it.readable = n;
  if (it.type == 2) {
    std::string raw(static_cast<size_t>(n), '\0');
    if (n > 0) f.read(at, raw.data(), raw.size());
    // The text ends at the first NUL, or at what the file holds, and is converted from CP1252.
    const size_t nul = raw.find('\0');
    it.text = platform::fromCp1252(raw.substr(0, nul));
    it.values.assign(2, -9999.0);
    return;
  }
  it.values.assign(static_cast<size_t>(n) + 2, 0.0);
  it.values[0] = -9999;
  it.values[1] = -9999;
  std::vector<uint8_t> raw(static_cast<size_t>(n * size));
  if (n > 0) f.read(at, raw.data(), raw.size());
  auto u32 = [&raw](size_t o) {
    return static_cast<uint32_t>(raw[o]) | static_cast<uint32_t>(raw[o + 1]) << 8 |
           static_cast<uint32_t>(raw[o + 2]) << 16 | static_cast<uint32_t>(raw[o + 3]) << 24;
  };
  for (int64_t k = 0; k < n; ++k) {
    const size_t o = static_cast<size_t>(k * size);
    double v;
    switch (it.type) {
      case 3: {
        // Shorts are read signed. Widths and lengths are taken back to unsigned: a stored 40000
        // reads as -25536 and becomes 40000 again.
        v = static_cast<int16_t>(raw[o] | raw[o + 1] << 8);
        if (v < 0 && (it.tag == 256 || it.tag == 257)) v += 65536;
        break;
      }
      case 4: v = static_cast<int32_t>(u32(o)); break;
      case 5: {
        const double a = static_cast<int32_t>(u32(o)), d = static_cast<int32_t>(u32(o + 4));
        // A zero denominator is treated as 1, so a / 0 yields a.
        v = a / (d == 0 ? 1 : d);
        break;
      }
      case 11:
      case 17: {
        const uint32_t bits = u32(o);
        float fl;
        std::memcpy(&fl, &bits, 4);
        v = fl;
        break;
      }
      case 12:
      case 18: {
        // A double is built from two little-endian halves, low word first.
        const uint64_t bits = u32(o) | static_cast<uint64_t>(u32(o + 4)) << 32;
        std::memcpy(&v, &bits, 8);
        break;
      }
      // Byte, Special and unknown types yield one unsigned byte per value.
      default: v = raw[o]; break;
    }
    it.values[static_cast<size_t>(k) + 1] = v;
  }
}

// The parser protocol's item line of one entry.
std::string itemLine(int32_t j, int64_t offset, const Item& it) {
  char b[64];
  std::snprintf(b, sizeof b, "%03d", j);
  std::string l = b;
  l += " " + padLeft(std::to_string(offset), 10) + "  ";
  l += " " + padLeft(hex(it.tag), 6) + "  ";
  const char* name = tagName(it.tag);
  l += padRight(name ? name : "???", 20);
  std::snprintf(b, sizeof b, "%02d", it.type);
  l += b;
  l += typeWord(it.type);
  l += padLeft(std::to_string(it.count), 6) + "\t";
  if (it.type == 2) {
    l += "»" + QRLEscape(it.text) + "«\t";
  } else {
    const int32_t n = it.n();
    if (n <= 6) {
      for (int32_t k = 1; k <= n; ++k) l += tifReadNum(it.values[static_cast<size_t>(k)]) + "\t";
    } else {
      l += std::string(kTifReadCrLf) + "\t[Begin of Item Table]" + kTifReadCrLf;
      for (int32_t k = 1; k <= std::min(n, 32); ++k) {
        l += tifReadNum(it.values[static_cast<size_t>(k)]) + "\t";
        if (k % 8 == 0) l += kTifReadCrLf;
      }
      if (n > 32) l += "....    ....    ....    ....    ....    ....    ....    ....";
      l += std::string(kTifReadCrLf) + "\t[End of Item Table]";
    }
  }
  return l + kTifReadCrLf;
}

// Carries the protocol across both passes. Pass 1 walks the IFD chain into the tag globals, and
// endPass1 logs why it stopped. Pass 2 derives TIFHeader and the levels, and assemble builds P
// from all of it. The calls must come in this order, because each step reads what the one before
// filled in.
struct Reader {
  const std::string& path;
  std::string& P;  // the parser protocol
  bool facsimile;
  int32_t running = 0;   // entries over all IFDs
  int32_t unknownRun = 0;
  int64_t facsBudget = 0;  // facsimile values the file can still account for
  bool colorMapSeen = false;

  // Interpretation lines go to TIFProtocol, and failure lines also to TIFFailures. Both are copied
  // into P only by assemble, whereas line writes to P at once.
  void protocol(const std::string& l) { TIFProtocol += l + kTifReadCrLf; }
  void failure(const std::string& l) {
    protocol(l);
    TIFFailures += l + kTifReadCrLf;
  }
  void line(const std::string& l = {}) { P += l + kTifReadCrLf; }

  // "code: Tag XXXX -- label" blank-filled to 49 characters.
  static std::string labelled(const char* code, uint16_t tag, const char* label) {
    return padRight(std::string(code) + ": Tag " + hex4(tag) + " -- " + label, 49);
  }
  static std::string labelledText(const char* code, uint16_t tag, const char* label) {
    return padRight(std::string(code) + ": Tag " + hex4(tag) + " -- " + label, 48) + "»";
  }

  // Only the first value of an entry is used, except for strip lists and the colour map. A tag
  // repeated in a later IFD overwrites the earlier value.
  void interpret(const Item& it) {
    const double v = it.first();
    switch (it.tag) {
      case 254: protocol("I200: Tag 00FE -- welches typischerweise am Anfang steht, entdeckt. Wert=" + tifReadNum(v)); return;
      case 256: TIFImageWidth = whole(v); protocol(labelled("I204", 256, "Bildzeilenzahl ermittelt:") + tifReadNum(TIFImageWidth)); return;
      case 257: TIFImageLength = whole(v); protocol(labelled("I208", 257, "Bildspaltenzahl ermittelt:") + tifReadNum(TIFImageLength)); return;
      case 258: TIFBitsPerSample = whole(v); protocol(labelled("I212", 258, "BitsPerSample ermittelt:") + tifReadNum(TIFBitsPerSample)); return;
      case 259: TIFCompression = whole(v); protocol(labelled("I216", 259, "Compression ermittelt:") + tifReadNum(TIFCompression)); return;
      case 262: {
        TIFPhotometric = whole(v);
        static const char* m[] = {"(=SW/Druckfarbnorm)", "(=SW/Lichtintensitätsnorm)", "(=RGB)", "(=Palettenbild)",
                                  "(=Transparenzmaske)", "(=CMYK)", "(=YUV)", "(=Unbekannt)", "(=Lab)"};
        const int p = TIFPhotometric;
        const char* mean = p >= 0 && p <= 8 && p != 7 ? m[p] : "(=Unbekannt)";
        protocol(labelled("I220", 262, "PhotometricInterpretation erm.:") + tifReadNum(p) + " " + mean);
        return;
      }
      case 269: TIFTitle = it.text; protocol(labelledText("I224", 269, "Title ermittelt:") + TIFTitle + "«"); return;
      case 270: TIFDescription = it.text; protocol(labelledText("I228", 270, "Description ermittelt:") + TIFDescription + "«"); return;
      // Each StripOffsets tag replaces the list and counts one image. The import refuses a file
      // without any.
      case 273: {
        TIFStripOffsets.clear();
        for (int32_t k = 1; k <= it.n(); ++k) TIFStripOffsets.push_back(whole(it.values[static_cast<size_t>(k)]));
        ++TIFImageCount;
        protocol("I232: Tag 0111 -- " + tifReadNum(it.count) + " StripOffsets ermittelt (Image " + tifReadNum(TIFImageCount) + ").");
        return;
      }
      case 274: TIFOrientation = whole(v); protocol(labelled("I240", 274, "Orientation ermittelt:") + tifReadNum(TIFOrientation)); return;
      case 277:
        TIFSamplesPerPixel = whole(v);
        protocol(labelled("I244", 277, "SamplesPerPixel ermittelt:") + tifReadNum(TIFSamplesPerPixel) + ". Wird nicht weiter ausgewertet.");
        return;
      case 278: TIFRowsPerStrip = whole(v); protocol(labelled("I248", 278, "RowsPerStrip ermittelt:") + tifReadNum(TIFRowsPerStrip)); return;
      case 279: {
        TIFStripByteCounts.clear();
        for (int32_t k = 1; k <= it.n(); ++k) TIFStripByteCounts.push_back(whole(it.values[static_cast<size_t>(k)]));
        protocol("I252: Tag 0117 -- " + tifReadNum(it.count) + " StripByteCounts ermittelt.");
        return;
      }
      case 282: TIFXResolution = v; protocol(labelled("I256", 282, "X-Auflösung ermittelt:") + tifReadNum(v)); return;
      case 283: TIFYResolution = v; protocol(labelled("I260", 283, "Y-Auflösung ermittelt:") + tifReadNum(v)); return;
      case 284: {
        TIFPlanarConfig = whole(v);
        const int p = TIFPlanarConfig;
        protocol(labelled("I276", 284, "Planarkonfiguration ermittelt:") + tifReadNum(p) + " " +
                 (p == 1 ? "(=RGBRGBRGB...)" : p == 2 ? "(=RRR...GGG...BBB...)" : "(=Unbekannt)"));
        return;
      }
      case 286: TIFXStart = v; protocol(labelled("I264", 286, "X-Startadresse ermittelt:") + tifReadNum(v)); return;
      case 287: TIFYStart = v; protocol(labelled("I268", 287, "Y-Startadresse ermittelt:") + tifReadNum(v)); return;
      case 296: {
        TIFResolutionUnit = whole(v);
        const int u = TIFResolutionUnit;
        protocol(labelled("I272", 296, "ResolutionUnit ermittelt:") + tifReadNum(u) + " " +
                 (u == 1 ? "(=Keine Einheit)" : u == 2 ? "(=Zoll)" : u == 3 ? "(=Zentimeter)" : "(=Unbekannt)"));
        return;
      }
      case 305: TIFGenerationProgram = it.text; protocol(labelledText("I280", 305, "GenerationProgram ermittelt:") + it.text + "«"); return;
      case 306: TIFGenerationDate = it.text; protocol(labelledText("I284", 306, "GenerationDate ermittelt:") + it.text + "«"); return;
      case 315: TIFSource = it.text; protocol(labelledText("I288", 315, "Source ermittelt:") + it.text + "«"); return;
      case 320: {
        colorMapSeen = true;
        TIFColorMap.clear();
        // The loop runs to n + 1 and so also keeps the trailing 0, which is why the map holds one
        // element more than the tag had values. Shorts scale from 16 to 8 bits by rounding c / 256
        // - 0.5 half to even: 65535 gives 255, and 256 gives 0.
        for (int32_t k = 1; k <= it.n() + 1; ++k) {
          double c = it.values[static_cast<size_t>(k)];
          if (it.type == 3 && k <= it.n()) {
            if (c < 0) c += 65536;
            c = platform::roundHalfEven(c / 256.0 - 0.5);
          }
          TIFColorMap.push_back(whole(c));
        }
        protocol("I292: Tag 0140 -- Color Map ermittelt.");
        return;
      }
      // The five-letter code chosen here is what pass 2 and the import test, not the number
      // itself.
      case 339: {
        TIFSampleFormat = whole(v);
        const int s = TIFSampleFormat;
        const char* mean;
        switch (s) {
          case 0: mean = " (=Void)", TIFSampleFormatCode = ""; break;
          case 1: mean = " (=Unsigned integer)", TIFSampleFormatCode = "uinte"; break;
          case 2: mean = " (=Two's complement signed integer)", TIFSampleFormatCode = "integ"; break;
          case 3: mean = " (=IEEE float)", TIFSampleFormatCode = "float"; break;
          case 4: mean = "(=Void)", TIFSampleFormatCode = ""; break;
          case 5: mean = " (=Complex integer)", TIFSampleFormatCode = "cinte"; break;
          case 6: mean = " (=Complex IEEE float)", TIFSampleFormatCode = "cfloa"; break;
          default: mean = " (=Unknown)", TIFSampleFormatCode = "?????"; break;
        }
        protocol(labelled("I295", 339, "Tiff Tag Sample Format erm.:") + tifReadNum(s) + mean);
        return;
      }
      default: break;
    }
    // Tiles are not interpreted, only noticed: pass 2 names them as the reason
    // the image cannot be read in strips.
    if (it.tag >= 322 && it.tag <= 325) TIFTiled = -1;
    uninterpreted(it);
  }

  // Unknown tags are logged, with a comment for the few listed ones. With facsimile on they are
  // also kept as records.
  void uninterpreted(const Item& it) {
    protocol("W293: Unbekanntes Tag:  " + std::to_string(it.tag) + "(dec)\t" + hex(it.tag) + "(hex)\t1. Wert: " +
             tifReadNum(it.first()));
    static const struct {
      uint16_t tag;
      const char* text;
    } comments[] = {
        {330, "I293: Kommentar zu Tag   330 »Adobe Photoshop iSubIFDo«.          "},
        {347, "I293: Kommentar zu Tag   347 »Adobe Photoshop tJPEGTables«.       "},
        {33723, "I293: Kommentar zu Tag 33723 »IPTC (Int. Press TC) metadata«.     "},
        {34377, "I293: Kommentar zu Tag 34377 »Adobe Photoshop ImageResourceInfo«. "},
        {34665, "I293: Kommentar zu Tag 34665 »A Pointer to the Exif IFD«.         "},
        {34675, "I293: Kommentar zu Tag 34675 »ICC assigned Tag« (Farbprofil).     "},
        {37724, "I293: Kommentar zu Tag 37724 »Adobe Photoshop tImageSourceData«.  "},
        {50255, "I293: Kommentar zu Tag 50255 »Adobe Photoshop tAnnotations«.      "},
    };
    for (const auto& c : comments)
      if (c.tag == it.tag) protocol(c.text);
    if (!facsimile) return;
    // The store keeps what the file holds, and all records together no more
    // values than the file has bytes.
    const auto count = static_cast<int32_t>(std::min<int64_t>(it.readable, facsBudget));
    facsBudget -= count;
    // Copies min(count, n) values. A text entry has none and keeps only its text.
    std::vector<double> vals(it.values.begin() + 1, it.values.begin() + 1 + std::max(0, std::min(count, it.n())));
    EXCTifFacsimileAppend(static_cast<int16_t>(it.tag), it.type, count, it.text, vals);
    if (it.count != 1)
      protocol(std::string(it.type == 2 ? "I480: Unbekanntes String-Tag faksimiliert. ItemCounter="
                                        : "I481: Unbekanntes numerisches Tag faksimiliert. ItemCounter=") +
               tifReadNum(it.count));
  }

  enum class End { Regular, Negative, Beyond, Lost, TooMany };

  // Starts at the pointer in bytes 4..7. Each following pointer sits right after its IFD, at ptr +
  // 2 + 12 * count.
  End pass1(const TiffFile& f) {
    int64_t pos = 4;
    for (;;) {
      if (!f.inside(pos, 4)) return End::Beyond;
      TIFNextIfdOffset = f.i32(pos);
      const int32_t ptr = TIFNextIfdOffset;
      protocol("I040: ... Nächste IFD-Adresse gelesen: " + std::to_string(ptr) + "(dec) " +
               hex(static_cast<uint32_t>(ptr)) + "(hex) ");
      if (ptr == 0) return End::Regular;
      if (ptr < 0) return End::Negative;
      if (ptr > f.length()) return End::Beyond;
      // From the second IFD on, the user decides. Any answer but Yes ends the chain, but only once
      // an image has been found; before that the walk goes on.
      if (TIFIfdCount >= 1) {
        const int answer = platform::MsgBox(
            "In der Datei gibt es mehrere IFDs. Soll nach dem " + std::to_string(TIFIfdCount) +
                ". IFD auf das nächste IFD vorpositioniert werden?",
            platform::kMbYesNoCancel, "Tiff-Import: Mehrere IFDs (Image File Directories)");
        if (answer != platform::kIdYes && TIFImageCount >= 1) return End::Regular;
      }
      ++TIFIfdCount;
      TIFIfdTagCount = f.i16(ptr);
      const std::string nn = twoDigits(TIFIfdCount);
      protocol("I050: ... IFD #" + nn + " entdeckt, " + std::to_string(TIFIfdTagCount) + " Tag(s).");
      // The tag count is held within 1..512, so a wrong count cannot make the walk run far past
      // the directory.
      if (TIFIfdTagCount < 1) {
        protocol("W060: Image File Directory kürzer als 1 Tag -- wird auf 1 gesetzt. Ob das gut geht??");
        TIFIfdTagCount = 1;
      } else if (TIFIfdTagCount > 512) {
        protocol("W100: Image File Directory länger als 512 Tags -- wird auf 512 gesetzt ... ob das gut geht??");
        TIFIfdTagCount = 512;
      }
      const int32_t count = TIFIfdTagCount;
      line();
      line("SECTION B: IFD " + nn + " -- IMAGE FILE DIRECTORY #" + nn);
      line(std::string(45, '-'));
      line();
      line("IFD Address:        " + std::to_string(ptr));
      line("Number Of Tags      " + std::to_string(count));
      line();
      line("TAG    TAG         TAG                       TAG        TAG     TAG");
      line("NO.    ADDRESS     CONTENT                   TYPE       COUNT   DATA");
      line("<Begin of Image File Directory>");
      protocol("I110: ... Beginn IFD #" + nn + " mit " + std::to_string(count) + " Tag(s) ab Adresse " +
               std::to_string(ptr));
      for (int32_t j = 1; j <= count; ++j) {
        // Counted over all IFDs, so a chain that loops back to itself still stops at 512 entries.
        if (running + 1 > kMaxEntries) return End::TooMany;
        ++running;
        // Entries are 12 bytes each, after the 2-byte count: with ptr 8, entry 3 starts at 8 + 2 +
        // 24 = 34.
        const int64_t at = static_cast<int64_t>(ptr) + 2 + 12 * static_cast<int64_t>(j - 1);
        TIFTagAddress = static_cast<int32_t>(at);
        TIFTagNumber = f.i16(at);
        TIFTagType = f.i16(at + 2);
        TIFTagCount = f.i32(at + 4);
        // Counts above 65536 are cut to 512 and negative ones set to 0; readValues then reads only
        // what the file holds.
        if (TIFTagCount > 65536) {
          protocol("W120: Tag " + std::to_string(j) + " hat mehr als 65536 Elemente ... und wird auf 512 gesetzt?!");
          TIFTagCount = 512;
        } else if (TIFTagCount == 0) {
          protocol("W130: Tag " + std::to_string(j) + " hat weniger 0 Elemente, was nur ab 2. IFD unverdächtig ist ...");
        } else if (TIFTagCount < 0) {
          protocol("W140: Tag " + std::to_string(j) + " hat weniger als 0 Elemente ... und wird auf 0 gesetzt?!");
          TIFTagCount = 0;
        }
        Item it;
        it.tag = static_cast<uint16_t>(TIFTagNumber);
        it.type = TIFTagType;
        it.count = TIFTagCount;
        readValues(f, at, it);
        P += itemLine(j, at, it);
        interpret(it);
        tifReadStatus("TIF-Parser: Tag " + std::to_string(running) + " gelesen ...");
        // Nine entries in a row with neither a known tag nor a known type end the walk as a lost
        // chain.
        const bool unrecognisable = tagName(it.tag) == nullptr && !knownType(it.type);
        unknownRun = unrecognisable ? unknownRun + 1 : 0;
        if (unknownRun > 8) return End::Lost;
      }
      pos = static_cast<int64_t>(ptr) + 2 + 12 * static_cast<int64_t>(count);
      line("<End of Image File Directory>");
      protocol("I300: ... Ende IFD #" + nn + " -- Dateiposition " + std::to_string(pos + 1));
    }
  }

  void endPass1(End e) {
    switch (e) {
      case End::Regular:
        protocol("I400: ... Nullpointer auf nächster IFD-Adresse = Reguläres IFD-Kettenende. Übergang zu Pass 2");
        protocol("I490: <Ende Pass 1 -- IFD(s) vollständig gelesen>");
        break;
      case End::Negative:
        protocol("W420: ... Zeiger zum nächsten IFD ist negativ. IFD-Leseabbruch. Weiter mit Pass 2");
        protocol("I496: <Ende Pass 1 -- IFD-Kette ist abgerissen>");
        break;
      case End::Beyond:
        protocol("W410: ... Zeiger zum nächsten IFD zeigt hinter Dateiende. IFD-Leseabbruch. Weiter mit Pass 2");
        protocol("I495: <Ende Pass 1 -- IFD-Kette ist abgerissen>");
        break;
      case End::Lost:
        protocol("W430: ... mehr als 8 Tags mit weder bekanntem Ident noch bekanntem Datentyp aufeinanderfolgend. "
                 "IFD-Leseabbruch. Weiter mit Pass 2");
        protocol("");
        protocol("I497: <Ende Pass 1 -- IFD-Kette ist wahrscheinlich verloren gegangen>");
        break;
      case End::TooMany:
        protocol("W440: ... mehr als 512 Tags erkannt. IFD-Leseabbruch. Weiter mit Pass 2");
        protocol("");
        protocol("I498: <Ende Pass 1 -- 512 Tags aus den IFD(s) gelesen>");
        break;
    }
  }

  // Pixel sizes in cm. 0.1 is used when a resolution is 0, and assemble reuses them.
  double px = 0.1, py = 0.1;

  void pass2() {
    protocol("");
    protocol("PASS #2 -- TAGS INTERPRETATION");
    protocol("");
    protocol("I510: <Beginn Pass 2 -- Interpretation der Tags>");
    FIXHeader& h = TIFHeader;
    h.ImgXXXX.lo = TIFImageWidth;
    h.ImgYYYY.lo = TIFImageLength;
    protocol("I600: Bildabmessungen in Fixbildkopf übernommen");

    // Sample type.
    const std::string& code = TIFSampleFormatCode;
    // A missing format counts as unsigned.
    const bool plain = code.empty() || code == "uinte";
    // Full scale is 255 for 1, 4 and 8 bits; 65535 for 16-bit unsigned or unknown formats; and 1
    // for float samples.
    TIFFullScale = 255;
    switch (TIFBitsPerSample) {
      case 1:
        if (!plain) protocol("W604: TifTagSampleFormat ist weder Unsigned noch Void, 1 Bit/Sample wird aber immer in Byte importiert. ");
        protocol("I604: 1-Bit-Samples. Datentyp Byte/0-255 eingestellt  ");
        h.ImgDTyp = "BYTE";
        break;
      case 4:
        if (!plain) protocol("W606: TifTagSampleFormat ist weder Unsigned noch Void, 4 Bit/Sample werden aber immer in Byte importiert. ");
        protocol("I606: 4-Bit-Samples. Datentyp Byte/0-255 eingestellt  ");
        h.ImgDTyp = "BYTE";
        break;
      case 8:
        if (!plain) protocol("W608: TifTagSampleFormat ist weder Unsigned noch leer, 8 Bit/Sample werden aber immer in Byte importiert. ");
        protocol("I608: 8-Bit-Samples. Datentyp Byte/0-255 eingestellt  ");
        h.ImgDTyp = "BYTE";
        break;
      case 16:
        if (code.empty()) {
          protocol("I610: 16-Bit-Samples ohne TiffTagSampleFormat. Datentyp Char/0-65535 eingestellt");
          h.ImgDTyp = "CHAR", TIFFullScale = 65535;
        } else if (code == "uinte") {
          protocol("I610: 16-Bit-Unsigned-Samples. Datentyp Char/0-65535 eingestellt");
          h.ImgDTyp = "CHAR", TIFFullScale = 65535;
        } else if (code == "float") {
          protocol("I610: 16-Bit-Minifloat-Samples. Datentyp Single/0.0000-1.0000 eingestellt");
          h.ImgDTyp = "SINGLE", TIFFullScale = 1;
        } else {
          protocol("W610: TifTagSampleFormat weder Unsigned noch Float noch leer. Es wird Char angenommen.");
          protocol("I610: 16-Bit-Samples mit unbekanntem TiffTagSampleFormat. Datentyp Char/0-65535 eingestellt");
          h.ImgDTyp = "CHAR", TIFFullScale = 65535;
        }
        break;
      case 32:
        if (!code.empty() && code != "float")
          protocol("W612: TifTagSampleFormat weder Unsigned noch Float noch leer. 32 Bit/Sample werden aber immer float importiert.");
        protocol("I612: 32-Bit-Samples. Datentyp Single/0.0000-1.0000 eingestellt");
        h.ImgDTyp = "SINGLE", TIFFullScale = 1;
        break;
      // Other bit depths are only logged; the import refuses them with its own code 63.
      default:
        failure("E!63: BitsPerSample ermittelt:       " + tifReadNum(TIFBitsPerSample) +
                ". Lediglich 1, 4, 8, 16 oder 32 zulässig. FIXLIB-Folgefehler 63 bei Import.");
        HPSetErrorSubtext("BitsPerSample ermittelt: " + tifReadNum(TIFBitsPerSample) + ". Lediglich 1, 4, 8, 16 oder 32 zulässig");
        break;
    }

    // Compression.
    if (TIFCompression == 1) {
      protocol("I632: Bildkompression geprüft:       " + tifReadNum(TIFCompression) + ". Bild unkomprimiert. Geht so in Ordnung.");
    } else {
      failure("E!62: Bildkompression geprüft:       " + tifReadNum(TIFCompression) +
              ". Bild ist unzulässigerweise komprimiert. FIXLIB-Folgefehler 62 bei Import.");
      HPSetErrorSubtext("Bildkompression geprüft: " + tifReadNum(TIFCompression) + ". Bild ist unzulässigerweise komprimiert");
    }
    // Tiles: the pixels lie in tiles, not in rows of strips.
    if (TIFTiled != 0) {
      failure("E!145: Kacheln ermittelt (Tags 0142 bis 0145). Bild ist gekachelt statt in Streifen abgelegt. "
              "FIXLIB-Folgefehler 145 bei Import.");
      HPSetErrorSubtext("Kacheln ermittelt. Bild ist gekachelt statt in Streifen abgelegt");
    }

    // Colour model and levels.
    const double F = TIFFullScale;
    // A print norm puts the black level at full scale and white at 0, and an intensity norm the
    // reverse. An 8-bit RGB image gets black 0 and white 2550000.
    auto model = [&](const char* mode, int32_t bands, bool print, const std::string& l) {
      h.RadMode = platform::leftChars(mode, 8);
      h.ImgNofB.lo = bands;
      TIFChannels = bands;
      TIFMonochrome = bands == 1 ? -1 : 0;
      h.RadBLev = print ? tifReadFixedPoint(F) : 0;
      h.RadWLev = print ? 0 : tifReadFixedPoint(F);
      protocol(l);
    };
    const std::string pv = tifReadNum(TIFPhotometric);
    // Photometric 7, and values outside the cases, set no colour model here.
    switch (TIFPhotometric) {
      case 0: model("MONO", 1, true, "I640: Photointerpretation ermittelt: " + pv + ". SW-Druckfarbnorm."); break;
      case 1: model("MONO", 1, false, "I644: Photointerpretation ermittelt: " + pv + ". SW-Lichtintensitätsnorm."); break;
      case 2: model("RGB", 3, false, "I648: Photointerpretation ermittelt: " + pv + ". RGB-Lichtintensitätsnorm."); break;
      case 3: model("RGB", 3, true, "I652: Photointerpretation ermittelt: " + pv + ". RGB-Palettenbild."); break;
      case 4:
        model("MONO (Transparenzmaske)", 1, false,
              "W656: Photointerpretation ermittelt: " + pv + ". Transparenzmaske. Wird als SW-Lichtintensitätsbild interpretiert.");
        break;
      case 5: model("CMYK", 4, true, "I660: Photointerpretation ermittelt: " + pv + ". CMYK-Farbe. Noch Versuchsstadium."); break;
      case 6: model("YUV", 3, true, "I664: Photointerpretation ermittelt: " + pv + ". YUV-Farbe. Noch Versuchsstadium."); break;
      case 8: model("Lab", 3, false, "I672: Photointerpretation ermittelt: " + pv + ". Lab-Farbe. Noch Versuchsstadium."); break;
      default: break;
    }
    // Both level pairs start out as the header's levels, so the import's rescale is the identity
    // unless normalising replaces level 2.
    TIFUpperLevel1 = TIFUpperLevel2 = static_cast<float>(fixCur(h.RadBLev));
    TIFLowerLevel1 = TIFLowerLevel2 = static_cast<float>(fixCur(h.RadWLev));

    // Strips.
    protocol("I691: Number of Images - " + tifReadNum(TIFImageCount));
    protocol("I692: StripOffsets ... ");
    const size_t ns = TIFStripOffsets.size();
    protocol("I693: Erster StripOffset (1) - " + tifReadNum(ns ? TIFStripOffsets.front() : 0));
    protocol("I694: Letzter StripOffset (" + std::to_string(ns) + ") - " + tifReadNum(ns ? TIFStripOffsets.back() : 0));
    if (TIFStripByteCounts.size() != ns)
      protocol("W690: Anzahl der StripByteCounts stimmen nicht mit Anzahl der StripOffsets überein.");

    // Geometry.
    const double k = TIFResolutionUnit == 3 ? 1.0 : 2.54;
    px = TIFXResolution == 0 ? 0.1 : k / TIFXResolution;
    py = TIFYResolution == 0 ? 0.1 : k / TIFYResolution;
    h.GeoNUni = "CM";
    h.GeoScaX = h.GeoScaY = 1 * int64_t{FIXDIV};
    h.GeoSWPX = tifReadFixedPoint(px);
    h.GeoSWPY = tifReadFixedPoint(py);
    h.GeoNEPX = tifReadFixedPoint(TIFImageWidth * px);
    h.GeoNEPY = tifReadFixedPoint(TIFImageLength * py);
    // A world file read beforehand replaces this geometry through EXCWrdApply and switches to
    // metres at a scale of 1:100.
    if (GLBWorldFileRead == -1) {
      EXCWrdApply(h, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
      h.GeoNUni = "M";
      h.GeoScaX = h.GeoScaY = 100 * int64_t{FIXDIV};
      line("I681: Worldfile in Bildgeometrie importiert; Referenzeinheit m, Referenzmaßstab 1:100.");
    } else {
      line("I681: Import ohne Worldfile; Referenzeinheit cm, Referenzmaßstab 1:1.");
    }

    // Orientation.
    if (TIFOrientation == 1)
      protocol("I710: Orientation geprüft:           " + tifReadNum(TIFOrientation) + ". In Ordnung.");
    else
      protocol("W709: Orientation geprüft:           " + tifReadNum(TIFOrientation) +
               ". Sollte immer 1 sein, Bild evtl. verdreht/gespiegelt.");

    // Palette.
    TIFPaletteUsed = 0;
    if (TIFPhotometric == 3) {
      int n = 0;
      // The colour map holds one element more than the tag had values.
      const size_t values = TIFColorMap.empty() ? 0 : TIFColorMap.size() - 1;
      // Each bit depth sets the number of palette entries: 2, 16 or 256. Longer tables are only
      // warned about.
      switch (TIFBitsPerSample) {
        case 1:
          n = 2;
          if (values > 6) protocol("W721: Farbtabelle möglicherweise fehlerhaft -- sie ist länger als 6 Byte bei einem 1 Bit-Per-Sample-Bild.");
          break;
        case 4:
          n = 16;
          if (values > 48) protocol("W723: Farbtabelle möglicherweise fehlerhaft -- sie ist länger als 48 Byte bei einem 4 Bit-Per-Sample-Bild.");
          break;
        case 8:
          n = 256;
          if (values > 768) protocol("W725: Farbtabelle möglicherweise fehlerhaft -- sie ist länger als 768 Byte.");
          break;
        default:
          protocol("W727: Farbtabelle wird ignoriert, da BitsPerSample weder 1 noch 4 noch 8 ist.");
          break;
      }
      // The map lists all reds, then all greens, then all blues, so colour c of entry i is at i +
      // c * n. For n = 256, the green of entry 5 is element 261.
      if (n > 0) {
        // Without a colour map in this file (or for entries a short one
        // lacks) the grey ramp stays.
        for (int c = 0; c < 3 && colorMapSeen; ++c)
          for (int i = 0; i < n; ++i) {
            const size_t at = static_cast<size_t>(i + c * n);  // element i + c n + 1, indexed from 1
            if (at < TIFColorMap.size())
              TIFPalette[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<float>(TIFColorMap[at]);
          }
        protocol(n == 2 ? "I722: Farbtabelle eines RGB-Palettenbildes mit 2 Farben übernommen."
                 : n == 16 ? "I724: Farbtabelle eines RGB-Palettenbildes mit 16 Farben übernommen."
                           : "I726: Farbtabelle eines RGB-Palettenbildes mit 256 Farben übernommen.");
        // A palette image is always read as three channels.
        TIFChannels = 3;
        TIFMonochrome = 0;
        TIFPaletteUsed = -1;
      }
    }
    protocol("I990: <Ende Pass 2 -- Alle gelesenen Tags interpretiert>");
    protocol("I999: <Ende der IFD-Protokollierung>");

    // Comments: NUL appended, cut.
    auto cut = [](const std::string& t, size_t n) { return platform::leftChars(t + std::string(1, '\0'), n); };
    h.ComTitl = cut(TIFTitle, 32);
    h.ComNote = cut(TIFSource, 32);
    h.ComDesc = cut(TIFDescription, 128);
  }

  // Four decimals with the locale's decimal separator, each right-aligned in 16 characters.
  static std::string geo(double a, double b) {
    char x[64], y[64];
    std::snprintf(x, sizeof x, "%.4f", a);
    std::snprintf(y, sizeof y, "%.4f", b);
    return padLeft(platform::withLocaleSeparator(x), 16) + "    " + padLeft(platform::withLocaleSeparator(y), 16);
  }

  void assemble() {
    const FIXHeader& h = TIFHeader;
    line();
    line("SECTION C -- IMAGE FILE DIRECTORY INPUT PROTOCOL");
    line(std::string(48, '-'));
    line();
    P += TIFProtocol;
    line();
    line("SECTION D -- FAILURE PROTOCOL");
    line(std::string(29, '-'));
    line();
    if (TIFFailures.empty()) line("No Errors detected");
    else P += TIFFailures;
    line();
    line("SECTION E -- DETECTED DATA");
    line(std::string(26, '-'));
    line();
    static const char* pm[] = {"   (=SW/Druckfarbnorm)", "   (=SW/Lichtintensitätsnorm)", "   (=RGB-Color)",
                               "   (=Palettenbild)", "   (=Transparenzmaske)", "   (=CMYK-Color)", "   (=YUV-Color)",
                               "   (=Farbmodell unbekannt)", "   (=Lab-Color)"};
    const int p = TIFPhotometric;
    const int u = TIFResolutionUnit, pc = TIFPlanarConfig;
    line("BitsPerSample:      " + tifReadNum(TIFBitsPerSample));
    line("NumberOfChannels:   " + tifReadNum(TIFChannels));
    line("PhotometricInterpr.:" + tifReadNum(p) + "\t" + (p >= 0 && p <= 8 ? pm[p] : "   (=Farbmodell unbekannt)"));
    line("Title:             »" + TIFTitle + "«");
    line("Description:       »" + TIFDescription + "«");
    line("Strips (StripOffs)  " + std::to_string(TIFStripOffsets.size()));
    line("Orientation:        " + tifReadNum(TIFOrientation));
    line("SamplesPerPixel:    " + tifReadNum(TIFSamplesPerPixel));
    line("RowsPerStrip:       " + tifReadNum(TIFRowsPerStrip));
    line("Strips (StripBytC): " + std::to_string(TIFStripByteCounts.size()));
    line("X-Resolution:       " + tifReadNum(TIFXResolution) + "\t");
    line("Y-Resolution:       " + tifReadNum(TIFYResolution) + "\t");
    line("X-Start:            " + tifReadNum(TIFXStart) + "\t");
    line("Y-Start:            " + tifReadNum(TIFYStart) + "\t");
    line("ResolutionUnit:     " + tifReadNum(u) + "\t" +
         (u == 1 ? "   (=Keine Einheit)" : u == 2 ? "   (=Zoll)" : u == 3 ? "   (=Zentimeter)" : "   (=Unbekannt)"));
    line("PlanarConfiguration:" + tifReadNum(pc) + "\t" +
         (pc == 1 ? "   (=RGBRGBRGB...)" : pc == 2 ? "   (=RRR...GGG...BBB...)" : "   (=Unbekannt)"));
    line("GenerationProgram: »" + TIFGenerationProgram + "«");
    line("GenerationDate:    »" + TIFGenerationDate + "«");
    line("Source:            »" + TIFSource + "«");
    line();
    line("Spaltenzahl:        " + tifReadNum(h.ImgYYYY.lo));
    line("Zeilenzahl:         " + tifReadNum(h.ImgXXXX.lo));
    line("Bandzahl:           " + tifReadNum(h.ImgNofB.lo));
    line("Datentyp:           " + h.ImgDTyp.str());
    line();
    const double W = TIFImageWidth, H = TIFImageLength;
    line("Bildgröße X/Y:      " + geo(W * px, H * py));
    line("Pixelgröße X/Y:     " + geo(px, py));
    line("SW-Ecke/Pixelmitte: " + geo(px, py));
    line("NO-Ecke/Pixelmitte: " + geo(W * px, H * py));
    line("SW-Ecke/SW-Pixel:   " + geo(fixCur(h.GeoSWPX), fixCur(h.GeoSWPY)));
    line("NO-Ecke/NO-Pixel:   " + geo(fixCur(h.GeoNEPX), fixCur(h.GeoNEPY)));
    line();
    line("Radioeinheit:       " + tifReadNum(TIFFullScale));
    line("Schwarzpegel:       " + tifReadNum(fixCur(h.RadBLev)));
    line("Weißpegel:          " + tifReadNum(fixCur(h.RadWLev)));
    line("Upper Level 1:      " + tifReadNum(TIFUpperLevel1));
    line("Lower Level 1:      " + tifReadNum(TIFLowerLevel1));
    line("Upper Level 2:      " + tifReadNum(TIFUpperLevel2));
    line("Lower Level 2:      " + tifReadNum(TIFLowerLevel2));
    line();
    if (TIFPaletteUsed == -1) {
      line("Farbtabelle:        ");
      // All 256 rows are listed whatever the palette's size.
      for (int i = 0; i < 256; ++i) {
        char b[32];
        std::snprintf(b, sizeof b, "%03d", i);
        std::string l = std::string(15, ' ') + b + ": ";
        for (int c = 0; c < 3; ++c) l += padLeft(tifReadNum(TIFPalette[static_cast<size_t>(c)][static_cast<size_t>(i)]), 12);
        line(l);
      }
    } else {
      line("Farbtabelle:        <nicht vorhanden>");
    }
    line();
    line("TFW FILE (TIFF WORLD FILE) DATA");
    line(std::string(31, '-'));
    line();
    line("WorldFileName:      " + GLBWorldFileName);
    const double w[6] = {GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF};
    for (int i = 0; i < 6; ++i) line("WorldFileCoeff " + std::to_string(i + 1) + ":   " + tifReadNum(w[i]));
    // Any nonzero flag counts as read.
    line(std::string("WorldFile in Use:   ") + (GLBWorldFileRead != 0 ? "Wahr" : "Falsch"));
    line();
    if (facsimile) {
      line();
      line("FACSIMILE RECORDS");
      line(std::string(17, '-'));
      line();
      EXCTifFacsimileFormat(TIFFacsimileText);
      P += TIFFacsimileText;
    }
    line();
    line();
    line("Ende Parserprotokoll.");
  }
};

}  // namespace

// The world file is read first, because pass 2 applies it. The TIFF is checked for byte order and
// version before the walk. FIXErrCode ends as the world file's code; pass 2's refusals only reach
// the protocol and the error subtext, and the import re-derives them.
void EXCTifReadHeader(const std::string& Path, std::string& Protocol, int16_t Facsimile) {
  FIXErrCode = 0;
  Protocol.clear();
  HPTrapInRunGeneration([&] {
    Reader r{Path, Protocol, Facsimile != 0};
    TIFIfdCount = 0;
    TIFImageCount = 0;
    EXCTifResetState();
    if (r.facsimile) EXCTifFacsimileClear();
    TIFProtocol = std::string("PASS #1 -- IFD INPUT") + kTifReadCrLf + kTifReadCrLf;
    TIFFailures.clear();

    // World file.
    GLBWorldFileRead = 0;
    std::string kind = "tif";
    EXCWrdFileName(Path, kind, GLBWorldFileName);
    if (FIXErrCode == 0) EXCWrdRead(GLBWorldFileName, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
    // Only a clean read marks the world file as used. Any code from it is kept for the end.
    if (FIXErrCode == 0) GLBWorldFileRead = -1;
    const uint8_t worldCode = FIXErrCode;

    TiffFile f(Path);
    // The facsimile budget starts at the file's size in bytes.
    r.facsBudget = f.length();
    TIFIdent = f.i16(0);
    r.line();
    r.line("QUOREL -- TIFF-IMPORT: FILE HEADER INPUT AND INTERPRETATION PROTOCOL");
    r.line(std::string(68, '='));
    r.line();
    r.line("Filename:               " + Path);
    r.line(r.facsimile ? "Unknown Tags Facsimile: On" : "Unknown Tags Facsimile: Off");
    r.line();

    const auto mark = static_cast<uint16_t>(TIFIdent);
    // The check of the first two bytes comes before the version or any IFD. A refusal ends the
    // header read with 61 or 60.
    if (mark != 0x4949) {
      std::string e, abort;
      if (mark == 0x4D4D) {
        e = "E!61: Datei beginnt mit 4d4d(hex) = Motorola-Byteanordnung. Parser kann nur 4949(hex) = "
            "Intel-Byteanordnung. Parserabbruch. FIXLIB-Folgefehler 61.";
        abort = "Abort: Datei beginnt mit 4d4d(hex) = Motorola-Byteanordnung. Parser kann nur 4949(hex) = "
                "Intel-Byteanordnung und bricht ab.";
        HPSetErrorSubtext("Datei beginnt mit 4d4d(hex) = Motorola-Byteanordnung. Parser kann nur 4949(hex) = Intel-Byteanordnung");
      } else {
        e = "E!60: Datei beginnt mit " + hex(mark) + "(hex), muss aber mit 4949(hex) losgehen. Parserabbruch. "
            "FIXLIB-Folgefehler 60.";
        abort = "Abort: Datei beginnt mit " + hex(mark) + "(hex), muss aber mit 4949(hex) losgehen. Parsen wird abgebrochen.";
        HPSetErrorSubtext("Datei beginnt mit " + hex(mark) + "(hex), muss aber mit 4949(hex) losgehen");
      }
      r.failure(e);
      r.line(abort);
      r.line();
      tifReadStatus("TIF-Parser: Schwerer Fehler. Abbruch.");
      FIXErrCode = mark == 0x4D4D ? 61 : 60;
      return;
    }
    TIFVersion = f.i16(2);
    // A BigTIFF's pointers are 8 bytes long: walking it with 4-byte pointers
    // would read nonsense, so it ends here like a refused byte order.
    if (TIFVersion == 43) {
      r.failure("E!146: Tiff-Version 2B(hex) = BigTIFF mit 8-Byte-Zeigern. Parser kann nur 002A(hex) = "
                "4-Byte-Zeiger. Parserabbruch. FIXLIB-Folgefehler 146.");
      r.line("Abort: Tiff-Version 2B(hex) = BigTIFF mit 8-Byte-Zeigern. Parser kann nur 002A(hex) = 4-Byte-Zeiger "
             "und bricht ab.");
      r.line();
      HPSetErrorSubtext("Tiff-Version 2B(hex) = BigTIFF mit 8-Byte-Zeigern. Parser kann nur 002A(hex) = 4-Byte-Zeiger");
      tifReadStatus("TIF-Parser: Schwerer Fehler. Abbruch.");
      FIXErrCode = 146;
      return;
    }
    // Any other version is only warned about, and parsing goes on.
    if (TIFVersion != 42) {
      const std::string w = "Tiff-Version (Bytes 3 und 4 der Datei) sind " + hex(static_cast<uint16_t>(TIFVersion)) +
                            "(hex), sollten aber 002A(hex) sein.";
      r.protocol("W**3: " + w);
      r.line("Warning: " + w);
      r.line();
    }
    r.line("SECTION A -- THE FIRST 4 BYTES");
    r.line(std::string(30, '-'));
    r.line();
    r.line("TIFF Ident:         " + hex(mark));
    r.line("TIFF Version:       " + hex(static_cast<uint16_t>(TIFVersion)));
    r.protocol("I000: <Beginn IFD-Protokollierung>");
    r.protocol("I010: <Beginn Pass 1 -- Image File Directories (IFDs) mit den Tags lesen>");
    r.endPass1(r.pass1(f));
    r.pass2();
    r.assemble();
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setValue(bar.min());
    tifReadStatus("TIF-Parser: Fertig.");
    // The world file's code is restored at the end, so a missing world file (85) reaches the
    // caller even after a complete parse.
    FIXErrCode = worldCode;
  });
}

// Lets the user pick a file and parses it with the requested facsimile setting. The protocol is
// shown in a locked, monospaced text window.
void EXCTifParse(int16_t Facsimile) {
  FIXErrCode = 0;
  const std::string path = SUBDatOpenDialog("Tiff-Parser", "Tiffbilddateien|*.tif");
  // Code 91 is a cancelled dialog. It ends with a note in the text line, and any other dialog code
  // ends silently.
  if (FIXErrCode == 91) {
    HFS().Text2().setText("Tiff-Parser abgebrochen");
    return;
  }
  if (FIXErrCode != 0) return;
  std::string protocol;
  EXCTifReadHeader(path, protocol, Facsimile);
  const uint8_t code = FIXErrCode;
  // An unreadable file has no protocol to show; its file fault is the answer.
  if (code == 86 && excraster::isFileFault(FIXErrNumber)) return;
  HFServices& hf = HFS();
  hf.TextWindowUnload();
  hf.TextWindowSetHelpPage("Das Tiff-Dateiformat");
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowSetCaption("Tiff-Parserprotokoll");
  hf.TextWindowSetLocked(true);
  hf.TextWindowSetText(protocol);
  hf.TextWindowShow(false);
  protocol.clear();
  // Outside test generation the protocol buffers are emptied. In test generation they remain for
  // inspection.
  if (GLBTestGeneration == 0) {
    TIFProtocol.clear();
    TIFFailures.clear();
  }
  platform::ProgressSink& bar = HFS().ProgressBar1();
  bar.setValue(bar.min());
  tifReadStatus("TIF-Parser: Fertig.");
  // No world file beside the image is no failure of the parser.
  FIXErrCode = code == 85 ? 0 : code;
}
