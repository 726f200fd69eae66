// QRLENUES: the command bodies of the customer functions (linear algebra,
// the cubic coefficient table, index lists), of the globe menu with its big
// globes, of the developer test menu and of the help menu. Windows they open
// are reached through the menu seams (HFMenuBody) and the main window's
// text-window services, so this library needs none of them.
#pragma once
#include <cstdint>
#include <string>

#include "menus/HF_menus.h"

// ---- Extras > Kundenspezifische Funktionen ----------------------------------------------------
void QRLMenuLinearAlgebra(int16_t& Index);
void QRLMenuCct(int16_t& Index);
void QRLMenuIndexLists(int16_t& Index);

// ---- Globussegmente --------------------------------------------------------------------------
void QRLMenuGlobe(int16_t& Index);
void QRLMenuGlobeLoad(int16_t& Index);
void QRLMenuGlobeBig(int16_t& Index);
void QRLMenuGlobeBigImport(int16_t& Index);
void QRLMenuGlobeBigExport(int16_t& Index);
void QRLMenuGlobeBigCompleteExport(int16_t& Index);
void QRLMenuGlobeBigBatch(int16_t& Index);

// The export target of a gore image: the file name's extension (after its
// last ".", only within the last path component) replaced by `extension`
// ("bmp"), or appended when the file name has none.
std::string QRLGlobeExportName(const std::string& source, const std::string& extension);

// ---- Extras > Test ------------------------------------------------------------------------------
void QRLMenuTest(int16_t& Index);

// The values the test menu keeps for the program run: a is shared by the
// hex and cent converter and both meridian-arc tests.
struct QRLTestMenuMemory {
  double a = 0, b = 0, B = 0, e2 = 0;
};
inline QRLTestMenuMemory QRLTestMenuKept;

// The re-initialisation the test menu's items 81, 91 and 101 run (tests
// replace it; the program's is DINIInitGlobals).
inline bool (*QRLTestMenuReinit)() = nullptr;

// ---- Hilfe -------------------------------------------------------------------------------------
void QRLMenuHelp(int16_t& Index);

// Sets the HFMenuBodies entries of every body above.
void QRLENUESCustomInstall();
