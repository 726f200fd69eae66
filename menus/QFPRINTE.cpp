/*
 * Sets up the printer window with one label, Picture1, that covers the whole 4800 by 3600 twip
 * client area at no margin. PrintForm prints what the window draws: it grabs the rendering as
 * RGB32, copies it pixel by pixel into a platform RGB image and hands that image to the platform
 * printer.
 */
#include "menus/QFPRINTE.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "platform/printer.h"
#include "platform/rgbimage.h"

using forms::tw;
using forms::twRect;

QFPRINTE::QFPRINTE() {
  setWindowTitle(QStringLiteral("Quorel - Druckerfenster"));
  setObjectName(QStringLiteral("QFPRINTE"));
  resize(tw(4800), tw(3600));
  // The picture box fills the client area, so that the print shows the
  // picture and nothing of the window around it.
  Picture1 = forms::makeControl<QLabel>(this, "Picture1");
  Picture1->setGeometry(twRect(0, 0, 4800, 3600));
  Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Picture1->setContentsMargins(0, 0, 0, 0);
}

bool QFPRINTE::PrintForm() {
  const QImage shot = grab().toImage().convertToFormat(QImage::Format_RGB32);
  platform::RgbImage image;
  image.width = shot.width();
  image.height = shot.height();
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(shot.constScanLine(y));
    // The top byte is forced to 0xFF so that every pixel is opaque, whatever the grab left there.
    for (int x = 0; x < image.width; ++x) image.at(x, y) = row[x] | 0xFF000000u;
  }
  return platform::printImage(image, "Quorel - Druckerfenster");
}
