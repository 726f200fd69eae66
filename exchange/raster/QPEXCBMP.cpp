// BMP header reader and parser protocol. The fourteen header fields are read
// at fixed offsets; bytes beyond the file's end read as 0, and nothing is
// allocated by what the header claims.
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
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/raster/QPEXCWRD.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

constexpr const char* kCrLf = "\r\n";

void status(const std::string& text) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(text);
  s.refresh();
}

std::string num(double v) { return platform::formatNumber(v); }
std::string truth(int v) { return v != 0 ? "Wahr" : "Falsch"; }

int64_t fixedPoint(double v) {
  const double scaled = platform::roundHalfEven(v * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
    platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(scaled);
}

// A fixed-point field as a general number with the decimal point.
std::string fixNumber(int64_t v) {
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

// The file, read at byte positions; bytes beyond its end read as 0.
class BmpFile {
 public:
  explicit BmpFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fixio::raisePathFault(path, errno);
    len_ = fixio::fileLength(fd_);
  }
  ~BmpFile() { ::close(fd_); }
  BmpFile(const BmpFile&) = delete;
  BmpFile& operator=(const BmpFile&) = delete;
  void read(int64_t off, void* buf, size_t n) const {
    std::memset(buf, 0, n);
    if (off < 0 || off >= len_) return;
    fixio::readAt(fd_, buf, static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), len_ - off)), off);
  }
  int16_t i16(int64_t off) const {
    uint8_t b[2];
    read(off, b, 2);
    return static_cast<int16_t>(b[0] | b[1] << 8);
  }
  int32_t i32(int64_t off) const {
    uint8_t b[4];
    read(off, b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  }

 private:
  int fd_ = -1;
  int64_t len_ = 0;
};

