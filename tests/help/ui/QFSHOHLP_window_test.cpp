// The help window through its handlers, offscreen.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "help/QPSUBHLP.h"
#include "help/ui/QFSHOHLP.h"
#include "platform/headless/gtest.h"
#include "tests/qt_print.h"

namespace {

const std::vector<std::string> kText = {
    "#PAG=Erste Seite", "#CHAPTER", "eins", "#PAG=Zweite Seite", "#GLOSSAR", "zwei", "#PAG=Dritte Seite",
    "#CHAPTER",         "#GLOSSAR", "#MONO", "drei", "#PAG=allerlei",   "#GLOSSAR", "vier", "#END",
};

// Fixture for the help window over the fixed text kText. Only the help lines are saved and
// restored; the page and chapter counts set in SetUp are not restored.
class HelpWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    saved_ = HLPDeHelpText;
    HLPRedim(static_cast<int32_t>(kText.size()));
    // The help text is 1-based, so line i of kText goes to slot i + 1 of the array that HLPRedim
    // sized.
    for (size_t i = 0; i < kText.size(); ++i) HLPDeHelpText[i + 1] = kText[i];
    // These match kText by hand: four "#PAG" lines and two "#CHA" lines, the same count useText in
    // help_fixture.h would make.
    HLPMaxPageNumb = 4;
    HLPMaxChapterNumb = 2;
    GLBFontVariableSpaced = "Arial";
    GLBFontMonoSpaced = "Courier New";
    // Page 2 is chosen before any window exists, so the first window() shows "Erste Seite - Zweite
    // Seite", its chapter's first page name joined to its own.
    SUBHelpFindPage(2);
  }
  void TearDown() override {
    // The window is unloaded here so the next test's window() builds and loads a fresh one.
    QFSHOHLPUnload();
    HLPDeHelpText = saved_;
    HFInstall(nullptr);
  }
  QFSHOHLP* window() { return QFSHOHLPForm.get(); }
  static std::vector<std::string> entries(QComboBox* box) {
    std::vector<std::string> v;
    for (int i = 0; i < box->count(); ++i) v.push_back(box->itemText(i).toStdString());
    return v;
  }
  // findText gives -1 for an unknown entry. The ASSERT then fails naming that entry, but it
  // returns only from this helper.
  void choose(QComboBox* box, const std::string& entry) {
    box->setCurrentIndex(box->findText(QString::fromStdString(entry)));
    ASSERT_GE(box->currentIndex(), 0) << entry;
  }
  void expectShown(int32_t page, const std::string& caption, const std::string& text) {
    QFSHOHLP* w = window();
    EXPECT_EQ(w->Seitennummer->text().toStdString(), std::to_string(page));
    EXPECT_EQ(w->windowTitle().toStdString(), caption);
    EXPECT_EQ(w->Text->toPlainText().toStdString(), text);
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::vector<std::string> saved_;
};

// The index lists the pages in order, with " " before "Dritte Seite", where the second #CHAPTER
// starts. The glossary holds the three #GLOSSAR pages in the order asserted, framed by
// "{Abbrechen}".
TEST_F(HelpWindow, DesignAndLists) {
  QFSHOHLPForm.unload();
  // The window built directly shows the design state, while window() after the unload gives a
  // loaded one.
  QFSHOHLP w;  // design state, before Form_Load
  EXPECT_EQ(w.windowTitle().toStdString(), "Quorel: Hilfe");
  EXPECT_EQ(w.Seite1->toolTip().toStdString(), "Die erste Seite des ersten Kapitels aufschlagen");
  EXPECT_EQ(w.NächstesKapitel->toolTip().toStdString(), "Ein Kapitel weiterblättern");
  EXPECT_EQ(w.Text->toolTip().toStdString(), "Aktuelle Textseite");
  EXPECT_TRUE(w.Text->isReadOnly());
  EXPECT_EQ(w.Text->geometry(), QRect(8, 28, 745, 529));

  QFSHOHLP* loaded = window();
  EXPECT_EQ(entries(loaded->IndexBox),
            (std::vector<std::string>{"Erste Seite", "Zweite Seite", " ", "Dritte Seite", "allerlei", "{Abbrechen}"}));
  EXPECT_EQ(entries(loaded->GlossarBox),
            (std::vector<std::string>{"{Abbrechen}", "allerlei", "Dritte Seite", "Zweite Seite"}));
  EXPECT_DOUBLE_EQ(loaded->GlossarBox->font().pointSizeF(), 8.25);
  expectShown(2, "Erste Seite - Zweite Seite", "zwei\n");
  EXPECT_EQ(loaded->Text->font().pointSize(), 10);
}

