// The program's Qt surroundings (set up by the test main as by the program):
// German texts in Qt's own dialogs and standard buttons, the program's own
// texts untouched, numbers untouched, the 8-point Liberation font, and a
// missing translation that only costs the German.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/appsetup.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The zero-delay timer fires only once an event loop runs, so calling this before the blocking
// show call lets f run inside the dialog's own modal loop; f must close the dialog, or the show
// call keeps waiting.
template <class W>
void appsetupWhenModal(std::function<void(W*)> f) {
  // f is captured by value because this function returns long before the timer fires.
  QTimer::singleShot(0, [f] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr) << "no modal window of the expected kind";
    f(w);
  });
}

// A caption as shown: mnemonic marks removed, a trailing colon kept.
QString shown(QString text) {
  // Doubled ampersands are parked on a control character so that removing single mnemonic marks
  // keeps them; "&Speichern && Laden" becomes "Speichern \x01 Laden" and then "Speichern & Laden".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QChar('&'));
  text.replace(QChar(1), QChar('&'));
  return text;
}

// A missing box or button yields a German placeholder, so the comparison reports a readable
// mismatch instead of dereferencing null.
QString buttonText(QDialogButtonBox* box, QDialogButtonBox::StandardButton which) {
  QAbstractButton* b = box ? box->button(which) : nullptr;
  return b ? shown(b->text()) : QStringLiteral("<kein Knopf>");
}

// The label is looked up by object name among all descendants; if none is found, a placeholder
// comes back, as in buttonText.
QString labelText(QWidget* w, const char* name) {
  auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
  return l ? shown(l->text()) : QStringLiteral("<kein Feld>");
}

// Each test gets a freshly constructed qt::QtPlatform, destroyed when the test ends.
class AppSetup : public ::testing::Test {
 protected:
  qt::QtPlatform platform;
};

}  // namespace

TEST_F(AppSetup, SaveAndOpenDialogsSpeakGermanAroundTheProgramsOwnTexts) {
  fs::create_directories("dlg_de");
  CommonDialog d;
  d.DialogTitle = "Speichern unter";
  d.Filter = "Fixbilder|*.fix|Alle Dateien|*.*|";
  d.DefaultExt = "fix";
  d.InitDir = fs::absolute("dlg_de").string();
  d.FileName = std::string("\0\1\2", 3);
  d.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  QString accept, cancel, lookIn, fileName, fileType, title;
  QStringList filters;
  // This must be registered before ShowSave, which blocks until the dialog closes.
  appsetupWhenModal<QFileDialog>([&](QFileDialog* dlg) {
    auto* box = dlg->findChild<QDialogButtonBox*>();
    accept = buttonText(box, QDialogButtonBox::Save);
    cancel = buttonText(box, QDialogButtonBox::Cancel);
    lookIn = labelText(dlg, "lookInLabel");
    fileName = labelText(dlg, "fileNameLabel");
    fileType = labelText(dlg, "fileTypeLabel");
    title = dlg->windowTitle();
    filters = dlg->nameFilters();
    dlg->reject();
  });
  EXPECT_FALSE(d.ShowSave());
  EXPECT_EQ(accept, "Speichern");
  EXPECT_EQ(cancel, "Abbrechen");
  EXPECT_EQ(lookIn, "Suchen in:");
  EXPECT_EQ(fileName, "Dateiname:");
  EXPECT_EQ(fileType, "Dateien des Typs:");
  EXPECT_EQ(title, "Speichern unter");
  EXPECT_EQ(filters, (QStringList{"Fixbilder (*.fix)", "Alle Dateien (*)"}));

  // The open dialog, with the program's own read-only box.
  d.DialogTitle = "Öffnen";
  // With OFN_READONLY set, the open dialog is expected to carry the program's own check box named
  // ReadOnly.
  d.Flags = OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  QString readOnly;
  appsetupWhenModal<QFileDialog>([&](QFileDialog* dlg) {
    auto* box = dlg->findChild<QDialogButtonBox*>();
    accept = buttonText(box, QDialogButtonBox::Open);
    cancel = buttonText(box, QDialogButtonBox::Cancel);
    if (auto* ro = dlg->findChild<QCheckBox*>("ReadOnly")) readOnly = ro->text();
    dlg->reject();
  });
  EXPECT_FALSE(d.ShowOpen());
  EXPECT_EQ(accept, "Öffnen");
  EXPECT_EQ(cancel, "Abbrechen");
  EXPECT_EQ(readOnly, "Schreibgeschützt öffnen");
}

