// Error texts, the error trap, the per-row progress check and Roman band numbers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"

namespace {

// Seeds the text with "unchanged" so that a call which left its output alone would show that
// marker instead of passing as an empty entry.
std::string textOf(uint8_t code) {
  std::string t = "unchanged";
  FIXDescErrorText(code, t);
  return t;
}

TEST(FixErrors, TextsOfTheTable) {
  // The stored fault description is cleared first, because some codes append it to their table
  // text; with it empty, every expected string below is the bare entry.
  FIXErrDescription.clear();
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0, "Kein Fehler"},
      {14, ""},
      {38, "Dateilänge 0 oder Datei nicht vorhanden oder Dateiname leer oder ungültig"},
      {42, "Spaltenanzahl größer als 262144"},
      {44, "Zeilenanzahl größer als 262144"},
      {46, "Datei ist keine Fixbilddatei"},
      {59, "Systemfehler bei Fixbildzugriff"},
      {80, "Datei beginnt nicht mit »BM«. Keine Bmp-Datei. Import nicht möglich.    "},
      {86, "Systemfehler bei Datenbearbeitung"},
      {90, "Abbruch durch Bediener bei laufender Operation"},
      {92, "Funktion nicht implementiert"},
      {116, "Unbekannter VA-Rerurezidbefehl"},
      {145, "Tiff-Datei ist gekachelt. Import nicht möglich."},
      {146, "BigTIFF-Datei. Import nicht möglich."},
      {151, "Fehlendes Headerwort »ncols« oder »nrows« in Arc-Ascii-Grid-Datei"},
      {152, "Dateilänge der GridFloat-Datei ungleich Spaltenanzahl * Zeilenanzahl * 4 Byte"},
      {153, "DTED-Datei mit anderer Stufe oder Profilanzahl als gewählt"},
      {154, "Unbekannte Bytereihenfolge (byteorder) in GridFloat-Headerdatei"},
      {200, "Unbekannter Fehler"},
      {2, "Unbekannter Fehler"},
  };
  // Code 14 has an entry of its own whose text is empty. Codes 2 and 200 have none and fall back
  // to "Unbekannter Fehler".
  for (const auto& c : cases) EXPECT_EQ(textOf(static_cast<uint8_t>(c.code)), c.text) << c.code;

  // Exactly these codes have an entry of their own.
  std::set<int> withEntry;
  // Sweeps every code of the byte range. A code counts as having an entry when its text differs
  // from the fallback, so 14, with its empty text, is included.
  for (int c = 0; c <= 255; ++c)
    if (textOf(static_cast<uint8_t>(c)) != "Unbekannter Fehler") withEntry.insert(c);
  // The expected set is the single codes listed here plus the two ranges added below, 10..32 and
  // 38..99.
  std::set<int> expect = {0,   1,   34,  35,  36,  37,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
                          114, 115, 116, 117, 118, 119, 120, 121, 139, 140, 142, 143, 144, 145, 146, 151, 152, 153,
                          154};
  for (int c = 10; c <= 32; ++c) expect.insert(c);
  for (int c = 38; c <= 99; ++c) expect.insert(c);
  EXPECT_EQ(withEntry, expect);
}

