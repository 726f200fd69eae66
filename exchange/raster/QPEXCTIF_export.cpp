// TIFF export: one uncompressed little-endian strip of 8-, 16- or 32-bit
// samples from a store or, blocked, row by row from a mounted Fix file; the
// IFD after the pixels, the facsimile store appended, a world file beside.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "exchange/raster/ExchangeRasterShared.h"
#include "exchange/raster/QPEXCTIF.h"
#include "exchange/raster/QPEXCWRD.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

void tifExportStatus(const std::string& text) { HFSStatus(text); }

// Appends v least significant byte first, the order the "II" header declares; only the low 16 bits
// count.
void put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first: 0x12345678 becomes 78 56 34 12.
void put32(std::string& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// One IFD entry: its values as they stand in the file (count x element size
// bytes) and the zero bytes that follow them in the extra area only.
struct Entry {
  // Facsimile tags arrive as int16 and are cast back here, so a tag held as -31986 is 33550 again.
  uint16_t tag;
  // The field type code; it picks how facsimileEntry encodes the values and the element size.
  uint16_t type;
  // Number of values, not bytes; for a text it includes the ending NUL.
  uint32_t count;
  std::string data;
  // Zero bytes appended after data only when it goes to the extra area; values of up to four bytes
  // sit inline and ignore it.
  size_t trailer = 0;
};

// One SHORT in two bytes; the directory writer pads it to the four-byte value field.
Entry shortEntry(uint16_t tag, uint32_t v) {
  Entry e{tag, 3, 1, {}};
  put16(e.data, v);
  return e;
}
Entry longEntry(uint16_t tag, uint32_t v) {
  Entry e{tag, 4, 1, {}};
  put32(e.data, v);
  return e;
}
// A header text as written: a TIFF import leaves a NUL at the end of each
// text it keeps (blank-filled after it), which the entry's own NUL must not
// follow, or the text would carry a NUL inside and an empty one count 2.
std::string headerText(std::string t) {
  while (!t.empty() && (t.back() == '\0' || t.back() == ' ')) t.pop_back();
  // Example: "Titel\0   " becomes "Titel"; a text of blanks only becomes empty and is written as a
  // single NUL.
  return t;
}
// A text: trimmed, Windows-1252, NUL-ended; two more zero bytes in the extra area.
Entry textEntry(uint16_t tag, const std::string& text) {
  // The count includes the NUL: "Abc" gives count 4 and fits inline, and an empty text gives count
  // 1. Longer texts go to the extra area with the two trailer bytes.
  Entry e{tag, 2, 0, platform::toCp1252(text) + '\0'};
  e.count = static_cast<uint32_t>(e.data.size());
  e.trailer = 2;
  return e;
}
// spp copies of one SHORT; for three samples that is 6 bytes, which go to the extra area.
Entry shortsEntry(uint16_t tag, int spp, uint32_t v) {
  Entry e{tag, 3, static_cast<uint32_t>(spp), {}};
  for (int s = 0; s < spp; ++s) put16(e.data, v);
  return e;
}

// A resolution as a RATIONAL: the denominator by the magnitude.
Entry rationalEntry(uint16_t tag, double v) {
  // Negative values lose their sign; NaN fails the test and is capped like values above 1e8.
  v = std::fabs(v);
  if (!(v <= 100000000.0)) v = 100000000.0;
  double num, den;
  // Example: 118.11 gives 1181100/10000, 500000 gives 50000000/100, and 20000000 gives 20000000/1;
  // every numerator stays below 2^32.
  if (v < 100000.0) num = platform::roundHalfEven(v * 10000.0), den = 10000;
  else if (v <= 10000000.0) num = platform::roundHalfEven(v * 100.0), den = 100;
  else num = platform::roundHalfEven(v), den = 1;
  Entry e{tag, 5, 1, {}};
  put32(e.data, static_cast<uint32_t>(num));
  put32(e.data, static_cast<uint32_t>(den));
  return e;
}

int32_t toLong(double v) { return platform::clampToInt32(std::min(v, 2147483647.0)); }

// A facsimile record as an entry, its values encoded by data type.
Entry facsimileEntry(size_t r) {
  const auto type = static_cast<uint16_t>(TIFFacsType[r]);
  // A negative count becomes 0, so such a record carries no values.
  const int32_t count = std::max(0, TIFFacsCount[r]);
  Entry e{static_cast<uint16_t>(TIFFacsTag[r]), type, static_cast<uint32_t>(count), {}};
  if (type == 2) {
    e.data = platform::toCp1252(TIFFacsString[r]);
    // The text is cut or NUL-padded to exactly count bytes, so the count matches the bytes
    // written.
    e.data.resize(static_cast<size_t>(count), '\0');
    e.trailer = 2;
    return e;
  }
  const std::vector<double>& vals = TIFFacsValues[r];
  for (int32_t k = 0; k < count; ++k) {
    // Values the record lacks are written as 0.
    const double v = static_cast<size_t>(k) < vals.size() ? vals[static_cast<size_t>(k)] : 0.0;
    switch (type) {
      case 3: {
        // Clamped to the signed 16-bit range and stored as two's complement, so -1 gives FF FF.
        const int32_t s = std::clamp(platform::clampToInt32(std::min(v, 32767.0)), -32768, 32767);
        put16(e.data, static_cast<uint16_t>(static_cast<int16_t>(s)));
        break;
      }
      case 4:
        put32(e.data, static_cast<uint32_t>(toLong(v)));
        break;
      case 5:
        // Beyond 214748.3647, v * 10000 would pass int32, so the whole value goes over 1; below it
        // four decimals survive, and 2.5 becomes 25000/10000.
        if (std::fabs(v) > 214748.3647) {
          put32(e.data, static_cast<uint32_t>(toLong(v)));
          put32(e.data, 1);
        } else {
          put32(e.data, static_cast<uint32_t>(toLong(v * 10000.0)));
          put32(e.data, 10000);
        }
        break;
      case 11:
      case 17: {
        // Finite values are clamped into float range; NaN passes unchanged.
        double c = std::isnan(v) ? v : std::clamp(v, -static_cast<double>(FLT_MAX), 1e38);
        const float f = static_cast<float>(c);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(e.data, bits);
        break;
      }
      case 12:
      case 18: {
        // The double's bit pattern, low word first.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        put32(e.data, static_cast<uint32_t>(bits));
        put32(e.data, static_cast<uint32_t>(bits >> 32));
        break;
      }
      default: {
        // Any other type takes one byte per value, clamped to -128..255; negatives are stored as
        // two's complement.
        const int32_t b = std::clamp(platform::clampToInt32(std::min(v, 255.0)), -128, 255);
        e.data += static_cast<char>(static_cast<uint8_t>(b));
        break;
      }
    }
  }
  return e;
}

// Tags a facsimile must not carry into another file: they describe another
// pixel layout or point at data inside the file they were read from.
bool foreignLayoutTag(uint16_t tag) {
  switch (tag) {
    // Only these numbers are dropped; the export loop copies every other facsimile tag that is not
    // already present.
    case 322: case 323: case 324: case 325: case 330: case 338: case 34665: case 34853: case 40965:
      return true;
    default:
      return false;
  }
}

// Local date as day.month.year, used for tag 306.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
  return buf;
}

