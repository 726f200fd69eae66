// FIXLIB core: the header record (build, check, disk form, old generation),
// the shared row buffers, the error texts, the per-row progress check, Roman
// band numbers and the error trap.
#include "fixlib/FIXLIB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/events.h"
#include "platform/fault.h"
#include "platform/locale.h"

namespace {

// Both tables are indexed by a FixDType value: entry t gives the name FIXHdrInit and FIXHdrCheck
// write into ImgDTyp and the bits per element FIXHdrCheck returns, so their order has to follow
// that enumeration.
constexpr const char* kTypeNames[16] = {"VOID",    "BINARY", "NONARY",   "BYTE",   "CHAR",     "SHORT",
                                        "RELIEF",  "TETRABYT", "INTEGER", "FIXPOINT", "SINGLE", "OCTABYTE",
                                        "LONG",    "CURRENCY", "DOUBLE",  "COMPLEX"};
constexpr double kTypeBits[16] = {0, 1, 3.2, 8, 16, 16, 16, 32, 32, 32, 32, 64, 64, 64, 64, 64};

// ---- the disk form -------------------------------------------------------------------

template <size_t N>
void putChars(uint8_t* p, const FixStr<N>& f) {
  // Fixed width with no terminator: each of the N characters becomes one Windows-1252 byte, and a
  // character with no such byte becomes '?'.
  for (size_t i = 0; i < N; ++i) {
    const auto b = platform::unicodeToCp1252(f.c[i]);
    p[i] = b ? *b : static_cast<uint8_t>('?');
  }
}
template <size_t N>
void getChars(const uint8_t* p, FixStr<N>& f) {
  for (size_t i = 0; i < N; ++i) f.c[i] = static_cast<char16_t>(platform::cp1252ToUnicode(p[i]));
}
void putI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  // Little-endian whatever the host: byte i holds bits 8i to 8i+7, so 0x01020304 is stored as 04
  // 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t getI32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  // The cast back restores the sign, so the bytes FF FF FF FF read as -1.
  return static_cast<int32_t>(u);
}
void putI64(uint8_t* p, int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int64_t getI64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  return static_cast<int64_t>(u);
}
void putLong(uint8_t* p, const FixLong& v) {
  // A FixLong takes eight bytes on disk, the lo half first.
  putI32(p, v.lo);
  putI32(p + 4, v.hi);
}
void getLong(const uint8_t* p, FixLong& v) {
  v.lo = getI32(p);
  v.hi = getI32(p + 4);
}

// ---- files ------------------------------------------------------------------------------

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // The descriptor is forgotten before it is closed, so the destructor never closes it a second
  // time even when the close fault is raised; only this explicit close reports a close error, the
  // destructor ignores it.
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) platform::raiseFileFault(errno);
  }

 private:
  int fd_;
};

// Opens a regular file; a missing file, a directory or a device is a fault.
int openRegular(const std::string& fil, int flags) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat refuses it; the
  // mode 0666 matters only together with O_CREAT.
  const int fd = ::open(fil.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) platform::raiseFileFault(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // st is zero-initialised, so a failed fstat reports EINVAL rather than EISDIR.
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    platform::raiseFileFault(err);
  }
  return fd;
}

// ---- the row buffers ------------------------------------------------------------------

enum BufKind { kBufByte, kBuf16, kBuf32, kBufFloat, kBuf64, kBufDouble, kBufNone };

// Groups the types by element width into the six shared buffers; FIXT_BIN shares the byte buffer,
// and any type not listed gets kBufNone and no buffer at all.
BufKind bufKindOf(FixDType t) {
  switch (t) {
    case FIXT_BIN:
    case FIXT_BYT: return kBufByte;
    case FIXT_CHA:
    case FIXT_SHO:
    case FIXT_REL: return kBuf16;
    case FIXT_NON:
    case FIXT_TET:
    case FIXT_INT:
    case FIXT_FIX: return kBuf32;
    case FIXT_SIN:
    case FIXT_COM: return kBufFloat;
    case FIXT_OCT:
    case FIXT_LON:
    case FIXT_CUR: return kBuf64;
    case FIXT_DOU: return kBufDouble;
    default: return kBufNone;
  }
}
// Element bytes per buffer kind, in BufKind order; a row buffer is never made smaller than one
// element.
constexpr size_t kElemSize[6] = {1, 2, 4, 4, 8, 8};

