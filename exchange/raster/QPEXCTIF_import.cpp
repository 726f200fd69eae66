// TIFF import: an uncompressed little-endian TIFF into a store or, blocked,
// row by row into a new Fix file, natively or normalised into the print
// colour norm. Every strip is read from its own offset, and every byte the
// import will read is checked against the file's length before a store or
// file is touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/raster/ExchangeRasterShared.h"
#include "exchange/raster/QPEXCTIF.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

void tifImportStatus(const std::string& text) { HFSStatus(text); }

// Keeps four decimals as a 64-bit integer, rounding half to even, so 255 becomes 2550000. A NaN,
// or a magnitude that would not fit in int64_t, raises the overflow fault instead of reaching the
// cast.
int64_t tifImportFixedPoint(double v) {
  const double scaled = platform::roundHalfEven(v * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
    platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(scaled);
}

// The protocol file beside the program's other protocols; an older one keeps
// its permissions and is replaced only by a complete new one.
void tifImportWriteProtocolFile(const std::string& protocol) {
  // The name has no directory, so the file lands in the current working directory. The text is
  // converted to CP1252 bytes before it is written.
  const char* name = "Tifproto.txt";
  const std::string bytes = platform::toCp1252(protocol);
  struct stat old {};
  // The old file's mode is read before the replacement is created. Masking with 07777 carries over
  // only the permission and special bits to the new descriptor.
  const bool existed = ::stat(name, &old) == 0;
  fixio::ReplaceFile file(name);
  if (existed) ::fchmod(file.fd(), old.st_mode & 07777);
  fixio::writeAt(file.fd(), bytes.data(), bytes.size(), 0);
  file.commit();
}

// Chooses the decode path. Mean folds three samples into one band, and Planar reads each band from
// a plane of its own. None means no supported arrangement was found.
enum class Layout { None, Mono, Rgb, Mean, Lab, Cmyk, Palette, Planar };

// Closes the descriptor on every way out of the import, including a fault raised inside the trap.
struct Source {
  int fd = -1;
  ~Source() {
    if (fd >= 0) ::close(fd);
  }
};

// Where each row of each plane starts: strip by strip from its own offset;
// rows beyond the listed strips follow the last listed one directly.
struct RowPlan {
  // Bytes of one row in one plane. Packed 1- and 4-bit rows are rounded up to whole bytes.
  int64_t rowBytes = 0;
  int64_t rowsPerStrip = 1;
  int64_t stripsPerPlane = 1;
  // Strips of all planes are listed one after another, so plane p begins at strip p *
  // stripsPerPlane. For example, with 16 rows per strip and 4 strips per plane, plane 1 row 35 is
  // strip 6, row 3 within it. The offset is then TIFStripOffsets[6] + 3 * rowBytes. The uint32_t
  // cast reads a stored offset back as unsigned.
  int64_t offset(int64_t plane, int64_t fileRow) const {  // fileRow from 0, top first
    const int64_t strip = plane * stripsPerPlane + fileRow / rowsPerStrip;
    const int64_t within = fileRow % rowsPerStrip;
    const auto n = static_cast<int64_t>(TIFStripOffsets.size());
    if (strip < n) return static_cast<int64_t>(static_cast<uint32_t>(TIFStripOffsets[static_cast<size_t>(strip)])) + within * rowBytes;
    // Past the list: contiguous after the last listed strip.
    const int64_t last = n - 1;
    // Beyond the list, strips are assumed to follow the last listed one directly. With 3 listed
    // offsets and strip 5 wanted, the row starts (5 - 2) * rowsPerStrip + within rows after
    // offset[2]. With no offsets at all, counting starts at byte 0.
    const int64_t lastStart = last >= 0 ? static_cast<int64_t>(static_cast<uint32_t>(TIFStripOffsets[static_cast<size_t>(last)])) : 0;
    return lastStart + ((strip - last) * rowsPerStrip + within) * rowBytes;
  }
};

// Decodes one row of W pixels (samples of `spp` per pixel as stored) into
// channels 1..K of the row block, which is re-created with margins 0.
void tifImportDecodeRow(const uint8_t* raw, int32_t W, int spp, bool palette, FixLine& rb, int channels) {
  // The block is re-created on each call, so values from a previous row never carry over.
  rb.redimRow(W, channels);
  const int bits = TIFBitsPerSample;
  const bool half = TIFSampleFormatCode == "float", integer = TIFSampleFormatCode == "integ";
  std::vector<float*> ch(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) ch[static_cast<size_t>(c)] = rb.band(c + 1) + 16;  // column 1
  // Packed pixels are read most significant bits first. Single 8-bit samples also take this path,
  // so a palette index of any of the three widths is looked up the same way.
  if (bits == 1 || bits == 4 || (bits == 8 && spp == 1)) {
    for (int32_t x = 0; x < W; ++x) {
      int v;
      if (bits == 1) v = (raw[x >> 3] >> (7 - (x & 7))) & 1;
      else if (bits == 4) v = (x & 1) ? raw[x >> 1] & 0x0F : raw[x >> 1] >> 4;
      else v = raw[x];
      // Palette colours are stored inverted as 255 minus the table value, and only into the first
      // three channels.
      if (palette) {
        for (int c = 0; c < 3 && c < channels; ++c)
          ch[static_cast<size_t>(c)][x] = 255.0f - TIFPalette[static_cast<size_t>(c)][static_cast<size_t>(v)];
      } else {
        // Grey values are spread to 0..255: a 1-bit 1 becomes 255, and a 4-bit 15 becomes 15 * 17
        // = 255.
        ch[0][x] = static_cast<float>(bits == 1 ? v * 255 : bits == 4 ? v * 17 : v);
      }
    }
    return;
  }
  // Here bits is 8, 16 or 32, so a sample takes 1, 2 or 4 bytes.
  const int bytes = bits / 8;
  for (int32_t x = 0; x < W; ++x)
    for (int s = 0; s < spp; ++s) {
      // Samples are interleaved: sample s of pixel x starts at (x * spp + s) * bytes.
      const uint8_t* p = raw + (static_cast<size_t>(x) * spp + s) * bytes;
      float v;
      if (bytes == 1) {
        v = p[0];
      } else if (bytes == 2) {
        // Assembled little-endian. The float code selects half precision through QRLHalfToDbl, and
        // integ a signed value; anything else is unsigned.
        const auto u = static_cast<uint16_t>(p[0] | p[1] << 8);
        v = half ? QRLHalfToDbl(static_cast<int16_t>(u)) : integer ? static_cast<float>(static_cast<int16_t>(u))
                                                                   : static_cast<float>(u);
      } else {
        uint32_t u;
        std::memcpy(&u, p, 4);
        // For 32 bits, only integ is read as a signed integer. Every other format code has its
        // bits taken as an IEEE single.
        if (integer) {
          v = static_cast<float>(static_cast<int32_t>(u));
        } else {
          std::memcpy(&v, &u, 4);
        }
      }
      // Samples beyond the block's channel count are read past and dropped.
      if (s < channels) ch[static_cast<size_t>(s)][x] = v;
    }
}

}  // namespace

