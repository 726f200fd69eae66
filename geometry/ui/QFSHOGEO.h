// QFSHOGEO: the control-point window "Aktuelle Passpunktpaare". It lists the
// control points and base points of the set, shows the mode (active dialog
// with marks and picking, or passive display) and runs the set's commands
// from its menu. A tool window owned by the main window, so it stays in front.
#pragma once
#include <QDialog>
#include <cstdint>
#include <map>
#include <string>

#include "platform/qt/FORMS.h"

class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;

class QFSHOGEO : public QDialog {
 public:
  QFSHOGEO();
  ~QFSHOGEO() override;

  // ---- controls ----
  QMenuBar* MenuBar = nullptr;
  QMenu* mnuIdle11 = nullptr;
  std::map<int, QAction*> mnuPasspunkte3;  // by command code
  QAction *mnuHilfe = nullptr, *mnuBeenden = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *PunktIndex = nullptr, *Aktiv = nullptr, *Touched = nullptr;
  QPlainTextEdit *Passpunkte = nullptr, *Basispunkte = nullptr;

  // ---- public methods ----
  void GeoPasspointDialogInit();
  void GeoPassPointDialogClose();
  void GeoPassPointShowInit();
  void GeoPassPointShowClose();
  void mnuPasspunkte3_Click(int16_t Index);
  void GeoPasspointMenüDo(int16_t& Index);

  // ---- handlers ----
  void Form_Load();
  void Form_Activate();
  void Form_Resize();
  void Form_Unload();
  void Passpunkte_Click();
  void Basispunkte_Click();
  void mnuHilfe_Click();
  void mnuBeenden_Click();

  // Rebuilds the lists, the labels and the enabled menu items.
  void GeoPasspointRefresh();

  std::string HelpTitle, HelpText;

  // One list line: x and y with "####0000.0000", two blanks between.
  static std::string ListLine(double x, double y);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void reject() override;

 private:
  void build();
  void unloadForm();
  bool closing_ = false;  // the close steps ran (or are running)
};

inline forms::FormHolder<QFSHOGEO> QFSHOGEOForm;

// Connects the set's window hooks and the main window's popup body
// mnuPasspunkte2 to this window. Called once by the main window.
void QFSHOGEOInstall();
// The main window's unloading of this window (nothing when it is not loaded).
void QFSHOGEOUnload();
