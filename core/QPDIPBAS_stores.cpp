#include "core/QPDIPBAS_stores.h"

#include <algorithm>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/events.h"

namespace {

void copyWhole(ImageMatrix& dst, const ImageMatrix& src) {
  if (DIPBasCopyHook != nullptr)
    DIPBasCopyHook(dst, src);
  else
    dst = src;
}

bool validStore(int32_t n) { return n >= 0 && n < RMStoreCount; }

void status(const std::string& text) { HFSStatus(text); }

void phase(const std::string& text) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(text);
  s.refresh();
}

// The progress bar's maximum for a copy: a single-precision value from the
// upper row bound.
void progressMax(const ImageMatrix& m, double extra) {
  HFS().ProgressBar1().setMax(static_cast<float>(static_cast<double>(m.yhi()) / 20.0 + extra));
}

void progressValue(double v) { HFS().ProgressBar1().setValue(v); }

// Runs one step of an operation under the operation's trap. A fault goes to
// HPErrorReport with the label; its answer 4 repeats the step, 5 goes on with
// the next step (true), anything else leaves the operation (false).
// beforeReport puts the stores into the state the report should see.
template <class Step, class Before>
bool trapped(const char* label, Step&& step, Before&& beforeReport) {
  for (;;) {
    try {
      step();
      return true;
    } catch (...) {
      HPCatchFault();
    }
    beforeReport();
    const int16_t answer = HPErrorReport(std::string(label));
    HPClearFault();
    if (answer == 4) continue;
    return answer == 5;
  }
}

// Gives store b the shape of store a through `shape` (which may throw). When
// that fails, b gets back the header and occupancy it had, so that its header
// never describes an array it does not have.
template <class Shape>
bool reshapeTarget(const char* label, int32_t a, int32_t b, Shape&& shape) {
  const FIXHeader oldHeader = RMHeader[b];
  const int16_t oldOccupied = RMOccupied[b];
  bool failed = false;
  const bool goOn = trapped(
      label,
      [&] {
        failed = false;
        shape();
      },
      [&] {
        failed = true;
        RMHeader[b] = oldHeader;
        RMOccupied[b] = oldOccupied;
      });
  return goOn && !failed;
}

// The copy of a into b; false when refused or when the trap left it.
bool copyArray(int32_t a, int32_t b) {
  if (RMOccupied[a] == 0) {
    status("Bildspeicher kopieren fehlgeschlagen: Quellbild (" + std::to_string(a) + ") ist leer.");
    FIXErrCode = 57;
    return false;
  }
  const FIXHeader oldHeader = RMHeader[b];
  const int16_t oldOccupied = RMOccupied[b];
  bool failed = false;
  const bool goOn = trapped(
      "Fehler bei Bild kopieren",
      [&] {
        // Inside the step, so that a repeated step sets them again.
        failed = false;
        RMOccupied[b] = -1;
        RMHeader[b] = RMHeader[a];
        progressMax(RMMat[a], 0.0);
        // New bounds and a block copy of the contiguous array; memory that
        // is large enough is reused.
        copyWhole(RMMat[b], RMMat[a]);
      },
      [&] {
        failed = true;
        RMHeader[b] = oldHeader;
        RMOccupied[b] = oldOccupied;
      });
  if (!goOn || failed) return false;
  if (a == 4) GLBUndoValid = 0;
  progressValue(0);
  status("Bildspeicher " + std::to_string(a) + " nach " + std::to_string(b) + " kopiert: Fertig.");
  return true;
}

}  // namespace

DIPBasTargetStore::DIPBasTargetStore(int32_t store) : store_(store) {
  if (!validStore(store_)) return;
  header_ = RMHeader[store_];
  occupied_ = RMOccupied[store_];
}

DIPBasTargetStore::~DIPBasTargetStore() {
  if (settled_ || !validStore(store_)) return;
  RMHeader[store_] = header_;
  RMOccupied[store_] = occupied_;
}

