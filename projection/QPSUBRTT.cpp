// The frame of the script engines, the inverse transformator T and the point function.
#include "projection/QPSUBRTT.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "projection/QPSUBRTT_frame.h"
#include "script/RTA.h"
#include "script/RTAAssembler.h"
#include "script/RTAProcessor.h"
#include "script/RTAServices.h"

namespace {
// Line terminator the assembler expects after every program line; the storage-8 question also uses
// it for its blank lines.
constexpr const char* kCrLf = "\r\n";
}  // namespace

// ---- frame ---------------------------------------------------------------------------

std::string RTTReadProgram(const std::string& File) {
  // Binary mode keeps CR bytes in the data, so the loop below decides line ends itself.
  std::ifstream in(File, std::ios::binary);
  // An empty name or a failed open raises the file-not-found fault before anything is read.
  if (File.empty() || !in) platform::raiseFault(platform::kFaultFileNotFound);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() counts as an access fault; the eof and fail bits set by reading to the end are
  // expected.
  if (in.bad()) platform::raiseFault(platform::kFaultPathFileAccess);
  std::string text;
  // One eighth extra room for the CRs added to lone-LF lines, plus two bytes for a last line that
  // had no terminator.
  text.reserve(bytes.size() + bytes.size() / 8 + 2);
  size_t start = 0;
  // Each line gets exactly one CR LF. Example: "a\nb\r\nc" gives "a\r\nb\r\nc\r\n". A trailing LF
  // adds no empty line, because start then equals the size. An empty file gives an empty text,
  // which RTTProgramEmpty catches.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    size_t stop = end;
    // Only a CR directly before the line end is dropped; a CR inside a line stays in the text.
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    text.append(bytes, start, stop - start);
    text += kCrLf;
    start = next;
  }
  // The conversion runs after normalising, so it sees whole CR LF lines.
  return platform::fromCp1252(text);
}

// Compares the unit string reported for the header; an unknown or empty unit counts as metres.
// Example: "cm" gives 100 and "mm" gives 1000. Inches give 1000/25.4 ≈ 39.37, and a degree is
// counted as sixty times GLBNauticalMile.
double RTTUnitFactor(const FIXHeader& Hdr) {
  std::string unit;
  FIXCoordGetPixelParameters(Hdr, &unit);
  if (unit == "km") return 1.0 / 1000.0;
  if (unit == "m") return 1.0;
  if (unit == "cm") return 100.0;
  if (unit == "mm") return 1000.0;
  if (unit == "\u00b5") return 1000000.0;
  if (unit == "\u00b0") return 1.0 / (60.0 * GLBNauticalMile);
  if (unit == "\"") return 1000.0 / 25.4;
  if (unit == "E") return 10000.0;
  if (unit == "F") return 100000.0;
  return 1.0;
}

void SUBRttAssemble(std::string& Text, const FIXHeader& SourceHdr, const FIXHeader& TargetHdr) {
  double radius = GLBEarthRadius;
  double flattening = GLBEarthFlattening;
  // Each frame centre is the midpoint of its SW and NE corners. Example: SWPX 0 and NEPX 10 give
  // cx 5.
  double cx = (fixCur(SourceHdr.GeoSWPX) + fixCur(SourceHdr.GeoNEPX)) / 2;
  double cy = (fixCur(SourceHdr.GeoSWPY) + fixCur(SourceHdr.GeoNEPY)) / 2;
  double cxt = (fixCur(TargetHdr.GeoSWPX) + fixCur(TargetHdr.GeoNEPX)) / 2;
  double cyt = (fixCur(TargetHdr.GeoSWPY) + fixCur(TargetHdr.GeoNEPY)) / 2;
  double fs = RTTUnitFactor(SourceHdr);
  double ft = RTTUnitFactor(TargetHdr);
  // Cleared right before assembling, so the code left afterwards comes from RTAAssemble alone.
  FIXErrClear();
  RTAAssemble(Text, radius, flattening, cx, cy, cxt, cyt, fs, ft);
}

bool RTTProgramEmpty(const std::string& Text, const RTTEngineTexts& T) {
  if (!Text.empty()) return false;
  // Callers end the command as soon as this returns true, leaving code 37 for the caller.
  FIXErrCode = 37;
  HFSStatus(T.Name + ": Datei war leer. Dateiende erreicht.");
  return true;
}

