// Group 6 of the processor: the dialog and message instructions, the output
// text and the data files.
//
// Files are only ever regular files in RTAFileDirectory: the cleaned names
// cannot leave that folder, and whatever else sits at such a name (a link, a
// FIFO, a folder, a device) is refused with 100 and left alone. save and write
// replace a file through a temporary beside it, so a failure keeps the old one.
#include "script/RTAProcessor_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "platform/tempfile.h"
#include "platform/text.h"
#include "script/RTAListings.h"
#include "script/RTAServices.h"

namespace {

constexpr double kRtaIoB = 9.999999999999E99;
// The characters of a data-file line that count: the number reader gives 0
// for anything longer than 200 anyway, so more is never kept.
constexpr size_t kLineKeep = 201;

void rtaIoFault() { FIXErrCode = 100; }

// A string operand as text: "~" becomes a blank and "\" the given line break.
std::string rtaIoDecoded(const std::string& name, std::string_view lineBreak) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == '~')
      out += ' ';
    else if (c == '\\')
      out += lineBreak;
    else
      out += c;
  }
  return out;
}

// The name of an operand; a missing operand (address 0) gives the empty text.
std::string givenName(int32_t address) { return address == 0 ? std::string() : RTASymbolName(address); }

bool inTable(int64_t a) { return a >= 0 && static_cast<uint64_t>(a) < RTASymbols.size(); }

// ---- dialogs and messages ------------------------------------------------------

void dialog(int32_t ip, const RTACodeLine& line, const std::string& instruction) {
  const bool pause = instruction == "pause";
  const std::string text = rtaIoDecoded(givenName(pause ? line.Adr1 : line.Adr2), "\r\n");
  HFS().Text2().setText(RTATaskTitle + ": " + instruction + "-Befehl ...");
  HFS().Text2().refresh();
  const std::string name = pause ? std::string() : RTASymbolName(line.Adr1);
  double value = pause ? 0.0 : RTAOperandA;
  RTAS().Dialog(ip, RTATaskTitle, instruction, text, name, value);
  if (instruction == "input") {
    // Every close hands a value back, an abort included.
    RTAResultAddress = line.Adr1;
    if (std::isnan(value) || !inTable(line.Adr1)) {
      rtaIoFault();
    } else {
      RTASymbols[static_cast<size_t>(line.Adr1)].Value = value;
      if (std::isinf(value)) rtaIoFault();
    }
  }
  HFS().Text2().setText("");
}

void message(const std::string& text) {
  HFS().Text1().setText(text);
  HFS().Text1().refresh();
}

void proof(const RTACodeLine& line) {
  std::string text;
  if (line.Adr2 != 0) text = rtaIoDecoded(RTASymbolName(line.Adr2), " / ") + " ";
  text += RTASymbolName(line.Adr1) + " = " + platform::formatNumber(RTAOperandA);
  message(text);
}

// ---- output text ------------------------------------------------------------------

void printn() {
  const double a = RTAOperandA, b = RTAOperandB, c = RTAOperandC;
  if (b == -99) {
    const double f = (a < 0 || a > 19) ? 0.0 : a;
    RTANumberFormat = static_cast<int32_t>(platform::roundHalfEven(f));
    return;
  }
  RTAOutputText += RTAFormatNumber(a, std::max(b, 0.0), std::max(c, 0.0));
}

// ---- files ---------------------------------------------------------------------------

std::string pathOf(const std::string& fileName) {
  if (RTAFileDirectory.empty()) return fileName;
  std::string p = RTAFileDirectory;
  if (p.back() != '/') p += '/';
  return p + fileName;
}

enum class Target { Missing, Regular, Refused };

// What sits at `path`, without following a link.
Target probe(const std::string& path, struct stat& st) {
  if (lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? Target::Regular : Target::Refused;
  return errno == ENOENT ? Target::Missing : Target::Refused;
}

// Replaces (or creates) the regular file `path` with `bytes`. False, with the
// old file whole, when anything fails or the name holds no writable file.
bool replaceFile(const std::string& path, const std::string& bytes) {
  struct stat st {};
  const Target t = probe(path, st);
  if (t == Target::Refused) return false;
  // A file without write permission could not be created over; it stays.
  if (t == Target::Regular && (access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) return false;
  // The temporary's name is longer than the target's; for a name near the
  // file system's limit a short one in the same folder takes its place.
  const size_t slash = path.find_last_of('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::string beside = path.size() - base > 200 ? path.substr(0, base) + "rta" : path;
  std::string temp;
  const int fd = platform::createTempBeside(beside, temp, 0666);
  if (fd < 0) return false;
  bool good = t != Target::Regular || fchmod(fd, st.st_mode & 0777) == 0;
  size_t done = 0;
  while (good && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      good = false;
    else
      done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) good = false;
  if (good && rename(temp.c_str(), path.c_str()) != 0) good = false;
  if (!good) unlink(temp.c_str());
  return good;
}

// Int(b) as a count; nullopt beyond 32 bits.
std::optional<int32_t> countOf(double b) { return platform::toInt32(std::floor(b)); }

void save(const RTACodeLine& line) {
  const std::string path = pathOf(RTAFileName(RTASymbolName(line.Adr1), RTASymbolName(line.Adr2), "txt"));
  if (!replaceFile(path, platform::toCp1252(RTAOutputText) + "\r\n")) rtaIoFault();
}

// A value as a data-file line: the general form with "'" and blanks removed,
// "," made ".", "+" and "±" removed, and a blank in front unless it is negative.
std::string dataLine(double v) {
  const std::string s = platform::formatNumber(v);
  std::string out = " ";
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == ' ' || c == '+') continue;
    if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xB1') {  // "±" in UTF-8
      ++i;
      continue;
    }
    out += c == ',' ? '.' : c;
  }
  if (out.size() > 1 && out[1] == '-') out.erase(0, 1);
  return out + "\r\n";
}

