// The two pages that SUBHelpShowPage builds at run time: the generation
// information (version data, run time, libraries, limits and constants) and
// the current information on the release.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "QPSUBHLP.h"
#include "QPSUBHLP_version.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

// Every page line ends in CR LF, like the lines of HLPPageText.
constexpr const char* kEol = "\r\n";

// Counts characters, not bytes, so labels with umlauts line up. Labels already at or over the
// width pass unchanged; "Programmname:" (13 characters) at width 31 gets 18 blanks.
std::string pad(std::string s, size_t width) {
  const size_t n = platform::charCount(s);
  if (n < width) s.append(width - n, ' ');
  return s;
}

// A real in the general form: at most 15 significant digits, exponent form
// below 1E-4 and from 1E15 on, the locale's decimal separator.
std::string real(double v) {
  char buf[64];
  // For example 1E-06 prints as "1E-06", 3.14159265358979 stays in fixed form, and
  // -9.22337203685E+18 keeps exponent form because its exponent 18 is at least 15.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  return platform::withLocaleSeparator(buf);
}
// Plain decimal digits, with no grouping and no locale separator.
std::string whole(long long v) { return std::to_string(v); }
std::string pair(const std::string& a, const std::string& b) { return a + " * " + b; }
std::string range(const std::string& a, const std::string& b) { return a + " ... " + b; }

class PageText {
 public:
  void line(const std::string& s = {}) {
    text_ += s;
    text_ += kEol;
  }
  // The tab follows the padded label even when the label is longer than the width, so the value is
  // never glued to it.
  void row(size_t width, const std::string& label, const std::string& value) {
    line(pad(label, width) + "\t" + value);
  }
  // A block heading: the heading, its underline and an empty line.
  void heading(const std::string& h) {
    line(h);
    // The underline is as long as the heading in characters, so "Hauptkonstanten" gets 15 dashes.
    line(std::string(platform::charCount(h), '-'));
    line();
  }
  std::string text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

HLPVersionInfo HLPProgramVersion() {
  HLPVersionInfo v;
  v.title = QUOREL_VERSION_TITLE;
  v.major = QUOREL_VERSION_MAJOR;
  v.minor = QUOREL_VERSION_MINOR;
  v.revision = QUOREL_VERSION_REVISION;
  v.description = QUOREL_VERSION_DESCRIPTION;
  v.comment = QUOREL_VERSION_COMMENT;
  std::error_code ec;
  // If the link cannot be read, folder and exe name stay empty and their rows show no value.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    v.folder = exe.parent_path().string();
    v.exeName = exe.stem().string();
  }
  return v;
}