bool RTTAssembleChecked(std::string& Text, const FIXHeader& SourceHdr, const FIXHeader& TargetHdr,
                        const RTTEngineTexts& T, bool* Reported) {
  // Reset first, so the abort path also leaves false.
  if (Reported) *Reported = false;
  SUBRttAssemble(Text, SourceHdr, TargetHdr);
  // The operator-abort codes are tested before the general case; they end the command without an
  // error report.
  if (FIXErrCode == 90 || FIXErrCode == 91) {
    HFSStatus(T.AssemblyName + ": Beim Assemblieren abgebrochen");
    return false;
  }
  // Other assembler errors are reported and cleared, and the command goes on with whatever program
  // was assembled.
  if (FIXErrCode != 0) {
    HPSetErrorSubtext("RT: Assemblerfehler");
    HPErrorReport();
    FIXErrCode = 0;
    if (Reported) *Reported = true;
  }
  return true;
}

namespace {

// One band of BYTE, 1000 x 500; used for a new target and for an interim image in storage 8.
FIXHeader newGeometry() {
  FIXHeader h;
  int32_t X = 1000, Y = 500;
  uint8_t B = 1;
  FIXHdrInit(h, X, Y, B, 0, "BYTE");
  return h;
}

void clearToEmpty(FIXHeader& h, ImageMatrix& m, platform::StatusSink* status = nullptr,
                  platform::ProgressSink* progress = nullptr) {
  // The global clear value is switched to the first band's empty value only for this clear, then
  // put back for other callers.
  const float clearValue = FIXClearValue;
  FIXClearValue = GLBBandEmpty[0];
  FIXMatClear(h, m, GLBBandEmpty, status, progress);
  FIXClearValue = clearValue;
}

void debuggerMessage(const std::string& text) {
  RTAServices& s = RTAS();
  s.DebuggerMessage(text);
  s.DebuggerRepaint();
}

}  // namespace

void RTTClearToEmpty(FIXHeader& Hdr, ImageMatrix& Mat, platform::StatusSink* Status,
                     platform::ProgressSink* Progress) {
  clearToEmpty(Hdr, Mat, Status, Progress);
}

bool RTTTargetGeometry(FIXHeader& Geometry, const RTTEngineTexts& T) {
  // Mode 2 takes its geometry from storage 8. If that storage is free, the user may have an empty
  // interim image made there instead.
  if (OPTGeoTarMod == 2) {
    if (RMOccupied[8] == 0) {
      const std::string q = std::string("Sekundäroperand nicht geladen. Soll er mit einem Bild 1000 x 500 "
                                        "geladen werden?") +
                            kCrLf + kCrLf + "(Bei Nein kann das Programm nicht gestartet werden.)";
      if (T.DebuggerLine) debuggerMessage(q);
      if (platform::MsgBox(q, platform::kMbYesNo, T.BoxTitle) != platform::kIdYes) {
        // A No is not an error: the command ends with code 0.
        FIXErrCode = 0;
        return false;
      }
      FIXHeader h = newGeometry();
      clearToEmpty(h, RMMat[8]);
      // A failed clear leaves storage 8 unmarked, with the code kept.
      if (FIXErrCode != 0) return false;
      RMHeader[8] = h;
      RMFileName[8] = "<Interims-Sekundäroperand>";
      // -1 marks the storage as holding the interim image rather than a loaded file.
      RMOccupied[8] = -1;
    } else if (T.DebuggerLine) {
      debuggerMessage(T.SecondaryLine);
    }
    Geometry = RMHeader[8];
    return true;
  }
  if (OPTGeoTarMod == 3) {
    const std::string file = SUBDatOpenDialog("Datei mit Zielkoordinatensystem", "Fixbilder|*.fix");
    FIXHdrRead(Geometry, file);
    if (FIXErrCode != 0) {
      // The code is saved across the message box and set back, so the caller still sees the read
      // failure.
      const uint8_t code = FIXErrCode;
      platform::MsgBox(T.UnreadableGeometry + file + " nicht lesbar. Fehlercode: " + std::to_string(code),
                       platform::kMbOK);
      FIXErrCode = code;
      return false;
    }
    return true;
  }
  // 1, and any value the options window never gives: a new image.
  Geometry = newGeometry();
  return true;
}

