/*
 * Builds a numbered text protocol of a Fix file header and its reading error, writes it to a
 * protocol file in the working directory and, for the command, shows it in the text window.
 * EXCFixParser asks for the file, hands it to EXCFixParseHeader and displays the text it returns.
 * EXCFixParseHeader resets the shared gHeader, reads into it and formats each field through
 * fixNumber, escaped, decimal or generationBytes. Both bodies run inside HPTrapInRunGeneration.
 */
#include "fixlib/report/QPEXCFIX.h"

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPSUBDAT.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/text.h"

namespace {

// The header the report shows, rebuilt for every run.
FIXHeader gHeader;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kProtocolFile = "Fixproto.txt";

void status(const std::string& text) { HFSStatus(text); }

void progressToMinimum() { HFSProgressToMinimum(); }


// A fixed-point field in the general number format with the decimal point
// whatever the locale: "1", "800", "0.5", "-2.25", exact to four decimals.
std::string fixNumber(int64_t v) {
  // The magnitude is taken in unsigned arithmetic, so even the smallest int64 has one; -22500
  // gives integer part 2 and fraction 2500, which is padded and stripped to "25", so the result is
  // "-2.25".
  const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string s = v < 0 ? "-" : "";
  s += std::to_string(m / 10000);
  uint64_t frac = m % 10000;
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    // Padding to four digits keeps the leading zeros: 5 becomes "0005", so it prints as "0.0005".
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    s += "." + digits;
  }
  return s;
}

template <size_t N>
std::string escaped(const FixStr<N>& f) {
  return QRLEscape(f.str());
}

std::string decimal(const FixLong& v) { return std::to_string(v.lo); }

// The eight bytes of the header generation, last byte first.
std::string generationBytes(const std::array<uint8_t, 8>& g) {
  std::string s;
  // Index 7 comes first: bytes 1, 2, ..., 8 print as "8 7 6 5 4 3 2 1".
  for (int i = 7; i >= 0; --i) {
    if (i != 7) s += ' ';
    s += std::to_string(g[static_cast<size_t>(i)]);
  }
  return s;
}

// Replaces the protocol file only when the new one is complete; an older
// file keeps its permissions.
void writeProtocolFile(const std::string& protocol) {
  const std::string bytes = platform::toCp1252(protocol);
  struct stat old {};
  // The old mode is read before the replacement is opened and copied onto the new descriptor,
  // keeping the permission, setuid, setgid and sticky bits; a file that did not exist before keeps
  // whatever mode ReplaceFile gives it.
  const bool existed = ::stat(kProtocolFile, &old) == 0;
  fixio::ReplaceFile file(kProtocolFile);
  if (existed) ::fchmod(file.fd(), old.st_mode & 07777);
  fixio::writeAt(file.fd(), bytes.data(), bytes.size(), 0);
  file.commit();
}

}  // namespace

