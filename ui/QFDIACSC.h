// QFDIACSC: "Fixbildkennsatz: Kommentare", the header dialog for the three
// comment fields of the accumulator: title ComTitl (64 characters), note
// ComNote (64) and description ComDesc (128). Each accepted edit goes into
// the header at once and marks it changed; "Übernehmen" offers to write the
// header into the file when a field differs from the opening.
//
// Lengths and caret positions count on the CR LF form of a text (a line break
// of the description counts 2). The fields hold one byte per character on
// disk (Windows-1252): an input with a character that has no such byte is
// refused like one that makes the text too long.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class QFDIACSC : public QDialog {
 public:
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  QFDIACSC();

  // ---- controls ----
  QLineEdit* Titel = nullptr;
  QLineEdit* Quelle = nullptr;
  QPlainTextEdit* Beschreibung = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* CTitel = nullptr;
  QLineEdit* CQuelle = nullptr;
  QLineEdit* CBeschreibung = nullptr;
  QPushButton* Hilfe = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Rücksetzen = nullptr;
  QPushButton* Übernehmen = nullptr;

  // ---- window variables ----
  std::string OldTitle, OldNote, OldDescription;
  std::string AcceptedTitle, AcceptedNote, AcceptedDescription;
  int16_t OldHeaderChanged = 0;
  int32_t CaretPos = 0;

  // ---- handlers ----
  void Form_Load();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Titel_Change();
  void Quelle_Change();
  void Beschreibung_Change();
  void Übernehmen_Click();
  void Abbrechen_Click();
  void Rücksetzen_Click();
  void Hilfe_Click();

  // A box's text in the CR LF form, and its caret position counted on it.
  std::string BoxText(int box) const;  // 1 Titel, 2 Quelle, 3 Beschreibung
  int32_t BoxCaret(int box) const;

  void unloadForm();
  bool isUnloading() const { return unloading_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;

 private:
  void build();
  void change(int box);
  // Program write of a box (loading, Rücksetzen, a refused input): no edit.
  void setBox(int box, const std::string& crlfText);
  void setCaret(int box, int32_t crlfPos);
  void showCounter(int box);
  void fill();
  void restore();
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIACSC> QFDIACSCForm;

// The image-management menu's "&Kommentarparameter": loads the window fresh
// and shows it modally.
void QFDIACSCShow();
void QFDIACSCUnload();
