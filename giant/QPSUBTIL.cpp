// Giant images: names and zone codes, the shared frame, tiling and building.
#include "giant/QPSUBTIL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "giant/QPSUBTIL_frame.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace giant {

// Writes the status text if there is one. In the test generation it then puts back the library's
// error byte and returns without raising anything. Otherwise it raises faultNumber with a
// description. A faultNumber in 8000..8255 takes its description from faultNumber - 8000, so 8071
// describes code 71. Any other number takes its description from the error byte saved on entry.
void libraryFailure(const std::string& text, int32_t faultNumber) {
  // The byte is saved before status() runs, so the test generation keeps the code the library set,
  // whatever status() leaves behind.
  const uint8_t code = FIXErrCode;
  if (!text.empty()) status(text);
  if (GLBTestGeneration != 0) {
    FIXErrCode = code;
    return;
  }
  std::string description;
  FIXDescErrorText(faultNumber >= 8000 && faultNumber <= 8255 ? static_cast<uint8_t>(faultNumber - 8000) : code,
                   description);
  platform::raiseFault(faultNumber, description);
}

// Registers target in files, initialises it from th and mounts it. The new unit is returned in tl,
// which stays 0 if init fails. Each failure is reported as "prefix: ..." through libraryFailure
// and gives false.
bool createTarget(OpenFiles& files, FIXHeader& th, const std::string& target, const std::string& prefix, int16_t& tl) {
  tl = 0;
  FixTargetFile& file = files.target(target);
  file.init(th, &HFS().Text2(), &HFS().ProgressBar1());
  if (FIXErrCode != 0) {
    libraryFailure(prefix + ": Fehler beim Initialisieren des Zielbildes " + target);
    return false;
  }
  file.mount(th, tl);
  if (FIXErrCode != 0) {
    libraryFailure(prefix + ": Fehler beim Mounten des Zielbildes " + target);
    return false;
  }
  return true;
}

// The fault number carries the current library code. Code 12 raises 8012, and the other overload
// maps 8012 back to the description of 12.
void libraryFailure(const std::string& text) { libraryFailure(text, 8000 + FIXErrCode); }

// Each call appends a new target, even for a name already registered. The returned reference stays
// valid because the vector holds pointers to heap objects, so later push_backs move only the
// pointers.
FixTargetFile& OpenFiles::target(const std::string& name) {
  targets_.push_back(std::make_unique<FixTargetFile>(name));
  return *targets_.back();
}

// A unit that belongs to a registered target commits that target with hdr and drops it. Any other
// unit leaves the plain list and is dismounted by the library. Unit 0 never matches a target.
void OpenFiles::dismount(FIXHeader& hdr, int16_t lun) {
  for (auto t = targets_.begin(); t != targets_.end(); ++t)
    if (lun != 0 && (*t)->lun() == lun) {
      (*t)->commit(hdr);
      // erase invalidates the loop iterator, so the loop has to return at once.
      targets_.erase(t);
      return;
    }
  // The unit is removed from the list first, so closeAll will not close it a second time.
  luns_.erase(std::remove(luns_.begin(), luns_.end(), lun), luns_.end());
  FIXFilDismount(hdr, lun);
}

// Works like dismount but without a commit: a target is discarded, and a plain unit is closed with
// GTHeader[0] whatever its own header is.
void OpenFiles::close(int16_t lun) {
  for (auto t = targets_.begin(); t != targets_.end(); ++t)
    if (lun != 0 && (*t)->lun() == lun) {
      targets_.erase(t);  // removes the file, the error byte kept
      return;
    }
  luns_.erase(std::remove(luns_.begin(), luns_.end(), lun), luns_.end());
  // The error byte is restored after closing, so a failing close does not overwrite the code that
  // led to the close.
  const uint8_t code = FIXErrCode;
  FIXFilClose(GTHeader[0], lun);
  FIXErrCode = code;
}

// Closes every plain unit with GTHeader[0] and discards every target without committing it. The
// error byte is left as it was on entry.
void OpenFiles::closeAll() {
  const uint8_t code = FIXErrCode;
  for (int16_t lun : luns_) FIXFilClose(GTHeader[0], lun);
  luns_.clear();
  targets_.clear();
  FIXErrCode = code;
}

// Zero-pads the magnitude to width and puts the sign in front. digits(7, 3) is "007" and
// digits(-7, 3) is "-007". A longer number is not cut: digits(1234, 3) is "1234".
std::string digits(int64_t v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

}  // namespace giant

