// Giant images: vertical sectors of a world image whose east and west edges
// meet, each centred on the map's middle, and joining them back.
#include <sys/resource.h>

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
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"
#include "platform/text.h"

using namespace giant;

namespace {

// A full turn is 360000000 rotation units, so Rotation / kSecFullTurn is the fraction of the width
// by which the image is turned.
constexpr int64_t kSecFullTurn = 360000000;
constexpr int32_t kSecMaxOverlap = 1200;

// Ties go to the even neighbour.
int64_t secNearest(double v) { return static_cast<int64_t>(platform::roundHalfEven(v)); }

}  // namespace

// Raises the soft limit on open files to 400, capped by the hard limit. Nothing changes if the
// limit cannot be read or is already at least 400. The result of setrlimit is not checked.
void SUBTilRaiseFileLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur >= 400) return;
  const rlim_t want = r.rlim_max == RLIM_INFINITY ? 400 : std::min<rlim_t>(400, r.rlim_max);
  if (want <= r.rlim_cur) return;
  r.rlim_cur = want;
  setrlimit(RLIMIT_NOFILE, &r);
}

// Gives sector g of n the columns first..last of a width-X image. For example, X = 1000 and n = 3
// give 1..333, 334..667 and 668..1000. Neighbours meet without gap or overlap, since the same
// rounded expression ends one sector and starts the next. The small addend moves exact halves up:
// X = 5 and n = 2 give 1..3 and 4..5, not 1..2.
void SUBTilSectorCore(int32_t X, int32_t n, int32_t g, int32_t& first, int32_t& last) {
  const double w = static_cast<double>(X) / n;
  first = static_cast<int32_t>(secNearest(w * (g - 1) + 0.00000001) + 1);
  last = static_cast<int32_t>(secNearest(w * g + 0.00000001));
}

// ---- sectoring ----------------------------------------------------------------------------

