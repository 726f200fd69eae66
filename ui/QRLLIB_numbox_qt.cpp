/*
 * Applies the core number-box normaliser to a Qt line edit, or stores a non-empty text as the
 * remembered value.
 */
#include "ui/QRLLIB_numbox_qt.h"

#include <QLineEdit>

#include "core/QRLLIB.h"
#include "platform/locale.h"

void QRLNumberBoxNormalize(QLineEdit* box, const std::string& text) {
  if (!text.empty()) {
    QRLNumberBoxRemembered = text;
    return;
  }
  if (!box || QRLNumberBoxBusy) return;
  // Set before setText so the change event it raises returns at once; ClearBusy resets it on every
  // exit.
  QRLNumberBoxBusy = -1;
  struct ClearBusy {
    ~ClearBusy() { QRLNumberBoxBusy = 0; }
  } clearBusy;

  const QRLNumberBoxResult r = QRLNumberBoxNormalize(box->text().toStdString(), box->cursorPosition(),
                                                     QRLNumberBoxRemembered, platform::decimalSeparator());
  QRLNumberBoxRemembered = r.remembered;
  const QString t = QString::fromStdString(r.text);
  if (box->text() != t) box->setText(t);  // raises the change event again: returns at once (busy)
  box->deselect();
  box->setCursorPosition(r.cursor);
}
