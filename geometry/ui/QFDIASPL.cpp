/*
 * Builds and runs the window that tests the sub-pixel interpolation weights. QFDIASPLProtocol asks
 * SubGeoSplineCoeff for four weight lists for one factor and model, then writes one table row per
 * position k from -2n to 3n, followed by a fixed explanation. The window keeps the factor from the
 * scroll bar and the model from the option buttons in Factor and Model. Start passes both to the
 * protocol, shows the running k while rows are built, and shows the whole protocol at the end.
 * Closing goes through unloadForm, which takes the window out of QFDIASPLForm before its deferred
 * deletion.
 */
#include "geometry/ui/QFDIASPL.h"

#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <string>

#include "core/QRLLIB.h"
#include "core/QRLLIB_header.h"
#include "geometry/QPSUBGEO_interp.h"

using forms::qs;

namespace {

// A right-aligned field: eight blanks before the formatted value, cut to the
// last `width` characters.
std::string splField(double v, const char* pattern, size_t width) {
  // The eight blanks pad short values so the cut always keeps the right end: "12" with width 5
  // becomes "        12" (10 characters), and the last 5 give "   12". A value longer than width
  // loses its leading characters.
  const std::string s = "        " + QRLFormat(v, pattern);
  return s.size() > width ? s.substr(s.size() - width) : s;
}

// The program's texts keep CR LF; the text box shows plain line feeds.
QString splToBox(const std::string& crlf) {
  QString q = qs(crlf);
  // Each CR LF pair becomes a single line feed before the text reaches the box.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

// Serves as the empty line, both inside the explanation and around the closing note after the
// table.
const char* const kSplBlank = "                                                                 ";  // 65

// Appended verbatim after the table, one entry per line and in this order.
const char* const kSplExplanation[35] = {
    "Erläuterung: Wenn man Bilder vergrößern will, so müssen in einem ",
    "bestehenden Bild Zwischenpixel eingeschaltet werden. Diese lassen",
    "sich aus gegebenen 4 Stützstellen X(-1), X(0), X(1) und X(2) für ",
    "die Stelle i mit 4 Gewichten Q(i), R(i), S(i) und T(i)           ",
    "wie folgt berechnen:                                             ",
    kSplBlank,
    "  X(i) = Q(i)*X(-1) + R(i)*X(0) + S(i)*X(1) + T(i)*X(2)          ",
    kSplBlank,
    "Für jede Zwischenstelle sind natürlich 4 andere Gewichte erfor-  ",
    "derlich. Typischerweise liegen die i zwischen 0 und 1 (Interpola-",
    "tion). Sie können aber auch z. B. für die Stelle 2.5 berechnet   ",
    "werden (Extrapolation). Probe: Die Summe der 4 Gewichte muß an   ",
    "jeder Stelle 1 sein, ferner sollte R(0)=1 und S(1)=1 sein.       ",
    kSplBlank,
    "Wie kommt man nun zu den Gewichten? Beispielsweise mit Lagrange- ",
    "schen Interpolationspolynomen. Und genau die rechnet             ",
    "SubGeoSplineCoeff aus. Für jede Stelle 1/Vergrößerung wird ein   ",
    "Gewichtsquadrupel berechnet. Ausserdem sind 4 Modelle mit jewei- ",
    "ligen Vor- und Nachteilen möglich:                               ",
    kSplBlank,
    " Nächster Nachbar:    Direkte Pixelvergrößerung. Interpoliert    ",
    "                      quasi überhaupt nicht. Ist aber dort vorzu-",
    "                      ziehen, wo die Originalradiometrie erhalten",
    "                      werden muß.                                ",
    kSplBlank,
    " Linearinterpolation: Schwingt nicht, knickt aber an Stützstelle.",
    kSplBlank,
    " Kubisch gleichabst.: Ausgewogene Interpolation, leichte Schwin- ",
    "                      gungsneigung, ein ganz kleiner Knick an    ",
    "                      Stützstelle. Praktische Vorzugsvariante.   ",
    kSplBlank,
    " Kubische Splines:    Ausgewogene Interpolation, stärkere Schwin-",
    "                      gungsneigung, insbesondere bei Extrapola-  ",
    "                      tion. Knickt nicht! Theoretisch vorzuziehen",
    kSplBlank,
};

}  // namespace

// Fills four local weight lists, writes a fixed header, then one line per k. The result is the
// whole text with CR LF endings, which Command1_Click turns into line feeds for the box.
std::string QFDIASPLProtocol(int32_t n, int32_t model, const std::function<void(int32_t k)>& onRow) {
  // Copies: the weights routine clamps its arguments in place.
  int32_t nn = n, mode = model;
  QRLList<double> Q, R, S, T;
  // SubGeoSplineCoeff may change nn and mode. The loop bounds, the position column and the
  // "Modell" heading therefore use the adjusted values, not the caller's n and model.
  SubGeoSplineCoeff(nn, mode, Q, R, S, T);

  std::string t;
  // Every line, including the blank ones, ends in CR LF.
  auto line = [&t](const std::string& s) { t += s + "\r\n"; };
  line("Modell: " + std::to_string(mode));
  line("");
  line("================================================================ ");
  line(" In-   Neupunkt Der gegebene Wert an der Stützstelle      Summe ");
  line(" dex   X(i) an  X(-1)      X(0)       X(1)       X(2)     Q...T ");
  line("       Stelle   ist zu wichten mit Gewicht                      ");
  line(" n     i        Q          R          S          T              ");
  line("----------------------------------------------------------------");
  // k/nn runs from -2 to 3. For nn = 2 there are 11 rows, at positions -2, -1.5, ..., 3. The lists
  // are read with k itself as the index.
  for (int32_t k = -2 * nn; k <= 3 * nn; ++k) {
    const double q = Q(k), r = R(k), s = S(k), w = T(k);
    // The columns are: index (width 5), position k/nn (width 8), the four weights (width 11 each),
    // and their sum (width 5). The explanation expects the sum to be 1 at every position.
    line(splField(k, "####0", 5) + splField(static_cast<double>(k) / nn, "#0.0000", 8) +
         splField(q, "##0.000000", 11) + splField(r, "##0.000000", 11) + splField(s, "##0.000000", 11) +
         splField(w, "##0.000000", 11) + splField(q + r + s + w, "       0.00", 5));
    // Called after row k has been appended and before row k+1 is built.
    if (onRow) onRow(k);
  }
  line("================================================================ ");
  line(kSplBlank);
  line("(Wenn Vergrößerung>100 enthält die Tabelle nur jeden 100. Wert.) ");
  line(kSplBlank);
  for (const char* e : kSplExplanation) line(e);
  return t;
}

// ---- window ---------------------------------------------------------------------------------------

QFDIASPL::QFDIASPL() : QWidget(nullptr, Qt::Window) { build(); }

void QFDIASPL::build() {
  setObjectName("QFDIASPL");
  setWindowTitle(QString::fromUtf8("Test Kubisch-gleichabständige Interpolation mit Lagrange-Polynomen"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(forms::tw(9600), forms::tw(7800));

  Label1 = forms::makeControl<QLabel>(this, "Label1");
  Label1->setText(QString::fromUtf8("Vergrößerung:"));
  Label1->setGeometry(forms::twRect(120, 180, 1300, 285));

  HScroll1 = forms::makeControl<QScrollBar>(this, "HScroll1");
  HScroll1->setOrientation(Qt::Horizontal);
  // With tracking off, valueChanged, and with it HScroll1_Change, fires only when a drag ends, not
  // on every step of the drag.
  HScroll1->setRange(2, 100);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(10);
  HScroll1->setValue(2);
  HScroll1->setTracking(false);
  HScroll1->setGeometry(forms::twRect(1500, 180, 3000, 255));

  // The box can be typed in, but Vergr_Change puts the scroll bar's value back at once.
  Vergr = forms::makeControl<QLineEdit>(this, "Vergr");
  Vergr->setGeometry(forms::twRect(4620, 165, 800, 285));

  Frame1 = forms::makeControl<QGroupBox>(this, "Frame1");
  Frame1->setTitle(QStringLiteral("Interpolationsart"));
  Frame1->setToolTip(QString::fromUtf8("Der Grauwert der Zwischenpixel wird angenähert durch ... "));
  Frame1->setGeometry(forms::twRect(120, 600, 5400, 1560));
  struct OptionDef {
    QRadioButton** box;
    const char* name;
    const char* caption;
    const char* tip;
    void (QFDIASPL::*click)();
  };
  // Drives the loop below. Each entry says where to store the created button and which handler
  // sets its model.
  const OptionDef options[4] = {
      {&Option0, "Option0", "Nächster Nachbar", "... den Grauwert des nächsten Punktes", &QFDIASPL::Option0_Click},
      {&Option1, "Option1", "Linearinterpolation", "... eine Linie durch zwei Nachbargrauwerte",
       &QFDIASPL::Option1_Click},
      {&Option2, "Option2", "Kubische Interpolation über 4 Punkte",
       "... durch eine kubische Parabel über 4 Nachbargrauwerte", &QFDIASPL::Option2_Click},
      {&Option3, "Option3", "Kubische Splineinterpolation",
       "... eine kubische Parabel durch 2 Nachbargrauwerte und die dortigen Anstiege", &QFDIASPL::Option3_Click},
  };
  for (int k = 0; k < 4; ++k) {
    auto* o = forms::makeControl<QRadioButton>(Frame1, options[k].name);
    o->setText(QString::fromUtf8(options[k].caption));
    o->setToolTip(QString::fromUtf8(options[k].tip));
    o->setGeometry(forms::twRect(120, 300 + k * 300, 5100, 285));
    *options[k].box = o;
  }
  // The button is checked before the connections exist, so Option2_Click does not run here.
  // Model's initializer of 3 already matches this button.
  Option2->setChecked(true);
  for (const OptionDef& d : options) {
    auto click = d.click;
    // toggled fires both for the button losing the check and for the one gaining it. Only the
    // gaining button sets Model.
    connect(*d.box, &QRadioButton::toggled, this, [this, click](bool on) {
      if (on) (this->*click)();
    });
  }

  Command1 = forms::makeControl<QPushButton>(this, "Command1");
  Command1->setText(QStringLiteral("Start"));
  Command1->setToolTip(QStringLiteral("Splinekoeffizienten neu berechnen"));
  Command1->setGeometry(forms::twRect(5760, 660, 1500, 375));
  Hilfe = forms::makeControl<QPushButton>(this, "Hilfe");
  Hilfe->setText(QStringLiteral("Hilfe"));
  Hilfe->setToolTip(QStringLiteral("Hilfe!"));
  Hilfe->setGeometry(forms::twRect(5760, 1140, 1500, 375));
  forms::noAutoDefault(this);

  Text1 = forms::makeControl<QPlainTextEdit>(this, "Text1");
  Text1->setToolTip(QStringLiteral("Testprotokoll"));
  // A fixed pitch keeps the columns of the table aligned.
  QFont mono(QStringLiteral("Courier New"), 9);
  mono.setStyleHint(QFont::Monospace);
  mono.setFixedPitch(true);
  Text1->setFont(mono);
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setGeometry(forms::twRect(120, 2280, 9300, 5340));

  connect(HScroll1, &QScrollBar::valueChanged, this, [this](int) { HScroll1_Change(); });
  connect(Vergr, &QLineEdit::textEdited, this, [this](const QString&) { Vergr_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Hilfe, &QPushButton::clicked, this, [this] { Hilfe_Click(); });
}

// The blocker silences the box's signals while its text is set from the bar.
void QFDIASPL::showFactor() {
  Factor = HScroll1->value();
  const QSignalBlocker block(Vergr);
  Vergr->setText(QString::number(Factor));
}

void QFDIASPL::Form_Load() {
  showFactor();
  // Maps the checked button to a model: Option0..Option3 give 1..4, and 4 when none of the first
  // three is checked.
  Model = Option0->isChecked() ? 1 : Option1->isChecked() ? 2 : Option2->isChecked() ? 3 : 4;
}

void QFDIASPL::HScroll1_Change() { showFactor(); }
// Whatever is typed goes back to the scroll bar's value: only the bar sets
// the factor.
void QFDIASPL::Vergr_Change() { showFactor(); }

void QFDIASPL::Option0_Click() { Model = 1; }
void QFDIASPL::Option1_Click() { Model = 2; }
void QFDIASPL::Option2_Click() { Model = 3; }
void QFDIASPL::Option3_Click() { Model = 4; }

// The box is cleared, then shows only the current k while rows are built, and is finally replaced
// by the whole protocol.
void QFDIASPL::Command1_Click() {
  Text1->clear();
  const std::string protocol = QFDIASPLProtocol(Factor, Model, [this](int32_t k) {
    // Each row replaces the whole text with k in six digits. repaint draws it at once, because the
    // loop does not return to the event loop until the protocol is done.
    Text1->setPlainText(splToBox(QRLFormat(k, "000000") + "\r\n"));
    Text1->repaint();
  });
  Text1->setPlainText(splToBox(protocol));
  Text1->repaint();
}

void QFDIASPL::Hilfe_Click() { QRLHelpShowPage("Kubisch-gleichabständige Interpolation mit Lagrange-Polynomen"); }

// ---- loading and unloading ----------------------------------------------------------------------

void QFDIASPL::unloadForm() {
  // unloadForm can be reached twice, from closeEvent and from QFDIASPLUnload. The flag turns the
  // second call into a no-op.
  if (unloading_) return;
  unloading_ = true;
  QFDIASPLForm.forget(this);
  hide();
  deleteLater();
}

// The close is accepted, and the window is then hidden and scheduled for deletion rather than
// kept, because WA_DeleteOnClose is off.
void QFDIASPL::closeEvent(QCloseEvent* e) {
  e->accept();
  unloadForm();
}

// get() loads the window first when it is not loaded. raise and activateWindow then bring it to
// the front.
void QFDIASPLShow() {
  QFDIASPL* w = QFDIASPLForm.get();
  w->show();
  w->raise();
  w->activateWindow();
}

void QFDIASPLUnload() {
  // Checking isLoaded first keeps get() from creating a window only to unload it.
  if (QFDIASPLForm.isLoaded()) QFDIASPLForm.get()->unloadForm();
}