using excraster::libraryFailure;
using MountedSource = excraster::MountedFile;

}  // namespace

void EXCTifExport(ImageMatrix& Store, int32_t StoreNumber, const std::string& TargetFile, int16_t StoreMode,
                  const std::string& SourceFile) {
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    HPClearFault();
    // Resets the tag variables before they are filled below, so no value from an earlier read or
    // export reaches this file.
    EXCTifResetState();
    const bool blocked = StoreMode == 0;

    // Header.
    if (blocked) {
      FIXHdrRead(TIFHeader, SourceFile);
      if (FIXErrCode != 0) return libraryFailure("Fehler bei geblocktem Tiff-Export: Lesen des Dateikopfes fehlgeschlagen.");
    } else {
      if (StoreNumber < 0 || StoreNumber >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
      TIFHeader = RMHeader[static_cast<size_t>(StoreNumber)];
    }
    const FIXHeader& h = TIFHeader;
    const int32_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo, bands = h.ImgNofB.lo;

    // Export model, norm, depth.
    const std::string model = platform::toUpper(platform::trimBlanks(h.RadMode.str()));
    auto startsWith = [&model](const char* p) { return model.rfind(p, 0) == 0; };
    int spp;
    bool printNorm;
    double black = fixCur(h.RadBLev), white = fixCur(h.RadWLev);
    // Prefix tests on the trimmed, upper-cased model: "RGB" with other than 3 bands falls to the
    // "RG" branch, and "CMYK" with other than 4 falls to "CM"; both are exported as one sample.
    if (startsWith("RGB") && bands == 3) {
      spp = 3, TIFPhotometric = 2, printNorm = false;
    } else if (startsWith("CMYK") && bands == 4) {
      spp = 4, TIFPhotometric = 5, printNorm = true;
    } else if (startsWith("MO") || startsWith("RG") || startsWith("CM")) {
      // A white level of 0 writes photometric 0 with the print norm, so the black level maps to
      // full scale.
      spp = 1, TIFPhotometric = white == 0 ? 0 : 1, printNorm = TIFPhotometric == 0;
    } else {
      tifExportStatus("Fehler bei Tiff-Export: Unzulässiges Farbmodell im Quellbild.");
      FIXErrCode = 65;
      return;
    }
    int bits = 8;
    double full = 255;
    TIFSampleFormat = 1;
    switch (OPTExpMaxBit) {
      case 2:
      case 3:
        // Modes 2 and 3 switch to 16 bits only when a level exceeds 255. Mode 4 always uses 16
        // bits with full 65536. Mode 5 writes floats scaled to 0..1 with sample format 3.
        if (black > 255 || white > 255) bits = 16, full = 65535;
        break;
      case 4: bits = 16, full = 65536; break;
      case 5: bits = 32, full = 1, TIFSampleFormat = 3; break;
      default: break;
    }
    // Keeps the divisor below from being 0.
    if (black == white) black += 0.0001;
    // Normal mapping: (v - black) * full / (white - black). Print norm: (v - white) * full /
    // (black - white), so white goes to 0. Example, 8 bits, black 0, white 1000: factor 0.255, and
    // 500 gives 127.5, rounded to 128.
    const auto offset = static_cast<float>(printNorm ? -white : -black);
    const auto factor = static_cast<float>(printNorm ? full / (black - white) : full / (white - black));
    TIFCompression = 1;
    TIFSamplesPerPixel = spp;
    TIFBitsPerSample = bits;
    TIFImageWidth = X;
    TIFImageLength = Y;

    // Texts.
    TIFTitle = headerText(h.ComTitl.trimmed());
    TIFDescription = headerText(h.ComDesc.trimmed());
    TIFSource = headerText(h.ComNote.trimmed());
    TIFGenerationProgram = std::string(HFAppTitle) + " " + std::to_string(HFVersionMajor) + "." +
                           std::to_string(HFVersionMinor) + "." + std::to_string(HFVersionRevision);
    TIFGenerationDate = today();

    // Strip.
    const int bytesPerSample = bits / 8;
    // Computed in double so the product cannot overflow; 8-bit RGB at 1000 x 1000 gives 3000000
    // bytes, and anything above 2147483647 ends in 51.
    const double S = static_cast<double>(bytesPerSample) * X * Y * spp;
    if (S > 2147483647.0) {
      FIXErrCode = 51;
      return;
    }
    const auto strip = static_cast<uint32_t>(S);
    // The single strip starts right after the 8-byte header; the IFD follows the strip.
    TIFStripOffsets.assign(1, 8);
    TIFStripByteCounts.assign(1, static_cast<int32_t>(strip));
    TIFRowsPerStrip = Y;
    TIFOrientation = 1;

    // Resolution.
    double dpcmX = 0, dpcmY = 0;
    FIXCoordGetPixelParameters(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, &dpcmX, &dpcmY);
    TIFXResolution = std::min(std::fabs(dpcmX), 100000000.0);
    TIFYResolution = std::min(std::fabs(dpcmY), 100000000.0);
    // Unit 3 is centimetres, which matches the dots per cm taken from the header.
    TIFResolutionUnit = 3;
    TIFPlanarConfig = 1;
    TIFXStart = TIFYStart = 0;

    std::string title = "Tiff-Export";
    title += TIFPhotometric == 0 ? ", weiß-schwarz" : TIFPhotometric == 1 ? ", schwarz-weiß"
             : TIFPhotometric == 2 ? ", RGB" : ", CMYK";
    if (blocked) title += ", geblockt";
    if (offset != 0 || factor != 1) title += ", normierend";
    if (bits == 16) title += ", 16 Bit";
    if (bits == 32) title += ", 32 Bit";

    // The IFD: our entries in ascending tag order, then the facsimiles sorted in.
    std::vector<Entry> entries;
    entries.push_back(shortEntry(254, 0));
    entries.push_back(longEntry(256, static_cast<uint32_t>(X)));
    entries.push_back(longEntry(257, static_cast<uint32_t>(Y)));
    entries.push_back(spp == 1 ? shortEntry(258, static_cast<uint32_t>(bits)) : shortsEntry(258, spp, bits));
    entries.push_back(shortEntry(259, 1));
    entries.push_back(shortEntry(262, static_cast<uint32_t>(TIFPhotometric)));
    entries.push_back(textEntry(269, TIFTitle));
    entries.push_back(textEntry(270, TIFDescription));
    entries.push_back(longEntry(273, 8));
    entries.push_back(shortEntry(274, 1));
    entries.push_back(shortEntry(277, static_cast<uint32_t>(spp)));
    entries.push_back(longEntry(278, static_cast<uint32_t>(Y)));
    entries.push_back(longEntry(279, strip));
    entries.push_back(rationalEntry(282, TIFXResolution));
    entries.push_back(rationalEntry(283, TIFYResolution));
    entries.push_back(shortEntry(284, 1));
    entries.push_back(longEntry(286, 0));
    entries.push_back(longEntry(287, 0));
    entries.push_back(shortEntry(296, 3));
    entries.push_back(textEntry(305, TIFGenerationProgram));
    entries.push_back(textEntry(306, TIFGenerationDate));
    entries.push_back(textEntry(315, TIFSource));
    entries.push_back(spp == 1 ? shortEntry(339, static_cast<uint32_t>(TIFSampleFormat))
                               : shortsEntry(339, spp, static_cast<uint32_t>(TIFSampleFormat)));
    // Facsimile records are numbered from 1. A tag already present, whether ours or an earlier
    // record's, is skipped, so the first one wins; foreign layout tags are dropped.
    for (int32_t k = 1; k <= TIFFacsTotal; ++k) {
      Entry e = facsimileEntry(static_cast<size_t>(k));
      const bool repeated =
          std::any_of(entries.begin(), entries.end(), [&e](const Entry& o) { return o.tag == e.tag; });
      if (!repeated && !foreignLayoutTag(e.tag)) entries.push_back(std::move(e));
    }
    // TIFF needs ascending tags; the stable sort keeps the fixed entries in order and places the
    // facsimiles between them.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    const uint32_t ifd = 8 + strip;
    const auto n = static_cast<uint32_t>(entries.size());
    std::string dir, extra;
    put16(dir, n);
    // The directory is a 2-byte count, 12 bytes per entry and a 4-byte next pointer, so data too
    // long for an entry starts at ifd + 6 + 12n.
    uint64_t extraAt = static_cast<uint64_t>(ifd) + 6 + 12ull * n;
    for (const Entry& e : entries) {
      put16(dir, e.tag);
      put16(dir, e.type);
      put32(dir, e.count);
      // Data of up to four bytes sits left-justified and zero-padded in the entry; longer data
      // goes to the extra area, and the entry holds its file offset.
      if (e.data.size() <= 4) {
        std::string v = e.data;
        v.resize(4, '\0');
        dir += v;
      } else {
        // Offsets must fit 32 bits: passing that inside the loop raises a fault, and a total past
        // 0xFFFFFFFF after the loop ends in 51.
        if (extraAt + extra.size() > 0xFFFFFFFFull) platform::raiseFault(platform::kFaultOverflow);
        put32(dir, static_cast<uint32_t>(extraAt + extra.size()));
        extra += e.data;
        extra.append(e.trailer, '\0');
      }
    }
    // A next pointer of 0 means the file holds one image.
    put32(dir, 0);
    if (extraAt + extra.size() > 0xFFFFFFFFull) {
      FIXErrCode = 51;
      return;
    }

    // A store whose array does not hold its header's image is a fault, not a read beyond it.
    if (!blocked && (Store.empty() || Store.xlo() > 1 || Store.xhi() < X || Store.ylo() > 1 || Store.yhi() < Y ||
                     Store.blo() > 1 || Store.bhi() < spp))
      platform::raiseFault(platform::kFaultSubscript);

    // Source and target.
    MountedSource source;
    if (blocked) {
      // Mounts the source on the unit kept in source; FIXLinGet then reads its rows through that
      // unit.
      FIXFilMount(GTHeader[0], source.lun, SourceFile);
      if (FIXErrCode != 0) {
        source.lun = 0;
        return libraryFailure("Fehler bei Tiff-Export - Quelldatei ließ sich nicht mounten");
      }
    }
    // Writes go to a replacement that takes TargetFile's name only at commit.
    fixio::ReplaceFile target(TargetFile);
    std::string head = "II";
    put16(head, 42);
    // Byte order "II", magic 42, then the offset of the IFD.
    put32(head, ifd);
    fixio::writeAt(target.fd(), head.data(), head.size(), 0);

    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax((Y + 16) / 20.0);

    // Rows, top row first.
    const size_t rowBytes = static_cast<size_t>(X) * static_cast<size_t>(spp) * static_cast<size_t>(bytesPerSample);
    std::vector<uint8_t> out(rowBytes);
    FixLine& line = GTRowBlock[0];
    // Store row Y is written first: with Y = 3, row 3 lands at offset 8 and row 1 at 8 + 2 *
    // rowBytes, matching orientation 1.
    for (int32_t y = Y; y >= 1; --y) {
      const float* src[4];
      if (blocked) {
        FIXLinGet(TIFHeader, line, source.lun, y);
        // A failed line read raises 8000 plus the library code.
        if (FIXErrCode != 0) platform::raiseFault(8000 + FIXErrCode);
        // Samples are interleaved per pixel (planar configuration 1): band s of pixel x goes to x
        // * spp + s.
        for (int s = 0; s < spp; ++s) src[s] = line.band(s + 1) + (1 - line.xlo());
      } else {
        for (int s = 0; s < spp; ++s) src[s] = Store.row(y, s + 1) + (1 - Store.xlo());
      }
      uint8_t* o = out.data();
      if (bits == 8) {
        for (int s = 0; s < spp; ++s) {
          const float* p = src[s];
          for (int32_t x = 0; x < X; ++x) {
            float v = (p[x] + offset) * factor;
            // Clamped before rounding; nearbyintf then rounds by the current mode, which is half
            // to even by default.
            v = v > 255.0f ? 255.0f : v;
            v = v >= 0.0f ? v : 0.0f;  // NaN too
            o[static_cast<size_t>(x) * spp + s] = static_cast<uint8_t>(std::nearbyintf(v));
          }
        }
      } else if (bits == 16) {
        for (int s = 0; s < spp; ++s) {
          const float* p = src[s];
          for (int32_t x = 0; x < X; ++x) {
            // Here rounding comes first, then the clamp to 0..65535; each value is written low
            // byte first.
            float v = std::nearbyintf((p[x] + offset) * factor);
            v = v > 65535.0f ? 65535.0f : v;
            v = v >= 0.0f ? v : 0.0f;  // NaN too
            const auto u = static_cast<uint16_t>(v);
            const size_t at = (static_cast<size_t>(x) * spp + s) * 2;
            o[at] = static_cast<uint8_t>(u & 0xFF);
            o[at + 1] = static_cast<uint8_t>(u >> 8);
          }
        }
      } else {
        for (int s = 0; s < spp; ++s) {
          const float* p = src[s];
          for (int32_t x = 0; x < X; ++x) {
            // 32-bit samples are not clamped; the float's bytes go out in the host's own order.
            const float v = (p[x] + offset) * factor;
            std::memcpy(o + (static_cast<size_t>(x) * spp + s) * 4, &v, 4);
          }
        }
      }
      fixio::writeAt(target.fd(), out.data(), rowBytes, 8 + static_cast<int64_t>(Y - y) * static_cast<int64_t>(rowBytes));
      if (DIPBasProgress(Y - y + 1, title) != 0) {
        // The old target stays whole; the temporary file goes with `target`.
        line.redim(1, 1, 1, 1);
        return;
      }
    }
    line.redim(1, 1, 1, 1);
    // Frees the row buffer before the directory is written.
    std::vector<uint8_t>().swap(out);

    // The directory and then the extra area; commit comes only after both, so a failed write keeps
    // the old target.
    fixio::writeAt(target.fd(), dir.data(), dir.size(), ifd);
    if (!extra.empty()) fixio::writeAt(target.fd(), extra.data(), extra.size(), static_cast<int64_t>(extraAt));
    target.commit();

    // Called only after commit, so no world file is written for an aborted or failed export.
    excraster::writeWorldFileIfWanted(TargetFile, "tif", TIFHeader);
    if (blocked) source.dismount();
    bar.setValue(bar.max());
    tifExportStatus("TIF-Export: Fertig.");
  });
}

// In blocked mode the source is asked for first. A cancel of either dialog shows the status and
// keeps code 91, and any other code returns silently. In store mode the source stays empty.
void EXCTifExportDialog(ImageMatrix& Store, int32_t StoreNumber, int16_t StoreMode) {
  FIXErrCode = 0;
  std::string source;
  if (StoreMode == 0) {
    source = SUBDatOpenDialog("Quellbild für geblockten TIF-Export", "Fixbilder|*.fix");
    if (FIXErrCode != 0) {
      if (FIXErrCode == 91) HFS().Text2().setText("TIF-Export abgebrochen");
      return;
    }
  }
  const std::string target = SUBDatSaveDialog("Zielbild TIF-Export", "Tiff-Bilddateien|*.tif");
  if (FIXErrCode != 0) {
    if (FIXErrCode == 91) HFS().Text2().setText("TIF-Export abgebrochen");
    return;
  }
  EXCTifExport(Store, StoreNumber, target, StoreMode, source);
}