std::vector<uint8_t>& rowBuf(BufKind k) {
  // One buffer per kind for the whole program, each starting at one element: images whose types
  // fall into the same kind share a buffer, so allocating rows for one replaces the other's.
  static std::vector<uint8_t> bufs[6] = {std::vector<uint8_t>(1), std::vector<uint8_t>(2), std::vector<uint8_t>(4),
                                         std::vector<uint8_t>(4), std::vector<uint8_t>(8), std::vector<uint8_t>(8)};
  return bufs[k];
}

bool blankOrNul(const FixStr<8>& f) {
  // True only when all eight characters are blanks or NULs.
  for (char16_t ch : f.c)
    if (ch != u' ' && ch != u'\0') return false;
  return true;
}

// ---- error texts ------------------------------------------------------------------------

const char* errorTextOf(int code) {
  // Codes not listed, such as 33 or 100, give nullptr, which FIXDescErrorText turns into its
  // unknown-error text; the texts of 42 and 44 end in a blank because the limit is appended to
  // them.
  switch (code) {
    case 0: return "Kein Fehler";
    case 1: return "Der Fehler wurde bereits ausgewertet und Fehlercode wurde gelöscht";
    case 10: return "Unzulässige Zeichenkettenlänge";
    case 11: return "Unzulässiges Zeichen";
    case 12: return "Interner Kodierungs-/Dekodierungsfehler";
    case 13: return "Unzulässiger Parameter";
    case 14: return "";
    case 15: return "Bild ist zu klein";
    case 16: return "Fehler bei Dialog";
    case 17: return "Keine 3 Zahlenwerte x y z in einer LST-Zeile";
    case 18: return "Bild ist nicht quadratisch";
    case 19: return "Bildzeilen/spaltenzahl ist keine Zweierpotenz";
    case 20: return "Matrizendimension falsch";
    case 21: return "Gleichungssystem nicht lösbar";
    case 22: return "Matrix ist zu groß";
    case 23: return "Matrizenfunktion nicht implementiert";
    case 24: return "Fehler bei Lesen einer Matrizendatei";
    case 25: return "Fehler bei Schreiben einer Matrizendatei";
    case 26: return "Zeichen in Matrizentext nicht in Zahl konvertierbar";
    case 27: return "Zeichenkettenüberlauf (länger als ca. 65500 Byte)";
    case 28: return "Keine Zeilen- oder Spaltenzahl im Matrizentext vorgefunden";
    case 29: return "Weniger als Zeilenzahl * Spaltenzahl Elemente in Matrizentext";
    case 30: return "Fehler beim Lesen der Matrixelemente einer Matrixdatei";
    case 31: return "Zu beschreibendes Matrixelement nicht existent";
    case 32: return "Betrag zu groß für 32-Bit-Integer";
    case 34: return "Doppelte Symboldefinition";
    case 35: return "Ungültiger Befehl";
    case 36: return "Ungültige Sprungadresse";
    case 37: return "Dateiende erreicht";
    case 38: return "Dateilänge 0 oder Datei nicht vorhanden oder Dateiname leer oder ungültig";
    case 39: return "Fehler beim Dateiöffnen";
    case 40: return "Dateiformatfehler: Bildtyp ungleich FIXIMAGE";
    case 41: return "Spaltenanzahl kleiner 1";
    case 42: return "Spaltenanzahl größer als ";
    case 43: return "Zeilenanzahl kleiner 1";
    case 44: return "Zeilenanzahl größer als ";
    case 45: return "Bandnummer größer als letztes Band im Bild";
    case 46: return "Datei ist keine Fixbilddatei";
    case 47: return "Kein lesbares Bitmap-Format";
    case 48: return "Zeilen-/Spaltenzahl größer als 32750";
    case 49: return "Abbruch wegen drohender Endlosschleife";
    case 50: return "Nicht genug interner Speicher";
    case 51: return "Dateilänge größer als 2 Gigabyte";
    case 52: return "Dateiformatfehler -- Drohender Zugriff hinter Dateiende";
    case 53: return "Bandnummer kleiner als 0";
    case 54: return "Bandnummer höher als Bandanzahl des Bildes";
    case 55: return "Zeilennummer kleiner als 1";
    case 56: return "Zeilennummer größer als Zeilenanzahl des Bildes";
    case 57: return "Bild nicht vorhanden";
    case 58: return "Unbekannter Datentyp. REL, CUR und OCT werden (noch) nicht unterstützt";
    case 59: return "Systemfehler bei Fixbildzugriff";
    case 60: return "Datei beginnt nicht mit 4949(hex). Keine Tiff-Datei. Import nicht möglich.";
    case 61: return "Datei beginnt mit 4d4d(hex). Motorola-Tiff-Datei. Import nicht möglich.";
    case 62: return "Tiff-Datei ist komprimiert. Import nicht möglich.";
    case 63: return "Tiff-Datei hat weder 1, 4, 8 noch 16 BitsPerSample. Import nicht möglich";
    case 64: return "Tiff-Datei mit 1 oder 4 BitsPerSample und >1 Farbkanal. Import nicht möglich";
    case 65: return "Nicht unterstützter Farbraum.";
    case 66: return "Anzahl der Bänder ungleich oder zu groß.";
    case 67: return "Bilder oder Bänder haben ungleiche Breite";
    case 68: return "Bilder oder Bänder haben ungleiche Höhe";
    case 69: return "Bilder oder Bänder haben ungleiche Geokoordinaten";
    case 70: return "Geokoordinate außerhalb des Bildes";
    case 71: return "Kachelfehler. Zu viele Kacheln/Sektoren, Kachel/Sektor nicht vorhanden oder falscher Suffix";
    case 72: return "Bandfehler. Zu wenig Bänder oder Einzelbanddateiname mit fehlerhaftem Suffix.";
    case 73: return "Höhenmodell nicht vorhanden";
    case 74: return "Zielbild wird zu groß";
    case 75: return "Zu wenig Passpunktpaare.";
    case 76: return "Geometrische Transformation unnötig. Passpunkte identisch mit Basispunkten.";
    case 77: return "Geometrische Transformation: Gleichungssystem nicht lösbar.";
    case 78: return "Geometrische Transformation: Schlechte Passpunktanordnung. Fehler > 20 Pixel.";
    case 79: return "Geometrische Transformation: Zielgeometriedefinierender Sekundäroperand ist leer.";
    case 80: return "Datei beginnt nicht mit »BM«. Keine Bmp-Datei. Import nicht möglich.    ";
    case 81: return "Der Bitzähler der Bmp-Datei biBitCount ist weder 1, 4, 8, 16, 24 noch 32. Import nicht möglich.";
    case 82: return "Der Offset der Bmp-Datei biOffset ist weder 54, 62, 118 noch 1078. Import nicht möglich.";
    case 83: return "Bmp-Datei ist komprimiert (biCompression<>0). Import nicht möglich.";
    case 84: return "Es sind nur Dem-Dateien in Rasterstruktur, geographischer Projektion und Arcsec importierbar.";
    case 85: return "Worldfile-Lesefehler.";
    case 86: return "Systemfehler bei Datenbearbeitung";
    case 87: return "Unbekannte Angabe im style-Attribut";
    case 88: return "Fehlerhafte Syntax im d-Attribut des SVG-Path-Elementes";
    case 89: return "Timeout-Abbruch";
    case 90: return "Abbruch durch Bediener bei laufender Operation";
    case 91: return "Abbruch durch Bediener vor Operationsbeginn";
    case 92: return "Funktion nicht implementiert";
    case 93: return "Fehlermeldung des Betriebssystems";
    case 94: return "Division durch Null";
    case 95: return "Arithmetischer Überlauf";
    case 96: return "Zeiger zeigt ins Nichts";
    case 97: return "Unzulässiger Unterprogrammparameter";
    case 98: return "Programmierfehler";
    case 99: return "Sonstiger Fehler";
    case 101: return "Überlauf. Betrag >9E99";
    case 102: return "Division durch 0";
    case 103: return "Potenz 0 hoch 0";
    case 104: return "Potenzexponent Bruch mit Zähler<>1 oder geradem Nenner";
    case 105: return "Wurzelexponent gerade oder Bruch mit Zähler<>1";
    case 106: return "Wurzelexponent 0";
    case 107: return "Logarithmus aus Zahl <0";
    case 108: return "Logarithmus aus 0";
    case 109: return "Logarithmenbasis <0";
    case 110: return "Logarithmenbasis 0";
    case 111: return "Logarithmenbasis 1";
    case 112: return "Funktionswert nicht definiert";
    case 113: return "Datei-E/A-Fehler";
    case 114: return "Nichtexistierende Symboladresse";
    case 115: return "Nichtexistierende Codeadresse";
    case 116: return "Unbekannter VA-Rerurezidbefehl";
    case 117: return "VA-Rerurezid: Symbol nicht definiert";
    case 118: return "VA-Rerurezid: Symbol bereits definiert";
    case 119: return "VA-Rerurezid: Symboltabelle voll";
    case 120: return "VA-Rerurezid: Symbolname länger als 1024 Zeichen";
    case 121: return "RTA-Fehler 121";
    case 139: return "Mehr als 64 Überlappungspixel.";
    case 140: return "Kacheln bei Überlappung zu klein - Mindestgröße ist 100 Zeilen/Spalten";
    case 142: return "Keine Höhenlinienzahlenpositionen gefunden";
    case 143: return "Höhenlinienzahlensatz unmöglich, da keine Positionen vorhanden";
    case 144: return "Unzulässige Werte in Topojobmatrix";
    case 145: return "Tiff-Datei ist gekachelt. Import nicht möglich.";
    case 146: return "BigTIFF-Datei. Import nicht möglich.";
    case 151: return "Fehlendes Headerwort »ncols« oder »nrows« in Arc-Ascii-Grid-Datei";
    case 152: return "Dateilänge der GridFloat-Datei ungleich Spaltenanzahl * Zeilenanzahl * 4 Byte";
    case 153: return "DTED-Datei mit anderer Stufe oder Profilanzahl als gewählt";
    case 154: return "Unbekannte Bytereihenfolge (byteorder) in GridFloat-Headerdatei";
    default: return nullptr;
  }
}

}  // namespace