using namespace giant;

// ---- naming ------------------------------------------------------------------------

std::string SUBTilZoneCode(int32_t k) {
  // Two base-27 digits offset from 96. k = 28 gives chr(97) chr(97), which is "aa". k = 1 gives a
  // backquote then "a", shown as "%a". k = 27 gives "a%".
  std::string s{static_cast<char>(96 + k / 27), static_cast<char>(96 + k % 27)};
  for (char& c : s)
    if (c == '`') c = '%';
  return s;
}

// "%a" gives 0 * 27 + 1 = 1, and "AA" gives 28. A length other than 2, or any character outside
// backquote..z after lowering, gives 0. "%%" also gives 0.
int32_t SUBTilZoneNumber(std::string_view code) {
  if (code.size() != 2) return 0;
  int32_t v[2];
  for (int i = 0; i < 2; ++i) {
    char c = code[static_cast<size_t>(i)];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '%') c = '`';
    if (c < '`' || c > 'z') return 0;
    v[i] = c - 96;
  }
  return v[0] * 27 + v[1];
}

namespace {
// Start of the last path component.
size_t lastComponent(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}
}  // namespace

// Only a dot in the last path component counts. "dir.v/img" is all base, while "dir/img.fix" gives
// "dir/img" and "fix".
void SUBTilSplitName(const std::string& name, std::string& base, std::string& ext) {
  const size_t start = lastComponent(name);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < start) {
    base = name;
    ext.clear();
    return;
  }
  base = name.substr(0, dot);
  ext = name.substr(dot + 1);
}

std::string SUBTilDerivedName(const std::string& base, const std::string& suffix, const std::string& ext) {
  return ext.empty() ? base + suffix : base + suffix + "." + ext;
}

// The suffix is found by stepping decodeUtf8 up to five times from the "_", so a multi-byte "£"
// counts as one character. "dir/img_aa001.fix" gives "dir/img", "aa001" and ".fix" with its dot. A
// name that ends sooner gives a shorter suffix and an empty ext.
bool SUBTilSplitPartName(const std::string& name, std::string& base, std::string& suffix, std::string& ext) {
  const size_t start = lastComponent(name);
  const size_t us = name.rfind('_');
  if (us == std::string::npos || us < start) return false;
  base = name.substr(0, us);
  size_t i = us + 1;
  for (int n = 0; n < 5 && i < name.size(); ++n) platform::decodeUtf8(name, i);
  suffix = name.substr(us + 1, i - us - 1);
  ext = name.substr(i);
  return true;
}

// Reading stops at the first non-digit and saturates at 2147483647. "042x" gives 42 and "x1" gives
// 0.
int32_t SUBTilLeadingNumber(std::string_view text) {
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    v = std::min<int64_t>(v * 10 + (c - '0'), 2147483647);
  }
  return static_cast<int32_t>(v);
}

int64_t SUBTilGeoShift(int64_t base, double distance) {
  // A header field holds four decimals in 64 bits; beyond it is the overflow fault.
  const double scaled = std::nearbyint(distance * 10000.0);
  int64_t sum = 0;
  // The first test also catches NaN, because every comparison with NaN is false. Example: base 0
  // and distance 1.5 give 15000.
  if (!(std::fabs(scaled) < 9.2e18) || __builtin_add_overflow(base, static_cast<int64_t>(scaled), &sum))
    platform::raiseFault(platform::kFaultOverflow);
  return sum;
}

// ---- tiling ----------------------------------------------------------------------------

