// QFDIALI4: the generic modal dialog for up to four whole numbers, opened only
// by QRLDialogLong4 through the parameter-dialog service.
#pragma once
#include "platform/qt/FORMS.h"
#include "ui/QFDIAL4.h"

class QFDIALI4 : public QFDIALNumberForm {
 public:
  QFDIALI4();

  void UpDown1_UpClick() { UpDown_UpClick(1); }
  void UpDown2_UpClick() { UpDown_UpClick(2); }
  void UpDown3_UpClick() { UpDown_UpClick(3); }
  void UpDown4_UpClick() { UpDown_UpClick(4); }
  void UpDown1_DownClick() { UpDown_DownClick(1); }
  void UpDown2_DownClick() { UpDown_DownClick(2); }
  void UpDown3_DownClick() { UpDown_DownClick(3); }
  void UpDown4_DownClick() { UpDown_DownClick(4); }

 protected:
  void forgetForm() override;
};

// The public members (they outlive the window) and the window's holder.
inline QFDIALMembers QFDIALI4Members;
inline forms::FormHolder<QFDIALI4> QFDIALI4Form;

// The service behind QRLDialogLong4: loads the window, sets caption, text
// (also when empty), labels, limits and values, shows it modally and hands
// back DIAval1..4 (whole numbers as doubles) and DIAabortflag.
void QFDIALI4Run(HFParamDialog& call);
