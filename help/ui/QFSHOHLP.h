// QFSHOHLP: the help window. It shows the page of the help viewer state
// (help/QPSUBHLP.h): the text, the page number and, in the caption, chapter
// and page name. Five buttons page by page and by chapter, a contents list and
// a glossary open pages by name. Modal; built afresh for every showing; only
// the close box closes it.
#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "platform/qt/FORMS.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class QFSHOHLP : public QDialog {
 public:
  QFSHOHLP();
  ~QFSHOHLP() override;

  // ---- controls ----
  QLabel* Seitennummer = nullptr;
  QPushButton* Seite1 = nullptr;
  QPushButton* VorhergehendesKapitel = nullptr;
  QPushButton* VorhergehendeSeite = nullptr;
  QPushButton* NächsteSeite = nullptr;
  QPushButton* NächstesKapitel = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* GlossarBox = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* IndexBox = nullptr;
  QPlainTextEdit* Text = nullptr;

  // ---- public methods ----
  void Form_Show();

  // ---- handlers ----
  void Form_Load();
  void Form_Resize();
  void Seite1_Click();
  void VorhergehendesKapitel_Click();
  void VorhergehendeSeite_Click();
  void NächsteSeite_Click();
  void NächstesKapitel_Click();
  void IndexBox_Click();
  void GlossarBox_Click();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void reject() override;

 private:
  friend void QFSHOHLPShowModal();
  std::vector<std::string> contents_, glossary_;
  bool inExec_ = false;
};

inline forms::FormHolder<QFSHOHLP> QFSHOHLPForm;

// The main window's HelpWindowShow: unloads the window if it is loaded,
// loads it afresh (Form_Load reads the viewer state), shows it modal and
// returns after it closed.
void QFSHOHLPShowModal();
// The main window's unloading of this window (nothing when it is not loaded).
void QFSHOHLPUnload();
