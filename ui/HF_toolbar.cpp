// The main window's toolbar: 35 buttons in one row above the image
// information; one handler serves them all by the button's Index.
#include "ui/HF_toolbar.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <array>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "menus/HF_menus.h"
#include "platform/dialogs.h"
#include "platform/qt/FORMS.h"
#include "ui/HF.h"

namespace {

// The buttons in row order from the left, not in Index order. A true third field opens a new group
// after a gap. Each Index must stay below 99, the size of TSchaltflächenleiste.
constexpr HFToolbarButton kButtons[] = {
    {1, "Neues Bild", false},
    {2, "Datei öffnen", false},
    {3, "Datei speichern", false},
    {4, "Rückgängig", false},
    {5, "Bildhauptparameter", true},
    {6, "Geometrieparameter", false},
    {7, "Radiometrieparameter", false},
    {9, "Kommentarparameter", false},
    {32, "Werkzeuge ausschalten", true},
    {30, "Anzeigewerkzeug", false},
    {31, "Zeigerwerkzeug ", false},
    {10, "Kontrast halbieren", true},
    {11, "Kontrast verdoppeln", false},
    {12, "Helligkeit plus 1/4 Schwärzungsumfang", false},
    {13, "Helligkeit minus 1/4 Schwärzungsumfang", false},
    {14, "Schräglichtschummerung", true},
    {15, "Böschungsschummerung", false},
    {16, "Kombinationsschummerung", false},
    {96, "Passpunktdialog", true},
    {98, "Zeichenwerkzeuge", false},
    {91, "Druckfarbnorm einstellen", false},
    {93, "Gouachefarbnorm einstellen", false},
    {92, "Lichtintensitätsnorm einstellen", false},
    {94, "Lichtschattennorm einstellen", false},
    {20, "Dateidatentyp Byte vormerken", false},
    {21, "Dateidatentyp Char vormerken", false},
    {22, "Dateidatentyp Short vormerken", false},
    {26, "Dateidatentyp Fixpoint  vormerken", false},
    {27, "Dateidatentyp Single vormerken", false},
    {47, "Dump der Bildmatrix", false},
    {48, "Edit der Bildmatrix", false},
    {51, "Registerschalttafel", false},
    {41, "Option „Zielgeometrie automatisch“ einstellen", false},
    {42, "Option „Zielgeometrie aus Sekundäroperand“ einstellen", false},
    {43, "Option „Zielgeometrie aus Datei“ einstellen", false},
};

// Button size and group gap in twips; buildToolbar converts them to pixels.
constexpr double kButtonTwips = 312;
constexpr double kGapTwips = 90;

// A menu handler that is called with a fixed Index; the handler's name is kept along with it.
HFToolbarAction handler(const char* name, void (*f)(int16_t), int16_t index) {
  HFToolbarAction a;
  a.kind = HFToolbarAction::Handler;
  a.handlerName = name;
  a.handler = f;
  a.index = index;
  return a;
}

HFToolbarAction plain(const char* name, void (*f)()) {
  HFToolbarAction a;
  a.kind = HFToolbarAction::Plain;
  a.handlerName = name;
  a.plain = f;
  return a;
}

// The dispatcher fields that are not given here (i2..i4, r2, s2) keep their zero or empty
// defaults.
HFToolbarAction command(const char* name, const char* type, int32_t i1, double r1, const char* s1) {
  HFToolbarAction a;
  a.kind = HFToolbarAction::Command;
  a.name = name;
  a.type = type;
  a.i1 = i1;
  a.r1 = r1;
  a.s1 = s1;
  return a;
}

// With a question, the command becomes AskedCommand and runs only after the user answers yes. Byte
// and Short ask because they clip the grey values; FIX and SIN run without asking.
HFToolbarAction setDatatype(const char* code, const char* question = nullptr) {
  HFToolbarAction a = command("SetDatatype", "UNI", 0, 0, code);
  if (question) {
    a.kind = HFToolbarAction::AskedCommand;
    a.question = question;
  }
  return a;
}

// The tool number that a click stores in PLTToolIndex.
HFToolbarAction tool(int32_t t) {
  HFToolbarAction a;
  a.kind = HFToolbarAction::Tool;
  a.tool = t;
  return a;
}

// A 16 x 16 picture: a few letters of the tip on a light ground; the pressed
// picture of a tool button is darker, its free picture plain grey.
QPixmap toolbarPicture(const HFToolbarButton& b, HF::ToolbarSlot slot) {
  // The picture shows the button's Index number, centered in 9-pixel type inside a 1-pixel frame.
  // The ground colour marks the slot.
  QPixmap p(16, 16);
  const QColor ground = slot == HF::ToolbarPressed ? QColor(120, 150, 200)
                        : slot == HF::ToolbarFree  ? QColor(210, 210, 210)
                                                   : QColor(235, 235, 220);
  p.fill(ground);
  QPainter g(&p);
  g.setPen(QColor(30, 30, 60));
  QFont f = g.font();
  f.setPixelSize(9);
  g.setFont(f);
  g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(b.index));
  g.drawRect(0, 0, 15, 15);
  return p;
}

