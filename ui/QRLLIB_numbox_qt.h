// The number-box normaliser on a Qt text box.
#pragma once
#include <string>

class QLineEdit;

// A non-empty text becomes the remembered text of the number boxes (a box's
// focus handler passes its current value this way). An empty text normalises
// the box in place (its change handler calls it so): decimal sign, sign
// handling, a number still being typed left as it is, back to the remembered
// text when it is no number, "0" when empty.
// The box's own writes re-enter its change handler, which then returns at once.
void QRLNumberBoxNormalize(QLineEdit* box, const std::string& text);
