// The text window on the real Qt platform: printing into a PDF judged by
// poppler, and message boxes that must not count as a return to the window.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "platform/printer.h"
#include "platform/qt/QtPlatform.h"
#include "tests/judge.h"
#include "ui/QFSHOTXT.h"

using namespace qfshotxt;

namespace {

// What poppler's tool printed; a tool that fails fails the test.
std::string run(const std::vector<std::string>& argv) { return judge::answer(judge::run(argv)); }

// Clicks the button with this text in the next modal message box.
void answerNextBox(const QString& buttonText, bool* seen) {
  QTimer::singleShot(0, [buttonText, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *seen = true;
    for (QAbstractButton* b : box->buttons())
      if (b->text() == buttonText) {
        b->click();
        return;
      }
    ADD_FAILURE() << "no button " << buttonText.toStdString();
    box->reject();
  });
}

class TextWindowQt : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    TextWindowSetLocked(true);
    TextWindowForm().Form_Activate();
    TextWindowUnload();
    QFSHOTXTPublic = QFSHOTXTMembers{};
    GLBEditorFile = "a.txt";
  }
  void TearDown() override {
    if (TextWindowLoaded()) {
      TextWindowSetLocked(true);
      TextWindowForm().Form_Activate();
      TextWindowUnload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::setPrintToFile("");
    HFInstall(nullptr);
  }
  platform::qt::QtPlatform qtPlatform;
  HFHeadless hf;
};

}  // namespace

TEST_F(TextWindowQt, PrintsAllPagesInTenPoint) {
  const std::string pdf = "txtwin_print.pdf";
  std::remove(pdf.c_str());
  std::string text;
  for (int i = 1; i <= 150; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "Zeile%03d Müßig", i);
    text += line;
    if (i < 150) text += "\r\n";
  }
  TextWindowSetText(text);
  TextWindowSetLocked(false);
  QFSHOTXT& w = TextWindowForm();
  w.Form_Activate();
  w.HScroll1->setValue(10);  // 16 points on the screen
  platform::setPrintToFile(pdf);
  w.mnuDrucken_Click();
  EXPECT_EQ(hf.text2.text(), "Editor: Text an Drucker gesendet.");

  const std::string plain = run({"pdftotext", "-enc", "UTF-8", pdf, "-"});
  EXPECT_NE(plain.find("Zeile001 Müßig"), std::string::npos);
  EXPECT_NE(plain.find("Zeile150 Müßig"), std::string::npos);

  std::smatch m;
  const std::string info = run({"pdfinfo", pdf});
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")));
  EXPECT_GE(std::stoi(m[1]), 2) << "a text longer than a page goes on on further pages";

  // Word boxes in points: 10-point type is 10 to 13 points high with its
  // ascent and descent, nowhere near the 16 points of the screen.
  const std::string bbox = run({"pdftotext", "-bbox", pdf, "-"});
  const std::regex word("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Zeile");
  int words = 0;
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
    const double h = std::stod((*it)[2]) - std::stod((*it)[1]);
    EXPECT_GT(h, 9.0);
    EXPECT_LT(h, 13.5);
    ++words;
  }
  EXPECT_EQ(words, 150);
  // The text starts 1/14 of the page width and 1/20 of its height in.
  ASSERT_TRUE(std::regex_search(bbox, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
  const double pageWidth = std::stod(m[1]), pageHeight = std::stod(m[2]);
  ASSERT_TRUE(std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Zeile001")));
  EXPECT_GT(std::stod(m[1]), pageWidth / 14.0);
  EXPECT_GT(std::stod(m[2]), pageHeight / 20.0);
  std::remove(pdf.c_str());
}

TEST_F(TextWindowQt, OwnMessageBoxesAreNoReturnToTheWindow) {
  TextWindowSetText("alt");
  TextWindowSetLocked(false);
  QFSHOTXT& w = TextWindowForm();
  TextWindowShow(false);
  QApplication::setActiveWindow(&w);
  QCoreApplication::processEvents();
  w.SetTextValue("neu");

  bool seen = false;
  answerNextBox("Abbrechen", &seen);
  w.mnuAbbrechen_Click();
  EXPECT_TRUE(seen);
  // A desktop gives the activation back to the window when the box closes;
  // offscreen does not, so hand it back as a window manager would.
  QApplication::setActiveWindow(&w);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(TextWindowLoaded());
  EXPECT_EQ(w.ReferenceTextValue(), "alt") << "the box's closing re-activated the window";
  EXPECT_EQ(hf.text2.text(), "Editorabbruch abgewehrt.");

  seen = false;
  answerNextBox("OK", &seen);
  w.close();
  EXPECT_TRUE(seen) << "the close box asks the Abbrechen question again";
  EXPECT_FALSE(TextWindowLoaded());
  EXPECT_EQ(GLBEditorText, "alt");
}