// A linear search of the table; returns nullptr for an Index that has no button.
const HFToolbarButton* buttonOf(int Index) {
  for (const HFToolbarButton& b : kButtons)
    if (b.index == Index) return &b;
  return nullptr;
}

}  // namespace

std::span<const HFToolbarButton> HFToolbarButtons() { return kButtons; }

// Example: RadWLev 255 and RadBLev 0 give diff 255, so the range is fixCur(255). Only when the
// 64-bit subtraction overflows are the two values converted first.
double HFDensityRange(const FIXHeader& hdr) {
  int64_t diff = 0;
  // Fields read from a file may hold any 64-bit value; their difference then
  // no longer fits, and the doubles' difference is the best there is.
  if (__builtin_sub_overflow(hdr.RadWLev, hdr.RadBLev, &diff)) return fixCur(hdr.RadWLev) - fixCur(hdr.RadBLev);
  return fixCur(diff);
}

// The toolbar maps onto existing menu handlers and dispatcher commands. Buttons 12 and 13 shift
// the brightness by a quarter of d: with d = 255, r1 = 63.75 with "+" or "-". An Index without a
// case, such as 21, yields Nothing, and a click on it does nothing.
HFToolbarAction HFToolbarActionOf(int Index, double d) {
  switch (Index) {
    case 1: return handler("mnuDatei_Click", mnuDatei_Click, 1);
    case 2: return handler("mnuDatei_Click", mnuDatei_Click, 2);
    case 3: return handler("mnuDatei_Click", mnuDatei_Click, 3);
    case 4: return handler("mnuBildverwaltung_Click", mnuBildverwaltung_Click, 11);
    case 5: return handler("mnuBildverwaltung_Click", mnuBildverwaltung_Click, 81);
    case 6: return handler("mnuBildverwaltung_Click", mnuBildverwaltung_Click, 83);
    case 7: return plain("mnuRadioSection_Click", mnuRadioSection_Click);
    case 9: return handler("mnuBildverwaltung_Click", mnuBildverwaltung_Click, 89);
    case 10: return command("ConOperator", "UNI", 0, 0.5, "MUL");
    case 11: return command("ConOperator", "UNI", 0, 2, "MUL");
    case 12: return command("ConOperator", "UNI", 0, d / 4, "+");
    case 13: return command("ConOperator", "UNI", 0, d / 4, "-");
    case 14: return plain("HFShadingOblique", HFShadingOblique);
    case 15: return plain("HFShadingSlope", HFShadingSlope);
    case 16: return plain("HFShadingCombination", HFShadingCombination);
    case 20:
      return setDatatype("BYT",
                         "Das Einstellen von Byte wird die Grauwerte auf natürliche Zahlen 0 ... 255 beschneiden. "
                         "Ist das so recht?");
    case 22:
      return setDatatype("SHO",
                         "Das Einstellen von Short wird die Grauwerte auf ganze Zahlen -32768 ... 32767 "
                         "beschneiden. Ist das so recht?");
    case 26: return setDatatype("FIX");
    case 27: return setDatatype("SIN");
    case 30: return tool(0);
    case 31: return tool(1);
    case 32: return tool(99);
    case 41: return command("SetOptGeoTarMod", "NIL", 1, 0, "");
    case 42: return command("SetOptGeoTarMod", "NIL", 2, 0, "");
    case 43: return command("SetOptGeoTarMod", "NIL", 3, 0, "");
    case 47: return handler("mnuBildverwaltung_Click", mnuBildverwaltung_Click, 41);
    case 48: return handler("mnuBildverwaltung_Click", mnuBildverwaltung_Click, 43);
    case 51: return handler("mnuExtras_Click", mnuExtras_Click, 10);
    case 91: return handler("mnuSchwarzWeissPegel_Click", mnuSchwarzWeissPegel_Click, 1);
    case 92: return handler("mnuSchwarzWeissPegel_Click", mnuSchwarzWeissPegel_Click, 2);
    case 93: return handler("mnuSchwarzWeissPegel_Click", mnuSchwarzWeissPegel_Click, 3);
    case 94: return handler("mnuSchwarzWeissPegel_Click", mnuSchwarzWeissPegel_Click, 4);
    case 96: return plain("mnuPasspunktdialog_Click", mnuPasspunktdialog_Click);
    case 98: return handler("mnuVektorplot_Click", mnuVektorplot_Click, 10);
    default: return {};  // 21 and every other Index
  }
}