TEST(FixErrors, TrapKeepsTheFaultForTheText) {
  FIXErrCode = 0;
  try {
    platform::raiseFault(platform::kFaultFileNotFound);
  } catch (...) {
    // The trap runs inside the handler so it can read the active fault. It stores the code it is
    // given, 86, together with the fault's number and description.
    FIXTrapFault(86);
  }
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 53);
  EXPECT_EQ(FIXErrDescription, "Datei nicht gefunden");
  // Codes 86 and 59 append ": " and the stored description to their table text.
  EXPECT_EQ(textOf(86), "Systemfehler bei Datenbearbeitung: Datei nicht gefunden");
  EXPECT_EQ(textOf(59), "Systemfehler bei Fixbildzugriff: Datei nicht gefunden");
  EXPECT_EQ(FIXErrCode, 86);  // the text leaves the code alone
  // The file refusals append their description the same way; other codes do not.
  FIXErrDescription = "16 Byte erwartet, 12 Byte vorgefunden";
  EXPECT_EQ(textOf(152),
            "Dateilänge der GridFloat-Datei ungleich Spaltenanzahl * Zeilenanzahl * 4 Byte: 16 Byte erwartet, 12 Byte "
            "vorgefunden");
  EXPECT_EQ(textOf(153),
            "DTED-Datei mit anderer Stufe oder Profilanzahl als gewählt: 16 Byte erwartet, 12 Byte vorgefunden");
  EXPECT_EQ(textOf(154),
            "Unbekannte Bytereihenfolge (byteorder) in GridFloat-Headerdatei: 16 Byte erwartet, 12 Byte vorgefunden");
  EXPECT_EQ(textOf(151), "Fehlendes Headerwort »ncols« oder »nrows« in Arc-Ascii-Grid-Datei");

  try {
    // A standard exception, not a platform fault, is trapped as well. It is recorded as number 7
    // under the given code.
    throw std::bad_alloc();
  } catch (...) {
    FIXTrapFault(59);
  }
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, 7);

  // A code without an entry names the fault being handled, if there is one.
  try {
    platform::raiseFault(5, "Argument falsch");
  } catch (...) {
    // While a handler is active, a code without an entry gets "/" and the active fault's message
    // after the fallback. Once outside it, the fallback stands alone.
    EXPECT_EQ(textOf(250), "Unbekannter Fehler/Argument falsch");
  }
  EXPECT_EQ(textOf(250), "Unbekannter Fehler");
  // Resets the shared error globals so that later tests start clean.
  FIXErrDescription.clear();
  FIXErrCode = 0;
}

// Forgetting a fault takes its number and description with the code; a saved
// state comes back whole over whatever a step in between left.
TEST(FixErrors, ClearSaveAndRestoreTheWholeState) {
  try {
    platform::raiseFault(platform::kFaultOverflow);
  } catch (...) {
    FIXTrapFault(59);
  }
  // The snapshot holds all three parts of the error state: code, fault number and description.
  const FIXErrState trapped = FIXErrSave();
  EXPECT_EQ(trapped.code, 59);
  EXPECT_EQ(trapped.number, platform::kFaultOverflow);
  EXPECT_EQ(trapped.description, "Überlauf");

  // Clearing resets all three parts, so code 59 goes back to its bare text.
  FIXErrClear();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(FIXErrNumber, 0);
  EXPECT_EQ(FIXErrDescription, "");
  EXPECT_EQ(textOf(59), "Systemfehler bei Fixbildzugriff");

  // A second trap overwrites the state with a different fault before the restore.
  try {
    platform::raiseFault(platform::kFaultFileNotFound);
  } catch (...) {
    FIXTrapFault(86);
  }
  // The restore puts back code, number and description together, so the text again carries the
  // overflow description.
  FIXErrRestore(trapped);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_EQ(textOf(59), "Systemfehler bei Fixbildzugriff: Überlauf");
  FIXErrClear();
}

// ---- progress ------------------------------------------------------------------------------

