// FIXLIB: the library's own reference manual. The text is fixed; only the
// values of the constants section are formatted when the text is built, so
// that they follow the library's constants and the locale's decimal sign.
#include <string>
#include <string_view>

#include "fixlib/FIXLIB.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

// Every line except the empty ones is padded with blanks to this many characters, as counted by
// platform::charCount. A longer line is kept whole and is neither cut nor wrapped.
constexpr size_t kWidth = 77;

// Collects the manual in out_ line by line, and every line ends in CRLF. The section functions
// below only append to it, so the text comes out in the order they are called.
class Doc {
 public:
  // A text line: one leading blank, padded with blanks to the full width.
  void line(std::string_view s) { raw(" " + std::string(s)); }
  // The only kind of line not padded to kWidth: an empty line is CRLF alone, with no leading
  // blank.
  void empty() { out_ += "\r\n"; }
  // A line as it stands, padded to the full width.
  void raw(const std::string& s) {
    out_ += s;
    const size_t n = platform::charCount(s);
    if (n < kWidth) out_.append(kWidth - n, ' ');
    out_ += "\r\n";
  }
  // Exactly kWidth dashes with no leading blank, so raw adds no padding. The table frames in the
  // header section line up with this width.
  void rule() { raw(std::string(kWidth, '-')); }
  // A heading underlined with a line of its own length, then an empty line.
  void heading(std::string_view s, char under = '-') {
    line(s);
    line(std::string(platform::charCount(s), under));
    empty();
  }
  // An empty string in the list becomes an empty line through empty(), with no leading blank and
  // no padding. Every other entry becomes a padded text line. The sections end their lists with ""
  // to leave one empty line before the next heading.
  void lines(std::initializer_list<std::string_view> ls) {
    for (std::string_view s : ls) s.empty() ? empty() : line(s);
  }
  // One constant of the constants section: name, label, type, value.
  void constant(std::string_view name, std::string_view label, std::string_view type, const std::string& value) {
    std::string s(name);
    // A name of 25 or more bytes still gets one blank, so the columns after it shift right rather
    // than run together.
    s.append(s.size() < 25 ? 25 - s.size() : 1, ' ');
    std::string l = "[" + std::string(label) + "]";
    s += l;
    // The label is measured with charCount rather than size(), because labels such as "größte
    // Ganzzahl" hold umlauts. The name and the type columns are measured in bytes.
    const size_t ln = platform::charCount(l);
    s.append(ln < 24 ? 24 - ln : 1, ' ');
    std::string t = "(" + std::string(type) + ")";
    s += t;
    s.append(t.size() < 9 ? 9 - t.size() : 1, ' ');
    s += value;
    line(s);
  }
  // Moves the collected text out, leaving out_ moved-from. FIXDescFormatDoc calls it once, as its
  // last step.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Every numeric constant, including the integer ones, goes through this one formatter, which
// supplies the locale's decimal sign. Integer constants are converted to double before they get
// here, so any of magnitude above 2^53 is rounded first.
std::string num(double v) { return platform::formatNumber(v, 15); }

// A leading empty line, then the only heading underlined with '=' instead of '-'.
void title(Doc& d) {
  d.empty();
  d.heading("DOKUMENTATION DES FIXBILDFORMATES UND DER FIXLIB", '=');
}

// Section texts are fixed literals. Only their order in FIXDescFormatDoc sets the section
// sequence.
void basics(Doc& d) {
  d.heading("1. GRUNDSÄTZLICHES");
  d.lines({
      "Fixbilder (Dateierweiterung .fix) sind Rasterbilder im Rohdatenformat.",
      "Jede Datei beginnt mit 512 Byte Steuerdaten (Header); danach folgen die",
      "Rohdaten: ein Grauwert je Pixel und Band, abgelegt \"band sequential line",
      "by line\", also Band für Band und innerhalb eines Bandes Zeile für Zeile.",
      "Alle Zahlen sind im Intel-Format (niederwertiges Byte zuerst) abgelegt.",
      "Die Datei kann ohne Kenntnis der Fixlib mit jedem Werkzeug gelesen",
      "werden, das Rohdaten mit einem Vorspann fester Länge versteht.",
      "",
  });
}

// Offsets and field descriptions in the table are literal text, not derived from FIXHeader or
// FIXHdrToBytes, so changing the header layout does not change this table.
void header(Doc& d) {
  d.heading("2. DIE STEUERDATEN");
  d.lines({
      "Die Steuerdaten bestehen aus 32 Steuerworten zu je 8 Byte und aus",
      "256 Byte Kommentaren. Alle Felder in der Reihenfolge der Datei:",
      "",
  });
  // Rule, column titles, rule, block banner, rule: the frame around the table's first block.
  d.rule();
  d.line("Offs  Feldname  Typ         F  Bedeutung");
  d.rule();
  // The banner's letter spacing is literal text, not generated.
  d.line("-   e i g e n t l i c h e   S t e u e r d a t e n   -");
  d.rule();
  d.lines({
      "   0  ImgType   String*8    X  Dateikennung, stets \"FIXIMAGE\"",
      "   8  ImgTyp2   String*8    O  Version der schreibenden Fixlib",
      "  16  ImgXXXX   Long        X  Spaltenanzahl (1 bis 262144)",
      "  24  ImgYYYY   Long        X  Zeilenanzahl (1 bis 262144)",
      "  32  ImgNofB   Long        X  Anzahl der Bänder (1 bis 255)",
      "  40  ImgNofL   Long        O  Anzahl der Ebenen, stets 1",
      "  48  ImgDTyp   String*8    X  Speicherdatentyp (siehe Abschnitt 3)",
      "  56  ImgDefL   Long        O  Vorgabeebene, stets 1",
      "  64  GeoType   String*8    .  ohne Verwendung",
      "  72  GeoTyp2   String*8    .  ohne Verwendung",
      "  80  GeoNUni   String*8    X  Bezugseinheit der Geokoordinaten",
      "  88  GeoMUni   String*8    O  Karteneinheit, stets \"MM\"",
      "  96  GeoSWPX   Currency    X  Geo-X der Mitte des Südwestpixels",
      " 104  GeoSWPY   Currency    X  Geo-Y der Mitte des Südwestpixels",
      " 112  GeoNEPX   Currency    X  Geo-X der Mitte des Nordostpixels",
      " 120  GeoNEPY   Currency    X  Geo-Y der Mitte des Nordostpixels",
      " 128  RadMode   String*8    O  Farbmodell (MONO, XY, RGB, CMYK)",
      " 136  RadUnit   String*8    O  Höheneinheit, stets \"M\"",
      " 144  RadType   String*8    .  ohne Verwendung",
      " 152  RadTyp2   String*8    .  ohne Verwendung",
      " 160  RadBLev   Currency    X  Grauwert für Schwarz",
      " 168  RadWLev   Currency    X  Grauwert für Weiß",
      " 176  GeoScaX   Currency    X  Bezugsmaßstabszahl in X",
      " 184  GeoScaY   Currency    X  Bezugsmaßstabszahl in Y",
      " 192  AuxPar1   Long        O  Hilfsparameter 1",
      " 200  AuxPar2   Long        O  Hilfsparameter 2",
      " 208  AuxPar3   Long        O  Hilfsparameter 3",
      " 216  AuxPar4   Long        O  Hilfsparameter 4",
      " 224  AuxPar5   Long        O  Hilfsparameter 5",
      " 232  AuxPar6   Long        O  Hilfsparameter 6",
      " 240  HdrGenE   Byte*8      X  Headergeneration, erstes Byte 3",
      " 248  HdrLeng   Long        X  Headerlänge, stets 512",
  });
  // Closes the header words block and opens the comments block with its own banner between rules.
  d.rule();
  d.line("-   K o m m e n t a r e   -");
  d.rule();
  d.lines({
      " 256  ComTitl   String*64   .  Titel",
      " 320  ComNote   String*64   .  Notiz",
      " 384  ComDesc   String*128  .  Beschreibung",
  });
  // The rule closing the table. The leading "" of the following list then separates the table from
  // the legend.
  d.rule();
  d.lines({
      "",
      "Datentypen der Steuerdaten:",
      "Long       64-Bit-Ganzzahl mit Vorzeichen",
      "Currency   64-Bit-Ganzzahl mit Vorzeichen und dem Divisor 10000, also",
      "           eine Festkommazahl mit vier Nachkommastellen",
      "String*n   n Byte Text, linksbündig, mit Leerzeichen aufgefüllt",
      "Byte*8     8 einzelne Byte",
      "",
      "Kennzeichen in Spalte F:",
      "X          Pflichtfeld, muss korrekt belegt sein",
      "O          optionales Feld, wird künftig eventuell ausgewertet",
      ".          Feld ohne Verwendung oder Kommentar",
      "",
      "Ein Long wird als zwei 32-Bit-Worte geführt, das niederwertige zuerst;",
      "das höherwertige Wort muss 0 sein.",
      "",
  });
}

// Literal description of the pixel data layout and the storage types. The ranges listed are text
// and are not checked against the codecs.
void pixels(Doc& d) {
  d.heading("3. DIE BILDDATEN");
  d.lines({
      "Die Bilddaten beginnen bei Byte 512. Sie folgen Zeile für Zeile und",
      "Band nach Band; die erste Zeile eines Bandes ist die unterste (südliche)",
      "Bildzeile. Jede Zeile beginnt an einer durch 32 teilbaren Byteadresse",
      "(\"32 Byte Alignment\"); der Rest einer Zeile wird mit Nullbyte gefüllt.",
      "",
      "Speicherdatentypen:",
      "",
      "Typ        Bit je Grauwert  Wertebereich",
      "VOID       0                stets 0 (keine Bilddaten)",
      "BINARY     1                0 oder 255",
      "NONARY     3,2              neun Grauwerte 0 bis 255",
      "BYTE       8                0 bis 255",
      "CHAR       16               0 bis 65535",
      "SHORT      16               -32768 bis 32767",
      "RELIEF     16               -10268 bis 10267",
      "TETRABYT   32               0 bis 4294967295",
      "INTEGER    32               -2147483648 bis 2147483647",
      "FIXPOINT   32               -214748,3648 bis 214748,3647",
      "SINGLE     32               IEEE-Gleitkommazahl einfacher Genauigkeit",
      "OCTABYTE   64               0 bis 18446744073709551615",
      "LONG       64               -9223372036854775808 bis 9223372036854775807",
      "CURRENCY   64               -922337203685477,5808 bis 922337203685477,5807",
      "DOUBLE     64               IEEE-Gleitkommazahl doppelter Genauigkeit",
      "COMPLEX    64               zwei IEEE-Gleitkommazahlen (Real, Imaginär)",
      "",
      "NONARY kennt neun Grauwerte (0; 31,875; 63,75 ... 255). Sie werden als",
      "Ziffern zur Basis 9 abgelegt, zehn Pixel in einem 32-Bit-Wort, das erste",
      "Pixel als niederwertigste Ziffer. Der Typ braucht 60 % weniger Platz als",
      "BYTE und eignet sich für kartenartige Zeichnungen mit wenigen Tönen.",
      "",
      "RELIEF speichert Zehntel bis zum Betrag 2500 und darüber ganze Werte;",
      "der Gesamtbereich reicht von etwa -10268 bis 10267. Der Typ eignet sich",
      "für kompakte Höhenmodelle.",
      "",
      "FIXPOINT und CURRENCY halten vier Nachkommastellen (gespeicherte Zahl",
      "geteilt durch 10000). FIXPOINT eignet sich für hochgenaue Höhenmodelle.",
      "",
  });
}

// Bullet lines use "•" and a two-blank continuation indent. Padding goes by charCount, so how the
// bullet is encoded does not change how the columns are counted.
void coordinates(Doc& d) {
  d.heading("4. KOORDINATEN");
  d.lines({
      "Ein Fixbild kennt drei Koordinatensysteme:",
      "",
      "• Bildkoordinaten sind Pixeladressen. Der Punkt (1,1) ist das Pixel in",
      "  der linken unteren Ecke; jedes Pixel zählt um eins weiter.",
      "",
      "• Geokoordinaten reichen von der Mitte des Südwestpixels (GeoSWPX,",
      "  GeoSWPY) bis zur Mitte des Nordostpixels (GeoNEPX, GeoNEPY). Sie",
      "  haben keine Einheit, außer bei der Umrechnung in Kartenkoordinaten.",
      "",
      "• Kartenkoordinaten sind Millimeter auf dem Papier. Sie entstehen, indem",
      "  die Geokoordinaten die Bezugseinheit GeoNUni erhalten (km, m, cm, mm,",
      "  µm, Grad, Zoll, die Standardeinheit E zu 0,1 mm oder die Feineinheit",
      "  F zu 0,01 mm) und mit den Maßstabszahlen GeoScaX, GeoScaY verkleinert",
      "  werden.",
      "",
      "• Alle drei Systeme sind kartesisch: x nach rechts, y nach oben.",
      "",
  });
}

// Literal text for the black and white level fields RadBLev and RadWLev.
void greys(Doc& d) {
  d.heading("5. GRAUWERTE");
  d.lines({
      "Grauwerte können weit feiner und größer sein als 0 bis 255. Ein",
      "Schwarzgrauwert (RadBLev) und ein Weißgrauwert (RadWLev) bilden sie auf",
      "die Anzeige ab: Weiß 0 und Schwarz 255 passen zu Karten und Druck",
      "(Druckfarbnorm), Schwarz 0 und Weiß 255 zum Bildschirm (Lichtstärkenorm).",
      "Jedes andere Paar darf eingestellt werden.",
      "",
  });
}

// Literal list of function groups and signatures. It is not generated from the declarations, so
// renaming a function leaves this text unchanged.
void library(Doc& d) {
  d.heading("6. DIE FIXLIB");
  d.lines({
      "Die Programmgruppen der Fixlib:",
      "",
      "FIXHdr...    Steuerdaten anlegen, lesen, schreiben und prüfen",
      "FIXFil...    Dateien anlegen, löschen, montieren und demontieren",
      "FIXMat...    ganze Bilder in einfacher Genauigkeit lesen und schreiben",
      "FIXByt...    ganze Bilder mit einem Byte je Wert lesen und schreiben",
      "FIXRaw...    Rohdateien ohne Fix-Steuerdaten lesen und schreiben",
      "FIXLin...    einzelne Zeilen montierter Dateien lesen und schreiben",
      "FIXCoord...  Serviceroutinen für Koordinatentransformationen",
      "FIXDesc...   Texte: Fehlertexte, Dokumentation, Version",
      "",
      "Die wichtigsten Funktionen:",
      "",
      "FIXHdrInit(Hdr, X, Y, NoB, DeB, Typ)",
      "    neue Steuerdaten für X Spalten, Y Zeilen und NoB Bänder anlegen",
      "FIXHdrRead(Hdr, Fil)",
      "    Steuerdaten einer Fixbilddatei lesen und prüfen",
      "FIXHdrWrite(Hdr, Fil)",
      "    Steuerdaten prüfen und in eine Datei schreiben",
      "FIXFilInit(Hdr, Fil)",
      "    Fixbilddatei in voller Länge anlegen",
      "FIXFilClear(Hdr, Fil)",
      "    Bilddaten einer Fixbilddatei auf 0 setzen",
      "FIXFilMount(Hdr, Lun, Fil)",
      "    Fixbilddatei zum zeilenweisen Lesen und Schreiben öffnen",
      "FIXFilDismount(Hdr, Lun)",
      "    Steuerdaten zurückschreiben und montierte Datei schließen",
      "FIXFilKill(Hdr, Fil)",
      "    Datei löschen",
      "FIXMatClear(Hdr, Mat, Val)",
      "    Bildmatrix anlegen und bandweise mit Werten füllen",
      "FIXMatRead(Hdr, Mat, Fil)",
      "    ganzes Fixbild in eine Bildmatrix lesen",
      "FIXMatWrite(Hdr, Mat, Fil)",
      "    Bildmatrix als ganzes Fixbild schreiben",
      "FIXBytClear(Hdr, Mat, Val)",
      "    Bytematrix anlegen und bandweise mit Werten füllen",
      "FIXBytRead (Hdr, Mat, Fil)",
      "    ganzes Fixbild in eine Bytematrix lesen",
      "FIXBytWrite(Hdr, Mat, Fil)",
      "    Bytematrix als ganzes Fixbild schreiben",
      "FIXLinClear(Hdr, Lin, Val)",
      "    Bildzeile aller Bänder anlegen und füllen",
      "FIXLinGet(Hdr, Lin, Lun, Row)",
      "    Zeile Row aller Bänder aus montierter Datei lesen",
      "FIXLinPut(Hdr, Lin, Lun, Row, Band)",
      "    Zeile Row aller Bänder oder eines Bandes in montierte Datei schreiben",
      "FIXRawRead(Hdr, X, Y, Mat, Fil, Hln, Typ)",
      "    Rohdatei mit Vorspann der Länge Hln in eine Bildmatrix lesen",
      "FIXRawWrite(Hdr, X, Y, Mat, Fil, Hln, Typ)",
      "    Bildmatrix als Rohdatei mit Vorspann der Länge Hln schreiben",
      "FIXCoordCCC2KKK(Hdr, IX, IY, GX, GY)",
      "    Punkt von System CCC in System KKK umrechnen (Img, Geo, Map)",
      "FIXCoordGetPixelSize(Hdr, PX, PY)",
      "    Pixelgröße in Geoeinheiten ermitteln",
      "FIXCoordGetPixelParameters(Hdr, ...)",
      "    Diverse Koordinatenparameter ermitteln",
      "FIXDescErrorText(Errcode, Errtext)",
      "    Fehlertext zu einem Fehlercode liefern",
      "FIXDescFormatDoc(DokText)",
      "    diese Dokumentation liefern",
      "FIXDescVersion",
      "    Version der Fixlib liefern",
      "",
      "Alle Funktionen setzen den Fehlercode FIXErrCode; 0 bedeutet Erfolg.",
      "",
  });
}

// Literal notes on the matrix margins, the matrix precision and the blank grey value.
void miscellany(Doc& d) {
  d.heading("7. SONSTIGES");
  d.lines({
      "• Die Bildmatrizen der Fixlib haben an jedem Rand 16 Außenpixel, damit",
      "  Filter ohne Randeffekte arbeiten.",
      "",
      "• Die Bildmatrizen sind stets von einfacher Genauigkeit (in den",
      "  Byt-Funktionen Byte), gleich welchen Speicherdatentyp die Datei hat.",
      "",
      "• Der Grauwert -9999.0000 gilt als Leergrauwert.",
      "",
  });
}

// Unlike the other sections, this list ends without an empty line. FIXDescFormatDoc adds the three
// empty lines that follow it.
void constants(Doc& d) {
  d.heading("8. STATISCH DEFINIERTE SYMBOLISCHE KONSTANTEN");
  // String constants are inserted as they stand. Only the numeric values pass through num and so
  // follow the locale.
  d.constant("FIXLIB_COMMENT", "Bibliothekskommentar", "String", std::string(FIXLIB_COMMENT));
  d.constant("FIXLIB_VERSION", "Version", "String", std::string(FIXLIB_VERSION));
  d.constant("FIXLIB_GENERATION", "Headergeneration", "Long", num(static_cast<double>(FIXLIB_GENERATION)));
  d.constant("FIXMAXINTEGER", "größte Ganzzahl", "Long", num(static_cast<double>(FIXMAXINTEGER)));
  d.constant("FIXMININTEGER", "kleinste Ganzzahl", "Long", num(static_cast<double>(FIXMININTEGER)));
  // These labels hold umlauts or dots, which is why constant() measures labels with charCount.
  d.constant("FIXMAXUINTEGER", "größte Zahl o. Vorz.", "Double", num(static_cast<double>(FIXMAXUINTEGER)));
  d.constant("FIXMAX", "größte Festkommazahl", "Double", num(static_cast<double>(FIXMAX)));
  d.constant("FIXMIN", "kleinste Festkommazahl", "Double", num(static_cast<double>(FIXMIN)));
  d.constant("FIXMAXCOREX", "höchste Spaltenzahl", "Long", num(static_cast<double>(FIXMAXCOREX)));
  d.constant("FIXMAXCOREY", "höchste Zeilenzahl", "Long", num(static_cast<double>(FIXMAXCOREY)));
  d.constant("FIXDIV", "Festkommadivisor", "Long", num(static_cast<double>(FIXDIV)));
  d.constant("FIX_EARTH_RADIUS", "Erdradius in m", "Long", num(static_cast<double>(FIX_EARTH_RADIUS)));
  d.constant("FIX_EARTH_RADIUS_POLE", "Polradius in m", "Long", num(static_cast<double>(FIX_EARTH_RADIUS_POLE)));
  d.constant("FIX_EARTH_RADIUS_EQUATOR", "Äquatorradius in m", "Long",
             num(static_cast<double>(FIX_EARTH_RADIUS_EQUATOR)));
  d.constant("FIX_DEGREE_IN_M", "Grad in m", "Double", num(static_cast<double>(FIX_DEGREE_IN_M)));
  d.constant("FIX_NAUTICAL_MILE_IN_M", "Seemeile in m", "Double", num(static_cast<double>(FIX_NAUTICAL_MILE_IN_M)));
}

}  // namespace

// Builds the whole manual anew on each call from a fresh Doc, in the fixed section order 1 to 8,
// then three empty lines, the closing marker and a last empty line.
void FIXDescFormatDoc(std::string& DokText) {
  Doc d;
  title(d);
  basics(d);
  header(d);
  pixels(d);
  coordinates(d);
  greys(d);
  library(d);
  miscellany(d);
  constants(d);
  d.empty();
  d.empty();
  d.empty();
  d.line("[Ende Dokumentation Fixlib]");
  d.empty();
  // Replaces any previous contents of DokText wholesale with the moved buffer.
  DokText = d.take();
}
