// The Qt implementation of the platform backend. The program installs it once
// after creating its QApplication:
//   QApplication app(argc, argv);
//   platform::qt::QtPlatform qtPlatform;   // installs itself, uninstalls on exit
#pragma once
#include <QElapsedTimer>
#include <QString>

#include "platform/backend.h"

class QMessageBox;
class QFileDialog;

namespace platform::qt {

class QtPlatform : public Backend {
 public:
  // Installs itself as the backend, takes the decimal separator from the
  // system locale and puts LC_NUMERIC back to "C" (QApplication sets the C
  // library's locale from the environment, which would put commas into the
  // program's own file formats).
  QtPlatform();
  ~QtPlatform() override;

  // Length of one tick in milliseconds (100); tests shorten it.
  void setTickInterval(int ms);

  int messageBox(const MsgBoxRequest& request) override;
  // A dialog with the prompt in a scroll area (object name "Prompt"), the
  // entry "Eingabe" holding the preset all selected, and the buttons "OK"
  // and "Abbrechen". OK and Enter return the entry; Abbrechen, Esc and the
  // close box return "".
  std::string inputBox(const InputBoxRequest& request) override;
  FileDialogResult fileDialog(const FileDialogRequest& request) override;
  std::optional<uint32_t> chooseColor(uint32_t initial, const std::string& title) override;
  void doEvents() override;
  int64_t ticks() override;
  void setClipboardText(const std::string& utf8) override;
  std::string clipboardText() override;
  void setClipboardImage(const RgbImage& image) override;
  RgbImage clipboardImage() override;
  bool printText(const std::string& text, const PrintTextOptions& options,
                 const std::string& pdfPath) override;
  bool printImage(const RgbImage& image, const std::string& documentName,
                  const std::string& pdfPath) override;

 private:
  Backend* previous_ = nullptr;
  QElapsedTimer clock_;
  int tickMs_ = 100;
};

// "Fixbilder|*.fix|Alle Dateien|*.*|" -> "Fixbilder (*.fix);;Alle Dateien (*)".
QString qtNameFilters(const std::string& filter);

}  // namespace platform::qt