// ---- error trap -------------------------------------------------------------------------

void FIXTrapFault(uint8_t code) {
  // Meant for a catch block: it keeps the number and description of the fault being handled beside
  // the library's own code.
  const platform::CaughtFault f = platform::captureCurrentFault();
  FIXErrNumber = f.number;
  FIXErrDescription = f.description;
  FIXErrCode = code;
}

void FIXErrClear() {
  FIXErrCode = 0;
  FIXErrNumber = 0;
  FIXErrDescription.clear();
}

FIXErrState FIXErrSave() { return FIXErrState{FIXErrCode, FIXErrNumber, FIXErrDescription}; }

// Lets a caller run operations that reset FIXErrCode and then put an earlier error back.
void FIXErrRestore(const FIXErrState& state) {
  FIXErrCode = state.code;
  FIXErrNumber = state.number;
  FIXErrDescription = state.description;
}

void FIXRaiseTrappedFault() {
  // With no error, nothing is raised; an error found by a check carries no system number and is
  // raised as 8000 plus its code, so 66 becomes 8066, while a trapped fault is raised again with
  // its own number and description.
  if (FIXErrCode == 0) return;
  if (FIXErrNumber == 0) platform::raiseFault(8000 + FIXErrCode);
  platform::raiseFault(FIXErrNumber, FIXErrDescription);
}