void HF::buildToolbar(QWidget* client) {
  // Placed in whole pixels, so that neighbours neither overlap nor part.
  const int size = forms::tw(kButtonTwips), gap = forms::tw(kGapTwips);
  int left = 0;
  for (const HFToolbarButton& b : kButtons) {
    if (b.gapBefore) left += gap;
    auto* t = forms::makeControl<QToolButton>(client, "TSchaltflächenleiste", b.index);
    t->setGeometry(left, 0, size, size);
    t->setIconSize(QSize(16, 16));
    t->setIcon(toolbarPicture(b, ToolbarShown));
    t->setToolTip(QString::fromUtf8(b.tip));
    // The toolbar buttons never take keyboard focus.
    t->setFocusPolicy(Qt::NoFocus);
    TSchaltflächenleiste[static_cast<size_t>(b.index)] = t;
    const int index = b.index;
    // The Index is captured by value, so each button's click reports its own Index.
    connect(t, &QToolButton::clicked, this, [this, index] { TSchaltflächenleiste_Click(index); });
    left += size;
  }
}

// Index must lie in 0..98, because it is used for indexing without a check. A slot is recorded and
// drawn only for an Index that has both a created button and a table entry.
void HF::setToolbarSlot(int Index, ToolbarSlot slot) {
  QToolButton* t = TSchaltflächenleiste[static_cast<size_t>(Index)];
  const HFToolbarButton* b = buttonOf(Index);
  if (!t || !b) return;
  toolbarSlot_[static_cast<size_t>(Index)] = slot;
  t->setIcon(toolbarPicture(*b, slot));
  t->update();
}

void HF::ShowToolButtons() {
  // Tool 0 presses button 30 and tool 1 presses button 31. Any other tool, such as 99, shows both
  // buttons as free.
  setToolbarSlot(30, PLTToolIndex == 0 ? ToolbarPressed : ToolbarFree);
  setToolbarSlot(31, PLTToolIndex == 1 ? ToolbarPressed : ToolbarFree);
}

void HF::TSchaltflächenleiste_Click(int Index) {
  // The density range of the accumulator's header is computed on every click, even for buttons
  // that do not use it.
  const HFToolbarAction a = HFToolbarActionOf(Index, HFDensityRange(RMHeader[0]));
  switch (a.kind) {
    case HFToolbarAction::Nothing: return;
    case HFToolbarAction::Handler: a.handler(a.index); return;
    case HFToolbarAction::Plain: a.plain(); return;
    case HFToolbarAction::AskedCommand:
      // Only a yes answer falls through to the command; No and Cancel return.
      if (platform::MsgBox(a.question, platform::kMbYesNoCancel + platform::kMbDefaultButton1, "Sicherheitsabfrage") !=
          platform::kIdYes)
        return;
      [[fallthrough]];
    case HFToolbarAction::Command: {
      // Squeeze is handed local copies of the dispatcher fields, so the constant action is never
      // touched.
      std::string name = a.name, type = a.type, s1 = a.s1, s2 = a.s2;
      int32_t i1 = a.i1, i2 = a.i2, i3 = a.i3, i4 = a.i4;
      double r1 = a.r1, r2 = a.r2;
      Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
      return;
    }
    case HFToolbarAction::Tool:
      PLTToolIndex = a.tool;
      ShowToolButtons();
      // The status text is set without a refresh, so it appears at the next repaint.
      Text2().setText(PLTToolName[static_cast<size_t>(a.tool)] + " ausgewählt");
      return;
    case HFToolbarAction::NotAvailable:
      Text2().setText(std::string("Menüpunkt noch nicht verfügbar: ") + a.handlerName + ".");
      Text2().refresh();
      return;
  }
}