void DIPBasTargetStore::made(const FIXHeader& header, const ImageMatrix& pixels) {
  if (FIXMatDescribed(header, pixels)) settled_ = true;
}

void DIPBasTargetStore::made() { settled_ = true; }

int16_t DIPBasProgress(int32_t row, const std::string& title) {
  if (row % 20 != 0) return 0;
  platform::ProgressSink& bar = HFS().ProgressBar1();
  float v = static_cast<float>(static_cast<double>(row) / 20.0);
  if (static_cast<float>(bar.max()) < v) v = static_cast<float>(bar.max());
  if (static_cast<float>(bar.min()) > v) v = static_cast<float>(bar.min());
  bar.setValue(v);
  status(title + ": Adresse " + std::to_string(row));
  platform::doEvents();
  if (FIXAbortSignal == -1) {
    FIXAbortSignal = 0;
    FIXErrCode = 90;
    status(title + ": abgebrochen.");
    GLBAbortSeen = -1;
    return -1;
  }
  return 0;
}

namespace {

// The store holding the accumulator's pixels while they are lent, 0 = none.
int32_t lentTo = 0;

// DIPBasLoadStore, or with `lend` DIPBasLendAccu after its settling: the same
// entries, texts and events; lent, the two arrays are exchanged after the
// events instead of copied, so that no window event meets them exchanged
// before the command has set its busy flag.
void loadStore(int32_t n, bool lend) {
  if (!validStore(n)) return;
  if (n == 0) {  // store 0 is the fixed other party
    FIXErrCode = 57;
    return;
  }
  if (RMOccupied[0] == 0) {
    status("Bildspeicher laden fehlgeschlagen: Der Akkumulator (0) ist leer");
    FIXErrCode = 57;
    return;
  }
  RMOccupied[n] = -1;
  RMFileName[n] = RMFileName[0];
  RMHeader[n] = RMHeader[0];
  const bool goOn = trapped(
      "Fehler bei Bild zurückspeichern",
      [&] {
        RMOccupied[n] = -1;  // again when the step is repeated after the trap freed it
        progressMax(RMMat[0], 1.0);
        phase("LOAD");
        if (!lend) copyWhole(RMMat[n], RMMat[0]);
        progressValue(1);
      },
      [&] {
        // A failed load leaves the target free with a one-element array.
        RMMat[n].shrink(1);
        RMOccupied[n] = 0;
      });
  if (!goOn) return;
  if (n == 4) GLBUndoValid = -1;
  phase("");
  status("Bildspeicher " + std::to_string(n) + " geladen.");
  platform::doEvents();
  if (lend) {
    RMMat[n].swap(RMMat[0]);
    lentTo = n;
  }
}

}  // namespace

void DIPBasLoadStore(int32_t n) { loadStore(n, false); }

void DIPBasLendAccu(int32_t n) {
  DIPBasSettleLentAccu();
  loadStore(n, true);
}

bool DIPBasClaimLentAccu(int32_t store) {
  if (store != 0 || lentTo == 0) return false;
  lentTo = 0;
  return true;
}

void DIPBasSettleLentAccu() noexcept {
  if (lentTo == 0) return;
  const int32_t n = lentTo;
  lentTo = 0;
  // The accumulator takes its own array back (nothing to allocate, so it is
  // whole whatever follows); then store n gets its copy, or, when memory
  // fails, is freed as a failed load leaves it.
  RMMat[0].swap(RMMat[n]);
  try {
    copyWhole(RMMat[n], RMMat[0]);
  } catch (...) {
    RMMat[n].shrink(1);
    RMOccupied[n] = 0;
    if (n == 4) GLBUndoValid = 0;
  }
}

