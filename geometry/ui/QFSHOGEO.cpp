/*
 * Shows the current control-point set and runs its commands. GeoPasspointRefresh reads the shared
 * GEO state (point rows, counts, GEOPointShow and GEOCaughtPoint) into the two lists and the
 * labels. It also sets which commands are enabled, both in this window's menu and in the main
 * window's popup mnuPasspunkte2. QFSHOGEOInstall hands show, refresh and close hooks to GEOWindow,
 * so the set's code drives the window without knowing it. Closing by menu, title bar, Esc or the
 * main window always ends in one run of GEODialogCloseSteps, guarded by closing_. After that,
 * unloadForm takes the window out of QFSHOGEOForm and deletes it later.
 */
#include "geometry/ui/QFSHOGEO.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <algorithm>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QRLLIB.h"
#include "geometry/QPGEOPAS.h"
#include "menus/HF_menus.h"
#include "platform/dialogs.h"

using forms::qs;
using forms::tw;

namespace {

// The smallest width and height in pixels that Form_Resize allows.
constexpr int kMinSidePx = 180;
// The window's design size in twips.
constexpr int kWidthTw = 5400, kHeightTw = 5400;

// The main window becomes the parent when HFInstalled is a QWidget. Otherwise dynamic_cast gives
// nullptr and the dialog has no parent.
QWidget* mainWindowWidget() { return dynamic_cast<QWidget*>(HFInstalled); }

struct MenuRow {
  int code;  // 0: separator
  const char* caption;
};
// Each code is the Index handed to GeoPasspointMenüDo and the key in mnuPasspunkte3. Rows with
// code 0 become separators.
constexpr MenuRow kOwnMenu[] = {
    {80, "Passpunktsatz speichern"},
    {100, "Passpunktsatz laden"},
    {110, "Alle Passpunkte einbrennen"},
    {120, "Alle Passpunkte löschen"},
    {0, "-"},
    {140, "Passpunkte in Basispunkte kopieren"},
    {145, "Passpunkte mit Basispunkten tauschen"},
    {150, "Basispunkte in Passpunkte zurückkopieren"},
    {0, "-"},
    {160, "Basispunkte speichern"},
    {180, "Basispunkte laden"},
    {200, "Alle Basispunkte löschen"},
    {0, "-"},
    {240, "Gesamten Passpunktsatz löschen"},
};

}  // namespace

QFSHOGEO::QFSHOGEO() : QDialog(mainWindowWidget(), Qt::Tool) { build(); }

// The holder also forgets the window when it is destroyed by some path other than unloadForm, for
// example with its parent.
QFSHOGEO::~QFSHOGEO() { QFSHOGEOForm.forget(this); }

