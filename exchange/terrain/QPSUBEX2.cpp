/*
 * Three index-list operations read a text list of X, Y, Z and index lines through
 * EXCLstLineReader, classify each line with SUBIdxListParseLine and write their results through
 * OutFile, which gathers text and renames it over the target only at commit. SUBIdxListRtaEngine
 * passes each valid point through a loaded transformation program, SUBIdxListGeoTo3D turns two
 * angles into Cartesian coordinates, and SUBIdxListToVpa draws each index segment as LINE
 * statements in three projection files. Each operation keeps its dialog values in a global record
 * set to defaults on first use, asks for its files, then runs its file work inside fileWork, so a
 * run-time fault ends it with code 86 and a status text. Progress goes to the status line after
 * every line read.
 */
#include "exchange/terrain/QPSUBEX2.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "exchange/terrain/QPEXCLST.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/dialogs.h"

namespace {

constexpr const char* kRtaTitle = "RTA Uni engine";
constexpr const char* kGeoTitle = "Indexlistentransformation geographisch in 3-D XYZ";
constexpr const char* kVpaTitle = "Indexlistenkonvertierung in VPA";
// Dialog filter in the form description|pattern; all three operations offer only *.xyz lists.
constexpr const char* kFilter = "Indexlisten|*.xyz";

// Only the space counts, so trimBlanks leaves tabs in place: a line starting with a tab is neither
// empty nor a comment, and the parser's own separator set then skips the tab.
bool isBlank(char c) { return c == ' '; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A text file built in memory and written through a temporary file renamed
// over the target at commit.
class OutFile {
 public:
  explicit OutFile(const std::string& path) : file_(path) {
    struct stat old {};
    // An existing target passes its permission bits to the replacement file, so the rename at
    // commit keeps them; a new target keeps the replacement file's own mode.
    if (::stat(path.c_str(), &old) == 0) ::fchmod(file_.fd(), old.st_mode & 07777);
  }
  void add(std::string_view text) {
    out_.append(text);
    // Buffered text is written once it reaches 1 MiB (1,048,576 bytes), which bounds memory on
    // large lists.
    if (out_.size() >= (1u << 20)) flush();
  }
  void commit() {
    flush();
    // The rest of the buffer is written before the replacement takes the target's name; text added
    // after this call is never written.
    file_.commit();
  }

 private:
  void flush() {
    // Each flush writes at the running offset, so chunks land in the file in the order they were
    // added.
    fixio::writeAt(file_.fd(), out_.data(), out_.size(), offset_);
    offset_ += static_cast<int64_t>(out_.size());
    out_.clear();
  }
  fixio::ReplaceFile file_;
  std::string out_;
  int64_t offset_ = 0;
};

// lines counts every line read, empty and comment lines included; valid and invalid count data
// lines only.
std::string closing(const char* title, int64_t lines, int64_t valid, int64_t invalid) {
  return std::string(title) + ". " + std::to_string(lines) + " Zeilen gelesen, " + std::to_string(valid) +
         " gültige Punkte (" + std::to_string(invalid) + " ungültige Punkte).";
}

std::string progressText(const char* title, int64_t lines, int64_t valid) {
  return std::string(title) + ": Zeile " + std::to_string(lines) + ", Punkt " + std::to_string(valid);
}

// Runs an operation's file work; a fault ends it with 86 and a status text.
template <class Body>
void fileWork(const char* title, Body body) {
  FIXErrCode = 0;
  bool trapped = true;  // a script run's own fault code is no file fault
  // trapped becomes false whenever body() returns here, an early return inside body included; it
  // stays true only when the trap ends the body, and only then is code 86 reported as a file
  // fault.
  HPTrapInRunGeneration([&] {
    body();
    trapped = false;
  });
  if (trapped && FIXErrCode == 86) HFSStatus(std::string(title) + ": Dateifehler (" + FIXErrDescription + "), Funktionsabbruch.");
}

// Asks for the source and the target list; false (with the operation's
// status text) when either name is missing.
bool askListNames(const char* title, const char* sourceTitle, const char* targetTitle, std::string& source,
                  std::string& target) {
  source = SUBDatOpenDialog(sourceTitle, kFilter);
  if (source.empty()) {
    HFSStatus(std::string(title) + ": Kein Quellistenname eingegeben, Funktionsabbruch.");
    return false;
  }
  // The target dialog appears only after a source name was given.
  target = SUBDatSaveDialog(targetTitle, kFilter);
  if (target.empty()) {
    HFSStatus(std::string(title) + ": Kein Ziellistenname eingegeben, Funktionsabbruch.");
    return false;
  }
  return true;
}

// The plot files' number: four decimals and a decimal point.
std::string num4(double v) { return QRLFormat(v, "0.0000", '.'); }

// A point in one view: h and v are plot coordinates, d the depth along the viewing axis, whose
// sign picks foreground (d >= 0) or background.
struct View {
  double h, v, d;
};

// The three views of a point: along X, along Y, along Z.
void views(double x, double y, double z, View (&out)[3]) {
  // Along X the plot shows (y, z), along Y (-x, z), along Z (x, y); the dropped coordinate becomes
  // the depth.
  out[0] = {y, z, x};
  out[1] = {-x, z, y};
  out[2] = {x, y, z};
}

// plotted is false for grey value -1; grey is the "g,g,g" colour text of a statement.
struct Side {
  bool plotted;
  std::string grey;
};

// The statements of one view for the piece from p to c.
std::string group(const View& p, const View& c, const Side& fg, const Side& bg, bool marks) {
  const Side& ps = p.d >= 0 ? fg : bg;
  const Side& cs = c.d >= 0 ? fg : bg;
  auto point = [](double h, double v) { return num4(h) + "," + num4(v); };
  auto line = [&](const std::string& a, const std::string& b, const Side& s) {
    return "LINE  " + a + " " + b + " " + s.grey + "\r\n";
  };
  std::string out;
  const std::string P = point(p.h, p.v), C = point(c.h, c.v);
  // Both ends on one side: one line in that side's grey, or nothing if that side is not plotted;
  // the mark goes at the current point only.
  if ((p.d >= 0) == (c.d >= 0)) {
    if (!ps.plotted) return out;
    if (marks) out += "FATPIXEL  " + C + " " + cs.grey + "\r\n";
    out += line(P, C, ps);
  } else {
    double D = p.d - c.d;
    // A difference below 1e-9 in size is replaced by 1e-9 so the division stays finite.
    if (std::fabs(D) < 1e-9) D = 1e-9;
    // t is where the depth reaches zero between p and c: p.d = 2, c.d = -1 gives D = 3 and t =
    // 2/3, so with p.h = 0 and c.h = 3 the split point has h = 2.
    const double t = p.d / D;
    const std::string S = point(p.h - (p.h - c.h) * t, p.v - (p.v - c.v) * t);
    // Across the plane the piece is split at S: P to S in p's grey, S to C in c's grey, each drawn
    // only where its side is plotted.
    if (marks && cs.plotted) out += "FATPIXEL  " + C + " " + cs.grey + "\r\n";
    if (ps.plotted) out += line(P, S, ps);
    if (cs.plotted) out += line(S, C, cs);
  }
  // A blank line separates the statements of successive pieces.
  if (!out.empty()) out += "\r\n";
  return out;
}

}  // namespace

// Fields split at space, ';', '#', ':', ',' and tab, runs counting as one; only the first four are
// read, so "1,2;3 7 x" is valid with index 7, while three fields make the line Invalid; trimmed
// gets the line without outer spaces for REM output.
IdxLineKind SUBIdxListParseLine(std::string_view line, double (&v)[4], std::string& trimmed) {
  // All four values stay zero for every result but Valid.
  for (double& d : v) d = 0;
  const std::string_view t = trimBlanks(line);
  trimmed.assign(t);
  if (t.empty()) return IdxLineKind::Empty;
  const char c0 = t.front();
  // A leading ';' marks a comment although ';' also separates fields inside a line.
  if (c0 == '\'' || c0 == ';' || c0 == '!' || c0 == '?' || c0 == '/' || c0 == '*') return IdxLineKind::Comment;
  auto sep = [](char c) { return c == ' ' || c == ';' || c == '#' || c == ':' || c == ',' || c == '\t'; };
  std::string_view fields[4];
  size_t n = 0, i = 0;
  while (n < 4) {
    while (i < t.size() && sep(t[i])) ++i;
    if (i >= t.size()) break;
    const size_t b = i;
    while (i < t.size() && !sep(t[i])) ++i;
    fields[n++] = t.substr(b, i - b);
  }
  if (n < 4) return IdxLineKind::Invalid;
  // QRLStrToDbl decides each number; the split only checks that four fields exist.
  for (size_t k = 0; k < 4; ++k) v[k] = QRLStrToDbl(fields[k]);
  return IdxLineKind::Valid;
}

std::string SUBIdxListFormatLine(const double (&v)[4], bool valid, int32_t decimals, int32_t separator) {
  // Codes 1 to 6 give tab, space, comma, semicolon, comma-space and semicolon-space; any other
  // code joins numbers with nothing.
  static const char* const kSeparators[] = {"\t", " ", ",", ";", ", ", "; "};
  const std::string sep = separator >= 1 && separator <= 6 ? kSeparators[separator - 1] : "";
  // decimals 3 gives the pattern "0.000", 0 or less gives "0", and more than 8 is limited to eight
  // zeros.
  const std::string pattern = decimals <= 0 ? "0" : "0." + std::string(static_cast<size_t>(std::min(decimals, 8)), '0');
  std::string out;
  // An invalid line still yields a line, with -9999 in all four places, so source data lines and
  // output lines stay in step.
  for (int k = 0; k < 3; ++k) out += QRLFormat(valid ? v[k] : -9999.0, pattern, '.') + sep;
  // The index takes the pattern "0" and has no separator after it.
  out += QRLFormat(valid ? v[3] : -9999.0, "0", '.');
  out += "\r\n";
  return out;
}

void SUBIdxListRtaEngine() {
  IdxRtaValues& k = IdxRta;
  // Defaults are set only on first use; later calls start from the values last entered.
  if (!k.initialised) k = IdxRtaValues{true};
  bool aborted = false;
  // The dialog has four fields; the last two are blank and their values are ignored.
  double unused3 = 0, unused4 = 0;
  QRLDialogDouble4(std::string(kRtaTitle) + ": Parameterdialog", "", "Anzahl Nachkommastellen: ", 0, 8, k.decimals,
                   "Separator 1-6 (Tab/Space/,/;/CS/SS):", 1, 6, k.separator, "", 0, 0, unused3, "", 0, 0, unused4,
                   aborted);
  if (aborted) {
    HFSStatus(std::string(kRtaTitle) + ": Abgebrochen. ");
    return;
  }
  // The operation acts on whole numbers: a fractional entry is rounded, so it
  // never selects "no separator" or a free number format.
  k.decimals = std::clamp(platform::roundHalfEven(k.decimals), 0.0, 8.0);
  k.separator = std::clamp(platform::roundHalfEven(k.separator), 1.0, 6.0);
  std::string source, target;
  if (!askListNames(kRtaTitle, "Quellliste mit 3 Koordinatenkomponenten und Indexspalte",
                    "Zielliste mit X, Y, Z und Indexspalte", source, target))
    return;
  const std::string programFile =
      SUBDatOpenDialog("Name des Programmes mit der Transformationsformel", "VA-Rerurezidprogramm|*.rta");
  if (programFile.empty()) {
    HFSStatus(std::string(kRtaTitle) + ": Kein Programmname eingegeben, Funktionsabbruch.");
    return;
  }
  // Checked before any file is opened, so without a script engine the source is not read and no
  // target is written.
  if (SUBIdxListRttCallHook == nullptr) {
    HFSStatus(std::string(kRtaTitle) + ": Skriptmaschine nicht verfügbar, Funktionsabbruch.");
    return;
  }
  // The clamped values are whole, so the casts lose nothing.
  const int32_t d = static_cast<int32_t>(k.decimals), sepCode = static_cast<int32_t>(k.separator);
  fileWork(kRtaTitle, [&] {
    // The source opens before the program loads: an unreadable source ends with fault 86 and no
    // load.
    EXCLstLineReader in(source);
    QRLList<double> inputs(0, 4), outputs(0, 4);
    // Cleared so the check below sees only what the load call (mode 1) sets.
    FIXErrCode = 0;
    // A program that did not load (empty, assembly error, abort while
    // assembling) ends the operation; the load has said why.
    if (!SUBIdxListRttCallHook(inputs, outputs, programFile, 1) || FIXErrCode != 0) return;
    // Written to a temporary file: an abort leaves an older target whole.
    OutFile out(target);
    std::string line, trimmed;
    int64_t lines = 0, valid = 0, invalid = 0;
    double v[4];
    // Reading stops once 7 or fewer bytes remain unread, the tail the reader leaves.
    while (in.remaining() > 7 && in.readLine(line)) {
      ++lines;
      const IdxLineKind kind = SUBIdxListParseLine(line, v, trimmed);
      if (kind == IdxLineKind::Empty || kind == IdxLineKind::Comment) continue;
      double p[4] = {-9999, -9999, -9999, -9999};
      if (kind == IdxLineKind::Valid) {
        // The script's lists are addressed from 1: X, Y, Z and the index go in as 1 to 4, and mode
        // 2 runs the program once per valid point.
        for (int q = 0; q < 4; ++q) inputs(q + 1) = v[q];
        SUBIdxListRttCallHook(inputs, outputs, programFile, 2);
        // Codes 90 and 91 end the run before commit, so the target is not replaced.
        if (FIXErrCode == 90 || FIXErrCode == 91) {
          HFSStatus(std::string(kRtaTitle) + ": Programm abgebrochen.");
          return;
        }
        // Non-finite results become -9999, and the index written is the source's own, not a
        // program output.
        for (int q = 0; q < 3; ++q) p[q] = std::isfinite(outputs(q + 1)) ? outputs(q + 1) : -9999.0;
        p[3] = v[3];
        ++valid;
      } else {
        ++invalid;
      }
      out.add(SUBIdxListFormatLine(p, kind == IdxLineKind::Valid, d, sepCode));
      HFSStatus(progressText(kRtaTitle, lines, valid));
    }
    out.commit();
    HFSStatus(closing(kRtaTitle, lines, valid, invalid));
  });
}

void SUBIdxListGeoTo3D() {
  IdxGeoTo3DValues& k = IdxGeoTo3D;
  if (!k.initialised) k = IdxGeoTo3DValues{true};
  bool aborted = false;
  QRLDialogDouble4(std::string(kGeoTitle) + ": Parameterdialog", "", "Radius:", 0, 1000000, k.radius,
                   "Anzahl Nachkommastellen: ", 0, 8, k.decimals, "System 1-2 (Rechts/Links):", 1, 2, k.system,
                   "Separator 1-6 (Tab/Space/,/;/CS/SS):", 1, 6, k.separator, aborted);
  if (aborted) {
    HFSStatus(std::string(kGeoTitle) + ": Abgebrochen. ");
    return;
  }
  // The operation acts on whole numbers: fractional entries are rounded.
  k.decimals = std::clamp(platform::roundHalfEven(k.decimals), 0.0, 8.0);
  k.system = std::clamp(platform::roundHalfEven(k.system), 1.0, 2.0);
  k.separator = std::clamp(platform::roundHalfEven(k.separator), 1.0, 6.0);
  // Only Yes inserts separator lines; No and Cancel both go on without them.
  const bool zeroLines = platform::MsgBox("Soll eine Segmentwechselzeile „0 0 0 0“ bei Segmentwechseln eingefügt werden?",
                                          platform::kMbYesNoCancel, "Segmentwechselzeile") == platform::kIdYes;
  std::string source, target;
  if (!askListNames(kGeoTitle, "Quellliste mit Lambda, Phi, Nullspalte und Index", "Zielliste für X, Y, Z und Indexspalte",
                    source, target))
    return;
  const int32_t d = static_cast<int32_t>(k.decimals), sepCode = static_cast<int32_t>(k.separator);
  // Built once with decimals 0 by the same formatter, so it uses the chosen separator.
  const std::string sep = SUBIdxListFormatLine({0, 0, 0, 0}, true, 0, sepCode);  // "0<s>0<s>0<s>0\r\n"
  fileWork(kGeoTitle, [&] {
    EXCLstLineReader in(source);
    OutFile out(target);
    std::string line, trimmed;
    int64_t lines = 0, valid = 0, invalid = 0;
    // Starting at 0, a first point of index 0 gets no separator line and any other first index
    // gets one; invalid lines carry -9999 and count as a change, so indices 0, 5, 5, invalid, 5
    // give separators before the first 5, the invalid line and the last 5.
    double remembered = 0;
    double v[4];
    while (in.remaining() > 7 && in.readLine(line)) {
      ++lines;
      const IdxLineKind kind = SUBIdxListParseLine(line, v, trimmed);
      if (kind == IdxLineKind::Empty || kind == IdxLineKind::Comment) continue;
      double p[4] = {-9999, -9999, -9999, -9999};
      if (kind == IdxLineKind::Valid) {
        MatSphereToCartesian(v[0], v[1], p[0], p[1], p[2], k.radius);
        // System 2 negates Z only.
        if (k.system == 2) p[2] = -p[2];
        p[3] = v[3];
        ++valid;
      } else {
        ++invalid;
      }
      if (p[3] != remembered) {
        remembered = p[3];
        if (zeroLines) out.add(sep);
      }
      out.add(SUBIdxListFormatLine(p, kind == IdxLineKind::Valid, d, sepCode));
      HFSStatus(progressText(kGeoTitle, lines, valid));
    }
    out.commit();
    HFSStatus(closing(kGeoTitle, lines, valid, invalid));
  });
}

void SUBIdxListToVpa() {
  IdxToVpaValues& k = IdxToVpa;
  if (!k.initialised) k = IdxToVpaValues{true};
  bool aborted = false;
  int32_t unused = 0;
  // Grey values run from -1 (not plotted) to 256 and marks is 0 or 1; the fourth field is blank
  // and ignored.
  QRLDialogLong4(std::string(kVpaTitle) + ": Parameterdialog", "Grauwert -1 = nicht plotten",
                 "Vordergrund-(Plusraum)-Grauwert:", -1, 256, k.foreground, "Hintergrund-(Minusraum)-Grauwert:", -1,
                 256, k.background, "Brechpunkte fetten (0=nein, 1=ja): ", 0, 1, k.marks, "", 0, 0, unused, aborted);
  if (aborted) {
    HFSStatus(std::string(kVpaTitle) + ": Abgebrochen. ");
    return;
  }
  const std::string source = SUBDatOpenDialog(
      "Quelliste mit X, Y, Z und Indexspalte (Name wird als Zieldateiname mit Suffixen _projx, _projy, _projz "
      "benutzt)",
      kFilter);
  if (source.empty()) {
    HFSStatus(std::string(kVpaTitle) + ": Kein Quellistenname eingegeben, Funktionsabbruch.");
    return;
  }
  // The extension of the file name only: a dot in a folder name stays.
  const size_t slash = source.find_last_of('/');
  const size_t dot = source.find_last_of('.');
  // Only an extension after the last slash is cut: "/d/list.xyz" gives "/d/list", while
  // "/d.v/list" stays whole.
  const std::string base =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? source.substr(0, dot) : source;
  auto grey = [](int32_t g) { return std::to_string(g) + "," + std::to_string(g) + "," + std::to_string(g); };
  const Side fg{k.foreground >= 0, grey(k.foreground)}, bg{k.background >= 0, grey(k.background)};
  const bool marks = k.marks != 0;
  fileWork(kVpaTitle, [&] {
    EXCLstLineReader in(source);
    std::unique_ptr<OutFile> out[3];
    const char* endings[3] = {"_projx.vpa", "_projy.vpa", "_projz.vpa"};
    for (int q = 0; q < 3; ++q) {
      out[q] = std::make_unique<OutFile>(base + endings[q]);
      // Every projection file starts with the same header line before any point.
      out[q]->add("SET COORDMODE 1\r\n");
    }
    auto all = [&](const std::string& text) {
      for (auto& o : out) o->add(text);
    };
    std::string line, trimmed;
    int64_t lines = 0, valid = 0, invalid = 0;
    bool haveSegment = false;  // no point yet: the first point starts a segment, whatever its index
    // Holds the rounded index of the last valid point.
    double remembered = -9999;
    View last[3] = {};
    double v[4];
    while (in.remaining() > 7 && in.readLine(line)) {
      ++lines;
      const IdxLineKind kind = SUBIdxListParseLine(line, v, trimmed);
      // Empty lines leave no trace; comments go to all three files as REM statements.
      if (kind == IdxLineKind::Empty) continue;
      if (kind == IdxLineKind::Comment) {
        all("REM " + trimmed + "\r\n");
      } else if (kind == IdxLineKind::Invalid) {
        // An invalid line is recorded but does not end the segment: the next valid point of the
        // same index joins the last valid one.
        all("REM INVALID SEGMENT AT LINE " + std::to_string(lines) + "\r\n");
        ++invalid;
      } else {
        ++valid;
        // Indices compare after half-to-even rounding, so 2.5 joins 2 but not 3.
        const double index = platform::roundHalfEven(v[3]);
        View now[3];
        views(v[0], v[1], v[2], now);
        // A piece is drawn only between consecutive valid points of equal index; a change starts a
        // new segment with no connecting line.
        if (haveSegment && index == remembered)
          for (int q = 0; q < 3; ++q) out[q]->add(group(last[q], now[q], fg, bg, marks));
        remembered = index;
        haveSegment = true;
        std::copy(std::begin(now), std::end(now), std::begin(last));
      }
      HFSStatus(progressText(kVpaTitle, lines, valid));
    }
    // The three files are committed only after the whole list is read; a fault before this renames
    // none of them over its target.
    for (auto& o : out) o->commit();
    HFSStatus(closing(kVpaTitle, lines, valid, invalid));
  });
}
