/*
 * Builds and runs the modeless raster-font dialog that edits the default lettering font: FontName,
 * FontSize, FontSpacing and the eight grey values in HFontValue. Form_Load parses FontName into
 * family, weight and slant options, clamps the numbers into the bar ranges and fills the controls
 * while Ready is false, so the handlers that these sets trigger stay silent. After that, each
 * option, bar or dialog change updates its setting and calls RAFDialogApply, which composes
 * FontName back from the options and shows a summary. Backups taken on a fresh load let Rücksetzen
 * and Abbrechen restore the opening state; ReloadMarker tells a reload requested by a button apart
 * from a fresh one.
 */
#include "lettering/ui/QFDIARAF.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "lettering/QPSUBRAF_set.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"

using forms::qs;

namespace {

// Font options 1..8: caption (also the name composed) and tool tip.
struct RafFamily {
  // Text of the option button, and also the base of the FontName that RAFDialogApply composes.
  const char* caption;
  const char* tip;
};
// Indexed by option number 1..8; entry 0 only pads the table so an option number can index it
// directly.
constexpr RafFamily kRafFamilies[9] = {
    {"", ""},
    {"D70-Ivedevo", "Groteskschnitt der Höhenlinienzahlenschrift H70, gezeichnet für Höhenlinienzahlen in Karten"},
    {"H70-Antiqua", "Antiquaschnitt der Höhenlinienzahlenschrift H70, gezeichnet für Höhenlinienzahlen in Karten"},
    {"Medium",
     "Eine für gute Lesbarkeit auch in kleinen Schnitten fast bis zur Grotesk generalisierte Antiqua ..."},
    {"Block", "Eine technisch-kühle Schrift, die sich durch hervorragende Skalierbarkeit auszeichnet ..."},
    {"Wolken-Grotesk", "Eine serifenlose Schrift, gezeichnet für die Beschriftung von Karten"},
    {"Antiqua", "Klassische Karten-Antiqua mit geschwungenen Balken"},
    {"Litho", "Klassische Karten-Antiqua mit geraden Balken"},
    {"Redis", "Breitlaufende Redisfeder-Handschrift, nach einer Schreibvorlage Pixel für Pixel digitalisiert"},
};

// Activation keys (first five characters of the upper-cased name) -> font option.
// "D70-I" is the key of the default font's own name.
struct RafKey {
  const char* key;
  int option;
};
// The keys are distinct, so at most one entry matches; "WOLKEN-GROTESK FETT", for example, gives
// the key "WOLKE" and option 5.
constexpr RafKey kRafKeys[] = {{"H70-G", 1}, {"D70-I", 1}, {"H70-A", 2}, {"MEDIU", 3}, {"BLOCK", 4},
                               {"WOLKE", 5}, {"ANTIQ", 6}, {"LITHO", 7}, {"REDIS", 8}};

constexpr const char* kRafWeightCaptions[4] = {"Normal", "Fett", "Extra", "Ultra"};
constexpr const char* kRafWeightTips[4] = {"Originalpatrize", "Patrize 1 Pixel verstärkt",
                                           "Patrize 2 Pixel verstärkt", "Patrize 3 Pixel verstärkt"};
// Appended to FontName by weight option; Normal adds nothing, so an unweighted name keeps its bare
// family caption.
constexpr const char* kRafWeightWords[4] = {"", " fett", " extra", " ultra"};
constexpr const char* kRafSlantCaptions[3] = {"Linksgeneigt", "Stehend", "Kursiv"};
constexpr const char* kRafSlantTips[3] = {"Patrize 12 Grad linksgeneigt", "Originalpatrize",
                                          "Patrize 12 Grad rechtsgeneigt"};
// Appended by slant option; Stehend, option 1, adds nothing. For example, Medium with Fett and
// Kursiv composes to "Medium fett kursiv".
constexpr const char* kRafSlantWords[3] = {" linksgeneigt", "", " kursiv"};
// Entry 0 is unused; bars 1..4 take entries 1..4.
constexpr const char* kRafBandTips[5] = {"", "Grauwert der Schrift, Band I", "Grauwert der Schrift, Band II",
                                         "Grauwert der Schrift, Band III", "Grauwert der Schrift, Band IIII"};

constexpr const char* kRafInformation =
    "Höhenlinienzahlendialog. Ab Quorel 4.1.265 wird die Schriftgröße nicht mehr in Punkten, sondern in "
    "Pixeln Ziffernhöhe eingestellt. Und in der Testgenerierung gibt es nun einen Ultra-Schnitt.";

// A grey value as the program writes a single into text.
std::string rafPlain(double v) { return platform::formatNumber(v, 7); }

// A bar position for a value: halves to even, NaN at 0, far values at the ends.
int rafBarValue(double v) {
  // The clamp to ±1e9 keeps the value inside int before the cast; NaN is checked first because the
  // clamp would pass it through.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
}

bool rafContains(const std::string& upper, const char* word) { return upper.find(word) != std::string::npos; }

// Checks option `index` of a group, or clears every option for index < 0.
template <size_t N>
void rafSelect(std::array<QRadioButton*, N>& options, int index) {
  // Checking one option of an auto-exclusive group unchecks its siblings, so a single setChecked
  // is enough here.
  if (index >= 0) {
    options[size_t(index)]->setChecked(true);
    return;
  }
  // Exclusivity is switched off so that the checked option may be unchecked; null entries, such as
  // the unused Option1[0], are skipped.
  for (QRadioButton* o : options) {
    if (!o) continue;
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
  }
}

template <size_t N>
int rafSelected(const std::array<QRadioButton*, N>& options) {
  // Returns the first checked option's index, or -1 when none is checked.
  for (size_t i = 0; i < N; ++i)
    if (options[i] && options[i]->isChecked()) return int(i);
  return -1;
}

}  // namespace

