// Start-up of the main window: the default image, the first display, the
// command line and a start file that cannot be read.
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <cstdio>

#include "core/ui/QFINIT.h"
#include "platform/events.h"
#include "tests/ui/HF_fixture.h"

namespace {

TEST_F(HFTest, StartWithoutArguments) {
  const int64_t ticksBefore = platform::ticks();
  start();
  // Start-up waits at least 25 ticks for the splash screen, and the splash window is unloaded
  // afterwards.
  EXPECT_GE(platform::ticks() - ticksBefore, 25);  // the splash wait ran its 25 ticks
  EXPECT_FALSE(QFINITForm.isLoaded());
  EXPECT_EQ(w->LoadingLine(), "Quorel 1.0.0 wird geladen ... ");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 800);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 600);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), "FIXPOINT");
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");
  EXPECT_EQ(RMOccupied[0], -1);
  // Every value of the 800 x 600 x 3 start image is 0.
  float maxAbs = 0;
  for (int b = 1; b <= 3; ++b)
    for (int y = 1; y <= 600; ++y)
      for (int x = 1; x <= 800; ++x) maxAbs = std::max(maxAbs, std::fabs(RMMat[0].at(x, y, b)));
  EXPECT_EQ(maxAbs, 0.0f);
  EXPECT_EQ(text(w->ScaleText), "100,00%");
  EXPECT_EQ(w->ScaleScroll1->value(), 0);
  EXPECT_EQ(PICZoom, 1.0f);
  EXPECT_EQ(RMShown, 0);
  EXPECT_TRUE(w->isMaximized());
  EXPECT_EQ(w->findChild<QLineEdit*>("Text2"), w->Text2Box);
  // One store button for each of the 32 stores.
  EXPECT_EQ(w->findChildren<QToolButton*>("ShowReg").size(), 32);
  EXPECT_EQ(w->LabelFontName(true), "Courier New");
  EXPECT_EQ(w->LabelFontName(false), "Arial");
}

TEST_F(HFTest, DefaultScreenGivesASmallAreaWithBars) {
  start();
  // The offscreen screen of 800 x 800: area 800 - 84 by 800 - 196.
  EXPECT_EQ(PICAreaWidth, 716);
  EXPECT_EQ(PICAreaHeight, 604);
  EXPECT_FALSE(w->HScroll1->isHidden());
  EXPECT_FALSE(w->VScroll1->isHidden());
  EXPECT_EQ(PICViewWidth, 716);
  EXPECT_EQ(PICViewHeight, 604);
}

TEST_F(HFTest, StartPictureInALargeEnoughArea) {
  start();
  // In a 1000 x 900 window the area holds the whole 806 x 606 view, so neither scroll bar shows.
  // The picture box is 2 pixels larger than the view both ways.
  normalSize(1000, 900);
  ASSERT_GE(PICAreaWidth, 806);
  ASSERT_GE(PICAreaHeight, 606);
  EXPECT_EQ(PICViewWidth, 806);
  EXPECT_EQ(PICViewHeight, 606);
  EXPECT_EQ(w->Picture1->width(), 808);
  EXPECT_EQ(w->Picture1->height(), 608);
  EXPECT_TRUE(w->HScroll1->isHidden());
  EXPECT_TRUE(w->VScroll1->isHidden());
  const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
  int whites = 0;
  for (int y = 1; y <= 606; ++y)
    for (int x = 1; x <= 806; ++x) {
      // The image is drawn white in x 2..804 and y 3..603, which is 803 x 601 pixels. Every other
      // view pixel must be black.
      const bool sampled = x >= 2 && x <= 804 && y >= 3 && y <= 603;
      if (sampled) whites += display(x, y) == white;
      else ASSERT_EQ(display(x, y), black) << x << "," << y;
    }
  EXPECT_EQ(whites, 803 * 601);
  EXPECT_EQ(text(w->Text2Box), "Neue Fenstergröße: 1000 x 900 (15 x 15 Twips per Pixel)");
}

