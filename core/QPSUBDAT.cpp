// The file commands on the image stores: new image, open, save, header save,
// save as, close, delete, exit, and the question before a changed
// accumulator is replaced.
#include "core/QPSUBDAT.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

void datStatus(const std::string& text) { HFSStatus(text); }

platform::StatusSink* statusSink() { return &HFS().Text2(); }
platform::ProgressSink* progressSink() { return &HFS().ProgressBar1(); }

bool hasFileConnection(const std::string& name) { return !name.empty() && name[0] != '<'; }

std::string unitCodeOf(const std::string& unit) {
  const std::string key = platform::toUpper(platform::leftChars(unit + "~~", 2));
  static const std::array<std::pair<const char*, const char*>, 9> table{{{"MY", "MY"},
                                                                          {"F~", "F"},
                                                                          {"E~", "E"},
                                                                          {"MM", "MM"},
                                                                          {"CM", "CM"},
                                                                          {"IN", "INCH"},
                                                                          {"M~", "M"},
                                                                          {"KM", "KM"},
                                                                          {"DE", "DEGREE"}}};
  for (const auto& [k, code] : table)
    if (key == k) return code;
  return "E";
}

std::string typeCodeOf(const std::string& type) {
  const std::string key = platform::toUpper(platform::leftChars(type, 3));
  static const std::array<const char*, 16> known{"VOI", "BIN", "NON", "BYT", "CHA", "SHO", "REL", "TET",
                                                 "INT", "FIX", "SIN", "OCT", "LON", "CUR", "DOU", "COM"};
  for (const char* k : known)
    if (key == k) return k;
  return "BYT";
}

const char* colourModelOf(int32_t bands) {
  switch (bands) {
    case 1: return "MONO";
    case 2: return "XY";
    case 4: return "CMYK";
    default: return "RGB";
  }
}

// After a failed whole-image read: whether the store's array was already
// given the new image's bounds. An abort is only taken in the row loop; a
// fault (59) may come before or after the array was replaced, and only after
// it does the array have the bounds of the header just read.
bool arrayReplaced(const FIXHeader& read, const ImageMatrix& m) {
  if (FIXErrCode == 90) return true;
  if (FIXErrCode == 59) return FIXMatDescribed(read, m);
  return false;
}

// The store's name for a file: store 0 takes the path, the others keep it in
// angle brackets so that they count as having no file connection.
std::string storeNameFor(int32_t store, const std::string& path) {
  return store == 0 ? path : "<" + path + ">";
}

bool datValidStore(int32_t store) { return store >= 0 && store < RMStoreCount; }

// The whole-image read of `path` into `store`. The store's header, name,
// occupancy and (store 0) write protection change only after a successful
// read; a read that fails after the array was replaced leaves the store
// "<Leer>" and free, with the header that describes the partly read array.
// Returns true on success.
bool readIntoStore(int32_t store, const std::string& path, int16_t readOnly) {
  const std::string name = storeNameFor(store, path);
  HPSetErrorSubtext("Fehler bei Bildspeicher reservieren");
  datStatus("Datei " + name + "  wird in Bildspeicher " + std::to_string(store) + " gelesen ...");
  HPSetErrorSubtext("Fehler bei Dateimatrixlesen");
  FIXHeader read;
  FIXMatRead(read, RMMat[store], path, statusSink(), progressSink());
  if (FIXErrCode != 0) {
    if (arrayReplaced(read, RMMat[store])) {
      RMHeader[store] = read;
      RMFileName[store] = "<Leer>";
      RMOccupied[store] = 0;
    }
    return false;
  }
  RMHeader[store] = read;
  RMFileName[store] = name;
  RMOccupied[store] = -1;
  if (store == 0) GLBReadOnly = readOnly;
  return true;
}

// The code of a store whose header does not describe its array: the array's
// dimensions are wrong for the header.
constexpr uint8_t kUndescribedStore = 20;

// Writes store `store` as the Fix file `path` through the whole-image writer,
// which replaces an existing file only when the new one is complete. A store
// whose header does not describe its array is refused before anything is
// written, so that no file gets a header over pixels it does not describe.
void writeStore(int32_t store, const std::string& path) {
  if (!FIXMatDescribed(RMHeader[store], RMMat[store])) {
    FIXErrCode = kUndescribedStore;
    return;
  }
  FIXMatWrite(RMHeader[store], RMMat[store], path, statusSink(), progressSink());
}

}  // namespace