// A parentless top-level window, fully built before it is first shown.
QFDIARAF::QFDIARAF() : QWidget(nullptr, Qt::Window) { build(); }

void QFDIARAF::build() {
  setObjectName("QFDIARAF");
  setWindowTitle(QString::fromUtf8("RAF-Schriftfont auswählen"));
  // Closing does not delete the window on its own; deletion goes through unloadForm.
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto frame = [this](const char* name, const char* caption, const char* tip, QRect g) {
    auto* f = forms::makeControl<QGroupBox>(this, name);
    f->setTitle(QString::fromUtf8(caption));
    f->setToolTip(QString::fromUtf8(tip));
    f->setGeometry(g);
    return f;
  };
  auto option = [](QGroupBox* f, const char* name, int index, const char* caption, const char* tip, int row) {
    auto* o = forms::makeControl<QRadioButton>(f, name, index);
    o->setText(QString::fromUtf8(caption));
    o->setToolTip(QString::fromUtf8(tip));
    // Options stack at 22 + row * 22 inside their frame and are 16 pixels narrower than it.
    o->setGeometry(10, 22 + row * 22, f->width() - 16, 20);
    return o;
  };
  auto label = [this](const char* name, const char* caption, int left, int top, int width) {
    auto* l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(caption));
    l->setGeometry(left, top, width, 18);
    return l;
  };
  auto bar = [this](const char* name, int index, int min, int max, int page, int top) {
    auto* s = forms::makeControl<QScrollBar>(this, name, index);
    s->setOrientation(Qt::Horizontal);
    // Design ranges: a load sets the value inside them, so the first
    // showing never moves a bar through a foreign range.
    s->setRange(min, max);
    s->setSingleStep(1);
    s->setPageStep(page);
    // With tracking off, valueChanged waits for release while sliderMoved reports each drag step.
    s->setTracking(false);
    s->setGeometry(352, top, 220, 17);
    return s;
  };

  // Height 22 + 8 * 22 + 10 = 208 holds the eight family options.
  Frame1 = frame("Frame1", "Schriftfamilie", "Schriftschnitt", QRect(8, 8, 180, 22 + 8 * 22 + 10));
  // Options 1..8 take their own numbers as indices; Option1[0] stays null.
  for (int i = 1; i <= 8; ++i)
    Option1[size_t(i)] = option(Frame1, "Option1", i, kRafFamilies[i].caption, kRafFamilies[i].tip, i - 1);
  Frame2 = frame("Frame2", "Schriftstärke", "Schriftfettung", QRect(196, 8, 148, 22 + 4 * 22 + 10));
  for (int i = 0; i < 4; ++i) Option2[size_t(i)] = option(Frame2, "Option2", i, kRafWeightCaptions[i], kRafWeightTips[i], i);
  Frame3 = frame("Frame3", "Schriftneigung", "Schriftkursivierung",
                 QRect(196, Frame2->geometry().bottom() + 8, 148, 22 + 3 * 22 + 10));
  for (int i = 0; i < 3; ++i) Option3[size_t(i)] = option(Frame3, "Option3", i, kRafSlantCaptions[i], kRafSlantTips[i], i);

  Label1 = label("Label1", "Schriftgröße:", 352, 10, 220);
  HScrollFSize = bar("HScrollFSize", -1, 5, 200, 10, 30);
  LFSize = label("LFSize", "", 580, 29, 70);
  LFSize->setToolTip(QString::fromUtf8("Aktuelle Schriftgröße in Pixeln Ziffernhöhe"));
  Label2 = label("Label2", "Schriftsperrung:", 352, 56, 220);
  HScrollFSpacing = bar("HScrollFSpacing", -1, 80, 250, 10, 76);
  LFSpacing = label("LFSpacing", "", 580, 75, 70);
  LFSpacing->setToolTip(QString::fromUtf8("Aktuelle Schriftsperrung"));
  Label3 = label("Label3", "Schriftgrauwert:", 352, 102, 220);
  for (int k = 1; k <= 4; ++k) {
    const int top = 122 + (k - 1) * 24;
    // Grey bars 1..4 at tops 122, 146, 170 and 194; bar k edits HFontValue[k - 1].
    HScrollFValue[size_t(k)] = bar("HScrollFValue", k, -256, 256, 10, top);
    LFValue[size_t(k)] = forms::makeControl<QLabel>(this, "LFValue", k);
    LFValue[size_t(k)]->setGeometry(580, top - 1, 70, 18);
    LFValue[size_t(k)]->setToolTip(QString::fromUtf8(kRafBandTips[k]));
  }

  FontText = forms::makeControl<QPlainTextEdit>(this, "FontText");
  FontText->setToolTip(QString::fromUtf8("Eingestellte Standardschriftparameter"));
  // Read-only: the summary is written only by RAFDialogApply.
  FontText->setReadOnly(true);
  FontText->setGeometry(8, 236, 642, 112);

  auto button = [this](QPushButton*& b, const char* name, const char* caption, const char* tip, int k) {
    b = forms::makeControl<QPushButton>(this, name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(tip));
    // Four buttons per row: columns start at 8, 170, 332 and 494, and the rows at 358 and 391.
    b->setGeometry(8 + (k % 4) * 162, 358 + (k / 4) * 33, 156, 27);
  };
  button(Standard, "Standard", "&Standardwerte setzen", "Feste Werte einstellen", 0);
  button(Rücksetzen, "Rücksetzen", "&Rücksetzen", "Alle Änderungen verwerfen", 1);
  button(Sonderfarbkanäle, "Sonderfarbkanäle", "S&onderfarbkanäle", "Potentielle Grauwerte für die Bänder 5 bis 8", 2);
  button(Testen, "Testen", "&Testen", "Testsatz in Arbeitsbildspeicher 18 erzeugen", 3);
  button(Übernehmen, "Übernehmen", "&Übernehmen", "Bestätigen und schließen", 4);
  button(Abbrechen, "Abbrechen", "&Abbrechen", "Verwerfen und schließen", 5);
  button(Hilfe, "Hilfe", "&Hilfe", "Hilfe!", 6);
  button(Information, "Information", "&Information", "Hilfe!", 7);
  forms::noAutoDefault(this);
  // Height 358 + 66 + 4 = 428 leaves room for both button rows.
  setFixedSize(658, 358 + 2 * 33 + 4);

  for (int i = 1; i <= 8; ++i)
    connect(Option1[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) Option1_Click(i);
    });
  for (int i = 0; i < 4; ++i)
    connect(Option2[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) Option2_Click(i);
    });
  for (int i = 0; i < 3; ++i)
    connect(Option3[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) Option3_Click(i);
    });
  // Change on release, arrow and page clicks and program sets; Scroll while
  // the thumb is dragged.
  connect(HScrollFSize, &QScrollBar::valueChanged, this, [this] { HScrollFSize_Change(); });
  connect(HScrollFSize, &QScrollBar::sliderMoved, this, [this] { HScrollFSize_Scroll(); });
  connect(HScrollFSpacing, &QScrollBar::valueChanged, this, [this] { HScrollFSpacing_Change(); });
  connect(HScrollFSpacing, &QScrollBar::sliderMoved, this, [this] { HScrollFSpacing_Scroll(); });
  for (int k = 1; k <= 4; ++k) {
    // The band number k is captured by value, so one handler pair serves all four grey bars.
    connect(HScrollFValue[size_t(k)], &QScrollBar::valueChanged, this, [this, k] { HScrollFValue_Change(k); });
    connect(HScrollFValue[size_t(k)], &QScrollBar::sliderMoved, this, [this, k] { HScrollFValue_Scroll(k); });
  }
  connect(Standard, &QPushButton::clicked, this, [this] { Standard_Click(); });
  connect(Rücksetzen, &QPushButton::clicked, this, [this] { Rücksetzen_Click(); });
  connect(Sonderfarbkanäle, &QPushButton::clicked, this, [this] { Sonderfarbkanäle_Click(); });
  connect(Testen, &QPushButton::clicked, this, [this] { Testen_Click(); });
  connect(Übernehmen, &QPushButton::clicked, this, [this] { Übernehmen_Click(); });
  connect(Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Click(); });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
  connect(Information, &QPushButton::clicked, this, [this] { Information_Click(); });
}

