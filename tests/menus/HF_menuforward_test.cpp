// Forwarding handlers: every item reaches its body with its own Index.
#include <QMenuBar>
#include <map>

#include "HF_menus_fixture.h"

namespace {

// The body behind each forwarding control, as the menu description pairs them.
const std::map<std::string, std::string>& forwardedTo() {
  // Keys are the objectName of a menu action; values are the body name that the forwarder must
  // report in BodyCall. The table is built once, on the first call, as a function-local static and
  // is shared by every test here. A few targets are handler names such as mnuRegister_Click rather
  // than QRLMenu bodies, and BodyNamesAreUniqueAndKnown requires every value to be a registered
  // body name.
  static const std::map<std::string, std::string> m = {
      {"mnuBIldverwaltung", "QRLMenuImageManagement"},
      {"mnuSOP", "QRLMenuSecondaryOperand"},
      {"mnuTOP", "QRLMenuTertiaryOperand"},
      {"mnuSchwarzWeissPegel", "QRLMenuColourNorm"},
      {"mnuBildmatrixgröße", "QRLMenuMatrixSize"},
      {"mnuPixelverortung", "QRLMenuPixelPlacement"},
      {"mnuBildAdd", "QRLMenuImageAdd"},
      {"mnuBildSub", "QRLMenuImageSub"},
      {"mnuBildmul", "QRLMenuImageMul"},
      {"mnuBilddiv", "QRLMenuImageDiv"},
      {"mnuBildIntDiv", "QRLMenuImageIntDiv"},
      {"mnuBildMod", "QRLMenuImageMod"},
      {"mnuBildGeoAdd", "QRLMenuImageGeoAdd"},
      {"mnuBildArctanQ", "QRLMenuImageArctanQ"},
      {"mnuBildAnd", "QRLMenuImageAnd"},
      {"mnuBildOr", "QRLMenuImageOr"},
      {"mnuBildmaximum", "QRLMenuImageMax"},
      {"mnuBildminimum", "QRLMenuImageMin"},
      {"mnuAriMAdd", "QRLMenuImageMeanAdd"},
      {"mnuAriGAdd2", "QRLMenuWeightedAdd"},
      {"mnuAriEinkopieren", "QRLMenuCopyIn"},
      {"mnuAriFreistellenCol", "QRLMenuCutOutColour"},
      {"mnuAriFreistellenBin", "QRLMenuCutOutBinary"},
      {"mnuAriFreistellenPro", "QRLMenuCutOutSmart"},
      {"mnuAriUnterlegen", "QRLMenuUnderlay"},
      {"mnuAGADOperator", "QRLMenuAgad"},
      {"mnuConPlus", "QRLMenuConstAdd"},
      {"mnuConMinus", "QRLMenuConstSub"},
      {"mnuConMal", "QRLMenuConstMul"},
      {"mnuConDurch", "QRLMenuConstDiv"},
      {"mnuBildLöschen", "QRLMenuClearImage"},
      {"mnuBildKonstantFüllen", "QRLMenuFillConstant"},
      {"mnuNegativ", "QRLMenuNegative"},
      {"mnuInvertieren", "QRLMenuInvert"},
      {"mnuRadNormieren", "QRLMenuRadNormalise"},
      {"mnuHelligkeit", "QRLMenuBrightness"},
      {"mnuKontrast", "QRLMenuContrast"},
      {"mnuGamma", "QRLMenuGamma"},
      {"mnuGrauwertExpo3", "QRLMenuExpo3"},
      {"mnuConQuadrieren", "QRLMenuSquare"},
      {"mnuConSqr", "QRLMenuSqrt"},
      {"mnuConSignedSqr", "QRLMenuSignedSqrt"},
      {"mnuConSignedQuadrieren", "QRLMenuSignedSquare"},
      {"mnuGrauwertersetzung", "QRLMenuReplaceGrey"},
      {"mnuGrauwerteLinearTransformieren", "QRLMenuLinearGrey"},
      {"mnuGrauwertbereichBeschneiden", "QRLMenuClipGreyRange"},
      {"mnuRTARadioEngine", "QRLMenuRtaRadiometry"},
      {"mnuBildstatistikGr", "QRLMenuStatisticsCoarse"},
      {"mnuBildstatistikEx", "QRLMenuStatisticsExact"},
      {"mnuGlobus", "QRLMenuGlobe"},
      {"mnuGlobusLoad", "QRLMenuGlobeLoad"},
      {"mnuGlobusBig", "QRLMenuGlobeBig"},
      {"mnuGlobusBigImport", "QRLMenuGlobeBigImport"},
      {"mnuGlobusBigExport", "QRLMenuGlobeBigExport"},
      {"mnuGlobusBigCompleteExport", "QRLMenuGlobeBigCompleteExport"},
      {"mnuGlobusBigBatch", "QRLMenuGlobeBigBatch"},
      {"mnuExtras", "QRLMenuExtras"},
      {"mnuAussenrandergänzung", "QRLMenuOuterMargin"},
      {"mnuRiesenbild", "QRLMenuGiantImage"},
      {"mnuRiesenbildS", "QRLMenuGiantSlicing"},
      {"mnuRiesenbildAussenrand", "QRLMenuGiantOuterMargin"},
      {"mnuRiesenbildA", "QRLMenuGiantArithmetic"},
      {"mnuFixParser", "QRLMenuFixParser"},
      {"mnuBmpParser", "QRLMenuBmpParser"},
      {"mnuTiffParser", "QRLMenuTiffParser"},
      {"mnuDemParser", "QRLMenuDemParser"},
      {"mnuNet", "QRLMenuNet"},
      {"mnuVektorplot", "QRLMenuVectorPlot"},
      {"mnuSVG", "QRLMenuSvg"},
      {"mnuBatch", "QRLMenuTopojob"},
      {"mnuExtras2", "QRLMenuExtras2"},
      {"mnuAlpha", "QRLMenuAlpha"},
      {"mnuLineareAlgebra", "QRLMenuLinearAlgebra"},
      {"mnuCCT", "QRLMenuCct"},
      {"mnuIndexListen", "QRLMenuIndexLists"},
      {"mnuTest", "QRLMenuTest"},
      {"mnuKomplex", "QRLMenuComplex"},
      {"mnuHilfe", "QRLMenuHelp"},
      {"mnuRegister", "mnuRegister_Click"},
      {"mnuRegisterU", "mnuRegisterU_Click"},
      {"mnuPasspunkte2", "mnuPasspunkte2_Click"},
  };
  return m;
}

// Items of a control array carry their Index as the dynamic Qt property "Index". An action without
// that property yields HFMenuNoIndex, which is what handlers without an Index are expected to
// report.
int indexOf(const QAction* a) {
  const QVariant v = a->property("Index");
  return v.isValid() ? v.toInt() : HFMenuNoIndex;
}

// Every chooseable action of the bar and the popups: not a separator, not a
// submenu header.
std::vector<QAction*> chooseable(QMainWindow& w) {
  std::vector<QAction*> out;
  // A std::function is used rather than auto because the lambda calls itself. An action with a
  // submenu is descended into but never collected itself, and separators are dropped, so out holds
  // only leaves, depth first, in menu order.
  std::function<void(QMenu*)> walk = [&](QMenu* m) {
    for (QAction* a : m->actions()) {
      if (a->menu()) {
        walk(a->menu());
      } else if (!a->isSeparator()) {
        out.push_back(a);
      }
    }
  };
  // Each top-level bar action is taken to own a menu; the bar's own entries are only walked
  // through and never land in out.
  for (QAction* top : w.menuBar()->actions()) walk(top->menu());
  return out;
}

}  // namespace

