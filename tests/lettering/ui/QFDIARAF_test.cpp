// The raster-font dialog: controls, what a load selects and clamps, the
// composed name and summary, bars while dragged and after a change, the
// buttons with their nested dialogs, the test image in store 18, and the
// start-up that lets the contour menu reach the window.
#include "lettering/ui/QFDIARAF.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/HFCLOSE.h"
#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "lettering/LetteringCommands.h"
#include "lettering/QPSUBRAF.h"
#include "lettering/QPSUBRAF_set.h"
#include "lettering/ui/LetteringWindows.h"
#include "menus/HF_menus.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"

namespace {

// Delivers every posted DeferredDelete event at once, so the form of an earlier open() is
// destroyed before a new one is built.
void rafFlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
std::string rafStr(const QString& q) { return q.toStdString(); }

// Collects each (page, extra) pair handed to the help hook; HelpAndInformation clears it before
// use.
std::vector<std::pair<std::string, std::string>> g_rafHelp;
void recordRafHelp(const std::string& page, const std::string& extra) { g_rafHelp.emplace_back(page, extra); }

// Summary for the SetUp settings: name, size 20, spacing 105, then eight grey values in two lines
// of four, all 255 because SetUp fills the array.
const char* const kDefaultSummary =
    "Schriftart: D70-Ivedevo\nSchriftgröße: 20 Pixel\nSchriftsperrung: 105 %\nSchriftgrauwertefeld: \n"
    "255, 255, 255, 255. \n255, 255, 255, 255.\n";

class RafDialog : public platform::headless::HeadlessTest {
 protected:
  // GLBTestGeneration 0 keeps the Ultra option disabled, as LoadSelectsFromTheNameAndComposesIt
  // shows, and FIXErrCode starts at 0, so the Testen check sees only the error of its own run.
  void SetUp() override {
    HFInstall(&hf);
    platform::setDecimalSeparator(',');
    GLBTestGeneration = 0;
    FIXErrCode = 0;
    FontName = "D70-Ivedevo";
    FontSize = 20;
    FontSpacing = 105;
    HFontValue.fill(255.0f);
  }
  // GLBTestGeneration is reset because a load case sets it to -1.
  void TearDown() override {
    QFDIARAFUnload();
    rafFlushDeletes();
    SUBHelpShowPageHook = nullptr;
    GLBTestGeneration = 0;
    HFInstall(nullptr);
  }
  // A fresh dialog on the settings in force.
  QFDIARAF* open() {
    QFDIARAFUnload();
    rafFlushDeletes();
    w = QFDIARAFForm.get();
    return w;
  }
  // Null entries are skipped; returns the index of the single checked option or -1, and a second
  // checked option fails the test.
  template <size_t N>
  static int selected(const std::array<QRadioButton*, N>& options) {
    int found = -1;
    for (size_t i = 0; i < N; ++i)
      if (options[i] && options[i]->isChecked()) {
        EXPECT_EQ(found, -1) << "two options checked";
        found = int(i);
      }
    return found;
  }
  std::string summary() const { return rafStr(w->FontText->toPlainText()); }