void EXCFixParseHeader(const std::string& Fil, std::string& Protocol) {
  // Cleared first so the code left afterwards belongs to this run.
  FIXErrCode = 0;
  HPTrapInRunGeneration([&] {
    int32_t X = 64, Y = 64;
    uint8_t bands = 1;
    // gHeader outlives each call, so it is reset before every read.
    FIXHdrInit(gHeader, X, Y, bands, 1, "BYTE");
    Protocol.clear();
    HPClearFault();

    std::string& p = Protocol;
    auto line = [&p](std::string_view label, const std::string& value = {}) {
      p.append(label);
      p += value;
      p += kCrLf;
    };
    line("");
    line("QUOREL -- FIX-PARSER: FIXIMAGE FILE HEADER INPUT PROTOCOL");
    line("=========================================================");
    line("");
    line("Filename:               ", Fil);
    line("");

    FIXHdrRead(gHeader, Fil);
    // Captured straight after the read, so the code shown is the reading's.
    const uint8_t code = FIXErrCode;
    std::string text;
    FIXDescErrorText(code, text);

    const FIXHeader& h = gHeader;
    line("SECTION A -- ERROR MESSAGES");
    line("---------------------------");
    line("");
    line("Fehlercode:         ", std::to_string(code));
    line("Fehlerbeschreibung: ", text);
    line("");
    line("SECTION B -- DETECTED DATA");
    line("--------------------------");
    line("");
    line("Erkannter Fixbildkopf:");
    line("");
    line("01 Bildtyp:           ", escaped(h.ImgType));
    line("02 Bildgenerator:     ", escaped(h.ImgTyp2));
    line("03 Spaltenzahl:       ", decimal(h.ImgXXXX));
    line("04 Zeilenzahl:        ", decimal(h.ImgYYYY));
    line("05 Kanalzahl:         ", decimal(h.ImgNofB));
    line("06 Layerzahl:         ", decimal(h.ImgNofL));
    line("07 Datentyp:          ", escaped(h.ImgDTyp));
    line("08 Standardlayer:     ", decimal(h.ImgDefL));
    line("09 Geometrietyp:      ", escaped(h.GeoType));
    line("10 Geometrietyp 2:    ", escaped(h.GeoTyp2));
    line("11 Natureinheit:      ", escaped(h.GeoNUni));
    line("12 Karteneinheit:     ", escaped(h.GeoMUni));
    line("13 SW-Pixelmitte X:   ", fixNumber(h.GeoSWPX));
    line("14 SW-Pixelmitte Y:   ", fixNumber(h.GeoSWPY));
    line("15 NO-Pixelmitte X:   ", fixNumber(h.GeoNEPX));
    line("16 NO-Pixelmitte Y:   ", fixNumber(h.GeoNEPY));
    line("17 Radiomodell:       ", escaped(h.RadMode));
    line("18 Radioeinheit:      ", escaped(h.RadUnit));
    line("19 Radiotyp:          ", escaped(h.RadType));
    line("20 Radiotyp 2:        ", escaped(h.RadTyp2));
    line("21 Schwarzpegel:      ", fixNumber(h.RadBLev));
    line("22 Weißpegel:         ", fixNumber(h.RadWLev));
    line("23 Maßstabszahl X:    ", fixNumber(h.GeoScaX));
    line("24 Maßstabszahl Y:    ", fixNumber(h.GeoScaY));
    line("25 Aux Parameter 1:   ", decimal(h.AuxPar1));
    line("26 Aux Parameter 2:   ", decimal(h.AuxPar2));
    line("27 Aux Parameter 3:   ", decimal(h.AuxPar3));
    line("28 Aux Parameter 4:   ", decimal(h.AuxPar4));
    line("29 Aux Parameter 5:   ", decimal(h.AuxPar5));
    line("30 Aux Parameter 6:   ", decimal(h.AuxPar6));
    line("31 Headergeneration:  ", generationBytes(h.HdrGenE));
    line("32 Headerlänge:       ", decimal(h.HdrLeng));
    line("");
    // The description is split across two lines: characters 1 to 64, then 64 more from position 65
    // under a 22-space indent that matches the label width.
    const std::string desc = h.ComDesc.str();
    line("33-40 Titel:          ", escaped(h.ComTitl));
    line("41-48 Anmerkung:      ", escaped(h.ComNote));
    line("49-64 Beschreibung:   ", QRLEscape(platform::leftChars(desc, 64)));
    line(std::string(22, ' '), QRLEscape(platform::midChars(desc, 65, 64)));
    line("");
    line("(~ ... Leerzeichen, \\ ... Zeilenumbruch, <0> ... Nullbyte, <9> ... Tabulator etc.)");
    line("");
    line("Ende Parserprotokoll.");

    // Written only once the protocol text is complete, so Protocol holds the whole text even if
    // writing fails.
    writeProtocolFile(Protocol);
    progressToMinimum();
    status("FIX-Parser: Protokoll in Datei Fixproto.txt geschrieben. Fertig.");
  });
}

void EXCFixParser() {
  HPTrapInRunGeneration([] {
    const std::string file = SUBDatOpenDialog("Fix-Parser", "Fixbilddateien|*.fix");
    // Code 91 after the dialog marks a cancel; the status goes to the second text line and no
    // protocol is built.
    if (FIXErrCode == 91) {
      HFS().Text2().setText("Fix-Parser abgebrochen");
      return;
    }
    std::string protocol;
    EXCFixParseHeader(file, protocol);

    HFServices& hf = HFS();
    // The window is unloaded before its help page, font, caption and lock are set, and it is shown
    // last with the finished text.
    hf.TextWindowUnload();
    hf.TextWindowSetHelpPage("Das Fix-Dateiformat");
    hf.TextWindowSetFontIsMonospaced(true);
    hf.TextWindowSetCaption("Fix-Parserprotokoll");
    hf.TextWindowSetLocked(true);
    hf.TextWindowSetText(protocol);
    hf.TextWindowShow(false);

    progressToMinimum();
    status("FIX-Parser: Fertig.");
  });
}