class ForwardTest : public MenuTest {};

// Walks every leaf that the table names. Items whose name is absent from forwardedTo are skipped
// here and covered by EveryOtherItemIsAccountedFor.
TEST_F(ForwardTest, EveryForwardingItemReachesItsBodyWithItsIndex) {
  int forwarded = 0;
  for (QAction* a : chooseable(*w)) {
    const std::string name = a->objectName().toStdString();
    const auto it = forwardedTo().find(name);
    if (it == forwardedTo().end()) continue;
    // Labels failures with both name and Index, since many actions share one name and differ only
    // in Index.
    SCOPED_TRACE(name + " " + std::to_string(indexOf(a)));
    g_bodies.clear();
    a->trigger();
    // A disabled item must reach no body at all, and it does not count toward forwarded.
    if (!a->isEnabled()) {
      EXPECT_TRUE(g_bodies.empty());
      continue;
    }
    ++forwarded;
    // Exactly one call: the mapped body with this action's own Index. For example, an mnuSOP item
    // carrying Index 5 must yield {QRLMenuSecondaryOperand, 5}, not the Index of a sibling.
    EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{it->second, indexOf(a)}}));
  }
  // The table has fewer than a hundred names, so more than 300 forwarded items can only be reached
  // because most names are control arrays carrying many Index values; a walk that skipped submenus
  // would fall short.
  EXPECT_GT(forwarded, 300);
  // Forwarding alone issues no dispatcher command; any squeeze here would mean a forwarder did
  // more than call its body.
  EXPECT_TRUE(g_squeezes.empty());
}

