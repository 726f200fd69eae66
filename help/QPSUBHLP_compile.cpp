// The Htx compiler command of the Extras menu: dialogs, status texts and the
// two boxes around the translation of help/tool.
#include <fstream>

#include "QPSUBHLP.h"
#include "core/HFSERVICES.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "help/tool/QPSUBHLP_htx.h"
#include "platform/dialogs.h"

void SUBHelpCompileHTXFile() {
  // Blank-line separator between the paragraphs of both message boxes.
  const std::string para = "\r\n\r\n";
  platform::MsgBox(
      "Der Htx-Compiler ist ein Programmierwerkzeug für die Generierung der Quorel-Hilfe. "
      "Er übersetzt eine Hilfetextdatei mit speziellen Htx-Befehlen in eine C++-Quelldatei, die in das "
      "Programm gebaut wird und dort den Hilfetext definiert." +
          para +
          "Die Htx-Datei sollte »Quorehtx.txt« heißen, die erzeugte Quelldatei »QDINIHDE.cpp« (DE wie Deutsch)." +
          para + "Es lassen sich aber auch beliebige andere Dateinamen angeben." + para,
      platform::kMbOK, "Htx-Compiler");

  // FIXErrCode is read right after the dialog as its abort signal. It is reset before each dialog
  // so that a leftover nonzero value does not abort here.
  FIXErrCode = 0;
  const std::string source = SUBDatOpenDialog("Htx-Datei. Empfehlung: <Doc-Verzeichnis>/QuoreHtx.txt", "Textdateien|*.txt");
  if (FIXErrCode != 0) {
    HFSStatus("Htx-Compiler: Abbruch bei Dateidialog");
    return;
  }
  // The source is checked before the second dialog, so an unreadable file ends the command without
  // asking for an output.
  if (!std::ifstream(source, std::ios::binary)) {
    HFSStatus("Htx-Compiler: Htx-Datei " + source + " ist nicht lesbar.");
    return;
  }
  FIXErrCode = 0;
  const std::string output =
      SUBDatSaveDialog("Quelltext. Empfehlung: <Quelltextverzeichnis>/help/QDINIHDE.cpp", "C++-Quelltexte|*.cpp");
  if (FIXErrCode != 0) {
    HFSStatus("Htx-Compiler: Abbruch bei Dateidialog");
    return;
  }
  HFSStatus(source + " zu " + output + " kompilieren ...");
  std::string error;
  // The unit is written to a temporary file that is renamed over the output, so a failed write
  // does not replace the previous output file. error then holds the message for the status line,
  // and the closing box is skipped.
  if (!HLPHtxCompileFile(source, output, error)) {
    HFSStatus("Htx-Compiler: " + error);
    return;
  }
  HFSStatus(source + " zu " + output + " kompiliert. Fertig.");

  platform::MsgBox(
      "Die Htx-Quelle wurde soeben neu in einen C++-Quelltext des Programms übersetzt." + para +
          "Nun muß er noch gelinkt werden. " + para +
          "Eine Entwicklungsumgebung, welche die erzeugte Datei geöffnet hat, ist nicht darauf vorbereitet, "
          "dass die Datei unter ihr ersetzt wird, und muss beendet und neu gestartet werden." +
          para +
          "Danach ist der erzeugte Quelltext zu berühren (touch) oder ein vollständiger Build zu starten. "
          "Dann bastelt es alles neu zusammen und der neue Hilfetext ist gelinkt.",
      platform::kMbOK, "Htx-Compiler");
}
