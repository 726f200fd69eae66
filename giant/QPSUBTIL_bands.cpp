// Giant images: band separation and combination, byte slicing and synthesis.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "giant/QPSUBTIL.h"
#include "giant/QPSUBTIL_frame.h"

using namespace giant;

namespace {

// The end of a command: buffers shrunk by the caller's guard, bar back, line 1 empty.
void finish(const std::string& title) {
  HFS().ProgressBar1().setValue(0);
  line1("");
  status(title + ": Fertig.");
}

// Columns 1..min(X, source width) of band `from` of `in` into band `to` of
// `out`, the rest of 1..X the clear value; a band the source lacks is empty.
void copyBand(const FixLine& in, const FIXHeader& inHdr, int32_t from, FixLine& out, int32_t to, int32_t X) {
  float* t = out.band(to) + 16;
  const int64_t w = from <= inHdr.ImgNofB.lo ? std::min<int64_t>(X, inHdr.ImgXXXX.lo) : 0;
  if (w > 0) std::memcpy(t, in.band(from) + 16, static_cast<size_t>(w) * sizeof(float));
  std::fill(t + w, t + X, FIXClearValue);
}

}  // namespace

// The 16.16 fixed-point code of a value, modulo 2^32: floor of v * 65536
// clamped to the signed 32-bit range. Computed in integers so that the
// smallest negative values keep their code (adding 2^32 in double would round
// them up to 0).
static inline uint32_t sliceCode(float v) {
  // Example: v = 1.5 gives code 98304 (0x00018000). v = -1/65536 gives -1, whose code is
  // 0xFFFFFFFF.
  double r = static_cast<double>(v) * 65536.0;
  // NaN is the only value unequal to itself; it gets code 0.
  if (!(r == r)) return 0;
  if (r > 2147483647.0) r = 2147483647.0;
  if (r < -2147483648.0) r = -2147483648.0;
  return static_cast<uint32_t>(static_cast<int64_t>(std::floor(r)));
}

void SUBTilBandSeparate(const std::string& Source) {
  FIXErrCode = 0;
  const std::string title = "Riesenbild bandseparieren";
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1});
    int16_t src = 0;
    FIXFilMount(GTHeader[0], src, Source);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const int32_t X = GTHeader[0].ImgXXXX.lo, Y = GTHeader[0].ImgYYYY.lo;
    // At most 32 bands are separated; any further source bands are not written.
    const int32_t nb = std::min(GTHeader[0].ImgNofB.lo, 32);
    // One one-band header serves every band file. Each file is a registered target named "_#" +
    // four digits, e.g. "img_#0003.fix".
    GTHeader[1] = GTHeader[0];
    GTHeader[1].ImgNofB.lo = 1;
    std::string base, ext;
    SUBTilSplitName(Source, base, ext);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<float>(Y) / 20.0f);
    FIXClearValue = -9999.0f;
    std::vector<int16_t> lun(static_cast<size_t>(nb) + 1, 0);
    for (int32_t b = 1; b <= nb; ++b) {
      const std::string name = SUBTilDerivedName(base, "_#" + digits(b, 4), ext);
      FixTargetFile& band = files.target(name);
      band.init(GTHeader[1], &HFS().Text2(), &bar);
      if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Initialisieren von Einzelbanddatei " + name);
      int16_t l = 0;
      band.mount(GTHeader[1], l);
      if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten von Einzelbanddatei " + name);
      lun[static_cast<size_t>(b)] = l;
    }
    FixLine& in = GTRowBlock[0];
    FixLine& out = GTRowBlock[1];
    out.redimRow(X, 1, FIXClearValue);
    for (int32_t y = 1; y <= Y; ++y) {
      // One read serves every band: the same pixels as a read per band.
      FIXLinGet(GTHeader[0], in, src, y);
      if (FIXErrCode != 0) return libraryFailure("");
      for (int32_t b = 1; b <= nb; ++b) {
        std::memcpy(out.band(1) + 16, in.band(b) + 16, static_cast<size_t>(X) * sizeof(float));
        FIXLinPut(GTHeader[1], out, lun[static_cast<size_t>(b)], y);
        if (FIXErrCode != 0) return libraryFailure("");
      }
      if (DIPBasProgress(y, title) != 0) return abortClose(files);
    }
    for (int32_t b = 1; b <= nb; ++b) {
      // Each band file is dismounted with its own copy of the shared header, so nothing done to it
      // there reaches GTHeader[1], which the later band files still use.
      FIXHeader h = GTHeader[1];
      files.dismount(h, lun[static_cast<size_t>(b)]);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    files.dismount(GTHeader[0], src);
    if (FIXErrCode != 0) return libraryFailure("");
    finish(title);
  });
}