TEST_F(ForwardTest, EveryOtherItemIsAccountedFor) {
  // What is neither forwarded nor in the File menu: the undo reservation and
  // "Bildstatistik", which has no handler.
  std::set<std::string> ownMenus;
  {
    // Rows come depth first, so each deeper row belongs to the last level-0 row seen. top holds
    // that row's Index, and every row under 501 or 601 is gathered by name.
    int top = 0;
    for (const HFMenuRow& r : HFMenuTree()) {
      if (r.level == 0) top = r.index;
      else if (top == 501 || top == 601) ownMenus.insert(r.name);
    }
  }
  std::set<std::string> others;
  for (QAction* a : chooseable(*w)) {
    const std::string name = a->objectName().toStdString();
    if (forwardedTo().count(name)) continue;
    // rfind with position 0 matches only at the start, so this is a prefix test: every mnuDatei
    // control, plus the File-menu items listed, is skipped.
    if (name.rfind("mnuDatei", 0) == 0 || name == "mnuNeu" || name == "mnuDTEDDatei" || name == "mnuLstImport" ||
        name == "mnuHgtBilDatei" || name == "mnuWeitereDatei" || name == "mnuImportExportService" ||
        name == "mnuMSBLSB")
      continue;
    // The shading and contour menus have handlers of their own.
    if (name == "mnuShading" || name == "mnuAir" || name == "mnuHöhenlinien" || name == "mnuHöhenlinienU" ||
        name == "mnuHLZposition")
      continue;
    // So do the Filter and Geometry menus.
    if (ownMenus.count(name)) continue;
    // And the Colour and Model menus.
    if (name == "mnuFarbe" || name == "mnuMorphologie" || name == "mnuEinzelpunktrestauration" ||
        name == "mnuFehlpixelDifferentialRestauration" || name == "mnuFehlpixeljnterpolation" ||
        name == "mnuInnenrandergänzung")
      continue;
    others.insert(name);
  }
  // Exactly these two names may remain. Any new item that is neither forwarded nor listed above
  // makes the sets differ.
  EXPECT_EQ(others, (std::set<std::string>{"mnuRückgängigvormerkung", "mnuStatistikSh"}));

  // mnuStatistikSh has no handler: triggering it reaches no body and writes nothing to the status
  // text.
  item("mnuStatistikSh")->trigger();
  EXPECT_TRUE(g_bodies.empty());
  EXPECT_TRUE(hfs.text2.log.empty());

  // Whatever the Index, the undo reservation writes the same single notice. The log is cleared on
  // each pass, so each pass must produce exactly that one line.
  for (int i : {1, 3, 5}) {
    hfs.text2.log.clear();
    trigger("mnuRückgängigvormerkung", i);
    EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Rückgängig ist immer permanent. Die Rückgängig-Vormerkung "
                                                       "gibt es ab Quorel 4.1.277 nicht mehr. "}));
  }
  // refreshes is never reset in the loop, so three passes must have refreshed the text at least
  // three times in total.
  EXPECT_GE(hfs.text2.refreshes, 3);
  EXPECT_TRUE(g_bodies.empty());
}

// Handlers are called directly with the Indices of headers, of separators or of no item at all.
// Each Index must reach its body unchanged, so the forwarders do no Index filtering of their own.
TEST_F(ForwardTest, HeaderAndSeparatorIndicesReachTheBody) {
  // Called directly, as the window system might report a header or separator.
  mnuExtras_Click(30);
  mnuGlobus_Click(300);
  mnuTest_Click(48);
  mnuBildverwaltung_Click(29);
  mnuHilfe_Click(715);
  mnuSOp_Click(-5);  // an Index no item carries
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QRLMenuExtras", 30},
                                             {"QRLMenuGlobe", 300},
                                             {"QRLMenuTest", 48},
                                             {"QRLMenuImageManagement", 29},
                                             {"QRLMenuHelp", 715},
                                             {"QRLMenuSecondaryOperand", -5}}));
}

TEST_F(ForwardTest, ToolbarCallsBehaveLikeTheItems) {
  for (int i : {11, 41, 43, 81, 83, 89}) {
    g_bodies.clear();
    // The toolbar passes an int16_t Index straight to the handler. The direct call and the menu
    // trigger must record the same single call on every pass.
    mnuBildverwaltung_Click(static_cast<int16_t>(i));
    const std::vector<BodyCall> direct = g_bodies;
    g_bodies.clear();
    trigger("mnuBIldverwaltung", i);
    EXPECT_EQ(direct, g_bodies);
    EXPECT_EQ(direct, (std::vector<BodyCall>{{"QRLMenuImageManagement", i}}));
  }
  g_bodies.clear();
  // A handler without an Index reports HFMenuNoIndex to its body.
  mnuRadioSection_Click();
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QRLMenuRadiometricHeader", HFMenuNoIndex}}));
}