// ---- loading and composing ------------------------------------------------------------------------

void QFDIARAF::Form_Load() {
  // Only a fresh opening takes backups. After Standard or Rücksetzen the marker is set, so the
  // opening state survives these reloads.
  if (ReloadMarker != kReloadMarker) {
    BackupFontName = FontName;
    BackupFontSize = FontSize;
    BackupFontSpacing = FontSpacing;
    BackupFontValue = HFontValue;
  }
  // Cleared so that the next fresh opening takes new backups.
  ReloadMarker = 0;
  // While Ready is false, the valueChanged and toggled signals fired below reach handlers that
  // return at once.
  Ready = false;

  const bool testGeneration = GLBTestGeneration == -1;
  // The Ultra option is enabled only in test generation.
  Option2[3]->setEnabled(testGeneration);

  const std::string upper = platform::toUpper(FontName);
  int weight = 0;
  if (rafContains(upper, "BOLD") || rafContains(upper, "FETT")) weight = 1;
  if (rafContains(upper, "EXTR")) weight = 2;
  // Later checks override earlier ones: "EXTRA FETT" gives 2. Outside test generation, an ultra
  // name falls back to Extra.
  if (rafContains(upper, "ULTR")) weight = testGeneration ? 3 : 2;
  rafSelect(Option2, weight);

  int slant = 1;
  // Slant defaults to Stehend; a name holding both "LINK" and "KURS" ends as Kursiv.
  if (rafContains(upper, "LINK") || rafContains(upper, "BACK")) slant = 0;
  if (rafContains(upper, "KURS") || rafContains(upper, "ITAL")) slant = 2;
  rafSelect(Option3, slant);

  // The first five upper-cased characters select the family: "MEDIUM KURSIV" gives "MEDIU" and
  // option 3. An unknown key leaves -1, which clears every family option, and the composed name
  // then becomes "Leere Schrift".
  const std::string key = platform::leftChars(upper, 5);
  int family = -1;
  for (const RafKey& k : kRafKeys)
    if (key == k.key) family = k.option;
  rafSelect(Option1, family);

  // The settings themselves are clamped and written back, so even a stored FontSize of 300 becomes
  // 200 before any bar is set.
  FontSize = std::clamp(FontSize, int32_t(5), int32_t(200));
  // The range is set before the value, so setValue cannot clamp against some other range.
  HScrollFSize->setRange(5, 200);
  HScrollFSize->setValue(FontSize);
  LFSize->setText(qs(std::to_string(FontSize)));

  // For example, a spacing of 255 becomes 250 and one of 50 becomes 80.
  FontSpacing = std::clamp(FontSpacing, uint8_t(80), uint8_t(250));
  HScrollFSpacing->setRange(80, 250);
  HScrollFSpacing->setValue(FontSpacing);
  LFSpacing->setText(qs(QRLFormat(FontSpacing, "##0") + " %"));

  // NaN values are left as they are; their bar goes to 0 through rafBarValue.
  for (float& v : HFontValue)
    if (!std::isnan(v)) v = std::clamp(v, -256.0f, 256.0f);
  for (int k = 1; k <= 4; ++k) {
    HScrollFValue[size_t(k)]->setRange(-256, 256);
    HScrollFValue[size_t(k)]->setValue(rafBarValue(HFontValue[size_t(k - 1)]));
    LFValue[size_t(k)]->setText(qs(rafPlain(HFontValue[size_t(k - 1)])));
  }

  // Once Ready is set, one RAFDialogApply composes the name and summary from the options just
  // selected.
  Ready = true;
  RAFDialogApply();
}