void SUBTilBandCombine(const std::string& LastBandFile) {
  FIXErrCode = 0;
  const std::string title = "Riesenbild bandkombinieren";
  HPTrapInRunGeneration([&] {
    std::string base, suffix, ext;
    if (!SUBTilSplitPartName(LastBandFile, base, suffix, ext)) {
      FIXErrCode = 72;
      status(title + ": Kein »_« im Kacheldateinamen gefunden");
      return;
    }
    // "img_#0003.fix" means bands 1..3 are combined into "img_combi.fix". The count comes from
    // characters 1..4 of the suffix.
    const int32_t C = suffix.size() >= 5 ? SUBTilLeadingNumber(std::string_view(suffix).substr(1, 4)) : 0;
    if (C < 1 || C > 32) {
      FIXErrCode = 72;
      status(title + ": Bandnummer bbbb im Dateinamen-Suffix »_#bbbb« zu groß oder klein: " + digits(C, 4));
      return;
    }
    // This runs after the count check, so a suffix without "#" but with a bad count reports the
    // count first.
    if (suffix[0] != '#') {
      FIXErrCode = 72;
      status(title + ": Parameterfehler. Doppelkreuz im Dateinamen-Suffix »_#bbbb« (bbbb=Band) fehlt.");
      return;
    }
    OpenFiles files;
    RowBuffers buffers({0, 1});
    // Each band file is read with its own header.
    std::vector<FIXHeader> hdr(static_cast<size_t>(C) + 1);
    std::vector<int16_t> lun(static_cast<size_t>(C) + 1, 0);
    for (int32_t b = 1; b <= C; ++b) {
      int16_t l = 0;
      // Every band is mounted through GTHeader[0] and copied into hdr. After the loop, GTHeader[0]
      // holds the last band's header, which becomes the target's template with C bands.
      FIXFilMount(GTHeader[0], l, base + "_#" + digits(b, 4) + ext);
      if (FIXErrCode != 0) {
        // The library's code stays: a missing band is no success.
        status(title + ": Fehler beim Mounten der Quelldateien");
        return;
      }
      hdr[static_cast<size_t>(b)] = GTHeader[0];
      lun[static_cast<size_t>(b)] = l;
      files.add(l);
    }
    FIXHeader& th = GTHeader[1];
    th = GTHeader[0];
    th.ImgNofB.lo = C;
    const std::string target = base + "_combi" + ext;
    platform::ProgressSink& bar = HFS().ProgressBar1();
    FixTargetFile& combined = files.target(target);
    combined.init(th, &HFS().Text2(), &bar);
    // Target failures here only write a status and keep the library's code; libraryFailure is not
    // called.
    if (FIXErrCode != 0) {
      status(title + ": Zielbild nicht initialisierbar.");
      return;
    }
    int16_t tl = 0;
    combined.mount(th, tl);
    if (FIXErrCode != 0) {
      status(title + ": Zielbild nicht mountbar.");
      return;
    }
    const int32_t X = th.ImgXXXX.lo, Y = th.ImgYYYY.lo;
    bar.setMax(static_cast<float>(Y) / 20.0f);
    FixLine& in = GTRowBlock[0];
    FixLine& out = GTRowBlock[1];
    out.redimRow(X, C, FIXClearValue);
    for (int32_t y = 1; y <= Y; ++y) {
      for (int32_t b = 1; b <= C; ++b) {
        const FIXHeader& h = hdr[static_cast<size_t>(b)];
        FIXLinGet(hdr[static_cast<size_t>(b)], in, lun[static_cast<size_t>(b)], y);
        if (FIXErrCode == 56) {  // a shorter band file: empty rows
          FIXErrCode = 0;
          std::fill(out.band(b) + 16, out.band(b) + 16 + X, FIXClearValue);
          continue;
        }
        if (FIXErrCode != 0) return libraryFailure("");
        // Band 1 of the file goes into band b of the target, and columns beyond the file's width
        // are cleared.
        copyBand(in, h, 1, out, b, X);
      }
      FIXLinPut(th, out, tl, y);
      if (FIXErrCode != 0) return libraryFailure("");
      if (DIPBasProgress(y, title) != 0) {
        status(title + ": abgebrochen");
        return abortClose(files);
      }
    }
    // Sources are closed, not dismounted, before the target is committed. close keeps the error
    // byte, so only the target's dismount decides the result.
    for (int32_t b = 1; b <= C; ++b) files.close(lun[static_cast<size_t>(b)]);
    files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    finish(title);
  });
}