// ---- new image ------------------------------------------------------------------
void SUBDatNewImage(ImageMatrix& mat, int32_t& store, int32_t width, int32_t height, int32_t bands, double southWestX,
                    double southWestY, double pixelSize, double scale, std::string& unitCode, std::string& typeCode,
                    int32_t registration) {
  HPTrapInRunGeneration([&] {
    if (!datValidStore(store)) platform::raiseFault(platform::kFaultSubscript);
    int32_t X = width < 2 ? 2 : (width > FIXMAXCOREX ? FIXMAXCOREX : width);
    int32_t Y = height < 2 ? 2 : (height > FIXMAXCOREY ? FIXMAXCOREY : height);
    if (registration >= 1) {
      ++X;
      ++Y;
    }
    const int32_t nb = bands < 1 ? 1 : (bands > 32 ? 32 : bands);
    unitCode = unitCodeOf(unitCode);
    typeCode = typeCodeOf(typeCode);

    // The header is built aside: a corner or scale beyond the header's range
    // leaves the store as it was.
    FIXHeader h = RMHeader[store];
    uint8_t NoB = static_cast<uint8_t>(nb);
    FIXHdrInit(h, X, Y, NoB, 1, typeCode);
    if (FIXErrCode != 0) return;
    h.RadMode = colourModelOf(nb);
    h.RadBLev = 255 * int64_t{FIXDIV};
    h.RadWLev = 0;
    const double p = pixelSize;
    const double XX = h.ImgXXXX.lo, YY = h.ImgYYYY.lo;
    if (registration >= 1) {
      h.GeoSWPX = fixToCur(southWestX);
      h.GeoSWPY = fixToCur(southWestY);
      h.GeoNEPX = fixToCur((XX - 1) * p + southWestX);
      h.GeoNEPY = fixToCur((YY - 1) * p + southWestY);
    } else {
      h.GeoSWPX = fixToCur(southWestX + 0.5 * p);
      h.GeoSWPY = fixToCur(southWestY + 0.5 * p);
      h.GeoNEPX = fixToCur((XX - 0.5) * p + southWestX);
      h.GeoNEPY = fixToCur((YY - 0.5) * p + southWestY);
    }
    h.GeoNUni = unitCode;
    h.GeoScaX = fixToCur(scale);
    h.GeoScaY = h.GeoScaX;
    const FIXHeader before = RMHeader[store];
    RMHeader[store] = h;
    HFS().PICShoImageInfo(RMShown);

    FIXMatClear(RMHeader[store], mat, GLBNewImageValues, statusSink(), progressSink());
    // An array that did not get the new bounds (too little memory) keeps its
    // image, and the store keeps the header that describes it.
    if (FIXErrCode != 0 && !FIXMatDescribed(RMHeader[store], mat)) {
      RMHeader[store] = before;
      HFS().PICShoImageInfo(RMShown);
      return;
    }
    RMFileName[store] = "<Neues Bild. Noch keine Datei da.>";
    GLBReadOnly = 0;
    datStatus("Neues Bild: Fertig.");
  });
}

// ---- open -------------------------------------------------------------------------
void SUBDatOpenFix(int32_t& store, const std::string& title) {
  HPTrapInRunGeneration([&] {
    HPClearFault();
    const std::string path = SUBDatOpenDialog(title, "Fixbilder|*.fix");
    if (FIXErrCode == 91) {
      datStatus("Öffnen abgebrochen");
      return;
    }
    if (!datValidStore(store)) platform::raiseFault(platform::kFaultSubscript);
    const int16_t readOnly = (CommonDialog1.Flags & platform::OFN_READONLY) ? -1 : 0;

    // The header goes into a record of its own: the store keeps its header,
    // name and occupancy when the file is no Fix image.
    HPSetErrorSubtext("Fehler bei Lesen des Bilddateikopfes");
    FIXHeader probe;
    FIXHdrRead(probe, path);
    if (FIXErrCode != 0) {
      const uint8_t code = FIXErrCode;
      HPErrorReport("Fehler beim Lesen des Fixbildheaders");
      FIXErrCode = code;
      return;
    }
    if (!readIntoStore(store, path, readOnly)) {
      const uint8_t code = FIXErrCode;
      HPErrorReport("Fehler beim Lesen des Fixbildheaders");
      FIXErrCode = code;
      return;
    }
    SUBDatUpdateRecentFiles(path);
    datStatus("Öffnen: Fertig.");
  });
}

void SUBDatOpenFixNamed(int32_t& store, const std::string& /*title*/, const std::string& path) {
  HPTrapInRunGeneration([&] {
    HPClearFault();
    if (!datValidStore(store)) platform::raiseFault(platform::kFaultSubscript);
    // The whole-image read checks the header again and fails the same way, so
    // this read's outcome is not tested.
    HPSetErrorSubtext("Fehler bei Lesen des Bilddateikopfes");
    FIXHeader probe;
    FIXHdrRead(probe, path);
    // An image opened by name (from the recent-file list, say) is always write-protected.
    if (readIntoStore(store, path, -1)) SUBDatUpdateRecentFiles(path);
    const uint8_t code = FIXErrCode;
    datStatus("Öffnen: Fertig.");
    FIXErrCode = code;
  });
}