// ---- disk form -------------------------------------------------------------------------

void FIXHdrToBytes(const FIXHeader& h, uint8_t* p) {
  // Bytes the fields leave free are zero; text fields are 8 bytes wide up to offset 152, the three
  // comment fields start 64 bytes apart from 256, numbers are little-endian, and HdrGenE is copied
  // byte for byte.
  std::memset(p, 0, FIXHDRLEN);
  putChars(p + 0, h.ImgType);
  putChars(p + 8, h.ImgTyp2);
  putLong(p + 16, h.ImgXXXX);
  putLong(p + 24, h.ImgYYYY);
  putLong(p + 32, h.ImgNofB);
  putLong(p + 40, h.ImgNofL);
  putChars(p + 48, h.ImgDTyp);
  putLong(p + 56, h.ImgDefL);
  putChars(p + 64, h.GeoType);
  putChars(p + 72, h.GeoTyp2);
  putChars(p + 80, h.GeoNUni);
  putChars(p + 88, h.GeoMUni);
  putI64(p + 96, h.GeoSWPX);
  putI64(p + 104, h.GeoSWPY);
  putI64(p + 112, h.GeoNEPX);
  putI64(p + 120, h.GeoNEPY);
  putChars(p + 128, h.RadMode);
  putChars(p + 136, h.RadUnit);
  putChars(p + 144, h.RadType);
  putChars(p + 152, h.RadTyp2);
  putI64(p + 160, h.RadBLev);
  putI64(p + 168, h.RadWLev);
  putI64(p + 176, h.GeoScaX);
  putI64(p + 184, h.GeoScaY);
  putLong(p + 192, h.AuxPar1);
  putLong(p + 200, h.AuxPar2);
  putLong(p + 208, h.AuxPar3);
  putLong(p + 216, h.AuxPar4);
  putLong(p + 224, h.AuxPar5);
  putLong(p + 232, h.AuxPar6);
  std::memcpy(p + 240, h.HdrGenE.data(), 8);
  putLong(p + 248, h.HdrLeng);
  putChars(p + 256, h.ComTitl);
  putChars(p + 320, h.ComNote);
  putChars(p + 384, h.ComDesc);
}

