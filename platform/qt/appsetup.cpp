/*
 * Sets up the Qt application once per run: a German translator for Qt's own texts, the application
 * font with substitutes for the font names the program asks for, and the screen fit.
 * setUpApplication runs these steps in that order, and a second call does nothing.
 */
#include "platform/qt/appsetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/qt/screenfit.h"

#include <cstdio>

namespace platform::qt {

bool installQtTranslation(const QString& directory) {
  const QString dir = directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
  // The translator gets the application object as parent. If loading or installing fails, it is
  // deleted again, so nothing stays installed.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_de"), dir) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    std::fprintf(stderr, "Quorel: Qt-Übersetzung qtbase_de in %s nicht lesbar, Qt-Dialoge bleiben englisch.\n",
                 dir.toUtf8().constData());
    return false;
  }
  return true;
}

void setApplicationFont() {
  const QString sans = QString::fromUtf8(kAppFontFamily);
  const QString mono = QString::fromUtf8(kAppMonoFontFamily);
  // The proportional and fixed-pitch names the windows and the text window ask for.
  QFont::insertSubstitution(QStringLiteral("Arial"), sans);
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sans);
  QFont::insertSubstitution(QStringLiteral("Courier New"), mono);
  QFont font(sans, kAppFontPointSize);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}

void setUpApplication() {
  static bool done = false;
  if (done) return;
  done = true;
  installQtTranslation();
  setApplicationFont();
  installScreenFit();
}

}  // namespace platform::qt
