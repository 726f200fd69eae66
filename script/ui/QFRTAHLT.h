// QFRTAHLT: the modal window in which a halted RT program waits, "RT-Maschine:
// Halt". The user reads the registers, views the program's tables and texts,
// changes the run mode, continues or asks for the abort. It acts on the run
// only through RTARunMode and FIXAbortSignal.
#pragma once
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/qt/FORMS.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class QFRTAHLT : public QDialog {
 public:
  QFRTAHLT();

  void Form_Load();
  void Form_Resize();
  void Hilfe_Click();
  void Fortsetzen_Click();
  void Abbruch_Click();
  void OhneHalt_Click() { setMode(0); }
  void Fehlerhalt_Click() { setMode(1); }
  void Schrittweise_Click() { setMode(2); }
  void Befehlsliste_Click();
  void Befehlsprotokoll_Click();
  void Assemblerprogramm_Click();
  void Ausgabetext_Click();
  void Code_Click();
  void Symboltabelle_Click();
  void SymboltabelleLang_Click();
  void Laufzeitprotokoll_Click();

  // Replaces the whole text of Text1 and repaints it at once.
  void ShowText(const std::string& text);

  QPushButton* Hilfe = nullptr;
  QPushButton* Fortsetzen = nullptr;
  QLineEdit* Testmodus = nullptr;
  QPushButton* OhneHalt = nullptr;
  QPushButton* Fehlerhalt = nullptr;
  QPushButton* Schrittweise = nullptr;
  QPushButton* Abbruch = nullptr;
  QPushButton* Befehlsliste = nullptr;
  QPushButton* Befehlsprotokoll = nullptr;
  QPushButton* Assemblerprogramm = nullptr;
  QPushButton* Ausgabetext = nullptr;
  QPushButton* Code = nullptr;
  QPushButton* Symboltabelle = nullptr;
  QPushButton* SymboltabelleLang = nullptr;
  QPushButton* Laufzeitprotokoll = nullptr;
  QPlainTextEdit* Text1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void setMode(int32_t mode);
};

inline forms::FormHolder<QFRTAHLT> QFRTAHLTForm;

// The program text of the debugger window's editor box, which the debugger
// window provides once it exists; unset, the view shows an empty text.
inline std::function<std::string()> QFRTAHLTProgramText;

// Shows a freshly loaded halt window modal with `text` in Text1; a non-empty
// caption replaces the design caption. Returns when the window has closed.
void QFRTAHLTShow(const std::string& caption, const std::string& text);