// The protocol file beside the program's other protocols, replaced only by a
// complete new one; a folder that refuses it does not fail the read.
void writeProtocolFile(const std::string& protocol) {
  try {
    const char* name = "Bmpproto.txt";
    const std::string bytes = platform::toCp1252(protocol);
    struct stat old {};
    const bool existed = ::stat(name, &old) == 0;
    fixio::ReplaceFile file(name);
    if (existed) ::fchmod(file.fd(), old.st_mode & 07777);
    fixio::writeAt(file.fd(), bytes.data(), bytes.size(), 0);
    file.commit();
  } catch (...) {
    HPClearFault();
  }
}

}  // namespace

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
    EXCWrdFileName(FileName, kind, GLBWorldFileName);
    if (FIXErrCode == 0) EXCWrdRead(GLBWorldFileName, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
    if (FIXErrCode == 0) GLBWorldFileRead = -1;

    BmpFile f(FileName);
    line();
    line("QUOREL -- BMP-IMPORT: FILE HEADER INPUT AND INTERPRETATION PROTOCOL");
    line(std::string(67, '='));
    line();
    line("Filename:               " + FileName);
    line();
    line("SECTION A -- READEN DATA");
    line(std::string(24, '-'));
    line();
    line("BMP FILE HEADER DATA");
    line();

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
    if ((bits == 1 || bits == 4 || bits == 8) && bfOffset == 1078) entries = 256;
    else if ((bits == 1 || bits == 4) && bfOffset == 118) entries = 16;
    else if (bits == 1 && bfOffset == 62) entries = 2;
    if (entries > 0) {
      uint8_t raw[1024];
      f.read(54, raw, static_cast<size_t>(entries) * 4);
      line();
      line("Farbpalette:        ");
      line();
      for (int i = 0; i < 256; ++i) {
        auto& e = BMPPalette[static_cast<size_t>(i)];
        if (i < entries) {
          const uint8_t* q = raw + i * 4;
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
    line("WordlFile in Use:   " + truth(GLBWorldFileRead));
    line();

    // Checks: the last failing one decides.
    line("SECTION B -- DATA INTERPRETATION");
    line(std::string(32, '-'));
    line();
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
      line("E083: biKompression ungleich 0. Bild ist komprimiert. Fehler 83 erzeugt.");
    }
    if (bfType != 19778) {
      FIXErrCode = 80;
      line("E084: Datei beginnt nicht mit 19778 alias »BM«. Fehler 80 erzeugt.");
    }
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
      const bool grey = std::all_of(BMPPalette.begin(), BMPPalette.end(),
                                    [](const auto& e) { return e[0] == e[1] && e[1] == e[2]; });
      BMPPaletteGrey = grey ? -1 : 0;
      line("I101: Palettenbild erkannt.");
      line(grey ? "I103: Alle Palettenplätze haben R=G=B, also Monochrompalette." : "I102: RGB-Palette erkannt.");
    } else {
      line("I104: Bild hat keine Farbpalette. Direktdatenbild erkannt.");
    }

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
    const int64_t height = biHeight < 0 ? -static_cast<int64_t>(biHeight) : biHeight;
    int32_t X = biWidth, Y = static_cast<int32_t>(std::min<int64_t>(height, 2147483647));
    auto bands = static_cast<uint8_t>(BMPChannels);
    FIXHdrInit(BMPHeader, X, Y, bands, 1, "BYTE");
    line("I110: Bildkopf " + std::to_string(X) + " * " + std::to_string(Y) + " erzeugt. Kanalanzahl " +
         std::to_string(BMPChannels) + ". Datentyp BYTE.");
    BMPHeader.GeoType = "UNKNOWN ";

    const double px = biXpM > 0 ? 100.0 / biXpM : 0.01;
    const double py = biYpM > 0 ? 100.0 / biYpM : 0.01;
    BMPHeader.GeoSWPX = fixedPoint(px);
    BMPHeader.GeoSWPY = fixedPoint(py);
    BMPHeader.GeoNEPX = fixedPoint(X * px);
    BMPHeader.GeoNEPY = fixedPoint(Y * py);

    if (GLBWorldFileRead == -1) {
      EXCWrdApply(BMPHeader, GLBWorldA, GLBWorldD, GLBWorldB, GLBWorldE, GLBWorldC, GLBWorldF);
      BMPHeader.GeoNUni = "M";
      BMPHeader.GeoScaX = BMPHeader.GeoScaY = 100 * int64_t{FIXDIV};
      line("I111: Worldfile in Bildgeometrie importiert; Referenzeinheit m, Referenzmaßstab 1:100.");
    } else {
      BMPHeader.GeoNUni = "CM";
      BMPHeader.GeoScaX = BMPHeader.GeoScaY = int64_t{FIXDIV};
      line("I111: Import ohne Worldfile; Referenzeinheit cm, Referenzmaßstab 1:1.");
    }
    BMPHeader.RadMode = BMPMonochrome != 0 ? "MONO" : "RGB";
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
    for (int i = 7; i >= 0; --i) gen += std::to_string(h.HdrGenE[static_cast<size_t>(i)]) + " ";
    line("31 Headergeneration:  " + gen);
    line("32 Headerlänge:       " + dec(h.HdrLeng));
    line();
    const std::string desc = h.ComDesc.str();
    line("33-40 Titel:          " + escaped(h.ComTitl));
    line("41-48 Anmerkung:      " + escaped(h.ComNote));
    line("49-64 Beschreibung:   " + QRLEscape(platform::leftChars(desc, 64)));
    line(std::string(22, ' ') + QRLEscape(platform::midChars(desc, 65, 64)));
    line();
    line("(~ ... Leerzeichen, \\ ... Zeilenumbruch, <0> ... Nullbyte, <9> ... Tabulator etc.)");
    line();
    line("Ende Parserprotokoll.");

    const uint8_t code = FIXErrCode;
    writeProtocolFile(P);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setValue(bar.min());
    status("BMP-Parser: Protokoll in Datei Bmpproto.txt geschrieben. Fertig.");
    FIXErrCode = std::max(code, remembered);
  });
}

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
