// The position-set commands that show, edit, delete and explain the set.
#include "lettering/QPSUBHLZ.h"

#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "platform/dialogs.h"

namespace {

constexpr const char* kHlzWindowCaption = "Aktuelle Höhenlinienzahlen-Positionen";

// The set as text in a fresh text window, read-only or editable.
void hlzShowText(bool editable) {
  std::string text;
  SUBHlzPosToText(text);
  HFServices& s = HFS();
  s.TextWindowUnload();
  s.TextWindowSetCaption(kHlzWindowCaption);
  s.TextWindowSetHelpPage("Das Pos-Dateiformat");
  s.TextWindowSetFontIsMonospaced(true);
  s.TextWindowSetLocked(!editable);
  s.TextWindowSetText(text);
  s.TextWindowShow(editable);
}

}  // namespace

void SUBHlzPosShow() {
  hlzShowText(false);
  HFSStatus("Höhenlinienzahlen-Positionen anzeigen: Fertig.");
}

void SUBHlzPosEdit() {
  hlzShowText(true);
  // The text as handed back: edited, or as shown when the changes were discarded.
  const std::string edited = GLBEditorText;
  if (SUBHlzPosFromText(edited)) HFSStatus("Höhenlinienzahlen-Positionen editieren: Fertig.");
}

void SUBHlzPosDelete() {
  if (platform::MsgBox("Alle Höhenlinienzahlen-Positionen unwiderruflich löschen?", platform::kMbYesNoCancel,
                       "Sicherheitsabfrage") != platform::kIdYes)
    return;
  // The header all empty and 0; the intensities stay (entries beyond the
  // texts are never read).
  const QRLList<int32_t> values = HLZValues;
  HLZInitPosSet();
  HLZPosHeader = HLZPosHeaderRecord{};
  HLZValues = values;
  HFSStatus("Höhenlinienzahlen-Positionen löschen: Alles gelöscht.");
}

void SUBHlzHelp() {
  static const char* const kPages[4][2] = {
      {"Höhenlinienzahlen-Schriftauswahl", "Schritt 1"},
      {"Höhenlinienzahlen-Konfiguration", "Schritt 2"},
      {"Höhenlinienzahlen-Positionierung", "Schritt 3"},
      {"Höhenlinienzahlen-Satz", "Schritt 4"},
  };
  for (const auto& page : kPages) {
    HFSStatus("Höhenlinienzahlen - 4 Arbeitsschritte");
    if (SUBHelpShowPageHook)
      SUBHelpShowPageHook(page[0], page[1]);
    else
      HFSStatus(std::string("Hilfeseite noch nicht verfügbar: ") + page[0] + ".");
  }
  HFSStatus("Höhenlinienzahlen - Hilfe: Fertig.");
}