void QFDIARAF::RAFDialogApply() {
  // Skips the many calls triggered while Form_Load is still filling the controls.
  if (!Ready) return;
  const int family = rafSelected(Option1);
  // With no family checked, the name is "Leere Schrift"; with Block, Fett and Stehend it becomes
  // "Block fett".
  FontName = family >= 1 ? kRafFamilies[family].caption : "Leere Schrift";
  const int weight = rafSelected(Option2), slant = rafSelected(Option3);
  if (weight >= 0) FontName += kRafWeightWords[weight];
  if (slant >= 0) FontName += kRafSlantWords[slant];
  HFSStatus("Standardschriftart »" + FontName + "« eingestellt");

  auto greys = [](size_t from) {
    std::string s;
    // Four values joined by ", ": greys(0) lists bands 1..4 (indices 0..3) and greys(4) lists
    // bands 5..8.
    for (size_t b = from; b < from + 4; ++b) s += (b > from ? ", " : "") + rafPlain(HFontValue[b]);
    return s;
  };
  const std::string summary = "Schriftart: " + FontName + "\n" +
                              "Schriftgröße: " + std::to_string(FontSize) + " Pixel\n" +
                              "Schriftsperrung: " + std::to_string(FontSpacing) + " %\n" +
                              "Schriftgrauwertefeld: \n" + greys(0) + ". \n" + greys(4) + ".\n";
  FontText->setPlainText(qs(summary));
  // Repaints at once, so the summary is current even while a drag is still going on.
  FontText->repaint();
}

