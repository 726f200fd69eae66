// QPSUBDAT: the file commands on the image stores (new image, open a Fix image
// with a dialog or by name, save, save the header, save as, close, delete the
// file, end the program, the question before a changed accumulator is
// replaced), the four file dialogs every file choice goes through, and the
// command that edits a text file in the text window.
//
// Store numbers are 0..31; store 0 is the accumulator. Outcomes are in
// FIXErrCode: 0 done, 38 no file name, 86 a trapped run-time fault, 91
// cancelled, 99 a refused save, otherwise the Fix library's code. Refusals that
// change nothing always leave a code, so that the dispatcher does not count
// them as a save.
//
// A store's name in RMFileName that is empty or begins with "<" means that the
// store has no file connection: save, header save and delete refuse it and
// close asks nothing for it.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"
#include "platform/dialogs.h"

// The main window's one common file dialog. After SUBDatOpenDialog its Flags
// tell whether the read-only box was ticked (platform::OFN_READONLY).
inline platform::CommonDialog CommonDialog1;

// ---- file dialogs -------------------------------------------------------------
// Each appends "|Alle Dateien|*.*|" to the filter, takes the part after its last
// "." as default extension and shows the dialog. FIXErrCode: 0 with the chosen
// name, 91 (empty result) when cancelled or failed, 38 (empty result) when an
// empty name came back (all but SUBDatOpenDialog).
// An existing file; the read-only box is shown and ticked at first.
std::string SUBDatOpenDialog(const std::string& title, const std::string& filter);
// A file that need not exist; no read-only box.
std::string SUBDatOpenDialogEx(const std::string& title, const std::string& filter);
// A target file; overwriting is confirmed by the dialog.
std::string SUBDatSaveDialog(const std::string& title, const std::string& filter);
// One or several target files, as the dialog returns them in one text.
std::string SUBDatSaveDialogEx(const std::string& title, const std::string& filter);

// ---- file commands ----------------------------------------------------------------
// A new empty image in store `store` with array `mat`: width and height 2..262144
// (one more each with registration flag >= 1: the pixel centres then lie on the
// sheet corners), 1..32 bands. unitCode and typeCode are replaced by the codes
// stored ("MM", "INCH", ... ; "SIN", "BYT", ...).
void SUBDatNewImage(ImageMatrix& mat, int32_t& store, int32_t width, int32_t height, int32_t bands, double southWestX,
                    double southWestY, double pixelSize, double scale, std::string& unitCode, std::string& typeCode,
                    int32_t registration);
// Lets the user choose a Fix image and reads it into the store; `title` is the
// dialog's title. A failed read is reported in the error box.
void SUBDatOpenFix(int32_t& store, const std::string& title = "Öffnen");
// Reads the named Fix image into the store without a dialog or report; store 0
// becomes write-protected. `title` is not used.
void SUBDatOpenFixNamed(int32_t& store, const std::string& title, const std::string& path);
// Puts `path` at the top of the recent-file list unless it is already in it,
// and renews the captions of the recent-file menu.
void SUBDatUpdateRecentFiles(const std::string& path);
// Writes the store to its file (only store 0 is written). `title` is not used.
// A store whose header does not describe its array (as FIXMatDescribed says)
// is refused with 20 before anything is written; so it is by SUBDatSaveAs.
void SUBDatSave(int32_t& store, const std::string& title);
// Writes only the store's header into its file. `title` is not used.
void SUBDatSaveHeader(int32_t& store, const std::string& title);
// Lets the user choose a file (`title` is the dialog's title) and writes the store there.
void SUBDatSaveAs(int32_t& store, const std::string& title = "Speichern unter ...");
// Closes the accumulator's image (after asking to save it when it is changed
// and has a file).
void SUBDatClose();
// Deletes the accumulator's file after a confirmation; the image stays.
void SUBDatDeleteFile();
// Frees the stores and unloads the main window, which ends the program.
void SUBDatExit();
// Asks whether the changed accumulator is to be saved and saves it. FIXErrCode:
// 0 go on, 91 cancelled, anything else the save failed.
void SUBDatSaveChanged(const std::string& title = "Bildsicherung: Speichern unter ...");
// The command "Text-Datei bearbeiten": choose a text file and edit it in the
// modal text window; the file is written back in its own line-end style.
void SUBDatEditTextFile();
