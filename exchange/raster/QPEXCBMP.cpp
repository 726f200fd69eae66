// BMP exchange: the header reader with its parser protocol, the import into a
// store or (blocked) row by row into a Fix file, and the export of a store or
// of a Fix file row by row. The header fields are read at fixed offsets;
// bytes beyond the file's end read as 0, and nothing is allocated by what the
// header claims before the file is known to hold it.
#include "exchange/raster/ExchangeRasterShared.h"
#include "exchange/raster/QPEXCBMP.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/raster/QPEXCTIF.h"
#include "exchange/raster/QPEXCWRD.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

constexpr const char* kCrLf = "\r\n";

void status(const std::string& text) { HFSStatus(text); }

// Low byte first. u32le appends the low half, then the high half, so u32le(1078) gives the bytes
// 0x36, 0x04, 0, 0.
std::string u16le(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string u32le(uint32_t v) { return u16le(v & 0xFFFF) + u16le(v >> 16); }

std::string num(double v) { return platform::formatNumber(v); }
std::string truth(int v) { return v != 0 ? "Wahr" : "Falsch"; }

// Scales to four decimals with round half to even, so 0.01 becomes 100. A result that is not
// finite or does not fit int64 raises the overflow fault instead of reaching the cast.
int64_t fixedPoint(double v) {
  const double scaled = platform::roundHalfEven(v * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
    platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(scaled);
}

// A fixed-point field as a general number with the decimal point.
std::string fixNumber(int64_t v) {
  // The magnitude is taken in unsigned arithmetic so the most negative value does not overflow.
  // For -500: m is 500, the integer part is 0, and the fraction 500 is padded to 0500 and trimmed
  // to 05, giving -0.05.
  const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string s = v < 0 ? "-" : "";
  s += std::to_string(m / 10000);
  if (const uint64_t frac = m % 10000; frac != 0) {
    std::string digits = std::to_string(frac);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    s += "." + digits;
  }
  return s;
}

template <size_t N>
std::string escaped(const FixStr<N>& f) {
  return QRLEscape(f.str());
}

using BmpFile = excraster::ByteFile;

// The protocol file beside the program's other protocols, replaced only by a
// complete new one; a folder that refuses it does not fail the read.
void writeProtocolFile(const std::string& protocol) {
  try {
    const char* name = "Bmpproto.txt";
    // The protocol is stored as CP1252 bytes.
    const std::string bytes = platform::toCp1252(protocol);
    struct stat old {};
    const bool existed = ::stat(name, &old) == 0;
    fixio::ReplaceFile file(name);
    // A replaced file keeps the permission bits of the one it replaces.
    if (existed) ::fchmod(file.fd(), old.st_mode & 07777);
    fixio::writeAt(file.fd(), bytes.data(), bytes.size(), 0);
    file.commit();
  } catch (...) {
    // Any failure is cleared here, so the parser still returns its protocol in memory.
    HPClearFault();
  }
}

}  // namespace

// Sets the BMP globals to a 64 by 64 single-band BYTE header and a grey ramp palette (entry i is
// i, i, i). The defaults are 1078 header bytes, three channels, no palette and bottom-up order.
// EXCBmpReadHeader calls this first and then overwrites what the file supplies.
void EXCBmpResetState() {
  HPTrapInRunGeneration([] {
    int32_t X = 64, Y = 64;
    uint8_t bands = 1;
    FIXHdrInit(BMPHeader, X, Y, bands, 1, "BYTE");
    for (int i = 0; i < 256; ++i) {
      const auto g = static_cast<uint8_t>(i);
      BMPPalette[static_cast<size_t>(i)] = {g, g, g, 0};
    }
    BMPHeaderLength = 1078;
    BMPMonochrome = 0;
    BMPPaletteUsed = 0;
    BMPPaletteGrey = 0;
    BMPChannels = 3;
    BMPTopDown = 0;
  });
}

// Fills Protocol with three sections (the raw fields, the checks, and the resulting Fix header)
// and sets the BMP globals and BMPHeader from the file. On return, FIXErrCode is the larger of the
// check result and the code left after the protocol is built.
void EXCBmpReadHeader(const std::string& FileName, std::string& Protocol) {
  FIXErrCode = 0;
  Protocol.clear();
  HPTrapInRunGeneration([&] {
    EXCBmpResetState();
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    HPClearFault();
    std::string& P = Protocol;
    auto line = [&P](const std::string& s = {}) {
      P += s;
      P += kCrLf;
    };

    // World file.
    GLBWorldFileRead = 0;
    std::string kind = "bmp";
    // A world file beside the image is optional. GLBWorldFileRead becomes -1 only when both naming
    // and reading it succeed, and that flag later chooses the geometry units.
    EXCWrdFileName(FileName, kind, GLBWorldFileName);
    if (FIXErrCode == 0) EXCWrdRead(GLBWorldFileName, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
    if (FIXErrCode == 0) GLBWorldFileRead = -1;

    // The open raises a fault when the file cannot be read. The field reads below never fail on a
    // short file; they yield zeros.
    BmpFile f(FileName);
    line();
    line("QUOREL -- BMP-IMPORT: FILE HEADER INPUT AND INTERPRETATION PROTOCOL");
    line(std::string(67, '='));
    line();
    line("Filename:               " + FileName);
    line();
    line("SECTION A -- READ DATA");
    line(std::string(22, '-'));
    line();
    line("BMP FILE HEADER DATA");
    line();

    // The fields sit at the fixed offsets of the 14-byte file header followed by the 40-byte info
    // header.
    const int16_t bfType = f.i16(0);
    const int32_t bfSize = f.i32(2);
    const int16_t bfReserved1 = f.i16(6), bfReserved2 = f.i16(8);
    const int32_t bfOffset = f.i32(10), biSize = f.i32(14), biWidth = f.i32(18), biHeight = f.i32(22);
    const int16_t biPlanes = f.i16(26), biBitCount = f.i16(28);
    const int32_t biCompression = f.i32(30), biSizeImage = f.i32(34), biXpM = f.i32(38), biYpM = f.i32(42);

    std::string typeLine = "bfType:             " + std::to_string(bfType) + " =»";
    platform::appendUtf8(typeLine, static_cast<uint8_t>(bfType & 0xFF));
    platform::appendUtf8(typeLine, static_cast<uint8_t>((bfType >> 8) & 0xFF));
    line(typeLine + "«");
    line("bfSize:             " + std::to_string(bfSize));
    line("bfReserved1:        " + std::to_string(bfReserved1));
    line("bfReserved2:        " + std::to_string(bfReserved2));
    line("bfOffset:           " + std::to_string(bfOffset));
    line("biSize:             " + std::to_string(biSize));
    line("biWidth:            " + std::to_string(biWidth));
    line("biHeight:           " + std::to_string(biHeight));
    line("biPlanes:           " + std::to_string(biPlanes));
    line("biBitCount:         " + std::to_string(biBitCount));
    line("biCompression:      " + std::to_string(biCompression));
    line("biSizeImag          " + std::to_string(biSizeImage));
    line("biXpM:              " + std::to_string(biXpM));
    line("biYpM:              " + std::to_string(biYpM));
    line();

    // Palette, always from offset 54.
    BMPPaletteUsed = 0;
    int entries = 0;
    const int bits = biBitCount;
    // The pixel offset tells how many palette entries lie after the 54 header bytes: 54 + 256*4 =
    // 1078, 54 + 16*4 = 118 and 54 + 2*4 = 62. Any other combination of depth and offset leaves
    // the image without a palette.
    if ((bits == 1 || bits == 4 || bits == 8) && bfOffset == 1078) entries = 256;
    else if ((bits == 1 || bits == 4) && bfOffset == 118) entries = 16;
    else if (bits == 1 && bfOffset == 62) entries = 2;
    if (entries > 0) {
      // raw has room for the largest palette, 256 entries of four bytes, and only entries*4 bytes
      // are read into it.
      uint8_t raw[1024];
      f.read(54, raw, static_cast<size_t>(entries) * 4);
      line();
      line("Farbpalette:        ");
      line();
      for (int i = 0; i < 256; ++i) {
        auto& e = BMPPalette[static_cast<size_t>(i)];
        if (i < entries) {
          const uint8_t* q = raw + i * 4;
          // The file stores blue, green, red, reserved; BMPPalette keeps red, green, blue. The
          // unused tail of the 256 entries is set to black.
          e[0] = q[2];
          e[1] = q[1];
          e[2] = q[0];
          line("\t" + std::to_string(q[2]) + "\t" + std::to_string(q[1]) + "\t" + std::to_string(q[0]) + "\t" +
               std::to_string(q[3]));
        } else {
          e[0] = e[1] = e[2] = 0;
        }
      }
      BMPPaletteUsed = -1;
    }

    line();
    line("BPW FILE (BMP WORLD FILE) DATA");
    line();
    line("WorldFileName:      " + GLBWorldFileName);
    const double w[6] = {GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF};
    for (int i = 0; i < 6; ++i) line("WorldFileCoeff " + std::to_string(i + 1) + ":   " + num(w[i]));
    line("WorldFile in Use:   " + truth(GLBWorldFileRead));
    line();

    // Checks: the last failing one decides.
    line("SECTION B -- DATA INTERPRETATION");
    line(std::string(32, '-'));
    line();
    // The world-file code is dropped here so that only the format checks below set the result.
    // Parsing continues after a failed check, so the protocol stays complete.
    FIXErrCode = 0;
    if (bfOffset != 54 && bfOffset != 62 && bfOffset != 118 && bfOffset != 1078) {
      FIXErrCode = 82;
      line("E082: Kopflänge weder 54, noch 62, 118 oder 1078. Fehler 82 erzeugt.");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      FIXErrCode = 81;
      line("E083: Weder 1, noch 4, 8, 16, 24 oder 32 Bit pro Pixel. Fehler 81 erzeugt.");
    }
    if (bits == 32) line("I091: Bittiefe 32. Wird als RGBA interpretiert. Alphakanal wird ignoriert.");
    if (bits == 16) line("I092: Bittiefe 16. Die 16 Bit werden als 1X5R5G5B interpretiert.");
    if (biCompression != 0) {
      FIXErrCode = 83;
      line("E083: biCompression ungleich 0. Bild ist komprimiert. Fehler 83 erzeugt.");
    }
    if (bfType != 19778) {
      FIXErrCode = 80;
      line("E084: Datei beginnt nicht mit 19778 alias »BM«. Fehler 80 erzeugt.");
    }
    // remembered keeps the check result so that it survives everything that runs after it.
    const uint8_t remembered = FIXErrCode;
    if (remembered != 0) {
      line();
      line("FEHLERMITTEILUNG: Die Datei besitzt kein importierbares Bmp-Format.");
      line("Das Parsen wird fortgesetzt, bringt aber möglicherweise unbrauchbare Daten.");
      line("Bei einem Importversuch können Folgefehler entstehen.");
      line();
    }

    BMPHeaderLength = bfOffset;
    BMPBitCount = biBitCount;

    if (BMPPaletteUsed != 0) {
      // A palette counts as grey only if every one of the 256 entries has R = G = B, the zeroed
      // tail included.
      const bool grey = std::all_of(BMPPalette.begin(), BMPPalette.end(),
                                    [](const auto& e) { return e[0] == e[1] && e[1] == e[2]; });
      BMPPaletteGrey = grey ? -1 : 0;
      line("I101: Palettenbild erkannt.");
      line(grey ? "I103: Alle Palettenplätze haben R=G=B, also Monochrompalette." : "I102: RGB-Palette erkannt.");
    } else {
      line("I104: Bild hat keine Farbpalette. Direktdatenbild erkannt.");
    }

    // Depths 1, 4 and 8 start as monochrome, and 16, 24 and 32 are colour; a palette overrides
    // both by its greyness. For example, 8 bits at offset 54 has no palette and stays monochrome
    // with one channel.
    BMPMonochrome = -1;
    if (bits == 16 || bits == 24 || bits == 32) BMPMonochrome = 0;
    if (BMPPaletteUsed != 0) BMPMonochrome = BMPPaletteGrey;
    line(BMPMonochrome != 0 ? "I105: Monochrombild erkannt." : "I106: Farbbild erkannt. Farbbilder sind immer RGB-Bilder.");
    if (BMPMonochrome != 0) {
      BMPChannels = 1;
      line("I107: Kanalzahl auf 1 eingestellt.");
    } else {
      BMPChannels = 3;
      line("I108: Kanalanzahl auf 3 eingestellt.");
    }

    // A negative height stores the top row first; its size is the magnitude.
    BMPTopDown = biHeight < 0 ? -1 : 0;
    // The magnitude is computed in 64 bits so that a height of INT32_MIN does not overflow, then
    // capped to the int32 range. A height of -100 gives 100 with BMPTopDown set to -1.
    const int64_t height = biHeight < 0 ? -static_cast<int64_t>(biHeight) : biHeight;
    int32_t X = biWidth, Y = static_cast<int32_t>(std::min<int64_t>(height, 2147483647));
    auto bands = static_cast<uint8_t>(BMPChannels);
    FIXHdrInit(BMPHeader, X, Y, bands, 1, "BYTE");
    line("I110: Bildkopf " + std::to_string(X) + " * " + std::to_string(Y) + " erzeugt. Kanalanzahl " +
         std::to_string(BMPChannels) + ". Datentyp BYTE.");
    BMPHeader.GeoType = "UNKNOWN ";

    // 100 / biXpM gives the pixel size in centimetres from a per-metre resolution, so 2000 gives
    // 0.05. A zero or negative field falls back to 0.01.
    const double px = biXpM > 0 ? 100.0 / biXpM : 0.01;
    const double py = biYpM > 0 ? 100.0 / biYpM : 0.01;
    // The corner pixel centres follow from the pixel size: the first pixel sits at (px, py) and
    // the last at (X*px, Y*py).
    BMPHeader.GeoSWPX = fixedPoint(px);
    BMPHeader.GeoSWPY = fixedPoint(py);
    BMPHeader.GeoNEPX = fixedPoint(X * px);
    BMPHeader.GeoNEPY = fixedPoint(Y * py);

    if (GLBWorldFileRead == -1) {
      EXCWrdApply(BMPHeader, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
      BMPHeader.GeoNUni = "M";
      // The scale numbers are stored as multiples of FIXDIV, here 100 with a world file and 1
      // without.
      BMPHeader.GeoScaX = BMPHeader.GeoScaY = 100 * int64_t{FIXDIV};
      line("I111: Worldfile in Bildgeometrie importiert; Referenzeinheit m, Referenzmaßstab 1:100.");
    } else {
      BMPHeader.GeoNUni = "CM";
      BMPHeader.GeoScaX = BMPHeader.GeoScaY = int64_t{FIXDIV};
      line("I111: Import ohne Worldfile; Referenzeinheit cm, Referenzmaßstab 1:1.");
    }
    BMPHeader.RadMode = BMPMonochrome != 0 ? "MONO" : "RGB";
    // With OPTBmpImpNrm set to 1, black is 0 and white 255. Otherwise the levels are swapped, and
    // EXCBmpImport answers that by inverting the decoded pixel values.
    if (OPTBmpImpNrm == 1) {
      BMPHeader.RadBLev = 0;
      BMPHeader.RadWLev = 255 * int64_t{FIXDIV};
    } else {
      BMPHeader.RadBLev = 255 * int64_t{FIXDIV};
      BMPHeader.RadWLev = 0;
    }

    line();
    line("SECTION C -- DETECTED DATA");
    line(std::string(26, '-'));
    line();
    line("Bittiefe:           " + std::to_string(BMPBitCount));
    line("Bild ist monochrom: " + truth(BMPMonochrome));
    line("Bild hat Palette:   " + truth(BMPPaletteUsed));
    line("Palette monochrom:  " + truth(BMPPaletteGrey));
    line("Bilddatenzeiger:    " + std::to_string(BMPHeaderLength));
    line("Palettendaten:      siehe Leseprotokoll");
    line("Pixelgröße X:       " + num(px));
    line("Pixelgröße Y:       " + num(py));
    line();
    line("Erzeugter Fixbildkopf:");
    line();
    const FIXHeader& h = BMPHeader;
    auto dec = [](const FixLong& v) { return std::to_string(v.lo); };
    line("01 Bildtyp:           " + escaped(h.ImgType));
    line("02 Bildgenerator:     " + escaped(h.ImgTyp2));
    line("03 Spaltenzahl:       " + dec(h.ImgXXXX));
    line("04 Zeilenzahl:        " + dec(h.ImgYYYY));
    line("05 Kanalzahl:         " + dec(h.ImgNofB));
    line("06 Layerzahl:         " + dec(h.ImgNofL));
    line("07 Datentyp:          " + escaped(h.ImgDTyp));
    line("08 Standardlayer:     " + dec(h.ImgDefL));
    line("09 Geometrietyp:      " + escaped(h.GeoType));
    line("10 Geometrietyp 2:    " + escaped(h.GeoTyp2));
    line("11 Natureinheit:      " + escaped(h.GeoNUni));
    line("12 Karteneinheit:     " + escaped(h.GeoMUni));
    line("13 SW-Pixelmitte X:   " + fixNumber(h.GeoSWPX));
    line("14 SW-Pixelmitte Y:   " + fixNumber(h.GeoSWPY));
    line("15 NO-Pixelmitte X:   " + fixNumber(h.GeoNEPX));
    line("16 NO-Pixelmitte Y:   " + fixNumber(h.GeoNEPY));
    line("17 Radiomodell:       " + escaped(h.RadMode));
    line("18 Radioeinheit:      " + escaped(h.RadUnit));
    line("19 Radiotyp:          " + escaped(h.RadType));
    line("20 Radiotyp 2:        " + escaped(h.RadTyp2));
    line("21 Schwarzpegel:      " + fixNumber(h.RadBLev));
    line("22 Weißpegel:         " + fixNumber(h.RadWLev));
    line("23 Maßstabszahl X:    " + fixNumber(h.GeoScaX));
    line("24 Maßstabszahl Y:    " + fixNumber(h.GeoScaY));
    line("25 Aux Parameter 1:   " + dec(h.AuxPar1));
    line("26 Aux Parameter 2:   " + dec(h.AuxPar2));
    line("27 Aux Parameter 3:   " + dec(h.AuxPar3));
    line("28 Aux Parameter 4:   " + dec(h.AuxPar4));
    line("29 Aux Parameter 5:   " + dec(h.AuxPar5));
    line("30 Aux Parameter 6:   " + dec(h.AuxPar6));
    std::string gen;
    // The eight generation bytes are listed from the last one to the first.
    for (int i = 7; i >= 0; --i) gen += std::to_string(h.HdrGenE[static_cast<size_t>(i)]) + " ";
    line("31 Headergeneration:  " + gen);
    line("32 Headerlänge:       " + dec(h.HdrLeng));
    line();
    const std::string desc = h.ComDesc.str();
    line("33-40 Titel:          " + escaped(h.ComTitl));
    line("41-48 Anmerkung:      " + escaped(h.ComNote));
    line("49-64 Beschreibung:   " + QRLEscape(platform::leftChars(desc, 64)));
    // The description is shown as its first 64 characters, followed by the 64 that start at
    // character 65.
    line(std::string(22, ' ') + QRLEscape(platform::midChars(desc, 65, 64)));
    line();
    line("(~ ... Leerzeichen, \\ ... Zeilenumbruch, <0> ... Nullbyte, <9> ... Tabulator etc.)");
    line();
    line("Ende Parserprotokoll.");

    // The code is saved around the protocol file write and the status call. The max keeps a failed
    // check even when a later step left a smaller nonzero code.
    const uint8_t code = FIXErrCode;
    writeProtocolFile(P);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setValue(bar.min());
    status("BMP-Parser: Protokoll in Datei Bmpproto.txt geschrieben. Fertig.");
    FIXErrCode = std::max(code, remembered);
  });
}

// Asks for a BMP file, parses it and shows the protocol in the locked, monospaced text window. Any
// nonzero dialog code stops here; code 91 also puts the abort text into Text2.
void EXCBmpParse() {
  FIXErrCode = 0;
  const std::string path = SUBDatOpenDialog("Bmp-Parser", "Bitmapdateien|*.bmp");
  if (FIXErrCode == 91) {
    HFS().Text2().setText("Bmp-Parser abgebrochen");
    return;
  }
  if (FIXErrCode != 0) return;
  std::string protocol;
  EXCBmpReadHeader(path, protocol);
  // The parser's code is kept across the text-window calls and is what the caller sees.
  const uint8_t code = FIXErrCode;
  HFServices& hf = HFS();
  hf.TextWindowUnload();
  hf.TextWindowSetHelpPage("Das Bmp-Dateiformat");
  hf.TextWindowSetFontIsMonospaced(true);
  hf.TextWindowSetCaption("Bmp-Parserprotokoll");
  hf.TextWindowSetLocked(true);
  hf.TextWindowSetText(protocol);
  hf.TextWindowShow(false);
  platform::ProgressSink& bar = hf.ProgressBar1();
  bar.setValue(bar.min());
  status("BMP-Parser: Fertig.");
  FIXErrCode = code;
}

namespace {

// Bytes of one file row of X pixels and the row's stride (padded to 4 bytes).
int64_t rowBytes(int64_t X, int bits) { return (X * bits + 7) / 8; }
// Rows are padded to a multiple of four bytes. For example, 10 pixels at 4 bits need (40 + 7) / 8
// = 5 bytes and take a stride of 8.
int64_t rowStride(int64_t X, int bits) { return (rowBytes(X, bits) + 3) / 4 * 4; }

// Decodes one file row into bands 1..channels of the row buffer (columns 1..X).
void decodeRow(const uint8_t* raw, int64_t X, int bits, bool palette, int channels, FixLine& rb) {
  // The decoded values start 16 floats into each band, the same offset the import copies from. x
  // counts from 0 here.
  float* c1 = rb.band(1) + 16;
  float* c2 = channels == 3 ? rb.band(2) + 16 : nullptr;
  float* c3 = channels == 3 ? rb.band(3) + 16 : nullptr;
  auto put = [&](int64_t x, int index) {
    const auto& e = BMPPalette[static_cast<size_t>(index)];
    if (channels == 3) {
      c1[x] = e[0];
      c2[x] = e[1];
      c3[x] = e[2];
    } else {
      c1[x] = e[0];
    }
  };
  switch (bits) {
    case 1:
      for (int64_t x = 0; x < X; ++x) {
        // Pixels are packed most significant bit first, so x = 9 is bit 6 of byte 1.
        const int bit = (raw[x >> 3] >> (7 - (x & 7))) & 1;
        if (palette) put(x, bit);
        else c1[x] = bit ? 255.0f : 0.0f;
      }
      break;
    case 4:
      for (int64_t x = 0; x < X; ++x) {
        // Even columns take the high nibble. Without a palette, a nibble 0..15 is spread over
        // 0..255 by the factor 17, so 15 gives 255.
        const int nibble = (x & 1) ? raw[x >> 1] & 0x0F : raw[x >> 1] >> 4;
        if (palette) put(x, nibble);
        else c1[x] = static_cast<float>(nibble * 17);
      }
      break;
    case 8:
      for (int64_t x = 0; x < X; ++x) {
        if (palette) put(x, raw[x]);
        else c1[x] = raw[x];
      }
      break;
    case 16: {
      // Five bits each; 31 gives 254, as the factor is applied and then cut.
      static const std::array<float, 32> scale = [] {
        std::array<float, 32> t{};
        // The cut is the truncating int cast: 1 gives 8, and 16 gives 131.6, which becomes 131.
        for (int i = 0; i < 32; ++i) t[static_cast<size_t>(i)] = static_cast<float>(static_cast<int>(i * 8.2250001));
        return t;
      }();
      for (int64_t x = 0; x < X; ++x) {
        // Each pixel is a little-endian 16-bit word with red in bits 10-14, green in bits 5-9 and
        // blue in bits 0-4; bit 15 is not used.
        const unsigned w = raw[2 * x] | static_cast<unsigned>(raw[2 * x + 1]) << 8;
        c1[x] = scale[(w >> 10) & 31];
        c2[x] = scale[(w >> 5) & 31];
        c3[x] = scale[w & 31];
      }
      break;
    }
    default: {  // 24 and 32: blue, green, red (and a fourth byte)
      // step is 3 or 4 bytes per pixel, so the fourth byte of a 32-bit pixel is skipped.
      const int step = bits / 8;
      for (int64_t x = 0; x < X; ++x) {
        const uint8_t* q = raw + x * step;
        c1[x] = q[2];
        c2[x] = q[1];
        c3[x] = q[0];
      }
      break;
    }
  }
}

using excraster::libraryFailure;
using Mounted = excraster::MountedFile;

// Shrinks the shared row buffer on every way out.
struct RowBuffer {
  FixLine& rb = GTRowBlock[0];
  // Redimensioning to a single element releases a large row even when a fault leaves the import or
  // export early.
  ~RowBuffer() { rb.redim(1, 1, 1, 1); }
};

}  // namespace

// Parses the header first and stops with a message box on any format error, keeping that error
// code. With InStore 0, each row goes into a new Fix file through FIXLinPut. Otherwise, store
// StoreNo gets the header and Mat gets the pixels. A nonzero Dfn maps the levels to white 0 and
// black 255 through EXCTifRescale.
void EXCBmpImport(ImageMatrix& Mat, int32_t StoreNo, const std::string& SourceFile, int16_t InStore,
                  const std::string& TargetFile, int16_t Dfn) {
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    HPClearFault();
    const bool blocked = InStore == 0, dfn = Dfn != 0;
    std::string protocol;
    EXCBmpReadHeader(SourceFile, protocol);
    if (FIXErrCode != 0) {
      const uint8_t code = FIXErrCode;
      std::string text;
      FIXDescErrorText(code, text);
      platform::MsgBox("Fehler bei Bmp-Import, Fehlercode " + std::to_string(code) + "\r\n\r\n" + text, platform::kMbOK,
                       "Fehlermitteilung");
      FIXErrCode = code;
      return;
    }

    // Every row the import reads must lie in the file before anything is touched.
    BmpFile src(SourceFile);
    const int64_t X = BMPHeader.ImgXXXX.lo, Y = BMPHeader.ImgYYYY.lo;
    const int bits = BMPBitCount, channels = BMPChannels;
    const int64_t bytes = rowBytes(X, bits), stride = rowStride(X, bits);
    const int64_t start = BMPHeaderLength;
    // The whole image must lie in the file before anything is written. With offset 1078, Y 2,
    // stride 8 and 5 bytes per row, the file needs 1078 + 8 + 5 = 1091 bytes; otherwise the result
    // is code 52 and nothing changes.
    if (start < 0 || start + (Y - 1) * stride + bytes > src.length()) {
      FIXErrCode = 52;
      return;
    }

    const bool palette = BMPPaletteUsed != 0;
    std::string title = palette ? (BMPPaletteGrey != 0 ? "BMP-Import, Monochrom-Palette" : "BMP-Import, Paletten-RGB")
                                : (BMPMonochrome != 0 ? "BMP-Import, einfach monochrom" : "BMP-Import, Echt-RGB");
    const bool invert = OPTBmpImpNrm != 1;
    if (invert) title += ", invertierend";
    title += dfn ? "/normierend" : "/nativ";
    if (blocked) title += "/geblockt";

    // The source levels are read before BMPHeader is rewritten with the target levels. Both the
    // Fix target and the store header then carry the rewritten levels.
    const auto sourceWhite = static_cast<float>(fixCur(BMPHeader.RadWLev));
    const auto sourceBlack = static_cast<float>(fixCur(BMPHeader.RadBLev));
    const float targetWhite = dfn ? 0.0f : sourceWhite, targetBlack = dfn ? 255.0f : sourceBlack;
    BMPHeader.RadWLev = static_cast<int64_t>(targetWhite) * FIXDIV;
    BMPHeader.RadBLev = static_cast<int64_t>(targetBlack) * FIXDIV;

    platform::ProgressSink& bar = HFS().ProgressBar1();
    // The target is written beside an old file of its name, which it replaces
    // only when complete: an abort or a failure removes it.
    FixTargetFile target(TargetFile);
    int16_t lun = 0;
    if (blocked) {
      target.init(BMPHeader, &HFS().Text2(), &bar);
      if (FIXErrCode != 0) return;
      target.mount(GTHeader[0], lun);
      if (FIXErrCode != 0) return libraryFailure("Fehler bei geblocktem BMP-Import: Mounten der Datei fehlgeschlagen.");
    } else {
      // A store number outside 0..RMStoreCount-1 raises the subscript fault before any store is
      // touched.
      if (StoreNo < 0 || StoreNo >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
      const auto k = static_cast<size_t>(StoreNo);
      RMHeader[k] = BMPHeader;
      RMOccupied[k] = -1;
      // The store is marked occupied under a provisional name. The final name is set only after
      // the last row, so an abort leaves the provisional one.
      RMFileName[k] = "<BMP-importiert aus " + SourceFile + ">";
      Mat.redimImage(X, Y, channels, 0.0f);
    }

    RowBuffer buffer;
    FixLine& rb = buffer.rb;
    rb.redimRow(X, channels);
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    // The progress maximum is (Y + 16) / 20, and the bar is reset to its minimum at the end.
    bar.setMax(static_cast<double>(Y + 16) / 20.0);
    for (int64_t r = 1; r <= Y; ++r) {
      src.read(start + (r - 1) * stride, raw.data(), raw.size());
      decodeRow(raw.data(), X, bits, palette, channels, rb);
      // Inversion works on the decoded 0..255 values, before the rescaling.
      if (invert)
        for (int b = 1; b <= channels; ++b) {
          float* v = rb.band(b) + 16;
          for (int64_t x = 0; x < X; ++x) v[x] = 255.0f - v[x];
        }
      EXCTifRescale(rb, sourceBlack, sourceWhite, targetBlack, targetWhite);
      // A top-down file (negative height) holds the image's top row first.
      const int64_t y = BMPTopDown != 0 ? Y + 1 - r : r;
      if (blocked) {
        FIXLinPut(GTHeader[0], rb, lun, static_cast<int32_t>(y), 0);
        // A failing row write raises 8000 + code, and the uncommitted target is then removed.
        if (FIXErrCode != 0) platform::raiseFault(8000 + FIXErrCode);
      } else {
        for (int b = 1; b <= channels; ++b)
          std::memcpy(Mat.row(y, b) + 16, rb.band(b) + 16, static_cast<size_t>(X) * sizeof(float));
      }
      // A nonzero return from DIPBasProgress aborts the import. GLBAbortSeen is set and the
      // function returns without commit, so a blocked target is discarded while a store keeps the
      // rows written so far.
      if (DIPBasProgress(static_cast<int32_t>(r), title) != 0) {
        GLBAbortSeen = -1;
        return;
      }
    }
    if (blocked) {
      // commit receives the final header; a failure raises 8000 + code.
      target.commit(BMPHeader);
      if (FIXErrCode != 0) platform::raiseFault(8000 + FIXErrCode);
    } else {
      RMFileName[static_cast<size_t>(StoreNo)] = "<Aus " + SourceFile + " BMP-importiert>";
    }
    bar.setValue(bar.min());
    status(title + ": Fertig.");
  });
}

// Asks for the BMP source and, only for a blocked import, for the Fix target. Any nonzero dialog
// code stops here, and code 91 also sets the abort text.
void EXCBmpImportDialog(ImageMatrix& Mat, int32_t StoreNo, int16_t InStore, int16_t Dfn) {
  FIXErrCode = 0;
  const std::string source = SUBDatOpenDialog("Quellbild für BMP-Import", "Bitmapdateien|*.bmp");
  if (FIXErrCode != 0) {
    if (FIXErrCode == 91) HFS().Text2().setText("BMP-Import abgebrochen");
    return;
  }
  std::string target;
  if (InStore == 0) {
    target = SUBDatSaveDialog("Zielbild für geblockten BMP-Import", "Fixbilder|*.fix");
    if (FIXErrCode != 0) {
      if (FIXErrCode == 91) HFS().Text2().setText("BMP-Import abgebrochen");
      return;
    }
  }
  EXCBmpImport(Mat, StoreNo, source, InStore, target, Dfn);
}

// Exports store StoreNo, or with FromStore 0 the Fix file SourceFile, as an uncompressed BMP. The
// output has a 1078-byte header and is 24 bits for an RGB model with exactly three bands,
// otherwise 8-bit grey from band 1.
void EXCBmpExport(ImageMatrix& Mat, int32_t StoreNo, const std::string& TargetFile, int16_t FromStore,
                  const std::string& SourceFile) {
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    HPClearFault();
    const bool blocked = FromStore == 0;
    Mounted source;
    if (blocked) {
      FIXFilMount(GTHeader[0], source.lun, SourceFile);
      if (FIXErrCode != 0) {
        // lun is cleared so that the guard does not close a file that failed to mount.
        source.lun = 0;
        return libraryFailure("Fehler bei geblocktem Bmp-Export: Mounten der Quelldatei fehlgeschlagen.");
      }
      FIXHdrRead(BMPHeader, SourceFile);
      if (FIXErrCode != 0) return libraryFailure("Fehler bei geblocktem Bmp-Export: Lesen des Dateikopfes fehlgeschlagen.");
    } else {
      if (StoreNo < 0 || StoreNo >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
      BMPHeader = RMHeader[static_cast<size_t>(StoreNo)];
    }
    const std::string model = platform::toUpper(BMPHeader.RadMode.str());
    const int32_t X = BMPHeader.ImgXXXX.lo, Y = BMPHeader.ImgYYYY.lo, bands = BMPHeader.ImgNofB.lo;
    // Models are compared by prefix on the upper-cased text. Anything not starting with MO, RG or
    // CM is rejected with code 65 after the source is dismounted.
    if (model.rfind("MO", 0) != 0 && model.rfind("RG", 0) != 0 && model.rfind("CM", 0) != 0) {
      if (source.lun != 0) {
        const int16_t lun = source.lun;
        source.lun = 0;
        FIXFilDismount(GTHeader[0], lun);
      }
      status("Fehler bei Bmp-Export: Unzulässiges Farbmodell im Quellbild.");
      FIXErrCode = 65;
      return;
    }
    // Only an RGB model with exactly three bands is written in colour. Every other accepted model
    // that reaches the loop is written as grey from band 1.
    const bool rgb = model.rfind("RGB", 0) == 0 && bands == 3;
    BMPMonochrome = rgb ? 0 : -1;
    BMPChannels = rgb ? 3 : 1;
    if (model.rfind("CMYK", 0) == 0 && bands == 4) {
      // The source is closed by `source` without a header write.
      platform::MsgBox("Das BMP-Bildformat kann keine CMYK-Bilder speichern. Bild bitte erst in RGB konvertieren!",
                       platform::kMbOK, "Fehlermitteilung");
      status("BMP-Export: Abbruch, weil das Quellbild im CMYK-Farbmodell steht.");
      return;
    }
    std::string title = rgb ? "BMP-Export, RGB" : "BMP-Export, monochrom";
    if (blocked) title += ", geblockt";

    double B = fixCur(BMPHeader.RadBLev);
    const double W = fixCur(BMPHeader.RadWLev);
    // Equal levels would divide by zero, so black is moved by 0.0001.
    if (B == W) B += 0.0001;
    // Values map as 255*(p - B)/(W - B). B 0 and W 255 give f 1 and o 0, the unscaled case; B 255
    // and W 0 give f -1, which inverts.
    const auto f = static_cast<float>(255.0 / (W - B));
    const auto o = static_cast<float>(-B);
    if (f != 1.0f || o != 0.0f) title += ", normierend";

    double dpcmX = 0, dpcmY = 0;
    FIXCoordGetPixelParameters(BMPHeader, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, &dpcmX, &dpcmY);
    auto perMetre = [](double d) {
      // The value is capped at 10^7, multiplied by 100 and rounded half to even, so 40 gives 4000.
      // A non-finite result gives 0.
      const double v = platform::roundHalfEven(std::min(d, 10000000.0) * 100.0);
      return std::isfinite(v) ? platform::clampToInt32(v) : 0;
    };

    const int64_t bytes = static_cast<int64_t>(X) * BMPChannels, stride = (bytes + 3) / 4 * 4;
    // A file larger than INT32_MAX cannot be described by the 32-bit size field, so code 51 is
    // returned before anything is written.
    const int64_t dataSize = stride * Y, fileSize = 1078 + dataSize;
    if (fileSize > 2147483647) {
      FIXErrCode = 51;
      return;
    }
    // A store whose array does not hold its header's image is a fault, not a read beyond it.
    if (!blocked && (Mat.empty() || Mat.xlo() > 1 || Mat.xhi() < X || Mat.ylo() > 1 || Mat.yhi() < Y ||
                     Mat.blo() > 1 || Mat.bhi() < BMPChannels))
      platform::raiseFault(platform::kFaultSubscript);

    // The 54 bytes of file and info header are followed by a 256-entry grey palette, written for
    // both depths, so pixel data always starts at 1078. The height field is positive, and row r
    // goes to 1078 + (r - 1)*stride.
    std::string head = u16le(19778) + u32le(static_cast<uint32_t>(fileSize)) + u16le(0) + u16le(0) + u32le(1078) +
                       u32le(40) + u32le(static_cast<uint32_t>(X)) + u32le(static_cast<uint32_t>(Y)) + u16le(1) +
                       u16le(rgb ? 24 : 8) + u32le(0) + u32le(static_cast<uint32_t>(dataSize)) +
                       u32le(static_cast<uint32_t>(perMetre(dpcmX))) + u32le(static_cast<uint32_t>(perMetre(dpcmY))) +
                       u32le(0) + u32le(0);
    for (int i = 0; i < 256; ++i) head += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\0'};

    // Written under a temporary name: an abort or fault leaves an old target whole.
    fixio::ReplaceFile target(TargetFile);
    fixio::writeAt(target.fd(), head.data(), head.size(), 0);

    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<double>(Y + 16) / 20.0);
    RowBuffer buffer;
    FixLine& line = buffer.rb;
    // out is zeroed once, so the pad bytes at the end of each stride stay 0 for every row.
    std::vector<uint8_t> out(static_cast<size_t>(stride), 0);
    for (int32_t r = 1; r <= Y; ++r) {
      const float* band[3];
      if (blocked) {
        FIXLinGet(GTHeader[0], line, source.lun, r);
        if (FIXErrCode != 0) platform::raiseFault(8000 + FIXErrCode);
        // The offset 1 - xlo makes p[0] the first column, whatever the buffer's lower bound is.
        for (int b = 0; b < BMPChannels; ++b) band[b] = line.band(b + 1) + (1 - line.xlo());
      } else {
        for (int b = 0; b < BMPChannels; ++b) band[b] = Mat.row(r, b + 1) + (1 - Mat.xlo());
      }
      uint8_t* q = out.data();
      for (int b = 0; b < BMPChannels; ++b) {
        const float* p = band[b];
        // Channel b goes to byte 2 - b of a pixel, so red lands in the third byte; a grey image
        // uses byte 0 only.
        const int at = BMPChannels == 3 ? 2 - b : 0;  // blue, green, red
        for (int32_t x = 0; x < X; ++x) {
          float v = f * (p[x] + o);
          v = v > 255.0f ? 255.0f : v;
          v = v >= 0.0f ? v : 0.0f;  // NaN too
          // The clamp comes first, so the rounded value always fits a byte.
          q[static_cast<size_t>(x) * BMPChannels + at] = static_cast<uint8_t>(std::nearbyintf(v));
        }
      }
      fixio::writeAt(target.fd(), out.data(), out.size(), 1078 + static_cast<int64_t>(r - 1) * stride);
      if (DIPBasProgress(r, title) != 0) {
        GLBAbortSeen = -1;
        return;
      }
    }
    // The world file and the dismount follow the commit, so an earlier abort or fault leaves no
    // world file and closes the source without a dismount.
    target.commit();

    excraster::writeWorldFileIfWanted(TargetFile, "bmp", BMPHeader);
    if (blocked) source.dismount();
    bar.setValue(bar.min());
    status(title + ": Fertig.");
  });
}

// Asks for the Fix source only for a blocked export, then for the BMP target. A nonzero code from
// either dialog stops here, and code 91 also sets the abort text.
void EXCBmpExportDialog(ImageMatrix& Mat, int32_t StoreNo, int16_t FromStore) {
  FIXErrCode = 0;
  std::string source;
  if (FromStore == 0) {
    source = SUBDatOpenDialog("Quellbild für geblockten BMP-Export", "Fixbilder|*.fix");
    if (FIXErrCode != 0) {
      if (FIXErrCode == 91) HFS().Text2().setText("BMP-Export abgebrochen");
      return;
    }
  }
  const std::string target = SUBDatSaveDialog("Zielbild für BMP-Export", "Bitmapdateien|*.bmp");
  if (FIXErrCode != 0) {
    if (FIXErrCode == 91) HFS().Text2().setText("BMP-Export abgebrochen");
    return;
  }
  EXCBmpExport(Mat, StoreNo, target, FromStore, source);
}