void SUBTilSector(const std::string& Source, int32_t n, int32_t& Overlap, int32_t& Rotation) {
  FIXErrCode = 0;
  const std::string boxTitle = "Riesenbilder sektorieren: Parameterfehler";
  if (n < 1 || n > 360) {
    platform::MsgBox("Weniger als 1 oder mehr als 360 Sektoren.", platform::kMbOK, boxTitle);
    FIXErrCode = 71;
    return;
  }
  if (Overlap > kSecMaxOverlap) {
    platform::MsgBox("Überlappungspixelanzahl (" + std::to_string(Overlap) +
                         ") größer als maximale Überlappungspuffergröße (" + std::to_string(kSecMaxOverlap) + ")",
                     platform::kMbOK, boxTitle);
    FIXErrCode = 13;
    return;
  }
  // Negative Overlap is raised to 0 only after the upper check. Both this value and the clamped
  // Rotation are written back.
  Overlap = std::max(Overlap, 0);
  Rotation = std::clamp(Rotation, 0, 359999999);
  const int32_t ov = Overlap;
  const std::string prefix = "Riesenbild sektorieren";
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1, 2});
    int16_t src = 0;
    FIXFilMount(GTHeader[0], src, Source);
    if (FIXErrCode != 0) return libraryFailure(prefix + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const FIXHeader& sh = GTHeader[0];
    const int32_t X = sh.ImgXXXX.lo, Y = sh.ImgYYYY.lo, B = sh.ImgNofB.lo;
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(sh, PX, PY);
    FIXRaiseTrappedFault();
    // s is the turn in columns. For example, X = 3600 and Rotation = 90000000 give 900.
    const int64_t s = secNearest(static_cast<double>(X) * Rotation / static_cast<double>(kSecFullTurn));
    if (X < ov) {
      platform::MsgBox("Bild zu schmal. Bild muss wenigstens so breit sein, wie es Überlappungspixel (" +
                           std::to_string(ov) + ") gibt.",
                       platform::kMbOK, "Fehler beim Sektorieren von Riesenbildern");
      files.dismount(GTHeader[0], src);
      FIXErrCode = 15;
      return;
    }
    std::vector<int32_t> A(static_cast<size_t>(n) + 1), W(static_cast<size_t>(n) + 1);
    for (int32_t g = 1; g <= n; ++g) {
      int32_t a = 0, b = 0;
      SUBTilSectorCore(X, n, g, a, b);
      A[static_cast<size_t>(g)] = a;
      // Each sector holds its core plus ov columns on each side. With X = 1000, n = 3 and ov = 10,
      // sector 1 is 333 + 20 = 353 wide.
      W[static_cast<size_t>(g)] = b - a + 1 + 2 * ov;
    }
    std::string base, ext;
    SUBTilSplitName(Source, base, ext);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<double>(Y) / 20.0);
    // Every sector is centred on M, the middle of the source's x extent, whatever its own width.
    const double M = (fixCur(sh.GeoSWPX) + fixCur(sh.GeoNEPX)) / 2.0;
    std::vector<int16_t> lun(static_cast<size_t>(n) + 1, 0);
    for (int32_t g = 1; g <= n; ++g) {
      FIXHeader& h = GTHeader[static_cast<size_t>(g)];
      h = sh;
      const int32_t w = W[static_cast<size_t>(g)];
      h.ImgXXXX.lo = w;
      h.GeoSWPX = fixToCur(M - (w - 1) / 2.0 * PX);
      h.GeoNEPX = fixToCur(M + (w - 1) / 2.0 * PX);
      // The overlap and rotation stored here are what SUBTilDesector reads back when its arguments
      // are -1.
      h.AuxPar1.lo = ov;
      h.AuxPar2.lo = Rotation;
      FIXErrCode = 0;
      const std::string name = SUBTilDerivedName(base, "_$" + digits(g, 4), ext);
      // All n sector files are created and mounted before any row is read, so all of them stay
      // open together with the source.
      FixTargetFile& sector = files.target(name);
      sector.init(h, &HFS().Text2(), &bar);
      if (FIXErrCode != 0)
        return libraryFailure(prefix + ": Fehler beim Initialisieren von Sektorendatei " + name);
      int16_t l = 0;
      sector.mount(h, l);
      if (FIXErrCode != 0) return libraryFailure(prefix + ": Fehler beim Mounten von Sektorendatei " + name);
      lun[static_cast<size_t>(g)] = l;
    }
    FixLine& in = GTRowBlock[0];
    FixLine& ext_row = GTRowBlock[1];
    FixLine& out = GTRowBlock[2];
    // The extended row E(1 .. X + 2ov) of the turned row; E(k) at index k - 1.
    ext_row.redim(1, static_cast<int64_t>(X) + 2 * ov, 1, B);
    // The output block is sized for the widest sector, and narrower sectors use its leading part.
    out.redimRow(*std::max_element(W.begin() + 1, W.end()), B);
    // Rounding can make s equal X (Rotation 359999999 with X = 1000 gives s = 1000). The modulo
    // turns this into a turn of 0.
    const int64_t sh0 = s % X;
    for (int32_t k = 1; k <= Y; ++k) {
      FIXLinGet(GTHeader[0], in, src, k);
      if (FIXErrCode != 0) return libraryFailure("");
      for (int32_t b = 1; b <= B; ++b) {
        const float* p = in.band(b) + 16;  // p[c - 1] is source column c
        float* e = ext_row.band(b);
        float* r = e + ov;  // r[c - 1] is turned column c: source column ((c - 1 + s) mod X) + 1
        // The turned row is source columns sh0+1..X followed by 1..sh0.
        std::memcpy(r, p + sh0, static_cast<size_t>(X - sh0) * sizeof(float));
        std::memcpy(r + (X - sh0), p, static_cast<size_t>(sh0) * sizeof(float));
        // The last ov turned columns go in front and the first ov go after column X. The east and
        // west edges thus continue into each other.
        std::memcpy(e, r + (X - ov), static_cast<size_t>(ov) * sizeof(float));
        std::memcpy(r + X, r, static_cast<size_t>(ov) * sizeof(float));
      }
      for (int32_t g = 1; g <= n; ++g) {
        const int32_t w = W[static_cast<size_t>(g)];
        const int32_t a = A[static_cast<size_t>(g)];
        for (int32_t b = 1; b <= B; ++b)
          std::memcpy(out.band(b) + 16, ext_row.band(b) + (a - 1), static_cast<size_t>(w) * sizeof(float));
        FIXLinPut(GTHeader[static_cast<size_t>(g)], out, lun[static_cast<size_t>(g)], k);
        if (FIXErrCode != 0) return libraryFailure("");
      }
      if (DIPBasProgress(k, prefix) != 0) return abortClose(files);
      line1("LINE " + std::to_string(k) + "/" + std::to_string(Y) + " SECTORED");
    }
    line1("");
    for (int32_t g = 1; g <= n; ++g) {
      files.dismount(GTHeader[static_cast<size_t>(g)], lun[static_cast<size_t>(g)]);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    files.dismount(GTHeader[0], src);
    if (FIXErrCode != 0) return libraryFailure("");
    bar.setValue(0);
    status(prefix + ": Fertig.");
  });
}

