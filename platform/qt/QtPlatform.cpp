// The platform backend on Qt 6 Widgets.
#include "platform/qt/QtPlatform.h"

#include <clocale>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/printer.h"

namespace platform::qt {
namespace {

// Passes the byte count explicitly, so the whole string converts, including any embedded NUL
// bytes.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

// The program writes "\r\n"; Qt's boxes break at "\n".
QString plainLines(const std::string& s) {
  QString t = qs(s);
  // Pairs are replaced before lone "\r", or each pair would become two line breaks. Both "a\r\nb"
  // and "a\rb" become "a\nb".
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar('\r'), QChar('\n'));
  return t;
}

// This is null when no window of the application is active, and the dialogs then open without a
// parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// A message whose lines would make the box taller than the screen's
// available area scrolls inside the box, so that its buttons stay on the
// screen; shorter messages show as Qt lays them out.
void scrollLongMessage(QMessageBox& box) {
  // Looks up the label by the object name Qt gives its message box text. If the label, the grid
  // layout or a screen is missing, the box stays as Qt lays it out.
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  if (!label || !grid || !screen) return;
  const QRect room = screen->availableGeometry();
  // The frame, the icon row's margins and the button row.
  const int rest = 160;
  const QSize text = label->sizeHint();
  // Example: with 1000 pixels of available height, a label up to 840 pixels high stays as it is. A
  // taller label moves into a scroll area at least 840 pixels high.
  if (text.height() <= room.height() - rest) return;
  const int index = grid->indexOf(label);
  if (index < 0) return;
  int row = 0, column = 0, rows = 0, columns = 0;
  // The label's cell and spans are read before it is removed, so the scroll area takes exactly its
  // place in the grid.
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  grid->removeWidget(label);
  auto* area = new QScrollArea(&box);
  area->setObjectName(QStringLiteral("MessageArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(label);
  const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  // The width leaves room for a vertical scroll bar beside the text but never exceeds two thirds
  // of the screen's width.
  area->setMinimumSize(std::min(text.width() + bar, room.width() * 2 / 3), room.height() - rest);
  grid->addWidget(area, row, column, rows, columns);
}

// The non-native file dialog, which can carry the read-only box and refuses
// names whose folder or file must exist but does not.
class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, int32_t flags, bool save)
      : QFileDialog(parent), flags_(flags), save_(save) {}

  void accept() override {
    // Checks each selected name. The first failure shows a warning and returns without accepting,
    // so the dialog stays open.
    for (const QString& f : selectedFiles()) {
      const QFileInfo fi(f);
      if (fi.isDir()) break;  // QFileDialog enters the folder
      if ((flags_ & OFN_PATHMUSTEXIST) && !fi.absoluteDir().exists()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Der Pfad wurde nicht gefunden:\n") + fi.absolutePath());
        return;
      }
      // Save dialogs skip this check, since saving may name a file that does not exist yet.
      if (!save_ && (flags_ & OFN_FILEMUSTEXIST) && !fi.exists()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Die Datei wurde nicht gefunden:\n") + fi.absoluteFilePath());
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  int32_t flags_;
  bool save_;
};

// Expects pixels to hold width*height values, row by row. Each value gets an opaque top byte, as
// Format_RGB32 expects 0xFF there.
QImage toQImage(const RgbImage& image) {
  QImage q(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
    const uint32_t* src = image.pixels.data() + size_t(y) * size_t(image.width);
    for (int x = 0; x < image.width; ++x) row[x] = 0xFF000000u | src[x];
  }
  return q;
}

RgbImage fromQImage(const QImage& in) {
  RgbImage out;
  // A null image, such as a clipboard holding no image, yields a default-constructed RgbImage.
  if (in.isNull()) return out;
  // Converting first makes every scan line a run of 32-bit words, whatever the source format; the
  // words are then copied as they are, top byte included.
  const QImage q = in.convertToFormat(QImage::Format_RGB32);
  out.width = q.width();
  out.height = q.height();
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(q.constScanLine(y));
    for (int x = 0; x < out.width; ++x) out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = row[x];
  }
  return out;
}

// Sets the printer up for a job; false when there is nowhere to print.
bool preparePrinter(QPrinter& printer, const std::string& documentName, const std::string& pdfPath) {
  printer.setDocName(qs(documentName));
  if (!pdfPath.empty()) {
    // A PDF path always succeeds at this point; problems with the file only show once painting
    // begins.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(qs(pdfPath));
    return true;
  }
  // Without a PDF path the job goes to the printer QPrinter selected, and isValid is false when
  // there is none.
  return printer.isValid();
}

}  // namespace

// Reads description|patterns pairs and splits patterns at ';', turning "*.*" into "*". Example:
// "Texte|*.txt;*.log" gives "Texte (*.txt *.log)". A pair with only a description gets "*", a
// wholly empty pair is skipped, and an unpaired last part (as after a trailing '|') is ignored.
QString qtNameFilters(const std::string& filter) {
  const QStringList parts = qs(filter).split(QChar('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString desc = parts[i].trimmed();
    QStringList patterns;
    for (QString p : parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
      if (!p.isEmpty()) patterns << p;
    }
    if (desc.isEmpty() && patterns.isEmpty()) continue;
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    out << desc + QStringLiteral(" (") + patterns.join(QChar(' ')) + QChar(')');
  }
  return out.join(QStringLiteral(";;"));
}

QtPlatform::QtPlatform() {
  // Starting the clock here makes ticks() count from construction.
  clock_.start();
  // The backend this one replaces is kept so the destructor can put it back.
  previous_ = setBackend(this);
  setDecimalSeparator(QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.');
  std::setlocale(LC_NUMERIC, "C");
}

QtPlatform::~QtPlatform() {
  // Restores the earlier backend only while this one is still installed, so a backend installed
  // later stays in place.
  if (installedBackend() == this) setBackend(previous_);
}

// Clamped to at least 1 ms, so ticks() never divides by zero.
void QtPlatform::setTickInterval(int ms) { tickMs_ = ms < 1 ? 1 : ms; }

int QtPlatform::messageBox(const MsgBoxRequest& r) {
  QMessageBox box(dialogParent());
  box.setWindowTitle(qs(r.title.empty() ? std::string("Quorel") : r.title));
  box.setTextFormat(Qt::PlainText);
  // Plain text keeps "<" and "&" in prompts from being read as markup.
  box.setText(plainLines(r.prompt));
  // Icon and button set come from separate parts of r.flags. An icon value not listed shows no
  // icon; a button set not listed shows a single OK.
  switch (msgBoxIcon(r.flags)) {
    case kMbIconCritical: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconExclamation: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  std::vector<std::pair<QPushButton*, int>> buttons;
  auto add = [&](const char* text, QMessageBox::ButtonRole role, int id) {
    QPushButton* b = box.addButton(QString::fromUtf8(text), role);
    b->setObjectName(QString::fromUtf8(text));
    buttons.emplace_back(b, id);
  };
  switch (msgBoxButtons(r.flags)) {
    case kMbOKCancel:
      add("OK", QMessageBox::AcceptRole, kIdOK);
      add("Abbrechen", QMessageBox::RejectRole, kIdCancel);
      break;
    case kMbYesNoCancel:
      add("Ja", QMessageBox::YesRole, kIdYes);
      add("Nein", QMessageBox::NoRole, kIdNo);
      add("Abbrechen", QMessageBox::RejectRole, kIdCancel);
      break;
    case kMbYesNo:
      add("Ja", QMessageBox::YesRole, kIdYes);
      add("Nein", QMessageBox::NoRole, kIdNo);
      break;
    default:
      add("OK", QMessageBox::AcceptRole, kIdOK);
      break;
  }
  // Example: msgBoxDefault 2 with yes/no/cancel makes "Nein" the default. A value of 0 wraps to a
  // huge index and, like any value past the last button, falls back to the first button.
  const size_t def = size_t(msgBoxDefault(r.flags) - 1);
  box.setDefaultButton(buttons[def < buttons.size() ? def : 0].first);
  // The frame's close box and Esc answer like the button found here.
  const int dismiss = msgBoxDismissResult(r.flags);
  // If no button carries the dismiss id, no escape button is set.
  for (auto& [b, id] : buttons)
    if (id == dismiss) box.setEscapeButton(b);

  // Runs after the buttons are added and before exec, because it reshapes the finished layout.
  scrollLongMessage(box);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  for (auto& [b, id] : buttons)
    if (b == clicked) return id;
  // Reached when the box closed without any of these buttons being clicked.
  return dismiss;
}

std::string QtPlatform::inputBox(const InputBoxRequest& r) {
  QDialog dlg(dialogParent());
  dlg.setWindowTitle(qs(r.title.empty() ? std::string("Quorel") : r.title));
  auto* layout = new QVBoxLayout(&dlg);
  // A long prompt scrolls instead of pushing the entry off the screen.
  auto* label = new QLabel(plainLines(r.prompt));
  label->setObjectName(QStringLiteral("Prompt"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* area = new QScrollArea(&dlg);
  area->setObjectName(QStringLiteral("PromptArea"));
  area->setWidget(label);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  // The prompt area is at least 320×60 and at most 400 pixels high; longer prompts scroll within
  // it.
  area->setMinimumSize(320, 60);
  area->setMaximumHeight(400);
  layout->addWidget(area);
  auto* edit = new QLineEdit(qs(r.preset), &dlg);
  edit->setObjectName(QStringLiteral("Eingabe"));
  edit->selectAll();
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(&dlg);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OK"));
  // OK is the default button, so Enter accepts. Abbrechen is kept from becoming the default when
  // it gets focus.
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("Abbrechen"));
  cancel->setAutoDefault(false);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  layout->addWidget(buttons);
  // Focus goes to the entry rather than a button, so typing at once replaces the selected preset.
  edit->setFocus();
  // A cancelled dialog and an accepted empty entry both yield an empty string.
  if (dlg.exec() != QDialog::Accepted) return {};
  return ss(edit->text());
}

FileDialogResult QtPlatform::fileDialog(const FileDialogRequest& r) {
  FileDialogResult result;
  FileDialog dlg(dialogParent(), r.flags, r.save);
  // The non-native dialog is a Qt widget with a grid layout, into which the read-only box is added
  // below.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  dlg.setWindowTitle(qs(r.title));
  dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (r.save) {
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & OFN_OVERWRITEPROMPT));
  } else if (r.flags & OFN_ALLOWMULTISELECT) {
    dlg.setFileMode(QFileDialog::ExistingFiles);
  } else {
    // Without OFN_FILEMUSTEXIST, an open dialog accepts a name that does not exist.
    dlg.setFileMode((r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  const QString filters = qtNameFilters(r.filter);
  if (!filters.isEmpty()) dlg.setNameFilter(filters);
  if (!r.defaultExt.empty()) dlg.setDefaultSuffix(qs(r.defaultExt));
  if (!r.initDir.empty()) dlg.setDirectory(qs(r.initDir));
  // A preset made of control characters (the callers' cancel marker) shows
  // an empty name field.
  bool presetShown = !r.fileName.empty();
  // Any byte below 32 hides the preset; a name made of a single NUL leaves the field empty.
  for (unsigned char c : r.fileName)
    if (c < 32) presetShown = false;
  if (presetShown) dlg.selectFile(qs(r.fileName));

  QCheckBox* readOnly = nullptr;
  if (!(r.flags & OFN_HIDEREADONLY)) {
    readOnly = new QCheckBox(QStringLiteral("Schreibgeschützt öffnen"), &dlg);
    readOnly->setObjectName(QStringLiteral("ReadOnly"));
    readOnly->setChecked(r.flags & OFN_READONLY);
    // The box goes in a new row below the existing ones and spans every column.
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout()))
      grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
  }

  if (dlg.exec() != QDialog::Accepted) return result;
  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) return result;
  result.accepted = true;
  // One file gives its full path. Several give the first file's folder, then each file name
  // preceded by a NUL byte: "/d/a.txt" and "/d/b.txt" give "/d\0a.txt\0b.txt".
  if (files.size() == 1) {
    result.fileName = ss(files.front());
  } else {
    std::string joined = ss(QFileInfo(files.front()).absolutePath());
    for (const QString& f : files) {
      joined += '\0';
      joined += ss(QFileInfo(f).fileName());
    }
    result.fileName = std::move(joined);
  }
  // False whenever the box was hidden.
  result.readOnly = readOnly && readOnly->isChecked();
  return result;
}

std::optional<uint32_t> QtPlatform::chooseColor(uint32_t initial, const std::string& title) {
  // initial holds red in the low byte, green in the next and blue in the third, so 0x0000FF is
  // pure red. The result is packed the same way.
  QColorDialog dlg(QColor(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF)),
                   dialogParent());
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  if (!title.empty()) dlg.setWindowTitle(QString::fromStdString(title));
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  const QColor c = dlg.currentColor();
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

void QtPlatform::doEvents() {
  // Does nothing when no QCoreApplication exists.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Example: 250 ms after construction, at the default 100 ms per tick, gives 2.
int64_t QtPlatform::ticks() { return clock_.elapsed() / tickMs_; }

void QtPlatform::setClipboardText(const std::string& utf8) {
  QGuiApplication::clipboard()->setText(qs(utf8));
}
std::string QtPlatform::clipboardText() { return ss(QGuiApplication::clipboard()->text()); }
void QtPlatform::setClipboardImage(const RgbImage& image) {
  QGuiApplication::clipboard()->setImage(toQImage(image));
}
RgbImage QtPlatform::clipboardImage() { return fromQImage(QGuiApplication::clipboard()->image()); }

bool QtPlatform::printText(const std::string& text, const PrintTextOptions& options,
                           const std::string& pdfPath) {
  QPrinter printer(QPrinter::HighResolution);
  if (!preparePrinter(printer, options.documentName, pdfPath)) return false;
  QPainter p;
  if (!p.begin(&printer)) return false;
  QFont font(qs(options.fontFamily));
  // A size of zero or below prints at 10 points.
  font.setPointSizeF(options.fontSize > 0 ? options.fontSize : 10);
  p.setFont(font);
  const QFontMetrics fm = p.fontMetrics();
  const QRect page = p.viewport();
  // The origin is a fraction of the viewport: 0.1 on a page 5000 pixels wide starts lines at x
  // 500.
  const int x0 = static_cast<int>(page.width() * options.originXFraction);
  const int y0 = static_cast<int>(page.height() * options.originYFraction);
  const int pageHeight = page.height();
  // y is a baseline, so each line's top lies one ascent above it.
  int y = y0 + fm.ascent();
  const QStringList lines = plainLines(text).split(QChar('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A text that ends in a line break splits into a final empty element, which is not printed.
    if (i == lines.size() - 1 && lines[i].isEmpty()) break;  // the final line break
    // A new page starts when a line's descent would pass the bottom. The first line of a page
    // prints anyway, so a line taller than the page cannot produce endless blank pages.
    if (y + fm.descent() > pageHeight && y > y0 + fm.ascent()) {
      if (!printer.newPage()) return false;
      y = y0 + fm.ascent();
    }
    QString line = lines[i];
    // Each tab becomes eight spaces, without alignment to tab stops.
    line.replace(QChar('\t'), QStringLiteral("        "));
    p.drawText(x0, y, line);
    y += fm.lineSpacing();
  }
  return p.end();
}

bool QtPlatform::printImage(const RgbImage& image, const std::string& documentName,
                            const std::string& pdfPath) {
  QPrinter printer(QPrinter::HighResolution);
  if (!preparePrinter(printer, documentName, pdfPath)) return false;
  QPainter p;
  if (!p.begin(&printer)) return false;
  const QImage q = toQImage(image);
  const QRect page = p.viewport();
  // Scales up or down to the largest size that fits the page at the same proportions, drawn at the
  // top-left. Example: 400×300 on a 4800×6400 viewport gives 4800×3600.
  const QSize size = q.size().scaled(page.size(), Qt::KeepAspectRatio);
  p.drawImage(QRect(QPoint(0, 0), size), q);
  return p.end();
}

}  // namespace platform::qt