void DIPBasMoveBack(int32_t n) {
  if (!validStore(n)) return;
  if (n == 0) {
    FIXErrCode = 57;
    return;
  }
  if (RMOccupied[n] == 0) {
    status("Bildspeicher zurückspeichern fehlgeschlagen: Das Quellbild (" + std::to_string(n) + ") ist leer");
    FIXErrCode = 57;
    return;
  }
  const FIXHeader oldHeader = RMHeader[0];
  const int16_t oldOccupied = RMOccupied[0];
  bool failed = false;
  const bool goOn = trapped(
      "Fehler bei Bild zurückspeichern",
      [&] {
        // Inside the step, so that a repeated step sets them again.
        failed = false;
        RMHeader[0] = RMHeader[n];
        RMOccupied[0] = -1;
        phase("MOVE");
        progressMax(RMMat[n], 1.0);
        copyWhole(RMMat[0], RMMat[n]);
      },
      [&] {
        // The accumulator keeps its own image whole, so header and
        // occupancy go back to describing it.
        failed = true;
        RMHeader[0] = oldHeader;
        RMOccupied[0] = oldOccupied;
      });
  if (!goOn || failed) return;
  if (n == 4) GLBUndoValid = 0;
  progressValue(0);
  status("Bildspeicher " + std::to_string(n) + " zurückgespeichert: Fertig.");
  phase("");
}

void DIPBasCopyStore(int32_t a, int32_t b) {
  if (a == b || !validStore(a) || !validStore(b)) return;
  DIPBasCopyArray(a, b);
}

void DIPBasCopyArray(int32_t a, int32_t b) {
  if (!validStore(a) || !validStore(b)) return;
  copyArray(a, b);
}

void DIPBasDuplicate(int32_t a, int32_t b) {
  if (!validStore(a) || !validStore(b)) return;
  if (RMOccupied[a] == 0) {
    status("Bildspeicher duplizieren fehlgeschlagen: Quellbild (" + std::to_string(a) + ") ist leer.");
    FIXErrCode = 57;
    return;
  }
  const FIXHeader sourceHeader = RMHeader[a];
  const ImageMatrix& s = RMMat[a];
  const int64_t xlo = s.xlo(), xhi = s.xhi(), ylo = s.ylo(), yhi = s.yhi(), blo = s.blo(), bhi = s.bhi();
  if (!reshapeTarget("Fehler bei Bild duplizieren", a, b, [&] {
        RMOccupied[b] = -1;
        RMHeader[b] = sourceHeader;
        RMMat[b].redim(xlo, xhi, ylo, yhi, blo, bhi, 0.0f);
      }))
    return;
  progressMax(RMMat[b], 0.0);
  if (a == 4) GLBUndoValid = 0;
  progressValue(0);
  status("Bildspeicher " + std::to_string(a) + " nach " + std::to_string(b) + " dupliziert: Fertig.");
}

void DIPBasNewAndClear(int32_t a, int32_t b, float value) {
  if (!validStore(a) || !validStore(b)) return;
  if (RMOccupied[a] == 0) {
    status("Bild neu anlegen und löschen fehlgeschlagen: Quellbild (" + std::to_string(a) + ") ist leer.");
    FIXErrCode = 57;
    return;
  }
  const FIXHeader sourceHeader = RMHeader[a];
  const ImageMatrix& s = RMMat[a];
  const int64_t xlo = s.xlo(), xhi = s.xhi(), ylo = s.ylo(), yhi = s.yhi(), blo = s.blo(), bhi = s.bhi();
  if (!reshapeTarget("Fehler bei Bild anlegen und löschen", a, b, [&] {
        RMOccupied[b] = -1;
        RMHeader[b] = sourceHeader;
        RMMat[b].redim(xlo, xhi, ylo, yhi, blo, bhi, 0.0f);
      }))
    return;
  ImageMatrix& t = RMMat[b];
  progressMax(t, 0.0);
  const std::string title = "Bild " + std::to_string(b) + " neu anlegen und löschen";
  const int64_t nx = t.nx();
  for (int64_t y = t.ylo(); y <= t.yhi(); ++y) {
    for (int64_t band = t.blo(); band <= t.bhi(); ++band) std::fill_n(t.row(y, band), nx, value);
    if (DIPBasProgress(static_cast<int32_t>(y), title) == -1) return;
  }
  progressValue(0);
  status("Bild " + std::to_string(b) + " neu angelegt und gelöscht: Fertig.");
}