// ---- desectoring ----------------------------------------------------------------------------

void SUBTilDesector(const std::string& LastSector, int32_t Overlap, int32_t Rotation) {
  FIXErrCode = 0;
  const std::string prefix = "Riesenbild desektorieren";
  std::string base, suffix, rest;
  // A name with no part to split is refused with code 72.
  if (!SUBTilSplitPartName(LastSector, base, suffix, rest)) {
    FIXErrCode = 72;
    status(prefix + " Kein »_« im Kacheldateinamen gefunden");
    return;
  }
  // The suffix is handled in UTF-32, so index 0 is one whole character, and characters 1..4 are
  // read as the sector number. For example, "$0012" gives 12.
  const std::u32string su = platform::toU32(suffix);
  const std::string number = su.size() > 1 ? platform::fromU32(su.substr(1, 4)) : std::string();
  const int64_t h = platform::clampToInt64(QRLStrToDbl(number));
  if (h < 1) {
    FIXErrCode = 72;
    status(prefix + ": Letzter Sektor laut Dateinamen-Suffix  »_$ssss« zu klein (<1): " + digits(h, 4));
    return;
  }
  if (h > 360) {
    FIXErrCode = 72;
    status(prefix + ": Letzter Sektor laut Dateinamen-Suffix  »_$ssss« zu groß (>360): " + digits(h, 4));
    return;
  }
  if (su.empty() || su[0] != U'$') {
    FIXErrCode = 72;
    status(prefix + ": Parameterfehler. Dollarzeichen im Dateinamen-Suffix »_$ssss« (ssss=Sektor) fehlt.");
    return;
  }
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1, 2});
    // Sectors 1..h are mounted under the same names that SUBTilSector makes.
    std::vector<int16_t> lun(static_cast<size_t>(h) + 1, 0);
    for (int64_t g = 1; g <= h; ++g) {
      const std::string name = base + "_$" + digits(g, 4) + rest;
      int16_t l = 0;
      FIXFilMount(GTHeader[static_cast<size_t>(g)], l, name);
      if (FIXErrCode != 0) return libraryFailure(prefix + ": Fehler beim Mounten der Quelldateien");
      lun[static_cast<size_t>(g)] = l;
      files.add(l);
    }
    const FIXHeader& last = GTHeader[static_cast<size_t>(h)];
    int64_t ov = Overlap == -1 ? last.AuxPar1.lo : Overlap;
    ov = std::max<int64_t>(ov, 0);
    int64_t rot = Rotation == -1 ? last.AuxPar2.lo : Rotation;
    rot = std::clamp<int64_t>(rot, 0, 359999999);
    if (Rotation == -1) rot = kSecFullTurn - rot;
    const int32_t Y = last.ImgYYYY.lo, B = last.ImgNofB.lo;
    // Every sector must match the last one in rows and bands and hold at
    // least its two overlaps; a set that does not is refused before the target
    // is made.
    int64_t I = 0;
    for (int64_t g = 1; g <= h; ++g) {
      const FIXHeader& sg = GTHeader[static_cast<size_t>(g)];
      if (sg.ImgYYYY.lo != Y || sg.ImgNofB.lo != B || sg.ImgXXXX.lo < 2 * ov) {
        status(prefix + ": Fehler beim Mounten der Quelldateien");
        files.closeAll();
        FIXErrCode = 72;
        return;
      }
      I += sg.ImgXXXX.lo - 2 * ov;
    }
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(last, PX, PY);
    FIXRaiseTrappedFault();
    const int64_t K = I > 0 ? secNearest(static_cast<double>(I) * rot / static_cast<double>(kSecFullTurn)) : 0;
    FIXHeader& th = GTHeader[0];
    th = last;
    th.ImgXXXX.lo = static_cast<int32_t>(std::min<int64_t>(I, 2147483647));
    const double C = platform::roundHalfEven((fixCur(last.GeoSWPX) + fixCur(last.GeoNEPX)) / 2.0);
    th.GeoSWPX = fixToCur(C - static_cast<double>(I - 1) / 2.0 * PX);
    th.GeoNEPX = fixToCur(C + static_cast<double>(I - 1) / 2.0 * PX);
    // The joined image is no longer sectored, so both aux parameters are cleared.
    th.AuxPar1.lo = 0;
    th.AuxPar2.lo = 0;
    const std::string target = base + "_desec" + rest;
    FIXErrCode = 0;
    platform::ProgressSink& bar = HFS().ProgressBar1();
    FixTargetFile& joinedFile = files.target(target);
    joinedFile.init(th, &HFS().Text2(), &bar);
    if (FIXErrCode != 0) {
      const uint8_t code = FIXErrCode;
      // All sectors are dismounted and the init's code is put back before it is reported.
      for (int64_t g = 1; g <= h; ++g) files.dismount(GTHeader[static_cast<size_t>(g)], lun[static_cast<size_t>(g)]);
      FIXErrCode = code;
      return libraryFailure(prefix + ": Fehler beim Initialisieren der Zielbilddatei " + target);
    }
    int16_t tl = 0;
    joinedFile.mount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("Riesenbild sektorieren: Fehler beim Mounten der Zielbilddatei " + target);
    FixLine& in = GTRowBlock[0];
    FixLine& joined = GTRowBlock[1];
    FixLine& out = GTRowBlock[2];
    // The joined block has no margin, so band(b)[0] is joined column 1.
    joined.redim(1, I, 1, B);
    out.redimRow(I, B);
    bar.setMax(static_cast<double>(Y) / 20.0);
    const int64_t k0 = K % I;
    for (int32_t k = 1; k <= Y; ++k) {
      int64_t at = 0;
      for (int64_t g = 1; g <= h; ++g) {
        FIXHeader& sg = GTHeader[static_cast<size_t>(g)];
        FIXLinGet(sg, in, lun[static_cast<size_t>(g)], k);
        if (FIXErrCode != 0) return libraryFailure("");
        // in.band(b) + 16 + ov is sector column ov + 1. The ov columns on each side are dropped,
        // and only the core is appended.
        const int64_t w = sg.ImgXXXX.lo - 2 * ov;
        for (int32_t b = 1; b <= B; ++b)
          std::memcpy(joined.band(b) + at, in.band(b) + 16 + ov, static_cast<size_t>(w) * sizeof(float));
        at += w;
      }
      for (int32_t b = 1; b <= B; ++b) {
        const float* j = joined.band(b);
        float* t = out.band(b) + 16;
        // Output column c takes joined column ((c-1+k0) mod I) + 1. With the inverted rotation, X
        // = 1000 and s = 250 give K = 750. This cancels the sectoring turn and puts every column
        // back in place.
        std::memcpy(t, j + k0, static_cast<size_t>(I - k0) * sizeof(float));
        std::memcpy(t + (I - k0), j, static_cast<size_t>(k0) * sizeof(float));
      }
      FIXLinPut(th, out, tl, k);
      if (FIXErrCode != 0) return libraryFailure("");
      if (DIPBasProgress(k, prefix) != 0) {
        // Every sector is dismounted and the unfinished target is closed, leaving code 90.
        for (int64_t g = 1; g <= h; ++g)
          files.dismount(GTHeader[static_cast<size_t>(g)], lun[static_cast<size_t>(g)]);
        files.close(tl);
        FIXErrCode = 90;
        return;
      }
      line1("LINE " + std::to_string(k) + " DESECTORED ...");
    }
    line1("");
    for (int64_t g = 1; g <= h; ++g) {
      files.dismount(GTHeader[static_cast<size_t>(g)], lun[static_cast<size_t>(g)]);
      if (FIXErrCode != 0) return libraryFailure("");
    }
    files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    bar.setValue(0);
    status(prefix + ": Fertig.");
  });
}