// Traced from page 2: forward goes 3, 4 and stays at 4 (the last page). Next chapter from 4 lands
// on 3, the start of the last chapter, and stays there. Previous chapter goes to 1 and stays.
// Previous page at 1 stays at 1.
TEST_F(HelpWindow, NavigationButtons) {
  QFSHOHLP* w = window();
  const struct {
    void (QFSHOHLP::*click)();
    std::string status;
    int32_t page;
    std::string caption;
  } steps[] = {
      {&QFSHOHLP::NächsteSeite_Click, "Nächste Hilfeseite ...", 3, "Dritte Seite"},
      {&QFSHOHLP::NächsteSeite_Click, "Nächste Hilfeseite ...", 4, "Dritte Seite - allerlei"},
      {&QFSHOHLP::NächsteSeite_Click, "Nächste Hilfeseite ...", 4, "Dritte Seite - allerlei"},
      {&QFSHOHLP::NächstesKapitel_Click, "Nächstes Hilfekapitel ...", 3, "Dritte Seite"},
      {&QFSHOHLP::NächstesKapitel_Click, "Nächstes Hilfekapitel ...", 3, "Dritte Seite"},
      {&QFSHOHLP::VorhergehendesKapitel_Click, "Vorhergehendes Hilfekapitel ...", 1, "Erste Seite"},
      {&QFSHOHLP::VorhergehendesKapitel_Click, "Vorhergehendes Hilfekapitel ...", 1, "Erste Seite"},
      {&QFSHOHLP::VorhergehendeSeite_Click, "Vorhergehende Hilfeseite ...", 1, "Erste Seite"},
      {&QFSHOHLP::NächsteSeite_Click, "Nächste Hilfeseite ...", 2, "Erste Seite - Zweite Seite"},
      {&QFSHOHLP::Seite1_Click, "Allererste Hilfeseite ...", 1, "Erste Seite"},
  };
  // Several steps share a status text, so the trace adds the expected page to tell them apart.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.status + " " + std::to_string(s.page));
    (w->*s.click)();
    EXPECT_EQ(hf.text2.text(), s.status);
    EXPECT_EQ(w->Seitennummer->text().toStdString(), std::to_string(s.page));
    EXPECT_EQ(w->windowTitle().toStdString(), s.caption);
  }
  // The fixed-pitch page in 8 points, the next one back in 10.
  SUBHelpFindPage(3);
  // Page 3 carries #MONO, so redrawing it switches the text to the fixed-pitch font.
  w->Form_Show();
  EXPECT_EQ(w->Text->font().pointSize(), 8);
  EXPECT_EQ(w->Text->font().family().toStdString(), "Courier New");
  w->NächsteSeite_Click();
  EXPECT_EQ(w->Text->font().pointSize(), 10);
}