TEST_F(AppSetup, ColourAndPrintDialogsAndStandardButtonsSpeakGerman) {
  QString ok, cancel, basic;
  appsetupWhenModal<QColorDialog>([&](QColorDialog* dlg) {
    auto* box = dlg->findChild<QDialogButtonBox*>();
    ok = buttonText(box, QDialogButtonBox::Ok);
    cancel = buttonText(box, QDialogButtonBox::Cancel);
    // Labels with a buddy are the field captions, such as the brightness one; each is followed by
    // '|' so the checks below match whole captions, not prefixes.
    for (QLabel* l : dlg->findChildren<QLabel*>())
      if (l->buddy() || shown(l->text()).startsWith(QStringLiteral("Grund"))) basic += shown(l->text()) + '|';
    dlg->reject();
  });
  // A rejected colour dialog makes ChooseColor return no value.
  EXPECT_EQ(ChooseColor(0), std::nullopt);
  EXPECT_EQ(ok, "OK");
  EXPECT_EQ(cancel, "Abbrechen");
  EXPECT_TRUE(basic.contains(QStringLiteral("Grundfarben|"))) << basic.toStdString();
  EXPECT_TRUE(basic.contains(QStringLiteral("Helligkeit:|"))) << basic.toStdString();

  // The print dialog is not shown by the program (it prints to the default
  // printer), but Qt's own one speaks German as well.
  QPrinter printer;
  // The dialog is only constructed, never shown; its child widgets already exist for inspection.
  QPrintDialog print(&printer);
  auto* printBox = print.findChild<QDialogButtonBox*>();
  EXPECT_EQ(buttonText(printBox, QDialogButtonBox::Cancel), "Abbrechen");
  bool printButton = false;
  // Every button is scanned because the print button is not looked up as a standard button of the
  // box.
  for (QAbstractButton* b : print.findChildren<QAbstractButton*>()) printButton |= shown(b->text()) == "Drucken";
  EXPECT_TRUE(printButton);

  struct Case {
    QDialogButtonBox::StandardButton button;
    const char* text;
  };
  const Case cases[] = {{QDialogButtonBox::Ok, "OK"},          {QDialogButtonBox::Cancel, "Abbrechen"},
                        {QDialogButtonBox::Yes, "Ja"},         {QDialogButtonBox::No, "Nein"},
                        {QDialogButtonBox::Close, "Schließen"}, {QDialogButtonBox::Help, "Hilfe"},
                        {QDialogButtonBox::Save, "Speichern"}, {QDialogButtonBox::Open, "Öffnen"},
                        {QDialogButtonBox::Apply, "Anwenden"}};
  // One box holds all nine standard buttons, and each is then found by its role.
  QDialogButtonBox all;
  for (const Case& c : cases) all.addButton(c.button);
  for (const Case& c : cases) EXPECT_EQ(buttonText(&all, c.button), QString::fromUtf8(c.text));
}

TEST_F(AppSetup, TheTranslatorChangesNoNumberConvention) {
  // Texts only: the default locale stays the system's, so the separator the
  // backend took from it and the program's own formatting are unchanged.
  EXPECT_EQ(QLocale().name(), QLocale::system().name());
  // The backend's separator must be ',' exactly when the system locale's decimal point is a comma,
  // and '.' otherwise.
  EXPECT_EQ(decimalSeparator(), QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.');
  const char separator = decimalSeparator();
  setDecimalSeparator(',');
  // No grouping is expected: the digits stay together and only the separator changes.
  EXPECT_EQ(formatNumber(1234567.5), "1234567,5");
  setDecimalSeparator('.');
  EXPECT_EQ(formatNumber(1234567.5), "1234567.5");
  setDecimalSeparator(separator);
}

TEST_F(AppSetup, ApplicationFontIsEightPointLiberationAndTheProgramsNamesMapToIt) {
  const QFont app = QApplication::font();
  EXPECT_EQ(app.family(), "Liberation Sans");
  EXPECT_EQ(app.pointSize(), 8);
  // QFontInfo reports the family actually resolved, so this fails if Liberation Sans is not
  // installed.
  EXPECT_EQ(QFontInfo(app).family(), "Liberation Sans");
  struct Case {
    const char* asked;
    const char* got;
  };
  for (const Case& c : {Case{"Arial", "Liberation Sans"}, Case{"MS Sans Serif", "Liberation Sans"},
                        Case{"Courier New", "Liberation Mono"}}) {
    const QFont f(QString::fromUtf8(c.asked), 8);
    EXPECT_EQ(QFontInfo(f).family(), QString::fromUtf8(c.got)) << c.asked;
    EXPECT_EQ(f.family(), QString::fromUtf8(c.asked));  // the program keeps its own names
  }
}

TEST_F(AppSetup, AMissingOrUnreadableTranslationLeavesEnglishAndOneLineOnStandardError) {
  fs::create_directories("qm_bad");
  // A file exists under the catalog's name but is not a catalog, so loading fails on content
  // rather than on absence.
  std::ofstream("qm_bad/qtbase_de.qm") << "kein Übersetzungskatalog";
  for (const char* dir : {"qm_missing", "qm_bad"}) {
    // The text before the attempt is the baseline, so the check holds whether or not a German
    // translator is already installed.
    const QString before = QCoreApplication::translate("QPlatformTheme", "Cancel");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(qt::installQtTranslation(QString::fromStdString(fs::absolute(dir).string())));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Each failed attempt must write exactly one line to standard error.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("qtbase_de"), std::string::npos) << err;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), before);
  }
  // Without any translator Qt's texts are English, and nothing else fails.
  QTranslator probe;
  // The real catalog in Qt's translations path loads, so the failures above come from the given
  // directories and not from a missing Qt catalog.
  ASSERT_TRUE(probe.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  EXPECT_EQ(probe.translate("QPlatformTheme", "Cancel"), "Abbrechen");
}