void SUBTilTile(const std::string& Source, int32_t Q, int32_t R) {
  FIXErrCode = 0;
  // Both the column count Q and the zone count R must be in 1..360. Otherwise code 71 is set
  // before any file is mounted.
  if (Q < 1 || Q > 360 || R < 1 || R > 360) {
    FIXErrCode = 71;
    return;
  }
  const std::string title = "Riesenbild kacheln";
  HPTrapInRunGeneration([&] {
    OpenFiles files;
    RowBuffers buffers({0, 1});
    int16_t src = 0;
    FIXFilMount(GTHeader[0], src, Source);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten des Quellbildes " + Source);
    files.add(src);
    const int32_t X = GTHeader[0].ImgXXXX.lo, Y = GTHeader[0].ImgYYYY.lo, B = GTHeader[0].ImgNofB.lo;
    // The source must be at least twice Q by R pixels. Otherwise a message box appears and the
    // code is 99.
    if (Y < 2 * R || X < 2 * Q) {
      platform::MsgBox("Bilder kleiner als " + std::to_string(2 * Q) + "*" + std::to_string(2 * R) +
                           " können nicht gekachelt werden",
                       platform::kMbOK, "Fehler beim Kacheln von Riesenbildern");
      FIXErrCode = 99;
      return;
    }
    // Tile sizes round up. X = 1000 and Q = 3 give W = 334, so the third tile has 1000 - 668 = 332
    // real columns and two clear ones.
    const int32_t W = (X + Q - 1) / Q, H = (Y + R - 1) / R;
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(GTHeader[0], PX, PY);
    FIXRaiseTrappedFault();
    std::string base, ext;
    SUBTilSplitName(Source, base, ext);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMax(static_cast<float>(Y) / 20.0f);
    FIXClearValue = -9999.0f;
    const float clear = FIXClearValue;
    FixLine& row = GTRowBlock[0];
    FixLine& tile = GTRowBlock[1];
    tile.redimRow(W, B, clear);
    // lun is indexed by column 1..Q; slot 0 is unused.
    std::vector<int16_t> lun(static_cast<size_t>(Q) + 1, 0);

    // Tile row i takes source rows (i-1)H+1..iH and is named zone R - i + 1. With R = 3, the first
    // source rows go to zone 3 ("%c") and the last to zone 1 ("%a").
    for (int32_t i = 1; i <= R; ++i) {
      const std::string zone = SUBTilZoneCode(R - i + 1);
      const std::string zoneText = "ZONE " + platform::toUpper(zone);
      line1(zoneText);
      for (int32_t c = 1; c <= Q; ++c) {
        // Header slots 1..Q each hold one tile column of the current zone, copied from the source
        // header and then resized. All Q tiles of a zone are open together.
        FIXHeader& h = GTHeader[static_cast<size_t>(c)];
        h = GTHeader[0];
        h.ImgXXXX.lo = W;
        h.ImgYYYY.lo = H;
        const FIXHeader& s = GTHeader[0];
        // The south-west corner sits (c-1)W pixels from the source's south-west x, and the
        // north-east corner cW - 1 pixels from it. With PX = 2 and W = 334, tile 2 spans x offsets
        // 668 to 1334.
        h.GeoSWPX = SUBTilGeoShift(s.GeoSWPX, static_cast<double>(c - 1) * W * PX);
        h.GeoSWPY = SUBTilGeoShift(s.GeoSWPY, static_cast<double>(i - 1) * H * PY);
        h.GeoNEPX = SUBTilGeoShift(s.GeoSWPX, (static_cast<double>(c) * W - 1) * PX);
        h.GeoNEPY = SUBTilGeoShift(s.GeoSWPY, (static_cast<double>(i) * H - 1) * PY);
        // Names are "_" + zone + a three-digit column, e.g. "img_%a002.fix" for zone 1, column 2.
        const std::string name = SUBTilDerivedName(base, "_" + zone + digits(c, 3), ext);
        FixTargetFile& tile = files.target(name);
        tile.init(h, &HFS().Text2(), &bar);
        if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Initialisieren von Kacheldatei " + name);
        int16_t l = 0;
        tile.mount(h, l);
        if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten von Kacheldatei " + name);
        lun[static_cast<size_t>(c)] = l;
      }
      // In the last zone, rows beyond Y (when Y is no multiple of R) are filled by FIXLinClear
      // instead of being read.
      for (int32_t j = (i - 1) * H + 1; j <= i * H; ++j) {
        if (j > Y)
          FIXLinClear(GTHeader[0], row, GLBBandEmpty);
        else
          FIXLinGet(GTHeader[0], row, src, j);
        if (FIXErrCode != 0) return libraryFailure("");
        for (int32_t c = 1; c <= Q; ++c) {
          // Source columns (c-1)W+1 .. cW; those beyond X are empty.
          const int64_t first = static_cast<int64_t>(c - 1) * W + 1;
          // inside counts the real source columns that fall in this tile, from 0 to W. Every later
          // column of the tile gets the clear value.
          const int64_t inside = std::clamp<int64_t>(static_cast<int64_t>(X) - first + 1, 0, W);
          for (int32_t b = 1; b <= B; ++b) {
            // Pixel data starts 16 floats into each band, in the source row and the tile row
            // alike.
            const float* s = row.band(b) + 16 + (first - 1);
            float* t = tile.band(b) + 16;
            if (inside > 0) std::memcpy(t, s, static_cast<size_t>(inside) * sizeof(float));
            std::fill(t + inside, t + W, clear);
          }
          // The tile row number restarts in each zone: j = H + 1 is row 1 of zone i = 2.
          FIXLinPut(GTHeader[static_cast<size_t>(c)], tile, lun[static_cast<size_t>(c)], (j - 1) % H + 1);
          if (FIXErrCode != 0) return libraryFailure("");
        }
        line1(zoneText);
        if (DIPBasProgress(j, title) != 0) return abortClose(files);
      }
      // After each zone its Q tiles are dismounted, which commits them. The lun slots are then
      // reused for the next zone.
      for (int32_t c = 1; c <= Q; ++c) {
        files.dismount(GTHeader[static_cast<size_t>(c)], lun[static_cast<size_t>(c)]);
        if (FIXErrCode != 0) return libraryFailure("");
      }
    }
    files.dismount(GTHeader[0], src);
    if (FIXErrCode != 0) return libraryFailure("");
    bar.setValue(0);
    line1("");
    status(title + ": Fertig.");
  });
}

