// Globe gores: the parameter files (.glo) and the settings command.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "matlib/MATLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/locale.h"
#include "platform/tempfile.h"
#include "platform/text.h"
#include "projection/QPSUBGLO.h"

namespace {

constexpr const char* kGloCrLf = "\r\n";
constexpr const char* kGloComment = ";Globe~Segment~Parameter~File";

// Column 1 of the parameter file: rows 6, 12, 13 and 16 carry -9900 - row.
constexpr int kGloRows = 16;

// A number of the file: a TAB, then the matrix writer's shortest form.
std::string gloTabbed(double v) {
  std::string s = MatFormatTabbed(v);
  s.pop_back();  // the writer's trailing TAB
  return "\t" + s;
}

// The .glo layout: every number preceded by a TAB, nothing after a line's
// last one, CR LF. Written beside the target and renamed over it when
// complete. false (errno kept for the report) when anything failed.
bool gloWriteFile(const MATMatrix& M, const std::string& file) {
  std::string out = platform::toCp1252(kGloComment);
  out += kGloCrLf;
  out += gloTabbed(M.rows()) + gloTabbed(M.cols()) + gloTabbed(0) + gloTabbed(0) + kGloCrLf;
  for (int32_t i = 1; i <= M.rows(); ++i) {
    for (int32_t j = 1; j <= M.cols(); ++j) out += gloTabbed(M(i, j));
    out += kGloCrLf;
  }
  std::string temp;
  const int fd = platform::createTempBeside(file, temp);
  if (fd < 0) {
    platform::setLastSystemError(errno);
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < out.size();) {
    const ssize_t k = ::write(fd, out.data() + done, out.size() - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      platform::setLastSystemError(k < 0 ? errno : ENOSPC);
      ok = false;
    } else {
      done += static_cast<size_t>(k);
    }
  }
  ok = ok && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
    platform::setLastSystemError(errno);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Limits v to lo .. hi; not a number counts as below.
void gloClamp(double& v, double lo, double hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
}
void gloClamp(int32_t& v, int32_t lo, int32_t hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
}

// A whole number of the file, halves to even; beyond 32 bits it is held at
// the edge (NaN reads 0), so that the clamp below decides.
int32_t gloWhole(double v) { return platform::clampToInt32(platform::roundHalfEven(v), 0); }

}  // namespace

void SUBGloParaWrite(const std::string& File) {
  MATMatrix M;
  MatZeros(kGloRows, 2, M);
  const double column[kGloRows] = {n,   EvenMode, Radius, dpi, Lambda0, -9906,         s1r,          s1l,
                                   s2,  s3,       static_cast<double>(Extyp), -9912,   -9913, m,
                                   static_cast<double>(SecOverPix), -9916};
  for (int32_t i = 1; i <= kGloRows; ++i) M(i, 1) = column[i - 1];
  MATErrCode = 0;
  if (!gloWriteFile(M, File)) {
    // The dispatcher reports the failed write; nothing claims success.
    MATErrCode = 25;
    FIXErrCode = 25;
    return;
  }
  HFSStatus("Globussegmente: Parameterdatei " + File + " geschrieben.");
}

void SUBGloParaRead(const std::string& File) {
  const std::string title = "Globussegmente: Parameter lesen";
  MATMatrix M;
  MatZeros(kGloRows, 2, M);
  std::string comment;
  double user1 = 0, user2 = 0;
  MATErrCode = 0;
  MatRead(File, comment, user1, user2, M);
  if (MATErrCode != 0) {
    platform::MsgBox("Datei " + File + " ist keine gültige Matrixdatei.", platform::kMbOK, title);
    return;
  }
  if (M.rows() < kGloRows || M.cols() < 2) {
    platform::MsgBox("Datei " + File + " ist keine gültige Globussegment-Parameterdatei.", platform::kMbOK, title);
    FIXErrCode = 24;
    return;
  }
  n = M(1, 1);
  EvenMode = M(2, 1);
  Radius = M(3, 1);
  dpi = M(4, 1);
  Lambda0 = M(5, 1);
  s1r = M(7, 1);
  s1l = M(8, 1);
  s2 = M(9, 1);
  s3 = M(10, 1);
  Extyp = gloWhole(M(11, 1));
  m = M(14, 1);
  SecOverPix = gloWhole(M(15, 1));
  gloClamp(n, 2, 360);
  gloClamp(EvenMode, 0, 2);
  gloClamp(Radius, 0.0001, 10000);
  gloClamp(dpi, 1, 2540);
  gloClamp(Lambda0, -180, 180);
  gloClamp(s1r, 0, 100);
  gloClamp(s1l, 0, 100);
  gloClamp(s2, 0, 100);
  gloClamp(s3, 0, 100);
  gloClamp(Extyp, 0, 2);
  gloClamp(m, 1, 360);
  gloClamp(SecOverPix, 0, 1200);
  SUBGloCalcScale(Radius, dpi, Scale, Scale254);
  SUBGloCalcImageSize(n, m, Radius, dpi, s1r, s1l, s2, s3, ImageX, ImageY);

  const double q = n / m;
  if (q != std::trunc(q)) {
    const std::string text = QRLFormat(n, "##0") + " Segmente, " + platform::formatNumber(m) +
                             " Sektor(en): Fehler" + kGloCrLf + kGloCrLf + "Das wären " + QRLFormat(q, "##0.00") +
                             " Segmente pro Sektor. " +
                             "Die gelesene Sektorenanzahl ist kein ganzzahliger Teiler der Segmentanzahl." +
                             kGloCrLf + kGloCrLf + "Die Sektorenanzahl wird auf 1 zurückgesetzt." + kGloCrLf +
                             kGloCrLf +
                             "Wenn sektoriert werden soll, muss die Sektorenanzahl neu gewählt werden. Diese muss "
                             "nun ein Teiler von " +
                             platform::formatNumber(n) + " sein." + kGloCrLf + kGloCrLf;
    m = 1;
    platform::MsgBox(text, platform::kMbOK, "Prüfung Sektorenanzahl");
  }
  std::string suffix;
  if (SUBGloParityDiffers(n, m) && EvenMode == 0) {
    const std::string text =
        std::string("Achsversatzwechselfall im Symmetriemodus „auto“:") + kGloCrLf + kGloCrLf +
        "Die Segmentzahl (" + platform::formatNumber(n) + ") und die Segmente pro Sektor (" +
        platform::formatNumber(n / m) + ") sind von unterschiedlicher Geradzahligkeit. " +
        "Er weiß jetzt nicht genau, soll eine Segmentachse oder eine Segmentgrenze in die Bildmitte?" + kGloCrLf +
        kGloCrLf + "Daher ist der Symmetriemodus „auto“ nicht zu empfehlen. Soll auf „odd“ umgestellt werden?" +
        kGloCrLf + kGloCrLf;
    if (platform::MsgBox(text, platform::kMbYesNoCancel, "Prüfung Sektorenanzahl") == platform::kIdYes) {
      EvenMode = 1;
      suffix = " Dabei Symmetriemodus auf odd umgestellt.";
    }
  }
  HFSStatus("Globussegmente: Parameterdatei " + File + " gelesen." + suffix);
}

void SUBGloSettings() {
  if (Radius * n * dpi == 0)
    SUBGloSetDefaults(n, m, EvenMode, Radius, dpi, Lambda0, s1r, s1l, s2, s3, Extyp, SecOverPix);
  HFS().GlobeDialogShow();
}
