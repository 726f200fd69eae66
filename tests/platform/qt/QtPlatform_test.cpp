// The Qt backend: message boxes, file and colour dialogs answered from a
// zero-delay timer, clipboard, printing to PDF, the event pump.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/locale.h"
#include "platform/printer.h"
#include "platform/qt/QtPlatform.h"
#include "tests/judge.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Runs f on the modal window that the next call opens.
template <class W>
void whenModal(std::function<void(W*)> f) {
  // The zero-delay callback runs inside the event loop of the modal window that the next call
  // opens, so activeModalWidget is that window. An ASSERT failing in here leaves only the lambda.
  QTimer::singleShot(0, [f] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr) << "no modal window of the expected kind";
    f(w);
  });
}

QStringList buttonTexts(QMessageBox* box) {
  QStringList t;
  // Sorted, so the comparison does not depend on the order Qt lays out the buttons.
  for (QAbstractButton* b : box->buttons()) t << b->text();
  t.sort();
  return t;
}

// Returns nullptr when no button has that text. The tests press only texts their case lists.
QPushButton* button(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

// What poppler's tool printed; a tool that fails fails the test.
std::string run(const std::vector<std::string>& argv) { return judge::answer(judge::run(argv)); }

// Each test gets a fresh QtPlatform, built before the test body runs.
class QtPlatformTest : public ::testing::Test {
 protected:
  qt::QtPlatform platform;
};

}  // namespace

TEST_F(QtPlatformTest, MessageBoxesShowGermanButtonsAndAnswerWithTheProgramsCodes) {
  struct Case {
    int flags;
    QStringList texts;  // sorted
    QString press;      // "" = close through the frame
    int result;
    QString defaultText;
  };
  // Closing through the frame gives the escape answer: kIdOK for OK-only, kIdCancel when Cancel
  // exists, kIdNo for Yes/No. DefaultButton2/3 pick the second or third of Ja, Nein, Abbrechen.
  const Case cases[] = {
      {kMbOK, {"OK"}, "OK", kIdOK, "OK"},
      {kMbOK, {"OK"}, "", kIdOK, "OK"},
      {kMbOKCancel, {"Abbrechen", "OK"}, "", kIdCancel, "OK"},
      {kMbYesNo + kMbDefaultButton2, {"Ja", "Nein"}, "Ja", kIdYes, "Nein"},
      {kMbYesNo, {"Ja", "Nein"}, "", kIdNo, "Ja"},
      {kMbYesNoCancel + kMbIconQuestion, {"Abbrechen", "Ja", "Nein"}, "Nein", kIdNo, "Ja"},
      {kMbYesNoCancel + kMbDefaultButton3, {"Abbrechen", "Ja", "Nein"}, "", kIdCancel, "Abbrechen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SCOPED_TRACE(c.press.toStdString());
    QStringList seen;
    QString shownDefault, title, text;
    // format starts as AutoText, so the check for PlainText shows the backend set it. The leading
    // "<" is then shown as text, not read as markup.
    Qt::TextFormat format = Qt::AutoText;
    whenModal<QMessageBox>([&](QMessageBox* box) {
      seen = buttonTexts(box);
      shownDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
      title = box->windowTitle();
      text = box->text();
      format = box->textFormat();
      if (c.press.isEmpty())
        box->close();
      else
        button(box, c.press)->click();
    });
    // Without a title the box shows "Quorel", and \r\n is shown as \n.
    EXPECT_EQ(MsgBox("<Noch keine Datei geöffnet>\r\nZeile 2", c.flags), c.result);
    EXPECT_EQ(seen, c.texts);
    EXPECT_EQ(shownDefault, c.defaultText);
    EXPECT_EQ(title, "Quorel");
    EXPECT_EQ(text, "<Noch keine Datei geöffnet>\nZeile 2");
    EXPECT_EQ(format, Qt::PlainText);
  }
  QString title;
  whenModal<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    box->close();
  });
  MsgBox("x", kMbOK, "Rückgängig");
  EXPECT_EQ(title, "Rückgängig");
}

