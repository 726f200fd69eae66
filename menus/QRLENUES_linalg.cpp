// The customer functions: linear algebra as chains of matrix commands over
// .mat files, the cubic coefficient table, and the index-list conversions.
#include <string>

#include "core/HFSERVICES.h"
#include "core/QPSUBDAT.h"
#include "exchange/terrain/QPSUBEX2.h"
#include "fixlib/FIXLIB.h"
#include "menus/HF_menus_internal.h"
#include "menus/QRLENUES_custom.h"
#include "platform/dialogs.h"
#include "terrain/QPSUBCCT.h"

namespace {

// Carries out the customer-function menus. The linear-algebra items run a chain of file dialogs
// and matrix commands; the CCT and index-list items call their library routines; item 998 of each
// menu shows a short information box. The chain reads FIXErrCode before every step, so
// QRLMenuLinearAlgebra clears the code first and then every step after a cancel or failure is
// skipped. MatRead receives 1 for the first matrix and 2 for the second, and MatWrite receives 0.
constexpr const char* kMatFilter = "Matrizendateien|*.mat";

// A chain of matrix steps: each step runs only while FIXErrCode is 0, so the
// chain stops silently at the first cancelled dialog or failed command (the
// dispatcher has reported the failure).
class LinalgChain {
 public:
  bool ok() const { return FIXErrCode == 0; }
  // After an earlier failure no dialog opens and an empty string comes back. No later step uses
  // it, because those steps are skipped as well.
  std::string open(const char* title) { return ok() ? SUBDatOpenDialog(title, kMatFilter) : std::string(); }
  std::string save(const char* title) { return ok() ? SUBDatSaveDialog(title, kMatFilter) : std::string(); }
  // Each command gets i1 as its first integer and s1 as its first string; every other numeric
  // argument is 0, and the type defaults to NIL.
  void cmd(const char* name, int32_t i1 = 0, const std::string& s1 = {}, const char* type = "NIL") {
    if (ok()) HFMenuSqueeze(name, type, i1, 0, 0, 0, 0, 0, s1);
  }
  void done(const char* text) {
    if (ok()) HFSStatus(text);
  }
};

// Example for MatAdd: A is read with 1, B with 2, the operation runs, and only after it succeeded
// is the target asked, so a failed operation never opens the save dialog.
void linalgBinary(const char* op, const char* closing) {
  LinalgChain c;
  const std::string a = c.open("Quellmatrix A");
  c.cmd("MatRead", 1, a);
  const std::string b = c.open("Quellmatrix B");
  c.cmd("MatRead", 2, b);
  c.cmd(op);
  const std::string t = c.save("Zielmatrix");
  c.cmd("MatWrite", 0, t);
  c.done(closing);
}

}  // namespace