void QFSHOGEO::build() {
  setObjectName(QStringLiteral("QFSHOGEO"));
  setWindowTitle(QStringLiteral("Aktuelle Passpunktpaare"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(tw(kWidthTw), tw(kHeightTw));

  MenuBar = new QMenuBar(this);
  // A non-native bar stays inside the tool window instead of moving to a global menu bar.
  MenuBar->setNativeMenuBar(false);
  MenuBar->setGeometry(0, 0, tw(kWidthTw), 22);
  mnuIdle11 = MenuBar->addMenu(QStringLiteral("&Bearbeiten"));
  mnuIdle11->setObjectName(QStringLiteral("mnuIdle11"));
  for (const MenuRow& r : kOwnMenu) {
    if (r.code == 0) {
      mnuIdle11->addSeparator();
      continue;
    }
    QAction* a = mnuIdle11->addAction(QString::fromUtf8(r.caption));
    // All command actions share this object name. They are told apart by their Index property and
    // their key in mnuPasspunkte3.
    a->setObjectName(QStringLiteral("mnuPasspunkte3"));
    a->setProperty("Index", r.code);
    const int16_t code = static_cast<int16_t>(r.code);
    // The code is captured by value, so every action keeps its own command code.
    connect(a, &QAction::triggered, this, [this, code] { mnuPasspunkte3_Click(code); });
    mnuPasspunkte3[r.code] = a;
  }
  mnuHilfe = MenuBar->addAction(QStringLiteral("&Hilfe"));
  mnuHilfe->setObjectName(QStringLiteral("mnuHilfe"));
  connect(mnuHilfe, &QAction::triggered, this, [this] { mnuHilfe_Click(); });
  mnuBeenden = MenuBar->addAction(QStringLiteral("Schli&eßen"));
  mnuBeenden->setObjectName(QStringLiteral("mnuBeenden"));
  connect(mnuBeenden, &QAction::triggered, this, [this] { mnuBeenden_Click(); });

  auto label = [this](const char* name, const char* caption, const char* tip, QRect r) {
    auto* l = forms::makeControl<QLabel>(this, name);
    l->setText(QString::fromUtf8(caption));
    l->setToolTip(QString::fromUtf8(tip));
    l->setGeometry(r);
    return l;
  };
  auto list = [this](const char* name, const char* tip, QRect r) {
    auto* t = forms::makeControl<QPlainTextEdit>(this, name);
    t->setToolTip(QString::fromUtf8(tip));
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    t->setGeometry(r);
    // Mouse events of a QPlainTextEdit arrive at its viewport, so the filter sits there.
    // eventFilter turns a release there into the list's click handler.
    t->viewport()->installEventFilter(this);
    return t;
  };
  Label1 = label("Label1", "Passpunkte", "Verzerrte Istkoordinate im Ausgangsbild ", forms::twRect(120, 420, 2520, 255));
  Label2 = label("Label2", "Basispunkte", "Entzerrte Sollkoordinate auf die transformiert werden soll",
                 forms::twRect(2760, 420, 2520, 255));
  Passpunkte = list("Passpunkte", "Passpunkte mit den Istkoordinaten, die als verzerrt gelten ",
                    forms::twRect(120, 720, 2520, 3600));
  Basispunkte = list("Basispunkte", "Basispunkte mit den Sollkoordinaten in die zu entzerren ist",
                     forms::twRect(2760, 720, 2520, 3600));
  PunktIndex = label("PunktIndex", "Gültige Passpunktpaare: ",
                     "Wenn es einen Passpunkt und einen Basispunkt gibt, so ist das Passpunktpaar gültig",
                     forms::twRect(120, 4440, 2520, 255));
  Aktiv = label("Aktiv", "", "Arbeitsmodus", forms::twRect(2760, 4440, 2520, 255));
  Touched = label("Touched", "", "Punkt unter dem Mauszeiger ", forms::twRect(120, 4740, 5160, 255));
}

// ---- refresh ------------------------------------------------------------------------------------

std::string QFSHOGEO::ListLine(double x, double y) {
  return QRLFormat(x, "####0000.0000") + "  " + QRLFormat(y, "####0000.0000");
}

void QFSHOGEO::GeoPasspointRefresh() {
  std::string pass, base;
  // Rows are 1-based. Columns 2 and 3 of a row hold the control point, columns 4 and 5 the base
  // point, and each list has its own count.
  for (int32_t i = 1; i <= GEOPointCount; ++i) pass += ListLine(GEOPointSet(i, 2), GEOPointSet(i, 3)) + "\n";
  for (int32_t i = 1; i <= GEOBaseCount; ++i) base += ListLine(GEOPointSet(i, 4), GEOPointSet(i, 5)) + "\n";
  Passpunkte->setPlainText(qs(pass));
  Basispunkte->setPlainText(qs(base));
  PunktIndex->setText(qs("Gültige Passpunktpaare: " + std::to_string(GEOValidPairs())));
  // GEOPointShow == -1 marks the active dialog, shown in red. Any other value is the passive
  // display, shown in green.
  const bool active = GEOPointShow == -1;
  Aktiv->setText(active ? QStringLiteral("Aktiver Dialog") : QStringLiteral("Passive Anzeige"));
  Aktiv->setStyleSheet(active ? QStringLiteral("color: rgb(255, 0, 0)") : QStringLiteral("color: rgb(0, 160, 0)"));

  // Commands missing from the map stay enabled. For example 100 and 140 are always enabled, 80
  // needs at least two valid pairs, and 110 also needs GEOPointShow not 0.
  const std::map<int, bool> enabled = {
      {40, GEOCaughtPoint < 1},
      {60, GEOCaughtPoint < 1},
      {80, GEOValidPairs() > 1},
      {110, GEOPointCount > 0 && GEOPointShow != 0},
      {120, GEOPointCount > 0},
      {160, GEOBaseCount > 1},
      {200, GEOBaseCount > 0},
      {240, GEOPointCount > 0 || GEOBaseCount > 0},
  };
  const auto isEnabled = [&](int code) {
    const auto it = enabled.find(code);
    return it == enabled.end() || it->second;
  };
  for (auto& [code, action] : mnuPasspunkte3) action->setEnabled(isEnabled(code));
  // The popup list also has 40, 60 and 520, which this window's menu lacks. 40 and 60 follow
  // GEOCaughtPoint. 520 is absent from the map, so it stays enabled.
  for (int code : {40, 60, 80, 100, 110, 120, 140, 145, 150, 160, 180, 200, 240, 520})
    HFS().SetMenuEnabled("mnuPasspunkte2", code, isEnabled(code));
  update();
}

// ---- public methods -------------------------------------------------------------------------------

void QFSHOGEO::GeoPasspointDialogInit() { GEODialogOpen(); }

void QFSHOGEO::GeoPassPointDialogClose() {
  // Runs the close steps at most once, even if closeEvent follows later.
  if (closing_) return;
  closing_ = true;
  GEODialogCloseSteps();
  unloadForm();
}

void QFSHOGEO::GeoPassPointShowInit() { GEOShowOpen(); }

void QFSHOGEO::GeoPassPointShowClose() { GeoPassPointDialogClose(); }

void QFSHOGEO::mnuPasspunkte3_Click(int16_t Index) { GeoPasspointMenüDo(Index); }

// The :: prefix calls the free function of the same name. Without it the member would call itself
// without end.
void QFSHOGEO::GeoPasspointMenüDo(int16_t& Index) { ::GeoPasspointMenüDo(Index); }

// ---- handlers -----------------------------------------------------------------------------------------

void QFSHOGEO::Form_Load() {
  GeoPasspointRefresh();
  // The right and bottom edges of the window end up 432 and 1008 twips short of hf[0]+hf[2] and
  // hf[1]+hf[3].
  const std::array<int32_t, 4> hf = HFS().OuterGeometryTwips();
  const int left = tw(hf[0] + hf[2] - kWidthTw - 432), top = tw(hf[1] + hf[3] - kHeightTw - 1008);
  move(left, top);
  // After the window is placed, focus goes back to the main window.
  HFS().TakeFocus();
}

void QFSHOGEO::Form_Activate() {
  const std::string max = std::to_string(GEOMaxPoints);
  const std::string br = "\r\n";
  // The help title and text follow the mode, and both name GEOMaxPoints as the largest number of
  // pairs.
  if (GEOPointShow == -1) {
    HelpTitle = "Passpunkteingabe";
    HelpText = "Der Passpunktdialog ist aktiv. " + br + br +
               "Ein Passpunktpaar besteht aus einem Passpunkt im verzerrten Bild und einem Basispunkt im Zielbild. "
               "Bis zu " + max + " Passpunktpaare sind möglich. Zur Eingabe der Passpunkte rechte Maustaste im "
               "Bildfenster benutzen. " + br + br +
               "Basispunkte werden wie Passpunkte eingegeben und anschliessend per „Passpunkte in Basispunkte "
               "kopieren“ auf die Basispunktseite übertragen. " + br + br +
               "Das Passpunktfenster ist vordergrundaktiv und lässt andere Funktionsrufe nur eingeschränkt zu. "
               "Zum Weiterarbeiten muß das Fenster geschlossen werden. Die Punkte stehen dann im aktuellen "
               "Passpunktsatz zur Verfügung." + br + br + "Passpunkte und Basispunkte haben immer Geokoordinaten.";
  } else {
    HelpTitle = "Passpunktanzeige";
    HelpText = "Die Passpunkte werden angezeigt." + br + br +
               "Zum Bearbeiten der Passpunkte Passpunktdialog im Geometrie-Menü aktivieren. " + br + br +
               "Ein Passpunktpaar besteht aus einem Passpunkt im verzerrten Bild und einem Basispunkt im Zielbild. "
               "Der aktuelle Passpunktsatz kann bis zu " + max + " Passpunktpaare aufnehmen. " + br + br +
               "Passpunkte und Basispunkte haben immer Geokoordinaten.";
  }
}

void QFSHOGEO::Form_Resize() {
  if (isMinimized()) return;
  const int w = std::max(width(), kMinSidePx), h = std::max(height(), kMinSidePx);
  // Enforcing the minimum resizes again. This re-enters resizeEvent once, and that second pass
  // finds the size already large enough.
  if (w != width() || h != height()) resize(w, h);
  int32_t border = 0, mode = 0;
  QRLBorderWidth(OPTPicDesTy2, border, mode);
  // The lists fill the height below a fixed 96 pixels plus the border. For example, height 400
  // with border 0 gives 304, and the height never goes below 0.
  const int listHeight = std::max(0, height() - 96 - tw(border));
  for (QPlainTextEdit* t : {Passpunkte, Basispunkte}) t->resize(t->width(), listHeight);
}

void QFSHOGEO::Form_Unload() {
  // Shares closing_ with GeoPassPointDialogClose, so whichever runs first does the steps and the
  // other skips them.
  if (closing_) return;
  closing_ = true;
  GEODialogCloseSteps();
}

void QFSHOGEO::Passpunkte_Click() { GeoPasspointRefresh(); }
void QFSHOGEO::Basispunkte_Click() { GeoPasspointRefresh(); }

void QFSHOGEO::mnuHilfe_Click() { platform::MsgBox(HelpText, platform::kMbOK, HelpTitle); }

void QFSHOGEO::mnuBeenden_Click() { GeoPassPointDialogClose(); }

// ---- Qt events --------------------------------------------------------------------------------------

void QFSHOGEO::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Passpunkte is null while build() still runs; resize there already sends a resize event, and
  // Form_Resize needs both lists.
  if (Passpunkte) Form_Resize();
}

bool QFSHOGEO::event(QEvent* e) {
  // The help follows the mode from the moment the window shows, also when
  // the window system activates it late or never.
  if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(e);
}

bool QFSHOGEO::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    // A click in either list refreshes both lists and the labels.
    if (watched == Passpunkte->viewport()) Passpunkte_Click();
    else if (watched == Basispunkte->viewport()) Basispunkte_Click();
  }
  // The event always goes on to the base class and is never consumed here.
  return QDialog::eventFilter(watched, e);
}