// Size and geo-frame fields come from Geometry; every other field, such as type and bands, stays
// as in the source.
FIXHeader RTTDeriveHeader(const FIXHeader& SourceHdr, const FIXHeader& Geometry) {
  FIXHeader h = SourceHdr;
  h.ImgXXXX = Geometry.ImgXXXX;
  h.ImgYYYY = Geometry.ImgYYYY;
  h.GeoType = Geometry.GeoType;
  h.GeoTyp2 = Geometry.GeoTyp2;
  h.GeoNUni = Geometry.GeoNUni;
  h.GeoMUni = Geometry.GeoMUni;
  h.GeoSWPX = Geometry.GeoSWPX;
  h.GeoSWPY = Geometry.GeoSWPY;
  h.GeoNEPX = Geometry.GeoNEPX;
  h.GeoNEPY = Geometry.GeoNEPY;
  h.GeoScaX = Geometry.GeoScaX;
  h.GeoScaY = Geometry.GeoScaY;
  return h;
}

bool RTTInitTarget(ImageMatrix& Target, int32_t TargetStore, const FIXHeader& Hdr) {
  // An out-of-range storage index raises the subscript fault before the array or RMHeader is
  // touched.
  if (TargetStore < 0 || TargetStore >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  HFServices& hf = HFS();
  FIXHeader h = Hdr;
  // The shape is taken before clearing, to tell afterwards whether the clear re-dimensioned the
  // array.
  const int64_t xlo = Target.xlo(), xhi = Target.xhi(), ylo = Target.ylo(), yhi = Target.yhi(), bhi = Target.bhi();
  const bool hadData = !Target.empty();
  clearToEmpty(h, Target, &hf.Text2(), &hf.ProgressBar1());
  // Taken straight after the clear, before the status text can change it.
  const uint8_t code = FIXErrCode;
  const bool reshaped = Target.empty() != !hadData || Target.xlo() != xlo || Target.xhi() != xhi ||
                        Target.ylo() != ylo || Target.yhi() != yhi || Target.bhi() != bhi;
  // A refused clear leaves the array as it was, and the header with it; one
  // that stopped after re-dimensioning gets the header of its new shape.
  if (code == 0 || reshaped) RMHeader[static_cast<size_t>(TargetStore)] = h;
  if (code != 0) {
    HFSStatus("Fehler bei Zielbildinitialisierung, Code " + std::to_string(code));
    // Set back after the status call, so the caller sees the clear's code.
    FIXErrCode = code;
    return false;
  }
  return true;
}

void RTTFinish(const std::string& FinishName) {
  FIXErrCode = 0;
  double errors = 0;
  // Errors are counted per instruction across the whole code table; any count above zero selects
  // ": Fertig.".
  for (const RTACodeLine& c : RTACode) errors += c.Errors;
  HFSStatus(FinishName + ", " + RTATaskTitle + (errors > 0 ? ": Fertig." : ": Ohne Fehler beendet."));
}

// ---- T --------------------------------------------------------------------------------

namespace {

const RTTEngineTexts kTexts{"Projection engine/Transformator", "Projection engine/Transformator",
                            "Projection engine/Transformator", "RTA-Maschine"};

void transformator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                   int32_t& Mode, const std::string& ProgramFile) {
  // Example: Mode 0 becomes 1 and Mode 7 becomes 4; the caller's variable is changed too.
  Mode = std::clamp(Mode, 1, 4);
  std::string text = RTTReadProgram(ProgramFile);
  FIXErrCode = 0;
  FIXHeader geometry;
  // The geometry question comes before the empty-program check, so it is asked even for an empty
  // file.
  if (!RTTTargetGeometry(geometry, kTexts)) return;
  const FIXHeader source = RTTHeaderOf(SourceStore);
  // The derived header is both the assembler's target frame and the new target's header, so the
  // program's target centre and unit factor match the image it fills.
  const FIXHeader derived = RTTDeriveHeader(source, geometry);
  if (RTTProgramEmpty(text, kTexts)) return;
  if (!RTTAssembleChecked(text, source, derived, kTexts)) return;
  if (!RTTInitTarget(Target, TargetStore, derived)) return;

  const RTTGrid src(source), tgt(derived);
  const int64_t tnx = Target.nx();
  float* tdata = Target.data();
  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(static_cast<double>(Target.yhi()) / 20.0);
  const std::string title = "Projection engine T, " + RTATaskTitle +
                            (Mode == 1 ? ", nächster Nachbar" : ", bilinear/kubisch");
  const std::string abortText =
      Mode == 1 ? "Projection engine/Transformator: Prozess abgebrochen." : "Projection engine T: Prozess abgebrochen.";
  const RTTFetch fetch(Source, Target, Mode);
  // Symbol-table slots of the program's x, y inputs and its x', y' outputs; they are fixed once
  // assembly is done.
  const size_t ix = static_cast<size_t>(RTAInputIndex[0]), iy = static_cast<size_t>(RTAInputIndex[1]);
  const size_t ox = static_cast<size_t>(RTAOutputIndex[0]), oy = static_cast<size_t>(RTAOutputIndex[1]);

  for (int64_t j = Target.ylo(); j <= Target.yhi(); ++j) {
    // The target geo y is computed once per row; x changes per element.
    const double gy = tgt.geoY(static_cast<double>(j));
    // Rows lie nx floats apart from data(); fetch reaches the other bands from this element.
    float* trow = tdata + (j - Target.ylo()) * tnx;
    for (int64_t i = Target.xlo(); i <= Target.xhi(); ++i) {
      RTASymbols[ix].Value = tgt.geoX(static_cast<double>(i));
      RTASymbols[iy].Value = gy;
      RTAProcessor();
      // An abort returns at once, skipping RTTFinish and the pixel-vector resize; the target keeps
      // the rows filled so far.
      if (FIXErrCode == 90 || FIXErrCode == 91) {
        HFSStatus(abortText);
        return;
      }
      // The program's output coordinates are mapped back into the source image, and fetch samples
      // there by Mode.
      const double sx = src.imgX(RTASymbols[ox].Value), sy = src.imgY(RTASymbols[oy].Value);
      fetch(sx, sy, trow + (i - Target.xlo()));
    }
    // A non-zero progress result ends the command after a complete row.
    if (DIPBasProgress(static_cast<int32_t>(j), title) != 0) return;
  }
  hf.ProgressBar1().setValue(0);
  RTTFinish(kTexts.FinishName);
  GEOPixelVector.redim(1, 1);
}

}  // namespace