std::string HLPGenerationPage(const HLPVersionInfo& version) {
  PageText p;
  const std::string title = "Generierungsinformation zu " + version.title;
  p.line();
  p.line(title);
  p.line(std::string(platform::charCount(title), '='));
  p.line();

  // Width 31 leaves one blank after the longest label of this block, "Laufzeit ab Programmstart
  // (s):" with 30 characters.
  p.row(31, "Programmname:", version.title);
  p.row(31, "Ausgabe:", whole(version.major) + "." + whole(version.minor) + "." + whole(version.revision));
  p.row(31, "Dateibeschreibung:", version.description);
  p.row(31, "Programmkommentar:", version.comment);
  p.row(31, "Programmpfad:", version.folder);
  p.row(31, "Exe-Name:", version.exeName);
  p.line();
  // The picture gives eight integer digits and one decimal. Any comma is turned into a point, so
  // this value reads the same in every locale, unlike the rows built with real.
  std::string seconds = QRLFormat(QRLTicks / 10, "00000000.0");
  for (char& c : seconds)
    if (c == ',') c = '.';
  p.row(31, "Laufzeit ab Programmstart (s):", seconds);

  p.line();
  p.heading("Gelinkte Bibliotheken");
  // The library rows use a narrower column of 14; the blocks below use 30.
  p.row(14, "Fixlib:", FIXLIB_COMMENT);
  p.row(14, "Matlib:", "Math Matrix Library MATLIB 1.2.026 vom 28.11.2018");
  p.row(14, "Idalib:", "Int Digit Array Arithmetics Library IDALIB 2.4 vom 30.11.2018");
  p.row(14, "Plotlib:", "Float Plot Library PLTLIB 01.03.11 vom 23.11.2015");
  p.row(14, "Qrllib:", "Quorel Internal Module Library QRLLIB 01.03.01 vom 06.04.2013");

  p.line();
  p.heading("Hauptkonstanten");
  p.row(30, "Maximale Farbkanalanzahl:", whole(32));
  p.row(30, "Maximale Bildgrösse:", pair(whole(FIXMAXCOREX), whole(FIXMAXCOREY)));
  p.row(30, "Maximale Kachelanzahl:", pair(whole(360), whole(360)));
  // "Maximale Überlappungskacheln:" is 29 characters but more bytes, which is why pad counts
  // characters.
  p.row(30, "Maximale Überlappungskacheln:", pair(whole(30), whole(30)));
  p.row(30, "Maximale Passpunktanzahl:", whole(1200));
  p.row(30, "Maximale Bildanzeigegrösse:", pair(whole(4096), whole(2048)));
  // Pen and brush limits of the plot library, which has no constants for them.
  p.row(30, "Maximale Zeichenstiftgrösse:", whole(50));
  p.row(30, "Maximale Zeichenpinselgröße:", whole(50));
  p.row(30, "Maximale Geometrieaussenpixel:", whole(1000));
  p.row(30, "Maximale Anzahl RTA-Symbole:", whole(999999));
  p.row(30, "Maximale Sektorüberlappung:", whole(1200));

  p.line();
  p.heading("Weitere Konstanten");
  p.row(30, "Minimale RAF-Schriftgröße:", whole(5));
  p.row(30, "Maximale RAF-Schriftgröße:", whole(200));
  p.row(30, "Minimale RAF-Sperrung:", whole(80));
  p.row(30, "Maximale RAF-Sperrung:", whole(250));
  p.row(30, "Minimaler RAF-Grauwert:", whole(-256));
  p.row(30, "Maximaler RAF-Grauwert:", whole(256));

  p.line();
  p.heading("Mathematische und naturwissenschaftliche Konstanten");
  // The long range is shown through real with 12 significant digits, so it prints in exponent form
  // and not as the exact integer.
  p.row(30, "Long-Wertebereich:", range(real(-9.22337203685E+18), real(9.22337203685E+18)));
  p.row(30, "Integer-Wertebereich:", range(whole(FIXMININTEGER), whole(FIXMAXINTEGER)));
  p.row(30, "Fixpoint-Wertebereich:", range(real(FIXMIN), real(FIXMAX)));
  p.row(30, "Fixpoint-Divisor:", whole(FIXDIV));
  p.row(30, "Seemeile in Metern:", real(FIX_NAUTICAL_MILE_IN_M));
  p.row(30, "Äquatorialgrad in Metern:", real(FIX_DEGREE_IN_M));
  p.row(30, "Erdradius, sphärisch:", real(FIX_EARTH_RADIUS));
  p.row(30, "Erdradius am Pol:", real(FIX_EARTH_RADIUS_POLE));
  p.row(30, "Erdradius am Äquator:", real(FIX_EARTH_RADIUS_EQUATOR));
  p.row(30, "Pi:", real(3.14159265358979));
  p.row(30, "Tau:", real(6.28318530717958));
  p.row(30, "e:", real(2.71828182845906));
  // An exponent below -4 switches %G to exponent form, so 1E-06 prints as "1E-06", not "0.000001".
  p.row(30, "Weak Epsilon:", real(1E-06));
  p.row(30, "Standard Epsilon:", real(1E-18));
  p.row(30, "Single Epsilon:", real(1E-36));
  p.row(30, "Double Epsilon:", real(1E-304));

  p.line();
  p.heading("In Bibliotheken und Unterprogrammen definierte Konstanten");
  p.row(30, "Idaarithmetik bis Matrizen:", pair(whole(200), whole(200)));
  p.row(30, "Minimale Idaziffernlänge:", whole(40));
  p.row(30, "Maximale Idaziffernlänge:", whole(608));
  p.row(30, "Füll-Stacktiefe:", whole(1000000));
  p.row(30, "Füll-Timeoutzähler:", whole(100000000));
  p.row(30, "Füll-Richtungswechsellimit:", whole(32));
  p.row(30, "RT - größte Zahl:", real(9.999999999999E+99));
  p.row(30, "RT - kleinste Zahl:", real(-9.999999999999E+99));
  p.row(30, "RT - kleinste Zahl >0:", real(1E-99));
  p.row(30, "RT - größte Zahl <0:", real(-1E-99));
  p.row(30, "RT - noch zu 0 addierbar:", real(1E-12));
  p.row(30, "RT - noch zu 0 addierbar:", real(-1E-12));

  // The store counts open with one of their own rows in the heading's place.
  p.line();
  p.row(30, "Einkanal-Bildspeicheranzahl:", whole(8));
  p.line(std::string(27, '-'));
  p.line();
  p.row(30, "Bildspeicheranzahl:", whole(32));
  p.row(30, "Byte-Bildspeicheranzahl:", whole(8));
  p.row(30, "Einkanal-Bildspeicheranzahl:", whole(8));
  p.row(30, "Zeilenblockanzahl:", whole(362));
  p.row(30, "Einkanal-Zeilenblockanzahl:", whole(8));
  p.row(30, "Pixelvektorenanzahl:", whole(8));

  p.line();
  // The value names the module that builds this page.
  p.row(30, "Seite steht im Modul", "QPSUBHLP");
  p.line();
  return p.text();
}

std::string HLPCurrentInformationPage() {
  PageText p;
  // The release lines are padded to 72 columns, and blank72 gives spacer lines of that width. The
  // two longer lines below go in unpadded, since pad would leave them as they are.
  const std::string blank72(72, ' ');
  p.line();
  p.line(pad("Quorel 4.1.320, Stand vom 30.11.2018", 72));
  for (int i = 0; i < 3; ++i) p.line(blank72);
  p.line(pad("Letzte Änderungen:", 72));
  p.line(blank72);
  p.line(pad("- Riesenbilder sektorieren und desektorieren", 72));
  p.line(pad("- Globus-Menü", 72));
  p.line(pad("- Globus-Menü/Große Globen bis 13000 mm Durchmesser", 72));
  p.line("- Bei Schräglichtschummerungen nun grundsätzliche Druckfarbnormierung. Nativ bleibt aber anwählbar.");
  p.line(pad("- Nulldivision in RTA mit undefiniertem Ergebnis (RTA_EPSILON)", 72));
  p.line("- Option Bildanzeigeparameter (ex Desktoptyp) für Win 9 optimiert. 20 Werte, grundsätzlich kompatibel.  ");
  p.line(blank72);
  // The label is padded to 34 characters before the tab, a narrower column than on the generation
  // page.
  p.line(pad("Diese Seite steht im Modul", 34) + "\tQPSUBHLP");
  p.line();
  return p.text();
}
