/*
 * Builds the help window and keeps it in step with the shared help viewer state. Each button or
 * list choice calls a SUBHelp lookup that moves that state to another page, and Form_Show then
 * copies the page's text, number and names into the controls. Form_Load fills the contents list in
 * its given order and the glossary sorted, each with a cancel entry, and then shows the current
 * page. QFSHOHLPShowModal drops any loaded window, takes a new one from the QFSHOHLPForm holder
 * and runs it modal. closeEvent either ends the modal loop or deletes the window, and tells the
 * holder to forget it in both cases.
 */
#include "QFSHOHLP.h"

#include <QCloseEvent>
#include <QCollator>
#include <QLocale>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdint>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "help/QPSUBHLP.h"

using forms::makeControl;
using forms::qs;
using forms::ss;
using forms::tw;
using forms::twRect;

namespace {

// Both lists hold this entry. Choosing it returns early in IndexBox_Click and GlossarBox_Click, so
// no page changes.
constexpr const char* kCancelEntry = "{Abbrechen}";

QFont sansSerif() {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSizeF(8.25);
  return f;
}

// The order of a sorted list: German collation without regard to case, so
// umlauts sort with their base letters and signs before letters. An entry
// goes after the entries equal to it.
void addSorted(QComboBox* box, const QString& entry) {
  static const QCollator collator = [] {
    QCollator c(QLocale(QLocale::German, QLocale::Germany));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  int at = 0;
  while (at < box->count() && collator.compare(entry, box->itemText(at)) >= 0) ++at;
  box->insertItem(at, entry);
}

}  // namespace

QFSHOHLP::QFSHOHLP() {
  setObjectName(QStringLiteral("QFSHOHLP"));
  setWindowTitle(QStringLiteral("Quorel: Hilfe"));
  setSizeGripEnabled(true);
  resize(tw(11415), tw(8475));

  const auto label = [this](QLabel*& l, const char* name, const QRect& r, const char* text) {
    l = makeControl<QLabel>(this, name);
    l->setGeometry(r);
    l->setFont(sansSerif());
    l->setText(QString::fromUtf8(text));
  };
  // Plain symbols stand for the symbol-font glyphs of the design.
  const auto button = [this](QPushButton*& b, const char* name, double left, const char* symbol, const char* tip) {
    b = makeControl<QPushButton>(this, name);
    b->setGeometry(twRect(left, 60, 312, 312));
    b->setText(QString::fromUtf8(symbol));
    b->setToolTip(QString::fromUtf8(tip));
    b->setAutoDefault(false);
  };
  label(Seitennummer, "Seitennummer", twRect(120, 120, 552, 192), "");
  button(Seite1, "Seite1", 780, "⏮", "Die erste Seite des ersten Kapitels aufschlagen");
  button(VorhergehendesKapitel, "VorhergehendesKapitel", 1140, "◀◀", "Ein Kapitel zurückblättern");
  button(VorhergehendeSeite, "VorhergehendeSeite", 1500, "◀", "Eine Seite zurückblättern");
  button(NächsteSeite, "NächsteSeite", 1860, "▶", "Eine Seite weiterblättern");
  button(NächstesKapitel, "NächstesKapitel", 2220, "▶▶", "Ein Kapitel weiterblättern");
  label(Label2, "Label2", twRect(2700, 120, 735, 195), "Glossar:");
  GlossarBox = makeControl<QComboBox>(this, "GlossarBox");
  GlossarBox->setGeometry(twRect(3540, 60, 3195, 315));
  GlossarBox->setToolTip(QStringLiteral("Glossar"));
  label(Label1, "Label1", twRect(6900, 120, 615, 195), "Inhalt:");
  IndexBox = makeControl<QComboBox>(this, "IndexBox");
  IndexBox->setGeometry(twRect(7620, 60, 3675, 315));
  IndexBox->setToolTip(QStringLiteral("Inhaltsverzeichnis"));
  for (QComboBox* box : {GlossarBox, IndexBox}) {
    box->setEditable(false);
    box->setFont(sansSerif());
    box->setMaxVisibleItems(24);
  }
  Text = makeControl<QPlainTextEdit>(this, "Text");
  Text->setGeometry(twRect(120, 420, 11175, 7935));
  Text->setReadOnly(true);
  Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text->setToolTip(QStringLiteral("Aktuelle Textseite"));
  QPalette pal = Text->palette();
  pal.setColor(QPalette::Base, QColor(255, 255, 224));
  Text->setPalette(pal);

  connect(Seite1, &QPushButton::clicked, this, [this] { Seite1_Click(); });
  connect(VorhergehendesKapitel, &QPushButton::clicked, this, [this] { VorhergehendesKapitel_Click(); });
  connect(VorhergehendeSeite, &QPushButton::clicked, this, [this] { VorhergehendeSeite_Click(); });
  connect(NächsteSeite, &QPushButton::clicked, this, [this] { NächsteSeite_Click(); });
  connect(NächstesKapitel, &QPushButton::clicked, this, [this] { NächstesKapitel_Click(); });
  connect(IndexBox, &QComboBox::activated, this, [this](int) { IndexBox_Click(); });
  connect(GlossarBox, &QComboBox::activated, this, [this](int) { GlossarBox_Click(); });
}

QFSHOHLP::~QFSHOHLP() { QFSHOHLPForm.forget(this); }

void QFSHOHLP::Form_Load() {
  SUBHelpListContents(contents_);
  IndexBox->clear();
  // Entry 0 of the list is skipped. The rest keep the order SUBHelpListContents gave them.
  for (size_t i = 1; i < contents_.size(); ++i) IndexBox->addItem(qs(contents_[i]));
  IndexBox->addItem(QString::fromUtf8(kCancelEntry));
  // With no current item, activating any real entry counts as a choice, and the click handlers
  // also ignore index -1.
  IndexBox->setCurrentIndex(-1);

  SUBHelpListGlossary(glossary_);
  GlossarBox->clear();
  for (size_t i = 1; i < glossary_.size(); ++i) addSorted(GlossarBox, qs(glossary_[i]));
  addSorted(GlossarBox, QString::fromUtf8(kCancelEntry));
  GlossarBox->setCurrentIndex(-1);

  // Both lists are ready before the first page is drawn from the current viewer state.
  Form_Show();
}

void QFSHOHLP::Form_Show() {
  QFont font(qs(GLBFontVariableSpaced), 10);
  if (HLPMonospaced) {
    font = QFont(qs(GLBFontMonoSpaced), 8);
    font.setStyleHint(QFont::Monospace);
  }
  Text->setFont(font);
  // This clears the shared HLPPageName itself, not only the caption. Example: chapter "Menüs" with
  // page "Menüs" gives the caption "Menüs", while page "Datei" gives "Menüs - Datei".
  if (HLPPageName == HLPChapterName) HLPPageName.clear();
  Text->setPlainText(qs(HLPPageText));
  Seitennummer->setText(QString::number(HLPPageNumb));
  setWindowTitle(qs(HLPPageName.empty() ? HLPChapterName : HLPChapterName + " - " + HLPPageName));
  // During Form_Load the window is not yet shown, so focus is set only on later pages.
  if (isVisible()) NächsteSeite->setFocus();
  repaint();
}

void QFSHOHLP::Seite1_Click() {
  HFSStatus("Allererste Hilfeseite ...");
  SUBHelpFindPage(1);
  Form_Show();
}

void QFSHOHLP::VorhergehendesKapitel_Click() {
  HFSStatus("Vorhergehendes Hilfekapitel ...");
  // The number is widened to 64 bits before subtracting, so it cannot overflow. The result is held
  // at 1 or more, so on chapter 1 the same chapter opens again.
  SUBHelpFindChapter(static_cast<int32_t>(std::max<int64_t>(int64_t{HLPChapterNumb} - 1, 1)));
  Form_Show();
}

void QFSHOHLP::VorhergehendeSeite_Click() {
  HFSStatus("Vorhergehende Hilfeseite ...");
  SUBHelpFindPage(static_cast<int32_t>(std::max<int64_t>(int64_t{HLPPageNumb} - 1, 1)));
  Form_Show();
}

void QFSHOHLP::NächsteSeite_Click() {
  HFSStatus("Nächste Hilfeseite ...");
  const int64_t next = static_cast<int64_t>(HLPPageNumb) + 1;
  // The next page is capped at HLPMaxPageNumb. Example: on page 12 of 12, page 12 is requested
  // again.
  SUBHelpFindPage(static_cast<int32_t>(std::min<int64_t>(next, HLPMaxPageNumb)));
  Form_Show();
}

void QFSHOHLP::NächstesKapitel_Click() {
  HFSStatus("Nächstes Hilfekapitel ...");
  const int64_t next = static_cast<int64_t>(HLPChapterNumb) + 1;
  SUBHelpFindChapter(static_cast<int32_t>(std::min<int64_t>(next, HLPMaxChapterNumb)));
  Form_Show();
}

void QFSHOHLP::IndexBox_Click() {
  const std::string entry = ss(IndexBox->currentText());
  // A blank contents entry " " opens nothing, just like the cancel entry.
  if (IndexBox->currentIndex() < 0 || entry == kCancelEntry || entry == " ") return;
  HFSStatus("Hilfsseite »" + entry + "« aus Index ...");
  SUBHelpFindPageByName(entry);
  Form_Show();
}

void QFSHOHLP::GlossarBox_Click() {
  const std::string entry = ss(GlossarBox->currentText());
  if (GlossarBox->currentIndex() < 0 || entry == kCancelEntry) return;
  HFSStatus("Hilfsseite »" + entry + "«  aus Glossar ...");
  SUBHelpFindPageByName(entry);
  Form_Show();
}

void QFSHOHLP::Form_Resize() {
  int32_t border = 0, borderMode = 0;
  // The border width chosen by OPTPicDesTy2 is taken off both text sizes.
  QRLBorderWidth(OPTPicDesTy2, border, borderMode);
  const QRect outer = frameGeometry();
  // The frame size in pixels is counted at 15 twips per pixel.
  const double heightTw = outer.height() * 15.0;
  const double widthTw = outer.width() * 15.0;
  QRect g = Text->geometry();
  // The text height follows the window only above 1320 twips, keeping 900 twips plus the border
  // for the rest. Example: a frame 600 pixels high gives 9000 twips, and the text becomes tw(8100
  // - border) high.
  if (heightTw > 1320) g.setHeight(std::max(0, tw(heightTw - 900 - border)));
  if (widthTw > 420) g.setWidth(std::max(0, tw(widthTw - 300 - border)));
  Text->setGeometry(g);
}

void QFSHOHLP::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Form_Resize();
}

// Esc does nothing; only the close box closes the window.
void QFSHOHLP::reject() {}

void QFSHOHLP::closeEvent(QCloseEvent* e) {
  e->accept();
  QFSHOHLPForm.forget(this);
  // inExec_ is true only inside the exec of QFSHOHLPShowModal. There, done(0) ends exec and the
  // caller deletes the window. A window shown any other way hides itself and is deleted later.
  if (inExec_) {
    done(0);
  } else {
    hide();
    deleteLater();
  }
}

void QFSHOHLPShowModal() {
  // Unloading first makes the holder build a new window, which reads the viewer state again.
  QFSHOHLPUnload();
  QFSHOHLP* w = QFSHOHLPForm.get();
  w->setWindowModality(Qt::ApplicationModal);
  w->inExec_ = true;
  w->exec();
  w->inExec_ = false;
  // Closed by its close box: the holder has let go of it.
  if (!QFSHOHLPForm.isLoaded()) delete w;
}

void QFSHOHLPUnload() { QFSHOHLPForm.unload(); }