  HFHeadless hf;
  QFDIARAF* w = nullptr;
};

TEST_F(RafDialog, ControlsCaptionsAndTips) {
  open();
  EXPECT_EQ(rafStr(w->windowTitle()), "RAF-Schriftfont auswählen");
  struct Control {
    const char* name;
    int index;
    const char* caption;
    const char* tip;  // prefix of the tool tip
  };
  // Index -1 stands for a control without an Index property; a null caption means only the tool
  // tip is checked.
  const Control controls[] = {
      {"Frame1", -1, "Schriftfamilie", "Schriftschnitt"},
      {"Option1", 1, "D70-Ivedevo", "Groteskschnitt der Höhenlinienzahlenschrift H70"},
      {"Option1", 2, "H70-Antiqua", "Antiquaschnitt der Höhenlinienzahlenschrift H70"},
      {"Option1", 3, "Medium",
       "Eine für gute Lesbarkeit auch in kleinen Schnitten fast bis zur Grotesk generalisierte Antiqua ..."},
      {"Option1", 4, "Block", "Eine technisch-kühle Schrift, die sich durch hervorragende Skalierbarkeit auszeichnet ..."},
      {"Option1", 5, "Wolken-Grotesk", "Eine serifenlose Schrift"},
      {"Option1", 6, "Antiqua", "Klassische Karten-Antiqua mit geschwungenen Balken"},
      {"Option1", 7, "Litho", "Klassische Karten-Antiqua mit geraden Balken"},
      {"Option1", 8, "Redis", "Breitlaufende Redisfeder-Handschrift"},
      {"Frame2", -1, "Schriftstärke", "Schriftfettung"},
      {"Option2", 0, "Normal", "Originalpatrize"},
      {"Option2", 1, "Fett", "Patrize 1 Pixel verstärkt"},
      {"Option2", 2, "Extra", "Patrize 2 Pixel verstärkt"},
      {"Option2", 3, "Ultra", "Patrize 3 Pixel verstärkt"},
      {"Frame3", -1, "Schriftneigung", "Schriftkursivierung"},
      {"Option3", 0, "Linksgeneigt", "Patrize 12 Grad linksgeneigt"},
      {"Option3", 1, "Stehend", "Originalpatrize"},
      {"Option3", 2, "Kursiv", "Patrize 12 Grad rechtsgeneigt"},
      {"Label1", -1, "Schriftgröße:", ""},
      {"Label2", -1, "Schriftsperrung:", ""},
      {"Label3", -1, "Schriftgrauwert:", ""},
      {"LFSize", -1, nullptr, "Aktuelle Schriftgröße in Pixeln Ziffernhöhe"},
      {"LFSpacing", -1, nullptr, "Aktuelle Schriftsperrung"},
      {"LFValue", 1, nullptr, "Grauwert der Schrift, Band I"},
      {"LFValue", 2, nullptr, "Grauwert der Schrift, Band II"},
      {"LFValue", 3, nullptr, "Grauwert der Schrift, Band III"},
      {"LFValue", 4, nullptr, "Grauwert der Schrift, Band IIII"},
      {"FontText", -1, nullptr, "Eingestellte Standardschriftparameter"},
      {"Standard", -1, "&Standardwerte setzen", "Feste Werte einstellen"},
      {"Rücksetzen", -1, "&Rücksetzen", "Alle Änderungen verwerfen"},
      {"Sonderfarbkanäle", -1, "S&onderfarbkanäle", "Potentielle Grauwerte für die Bänder 5 bis 8"},
      {"Testen", -1, "&Testen", "Testsatz in Arbeitsbildspeicher 18 erzeugen"},
      {"Übernehmen", -1, "&Übernehmen", "Bestätigen und schließen"},
      {"Abbrechen", -1, "&Abbrechen", "Verwerfen und schließen"},
      {"Hilfe", -1, "&Hilfe", "Hilfe!"},
      {"Information", -1, "&Information", "Hilfe!"},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.index) + ")");
    QWidget* found = nullptr;
    // Several widgets share one object name, such as Option1, and are told apart by their dynamic
    // Index property; if more than one matches, the last one found is kept.
    for (QWidget* x : w->findChildren<QWidget*>(QString::fromUtf8(c.name))) {
      const QVariant index = x->property("Index");
      if ((c.index < 0 && !index.isValid()) || (index.isValid() && index.toInt() == c.index)) found = x;
    }
    ASSERT_NE(found, nullptr);
    // rfind with position 0 tests for a prefix: the tool tip must start with the expected text.
    EXPECT_EQ(rafStr(found->toolTip()).rfind(c.tip, 0), 0u) << rafStr(found->toolTip());
    if (!c.caption) continue;
    // The caption is read as button text, label text or group box title, depending on the widget's
    // type.
    if (auto* b = qobject_cast<QAbstractButton*>(found)) EXPECT_EQ(rafStr(b->text()), c.caption);
    else if (auto* l = qobject_cast<QLabel*>(found)) EXPECT_EQ(rafStr(l->text()), c.caption);
    else if (auto* g = qobject_cast<QGroupBox*>(found)) EXPECT_EQ(rafStr(g->title()), c.caption);
    else ADD_FAILURE() << "no caption";
  }
  // The three credits are our own words and go beyond the fixed start.
  for (int i : {1, 2, 5, 8}) EXPECT_GT(rafStr(w->Option1[size_t(i)]->toolTip()).size(), std::string("Eine serifenlose Schrift").size());
  // Bars: ranges, large step of the grey bars, values on release only.
  EXPECT_EQ(w->HScrollFSize->minimum(), 5);
  EXPECT_EQ(w->HScrollFSize->maximum(), 200);
  EXPECT_EQ(w->HScrollFSpacing->minimum(), 80);
  EXPECT_EQ(w->HScrollFSpacing->maximum(), 250);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(w->HScrollFValue[size_t(k)]->minimum(), -256);
    EXPECT_EQ(w->HScrollFValue[size_t(k)]->maximum(), 256);
    EXPECT_EQ(w->HScrollFValue[size_t(k)]->pageStep(), 10);
    EXPECT_FALSE(w->HScrollFValue[size_t(k)]->hasTracking());
  }
  // Every push button in the form must be non-auto-default.
  for (auto* b : w->findChildren<QPushButton*>()) EXPECT_FALSE(b->autoDefault());
}

