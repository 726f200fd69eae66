/*
 * Whole-number variant of the four-row form: it binds the shared code to QFDIALI4Members and
 * QFDIALI4Form, then fills, shows modally and reads back.
 */
#include "ui/QFDIALI4.h"

#include "core/HFSERVICES.h"

QFDIALI4::QFDIALI4() : QFDIALNumberForm(QFDIALI4Members, /*real=*/false) {}

void QFDIALI4::forgetForm() { QFDIALI4Form.forget(this); }

void QFDIALI4Run(HFParamDialog& call) {
  QFDIALFill(QFDIALI4Form.get(), QFDIALI4Members, call, /*textAlways=*/true);
  QFDIALShowModal(QFDIALI4Form.get());
  QFDIALReadBack(QFDIALI4Members, call);
}