void SUBDatUpdateRecentFiles(const std::string& path) {
  for (int k = 1; k <= 8; ++k)
    if (GLBRecentFiles[static_cast<size_t>(k)] == path) return;
  for (int k = 8; k >= 2; --k) GLBRecentFiles[static_cast<size_t>(k)] = GLBRecentFiles[static_cast<size_t>(k - 1)];
  GLBRecentFiles[1] = path;
  for (int k = 1; k <= 8; ++k) {
    std::string text = GLBRecentFiles[static_cast<size_t>(k)];
    if (platform::charCount(text) > 40) text = "..." + platform::rightChars(text, 43);
    HFS().SetRecentFileCaption(k, "&" + std::to_string(k) + " " + text);
  }
}

// ---- save ----------------------------------------------------------------------------
namespace {

// The two refusals that save and header save share: no file connection, and a
// write-protected accumulator. Returns true when refused.
bool refuseSave(int32_t store, uint8_t missingFileCode) {
  if (!hasFileConnection(RMFileName[store])) {
    platform::MsgBox("Kein aktueller Dateiname vorhanden.\r\nBitte »Speichern unter« verwenden.", platform::kMbOK,
                     "Bilddatei speichern");
    datStatus("Speichern wegen fehlender Datei fehlgeschlagen.");
    GLBAbortSeen = -1;
    FIXErrCode = missingFileCode;
    return true;
  }
  if (store == 0 && GLBReadOnly == -1) {
    platform::MsgBox("Aktuelle Datei ist schreibgeschützt. Speichern wird abgelehnt.\r\nBitte erst Schreibschutz löschen.",
                     platform::kMbOK, "Bilddatei speichern");
    datStatus("Speichern wegen Schreibschutz fehlgeschlagen.");
    GLBAbortSeen = -1;
    FIXErrCode = 99;
    return true;
  }
  return false;
}

}  // namespace

void SUBDatSave(int32_t& store, const std::string& /*title*/) {
  HPTrapInRunGeneration([&] {
    if (!datValidStore(store)) platform::raiseFault(platform::kFaultSubscript);
    if (refuseSave(store, 38)) return;
    const std::string name = RMFileName[store];
    if (store != 0) {
      // Nothing is written; the code keeps the dispatcher from counting this as a save.
      platform::MsgBox("Ablehnung zur Sicherheit: Schreiben sollte nur aus Bildspeicher 0 erfolgen ... ");
      FIXErrCode = 99;
      return;
    }
    datStatus("Datei " + name + " wird in Datei " + name + " geschrieben ...");
    HPSetErrorSubtext("Fehler bei Schreiben der Bilddatei");
    writeStore(0, name);
    const uint8_t code = FIXErrCode;
    datStatus(name + " Speichern: Fertig.");
    FIXErrCode = code;
  });
}

void SUBDatSaveHeader(int32_t& store, const std::string& /*title*/) {
  HPTrapInRunGeneration([&] {
    if (!datValidStore(store)) platform::raiseFault(platform::kFaultSubscript);
    if (refuseSave(store, 99)) return;
    const std::string name = RMFileName[store];
    datStatus("Dateikopf " + name + " wird geschrieben ...");
    HPSetErrorSubtext("Fehler bei Schreiben des Bilddateikopfes");
    FIXHdrWrite(RMHeader[store], name);
    const uint8_t code = FIXErrCode;
    datStatus(name + " Dateikopf speichern: Fertig.");
    FIXErrCode = code;
  });
}

void SUBDatSaveAs(int32_t& store, const std::string& title) {
  HPTrapInRunGeneration([&] {
    const std::string path = SUBDatSaveDialog(title, "Fixbilder|*.fix");
    // The dialog has written its own text for a cancel or an empty name.
    if (FIXErrCode != 0) return;
    if (!datValidStore(store)) platform::raiseFault(platform::kFaultSubscript);
    if (store == 0) {
      RMFileName[0] = path;
      GLBReadOnly = (CommonDialog1.Flags & platform::OFN_READONLY) ? -1 : 0;
    } else {
      RMFileName[store] = "<" + path + ">";
    }
    datStatus("Bild wird als Datei " + path + " neu gespeichert ...");
    HPSetErrorSubtext("Fehler bei Schreiben der Bilddaten");
    writeStore(store, path);
    if (FIXErrCode != 0) {
      const uint8_t code = FIXErrCode;
      datStatus("Speichern unter: Fehler " + std::to_string(code));
      FIXErrCode = code;
      return;
    }
    SUBDatUpdateRecentFiles(path);
    datStatus("Speichern unter: Fertig.");
  });
}