void QRLMenuLinearAlgebra(int16_t& Index) {
  // Clears a code left by earlier calls, which would otherwise make ok() false and skip every
  // step. Item 998 runs no chain, so it leaves the code as it is.
  if (Index != 998) FIXErrCode = 0;
  LinalgChain c;
  switch (Index) {
    case 10: linalgBinary("MatAdd", "Matrixaddition: Fertig."); break;
    case 20: linalgBinary("MatMul", "Matrixmultiplikation: Fertig."); break;
    case 30: {
      const std::string s = c.open("Quellmatrix");
      c.cmd("MatRead", 1, s);
      c.cmd("MatInvers");
      const std::string t = c.save("Zielmatrix");
      c.cmd("MatWrite", 0, t);
      c.done("Matrixinversion: Fertig.");
      break;
    }
    case 40: {
      const std::string s = c.open("Matrix");
      c.cmd("MatRead", 1, s);
      // The dump gets the source file name as its string argument.
      c.cmd("MatDump", 0, s);
      break;
    }
    case 50: {
      // The first step is a command rather than a dialog; the target is asked for only if that
      // command left the code at 0.
      c.cmd("MatFromRM");
      const std::string t = c.save("Zielmatrix");
      c.cmd("MatWrite", 0, t);
      c.done("Matrixtransfer Bildspeicher->MAT-Datei: Fertig.");
      break;
    }
    case 60: {
      const std::string s = c.open("Matrix");
      c.cmd("MatRead", 1, s);
      // Only this step runs with the NEW type; every other chain step uses NIL.
      c.cmd("MatToRM", 0, {}, "NEW");
      c.done("Matrixtransfer MAT-Datei->Bildspeicher: Fertig.");
      break;
    }
    // Runs outside the chain, without checking the code that was just cleared.
    case 66: HFMenuSqueeze("2x2MatInvers", "UNI"); break;
    case 998: {
      platform::MsgBox(
          "Die Funktionen der Linearen Algebra können (quadratische) Matrizen invertieren (d. h. Gleichungssysteme "
          "lösen), aber auch addieren, multiplizieren etc. Die Matrizen werden immer in Matrizendateien oder "
          "Mat-Dateien erwartet bzw. abgespeichert. Die Bearbeitung erfolgt über Dateien, Bildspeicher werden "
          "grundsätzlich nicht bearbeitet. \r\n\r\n"
          "Matrizen können allerdings in Bildspeicher übertragen werden. Klassischer Test: Ein quadratisches Bild "
          "als Matrix abspeichern, invertieren, mit der Inversen multiplizieren und wieder in einen Bildspeicher "
          "laden. Wenn man dann Weiß auf 0 und schwarz auf 1 setzt, entsteht eine Diagonallinie. \r\n\r\n"
          "Weiter zur Beschreibung der Matrizendateien ... \r\n",
          platform::kMbOK, "Lineare Algebra: Kurzinfo");
      // After the info box, shows the Matlib text through help item 730. A local variable is
      // needed because QRLMenuHelp takes its index by non-const reference.
      int16_t doc = 730;
      QRLMenuHelp(doc);
      break;
    }
    default: break;
  }
}

void QRLMenuCct(int16_t& Index) {
  switch (Index) {
    case 70:
      // SUBCctGenerate runs only when the answer is Yes; any other answer leaves everything
      // unchanged.
      if (platform::MsgBox("CCT generieren erzeugt eine neue CCT-Tabelle QCTab100.fix in Bildspeicher 23.\r\n\r\n"
                           "Das kann einige Minuten dauern und soll nicht unterbrochen werden.\r\n\r\n"
                           "(Hinweis: Schneller geht das Kopieren der QCTab100.fix von der Installations-CD.)\r\n\r\n"
                           "Soll fortgesetzt werden?\r\n\r\n",
                           platform::kMbYesNo, "CCT generieren") == platform::kIdYes)
        SUBCctGenerate();  // keeps the table in store 23 besides writing QCTab100.fix
      break;
    case 80: SUBCctLoad(); break;
    case 90: SUBCctUnload(); break;
    case 998:
      platform::MsgBox("CCT ist ein innovatives Verfahren zur schnellen Lösung kubischer Gleichungssysteme. "
                       "Dabei werden die Koeffizienten von einer Million Lösungen einmalig berechnet und in "
                       "einem CCT-Bild (Bildspeicher 23 bzw. Datei QCTab100.fix) tabelliert abgespeichert. \r\n\r\n"
                       "Folgelösungen benötigen dann nur noch einen einzigen Pixelzugriff. \r\n",
                       platform::kMbOK, "CCT: Kurzinfo");
      break;
    default: break;
  }
}

void QRLMenuIndexLists(int16_t& Index) {
  switch (Index) {
    case 10: SUBIdxListGeoTo3D(); break;
    case 20: SUBIdxListToVpa(); break;
    case 130: SUBIdxListRtaEngine(); break;
    case 998:
      platform::MsgBox("Indexlisten enthalten in Ascii-Textdateien tabellierte Koordinaten. \r\n\r\n"
                       "Der Standardtyp ist *.xyz. Eine Indexliste enthält 4 Zahlenwerte pro Zeile. "
                       "Die ersten 3 Werte können geographische Koordinaten, Höhen oder X-Y-Z-Werte darstellen. "
                       "Der 4. Wert ist ein Segmentindex. ",
                       platform::kMbOK, "Indexlisten: Kurzinfo");
      break;
    default: break;
  }
}