TEST(FixErrors, ProgressLineEvery16thRow) {
  // Runs without a user interface and records status text, refresh count and progress value in
  // memory, so the calls can be checked. The guard `h` is also used to script event passes.
  platform::headless::ScopedHeadless h;
  platform::MemoryStatusSink status;
  platform::MemoryProgressSink progress;
  // A maximum of 1 makes the clamping of the progress value visible.
  progress.setMin(0);
  progress.setMax(1);
  FIXAbortSignal = 0;
  FIXErrCode = 0;
  status.setText("vorher");

  // Row 15 is not a multiple of 16. The call returns false and touches neither sink.
  EXPECT_FALSE(FIXProgressLine(15, "Aufgabe", &status, &progress));
  EXPECT_EQ(status.text(), "vorher");
  EXPECT_EQ(progress.value(), 0);
  EXPECT_EQ(status.refreshes(), 0);

  // Row 32 gives the value 32/16 = 2, which is clamped to the maximum 1. The status gets the task
  // name and the row, and one refresh is counted.
  EXPECT_FALSE(FIXProgressLine(32, "Aufgabe", &status, &progress));
  EXPECT_EQ(progress.value(), 1);  // 2 limited to the maximum
  EXPECT_EQ(status.text(), "Aufgabe: Zeile 32");
  EXPECT_EQ(status.refreshes(), 1);

  const struct {
    int row;
    double value;
    bool acts;
  } rows[] = {{0, 0, true}, {-16, -1, true}, {-64, -2, true}, {-15, 0, false}, {16, 1, true}, {-1, 0, false}, {8, 0, false}};
  progress.setMin(-2);
  progress.setMax(10);
  for (const auto& r : rows) {
    // Sentinel values make a row that leaves the sinks untouched recognisable.
    progress.setValue(-99);
    status.setText("x");
    FIXProgressLine(r.row, "T", &status, &progress);
    EXPECT_EQ(progress.value(), r.acts ? r.value : -99) << r.row;
    EXPECT_EQ(status.text(), r.acts ? "T: Zeile " + std::to_string(r.row) : "x") << r.row;
  }
  EXPECT_EQ(FIXErrCode, 0);
}

TEST(FixErrors, ProgressLineHonoursAnAbortSetWhileEventsRun) {
  platform::headless::ScopedHeadless h;
  platform::MemoryStatusSink status;
  platform::MemoryProgressSink progress;
  progress.setMax(100);
  FIXAbortSignal = 0;
  FIXErrCode = 0;
  // The operator's key arrives during the event pass of the call itself.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  // On abort the call returns true and sets code 90. It resets the signal to 0 and replaces the
  // status with ": abgebrochen.". The progress value still shows 48/16 = 3.
  EXPECT_TRUE(FIXProgressLine(48, "Vollbild (Band I) lesen", &status, &progress));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(status.text(), "Vollbild (Band I) lesen: abgebrochen.");
  EXPECT_EQ(progress.value(), 3);

  FIXErrCode = 0;
  // Because the signal was reset, the next acting row carries on without an abort.
  EXPECT_FALSE(FIXProgressLine(64, "weiter", &status, &progress));
  EXPECT_EQ(FIXErrCode, 0);
}

// ---- Roman numerals ----------------------------------------------------------------------------

TEST(FixErrors, RomanBandNumbers) {
  // Values 1..4000 become numerals, and 49 uses the single subtraction IL. Out-of-range numbers
  // such as 4001 and -3 are printed as plain numbers. Fractions are rounded first: 2.5 gives II,
  // 3.5 gives IV, 0.4 gives "0".
  const struct {
    double n;
    const char* text;
  } cases[] = {
      {0, "0"},       {1, "I"},        {4, "IIII"},     {9, "IX"},         {14, "XIV"},      {40, "XL"},
      {49, "IL"},     {90, "XC"},      {99, "IC"},      {149, "CIL"},      {199, "CIC"},     {249, "CCIL"},
      {255, "CCLV"},  {490, "XD"},     {494, "XDIV"},   {499, "CDIC"},     {990, "XM"},      {999, "CMIC"},
      {1999, "MCMIC"}, {3999, "MMMCMIC"}, {4000, "MMMM"}, {4001, "4001"}, {-3, "-3"},       {2.5, "II"},
      {3.5, "IV"} /* rounds to 4; only N = 4 itself gives IIII */, {0.4, "0"}, {44, "XLIV"},
  };
  for (const auto& c : cases) EXPECT_EQ(FIXDescRoman(c.n), c.text) << c.n;
  // Numbers printed instead of numerals use the platform decimal separator. It is set back to '.'
  // so later tests are unaffected.
  platform::setDecimalSeparator(',');
  EXPECT_EQ(FIXDescRoman(4000.5), "4000,5");
  EXPECT_EQ(FIXDescRoman(-0.25), "-0,25");
  platform::setDecimalSeparator('.');
  // A preset code shows that the conversion leaves the error code alone.
  FIXErrCode = 12;
  FIXDescRoman(7);
  EXPECT_EQ(FIXErrCode, 12);
  FIXErrCode = 0;
}

}  // namespace