TEST_F(RafDialog, LoadSelectsFromTheNameAndComposesIt) {
  struct Case {
    const char* name;
    int16_t testGeneration;
    int family, weight, slant;
    const char* composed;
  };
  // Worked cases: "ultra" gives extra (weight 2) unless GLBTestGeneration is -1; an unknown family
  // such as "K60-G" or an empty name selects none and composes "Leere Schrift"; "H70-G" selects
  // family 1; case does not matter, and "back", "bold" and "italic" read as linksgeneigt, fett and
  // kursiv; with both fett and extra, extra is selected.
  const Case cases[] = {
      {"D70-Ivedevo", 0, 1, 0, 1, "D70-Ivedevo"},
      {"Wolken-Grotesk kursiv", 0, 5, 0, 2, "Wolken-Grotesk kursiv"},
      {"D70-Ivedevo ultra", 0, 1, 2, 1, "D70-Ivedevo extra"},
      {"D70-Ivedevo ultra", -1, 1, 3, 1, "D70-Ivedevo ultra"},
      {"K60-G", 0, -1, 0, 1, "Leere Schrift"},
      {"H70-G", 0, 1, 0, 1, "D70-Ivedevo"},
      {"H70-Antiqua fett linksgeneigt", 0, 2, 1, 0, "H70-Antiqua fett linksgeneigt"},
      {"Block fett kursiv", 0, 4, 1, 2, "Block fett kursiv"},
      {"redis ultra back", 0, 8, 2, 0, "Redis extra linksgeneigt"},
      {"medium bold italic", 0, 3, 1, 2, "Medium fett kursiv"},
      {"ANTIQUA EXTRA", 0, 6, 2, 1, "Antiqua extra"},
      {"Litho fett extra", 0, 7, 2, 1, "Litho extra"},
      {"", 0, -1, 0, 1, "Leere Schrift"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.testGeneration));
    FontName = c.name;
    GLBTestGeneration = c.testGeneration;
    open();
    EXPECT_EQ(selected(w->Option1), c.family);
    EXPECT_EQ(selected(w->Option2), c.weight);
    EXPECT_EQ(selected(w->Option3), c.slant);
    // The Ultra option is enabled only under test generation -1.
    EXPECT_EQ(w->Option2[3]->isEnabled(), c.testGeneration == -1);
    // The load writes the composed name back to FontName, reports it in the status line and
    // refreshes it.
    EXPECT_EQ(FontName, c.composed);
    EXPECT_EQ(hf.text2.text(), std::string("Standardschriftart »") + c.composed + "« eingestellt");
    EXPECT_GT(hf.text2.refreshes, 0);
    EXPECT_EQ(summary().substr(0, summary().find('\n')), std::string("Schriftart: ") + c.composed);
  }
}

