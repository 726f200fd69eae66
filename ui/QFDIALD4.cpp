/*
 * Real-number variant of the four-row form: it binds the shared code to QFDIALD4Members and
 * QFDIALD4Form, then fills, shows modally and reads back.
 */
#include "ui/QFDIALD4.h"

#include "core/HFSERVICES.h"

QFDIALD4::QFDIALD4() : QFDIALNumberForm(QFDIALD4Members, /*real=*/true) {}

void QFDIALD4::forgetForm() { QFDIALD4Form.forget(this); }

void QFDIALD4Run(HFParamDialog& call) {
  QFDIALFill(QFDIALD4Form.get(), QFDIALD4Members, call, /*textAlways=*/false);
  QFDIALShowModal(QFDIALD4Form.get());
  QFDIALReadBack(QFDIALD4Members, call);
}