TEST_F(QtPlatformTest, InputBoxReturnsTheEntryOrEmptyOnCancel) {
  struct Case {
    QString type;   // text typed over the preset; "-" keeps it
    QString press;  // "OK", "Abbrechen", "Esc", "" = close box
    std::string result;
  };
  // A single space is returned as entered and not taken as cancel. The OK button, Escape and
  // closing the window all give an empty text.
  const Case cases[] = {
      {"-", "OK", "RGB"},        {"Höhe", "OK", "Höhe"}, {" ", "OK", " "},
      {"XY", "Abbrechen", ""},   {"XY", "Esc", ""},      {"XY", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press.toStdString());
    QString title, prompt, preset;
    whenModal<QDialog>([&](QDialog* dlg) {
      title = dlg->windowTitle();
      // The dialog's parts are found by object name. The buttons' object names equal their texts
      // ("OK", "Abbrechen").
      auto* label = dlg->findChild<QLabel*>("Prompt");
      ASSERT_NE(label, nullptr);
      ASSERT_NE(dlg->findChild<QScrollArea*>("PromptArea"), nullptr);
      prompt = label->text();
      auto* edit = dlg->findChild<QLineEdit*>("Eingabe");
      ASSERT_NE(edit, nullptr);
      preset = edit->text();
      if (c.type != "-") edit->setText(c.type);
      if (c.press == "Esc")
        QTest::keyClick(edit, Qt::Key_Escape);
      else if (c.press.isEmpty())
        dlg->close();
      else
        dlg->findChild<QPushButton*>(c.press)->click();
    });
    EXPECT_EQ(InputBox("Freier Radiotyp\r\n\r\n(<Leer> = Abbrechen)", "Radiotyp", "RGB"), c.result);
    EXPECT_EQ(title, "Radiotyp");
    // The prompt's \r\n line breaks arrive as \n.
    EXPECT_EQ(prompt, "Freier Radiotyp\n\n(<Leer> = Abbrechen)");
    EXPECT_EQ(preset, "RGB");
  }
  QString title;
  whenModal<QDialog>([&](QDialog* dlg) {
    title = dlg->windowTitle();
    auto* edit = dlg->findChild<QLineEdit*>("Eingabe");
    // Return accepts the untouched preset, so "Wert" comes back. The empty title shows as
    // "Quorel".
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(InputBox("Name?", "", "Wert"), "Wert");
  EXPECT_EQ(title, "Quorel");
}

TEST_F(QtPlatformTest, OpenDialogOffersTheReadOnlyBoxAndReportsItsState) {
  fs::create_directories("dlg");
  std::ofstream("dlg/a.fix") << "x";
  std::ofstream("dlg/b.fix") << "y";
  const std::string dir = fs::absolute("dlg").string();
  const std::string marker("\0\1\2", 3);

  CommonDialog d;
  d.DialogTitle = "Bild öffnen";
  d.Filter = "Fixbilder|*.fix|Alle Dateien|*.*|";
  d.DefaultExt = "fix";
  d.InitDir = dir;
  d.FileName = marker;
  d.Flags = OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

  bool tickedAtFirst = false;
  QString shownName = "?", title;
  QStringList filters;
  whenModal<QFileDialog>([&](QFileDialog* dlg) {
    title = dlg->windowTitle();
    filters = dlg->nameFilters();
    shownName = dlg->findChild<QLineEdit*>("fileNameEdit")->text();
    // The backend adds this ReadOnly box, ticked from OFN_READONLY. Unticking it clears that bit
    // in Flags on return.
    auto* ro = dlg->findChild<QCheckBox*>("ReadOnly");
    ASSERT_NE(ro, nullptr);
    tickedAtFirst = ro->isChecked();
    ro->setChecked(false);
    dlg->selectFile("a.fix");
    static_cast<QDialog*>(dlg)->accept();
  });
  ASSERT_TRUE(d.ShowOpen());
  EXPECT_TRUE(tickedAtFirst);
  // The marker goes in as FileName, yet the name field is left empty.
  EXPECT_EQ(shownName, "");  // the marker is not shown
  EXPECT_EQ(title, "Bild öffnen");
  // Each pipe-separated name/pattern pair becomes "Name (pattern)", with *.* shown as "*". The
  // trailing pipe adds no entry.
  EXPECT_EQ(filters, (QStringList{"Fixbilder (*.fix)", "Alle Dateien (*)"}));
  // The chosen name comes back as an absolute path inside InitDir.
  EXPECT_EQ(d.FileName, dir + "/a.fix");
  EXPECT_EQ(d.Flags & OFN_READONLY, 0);

  // Cancel: the name comes back unchanged.
  d.FileName = marker;
  whenModal<QFileDialog>([](QFileDialog* dlg) { dlg->reject(); });
  EXPECT_FALSE(d.ShowOpen());
  EXPECT_EQ(d.FileName, marker);

  // Several files: the folder, then the names, separated by character 0.
  d.Flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  bool roShown = true;
  whenModal<QFileDialog>([&](QFileDialog* dlg) {
    roShown = dlg->findChild<QCheckBox*>("ReadOnly") != nullptr;
    // Two quoted names in the field select both files. With OFN_HIDEREADONLY no ReadOnly box is
    // offered.
    dlg->findChild<QLineEdit*>("fileNameEdit")->setText("\"a.fix\" \"b.fix\"");
    static_cast<QDialog*>(dlg)->accept();
  });
  ASSERT_TRUE(d.ShowOpen());
  EXPECT_FALSE(roShown);
  EXPECT_EQ(d.FileName, dir + '\0' + "a.fix" + '\0' + "b.fix");
}

TEST_F(QtPlatformTest, SaveDialogAddsTheDefaultExtensionAndRefusesAMissingFolder) {
  fs::create_directories("dlg");
  const std::string dir = fs::absolute("dlg").string();
  CommonDialog d;
  d.DialogTitle = "Speichern unter";
  d.Filter = "Fixbilder|*.fix|Alle Dateien|*.*|";
  d.DefaultExt = "fix";
  d.InitDir = dir;
  d.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  whenModal<QFileDialog>([](QFileDialog* dlg) {
    // "neu" has no extension, so DefaultExt is added: neu.fix in InitDir.
    dlg->findChild<QLineEdit*>("fileNameEdit")->setText("neu");
    static_cast<QDialog*>(dlg)->accept();
  });
  ASSERT_TRUE(d.ShowSave());
  EXPECT_EQ(d.FileName, dir + "/neu.fix");

  // A folder that does not exist: a warning, and the dialog stays open.
  bool warned = false;
  d.FileName = "alt";
  whenModal<QFileDialog>([&](QFileDialog* dlg) {
    // This timer is queued from inside the file dialog, so it catches the warning that accepting a
    // missing folder raises. After the warning, a further zero-delay call rejects the file dialog
    // that stayed open. Passing dlg as context drops that call if dlg is gone.
    whenModal<QMessageBox>([&, dlg](QMessageBox* box) {
      warned = true;
      box->accept();
      QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
    });
    dlg->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir) + "/fehlt/x.fix");
    static_cast<QDialog*>(dlg)->accept();
  });
  EXPECT_FALSE(d.ShowSave());
  EXPECT_TRUE(warned);
  EXPECT_EQ(d.FileName, "alt");
}