TEST_F(RafDialog, LoadClampsAndShowsEightGreyValues) {
  struct Case {
    int32_t size;
    uint8_t spacing;
    float grey1, grey6;
    int32_t size_;
    uint8_t spacing_;
    float grey1_, grey6_;
    const char* label1;
  };
  // Worked: size 300 goes to 200 and -5 to 5; spacing 60 and 0 go to 80 and 255 to 250; grey 1e30
  // and -300 clamp to ±256 while 12.5 stays; whole values show without decimals, others with the
  // comma, as "127,5".
  const Case cases[] = {
      {300, 60, 1e30f, -1e30f, 200, 80, 256, -256, "256"},
      {-5, 0, -300, 12.5f, 5, 80, -256, 12.5f, "-256"},
      {20, 255, 127.5f, 0, 20, 250, 127.5f, 0, "127,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    FontSize = c.size;
    FontSpacing = c.spacing;
    HFontValue.fill(255.0f);
    HFontValue[0] = c.grey1;
    HFontValue[5] = c.grey6;
    open();
    EXPECT_EQ(FontSize, c.size_);
    EXPECT_EQ(FontSpacing, c.spacing_);
    EXPECT_EQ(HFontValue[0], c.grey1_);
    EXPECT_EQ(HFontValue[5], c.grey6_);
    EXPECT_EQ(w->HScrollFSize->value(), c.size_);
    EXPECT_EQ(w->HScrollFSpacing->value(), c.spacing_);
    EXPECT_EQ(rafStr(w->LFSize->text()), std::to_string(c.size_));
    EXPECT_EQ(rafStr(w->LFSpacing->text()), std::to_string(c.spacing_) + " %");
    EXPECT_EQ(rafStr(w->LFValue[1]->text()), c.label1);
  }
  // 127.5 stands on the bar halves to even.
  EXPECT_EQ(w->HScrollFValue[1]->value(), 128);
  // Eight values in two lines of four, whatever else the array holds.
  EXPECT_EQ(summary(),
            "Schriftart: D70-Ivedevo\nSchriftgröße: 20 Pixel\nSchriftsperrung: 250 %\nSchriftgrauwertefeld: \n"
            "127,5, 255, 255, 255. \n255, 0, 255, 255.\n");
}

TEST_F(RafDialog, BarsWhileDraggedAndAfterAChange) {
  open();
  EXPECT_EQ(summary(), kDefaultSummary);
  // Bar 2 controls HFontValue[1]; bar k maps to index k-1.
  QScrollBar* grey = w->HScrollFValue[2];
  grey->setSliderDown(true);
  grey->setSliderPosition(-12);  // a drag: Scroll
  EXPECT_EQ(HFontValue[1], -12.0f);
  // During the drag the label shows one decimal, "-12,0"; after the release it shows "-12".
  EXPECT_EQ(rafStr(w->LFValue[2]->text()), "-12,0");
  EXPECT_EQ(grey->value(), 255);  // no Change before the release
  grey->setSliderDown(false);     // the release: Change
  EXPECT_EQ(grey->value(), -12);
  EXPECT_EQ(rafStr(w->LFValue[2]->text()), "-12");

  // The size bar follows the drag as well; the arrow step afterwards moves 150 to 151.
  w->HScrollFSize->setSliderDown(true);
  w->HScrollFSize->setSliderPosition(150);
  EXPECT_EQ(FontSize, 150);
  EXPECT_EQ(rafStr(w->LFSize->text()), "150");
  w->HScrollFSize->setSliderDown(false);
  EXPECT_EQ(rafStr(w->LFSize->text()), "150");
  w->HScrollFSize->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // an arrow click: Change
  EXPECT_EQ(FontSize, 151);

  w->HScrollFSpacing->setValue(99);
  EXPECT_EQ(FontSpacing, 99);
  EXPECT_EQ(rafStr(w->LFSpacing->text()), "99 %");
  // The summary reflects size, spacing and the second grey value, while the status line still
  // holds the load's message, since bar changes write no new status.
  EXPECT_EQ(summary(),
            "Schriftart: D70-Ivedevo\nSchriftgröße: 151 Pixel\nSchriftsperrung: 99 %\nSchriftgrauwertefeld: \n"
            "255, -12, 255, 255. \n255, 255, 255, 255.\n");
  EXPECT_EQ(hf.text2.text(), "Standardschriftart »D70-Ivedevo« eingestellt");
}

TEST_F(RafDialog, OptionClicksRecompose) {
  open();
  // Each click recomposes the name: family, then the weight word, then the slant word.
  w->Option1[7]->click();
  EXPECT_EQ(FontName, "Litho");
  w->Option2[1]->click();
  EXPECT_EQ(FontName, "Litho fett");
  w->Option3[2]->click();
  EXPECT_EQ(FontName, "Litho fett kursiv");
  EXPECT_EQ(hf.text2.text(), "Standardschriftart »Litho fett kursiv« eingestellt");
  EXPECT_EQ(summary().substr(0, summary().find('\n')), "Schriftart: Litho fett kursiv");
}

TEST_F(RafDialog, StandardRevertAndClose) {
  FontName = "Block fett";
  FontSize = 50;
  FontSpacing = 200;
  HFontValue.fill(100.0f);
  open();
  w->Standard->click();
  EXPECT_EQ(FontName, "D70-Ivedevo");
  EXPECT_EQ(FontSize, 20);
  EXPECT_EQ(FontSpacing, 105);
  // Standard sets the first four of the 32 grey values to 255 and the other 28 to 0.
  for (size_t b = 0; b < 32; ++b) EXPECT_EQ(HFontValue[b], b < 4 ? 255.0f : 0.0f) << b;
  EXPECT_EQ(selected(w->Option1), 1);
  EXPECT_EQ(selected(w->Option2), 0);
  EXPECT_EQ(w->HScrollFSize->value(), 20);
  EXPECT_EQ(summary(),
            "Schriftart: D70-Ivedevo\nSchriftgröße: 20 Pixel\nSchriftsperrung: 105 %\nSchriftgrauwertefeld: \n"
            "255, 255, 255, 255. \n0, 0, 0, 0.\n");

  // Rücksetzen returns to the opening, not to the standard, and stays open.
  w->Rücksetzen->click();
  EXPECT_EQ(FontName, "Block fett");
  EXPECT_EQ(FontSize, 50);
  EXPECT_EQ(FontSpacing, 200);
  EXPECT_EQ(HFontValue[10], 100.0f);
  EXPECT_TRUE(QFDIARAFForm.isLoaded());

  // After a second standard, Abbrechen still brings the first values back.
  w->Standard->click();
  w->HScrollFSize->setValue(77);
  w->Abbrechen->click();
  EXPECT_FALSE(QFDIARAFForm.isLoaded());
  EXPECT_EQ(FontName, "Block fett");
  EXPECT_EQ(FontSize, 50);
  EXPECT_EQ(HFontValue[3], 100.0f);
  EXPECT_EQ(HFontValue[4], 100.0f);

  // Übernehmen and the close box keep what the dialog shows.
  open();
  w->HScrollFSize->setValue(33);
  w->Übernehmen->click();
  EXPECT_FALSE(QFDIARAFForm.isLoaded());
  EXPECT_EQ(FontSize, 33);
  open();
  w->show();
  w->HScrollFSpacing->setValue(180);
  w->close();
  EXPECT_FALSE(QFDIARAFForm.isLoaded());
  EXPECT_EQ(FontSpacing, 180);
}

TEST_F(RafDialog, SpecialChannelsThroughTheFourValueDialog) {
  // Indexes 4 to 7 are channels 5 to 8; the dialog shows 10, 255, 255, -20 since indexes 5 and 6
  // keep the SetUp fill.
  HFontValue[4] = 10;
  HFontValue[7] = -20;
  open();
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{1, 2.5, 3, -256}});
  w->Sonderfarbkanäle->click();
  ASSERT_EQ(hf.paramDialogs.size(), 1u);
  const HFParamDialog& call = hf.paramDialogs[0].first;
  // The true flag marks the real-number variant, so 2.5 comes back unrounded and shows as "2,5" in
  // the summary's last line.
  EXPECT_TRUE(hf.paramDialogs[0].second);  // the real-number dialog
  EXPECT_EQ(call.caption, "Grauwerte der Sonderfarbkanäle");
  EXPECT_EQ(call.text, "Grauwerte der Farbkanäle 5 bis 8 des Bildes");
  EXPECT_EQ(call.label, (std::array<std::string, 4>{"Kanal 5", "Kanal 6", "Kanal 7", "Kanal 8"}));
  EXPECT_EQ(call.min, (std::array<double, 4>{-256, -256, -256, -256}));
  EXPECT_EQ(call.max, (std::array<double, 4>{256, 256, 256, 256}));
  EXPECT_EQ(call.value, (std::array<double, 4>{10, 255, 255, -20}));
  EXPECT_EQ((std::array<float, 4>{HFontValue[4], HFontValue[5], HFontValue[6], HFontValue[7]}),
            (std::array<float, 4>{1, 2.5f, 3, -256}));
  EXPECT_EQ(hf.text2.text(), "Grauwerte der Sonderfarbkanäle eingestellt.");
  EXPECT_EQ(summary().substr(summary().rfind('\n', summary().size() - 2) + 1), "1, 2,5, 3, -256.\n");

  // A cancel hands values back but changes nothing.
  hf.paramDialogAnswers.push_back({true, std::array<double, 4>{7, 7, 7, 7}});
  const auto before = hf.text2.log.size();
  w->Sonderfarbkanäle->click();
  EXPECT_EQ(HFontValue[4], 1.0f);
  EXPECT_EQ(HFontValue[7], -256.0f);
  EXPECT_EQ(hf.text2.log.size(), before);
}