void SUBRttTransformator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         int32_t& Mode, const std::string& ProgramFile) {
  // Runs the engine inside HPTrapInRunGeneration.
  HPTrapInRunGeneration([&] { transformator(Source, SourceStore, Target, TargetStore, Mode, ProgramFile); });
}

// ---- the point function ------------------------------------------------------------

bool SUBRttCallFunction(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                        QRLList<double>& Inputs, QRLList<double>& Outputs, const std::string& ProgramFile,
                        int32_t Mode) {
  (void)Source;
  (void)Target;
  // Name and AssemblyName are the only texts this function's steps use.
  static const RTTEngineTexts texts{"Color engine/Transformator", "Color engine/Transformator", "", ""};
  bool usable = false;
  if (Mode == 1) {
    HPTrapInRunGeneration([&] {
      std::string text = RTTReadProgram(ProgramFile);
      FIXErrCode = 0;
      if (RTTProgramEmpty(text, texts)) return;
      bool reported = false;
      // Both storages' headers provide the predefined values; the program is not tied to a target
      // array.
      if (!RTTAssembleChecked(text, RTTHeaderOf(SourceStore), RTTHeaderOf(TargetStore), texts, &reported)) return;
      // Protocol lines passed over in the halt window count as errors too.
      usable = !reported && FIXErrCode == 0 && RTAProtocol.empty();
    });
  } else if (Mode == 2) {
    HPTrapInRunGeneration([&] {
      // Lists whose lower bound is above 0 end the call without running the program.
      if (Inputs.lbound > 0 || Outputs.lbound > 0) return;
      const int32_t n = Inputs.ubound();
      // For n outside 1..8 the program still runs once, but no inputs are set and no outputs are
      // read. Example: n 3 fills the first three input slots from Inputs(1..3) and reads
      // Outputs(1..3) back.
      const bool used = n >= 1 && n <= 8;
      if (used)
        for (int32_t k = 1; k <= n; ++k)
          RTASymbols.at(static_cast<size_t>(RTAInputIndex[static_cast<size_t>(k - 1)])).Value = Inputs(k);
      RTAProcessor();
      if (used)
        for (int32_t k = 1; k <= n; ++k)
          Outputs(k) = RTASymbols.at(static_cast<size_t>(RTAOutputIndex[static_cast<size_t>(k - 1)])).Value;
    });
  }
  // Only mode 1 can return true; mode 2 and any other mode give false.
  return usable;
}