void SUBTilByteSlice(const std::string& Source) {
  FIXErrCode = 0;
  const std::string title = "Riesenbild bytefraktionieren";
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1, 2, 3, 4});
    int16_t src = 0;
    FIXFilMount(GTHeader[0], src, Source);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const int32_t X = GTHeader[0].ImgXXXX.lo, Y = GTHeader[0].ImgYYYY.lo, B = GTHeader[0].ImgNofB.lo;
    GTHeader[1] = GTHeader[0];
    // Four BYTE headers share the source's size and bands. They go to files "_£0001".."_£0004",
    // one per byte of the code.
    GTHeader[1].ImgDTyp = "BYTE";
    for (int n = 2; n <= 4; ++n) GTHeader[static_cast<size_t>(n)] = GTHeader[1];
    std::string base, ext;
    SUBTilSplitName(Source, base, ext);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<float>(Y) / 20.0f);
    FIXClearValue = -9999.0f;
    int16_t lun[5] = {0, 0, 0, 0, 0};
    for (int n = 1; n <= 4; ++n) {
      const std::string name = SUBTilDerivedName(base, "_£" + digits(n, 4), ext);
      FixTargetFile& slice = files.target(name);
      slice.init(GTHeader[static_cast<size_t>(n)], &HFS().Text2(), &bar);
      if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Initialisieren von Einzelbytescheibe " + name);
      slice.mount(GTHeader[static_cast<size_t>(n)], lun[n]);
      if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten von Einzelbytescheibe " + name);
    }
    FixLine& in = GTRowBlock[0];
    // Row buffers 1..4 hold the four slices with every band and X columns.
    for (int n = 1; n <= 4; ++n) GTRowBlock[static_cast<size_t>(n)].redimRow(X, B, 0.0f);
    for (int32_t y = 1; y <= Y; ++y) {
      FIXLinGet(GTHeader[0], in, src, y);
      if (FIXErrCode != 0) return libraryFailure("");
      for (int32_t b = 1; b <= B; ++b) {
        const float* v = in.band(b) + 16;
        float* s1 = GTRowBlock[1].band(b) + 16;
        float* s2 = GTRowBlock[2].band(b) + 16;
        float* s3 = GTRowBlock[3].band(b) + 16;
        float* s4 = GTRowBlock[4].band(b) + 16;
        for (int32_t x = 0; x < X; ++x) {
          // The low byte goes to slice 1. 1.5 gives code 0x00018000, so the slices get 0, 128, 1
          // and 0.
          const uint32_t s = sliceCode(v[x]);
          s1[x] = static_cast<float>(s & 0xFFu);
          s2[x] = static_cast<float>((s >> 8) & 0xFFu);
          s3[x] = static_cast<float>((s >> 16) & 0xFFu);
          s4[x] = static_cast<float>(s >> 24);
        }
      }
      for (int n = 1; n <= 4; ++n) {
        FIXLinPut(GTHeader[static_cast<size_t>(n)], GTRowBlock[static_cast<size_t>(n)], lun[n], y);
        if (FIXErrCode != 0) return libraryFailure("");
      }
      // The task title as the program has always shown it.
      if (DIPBasProgress(y, "Riesenbild bytefraktionieren") != 0) return abortClose(files);
    }
    for (int n = 1; n <= 4; ++n) {
      files.dismount(GTHeader[static_cast<size_t>(n)], lun[n]);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    files.dismount(GTHeader[0], src);
    if (FIXErrCode != 0) return libraryFailure("");
    finish(title);
  });
}

