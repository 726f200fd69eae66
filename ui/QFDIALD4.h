// QFDIALD4: the generic modal dialog for up to four real numbers, opened only
// by QRLDialogDouble4 through the parameter-dialog service.
#pragma once
#include "platform/qt/FORMS.h"
#include "ui/QFDIAL4.h"

class QFDIALD4 : public QFDIALNumberForm {
 public:
  QFDIALD4();

 protected:
  void forgetForm() override;
};

// The public members (they outlive the window) and the window's holder.
inline QFDIALMembers QFDIALD4Members;
inline forms::FormHolder<QFDIALD4> QFDIALD4Form;

// The service behind QRLDialogDouble4: as QFDIALI4Run, but the explanation
// text is set only when it is not empty.
void QFDIALD4Run(HFParamDialog& call);