// ---- building ----------------------------------------------------------------------------

void SUBTilBuild(const std::string& TileName, int32_t StartColumn, int32_t StartZone) {
  FIXErrCode = 0;
  const std::string title = "Riesenbild aufbauen";
  HPTrapInRunGeneration([&] {
    // Negative starts count as 0. When both are 0 the whole set is built and the target gets the
    // plain name "_renew".
    int64_t s = std::max(StartColumn, 0), z = std::max(StartZone, 0);
    std::string base, suffix, ext;
    if (!SUBTilSplitPartName(TileName, base, suffix, ext)) {
      FIXErrCode = 71;
      status(title + ": Kein »_« im Kacheldateinamen gefunden");
      return;
    }
    // Start column 2 and zone 5 give base + "_renew002005" + ext. ext already carries its dot from
    // SUBTilSplitPartName, so none is added here.
    const std::string target =
        base + "_renew" + (s == 0 && z == 0 ? std::string() : digits(s * 1000 + z, 6)) + ext;
    s = std::max<int64_t>(s, 1);
    z = std::max<int64_t>(z, 1);
    // The named file is the set's last tile. Its suffix "zzccc" gives the column count N from its
    // last three characters and the zone count M from its first two: "img_%c004.fix" means N = 4,
    // M = 3.
    const int32_t N = suffix.size() >= 5 ? SUBTilLeadingNumber(std::string_view(suffix).substr(2, 3)) : 0;
    // The tile of column c lies in slot c + 3: 358 columns fill the table.
    if (N < 1 || N > GTSlotCount - 4) {
      FIXErrCode = 71;
      status(title + ": Kachelanzahl X unzulässig");
      return;
    }
    const int32_t M = suffix.size() >= 2 ? SUBTilZoneNumber(std::string_view(suffix).substr(0, 2)) : 0;
    if (M < 1 || M > 360) {
      FIXErrCode = 71;
      status(title + ": Kachelanzahl Y unzulässig");
      return;
    }
    // Starts beyond the set are clamped to the last column or zone.
    s = std::min<int64_t>(s, N);
    z = std::min<int64_t>(z, M);
    auto tileName = [&](int64_t zone, int64_t col) {
      return base + "_" + SUBTilZoneCode(static_cast<int32_t>(zone)) + digits(col, 3) + ext;
    };

    OpenFiles files;
    RowBuffers buffers({0, 1});
    const std::string first = tileName(z, s);
    status(title + ": Erste Kachel lesen und analysieren ...");
    int16_t l0 = 0;
    FIXFilMount(GTHeader[0], l0, first);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Öffnen der ersten Kachel " + first, 8071);
    files.add(l0);
    // The first tile is mounted only to fill GTHeader[0] and is closed at once. Its width, height,
    // bands and pixel size then apply to every tile.
    files.close(l0);
    const FIXHeader& f = GTHeader[0];
    const int32_t W = f.ImgXXXX.lo, H = f.ImgYYYY.lo, B = f.ImgNofB.lo;
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(f, PX, PY);
    FIXRaiseTrappedFault();
    FIXHeader& th = GTHeader[1];
    th = f;
    // The target covers columns s..N and zones z..M: N = 4, s = 2 and W = 100 give TX = 300.
    const int64_t TX = (N - s + 1) * W, TY = (M - z + 1) * H;
    // Sizes beyond the library's limit are refused by the target's init below.
    th.ImgXXXX.lo = static_cast<int32_t>(std::min<int64_t>(TX, 2147483647));
    th.ImgYYYY.lo = static_cast<int32_t>(std::min<int64_t>(TY, 2147483647));
    // Only two corners move. The south-west y shifts by M - z zones in the negative direction, and
    // the north-east x by N - s columns. The other two come unchanged from the first tile.
    th.GeoSWPY = SUBTilGeoShift(f.GeoSWPY, -(static_cast<double>(M - z) * H * PY));
    th.GeoNEPX = SUBTilGeoShift(f.GeoNEPX, static_cast<double>(N - s) * W * PX);
    platform::ProgressSink& bar = HFS().ProgressBar1();
    FixTargetFile& built = files.target(target);
    built.init(th, &HFS().Text2(), &bar);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Erzeugen des Zielbildes");
    int16_t tl = 0;
    built.mount(th, tl);
    if (FIXErrCode != 0) return libraryFailure(title + ": Fehler beim Mounten des Zielbildes " + target);
    const int32_t X = th.ImgXXXX.lo;
    bar.setMax(static_cast<float>(th.ImgYYYY.lo) / 20.0f);
    FIXClearValue = -9999.0f;
    const float clear = FIXClearValue;
    FixLine& in = GTRowBlock[0];
    FixLine& out = GTRowBlock[1];
    out.redimRow(X, B, clear);
    std::vector<int16_t> lun(static_cast<size_t>(N) + 1, 0);

    int32_t p = 0;
    // Zones run from M down to z, so the target's first rows come from zone M. p counts the zones
    // written: with H = 100, zone M fills rows 1..100 and the next zone rows 101..200.
    for (int64_t zone = M; zone >= z; --zone, ++p) {
      const std::string zoneText = "ZONE " + platform::toUpper(SUBTilZoneCode(static_cast<int32_t>(zone)));
      line1(zoneText);
      for (int64_t c = s; c <= N; ++c) {
        const std::string name = tileName(zone, c);
        int16_t l = 0;
        // Each column's tile gets header slot c + 3, which leaves slots 0 and 1 (first tile and
        // target) untouched.
        FIXFilMount(GTHeader[static_cast<size_t>(c + 3)], l, name);
        if (FIXErrCode != 0) return libraryFailure(title + ": Mounten der Kacheldatei " + name + " fehlgeschlagen.", 8071);
        lun[static_cast<size_t>(c)] = l;
        files.add(l);
      }
      for (int32_t r = 1; r <= H; ++r) {
        for (int64_t c = s; c <= N; ++c) {
          FIXHeader& h = GTHeader[static_cast<size_t>(c + 3)];
          // Example: column 3 with s = 2 and W = 100 starts at float 100 of the target row.
          const int64_t at = W * (c - s);
          FIXLinGet(h, in, lun[static_cast<size_t>(c)], r);
          // A tile shorter than the first one gives empty rows.
          const bool have = FIXErrCode == 0;
          if (FIXErrCode != 0 && FIXErrCode != 56) return libraryFailure("");
          FIXErrCode = 0;
          // A tile narrower than the first copies only its own width, and a wider one is cut to W.
          // Code 56 and bands the tile lacks give a width of 0, so the whole W columns are clear.
          const int64_t w = have ? std::min<int64_t>(W, h.ImgXXXX.lo) : 0;
          for (int32_t b = 1; b <= B; ++b) {
            float* t = out.band(b) + 16 + at;
            const int64_t wb = b <= h.ImgNofB.lo ? w : 0;
            if (wb > 0) std::memcpy(t, in.band(b) + 16, static_cast<size_t>(wb) * sizeof(float));
            std::fill(t + wb, t + W, clear);
          }
        }
        const int32_t y = p * H + r;
        FIXLinPut(th, out, tl, y);
        if (FIXErrCode != 0) return libraryFailure("");
        if (DIPBasProgress(y, title) != 0) {
          status(title + ": abgebrochen");
          return abortClose(files);
        }
      }
      // These tiles are plain units, so dismount hands them to the library without a commit.
      for (int64_t c = s; c <= N; ++c) {
        files.dismount(GTHeader[static_cast<size_t>(c + 3)], lun[static_cast<size_t>(c)]);
        if (FIXErrCode != 0) return libraryFailure("");
      }
    }
    // The target is dismounted last, which commits it.
    files.dismount(th, tl);
    if (FIXErrCode != 0) return libraryFailure("");
    line1("");
    status(title + ": Fertig.");
    bar.setValue(0);
  });
}