// Maps [Lower1, Upper1] linearly onto [Lower2, Upper2] with v' = l + h v. With 0..65535 onto
// 0..255, h = 255 / 65535 and l = 0. An empty range on either side, or the identity, leaves the
// block untouched.
void EXCTifRescale(ImageMatrix& Block, float Lower1, float Upper1, float Lower2, float Upper2) {
  const float a = Lower1, b = Upper1, c = Lower2, d = Upper2;
  if (a == b || c == d || (a == c && b == d)) return;
  const float h = (d - c) / (b - a);
  const float l = c - h * a;
  if (l == 0 && h == 1) return;
  float* v = Block.data();
  const int64_t n = Block.size();
  for (int64_t k = 0; k < n; ++k) v[k] = l + h * v[k];
}

// Reads the header with EXCTifReadHeader, which fills the tag state and TIFHeader. The state is
// then checked and a layout chosen. Every strip is bounds-checked against the file's length. Only
// then is the store or the target file set up and the rows decoded bottom-up. The target is
// committed last, and only after every row has been written. Any result is reported through
// FIXErrCode.
void EXCTifImport(ImageMatrix& Store, int32_t StoreNumber, const std::string& SourceFile, int16_t StoreMode,
                  const std::string& TargetFile, int16_t Normalising) {
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    FIXErrNumber = 0;
    FIXErrDescription.clear();
    HPClearFault();
    // StoreMode 0 means writing row by row into a target file rather than filling the store.
    const bool blocked = StoreMode == 0, normalising = Normalising != 0;
    const std::string title = blocked ? "Tiff-Import, geblockt" : "Tiff-Import";

    std::string protocol;
    EXCTifReadHeader(SourceFile, protocol, 0);
    uint8_t code = FIXErrCode;
    // A file that could not be opened or read says nothing about TIFF: its
    // file fault stands, as in the other imports, and no box names a format.
    if (code == 86 && excraster::isFileFault(FIXErrNumber)) return;
    // A missing or unusable world file is only a warning: it goes to the status line and the
    // import carries on.
    if (code == 85) {
      tifImportStatus("Tiff-Import: Warnung - kein auswertbares Worldfile vorgefunden.");
      code = 0;
    }
    FIXErrCode = 0;
    // Only the reader's own fatal codes survive. The checks below then re-derive codes from the
    // tag state, and the last one that applies wins, so a tiled image reports 145 even if its bit
    // depth is also refused.
    const bool readerFailed = code == 60 || code == 61 || code == 86 || code == 146;
    if (!readerFailed) code = 0;
    if (static_cast<uint16_t>(TIFIdent) == 0x4D4D) code = 61;
    else if (static_cast<uint16_t>(TIFIdent) != 0x4949) code = 60;
    if (TIFCompression != 1) code = 62;
    const int bits = TIFBitsPerSample;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 32) code = 63;
    if ((bits == 1 || bits == 4) && TIFSamplesPerPixel != 1) code = 64;
    if (TIFTiled != 0) code = 145;

    // Layout.
    const int S = TIFSamplesPerPixel, C = TIFChannels, P = TIFPhotometric;
    // An absent PlanarConfiguration, read as 0, counts as interleaved.
    const int PL = TIFPlanarConfig == 0 ? 1 : TIFPlanarConfig;
    const bool palette = TIFPaletteUsed == -1;
    Layout layout = Layout::None;
    int bands = 0;
    std::string modeText, model;
    // The branches are tried in order and the first match decides. Three channels with Photometric
    // 8 fall through RGB and Mean to Lab, which is refused below. Any other three-channel,
    // non-palette, interleaved image is averaged into one band.
    if (S == 1 && !palette) layout = Layout::Mono, bands = 1, modeText = "/monochrom", model = "MONO";
    else if (PL != 2 && C == 3 && !palette && P == 2) layout = Layout::Rgb, bands = 3, modeText = "/RGB/planar/pil", model = "RGB";
    else if (PL != 2 && C == 3 && !palette && P != 8) layout = Layout::Mean, bands = 1, modeText = "/dreikanalmittelnd/planar/pil", model = "MONO";
    else if (PL != 2 && C == 3 && !palette) layout = Layout::Lab, modeText = "/Lab/planar/pil";
    else if (PL != 2 && C == 4 && !palette && P == 5) layout = Layout::Cmyk, bands = 4, modeText = "/CMYK/planar/pil", model = "CMYK";
    else if (C == 3 && palette) layout = Layout::Palette, bands = 3, modeText = "/RGB/palettiert", model = "RGB";
    else if (C > 1 && PL == 2) {
      layout = Layout::Planar;
      if (P == 2) bands = 3, modeText = "/RGB/planar/bsq", model = "RGB";
      else if (P == 5) bands = 4, modeText = "/CMYK/planar/bsq", model = "CMYK";
      else bands = 1, modeText = "/monochrom/planar/bsq", model = "MONO";
    }
    if (code == 0 && layout == Layout::None) code = 65;  // no layout (two samples per pixel, say)
    // Samples beyond what a planar layout reads need planes of their own.
    if (code == 0 && layout == Layout::Planar && S < bands) code = 65;

    // Every refusal writes Tifproto.txt and shows the code with its text in a box. Outside test
    // generation it then raises fault 8000 + code, so code 62 becomes 8062.
    if (code != 0) {
      try {
        tifImportWriteProtocolFile(protocol);
      } catch (...) {
        // The protocol file is a help; the import's own code stays.
      }
      std::string text;
      FIXDescErrorText(code, text);
      platform::MsgBox("Fehlercode: " + std::to_string(code) + " - " + text + ". \r\n\r\n" +
                           "Ausführliche Analyse steht in der Datei Tifproto.txt",
                       platform::kMbOK, "Tiff-Importfehler");
      if (GLBTestGeneration == 0) platform::raiseFault(8000 + code, text);
      FIXErrCode = code;
      return;
    }
    // A Lab image is only announced. The import ends with code 0 and nothing is touched.
    if (layout == Layout::Lab) {
      platform::MsgBox("Fehlermeldung tief aus den Quorel-Tiff-Importroutinen: Lab-Bild erkannt, was aber nicht "
                       "unterstützt wird",
                       platform::kMbOK);
      FIXErrCode = 0;
      return;
    }

    // Signed integer samples keep their sign in a signed storage type.
    if (TIFSampleFormatCode == "integ" && bits == 16) TIFHeader.ImgDTyp = "SHORT";
    if (TIFSampleFormatCode == "integ" && bits == 32) TIFHeader.ImgDTyp = "INTEGER";
    // Normalising sends the rescale's target range to 0..255 in bytes. The black level is 255 and
    // the white level 0, so the print norm holds. For a 16-bit intensity image the reader sets
    // Lower1 = 65535 and Upper1 = 0; the rescale then maps 65535 to 0 and 0 to 255.
    if (normalising) {
      TIFLowerLevel2 = 0;
      TIFUpperLevel2 = 255;
      TIFHeader.ImgDTyp = "BYTE";
      TIFHeader.RadBLev = 255 * int64_t{FIXDIV};
      TIFHeader.RadWLev = 0;
    }
    const int64_t W = TIFHeader.ImgXXXX.lo, H = TIFHeader.ImgYYYY.lo;

    // Everything the import will read must lie in the file, and the sides
    // must be image sides, before a store or file is touched.
    Source src;
    src.fd = ::open(SourceFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (src.fd < 0) fixio::raisePathFault(SourceFile, errno);
    const int64_t length = fixio::fileLength(src.fd);
    const int readSpp = layout == Layout::Planar ? 1 : S;
    RowPlan plan;
    // Bounding the sides and the sample count before rowBytes is computed keeps the product W *
    // spp * bits within int64_t.
    const bool sides = W >= 1 && W <= FIXMAXCOREX && H >= 1 && H <= FIXMAXCOREY && S >= 1 && S <= 65535;
    // For example, W = 1000 with 3 samples of 8 bits gives 3000 bytes, and W = 10 with 1 bit gives
    // (10 + 7) / 8 = 2 bytes.
    plan.rowBytes = sides ? (W * readSpp * bits + 7) / 8 : 0;
    // A missing RowsPerStrip, or one of H or more, makes the whole plane a single strip.
    plan.rowsPerStrip = TIFRowsPerStrip >= 1 && TIFRowsPerStrip < H ? TIFRowsPerStrip : std::max<int64_t>(H, 1);
    plan.stripsPerPlane = (H + plan.rowsPerStrip - 1) / std::max<int64_t>(plan.rowsPerStrip, 1);
    const int64_t planes = layout == Layout::Planar ? bands : 1;
    // Each strip is checked through the same offset() that readRow uses, so every read below stays
    // within the file. Comparing with length - at avoids overflow in at + rows * rowBytes.
    bool fits = sides && TIFImageCount >= 1 && !TIFStripOffsets.empty() && plan.rowBytes <= length;
    for (int64_t p = 0; fits && p < planes; ++p)
      for (int64_t r = 0; fits && r < H; r += plan.rowsPerStrip) {
        const int64_t rows = std::min(plan.rowsPerStrip, H - r);
        const int64_t at = plan.offset(p, r);
        fits = at >= 0 && at <= length && rows * plan.rowBytes <= length - at;
      }
    if (!fits) {
      // Code 52 ends the import with no box and before any store or file exists.
      FIXErrCode = 52;
      return;
    }

    std::string mode = std::to_string(bits) + "-Bit";
    if (TIFSampleFormatCode == "uinte") mode += "-unsigned";
    else if (TIFSampleFormatCode == "integ") mode += "-integer";
    else if (TIFSampleFormatCode == "float") mode += "-float";
    mode += normalising ? "/normierend" : "/nativ";
    mode += modeText;

    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<double>(H + 16) / 20.0);

    // Target: written beside an old file of its name, which it replaces only
    // when complete; an abort or a failure removes it.
    int16_t lun = 0;
    // The mounted file header may hold more bands than the layout decodes, and the row block must
    // then carry all of them.
    int fileBands = bands;
    std::optional<FixTargetFile> target;
    if (blocked) {
      target.emplace(TargetFile);
      target->init(TIFHeader, &HFS().Text2(), &bar);
      // init and mount report failure through FIXErrCode. The import then ends before any row is
      // read.
      if (FIXErrCode != 0) return;
      target->mount(GTHeader[0], lun);
      if (FIXErrCode != 0) return;
      fileBands = GTHeader[0].ImgNofB.lo;
    } else {
      // The store index is checked before its header, name and pixels are overwritten. An occupied
      // store is flagged with -1.
      if (StoreNumber < 0 || StoreNumber >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
      FIXHeader& sh = RMHeader[static_cast<size_t>(StoreNumber)];
      sh = TIFHeader;
      sh.ImgNofB.lo = bands;
      sh.RadMode = model;
      RMOccupied[static_cast<size_t>(StoreNumber)] = -1;
      RMFileName[static_cast<size_t>(StoreNumber)] = "<Aus " + SourceFile + " Tiff-importiert >";
      Store.redimImage(W, H, bands, 0.0f);
    }
    // Discards the unfinished target, so an old file of the same name stays as it was.
    auto closeTarget = [&] {
      if (target) target->discard();  // the error byte stays
      lun = 0;
    };

    const float l1 = TIFLowerLevel1, u1 = TIFUpperLevel1, l2 = TIFLowerLevel2, u2 = TIFUpperLevel2;
    std::vector<uint8_t> raw(static_cast<size_t>(plan.rowBytes));
    FixLine& rb = GTRowBlock[0];
    const std::string progressTitle = title + " (" + mode + ")";
    auto readRow = [&](int64_t plane, int64_t fileRow) {
      fixio::readAt(src.fd, raw.data(), raw.size(), plan.offset(plane, fileRow));
    };
    // Copies count bands of one row into the store; y and the bands are numbered from 1.
    auto storeRow = [&](const FixLine& block, int64_t y, int firstBand, int count, int blockBand) {
      for (int b = 0; b < count; ++b) {
        const float* from = block.band(blockBand + b);
        float* to = Store.row(y, firstBand + b);
        std::memcpy(to, from, static_cast<size_t>(block.nx()) * sizeof(float));
      }
    };
    bool aborted = false, failed = false;

    if (layout != Layout::Planar) {
      // The block gets enough channels for what decode writes, for the file's bands, and at least
      // one.
      const int channels = std::max({palette ? 3 : (S == 1 ? 1 : S), blocked ? fileBands : 1, 1});
      // y counts down from H while file rows count up from 0. The file's top row therefore becomes
      // row H; with H = 100, file row 0 is stored as row 100.
      for (int64_t y = H; y >= 1 && !aborted && !failed; --y) {
        readRow(0, H - y);
        tifImportDecodeRow(raw.data(), static_cast<int32_t>(W), S, palette, rb, channels);
        EXCTifRescale(rb, l1, u1, l2, u2);
        // The three channels are averaged into channel 1, the only band a Mean layout stores.
        if (layout == Layout::Mean) {
          float* c1 = rb.band(1) + 16;
          const float *c2 = rb.band(2) + 16, *c3 = rb.band(3) + 16;
          for (int64_t x = 0; x < W; ++x) c1[x] = (c1[x] + c2[x] + c3[x]) / 3.0f;
        }
        if (blocked) {
          FIXLinPut(GTHeader[0], rb, lun, static_cast<int32_t>(y), 0);
          if ((failed = FIXErrCode != 0)) break;
        } else {
          storeRow(rb, y, 1, bands, 1);
        }
        // Progress runs 1..H, and any nonzero answer stops the loop at the end of the row.
        aborted = DIPBasProgress(static_cast<int32_t>(H + 1 - y), progressTitle) != 0;
      }
    } else {
      // Describes the band block that collects all planes for one row.
      GTHeader[1] = TIFHeader;
      GTHeader[1].ImgNofB.lo = bands;
      GTHeader[1].RadMode = model;
      FixLine& band = GTRowBlock[1];
      // Each plane's row is put into its own band b before FIXLinPut is called with that band's
      // number. Bands are therefore written plane after plane, not row after row.
      band.redimRow(W, std::max(bands, fileBands));
      for (int b = 1; b <= bands && !aborted && !failed; ++b)
        for (int64_t y = H; y >= 1 && !aborted && !failed; --y) {
          readRow(b - 1, H - y);
          tifImportDecodeRow(raw.data(), static_cast<int32_t>(W), 1, false, rb, 1);
          EXCTifRescale(rb, l1, u1, l2, u2);
          std::memcpy(band.band(b), rb.band(1), static_cast<size_t>(rb.nx()) * sizeof(float));
          if (blocked) {
            FIXLinPut(GTHeader[0], band, lun, static_cast<int32_t>(y), static_cast<uint8_t>(b));
            if ((failed = FIXErrCode != 0)) break;
          } else {
            storeRow(band, y, b, 1, b);
          }
          aborted = DIPBasProgress(static_cast<int32_t>(H + 1 - y), progressTitle) != 0;
        }
      // Both row blocks shrink to 1 by 1 once the pixels are through, on every path past the
      // loops.
      band.redim(1, 1, 1, 1);
    }
    rb.redim(1, 1, 1, 1);
    // A row that could not be written ends the import with the library's code.
    if (aborted || failed) {
      closeTarget();
      return;
    }
    if (blocked) {
      // The file's white and black levels come from the target range: 0..255 when normalising,
      // otherwise the levels the reader derived.
      GTHeader[0].RadWLev = tifImportFixedPoint(TIFLowerLevel2);
      GTHeader[0].RadBLev = tifImportFixedPoint(TIFUpperLevel2);
      // The unit number is dropped before commit, which replaces the old file only now.
      lun = 0;
      target->commit(GTHeader[0]);
      if (FIXErrCode != 0) return;
    } else {
      RMFileName[static_cast<size_t>(StoreNumber)] = "<Aus " + SourceFile + " " + mode + " TIF-importiert>";
    }
    bar.setValue(bar.max());
    tifImportStatus(title + " (" + mode + "): Fertig.");
  });
}

void EXCTifImportDialog(ImageMatrix& Store, int32_t StoreNumber, int16_t StoreMode, int16_t Normalising) {
  FIXErrCode = 0;
  const std::string title = StoreMode == 0 ? "Tiff-Import, geblockt" : "Tiff-Import";
  const std::string source = SUBDatOpenDialog(
      Normalising != 0 ? "Quellbild für Tiff-Import (normierend)" : "Quellbild für Tiff-Import (nativ)",
      "Tiffbilddateien|*.tif");
  if (FIXErrCode != 0) {
    // Code 91 marks a cancelled dialog and leaves a note in the text line. Any other code ends
    // silently.
    if (FIXErrCode == 91) HFS().Text2().setText(title + " abgebrochen");
    return;
  }
  std::string target;
  if (StoreMode == 0) {
    target = SUBDatSaveDialog("Zielbild für geblockten Tiff-Import", "Fixbilder|*.fix");
    if (FIXErrCode != 0) {
      if (FIXErrCode == 91) HFS().Text2().setText(title + " abgebrochen");
      return;
    }
  }
  EXCTifImport(Store, StoreNumber, source, StoreMode, target, Normalising);
}
