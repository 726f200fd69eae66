// The large-file translators. LX: a source held whole as bytes (large-image
// store 1) resampled through a vector image file into a BYTE target file, one
// row at a time. FX: a source file carried row by row through a forward
// vector image onto a target held whole as bytes (store 5).
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "projection/QPSUBRTT_frame.h"
#include "projection/QPSUBRTT_large.h"

namespace {

// The clamp keeps the index inside the four names.
const char* lxModeName(int32_t mode) {
  static const char* const kNames[4] = {"nächster Nachbar", "bilinear", "bikubisch", "bikubische Splines"};
  return kNames[std::clamp(mode, 1, 4) - 1];
}

void lxPass(const std::string& text) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(text);
  s.refresh();
}

// A failure of a library step: the step's text and the code, the code kept.
void lxFail(const std::string& text, uint8_t code) {
  // to_string promotes the uint8_t, so the code shows as digits. The code stays in FIXErrCode for
  // the caller.
  HFSStatus(text + std::to_string(code));
  FIXErrCode = code;
}

// The slots and buffers of one run, and their release. The target (slot 3)
// is written beside its file and replaces it only when the run is complete;
// every other way out removes it.
struct LxRun {
  int16_t lun2 = 0, lun3 = 0, lun6 = 0;
  std::optional<FixTargetFile> target;
  bool two = false;
  void dismount(int slot, int16_t& lun) {
    if (lun == 0) return;
    FIXFilDismount(GTHeader[static_cast<size_t>(slot)], lun);
    GTMounted[static_cast<size_t>(slot)] = 0;
    lun = 0;
  }
  // The complete target replaces its file; the code of a failure stays.
  void commitTarget() {
    // Slot 3 is unflagged and its unit dropped before commit replaces the target file.
    if (lun3 != 0) GTMounted[3] = 0;
    lun3 = 0;
    target->commit(GTHeader[3]);
  }
  void release() {
    // The error code is saved first and restored last, so dismounting and discarding cannot hide
    // it. All buffers are then shrunk to 2-element bounds.
    const uint8_t code = FIXErrCode;
    dismount(2, lun2);
    if (lun3 != 0) GTMounted[3] = 0;
    lun3 = 0;
    if (target) target->discard();
    dismount(6, lun6);
    GTRowBlock[2].redim(1, 2, 1, 2);
    GTRowBlock[3].redim(1, 2, 1, 2);
    GTRowBlock[6].redim(1, 2, 1, 2);
    GTByteStore[1].redim(1, 2, 1, 2, 1, 2);
    GEOPixelVector.redim(1, 2);
    FIXErrCode = code;
  }
};

// On failure the unit is zeroed so that a later dismount skips it. On success the slot is flagged
// -1 and the file name recorded.
bool lxMount(int slot, int16_t& lun, const std::string& file, const char* failure) {
  FIXFilMount(GTHeader[static_cast<size_t>(slot)], lun, file);
  if (FIXErrCode != 0) {
    lun = 0;
    lxFail(failure, FIXErrCode);
    return false;
  }
  GTMounted[static_cast<size_t>(slot)] = -1;
  GTFileName[static_cast<size_t>(slot)] = file;
  return true;
}