void FIXHdrFromBytes(FIXHeader& h, const uint8_t* in, size_t n) {
  // A short input is zero-padded and a longer one cut to FIXHDRLEN, so fields beyond the bytes
  // read decode from zeros.
  uint8_t p[FIXHDRLEN] = {};
  if (n > FIXHDRLEN) n = FIXHDRLEN;
  if (n) std::memcpy(p, in, n);
  getChars(p + 0, h.ImgType);
  getChars(p + 8, h.ImgTyp2);
  getLong(p + 16, h.ImgXXXX);
  getLong(p + 24, h.ImgYYYY);
  getLong(p + 32, h.ImgNofB);
  getLong(p + 40, h.ImgNofL);
  getChars(p + 48, h.ImgDTyp);
  getLong(p + 56, h.ImgDefL);
  getChars(p + 64, h.GeoType);
  getChars(p + 72, h.GeoTyp2);
  getChars(p + 80, h.GeoNUni);
  getChars(p + 88, h.GeoMUni);
  h.GeoSWPX = getI64(p + 96);
  h.GeoSWPY = getI64(p + 104);
  h.GeoNEPX = getI64(p + 112);
  h.GeoNEPY = getI64(p + 120);
  getChars(p + 128, h.RadMode);
  getChars(p + 136, h.RadUnit);
  getChars(p + 144, h.RadType);
  getChars(p + 152, h.RadTyp2);
  h.RadBLev = getI64(p + 160);
  h.RadWLev = getI64(p + 168);
  h.GeoScaX = getI64(p + 176);
  h.GeoScaY = getI64(p + 184);
  getLong(p + 192, h.AuxPar1);
  getLong(p + 200, h.AuxPar2);
  getLong(p + 208, h.AuxPar3);
  getLong(p + 216, h.AuxPar4);
  getLong(p + 224, h.AuxPar5);
  getLong(p + 232, h.AuxPar6);
  std::memcpy(h.HdrGenE.data(), p + 240, 8);
  getLong(p + 248, h.HdrLeng);
  getChars(p + 256, h.ComTitl);
  getChars(p + 320, h.ComNote);
  getChars(p + 384, h.ComDesc);
}

// ---- header functions -------------------------------------------------------------------

