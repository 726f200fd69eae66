// The program's Qt surroundings, set once after the QApplication exists and
// before the first window opens. The program and the window tests both call
// setUpApplication(), so the tests measure the windows in the program's font.
//
// - Qt's own texts (file, colour and print dialogs, the buttons Qt labels
//   itself) speak German whatever the system locale, as every text of the
//   program does. Only texts are translated: QLocale stays as it is, and the
//   program formats and reads its numbers with its own helpers anyway.
// - The windows are laid out in twips for an 8-point proportional system
//   font; Liberation Sans has the metrics of that font, so it is the
//   application font. The font names the program itself asks for map to the
//   Liberation families.
#pragma once
#include <QString>

namespace platform::qt {

inline constexpr const char* kAppFontFamily = "Liberation Sans";
inline constexpr const char* kAppMonoFontFamily = "Liberation Mono";
inline constexpr int kAppFontPointSize = 8;

// Installs a translator for Qt's own texts from qtbase_de.qm in `directory`
// (empty: Qt's translations folder). A missing or unreadable file leaves Qt's
// English texts, writes one line to standard error and returns false.
bool installQtTranslation(const QString& directory = {});

// The 8-point application font and the substitutions for the proportional
// and fixed-pitch font names the program uses.
void setApplicationFont();

// Both of the above and the screen fit of every window (screenfit.h), once
// per run (further calls do nothing).
void setUpApplication();

}  // namespace platform::qt
