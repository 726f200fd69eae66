// The header question the header dialogs share, and their help buttons.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/QRLLIB_header.h"
#include "core_fixture.h"

namespace {

// Builds on CoreStateTest with file prefix "hdrq_"; file(), h, hf and status() come from that
// base.
class HeaderQuestionTest : public CoreStateTest {
 protected:
  HeaderQuestionTest() : CoreStateTest("hdrq_") {}

  // Store 0: a 3 x 2 one-band image, also written to `path`.
  void image(const std::string& path) {
    // Pixel (x, y) holds x + 10y, giving 11 12 13 on row 1 and 21 22 23 on row 2, so a changed
    // pixel is easy to spot after a write.
    int32_t X = 3, Y = 2;
    uint8_t nob = 1;
    FIXHdrInit(RMHeader[0], X, Y, nob, 1, "BYTE");
    FIXMatClear(RMHeader[0], RMMat[0], FixBandValues());
    for (int32_t y = 1; y <= 2; ++y)
      for (int32_t x = 1; x <= 3; ++x) RMMat[0].at(x, y, 1) = float(x + 10 * y);
    RMOccupied[0] = -1;
    FIXMatWrite(RMHeader[0], RMMat[0], path);
    RMFileName[0] = path;
  }
  // Reads the whole file as raw bytes, for comparing before and after a write.
  static std::vector<char> bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
};

}  // namespace

// With no file name, the placeholder text, or a write-protected file, QRLHeaderHasOwnFile is
// false. Both questions then set their changed flag to -1 without showing any box.
TEST_F(HeaderQuestionTest, NoOwnFileOrWriteProtectionAsksNothingAndMarksChanged) {
  struct Case {
    const char* file;
    int16_t readOnly;
  };
  const Case cases[] = {{"", 0}, {"<Noch keine Datei geöffnet>", 0}, {"bild.fix", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Only the "bild.fix" case, whose first character is 'b', becomes a path in the test
    // directory.
    RMFileName[0] = c.file[0] == 'b' ? file(c.file) : c.file;
    GLBReadOnly = c.readOnly;
    EXPECT_FALSE(QRLHeaderHasOwnFile());
    GLBHeaderChanged = 0;
    GLBPixelsChanged = 0;
    QRLHeaderQuestion("Soll der geänderte Dateikopf gesichert werden?", QRLHeaderWrite::Header);
    QRLHeaderQuestion("Soll die geänderte Datei gesichert werden?", QRLHeaderWrite::Image);
    EXPECT_EQ(GLBHeaderChanged, -1);
    EXPECT_EQ(GLBPixelsChanged, -1);
  }
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(HeaderQuestionTest, YesWritesTheHeaderAloneAndNoKeepsTheFile) {
  const std::string path = file("a.fix");
  image(path);
  const std::vector<char> before = bytes(path);
  RMHeader[0].ComTitl = "Neuer Titel";

  // Answer No: nothing is written, the header stays marked changed (-1), and the file's bytes are
  // identical.
  h->answerBox("", platform::kIdNo);
  GLBHeaderChanged = 0;
  QRLHeaderQuestion("Soll der geänderte Dateikopf gesichert werden?", QRLHeaderWrite::Header);
  EXPECT_EQ(GLBHeaderChanged, -1);
  EXPECT_EQ(bytes(path), before);

  // Answer Yes: only the header is rewritten and the flag clears to 0. Bytes 256..319 hold the
  // title blank-padded to 64 (11 + 53), and everything from byte 512 on is unchanged.
  h->answerBox("", platform::kIdYes);
  QRLHeaderQuestion("Soll der geänderte Dateikopf gesichert werden?", QRLHeaderWrite::Header);
  EXPECT_EQ(GLBHeaderChanged, 0);
  const std::vector<char> after = bytes(path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::string(after.begin() + 256, after.begin() + 320), "Neuer Titel" + std::string(53, ' '));
  EXPECT_TRUE(std::equal(after.begin() + 512, after.end(), before.begin() + 512));

  // One box per question, both with Yes/No buttons, no icon and the program's default title.
  ASSERT_EQ(h->boxes().size(), 2u);
  for (const auto& b : h->boxes()) {
    EXPECT_EQ(b.prompt, "Soll der geänderte Dateikopf gesichert werden?");
    EXPECT_EQ(b.buttons, platform::kMbYesNo);
    EXPECT_EQ(b.icon, 0);
    EXPECT_EQ(b.title, "Quorel");  // no title of its own
  }
}

TEST_F(HeaderQuestionTest, YesWritesTheWholeImageWithProgressAndAFailureStaysMarked) {
  const std::string path = file("b.fix");
  image(path);
  RMMat[0].at(2, 1, 1) = 99.0f;
  // With Yes on the image question the whole matrix is written, so the changed pixel 99 reads back
  // from the file.
  h->answerBox("", platform::kIdYes, 2);
  GLBPixelsChanged = -1;
  QRLHeaderQuestion("Soll die geänderte Datei gesichert werden?", QRLHeaderWrite::Image);
  EXPECT_EQ(GLBPixelsChanged, 0);
  FIXHeader hdr;
  ImageMatrix m;
  FIXMatRead(hdr, m, path);
  EXPECT_EQ(m.at(2, 1, 1), 99.0f);
  EXPECT_FALSE(hf.text2.log.empty());  // the writer reported its progress in Text2

  // A file that cannot be written: marked changed, the error byte kept, no message.
  RMFileName[0] = file("kein/ordner/b.fix");
  // Writing into a missing folder fails: the pixel flag stays -1 and FIXErrCode stays nonzero. The
  // box count stays at 2, the same two questions, so the failure added no message box.
  QRLHeaderQuestion("Soll die geänderte Datei gesichert werden?", QRLHeaderWrite::Image);
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().size(), 2u);
}

TEST_F(HeaderQuestionTest, HelpGoesToTheHelpSystemOrSaysItIsNotThereYet) {
  // Without a hook the page name goes into the status text. With one, the hook gets the page and
  // an empty second argument.
  SUBHelpShowPageHook = nullptr;
  QRLHelpShowPage("Image-Parameter");
  EXPECT_EQ(status(), "Hilfeseite noch nicht verfügbar: Image-Parameter.");

  // Static so the captureless lambda can write it.
  static std::string shown;
  SUBHelpShowPageHook = [](const std::string& page, const std::string& extra) { shown = page + "|" + extra; };
  QRLHelpShowPage("Radio-Parameter");
  SUBHelpShowPageHook = nullptr;
  EXPECT_EQ(shown, "Radio-Parameter|");
}