TEST_F(ForwardTest, DumpHandlersIssueTheirCommands) {
  mnuDump_Click();
  // Runs between the two handlers. Both commands are still recorded afterwards, so it does not
  // clear g_squeezes.
  resetDocument();
  mnuDumpEdit_Click();
  ASSERT_EQ(g_squeezes.size(), 2u);
  const SqueezeCall& d = g_squeezes[0];
  EXPECT_EQ(d.name + "/" + d.type, "Dump/NIL");
  EXPECT_EQ(g_squeezes[1].name + "/" + g_squeezes[1].type, "Dump/Edit/WON");
  for (const SqueezeCall& c : g_squeezes) {
    // All four integer parameters, both reals and both strings must be zero or empty; an empty s1
    // + s2 checks both strings at once.
    EXPECT_EQ(std::vector<int32_t>({c.i1, c.i2, c.i3, c.i4}), std::vector<int32_t>(4, 0));
    EXPECT_EQ(c.r1, 0.0);
    EXPECT_EQ(c.r2, 0.0);
    EXPECT_EQ(c.s1 + c.s2, "");
  }
  // No menu item is bound to them.
  EXPECT_EQ(HFMenuItem(*w, "mnuDump"), nullptr);
  EXPECT_EQ(HFMenuItem(*w, "mnuDumpEdit"), nullptr);
}

TEST(ForwardNotBuilt, BodiesNotBuiltYetSayWhereTheClickWent) {
  // A plain TEST with its own headless sink, so no menu window is built; HFInstall(nullptr) at the
  // end uninstalls it again.
  HFHeadless hfs;
  HFInstall(&hfs);
  // A copy of the whole body table, restored at the end. Only EXPECTs follow, and they do not
  // return early, so the restore always runs.
  const auto saved = HFMenuBodies;
  // Clearing both pointers of every entry makes each forwarder fall back to the not-available
  // notice.
  for (HFMenuBodyEntry& e : HFMenuBodies) e.indexed = nullptr, e.plain = nullptr;
  mnuSOp_Click(3);
  mnuBildAdd_Click();
  mnuRegisterU_Click(107);
  // The notice names the body, with the Index in parentheses for indexed handlers: mnuSOp_Click(3)
  // gives QRLMenuSecondaryOperand(3). mnuRegisterU's body is its handler name. Each notice
  // refreshes the status text once, hence three refreshes.
  EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Menüpunkt noch nicht verfügbar: QRLMenuSecondaryOperand(3).",
                                                     "Menüpunkt noch nicht verfügbar: QRLMenuImageAdd.",
                                                     "Menüpunkt noch nicht verfügbar: mnuRegisterU_Click(107)."}));
  EXPECT_EQ(hfs.text2.refreshes, 3);
  // A body that is built is called instead.
  int got = 0;
  // The indexed body receives Index by reference, as int16_t&.
  HFMenuBodyOf(HFMenuBody::QRLMenuSecondaryOperand).indexed = [&](int16_t& Index) { got = Index; };
  mnuSOp_Click(9);
  EXPECT_EQ(got, 9);
  // No new notice appears: a built body is called and the fallback is skipped.
  EXPECT_EQ(hfs.text2.log.size(), 3u);
  HFMenuBodies = saved;
  HFInstall(nullptr);
}

TEST_F(ForwardTest, BodyNamesAreUniqueAndKnown) {
  std::set<std::string> names;
  // insert().second is false for a repeat, so each duplicate name fails with its own message.
  for (const HFMenuBodyEntry& e : HFMenuBodies) EXPECT_TRUE(names.insert(e.name).second) << e.name;
  for (const auto& [control, body] : forwardedTo()) EXPECT_TRUE(names.count(body)) << body;
  // QFSHOOPT must be registered even though no control in the table forwards to it.
  EXPECT_TRUE(names.count("QFSHOOPT"));
}

TEST_F(ForwardTest, AClickWhileACommandRunsMeetsTheBusyQuestion) {
  // Bodies reached while busy run as usual; the dispatcher asks.
  GLBProcessFlag = -1;
  GLBProcessName = "Langer Befehl";
  h->answerBox("Neuer Funktionsruf", platform::kIdNo);
  item("mnuDatei", 2)->trigger();
  // The File item's command is dropped, and the status text says so.
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(hfs.text2.text(), "Eine neue Funktion wurde besser doch nicht gestartet.");
  // Set again so that the second click is also made while busy, whatever the first handling did to
  // the flag.
  GLBProcessFlag = -1;
  item("mnuSOP", 5)->trigger();
  // The forwarded body still runs with its Index: the busy question is asked by the dispatcher,
  // not by the forwarder.
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"QRLMenuSecondaryOperand", 5}}));
}
