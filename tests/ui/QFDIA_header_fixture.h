// The header dialogs under test: the platform double answers every box, a
// recording main window, store 0 a small three-band image, and stand-ins for
// the commands the dialogs issue that live above this library ("SetDatatype",
// "Rückgängig"); the band count command is the raster engine's own.
#pragma once
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "raster/RasterCommands.h"
#include "ui_test_text.h"
#include "tests/core/core_fixture.h"
#include "tests/judge.h"

namespace qfdia_test {

inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
using ui_test::str;

// The full type name "SetDatatype" writes for a code.
inline std::string typeName(const std::string& code) {
  static const char* names[][2] = {{"VOI", "VOID"},     {"BIN", "BINARY"},   {"NON", "NONARY"}, {"BYT", "BYTE"},
                                   {"CHA", "CHAR"},     {"SHO", "SHORT"},    {"REL", "RELIEF"}, {"TET", "TETRABYT"},
                                   {"INT", "INTEGER"},  {"FIX", "FIXPOINT"}, {"SIN", "SINGLE"}, {"OCT", "OCTABYTE"},
                                   {"LON", "LONG"},     {"CUR", "CURRENCY"}, {"DOU", "DOUBLE"}, {"COM", "COMPLEX"}};
  for (auto& n : names)
    if (code == n[0]) return n[1];
  return "FIXPOINT";
}

class HeaderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDecimalSeparator(',');
    HFInstall(&hf);
    resetStores();
    GLBPixelsChanged = GLBHeaderChanged = GLBReadOnly = GLBUndoValid = 0;
    GLBNoUndoCount = 0;
    GLBTestGeneration = 0;
    GLBProcessFlag = 0;
    FIXErrCode = 0;
    CMDUnbindAll();
    rasterBindCommands();
    CMDBind("SetDatatype-----", [this](CMDParams& p) {
      setDatatypeCodes.push_back(p.StrPar1);
      RMHeader[0].ImgDTyp = typeName(platform::toUpper(platform::leftChars(p.StrPar1, 3)));
    });
    CMDBind("Rückgängig------", [](CMDParams&) {
      if (GLBUndoValid == -1) DIPBasMoveBack(4);
    });
    image(3);
    RMFileName[0] = "<Noch keine Datei geöffnet>";
    dir = std::filesystem::absolute("qfdia_" + std::to_string(::getpid()) + "_" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    flushDeletes();
    CMDUnbindAll();
    HFInstall(nullptr);
    SUBHelpShowPageHook = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Store 0: 4 x 3 pixels, `bands` bands, pixel (x, y, b) = 10 b + x + y / 10.
  static void image(int32_t bands) {
    int32_t X = 4, Y = 3;
    uint8_t nob = static_cast<uint8_t>(bands);
    FIXHdrInit(RMHeader[0], X, Y, nob, 1, "BYTE");
    FIXMatClear(RMHeader[0], RMMat[0], FixBandValues());
    for (int32_t b = 1; b <= bands; ++b)
      for (int32_t y = 1; y <= Y; ++y)
        for (int32_t x = 1; x <= X; ++x) RMMat[0].at(x, y, b) = float(10 * b + x) + float(y) / 10.0f;
    RMOccupied[0] = -1;
  }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  // Writes store 0 to a file of its own and makes it the accumulator's file.
  std::string ownFile(const std::string& name) {
    const std::string path = file(name);
    FIXMatWrite(RMHeader[0], RMMat[0], path);
    RMFileName[0] = path;
    return path;
  }
  static std::vector<char> bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::filesystem::path dir;
  std::vector<std::string> setDatatypeCodes;
};

// Runs act on the next modal window of type W once it is shown.
template <class W>
void whenModal(std::function<void(W*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* w = dynamic_cast<W*>(modal);
    if (!w) {
      ADD_FAILURE() << "no modal window of the expected kind";
      if (modal) modal->close();
      return;
    }
    act(w);
  });
}

}  // namespace qfdia_test