TEST_F(QtPlatformTest, ColourDialogReturnsTheColourOrNothing) {
  QColor initial;
  whenModal<QColorDialog>([&](QColorDialog* dlg) {
    initial = dlg->currentColor();
    dlg->setCurrentColor(QColor(0x11, 0x22, 0x33));
    static_cast<QDialog*>(dlg)->accept();
  });
  // Red sits in the lowest byte. 0x00CCBBAA opens as QColor(0xAA, 0xBB, 0xCC), and the chosen
  // (0x11, 0x22, 0x33) returns as 0x00332211.
  EXPECT_EQ(ChooseColor(0x00CCBBAAu), std::optional<uint32_t>(0x00332211u));
  EXPECT_EQ(initial, QColor(0xAA, 0xBB, 0xCC));
  whenModal<QColorDialog>([](QColorDialog* dlg) { dlg->reject(); });
  EXPECT_EQ(ChooseColor(0), std::nullopt);
}

TEST_F(QtPlatformTest, ClipboardKeepsTextAndPictures) {
  setClipboardText("Größe €");
  EXPECT_EQ(clipboardText(), "Größe €");
  RgbImage img{3, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u}};
  setClipboardImage(img);
  const RgbImage back = clipboardImage();
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  // The picture survives the clipboard with its size and every pixel value unchanged.
  EXPECT_EQ(back.pixels, img.pixels);
}