void FIXHdrInit(FIXHeader& Hdr, int32_t& X, int32_t& Y, uint8_t& NoB, uint8_t /*DeB*/, std::string_view Typ) {
  FIXErrCode = 0;
  try {
    // The clamped sizes are written back to the caller: X = 0 becomes 1, and X above FIXMAXCOREX
    // becomes FIXMAXCOREX.
    X = X < 1 ? 1 : (X > FIXMAXCOREX ? FIXMAXCOREX : X);
    Y = Y < 1 ? 1 : (Y > FIXMAXCOREY ? FIXMAXCOREY : Y);
    if (NoB == 0) NoB = 1;
    FixDType t = FIXTypeOf(Typ);
    // An unknown type name falls back to FIXPOINT rather than failing.
    if (t == FIXT_UNKNOWN) t = FIXT_FIX;

    FIXHeader h;  // every character field blank, every number 0
    h.ImgType = "FIXIMAGE";
    h.ImgTyp2 = FIXLIB_VERSION;
    h.ImgXXXX = {X, 0};
    h.ImgYYYY = {Y, 0};
    h.ImgNofB = {NoB, 0};
    h.ImgNofL = {1, 0};
    h.ImgDTyp = kTypeNames[t];
    h.ImgDefL = {1, 0};
    h.GeoType = "NONE";
    h.GeoNUni = "E";
    h.GeoMUni = "MM";
    h.GeoSWPX = 1 * FIXDIV;
    h.GeoSWPY = 1 * FIXDIV;
    // Geo values are fixed point in FIXDIV units, widened to 64 bits before the product; for X =
    // 640 the x range runs from 1 to 640 units, one unit per pixel.
    h.GeoNEPX = int64_t{X} * FIXDIV;
    h.GeoNEPY = int64_t{Y} * FIXDIV;
    static constexpr const char* modes[5] = {"UNKNOWN", "MONO", "XY", "RGB", "CMYK"};
    // 1 to 4 bands give MONO, XY, RGB or CMYK; more than 4 bands give UNKNOWN.
    h.RadMode = modes[NoB <= 4 ? NoB : 0];
    h.RadUnit = "M";
    h.RadBLev = 255 * int64_t{FIXDIV};
    h.RadWLev = 0;
    h.GeoScaX = 1 * FIXDIV;
    h.GeoScaY = 1 * FIXDIV;
    h.HdrGenE = {static_cast<uint8_t>(FIXLIB_GENERATION), 0, 0, 0, 0, 0, 0, 0};
    h.HdrLeng = {FIXHDRLEN, 0};
    // Assigned only once the whole header is built, so a trapped fault leaves Hdr unchanged.
    Hdr = h;
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXHdrConvertOld(FIXHeader& Hdr) {
  // An old-generation header is recognised by a nonzero high half of ImgNofB; a converted one has
  // that half 0, so a second call changes nothing.
  if (Hdr.ImgNofB.hi == 0) return;
  const FixLong b = Hdr.ImgNofB, l = Hdr.ImgNofL;
  // The old form packs X, Y, bands and layers into the four halves of ImgNofB and ImgNofL: {640,
  // 480} and {3, 1} become X 640, Y 480, 3 bands and 1 layer.
  Hdr.ImgXXXX = {b.lo, 0};
  Hdr.ImgYYYY = {b.hi, 0};
  Hdr.ImgNofB = {l.lo, 0};
  Hdr.ImgNofL = {l.hi, 0};
}

namespace {

// North-east completion of one axis: a pixel size of one geo unit. The sum is
// Currency arithmetic; leaving its range is the run-time fault "Überlauf".
void completeNE(int64_t& sw, int64_t& ne, int32_t n) {
  // Only an axis with no extent, SW equal to NE, is completed; a given extent is kept.
  if (sw != ne) return;
  if (sw == 0) sw = FIXDIV;
  // NE = SW + (n − 1) units: with SW 0 and n = 640, SW becomes 1 unit and NE 640 units, as
  // FIXHdrInit writes them.
  const int64_t step = (int64_t{n} - 1) * FIXDIV;
  int64_t r = 0;
  if (__builtin_add_overflow(sw, step, &r)) platform::raiseFault(platform::kFaultOverflow);
  ne = r;
}

}  // namespace

void FIXHdrCheck(FIXHeader& Hdr, double& Bits, int32_t& X, int32_t& Y, int32_t& NoB) {
  FIXErrCode = 0;
  try {
    if (Hdr.ImgNofB.lo == 0) Hdr.ImgNofB.lo = 1;
    // NoB is clamped to 1..255 for the caller, while ImgNofB.lo keeps the value the file gave.
    NoB = Hdr.ImgNofB.lo < 1 ? 1 : (Hdr.ImgNofB.lo > 255 ? 255 : Hdr.ImgNofB.lo);
    // Rows are buffered for at most 255 bands, and every command loops to the
    // header's count: a header that claims more is refused, not read short.
    // Any later failure of the check takes precedence.
    if (Hdr.ImgNofB.lo > 255) FIXErrCode = 66;
    if (Hdr.ImgNofL.lo == 0) Hdr.ImgNofL.lo = 1;
    completeNE(Hdr.GeoSWPX, Hdr.GeoNEPX, Hdr.ImgXXXX.lo);
    completeNE(Hdr.GeoSWPY, Hdr.GeoNEPY, Hdr.ImgYYYY.lo);
    X = Hdr.ImgXXXX.lo;
    Y = Hdr.ImgYYYY.lo;
    // Each later failure overwrites FIXErrCode, so the last failing test wins: 46 over 40, 40 over
    // 41 to 44, and all of these over 66; a header with X = 0 and a wrong marker reports 40.
    if (Y > FIXMAXCOREY) FIXErrCode = 44;
    if (Y < 1) FIXErrCode = 43;
    if (X > FIXMAXCOREX) FIXErrCode = 42;
    if (X < 1) FIXErrCode = 41;
    if (!(Hdr.ImgType == "FIXIMAGE")) FIXErrCode = 40;
    const std::string key = Hdr.ImgDTyp.key3();
    // The key BIT is taken as BINARY too; for a known type the name is rewritten in full and the
    // bits per element are returned, while on 46 Bits keeps what the caller passed.
    FixDType t = key == "BIT" ? FIXT_BIN : FIXTypeOf(key);
    if (t == FIXT_UNKNOWN) {
      FIXErrCode = 46;
    } else {
      Hdr.ImgDTyp = kTypeNames[t];
      Bits = kTypeBits[t];
    }
    if (blankOrNul(Hdr.GeoNUni)) Hdr.GeoNUni = "E";
    if (Hdr.ImgDefL.lo == 0) Hdr.ImgDefL.lo = 1;
    // Units, generation and header length are stamped whatever the file held, and zero scales
    // become one unit per pixel.
    Hdr.GeoMUni = "MM";
    Hdr.RadUnit = "M";
    if (Hdr.GeoScaX == 0) Hdr.GeoScaX = FIXDIV;
    if (Hdr.GeoScaY == 0) Hdr.GeoScaY = FIXDIV;
    Hdr.HdrGenE[0] = static_cast<uint8_t>(FIXLIB_GENERATION);
    Hdr.HdrLeng.lo = FIXHDRLEN;
  } catch (...) {
    // An overflow in completeNE ends here with 59, replacing any code the check had set before it.
    FIXTrapFault(59);
  }
}

void FIXHdrRead(FIXHeader& Hdr, const std::string& Fil) {
  FIXErrCode = 0;
  try {
    Fd fd(openRegular(Fil, O_RDONLY));
    uint8_t buf[FIXHDRLEN];
    size_t n = 0;
    while (n < sizeof buf) {
      // Reads by position until the header is full or the file ends, retrying interrupted reads; a
      // file shorter than the header is still decoded.
      const ssize_t r = ::pread(fd.get(), buf + n, sizeof buf - n, static_cast<off_t>(n));
      if (r < 0) {
        if (errno == EINTR) continue;
        platform::raiseFileFault(errno);
      }
      if (r == 0) break;
      n += static_cast<size_t>(r);
    }
    // Closed explicitly so that a close error is raised and trapped as 59 instead of being dropped
    // by the destructor.
    fd.close();
    // Only an empty file gives 38; a missing or non-regular file is a raised fault and ends as 59.
    if (n == 0) {
      FIXErrCode = 38;
      return;
    }
    Hdr.ImgType = "";  // a file too short for the marker fails the check with 40
    FIXHdrFromBytes(Hdr, buf, n);
    FIXHdrConvertOld(Hdr);
    double bits = 0;
    int32_t x = 0, y = 0, b = 0;
    // FIXHdrCheck resets and sets FIXErrCode itself, so after the read it holds the check's
    // result; the sizes it returns are discarded.
    FIXHdrCheck(Hdr, bits, x, y, b);
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXHdrWrite(FIXHeader& Hdr, const std::string& Fil) {
  FIXErrCode = 0;
  try {
    double bits = 0;
    int32_t x = 0, y = 0, b = 0;
    FIXHdrCheck(Hdr, bits, x, y, b);
    // A header that fails the check is not written, and the file is not even opened or created.
    if (FIXErrCode != 0) return;
    // No O_TRUNC: only the first FIXHDRLEN bytes are replaced, and whatever follows the header in
    // an existing file is kept.
    Fd fd(openRegular(Fil, O_RDWR | O_CREAT));
    // The version is stamped after the check, into the caller's header as well as the file.
    Hdr.ImgTyp2 = FIXLIB_VERSION;
    uint8_t buf[FIXHDRLEN];
    FIXHdrToBytes(Hdr, buf);
    size_t n = 0;
    while (n < sizeof buf) {
      // Writes by position from offset 0, continuing after partial writes and retrying interrupted
      // ones.
      const ssize_t w = ::pwrite(fd.get(), buf + n, sizeof buf - n, static_cast<off_t>(n));
      if (w < 0) {
        if (errno == EINTR) continue;
        platform::raiseFileFault(errno);
      }
      n += static_cast<size_t>(w);
    }
    fd.close();
  } catch (...) {
    FIXTrapFault(59);
  }
}

// ---- row buffers --------------------------------------------------------------------------

void FIXRowBufAlloc(const FIXHeader& Hdr, int32_t N) {
  const FixDType t = FIXTypeOf(Hdr.ImgDTyp.str());
  const BufKind k = bufKindOf(t);
  if (k == kBufNone) return;
  // Unlike the header functions, these faults are not trapped but reach the caller.
  if (N < 0 || N > FIXMAXCOREX) platform::raiseFault(platform::kFaultSubscript);
  // A zero-length slot still gets one element; the fresh zeroed vector replaces the old buffer,
  // whose storage is freed on return.
  int64_t bytes = FIXSlotLen(t, N);
  if (bytes < static_cast<int64_t>(kElemSize[k])) bytes = static_cast<int64_t>(kElemSize[k]);
  std::vector<uint8_t> fresh(static_cast<size_t>(bytes), 0);
  rowBuf(k).swap(fresh);
}

void FIXRowBufFree(const FIXHeader& Hdr) {
  const BufKind k = bufKindOf(FIXTypeOf(Hdr.ImgDTyp.str()));
  if (k == kBufNone) return;
  // Shrinks to one zeroed element, not to nothing, the same state rowBuf starts in.
  std::vector<uint8_t> one(kElemSize[k], 0);
  rowBuf(k).swap(one);
}

uint8_t* FIXRowBufData(FixDType t) {
  const BufKind k = bufKindOf(t);
  // The pointer stays valid only until the next FIXRowBufAlloc or FIXRowBufFree for a type of the
  // same kind.
  return k == kBufNone ? nullptr : rowBuf(k).data();
}

int64_t FIXRowBufBytes(FixDType t) {
  const BufKind k = bufKindOf(t);
  return k == kBufNone ? 0 : static_cast<int64_t>(rowBuf(k).size());
}

// ---- error texts, progress, Roman numerals ----------------------------------------------------

void FIXDescErrorText(uint8_t Errcode, std::string& Errtext) {
  // Errcode is one byte, so only codes up to 255 can reach the table.
  const char* t = errorTextOf(Errcode);
  if (!t) {
    Errtext = "Unbekannter Fehler";
    // A fault being handled by the caller is the pending fault.
    if (std::current_exception()) {
      const platform::CaughtFault f = platform::captureCurrentFault();
      if (!f.description.empty()) Errtext += "/" + f.description;
    }
    return;
  }
  Errtext = t;
  // Both 42 and 44 get FIXMAXCOREX appended.
  if (Errcode == 42 || Errcode == 44) Errtext += std::to_string(FIXMAXCOREX);
  // A trapped fault keeps its description; the file refusals keep the
  // lengths, counts or words expected and found in the same place.
  const bool described = Errcode == 59 || Errcode == 86 || Errcode == 152 || Errcode == 153 || Errcode == 154;
  if (described && !FIXErrDescription.empty()) Errtext += ": " + FIXErrDescription;
}

bool FIXProgressLine(int32_t Row, const std::string& Title, platform::StatusSink* Status,
                     platform::ProgressSink* Progress) {
  // Only rows that are multiples of 16 do any work: row 0 reports, rows 1 to 15 return false at
  // once.
  if (Row % 16 != 0) return false;
  if (Progress) {
    // The bar moves one step per 16 rows, clamped to its range: row 480 sets 30.
    double v = Row / 16.0;
    if (v < Progress->min()) v = Progress->min();
    if (v > Progress->max()) v = Progress->max();
    Progress->setValue(v);
  }
  if (Status) {
    Status->setText(Title + ": Zeile " + std::to_string(Row));
    Status->refresh();
  }
  // Events are handled here so that the user interface can set FIXAbortSignal to -1; the signal is
  // reset, code 90 is left, and true tells the caller to stop.
  platform::doEvents();
  if (FIXAbortSignal == -1) {
    FIXAbortSignal = 0;
    FIXErrCode = 90;
    if (Status) {
      Status->setText(Title + ": abgebrochen.");
      Status->refresh();
    }
    return true;
  }
  return false;
}

std::string FIXDescRoman(double N) {
  // Thousands stop at MMMM; counts above four thousand never show, since values above 4000 end as
  // plain numbers.
  static constexpr const char* th[10] = {"", "M", "MM", "MMM", "MMMM", "", "", "", "", ""};
  static constexpr const char* hu[10] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  static constexpr const char* te[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static constexpr const char* un[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  const double a = platform::roundHalfEven(std::fabs(N));
  // Only the low four digits make a numeral; larger values end in plain decimal.
  const int64_t ai = std::isfinite(a) ? static_cast<int64_t>(std::fmod(a, 10000.0)) : 0;
  // Built digit by digit from the tables: 1999 gives M, CM, XC and IX.
  std::string s = std::string(th[ai / 1000 % 10]) + hu[ai / 100 % 10] + te[ai / 10 % 10] + un[ai % 10];
  auto replaceAll = [&s](const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  };
  // The order matters: in MCMXCIX the XCIX rule fires first and gives MCMIC, so the CMXC rule no
  // longer matches; 49 becomes IL, 490 XD and 990 XM.
  replaceAll("XLIX", "IL");
  replaceAll("XCIX", "IC");
  replaceAll("CDXC", "XD");
  replaceAll("CMXC", "XM");
  // These checks run last and override the numeral: 0 gives 0, values above 4000 or below 0 give
  // the plain number, and exactly 4 gives IIII.
  if (a == 0) s = "0";
  if (N > 4000 || N < 0) s = platform::formatNumber(N, 15);
  if (N == 4) s = "IIII";
  return s;
}
