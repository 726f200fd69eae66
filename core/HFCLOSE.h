// HFCLOSE: the main window's closing sequence without the window. Whatever
// closes the main window (its close box, "&Beenden") ends here: the last offer
// to save a changed accumulator, the settings record of the whole program (the
// only writer of the settings store; DINIInitGlobals is the only reader), the
// unloading of the other windows. The window itself then ends the program.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The other windows, in the order the close unloads them.
inline constexpr std::array<const char*, 26> HFOtherWindows = {
    "QFDIABEZ", "QFDIACCT", "QFDIACSC", "QFDIAGLO", "QFDIAGSC", "QFDIAHLZ", "QFDIAISC",
    "QFDIALD4", "QFDIALI4", "QFDIAPLT", "QFDIARAF", "QFDIARMN", "QFDIARSC", "QFDIASPL",
    "QFINIT",   "QFPRINTE", "QFRTAACK", "QFRTADEB", "QFRTADIA", "QFRTAHLT", "QFSHODMP",
    "QFSHOGEO", "QFSHOHLP", "QFSHOOPT", "QFSHOSTA", "QFSHOTXT"};

// One value of the settings record as it is written.
struct HFSetting {
  std::string section, key, value;
};

// The settings record from the globals: 66 values, section by section
// (Options, HConf, HFont, HgtBilSize, Globus, PiF, Files), each in its fixed
// key order. Integers in decimal, reals in the locale's notation with up to
// 15 significant digits and no grouping, texts unchanged; "FontValue" is
// always "<empty>".
std::vector<HFSetting> HFSettingsRecord();

// Writes one value to the settings store; a store that cannot be written is
// a run-time fault (thrown).
void HFWriteSetting(const HFSetting& s);

// Unloads the window of that name when it is loaded; called once for each
// of HFOtherWindows, in that order.
using HFUnloadWindowProc = std::function<void(const std::string& window)>;

// Unloaders that window libraries the main window does not reach register at
// start-up, by window name; the main window's unload procedure calls them.
inline std::map<std::string, std::function<void()>> HFWindowUnloaders;

// The main window's close handler without the window (its Form_QueryUnload).
// Cancel: 17 when the user keeps the program running (nothing was written,
// the document flags are unchanged), 0 when the program is to end now - the
// settings are written and the other windows unloaded.
//
// When the accumulator's pixels are changed: a store with a file of its own
// that is not write-protected is offered for saving ("Ergebnis in Datei ...
// speichern ...", Ja/Nein/Abbrechen), otherwise the save-as dialog opens at
// once; a failed save asks whether to end anyway (default Nein).
//
// Outside the test generation a fault is reported ("Fehler bei HF") and the
// handling goes on as the report answers (3/5 the next value, 4 the same
// value again, otherwise a new start at the save question). A second fault in
// the same close is not reported and starts nothing again: in the save step it
// counts as a failed save, in the settings it gives up the rest of the record,
// in the unloading it skips that window; the program then ends. In the test
// generation faults pass to the caller. Returns Cancel == 0.
bool HFQueryUnload(int& Cancel, const HFUnloadWindowProc& unloadWindow);

// Set by the main window: the RT debugger's run and save questions, asked
// after the save offer. False keeps the program running (Cancel 17, nothing
// written). Unset, the close asks nothing for the debugger.
inline std::function<bool()> HFQueryUnloadDebugger;