// The quote rule runs twice: ""a b.fix"" loses both pairs of quotes. "abc.fix with only an opening
// quote loses its last character, and a lone quote stays. Two quotes give an empty name.
TEST(HFCommandLine, QuoteRuleRunsTwice) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"\"a b.fix\"\"", "a b.fix"}, {"\"a b.fix\"", "a b.fix"}, {"\"abc.fix", "abc.fi"}, {"\"", "\""},
      {"a b.fix", "a b.fix"},         {"", ""},                   {"\"\"", ""},             {"\"ä\"", "ä"},
  };
  for (const Case& c : cases) EXPECT_EQ(HFStartFileName(c.in), c.out) << c.in;
}

TEST_F(HFTest, StartFileWithABlankIsReadWhole) {
  writeFixFile("a b.fix", 5, 4, [](int x, int y) { return float(10 * x + y); });
  // Both the quoted name and the bare one with a blank read "a b.fix" whole.
  for (const char* cmd : {"\"a b.fix\"", "a b.fix"}) {
    start(cmd);
    EXPECT_EQ(w->LoadingLine(), "Quorel 1.0.0 lädt Datei a b.fix ... ");
    EXPECT_EQ(RMFileName[0], "a b.fix");
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 5);
    // The file's value is 10 * x + y, so (3,2) holds 32.
    EXPECT_EQ(RMMat[0].at(3, 2, 1), 32.0f);
    // The first display after the start follows with the resize; its status
    // text replaces the one of the read, which the log still shows.
    EXPECT_EQ(FIXErrCode, 0);
    // Drops the window, so that the next start() builds a new one.
    w.reset();
  }
  std::remove("a b.fix");
}

TEST_F(HFTest, ReadStartFileReportsSuccess) {
  writeFixFile("start.fix", 3, 3, [](int, int) { return 1.0f; });
  HFCommandLine = "start.fix";
  RMFileName[0] = "<Noch keine Datei geöffnet>";
  // The window is built and Form_Load called directly, rather than through start(). This lets the
  // collector connect to the status line before the file is read.
  w = std::make_unique<HF>();
  // Watch the status line through the services the engine sees.
  std::vector<std::string> texts;
  QObject::connect(w->Text2Box, &QLineEdit::textChanged, [&texts](const QString& t) { texts.push_back(t.toStdString()); });
  w->Form_Load();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Datei start.fix geöffnet und gelesen."), texts.end());
  std::remove("start.fix");
}

TEST_F(HFTest, UnreadableStartFileKeepsNoNameAndSaysWhy) {
  std::FILE* f = std::fopen("broken.fix", "wb");
  std::fputs("not a fix file", f);
  std::fclose(f);
  HFCommandLine = "broken.fix";
  RMFileName[0] = "<Noch keine Datei geöffnet>";
  w = std::make_unique<HF>();
  std::vector<std::string> texts;
  QObject::connect(w->Text2Box, &QLineEdit::textChanged, [&texts](const QString& t) { texts.push_back(t.toStdString()); });
  w->Form_Load();
  // The read fails: the name stays the placeholder, store 0 keeps its image and stays occupied.
  // The failure shows as "Fehler <code>" with its description in the status line, not in a message
  // box.
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], "<Noch keine Datei geöffnet>");
  EXPECT_EQ(RMOccupied[0], -1);
  std::string errorText;
  FIXDescErrorText(FIXErrCode, errorText);
  bool found = false;
  for (const std::string& t : texts)
    found = found || (t.find("Fehler " + std::to_string(FIXErrCode)) != std::string::npos &&
                      t.find(errorText) != std::string::npos);
  EXPECT_TRUE(found);
  EXPECT_TRUE(h->boxes().empty());
  std::remove("broken.fix");
}

TEST_F(HFTest, MissingStartFile) {
  // A file that does not exist leaves the placeholder name and opens no message box.
  start("/nonexistent/dir/none.fix");
  EXPECT_EQ(RMFileName[0], "<Noch keine Datei geöffnet>");
  EXPECT_TRUE(h->boxes().empty());
}

}  // namespace
