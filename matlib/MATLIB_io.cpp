// MATLIB: .mat text files (reader, writer, number format) and the format's
// documentation text.
//
// Files are Windows-1252 on disk. Lines end with CR LF; a lone CR or a lone
// LF also ends a line when reading (a lone LF inside a token would otherwise
// be skipped by the number reader and glue two numbers together).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <new>
#include <string>

#include "matlib/QRLLIB_numbers.h"
#include "matlib/MATLIB.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

// Buffered byte source over a file descriptor.
class ByteSource {
 public:
  explicit ByteSource(int fd) : fd_(fd) {}
  // Next byte, or -1 at the end of the file or after a read error.
  int get() {
    if (pos_ == len_ && !fill()) return -1;
    return static_cast<unsigned char>(buf_[pos_++]);
  }
  int peek() {
    if (pos_ == len_ && !fill()) return -1;
    return static_cast<unsigned char>(buf_[pos_]);
  }
  bool failed() const { return failed_; }

 private:
  bool fill() {
    if (eof_ || failed_) return false;
    for (;;) {
      const ssize_t n = ::read(fd_, buf_, sizeof buf_);
      if (n > 0) {
        pos_ = 0;
        len_ = static_cast<size_t>(n);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed_ = true;
        platform::setLastSystemError(errno);
      } else {
        eof_ = true;
      }
      return false;
    }
  }
  int fd_;
  char buf_[1 << 16];
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false, failed_ = false;
};

// Consumes the rest of a line ending at c (CR, optionally followed by LF).
void endLine(ByteSource& src, int c) {
  if (c == '\r' && src.peek() == '\n') src.get();
}

// Reads one line without its end into `line`; false when the file is at its
// end (no line left).
bool readLine(ByteSource& src, std::string& line) {
  line.clear();
  int c = src.get();
  if (c < 0) return false;
  while (c >= 0 && c != '\r' && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = src.get();
  }
  if (c >= 0) endLine(src, c);
  return true;
}

// Longest token kept of an element: the number reader gives 0 for any decimal
// text over 200 characters, and hex and cent texts use only their first
// characters, so the first 201 bytes decide the value of any token.
constexpr size_t kTokenKeep = 201;

double tokenValue(const std::string& cp1252Token) {
  bool ascii = true;
  for (unsigned char b : cp1252Token) ascii = ascii && b < 0x80;
  if (ascii) return QRLParseNumberText(cp1252Token);
  return QRLParseNumberText(platform::fromCp1252(cp1252Token));
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

std::vector<double> MatParseLine(std::string_view line) {
  std::vector<double> numbers;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) numbers.push_back(QRLParseNumberText(line.substr(start, i - start)));
  }
  return numbers;
}

void MatRead(const std::string& fileName, std::string& userCom, double& user1, double& user2, MATMatrix& M) {
  auto fail = [&](uint8_t code) {
    MATErrCode = code;
    MatUnit1x1(M);
  };
  try {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      platform::setLastSystemError(errno);
      return fail(24);
    }
    FdCloser closer(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return fail(24);
    ByteSource src(fd);

    std::string line;
    if (!readLine(src, line) || src.failed()) return fail(24);
    userCom = platform::fromCp1252(line);

    if (!readLine(src, line) || src.failed()) return fail(24);
    const std::vector<double> head = MatParseLine(platform::fromCp1252(line));
    if (head.size() < 2) return fail(28);
    const auto rows = platform::toInt32(head[0]);
    const auto cols = platform::toInt32(head[1]);
    if (!rows || !cols || *rows < 1 || *cols < 1) return fail(24);
    const int64_t count = int64_t{*rows} * int64_t{*cols};
    if (count > kMatMaxFileElements) return fail(24);
    const int64_t canHold = st.st_size > 0 ? (static_cast<int64_t>(st.st_size) + 1) / 2 : 0;
    if (count > canHold + kMatMaxMissingElements) return fail(24);

    MATMatrix R(*rows, *cols);
    double* out = R.data();
    int64_t k = 0;
    std::string token;
    token.reserve(kTokenKeep);
    bool inToken = false;
    // Elements in row order; line breaks, blanks and tabs only separate them.
    while (k < count) {
      const int c = src.get();
      const bool separator = c < 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n';
      if (!separator) {
        if (token.size() < kTokenKeep) token.push_back(static_cast<char>(c));
        inToken = true;
        continue;
      }
      if (inToken) {
        out[k++] = tokenValue(token);
        token.clear();
        inToken = false;
      }
      if (c < 0) break;
    }
    if (src.failed()) return fail(24);

    M = std::move(R);
    if (head.size() >= 3) user1 = head[2];
    if (head.size() >= 4) user2 = head[3];
  } catch (...) {
    platform::captureCurrentFault();
    fail(24);
  }
}

std::string MatFormatTabbed(double x) {
  // Shortest general form with 15 significant digits; the exponent form
  // starts below 1E-4 and at 1E15, as in printf's %G. to_chars ignores the
  // locale, so the decimal mark is always a point.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  for (char& ch : s) {
    if (ch == 'e') ch = 'E';
  }
  s.push_back('\t');
  return s;
}