TEST_F(RafDialog, TestSetsTheSampleIntoStore18) {
  // Commands, glyph rows, interpolation and the geometry globals are prepared before the form
  // opens so that Testen can render the sample.
  letteringBindCommands();
  RAFInitGlyphRows();
  GEOInterpolationReset();
  GLBAngleConst = {360, 180, 90, 45, 0};
  GLBBandZero.fill(0);
  GLBAbortSeen = 0;
  OPTGeoTarMod = 2;
  FontSize = 30;
  HFontValue[0] = 200;
  open();
  // Rotation and bend are set nonzero to see Testen reset both to 0.
  RAFTestRotation = 12;
  RAFTestBend = 5;
  RMOccupied[18] = 0;
  // The log is emptied after open(), so the first entry checked below comes from the Testen click
  // itself.
  hf.text2.log.clear();
  w->Testen->click();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[18], -1);
  EXPECT_EQ(RMFileName[18], "<Testbild RAF-Standardfont>");
  EXPECT_EQ(RAFTestRotation, 0);
  EXPECT_EQ(RAFTestBend, 0);
  // Size 30: digits 30 pixels high; the sample is a long line of them.
  EXPECT_GT(RMHeader[18].ImgYYYY.lo, 30);
  // Height above 30 and width above five times the height, per the size-30 setting.
  EXPECT_GT(RMHeader[18].ImgXXXX.lo, 10 * RMHeader[18].ImgYYYY.lo / 2);
  // The brightest pixel of band 1 must match HFontValue[0], 200, within half a unit.
  float maxGrey = 0;
  for (int32_t y = 1; y <= RMHeader[18].ImgYYYY.lo; ++y)
    for (int32_t x = 1; x <= RMHeader[18].ImgXXXX.lo; ++x) maxGrey = std::max(maxGrey, RMMat[18].at(x, y, 1));
  EXPECT_NEAR(maxGrey, 200.0f, 0.5f);
  // Testen takes the focus once, shows store 18 with a false flag and updates the image
  // information for store 18 last.
  EXPECT_EQ(hf.focusTakes, 1);
  EXPECT_EQ(hf.shownStores, (std::vector<std::pair<int32_t, bool>>{{18, false}}));
  ASSERT_FALSE(hf.imageInfoStores.empty());
  EXPECT_EQ(hf.imageInfoStores.back(), 18);
  ASSERT_FALSE(hf.text2.log.empty());
  EXPECT_EQ(hf.text2.log.front(), "Standardschriftart »D70-Ivedevo« eingestellt");
  EXPECT_EQ(hf.text2.text(), "RAF-Testbild in Bildspeicher 18 erzeugt: Fertig.");
  // The command is unbound, store 18 shrunk and marked free, so later tests do not see the sample.
  CMDUnbind("RAFTest---------");
  RMMat[18].shrink();
  RMOccupied[18] = 0;
}

