// Giant images: observing and compromising the control data of a header.
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "giant/QPSUBTIL.h"
#include "giant/QPSUBTIL_frame.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

using namespace giant;

namespace {

// Everything but the geometry. Observing clears the aux high words and takes
// all of HdrGenE; compromising keeps the target's high words and first HdrGenE byte.
void copyControl(const FIXHeader& from, FIXHeader& to, bool observe) {
  // The image sizes and band count are not copied, so the target keeps its own dimensions; the
  // corner coordinates, scales, radiometry, comments and the other fields listed here are taken
  // from the source.
  to.GeoType = from.GeoType;
  to.GeoTyp2 = from.GeoTyp2;
  to.GeoNUni = from.GeoNUni;
  to.GeoMUni = from.GeoMUni;
  to.GeoSWPX = from.GeoSWPX;
  to.GeoSWPY = from.GeoSWPY;
  to.GeoNEPX = from.GeoNEPX;
  to.GeoNEPY = from.GeoNEPY;
  to.RadMode = from.RadMode;
  to.RadUnit = from.RadUnit;
  to.RadType = from.RadType;
  to.RadTyp2 = from.RadTyp2;
  to.RadBLev = from.RadBLev;
  to.RadWLev = from.RadWLev;
  to.GeoScaX = from.GeoScaX;
  to.GeoScaY = from.GeoScaY;
  // Pointer tables let one loop handle the six aux parameters. Only the low word is carried over;
  // the high word becomes 0 when observing and otherwise keeps the value already in the target.
  const FixLong* f[] = {&from.AuxPar1, &from.AuxPar2, &from.AuxPar3, &from.AuxPar4, &from.AuxPar5, &from.AuxPar6};
  FixLong* t[] = {&to.AuxPar1, &to.AuxPar2, &to.AuxPar3, &to.AuxPar4, &to.AuxPar5, &to.AuxPar6};
  for (int k = 0; k < 6; ++k) {
    t[k]->lo = f[k]->lo;
    if (observe) t[k]->hi = 0;
  }
  // Starting at 1 when compromising leaves to.HdrGenE[0] as the target had it, while observing
  // copies all eight bytes.
  for (size_t k = observe ? 0 : 1; k < 8; ++k) to.HdrGenE[k] = from.HdrGenE[k];
  to.ComTitl = from.ComTitl;
  to.ComNote = from.ComNote;
  to.ComDesc = from.ComDesc;
}

// Every store number passes this check before it indexes RMHeader; -1 or RMStoreCount itself
// raises the subscript fault, which trapWithReport turns into code 86 in the run generation.
size_t storeIndex(int32_t n) {
  if (n < 0 || n >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  return static_cast<size_t>(n);
}

}  // namespace

// Puts the control data of a file header or a store header onto a fresh 100 x 100 one-band BYTE
// header in TargetStore, so the store carries the metadata without the giant image's pixels.
void SUBTilObserve(ImageMatrix& Mat, int32_t TargetStore, int32_t SourceStore, const std::string& File,
                   bool FromFile) {
  FIXErrCode = 0;
  trapWithReport([&] {
    // The target index is checked first, so a bad TargetStore faults before any file is read.
    const size_t t = storeIndex(TargetStore);
    FIXHeader local;
    std::string head;
    if (FromFile) {
      FIXHdrRead(local, File);
      // The code is saved around HPErrorReport so the caller still sees the read error.
      if (FIXErrCode != 0) {
        const uint8_t code = FIXErrCode;
        status("Riesenbilder observieren: Fehler beim Lesen des Quellbildkopfes ");
        HPErrorReport();
        FIXErrCode = code;
        return;
      }
      head = "Riesenbild " + File + " ";
    } else {
      local = RMHeader[storeIndex(SourceStore)];
      head = "Bildspeicher " + std::to_string(SourceStore) + " ";
    }
    status(head);
    FIXHeader carrier;
    int32_t X = 100, Y = 100;
    uint8_t nb = 1;
    // Mat is cleared to this 100 x 100 carrier, not to the giant image's size.
    FIXHdrInit(carrier, X, Y, nb, 1, "BYTE");
    if (FIXErrCode != 0) return;
    copyControl(local, carrier, true);
    FIXMatClear(carrier, Mat, GLBBandZero);
    if (FIXErrCode != 0) return;
    // The store is written only after both library calls succeeded; an earlier return leaves
    // RMHeader[t] as it was.
    RMHeader[t] = carrier;
    RMOccupied[t] = -1;
    status(head + "observiert: Steuerdaten in Bildspeicher " + std::to_string(TargetStore) + " eingelagert.");
  });
}

// Writes the source store's control data into one or more file headers, or into another store's
// header, keeping each target's size, its aux high words and its first HdrGenE byte.
void SUBTilCompromise(ImageMatrix&, int32_t SourceStore, int32_t TargetStore, const std::string& Files,
                      bool ToFile) {
  FIXErrCode = 0;
  trapWithReport([&] {
    std::vector<std::string> list;
    if (ToFile) {
      // Files may hold several names separated by NUL characters; a blank string returns at once
      // with code 0.
      const std::string all = platform::trimBlanks(Files);
      if (all.empty()) return;
      size_t at = 0;
      while (true) {
        const size_t nul = all.find('\0', at);
        // For "dir\0a\0b" the list becomes dir, a, b, and a string without NUL gives one entry.
        list.push_back(all.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
        if (nul == std::string::npos) break;
        at = nul + 1;
      }
    } else {
      // One empty name makes the loop below run once for the store case.
      list.emplace_back();
    }
    // Several entries: a folder and the names chosen in it.
    std::vector<std::string> targets;
    // One entry is the file itself; with more, the first is a folder joined with '/' unless it
    // already ends in one, and empty names are skipped.
    if (list.size() == 1) {
      targets = list;
    } else {
      const std::string& folder = list[0];
      for (size_t k = 1; k < list.size(); ++k) {
        if (list[k].empty()) continue;
        targets.push_back(folder.empty() || folder.back() == '/' ? folder + list[k] : folder + "/" + list[k]);
      }
    }
    // The source header is copied once, before any target is changed.
    const FIXHeader source = RMHeader[storeIndex(SourceStore)];
    for (const std::string& name : targets) {
      FIXHeader local;
      if (ToFile) {
        FIXHdrRead(local, name);
      } else {
        local = RMHeader[storeIndex(TargetStore)];
        // Clears a code left from earlier so the store case never takes the read-failure branch.
        FIXErrCode = 0;
      }
      // A failed read is shown in a message box and the next name is tried with the code kept,
      // until a later read or write replaces it.
      if (FIXErrCode != 0) {
        const uint8_t code = FIXErrCode;
        status("Riesenbilder kompromittieren: Fehler beim Lesen des Zielbildkopfes");
        platform::MsgBox("Datei " + name + " lässt sich nicht kompromittieren.", platform::kMbOK, "Fehlermitteilung");
        FIXErrCode = code;
        continue;
      }
      copyControl(source, local, false);
      if (!ToFile) {
        RMHeader[storeIndex(TargetStore)] = local;
        status("In Bildspeicher " + std::to_string(TargetStore) + " Steuerdaten aus Bild " +
               std::to_string(SourceStore) + " eingeschrieben.");
        continue;
      }
      FIXHdrWrite(local, name);
      // The write's code is saved before the dialogs and restored after them, so after the loop
      // FIXErrCode reflects the last file handled.
      const uint8_t code = FIXErrCode;
      int answer;
      if (code == 0) {
        status("In Riesenbild " + name + " Steuerdaten aus Bild " + std::to_string(SourceStore) + " eingeschrieben.");
        answer = platform::MsgBox("Datei " + name + ": Fixbildkopf geschrieben.", platform::kMbOKCancel,
                                  "Fixbild kompromittieren");
      } else {
        status("Bei Riesenbild " + name + ": Fehler beim Schreiben der Steuerdaten.");
        answer = platform::MsgBox("Datei " + name + " lässt sich nicht beschreiben.", platform::kMbOKCancel,
                                  "Fixbild kompromittieren: Fehlermitteilung");
      }
      FIXErrCode = code;
      // Cancel in either dialog skips the remaining names with code 90; files already written keep
      // their new header.
      if (answer == platform::kIdCancel) {
        status("Riesenbild(er) kompromittieren: abgebrochen");
        FIXErrCode = 90;
        return;
      }
    }
  });
}