void writeData(const RTACodeLine& line) {
  const std::optional<int32_t> n = countOf(RTAOperandB);
  if (!n) return rtaIoFault();
  if (*n < 0) return;
  const int64_t p = line.Adr1;
  const int64_t last = static_cast<int64_t>(RTASymbols.size()) - 1;
  const int64_t end = p + *n;
  std::string bytes;
  for (int64_t k = p; k <= std::min(end, last); ++k) bytes += dataLine(RTASymbols[static_cast<size_t>(k)].Value);
  const std::string path = pathOf(RTAFileName(RTASymbolName(line.Adr1), RTASymbolName(line.Adr3), "dat"));
  if (!replaceFile(path, bytes)) return rtaIoFault();
  // The addresses beyond the table: each would set 117.
  if (end > last) FIXErrCode = 117;
}

// Lines of a data file: ended by CR LF, a lone CR or a lone LF; only the first
// kLineKeep characters of a line are kept, so no line costs more memory.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), buf_(1 << 16) {}
  // The next line; false at the file's end (or on a read failure, see failed).
  bool next(std::string& line) {
    line.clear();
    if (!available()) return false;
    for (;;) {
      if (!available()) return true;  // the last line without an end
      const char* begin = buf_.data() + pos_;
      const char* stop = buf_.data() + len_;
      const char* hit = std::find_if(begin, stop, [](char c) { return c == '\r' || c == '\n'; });
      const size_t take = std::min(static_cast<size_t>(hit - begin), kLineKeep - std::min(kLineKeep, line.size()));
      line.append(begin, take);
      pos_ += static_cast<size_t>(hit - begin);
      if (hit == stop) continue;
      const char c = *hit;
      ++pos_;
      if (c == '\r' && available() && buf_[pos_] == '\n') ++pos_;
      return true;
    }
  }
  bool failed = false;

 private:
  bool available() {
    if (pos_ < len_) return true;
    if (failed) return false;
    ssize_t n;
    do n = ::read(fd_, buf_.data(), buf_.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) failed = true;
    if (n <= 0) return false;
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    return true;
  }
  int fd_;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0;
};

void readData(const RTACodeLine& line) {
  const std::optional<int32_t> n = countOf(RTAOperandB);
  if (!n) return rtaIoFault();
  if (*n < 0) return;
  const std::string path = pathOf(RTAFileName(RTASymbolName(line.Adr1), RTASymbolName(line.Adr3), "dat"));
  struct stat st {};
  const Target t = probe(path, st);
  if (t == Target::Refused) return rtaIoFault();
  if (t == Target::Missing) {
    // A missing file is left behind empty, as the read has always done.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return rtaIoFault();
    close(fd);
    FIXErrCode = 117;
    return;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return rtaIoFault();
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return rtaIoFault();
  if (st.st_size == 0) {
    FIXErrCode = 117;
    return;
  }
  const int64_t p = line.Adr1;
  const int64_t last = static_cast<int64_t>(RTASymbols.size()) - 1;
  const int64_t end = p + *n;
  uint8_t code = 0;
  LineReader reader(fd);
  std::string text;
  for (int64_t k = p; k <= std::min(end, last); ++k) {
    if (!reader.next(text)) {
      if (reader.failed) return rtaIoFault();
      code = 113;  // and so for every later address in the table
      break;
    }
    double v = QRLStrToDbl(platform::fromCp1252(text));
    if (std::isnan(v)) v = 0;
    if (v > kRtaIoB) {
      v = kRtaIoB;
      code = 101;
    } else if (v < -kRtaIoB) {
      v = -kRtaIoB;
      code = 101;
    }
    RTASymbols[static_cast<size_t>(k)].Value = v;
  }
  if (end > last) code = 114;  // the addresses beyond the table come last
  if (code != 0) FIXErrCode = code;
}

}  // namespace

int32_t RTAGroup6(int32_t ip, const RTACodeLine& line) {
  const std::string& in = line.Instr;
  if (in == "input" || in == "output" || in == "pause")
    dialog(ip, line, in);
  else if (in == "proof")
    proof(line);
  else if (in == "info")
    message(rtaIoDecoded(givenName(line.Adr1), " / "));
  else if (in == "cls")
    RTAOutputText.clear();
  else if (in == "printn")
    printn();
  else if (in == "prints")
    RTAOutputText += rtaIoDecoded(RTASymbolName(line.Adr1), "\r\n");
  else if (in == "save")
    save(line);
  else if (in == "read")
    readData(line);
  else if (in == "write")
    writeData(line);
  else
    FIXErrCode = 116;
  return ip + 1;
}