TEST_F(RafDialog, HelpAndInformation) {
  open();
  w->Hilfe->click();
  EXPECT_EQ(hf.text2.text(), "Hilfeseite noch nicht verfügbar: Höhenlinienzahlen-Schriftauswahl.");
  g_rafHelp.clear();
  SUBHelpShowPageHook = recordRafHelp;
  // With a hook the page name arrives together with the extra "RAF-Schriften".
  w->Hilfe->click();
  EXPECT_EQ(g_rafHelp, (std::vector<std::pair<std::string, std::string>>{
                           {"Höhenlinienzahlen-Schriftauswahl", "RAF-Schriften"}}));

  h->answerBox("RAF-Schriftfont", platform::kIdOK);
  // Information opens exactly one message box titled with the window title, an OK button only and
  // a fixed text.
  w->Information->click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].title, "RAF-Schriftfont auswählen");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Höhenlinienzahlendialog. Ab Quorel 4.1.265 wird die Schriftgröße nicht mehr in Punkten, sondern in "
            "Pixeln Ziffernhöhe eingestellt. Und in der Testgenerierung gibt es nun einen Ultra-Schnitt.");
}

TEST_F(RafDialog, StartUpLetsTheMenuShowAndTheCloseUnload) {
  const auto kept = HFMenuBodyOf(HFMenuBody::QFDIARAF).plain;
  letteringWindowsSetUp();
  HFMenuRun(HFMenuBody::QFDIARAF);
  ASSERT_TRUE(QFDIARAFForm.isLoaded());
  EXPECT_FALSE(QFDIARAFForm.get()->isHidden());
  EXPECT_FALSE(QFDIARAFForm.get()->isModal());
  // A second menu run brings the same window forward.
  QFDIARAF* first = QFDIARAFForm.get();
  HFMenuRun(HFMenuBody::QFDIARAF);
  EXPECT_EQ(QFDIARAFForm.get(), first);
  // Exactly one unloader is registered under the form's name, and calling it unloads the form
  // before the saved menu callback is put back.
  ASSERT_EQ(HFWindowUnloaders.count("QFDIARAF"), 1u);
  HFWindowUnloaders["QFDIARAF"]();
  EXPECT_FALSE(QFDIARAFForm.isLoaded());
  HFMenuBodyOf(HFMenuBody::QFDIARAF).plain = kept;
}

}  // namespace