void QFSHOGEO::unloadForm() {
  QFSHOGEOForm.forget(this);
  hide();
  deleteLater();
}

void QFSHOGEO::closeEvent(QCloseEvent* e) {
  e->accept();
  // When closing_ is already set, the steps and the unloading have already run, and only the
  // accept remains.
  if (closing_) return;
  Form_Unload();
  unloadForm();
}

// QDialog's own reject only hides the window, which sends no close event. Routing Esc through
// close() makes closeEvent run the close steps.
void QFSHOGEO::reject() { close(); }

// ---- callers -----------------------------------------------------------------------------------------

void QFSHOGEOInstall() {
  // Loads the window when needed and raises it, without activating it.
  GEOWindow.show = [] {
    QFSHOGEO* w = QFSHOGEOForm.get();
    w->show();
    w->raise();
  };
  GEOWindow.refresh = [] {
    if (QFSHOGEOForm.isLoaded()) QFSHOGEOForm.get()->GeoPasspointRefresh();
  };
  // Without a window, the set's close steps still run.
  GEOWindow.close = [] {
    if (QFSHOGEOForm.isLoaded())
      QFSHOGEOForm.get()->GeoPassPointDialogClose();
    else
      GEODialogCloseSteps();
  };
  // The main window's popup runs the same commands as this window's menu.
  HFMenuBodyOf(HFMenuBody::mnuPasspunkte2).indexed = [](int16_t& Index) { GeoPasspointMenüDo(Index); };
}

void QFSHOGEOUnload() {
  // isLoaded keeps the unloading from creating a window.
  if (QFSHOGEOForm.isLoaded()) QFSHOGEOForm.get()->GeoPassPointDialogClose();
}