// ---- options and bars ---------------------------------------------------------------------------------

void QFDIARAF::Option1_Click(int) { RAFDialogApply(); }
void QFDIARAF::Option2_Click(int) { RAFDialogApply(); }
void QFDIARAF::Option3_Click(int) { RAFDialogApply(); }

void QFDIARAF::HScrollFSize_Scroll() {
  if (!Ready) return;
  // sliderPosition gives the dragged position, because with tracking off value lags behind until
  // release.
  FontSize = HScrollFSize->sliderPosition();
  LFSize->setText(qs(std::to_string(FontSize)));
  RAFDialogApply();
}

void QFDIARAF::HScrollFSize_Change() {
  if (!Ready) return;
  FontSize = HScrollFSize->sliderPosition();
  LFSize->setText(qs(QRLFormat(FontSize, "##0")));
  RAFDialogApply();
}

void QFDIARAF::HScrollFSpacing_Scroll() {
  if (!Ready) return;
  // The bar's range 80..250 fits in uint8_t, so the cast keeps the value unchanged.
  FontSpacing = static_cast<uint8_t>(HScrollFSpacing->sliderPosition());
  LFSpacing->setText(qs(QRLFormat(FontSpacing, "##0") + " %"));
  RAFDialogApply();
}

// Release and click changes take the same path as a drag.
void QFDIARAF::HScrollFSpacing_Change() { HScrollFSpacing_Scroll(); }

void QFDIARAF::HScrollFValue_Scroll(int Index) {
  if (!Ready) return;
  const int v = HScrollFValue[size_t(Index)]->sliderPosition();
  // Bar Index 1..4 writes HFontValue[Index - 1]; the four special-channel values 5..8 are never
  // touched here.
  HFontValue[size_t(Index - 1)] = float(v);
  LFValue[size_t(Index)]->setText(qs(QRLFormat(v, "0.0##")));
  RAFDialogApply();
}

void QFDIARAF::HScrollFValue_Change(int Index) {
  if (!Ready) return;
  const int v = HScrollFValue[size_t(Index)]->sliderPosition();
  HFontValue[size_t(Index - 1)] = float(v);
  LFValue[size_t(Index)]->setText(qs(rafPlain(v)));
  RAFDialogApply();
}

// ---- buttons -----------------------------------------------------------------------------------------------

void QFDIARAF::Standard_Click() {
  // The options are checked first. Form_Load then parses "D70-Ivedevo" into key "D70-I", family 1,
  // Normal and Stehend, and selects all three groups again.
  Option2[0]->setChecked(true);
  Option3[1]->setChecked(true);
  FontName = "D70-Ivedevo";
  FontSize = 20;
  FontSpacing = 105;
  HFontValue.fill(0.0f);
  // Bands 1..4 are set to 255 and bands 5..8 stay at the 0 from the fill.
  for (size_t b = 0; b < 4; ++b) HFontValue[b] = 255.0f;
  // The marker keeps Form_Load from replacing the backups with these defaults.
  ReloadMarker = kReloadMarker;
  Form_Load();
}