// ---- close, delete, exit ------------------------------------------------------------------
void SUBDatClose() {
  HPTrapInRunGeneration([&] {
    if (hasFileConnection(RMFileName[0]) && (GLBPixelsChanged == -1 || GLBHeaderChanged == -1)) {
      SUBDatSaveChanged("Vor Schließen: Geändertes Bild speichern unter ...");
      if (FIXErrCode != 0) {
        const uint8_t code = FIXErrCode;
        datStatus("Fehler beim Speichern des alten Bildes. Schließen abgelehnt.");
        GLBAbortSeen = -1;
        FIXErrCode = code;
        return;
      }
    }
    datStatus("Schliessen: Fertig.");
    RMFileName[0] = "<Leerbild>";
    int32_t X = 2, Y = 2;
    uint8_t NoB = 1;
    FIXHdrInit(RMHeader[0], X, Y, NoB, 1, "FIXPOINT");
    FIXMatClear(RMHeader[0], RMMat[0], GLBNewImageValues);
    RMHeader[0].RadBLev = 255 * int64_t{FIXDIV};
    RMHeader[0].RadWLev = 0;
    int32_t zero = 0;
    HFS().PICShoStore(zero, false);
    RMOccupied[0] = -1;
  });
}

void SUBDatDeleteFile() {
  const std::string name = RMFileName[0];
  if (GLBReadOnly == -1) {
    platform::MsgBox("Datei " + name + " ist schreibgeschützt.\r\nLöschen wird abgelehnt.", platform::kMbOK,
                     "Datei löschen");
    datStatus("Löschen wegen Schreibschutz fehlgeschlagen.");
    GLBAbortSeen = -1;
    FIXErrCode = 99;
    return;
  }
  if (!hasFileConnection(name)) {
    platform::MsgBox(
        "Keine gültige aktuelle Dateiverbindung vorhanden. Dateilöschen geht nicht.\r\nZum Bildlöschen Neues Bild "
        "nutzen.",
        platform::kMbOK, "Datei löschen");
    datStatus("Löschen wegen fehlender Dateiverbindung fehlgeschlagen.");
    GLBAbortSeen = -1;
    FIXErrCode = 38;
    return;
  }
  const int answer = platform::MsgBox("Bilddatei " + name + " tatsächlich löschen?",
                                      platform::kMbYesNo + platform::kMbDefaultButton2, "Sicherheitsabfrage");
  if (answer != platform::kIdYes) {
    datStatus("Datei wurde doch nicht gelöscht.");
    FIXErrCode = 91;
    return;
  }
  // No trap of its own: a file that cannot be deleted is the caller's fault to handle.
  if (::unlink(name.c_str()) != 0) platform::raiseFileFault(errno);
  datStatus("Löschen der Datei " + name + ": Fertig.");
  RMFileName[0] = "<Gelöscht>";
}

void SUBDatExit() {
  datStatus("Beenden ...");
  datStatus("Beenden: Bildspeicher werden freigegeben ...");
  // Large images give their memory back before the closing sequence runs.
  for (int32_t k = 0; k < RMStoreCount; ++k)
    if (RMOccupied[k] != 0) {
      RMMat[k].redim(0, 1, 0, 1, 0, 1);
      RMMat[k].release();
    }
  datStatus("Beenden: Quorel wird terminiert ...");
  HFS().Unload();
}

void SUBDatSaveChanged(const std::string& title) {
  HPTrapInRunGeneration([&] {
    const int answer =
        platform::MsgBox("Bild wurde geändert. Soll es gesichert werden?", platform::kMbYesNoCancel, title);
    if (answer == platform::kIdCancel) {
      FIXErrCode = 91;
      return;
    }
    if (answer == platform::kIdYes) {
      FIXErrCode = 0;
      int32_t zero = 0;
      if (!hasFileConnection(RMFileName[0]) || GLBReadOnly == -1)
        SUBDatSaveAs(zero, title);
      else
        SUBDatSave(zero, title);
      if (FIXErrCode != 0 && FIXErrCode != 91) {
        const uint8_t code = FIXErrCode;
        platform::MsgBox("Fehler beim Sichern des alten Bildes. Funktionsabbruch.", platform::kMbOK, "Neues Bild");
        datStatus("Beim Sichern des alten Bildes ist was schiefgelaufen. Funktionsabbruch.");
        FIXErrCode = code;
        return;
      }
    } else {
      FIXErrCode = 0;
    }
    if (FIXErrCode != 91) {
      GLBPixelsChanged = 0;
      GLBHeaderChanged = 0;
    }
  });
}
