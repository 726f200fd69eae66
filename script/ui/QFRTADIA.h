// QFRTADIA: the processor dialog of the RT instructions pause, output and
// input. It shows the program's message, shows a symbol's value or asks for a
// new one, and offers to abort. Halt and abort requests go back as signals.
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class QFRTADIA : public QDialog {
 public:
  QFRTADIA();

  void Form_Load() {}  // the design texts stand until RTADialog prepares the dialog
  void Symbolwert_Change();
  void Übernehmen_Click();
  void Abbrechen_Click();
  void Info_Click();

  // Prepares the loaded dialog for one call (step one of RTADialog).
  void Prepare(int32_t ip, const std::string& name, const std::string& instruction, const std::string& message,
               const std::string& symbolName, double value);
  double Value() const { return value_; }

  QLabel* Mitteilung = nullptr;
  QLabel* Symboltext = nullptr;
  QPlainTextEdit* Symbolwert = nullptr;
  QPushButton* Abbrechen = nullptr;
  QPushButton* Info = nullptr;
  QPushButton* Übernehmen = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  int32_t ip_ = 0;
  std::string name_, instruction_, symbolName_, info_;
  double value_ = 0;
};

inline forms::FormHolder<QFRTADIA> QFRTADIAForm;

// The processor dialog's one public method: shows it modal for the current
// line ip of the program `name`; for "input" DSymbolwert receives the value
// typed. FIXErrCode is 0 on return.
void RTADialog(int32_t& ip, std::string& name, std::string& instruction, std::string& Mitteilung,
               std::string& DSymbolname, double& DSymbolwert);