TEST_F(QtPlatformTest, PrintsTextAndPicturesToPdf) {
  const std::string pdf = fs::absolute("print_text.pdf").string();
  fs::remove(pdf);
  // Printing is sent to this PDF file. The last line of the test passes an empty path.
  setPrintToFile(pdf);
  std::string text = "Höhenschichten Größe 12,5 €\r\nZweite Zeile\r\n";
  for (int i = 0; i < 150; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  EXPECT_TRUE(printText(text, {.fontFamily = "DejaVu Sans Mono", .fontSize = 12}));
  const std::string got = run({"pdftotext", "-layout", pdf, "-"});
  EXPECT_NE(got.find("Höhenschichten Größe 12,5 €"), std::string::npos) << got.substr(0, 300);
  EXPECT_NE(got.find("Zeile 149"), std::string::npos);
  // pdftotext separates pages with a form feed, so one shows that the 150 extra lines ran onto a
  // second page.
  EXPECT_NE(got.find('\f'), std::string::npos);  // more than one page
  EXPECT_NE(run({"pdffonts", pdf}).find("DejaVuSansMono"), std::string::npos);

  const std::string pdf2 = fs::absolute("print_image.pdf").string();
  fs::remove(pdf2);
  setPrintToFile(pdf2);
  RgbImage img{40, 20, std::vector<uint32_t>(800, 0xFF336699u)};
  EXPECT_TRUE(printImage(img, "Bild"));
  const std::string list = run({"pdfimages", "-list", pdf2});
  // pdfimages lists width and height as columns. The spaces around 40 and 20 keep them from
  // matching inside other numbers.
  EXPECT_NE(list.find(" 40 "), std::string::npos) << list;
  EXPECT_NE(list.find(" 20 "), std::string::npos) << list;
  setPrintToFile("");
}

TEST_F(QtPlatformTest, DoEventsRunsPendingEventsAndTicksFollowTheClock) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  // doEvents runs the posted zero-delay timer before it returns.
  doEvents();
  EXPECT_TRUE(ran);

  platform.setTickInterval(1);
  const int64_t t0 = ticks();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20) doEvents();
  // 20 ms of pumping must yield at least 15 ticks, which leaves slack for timer granularity.
  EXPECT_GE(ticks() - t0, 15);
}

TEST_F(QtPlatformTest, FileFormatsKeepTheDecimalPoint) {
  // QApplication took the C library's numbers from the environment; the
  // backend puts them back so that printf writes points.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  EXPECT_STREQ(buf, "1.5");
  // The user-facing separator may still be either character. It is kept apart from the C
  // library's, which printf uses.
  EXPECT_TRUE(decimalSeparator() == '.' || decimalSeparator() == ',');
}