void translatorLarge(const std::string& SourceFile, const std::string& VectorFile1, const std::string& TargetFile,
                     int32_t& Mode, double& Offset, const std::string& VectorFile2, const std::string& TaskLabel) {
  // Mode is clamped to 1..4 and Offset to [0, 360], NaN becoming 0; both are written back.
  Mode = std::clamp(Mode, 1, 4);
  if (!(Offset >= 0)) Offset = 0;  // NaN too
  if (Offset > 360) Offset = 360;
  FIXErrCode = 0;
  HFServices& hf = HFS();
  const std::string prefix = TaskLabel.empty() ? std::string() : platform::toUpper(TaskLabel) + " ";
  LxRun run;
  // With a second vector file, band 1 of each file gives lambda and phi. With one file, its bands
  // 1 and 2 give them.
  run.two = !VectorFile2.empty();

  lxPass(prefix + "OPEN");
  FIXHeader& src = GTSmallHeader[1];
  // The whole source is read into byte store 1, its header into small header 1.
  FIXBytRead(src, GTByteStore[1], SourceFile, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) return lxFail("Fehler bei Öffnen des Quellbildes, Code ", FIXErrCode);

  if (!lxMount(2, run.lun2, VectorFile1, "Fehler bei Mounten des Vektorenbildes, Code ")) return;
  const FIXHeader& vec = GTHeader[2];
  if (run.two) {
    if (!lxMount(6, run.lun6, VectorFile2, "Fehler bei Mounten des 2. Vektorenbildes, Code ")) return;
    // Two vector files must match in width and height; their band counts are not checked.
    if (GTHeader[6].ImgXXXX.lo != vec.ImgXXXX.lo || GTHeader[6].ImgYYYY.lo != vec.ImgYYYY.lo) {
      platform::MsgBox("Projection engine/Großbild-Translator: 2 Vektorenbilder ungleich groß. Abbruch.",
                       platform::kMbOK);
      // These aborts come before the target exists, so the mounted slots are dismounted directly.
      run.dismount(2, run.lun2);
      run.dismount(6, run.lun6);
      FIXErrCode = 54;
      return;
    }
  } else if (vec.ImgNofB.lo < 2) {
    platform::MsgBox("Projection engine/Großbild-Translator: Vektorenbild mit weniger als 2 Bändern. Abbruch.",
                     platform::kMbOK);
    run.dismount(2, run.lun2);
    FIXErrCode = 54;
    return;
  }

  FIXHeader& tgt = GTHeader[3];
  // Takes the bands and levels from the source, and the size and every geographic field from the
  // vector image, with BYTE data.
  tgt = src;
  tgt.ImgXXXX = vec.ImgXXXX;
  tgt.ImgYYYY = vec.ImgYYYY;
  tgt.ImgDTyp = FixStr<8>("BYTE");
  tgt.GeoType = vec.GeoType;
  tgt.GeoTyp2 = vec.GeoTyp2;
  tgt.GeoNUni = vec.GeoNUni;
  tgt.GeoMUni = vec.GeoMUni;
  tgt.GeoSWPX = vec.GeoSWPX;
  tgt.GeoSWPY = vec.GeoSWPY;
  tgt.GeoNEPX = vec.GeoNEPX;
  tgt.GeoNEPY = vec.GeoNEPY;
  tgt.GeoScaX = vec.GeoScaX;
  tgt.GeoScaY = vec.GeoScaY;
  lxPass(prefix + "INIT ");
  // The target replaces a file of its name: never one of the inputs.
  for (const std::string* input : {&SourceFile, &VectorFile1, &VectorFile2})
    if (!input->empty() && RTTSameFile(*input, TargetFile)) return lxFail("Fehler bei Anlegen des Zielbildes, Code ", 13);
  run.target.emplace(TargetFile);
  run.target->init(tgt, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) return lxFail("Fehler bei Anlegen des Zielbildes, Code ", FIXErrCode);
  // A failed mount zeroes lun3 so that release skips it.
  run.target->mount(tgt, run.lun3);
  if (FIXErrCode != 0) {
    run.lun3 = 0;
    return lxFail("Fehler bei Mounten des Zielbildes, Code ", FIXErrCode);
  }
  GTMounted[3] = -1;
  GTFileName[3] = TargetFile;

  const ByteMatrix& store = GTByteStore[1];
  // Copies only as many bands as both the store and the target have.
  const int64_t bands = std::min<int64_t>(store.nb(), tgt.ImgNofB.lo);
  GEOPixelVector.redim(1, static_cast<int32_t>(std::max<int64_t>(store.nb(), 1)));
  const double L1 = static_cast<double>(store.xlo()), U1 = static_cast<double>(store.xhi());
  const double L2 = static_cast<double>(store.ylo()), U2 = static_cast<double>(store.yhi());
  const int64_t snx = store.nx(), splane = store.nx() * store.ny();
  const uint8_t* sdata = store.data();
  const int32_t X = vec.ImgXXXX.lo, Y = vec.ImgYYYY.lo;
  hf.ProgressBar1().setMax(static_cast<double>(Y) / 20.0);
  lxPass(prefix + "TRANSLATE");
  // The source grid turns the vector's geographic values into source pixel positions.
  const RTTGrid grid(src);
  const double offset = Offset;
  const std::string title = std::string("Projection engine LX, ") + lxModeName(Mode);
  FixLine& rowT = GTRowBlock[3];
  FixLine& rowV = GTRowBlock[2];
  FixLine& rowV2 = GTRowBlock[6];

  for (int32_t j = 1; j <= Y; ++j) {
    // The target row is read first, so pixels skipped below keep their existing values when the
    // row is written back.
    FIXLinGet(tgt, rowT, run.lun3, j);
    if (FIXErrCode == 0) FIXLinGet(GTHeader[2], rowV, run.lun2, j);
    if (FIXErrCode == 0 && run.two) FIXLinGet(GTHeader[6], rowV2, run.lun6, j);
    if (FIXErrCode != 0) return run.release();
    // Biased by xlo so that index k addresses column k; tplane, the row's width, steps from band
    // to band.
    const float* lam = rowV.band(1) - rowV.xlo();
    const float* phi = run.two ? rowV2.band(1) - rowV2.xlo() : rowV.band(2) - rowV.xlo();
    const int64_t tplane = rowT.nx();
    float* t = rowT.band(1) - rowT.xlo();
    for (int32_t k = 1; k <= X; ++k) {
      double a = lam[k];
      // Shifts lambda and wraps it into (-180, 180]. For example, 170 + 30 = 200 becomes -160. Two
      // subtractions cover the largest sum, 180 + 360 = 540, which ends at 180.
      if (offset != 0) {
        a += offset;
        if (a > 180) a -= 360;
        if (a > 180) a -= 360;
      }
      const double I = grid.imgX(a), J = grid.imgY(phi[k]);
      // Mode 1 accepts any position inside the store. The other modes need a margin of 3 pixels
      // for their interpolation window.
      if (Mode == 1) {
        if (!(I >= L1 && I <= U1 && J >= L2 && J <= U2)) continue;  // NaN fails too
        const int64_t px = static_cast<int64_t>(GEORoundHalfEven(I)) - store.xlo();
        const int64_t py = static_cast<int64_t>(GEORoundHalfEven(J)) - store.ylo();
        const uint8_t* s = sdata + py * snx + px;
        for (int64_t b = 0; b < bands; ++b) t[k + b * tplane] = s[b * splane];
      } else {
        if (!(I >= L1 + 3 && I <= U1 - 3 && J >= L2 + 3 && J <= U2 - 3)) continue;
        SUBGeoInterpolateLarge(store, 1, GEOPixelVector, 0, GEOPosition{I, J}, Mode);
        for (int64_t b = 0; b < bands; ++b) t[k + b * tplane] = GEOPixelVector.v[static_cast<size_t>(b)];
      }
    }
    // A failed row write releases everything, discarding the target.
    FIXLinPut(tgt, rowT, run.lun3, j);
    if (FIXErrCode != 0) return run.release();
    if (DIPBasProgress(j, title) != 0) {
      if (Mode != 1) run.release();
      return;
    }
  }
  hf.ProgressBar1().setValue(0);
  lxPass("");
  // Commit follows the last row. Whether it fails or succeeds, release then runs, and FIXErrCode
  // keeps a commit failure's code.
  run.commitTarget();
  if (FIXErrCode != 0) return run.release();
  run.release();
  HFSStatus("Projection engine/Großbild-Translator: Fertig.");
}