void DIPBasSwapStores(int32_t a, int32_t b) {
  if (a == b || !validStore(a) || !validStore(b)) return;
  DIPBasSwapArrays(a, b);
}

void DIPBasSwapArrays(int32_t a, int32_t b) {
  if (!validStore(a) || !validStore(b)) return;
  for (int32_t k : {a, b}) {
    if (RMOccupied[k] == 0) {
      status("Bildspeicher tauschen fehlgeschlagen: Quellbild (" + std::to_string(k) + ") ist leer.");
      FIXErrCode = 57;
      return;
    }
  }
  if (a == 31 || b == 31) {
    status("Bildspeicher tauschen fehlgeschlagen: Bildspeicher RM31: wird als Arbeitsbild gebraucht.");
    FIXErrCode = 92;
    return;
  }
  ImageMatrix& A = RMMat[a];
  ImageMatrix& B = RMMat[b];
  if (A.xlo() == B.xlo() && A.xhi() == B.xhi() && A.ylo() == B.ylo() && A.yhi() == B.yhi() && A.nb() == B.nb()) {
    // In place: headers and names through store 31's table entries, pixels row
    // by row, band by band.
    RMHeader[31] = RMHeader[a];
    RMHeader[a] = RMHeader[b];
    RMHeader[b] = RMHeader[31];
    RMFileName[31] = RMFileName[a];
    RMFileName[a] = RMFileName[b];
    RMFileName[b] = RMFileName[31];
    HFS().ProgressBar1().setMax(static_cast<float>(static_cast<double>(A.yhi()) / 20.0));
    const std::string title = "Bildspeicher " + std::to_string(a) + " und " + std::to_string(b) +
                              " unter Erhalt der Speicherplätze tauschen, Zeile ";
    const int64_t nx = A.nx();
    for (int64_t y = A.ylo(); y <= A.yhi(); ++y) {
      for (int64_t band = 0; band < A.nb(); ++band) {
        float* ra = A.row(y, A.blo() + band);
        std::swap_ranges(ra, ra + nx, B.row(y, B.blo() + band));
      }
      if (DIPBasProgress(static_cast<int32_t>(y), title) == -1) return;
    }
    if (a == 4) GLBUndoValid = 0;
    progressValue(0);
    status("Bildspeicher " + std::to_string(a) + " und " + std::to_string(b) +
           " unter Erhalt der Speicherplätze getauscht: Fertig.");
    return;
  }
  // Different shapes: through work store 31. A copy that fails stops the swap
  // with both stores whole, so no image is lost on the way.
  const std::string nameA = RMFileName[a], nameB = RMFileName[b];
  if (!copyArray(a, 31)) return;
  if (!copyArray(b, a)) {
    RMHeader[a] = RMHeader[31];  // a's pixels were not touched
    return;
  }
  if (!copyArray(31, b)) {
    RMHeader[b] = RMHeader[a];  // b's pixels were not touched; a holds b's image
    RMMat[a].swap(RMMat[31]);   // a gets its own image back from the work store
    RMHeader[a] = RMHeader[31];
    return;
  }
  RMFileName[a] = nameB;
  RMFileName[b] = nameA;
  RMMat[31].shrink(1);
  RMOccupied[31] = 0;
  status("Bildspeicher " + std::to_string(a) + " und " + std::to_string(b) +
         " unter Einschaltung eines Arbeitsbildspeichers getauscht: Fertig.");
}

void DIPBasFreeStore(int32_t n) {
  if (!validStore(n)) return;
  const uint8_t code = FIXErrCode;
  RMMat[n].shrink(0);
  RMOccupied[n] = 0;
  RMFileName[n].clear();
  int32_t X = 1, Y = 1;
  uint8_t NoB = 1;
  FIXHdrInit(RMHeader[n], X, Y, NoB, 1, "BINARY");
  FIXErrCode = code;
}