void QFDIARAF::Rücksetzen_Click() {
  // Brings back the values backed up at the last fresh opening.
  FontName = BackupFontName;
  FontSize = BackupFontSize;
  FontSpacing = BackupFontSpacing;
  HFontValue = BackupFontValue;
  ReloadMarker = kReloadMarker;
  Form_Load();
}

void QFDIARAF::Sonderfarbkanäle_Click() {
  // Copied to doubles for the dialog; each value is offered in the range -256..256.
  double v5 = HFontValue[4], v6 = HFontValue[5], v7 = HFontValue[6], v8 = HFontValue[7];
  bool aborted = false;
  QRLDialogDouble4("Grauwerte der Sonderfarbkanäle", "Grauwerte der Farbkanäle 5 bis 8 des Bildes",
                   "Kanal 5", -256, 256, v5, "Kanal 6", -256, 256, v6, "Kanal 7", -256, 256, v7, "Kanal 8", -256,
                   256, v8, aborted);
  // On abort the four values stay unchanged.
  if (aborted) return;
  HFontValue[4] = float(v5);
  HFontValue[5] = float(v6);
  HFontValue[6] = float(v7);
  HFontValue[7] = float(v8);
  // Only the name and summary are recomposed; the special channels have no bars in this window.
  RAFDialogApply();
  HFSStatus("Grauwerte der Sonderfarbkanäle eingestellt.");
}

void QFDIARAF::Testen_Click() {
  HFS().TakeFocus();
  // Composes FontName from the current options before the test is made.
  RAFDialogApply();
  // Image store 18 is marked as occupied and named as the test picture before Squeeze runs with
  // store 18.
  RMOccupied[18] = -1;
  RMFileName[18] = "<Testbild RAF-Standardfont>";
  RAFTestRotation = 0;
  RAFTestBend = 0;
  std::string name = "RAFTest", type = "NIL", text = "0123456789 69,4 -5.2 (+-*/.,:;)", second;
  int32_t store = 18, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  Squeeze(name, type, store, i2, i3, i4, r1, r2, text, second);
  // Brings the dialog back to the front after the main window took focus.
  activateWindow();
  int32_t shown = 18;
  HFS().PICShoStore(shown);
  HFSStatus("RAF-Testbild in Bildspeicher 18 erzeugt: Fertig.");
  HFS().PICShoImageInfo(shown);
}

// The settings are already live, so confirming only closes the window.
void QFDIARAF::Übernehmen_Click() { unloadForm(); }

void QFDIARAF::Abbrechen_Click() {
  // Rücksetzen reloads the backed-up state into the settings before the window goes.
  Rücksetzen_Click();
  unloadForm();
}

void QFDIARAF::Hilfe_Click() { QRLHelpShowPage("Höhenlinienzahlen-Schriftauswahl", "RAF-Schriften"); }

void QFDIARAF::Information_Click() { platform::MsgBox(kRafInformation, platform::kMbOK, "RAF-Schriftfont auswählen"); }

// ---- loading and unloading --------------------------------------------------------------------------------

void QFDIARAF::unloadForm() {
  // Guards against a second run, for example a close request after a button has already unloaded
  // the window.
  if (unloading_) return;
  unloading_ = true;
  // The holder drops this instance first, so later show or unload calls do not reach the departing
  // window.
  QFDIARAFForm.forget(this);
  hide();
  // Deleted later from the event loop, because unloadForm may run inside one of this window's own
  // slots.
  deleteLater();
}

// The close box keeps the settings as they are, as "Übernehmen" does.
void QFDIARAF::closeEvent(QCloseEvent* e) {
  // Accepting lets the close finish; the settings are left as they stand.
  e->accept();
  unloadForm();
}

void QFDIARAFShow() {
  QFDIARAF* w = QFDIARAFForm.get();
  // raise and activateWindow also bring an already open dialog to the front.
  w->show();
  w->raise();
  w->activateWindow();
}

void QFDIARAFUnload() {
  // The isLoaded check means get() is reached only when a dialog exists.
  if (QFDIARAFForm.isLoaded()) QFDIARAFForm.get()->unloadForm();
}
