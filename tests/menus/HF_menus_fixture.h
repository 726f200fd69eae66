// A main window stand-in with the controls the menus touch (LabGeschützt,
// Picture1), its menus built, the dispatcher's every key bound to a recorder
// and every command body replaced by a recorder.
#pragma once
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "menus/HF_menus.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"

// One Squeeze call as the procedure saw it, with the values beside it.
struct SqueezeCall {
  std::string name{}, type{};
  int32_t i1{}, i2{}, i3{}, i4{};
  double r1{}, r2{};
  std::string s1{}, s2{};
  double x1{}, x2{}, x3{}, x4{};
  std::string xs1{}, xs2{}, xs3{};
};

// One body call: the body's name and the Index it received (HFMenuNoIndex
// for a body without one).
struct BodyCall {
  std::string body;
  int index;
  bool operator==(const BodyCall&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const BodyCall& c) { return o << c.body << "(" << c.index << ")"; }

inline std::vector<SqueezeCall> g_squeezes;
inline std::vector<BodyCall> g_bodies;

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hfs);
    savedBodies_ = HFMenuBodies;
    for (HFMenuBodyEntry& e : HFMenuBodies) {
      const std::string name = e.name;
      if (e.takesIndex)
        e.indexed = [name](int16_t& Index) { g_bodies.push_back({name, Index}); };
      else
        e.plain = [name] { g_bodies.push_back({name, HFMenuNoIndex}); };
    }
    for (const CMDEntry& e : CMDTable) {
      CMDBind(e.Key, [](CMDParams& p) {
        g_squeezes.push_back({p.CmdName, p.CmdType, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4, p.RealPar1,
                              p.RealPar2, p.StrPar1, p.StrPar2, CMDExtraPar1, CMDExtraPar2, CMDExtraPar3,
                              CMDExtraPar4, CMDExtraStr1, CMDExtraStr2, CMDExtraStr3});
      });
    }
    g_squeezes.clear();
    g_bodies.clear();
    resetDocument();
    CMDExtraPar1 = CMDExtraPar2 = CMDExtraPar3 = CMDExtraPar4 = 77;
    CMDExtraStr1 = CMDExtraStr2 = CMDExtraStr3 = "unberührt";
    GLBRecentFiles = {};

    w = std::make_unique<QMainWindow>();
    auto* central = new QWidget(w.get());
    w->setCentralWidget(central);
    label = new QLabel(QStringLiteral("Datei schreibbar."), central);
    label->setObjectName(QString::fromUtf8("LabGeschützt"));
    picture = new QWidget(central);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(10, 10, 120, 80);
    picture->setAutoFillBackground(true);
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, QColor(200, 30, 40));
    picture->setPalette(pal);
    HFBuildMenus(*w);
  }
  void TearDown() override {
    w.reset();
    CMDUnbindAll();
    HFMenuBodies = savedBodies_;
    HFInstall(nullptr);
    GLBProcessFlag = 0;
  }

  // The dispatcher would offer to save a changed image before NEW, WON and
  // CPX; the menu tests start every command from an unchanged accumulator.
  static void resetDocument() {
    GLBPixelsChanged = GLBHeaderChanged = 0;
    GLBNoUndoCount = 0;
    GLBProcessFlag = 0;
  }

  QAction* item(std::string_view name, int index = HFMenuNoIndex) {
    QAction* a = HFMenuItem(*w, name, index);
    EXPECT_NE(a, nullptr) << name << " " << index;
    return a;
  }
  void trigger(std::string_view name, int index = HFMenuNoIndex) {
    resetDocument();
    if (QAction* a = item(name, index)) a->trigger();
  }
  // Scripted answers of the parameter dialogs.
  void ok(std::array<double, 4> v) { hfs.paramDialogAnswers.push_back({false, v}); }
  void okAsShown() { hfs.paramDialogAnswers.push_back({false, std::nullopt}); }
  void cancel() { hfs.paramDialogAnswers.push_back({true, std::nullopt}); }

  platform::headless::ScopedHeadless h;
  HFHeadless hfs;
  std::unique_ptr<QMainWindow> w;
  QLabel* label = nullptr;
  QWidget* picture = nullptr;

 private:
  std::array<HFMenuBodyEntry, HFMenuBodyCount> savedBodies_;
};