// A negative page number stands for a page not in the text. Next page steps from -99 to -98 and
// shows the not-found text under an unknown chapter.
TEST_F(HelpWindow, GeneratedAndMissingPages) {
  QFSHOHLP* w = window();
  // A generated page: back leads to page 1, forward asks for the number after it.
  HLPPageNumb = -99;
  HLPChapterNumb = -1;
  w->NächsteSeite_Click();
  EXPECT_EQ(w->Seitennummer->text().toStdString(), "-98");
  EXPECT_EQ(w->Text->toPlainText().toStdString(), "Seite -98 wurde im Hilfetext nicht gefunden. ");
  EXPECT_EQ(w->windowTitle().toStdString(), "Kapitel <unbekannt> - Seite -98");
  // Set again so the chapter step starts from -1, whatever the page step left in it. The test
  // expects it to end on chapter 1.
  HLPChapterNumb = -1;
  w->VorhergehendesKapitel_Click();
  EXPECT_EQ(HLPChapterNumb, 1);
  // After an unknown name, both previous and next are expected to land on page 1.
  SUBHelpFindPageByName("gibt es nicht");
  w->VorhergehendeSeite_Click();
  EXPECT_EQ(HLPPageNumb, 1);
  SUBHelpFindPageByName("gibt es nicht");
  w->NächsteSeite_Click();
  EXPECT_EQ(HLPPageNumb, 1);
}

TEST_F(HelpWindow, ListsOpenPagesByName) {
  QFSHOHLP* w = window();
  choose(w->IndexBox, "Dritte Seite");
  w->IndexBox_Click();
  EXPECT_EQ(hf.text2.text(), "Hilfsseite »Dritte Seite« aus Index ...");
  expectShown(3, "Dritte Seite", "drei\n");
  choose(w->GlossarBox, "allerlei");
  w->GlossarBox_Click();
  EXPECT_EQ(hf.text2.text(), "Hilfsseite »allerlei«  aus Glossar ...");
  expectShown(4, "Dritte Seite - allerlei", "vier\n");
  // The separator and "{Abbrechen}" change nothing.
  hf.text2.setText("vorher");
  for (const char* e : {" ", "{Abbrechen}"}) {
    choose(w->IndexBox, e);
    w->IndexBox_Click();
  }
  choose(w->GlossarBox, "{Abbrechen}");
  w->GlossarBox_Click();
  EXPECT_EQ(hf.text2.text(), "vorher");
  expectShown(4, "Dritte Seite - allerlei", "vier\n");
}

// A 20×20 window is below the limit, so the text keeps its size. Above it, sizes are worked in
// units of 15 per pixel. A 600×500 frame gives width (9000-300)/15 = 580 and height (7500-900)/15
// = 440.
TEST_F(HelpWindow, ResizeOnlyAboveTheLimits) {
  OPTPicDesTy2 = 2;  // frame allowance 0
  QFSHOHLP* w = window();
  w->show();
  const QRect before = w->Text->geometry();
  w->resize(20, 20);
  w->Form_Resize();
  EXPECT_EQ(w->Text->geometry().size(), before.size());
  w->resize(600, 500);
  w->Form_Resize();
  const QRect outer = w->frameGeometry();
  EXPECT_EQ(w->Text->height(), (outer.height() * 15 - 900) / 15);
  EXPECT_EQ(w->Text->width(), (outer.width() * 15 - 300) / 15);
  EXPECT_EQ(w->Text->pos(), before.topLeft());
  OPTPicDesTy2 = 0;
}

// The timer fires inside the modal loop that SUBHelpShowPage enters. A lowercase name finds "Erste
// Seite". Escape must leave the window open, and only close() ends the loop and unloads the form.
TEST_F(HelpWindow, ShowPageOpensTheWindowModalAndEscDoesNotClose) {
  // The main window's service: built afresh, modal, returns after the close box.
  struct Services : HFHeadless {
    void HelpWindowShow() override { QFSHOHLPShowModal(); }
  } services;
  HFInstall(&services);
  window();  // an old instance is discarded
  bool checked = false;
  QTimer::singleShot(0, [&] {
    // A failed ASSERT here returns only from the lambda, leaving checked false, so the check after
    // the loop still fails.
    ASSERT_TRUE(QFSHOHLPForm.isLoaded());
    QFSHOHLP* w = QFSHOHLPForm.get();
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(w->windowTitle().toStdString(), "Erste Seite");
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    checked = true;
    w->close();
  });
  SUBHelpShowPage("erste seite", "");
  EXPECT_TRUE(checked);
  EXPECT_FALSE(QFSHOHLPForm.isLoaded());
}

}  // namespace