// ---- FX -------------------------------------------------------------------------------------

struct FxRun {
  // The mounted units of slots 1, 3 and 4. dismountAll keeps FIXErrCode as it was.
  int16_t lun1 = 0, lun3 = 0, lun4 = 0;
  void dismount(int slot, int16_t& lun) {
    if (lun == 0) return;
    FIXFilDismount(GTHeader[static_cast<size_t>(slot)], lun);
    GTMounted[static_cast<size_t>(slot)] = 0;
    lun = 0;
  }
  void dismountAll() {
    const uint8_t code = FIXErrCode;
    dismount(1, lun1);
    dismount(3, lun3);
    dismount(4, lun4);
    FIXErrCode = code;
  }
};

// Reads only the header of the file into the slot; mounting comes later.
bool fxHeader(int slot, const std::string& file, const char* failure) {
  FIXHdrRead(GTHeader[static_cast<size_t>(slot)], file);
  if (FIXErrCode == 0) return true;
  lxFail(failure, FIXErrCode);
  return false;
}

void directTranslatorLarge(const std::string& SourceFile, const std::string& GeometryFile,
                           const std::string& VectorFile1, const std::string& TargetFile,
                           const std::string& VectorFile2) {
  FIXErrCode = 0;
  HFServices& hf = HFS();
  const bool two = !VectorFile2.empty();
  lxPass("OPEN");
  if (!fxHeader(1, SourceFile, "Fehler beim Lesen des Quellbildes. Abbruch. Fehlercode: ")) return;
  if (!fxHeader(2, GeometryFile, "Fehler beim Lesen des Bildes mit der Zielgeometrie. Abbruch. Fehlercode: ")) return;
  if (!fxHeader(3, VectorFile1, "Fehler beim Lesen des Generatorbildes. Abbruch. Fehlercode: ")) return;
  if (two && !fxHeader(4, VectorFile2, "Fehler beim Lesen des 2. Generatorbildes. Abbruch. Fehlercode: ")) return;
  const FIXHeader& src = GTHeader[1];
  const FIXHeader& geo = GTHeader[2];
  // A single vector file must carry two bands.
  if (!two && GTHeader[3].ImgNofB.lo < 2) {
    platform::MsgBox("Projection engine/Direkttranslator: Vektorenbild mit weniger als 2 Bändern. Abbruch.",
                     platform::kMbOK);
    FIXErrCode = 54;
    return;
  }
  // One vector pixel per source pixel: smaller or larger vector images are refused.
  const auto sameSize = [&](int slot) {
    return GTHeader[static_cast<size_t>(slot)].ImgXXXX.lo == src.ImgXXXX.lo &&
           GTHeader[static_cast<size_t>(slot)].ImgYYYY.lo == src.ImgYYYY.lo;
  };
  if (!sameSize(3)) return lxFail("Fehler beim Lesen des Generatorbildes. Abbruch. Fehlercode: ", 54);
  if (two && !sameSize(4)) return lxFail("Fehler beim Lesen des 2. Generatorbildes. Abbruch. Fehlercode: ", 54);
  // Clearing the target overwrites a file of its name: never one of the inputs.
  for (const std::string* input : {&SourceFile, &GeometryFile, &VectorFile1, &VectorFile2})
    if (!input->empty() && RTTSameFile(*input, TargetFile))
      return lxFail("Fehler bei Zielbildinitialisierung, Code ", 13);

  // Takes the bands and levels from the source, and the size and every geographic field from the
  // geometry image.
  FIXHeader& tgt = GTSmallHeader[5];
  tgt = src;
  tgt.ImgXXXX = geo.ImgXXXX;
  tgt.ImgYYYY = geo.ImgYYYY;
  tgt.GeoType = geo.GeoType;
  tgt.GeoTyp2 = geo.GeoTyp2;
  tgt.GeoNUni = geo.GeoNUni;
  tgt.GeoMUni = geo.GeoMUni;
  tgt.GeoSWPX = geo.GeoSWPX;
  tgt.GeoSWPY = geo.GeoSWPY;
  tgt.GeoNEPX = geo.GeoNEPX;
  tgt.GeoNEPY = geo.GeoNEPY;
  tgt.GeoScaX = geo.GeoScaX;
  tgt.GeoScaY = geo.GeoScaY;
  lxPass("INIT PASS");
  {
    // Byte store 5 is filled with zeros and holds the whole target in memory during the pass.
    const ByteBandValues zero(std::vector<uint8_t>(32, 0));
    FIXBytClear(tgt, GTByteStore[5], zero, &hf.Text2(), &hf.ProgressBar1());
    if (FIXErrCode != 0) return lxFail("Fehler bei Zielbildinitialisierung, Code ", FIXErrCode);
  }
  FxRun run;
  FIXFilMount(GTHeader[1], run.lun1, SourceFile);
  if (FIXErrCode != 0) {
    run.lun1 = 0;
    return lxFail("Fehler beim Mounten des Quellbildes. Fehlercode: ", FIXErrCode);
  }
  FIXFilMount(GTHeader[3], run.lun3, VectorFile1);
  if (FIXErrCode != 0) {
    run.lun3 = 0;
    // The mount code is saved before dismountAll, then passed to lxFail.
    const uint8_t code = FIXErrCode;
    run.dismountAll();
    return lxFail("Fehler beim Mounten des Generatorbildes. Fehlercode: ", code);
  }
  if (two) {
    FIXFilMount(GTHeader[4], run.lun4, VectorFile2);
    if (FIXErrCode != 0) {
      run.lun4 = 0;
      const uint8_t code = FIXErrCode;
      run.dismountAll();
      return lxFail("Fehler beim Mounten des 2. Generatorbildes. Fehlercode: ", code);
    }
  }
  // Slots are flagged only after every mount has succeeded.
  GTMounted[1] = GTMounted[3] = -1;
  if (two) GTMounted[4] = -1;
  // The cleared target is made beside the file of its name and replaces it
  // only once the store is written into it: an abort or a failure leaves the
  // old file whole.
  FixTargetFile target(TargetFile);
  target.clear(tgt, &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode != 0) return lxFail("Fehler bei Zielbildinitialisierung, Code ", FIXErrCode);

  ByteMatrix& store = GTByteStore[5];
  const int32_t SW = src.ImgXXXX.lo, SH = src.ImgYYYY.lo;
  const double W = static_cast<double>(tgt.ImgXXXX.lo), H = static_cast<double>(tgt.ImgYYYY.lo);
  const int64_t bands = std::min<int64_t>(store.nb(), src.ImgNofB.lo);
  const int64_t snx = store.nx(), splane = store.nx() * store.ny();
  uint8_t* sdata = store.data();
  // Uses the target's grid, because the forward vector holds target-side geographic positions.
  const RTTGrid grid(tgt);
  hf.ProgressBar1().setMax(static_cast<double>(SH) / 20.0);
  lxPass("TRANSLATION PASS");
  FixLine& rowS = GTRowBlock[1];
  FixLine& rowV = GTRowBlock[3];
  FixLine& rowV2 = GTRowBlock[4];
  for (int32_t i = 1; i <= SH; ++i) {
    FIXLinGet(GTHeader[1], rowS, run.lun1, i);
    if (FIXErrCode == 0) FIXLinGet(GTHeader[3], rowV, run.lun3, i);
    if (FIXErrCode == 0 && two) FIXLinGet(GTHeader[4], rowV2, run.lun4, i);
    if (FIXErrCode != 0) return run.dismountAll();
    const float* xs = rowV.band(1) - rowV.xlo();
    const float* ys = two ? rowV2.band(1) - rowV2.xlo() : rowV.band(2) - rowV.xlo();
    const int64_t vplane = rowS.nx();
    const float* sv = rowS.band(1) - rowS.xlo();
    for (int32_t j = 1; j <= SW; ++j) {
      const double X = xs[j], Y = ys[j];
      // -9999 is the empty value RTTStoredValue writes for a NaN result, so those source pixels
      // are skipped.
      if (X == -9999 || Y == -9999) continue;
      const double I = grid.imgX(X), J = grid.imgY(Y);
      if (!(I >= -15 && I <= W + 16 && J >= -15 && J <= H + 16)) continue;
      // Nearest pixel, forward: a later source pixel overwrites an earlier one at the same target
      // pixel, and no averaging takes place.
      const int64_t px = static_cast<int64_t>(GEORoundHalfEven(I)) - store.xlo();
      const int64_t py = static_cast<int64_t>(GEORoundHalfEven(J)) - store.ylo();
      uint8_t* t = sdata + py * snx + px;
      for (int64_t b = 0; b < bands; ++b) {
        // A value whose nearest whole number is no byte is an overflow.
        const double v = GEORoundHalfEven(sv[j + b * vplane]);
        if (!(v >= 0 && v <= 255)) platform::raiseFault(platform::kFaultOverflow);
        t[b * splane] = static_cast<uint8_t>(v);
      }
    }
    if (DIPBasProgress(i, "Projection engine FX") != 0) return;
  }
  lxPass("WRITE PASS");
  // The whole store is written into the target's new file, which replaces the old one only if the
  // write succeeded.
  FIXBytWrite(tgt, store, target.file(), &hf.Text2(), &hf.ProgressBar1());
  if (FIXErrCode == 0) target.commit(tgt);
  // The code is saved before cleanup, so dismountAll and redim cannot change the result reported.
  const uint8_t written = FIXErrCode;
  hf.ProgressBar1().setValue(0);
  lxPass("");
  run.dismountAll();
  // Shrinks the byte store to 2-element bounds once it has been written.
  store.redim(1, 2, 1, 2, 1, 2);
  if (written != 0) {
    FIXErrCode = written;
    return;
  }
  HFSStatus("Projection engine/Großbild-Direkttranslator: Fertig.");
}

}  // namespace

// Same device and inode means the same file, even under another path or a hard link; stat follows
// symbolic links. If either stat fails, the result is false.
bool RTTSameFile(const std::string& A, const std::string& B) {
  struct stat a {}, b {};
  if (::stat(A.c_str(), &a) != 0 || ::stat(B.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void SUBRttTranslatorLarge(const std::string& SourceFile, const std::string& VectorFile1,
                           const std::string& TargetFile, int32_t& Mode, double& Offset,
                           const std::string& VectorFile2, const std::string& TaskLabel) {
  HPTrapInRunGeneration(
      [&] { translatorLarge(SourceFile, VectorFile1, TargetFile, Mode, Offset, VectorFile2, TaskLabel); });
}

// The two unused arguments are ignored; FX always places each value at the nearest pixel.
void SUBRttDirectTranslatorLarge(const std::string& SourceFile, const std::string& GeometryFile,
                                 const std::string& VectorFile1, const std::string& TargetFile, int32_t Unused1,
                                 double Unused2, const std::string& VectorFile2) {
  (void)Unused1;
  (void)Unused2;
  HPTrapInRunGeneration(
      [&] { directTranslatorLarge(SourceFile, GeometryFile, VectorFile1, TargetFile, VectorFile2); });
}