void SUBTilByteSynth(const std::string& SliceFile) {
  FIXErrCode = 0;
  const std::string title = "Riesenbild bytesynthetisieren";
  HPTrapInRunGeneration([&] {
    std::string base, suffix, ext;
    if (!SUBTilSplitPartName(SliceFile, base, suffix, ext)) {
      FIXErrCode = 72;
      status(title + ": Kein »_« im Kacheldateinamen gefunden");
      return;
    }
    // The suffix must begin with "£", which is two bytes in UTF-8; rfind at position 0 tests for
    // the prefix.
    if (suffix.rfind("£", 0) != 0) {
      FIXErrCode = 72;
      status(title + ": Parameterfehler. Pfund-Zeichen im Dateinamen-Suffix »_£bbbb« (bbbb=Bytescheibe) fehlt.");
      return;
    }
    OpenFiles files;
    RowBuffers buffers({0, 1, 2, 3, 4});
    int16_t lun[5] = {0, 0, 0, 0, 0};
    for (int n = 1; n <= 4; ++n) {
      // Slice n is mounted into header slot n, so slot 1 describes slice 1 for the target template
      // below.
      FIXFilMount(GTHeader[static_cast<size_t>(n)], lun[n], base + "_£" + digits(n, 4) + ext);
      if (FIXErrCode != 0) {
        status(title + ": Fehler beim Mounten der Quelldateien");
        return;
      }
      files.add(lun[n]);
    }
    FIXHeader& th = GTHeader[0];
    th = GTHeader[1];
    // The target takes slice 1's header with the type changed, so slice 1 alone fixes X, Y and B.
    th.ImgDTyp = "FIXPOINT";
    const std::string target = base + "_synth" + ext;
    platform::ProgressSink& bar = HFS().ProgressBar1();
    FixTargetFile& synth = files.target(target);
    synth.init(th, &HFS().Text2(), &bar);
    if (FIXErrCode != 0) {
      status(title + ": Zielbild nicht initialisierbar.");
      return;
    }
    int16_t tl = 0;
    synth.mount(th, tl);
    if (FIXErrCode != 0) {
      status(title + ": Zielbild nicht mountbar.");
      return;
    }
    const int32_t X = th.ImgXXXX.lo, Y = th.ImgYYYY.lo, B = th.ImgNofB.lo;
    bar.setMax(static_cast<float>(Y) / 20.0f);
    FixLine& out = GTRowBlock[0];
    out.redimRow(X, B, 0.0f);
    // Slices of another size than slice 1 are read into a row of slice 1's shape.
    FixLine sl[5];
    for (int n = 1; n <= 4; ++n) sl[n].redimRow(X, B, 0.0f);
    for (int32_t y = 1; y <= Y; ++y) {
      for (int n = 1; n <= 4; ++n) {
        const FIXHeader& h = GTHeader[static_cast<size_t>(n)];
        FixLine& raw = GTRowBlock[static_cast<size_t>(n)];
        FIXLinGet(GTHeader[static_cast<size_t>(n)], raw, lun[n], y);
        // Code 56 means a shorter slice; it adds zeros to this row.
        if (FIXErrCode == 56) {
          FIXErrCode = 0;
          for (int32_t b = 1; b <= B; ++b) std::fill(sl[n].band(b) + 16, sl[n].band(b) + 16 + X, 0.0f);
          continue;
        }
        if (FIXErrCode != 0) return libraryFailure("");
        for (int32_t b = 1; b <= B; ++b) {
          float* t = sl[n].band(b) + 16;
          // A narrower slice, or one with fewer bands, leaves zeros in the missing columns or
          // bands.
          const int64_t w = b <= h.ImgNofB.lo ? std::min<int64_t>(X, h.ImgXXXX.lo) : 0;
          if (w > 0) std::memcpy(t, raw.band(b) + 16, static_cast<size_t>(w) * sizeof(float));
          std::fill(t + w, t + X, 0.0f);
        }
      }
      for (int32_t b = 1; b <= B; ++b) {
        const float* s1 = sl[1].band(b) + 16;
        const float* s2 = sl[2].band(b) + 16;
        const float* s3 = sl[3].band(b) + 16;
        const float* s4 = sl[4].band(b) + 16;
        float* t = out.band(b) + 16;
        for (int32_t x = 0; x < X; ++x) {
          // The four bytes rebuild the 32-bit code. Slices 0, 128, 1 and 0 give 98304, and 98304 /
          // 65536 = 1.5. Above 2^31 - 1 the value wraps negative, so four 255s give -1, i.e.
          // -1/65536.
          double f = ((static_cast<double>(s4[x]) * 256 + s3[x]) * 256 + s2[x]) * 256 + s1[x];
          if (f > 2147483647.0) f -= 4294967296.0;
          t[x] = static_cast<float>(f / 65536.0);
        }
      }
      FIXLinPut(th, out, tl, y);
      if (FIXErrCode != 0) return libraryFailure("");
      if (DIPBasProgress(y, title) != 0) {
        status(title + ": abgebrochen");
        return abortClose(files);
      }
    }
    // The slices are plain units dismounted by the library. The target is dismounted last, which
    // commits it.
    for (int n = 1; n <= 4; ++n) {
      files.dismount(GTHeader[static_cast<size_t>(n)], lun[n]);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    finish(title);
  });
}
