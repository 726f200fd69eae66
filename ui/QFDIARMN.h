// QFDIARMN: the register panel "Quorel - Die Registerschalttafel", a modeless
// window that lays the 32 image stores out as buttons, shows the selected
// store's occupancy, file, array bounds, memory and header listing, and loads
// the accumulator into a store, moves a store back, frees one store or every
// store but the accumulator.
//
// The Extras menu's "&Registerschalttafel" reaches QFDIARMNShow through the
// menu body HFMenuBody::QFDIARMN; the main window's shut-down calls
// QFDIARMNUnload.
#pragma once
#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"
#include "platform/qt/FORMS.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The store selected in the panel (0..31): the target of its operations.
inline int32_t RMPanelSelected = 0;

// The panel's public flags; they outlive the window (Platzflag is kept while
// the panel is closed).
struct QFDIARMNPublic {
  bool Showflag = false;   // a selection also displays the store in the main window
  bool Platzflag = false;  // the next selection of an occupied store keeps the status line
  bool Firstflag = false;  // the first focus on a store button after loading selects nothing
};
inline QFDIARMNPublic QFDIARMNVars;

// Bounds of a pixel array (x, y, band at [0..2]) and its gross size in MByte,
// computed in single precision.
struct QFDIARMNDimensions {
  std::array<int64_t, 3> lb{}, ub{};
  float mbyte = 0;
};
QFDIARMNDimensions QFDIARMNRegisterDimensions(const ImageMatrix& m);
QFDIARMNDimensions QFDIARMNRegisterDimensions(const std::array<int64_t, 3>& lb, const std::array<int64_t, 3>& ub);
// "(lb1, ub1) (lb2, ub2) (lb3, ub3)".
std::string QFDIARMNDimensionsText(const QFDIARMNDimensions& d);
// The header listing: 35 entries in 41 lines, each ending in CR LF.
std::string QFDIARMNHeaderListing(const FIXHeader& h);

class QFDIARMN : public QDialog {
 public:
  static constexpr int vbFormControlMenu = 0;
  static constexpr int vbFormCode = 1;

  QFDIARMN();
  ~QFDIARMN() override;

  // ---- controls ----
  std::array<QPushButton*, 32> RMSelect{};
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
         *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
  QLineEdit *Text1 = nullptr, *Statustext = nullptr, *Dateitext = nullptr, *TDimensionen = nullptr,
            *TMByte = nullptr;
  QPushButton *Laden = nullptr, *Zurückspeichern = nullptr, *Freigeben = nullptr, *PlatzSchaffen = nullptr,
              *Beenden = nullptr;
  QPlainTextEdit* Kopftext = nullptr;

  // What store button i shows: its back colour and whether the occupied picture.
  QColor RMSelectBackColor(int i) const { return backColor_[static_cast<size_t>(i)]; }
  bool RMSelectShowsOccupied(int i) const { return showsOccupied_[static_cast<size_t>(i)]; }

  // ---- handlers ----
  void Form_Load();
  void Form_Activate();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void RMSelect_Click(int Index);
  // Writes the bounds and gross size of a store's pixel array into their boxes.
  void ShowDimensions(const QFDIARMNDimensions& d);
  void RMSelect_GotFocus(int Index);
  void Statustext_GotFocus();
  void Text1_GotFocus();
  void Laden_Click();
  void Zurückspeichern_Click();
  void Freigeben_Click();
  void PlatzSchaffen_Click();
  void Beenden_Click();

  void unloadForm();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void build();
  void setButton(int i, const QColor& back, bool occupied);

  std::array<QPixmap, 32> occupiedPicture_, freePicture_;
  std::array<QColor, 32> backColor_{};
  std::array<bool, 32> showsOccupied_{};
  bool unloading_ = false;
};

inline forms::FormHolder<QFDIARMN> QFDIARMNForm;

// Opens the panel modeless, or activates it when it is open.
void QFDIARMNShow();
// The shut-down's unloading (nothing when the panel is not loaded).
void QFDIARMNUnload();