void MatWrite(const MATMatrix& M, const std::string& userCom, double user1, double user2,
              const std::string& fileName) {
  // Written beside the target and renamed over it only when complete, so a
  // failure never leaves a partial file in place of a good one.
  static unsigned serial = 0;
  std::string tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName = fileName + ".~" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    platform::setLastSystemError(errno);
    MATErrCode = 25;
    return;
  }
  // A replaced file keeps its permissions.
  struct stat old {};
  if (::stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

  bool ok = false;
  try {
    std::string out;
    out.reserve(1 << 16);
    auto flush = [&]() {
      size_t done = 0;
      while (done < out.size()) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          platform::setLastSystemError(n < 0 ? errno : ENOSPC);
          return false;
        }
        done += static_cast<size_t>(n);
      }
      out.clear();
      return true;
    };
    ok = true;
    out += platform::toCp1252(userCom);
    out += "\r\n";
    out += MatFormatTabbed(M.rows());
    out += MatFormatTabbed(M.cols());
    out += MatFormatTabbed(user1);
    out += MatFormatTabbed(user2);
    out += "\r\n";
    const int32_t cols = M.cols();
    const bool split = cols > 50;
    for (int32_t i = 1; i <= M.rows() && ok; ++i) {
      const double* r = M.row(i);
      int32_t j = 0;
      if (split) {
        while (cols - j >= 5 && ok) {
          for (int32_t e = 0; e < 4; ++e) out += MatFormatTabbed(r[j++]);
          out += "\r\n";
          if (out.size() >= (1 << 16)) ok = flush();
        }
      }
      while (j < cols) out += MatFormatTabbed(r[j++]);
      out += "\r\n";
      if (out.size() >= (1 << 16)) ok = flush();
    }
    ok = ok && flush() && ::fsync(fd) == 0;
  } catch (...) {
    platform::captureCurrentFault();
    ok = false;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tempName.c_str(), fileName.c_str()) != 0) {
    platform::setLastSystemError(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(tempName.c_str());
    MATErrCode = 25;
  }
}

void MatDocumentation(std::string& text) {
  static const char* const kLines[] = {
      "",
      "DOKUMENTATION DER MATRIZENDATEIEN DER MATLIB",
      "============================================",
      "",
      "Die Matlib dient vorrangig zum Lesen, Schreiben, Addieren, Multiplizieren und",
      "als Kernstück zum Invertieren von Matrizen.",
      "",
      "Die Matlib speichert Matrizen in Matrizendateien oder Mat-Dateien. Dies sind normale",
      "Textdateien mit folgendem Aufbau:",
      "",
      " - 1. Zeile:      Beliebiger Kommentar (USERCOM).",
      " - 2. Zeile:      4 Zahlen - Zeilenzahl i, Spaltenzahl j, Zahl k, Zahl l",
      " - Ab 3. Zeile:   Die i * j Matrixelemente.",
      "",
      "Die beiden Zahlen k und l heißen auch USER1 und USER2 und können Zusatzangaben",
      "enthalten, z. B. Filterdivisor und Filteroffset bei FIR-Filtermatrizen.",
      "",
      "Dezimalkennzeichen ist der Punkt. Kommata hingegen trennen Matrixelemente.",
      "",
      "Die Zeilenstruktur der Datei kann, muss aber nicht unbedingt die der Matrix sein.",
      "Kleinere Matrizen speichere man günstigerweise in ihrer Zeilenstruktur.",
      "Bei größeren Matrizen kann man z. B. alle 4 Elemente einen Zeilenumbruch einfügen,",
      "das Einlesen erfolgt dennoch automatisch in der richtigen Matrizen-Zeilenanordnung.",
      "",
      "Es werden immer (Zeilenzahl * Spaltenzahl) Elemente gelesen, egal, ob durch Leerzeichen,",
      "oder Zeilenwechsel getrennt. Leerzeilen sind aber verboten, denn diese werden",
      "(da zwei Zeilenwechsel!) -- als Leerelement interpretiert.",
      "",
      "",
      "Beispiel:",
      "",
      "     Dies ist die erste Zeile der Datei - eine Kommentarzeile",
      "     3 8 0 0",
      "     1.1  2.1  3.1  4.1  5.1  6.1  7.1  8.1",
      "     1.2  2.2  3.2  4.2  5.2 -6.2  7E2 -8.2E307",
      "     1.3  2.3  3.3  4.3  5.3  6.3  7.3  8.3",
      "",
      "Man beachte, dass Matrizen immer 2 Dimensionen haben. Falls die Datei nur einen Vektor ",
      "speichert, adressiere man nicht v(1), v(2) ... sondern v(1,1), v(1,2).",
      "",
      "",
      "Ausser zur Speicherung allgemeiner Matrizen werden Matrizendateien von Quorel auch zum ",
      "Speichern spezieller Daten in Matrizenform eingesetzt, dies sind z. B. Filtermatrizen *.fir, ",
      "Passpunktdateien *.pas, Farbstufendateien *.csc etc.",
      "",
      "Matrizen können grundsätzlich auch Bilder sein, dies ist aber aus verschiedenen Gründen ",
      "(andere Koordinatendefinition, immer einbandig, Double-Genauigkeit, hoher Speicherverbrauch)",
      "nur für Testzwecke sinnvoll. ",
      "",
      "Ab Quorel 4.1.274 neu: Zahlenwerte in Matrizen können auch (nach #) Hexadezimalzahlen und (nach ¢)",
      "Centzahlen sein. ",
      "",
      "[Ende der Dokumentation Matrizendateien / Matlib]                                               ",
  };
  text.clear();
  for (const char* l : kLines) {
    text += l;
    text += "\r\n";
  }
}
