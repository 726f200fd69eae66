// The help menu: pages of the help text, and the documentation texts of the
// libraries and languages in the one text window, modeless.
#include <string>
#include <utility>

#include "core/HFSERVICES.h"
#include "core/QRLLIB_header.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "menus/QRLENUES_custom.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"
#include "script/RTAManual.h"

namespace {

void hlpShowText(const std::string& text, const std::string& caption) {
  HFServices& s = HFS();
  s.TextWindowSetText(text);
  s.TextWindowSetCaption(caption);
  // The window's own help button opens the page named like the text.
  s.TextWindowSetHelpPage(caption);
  s.TextWindowSetFontIsMonospaced(true);
  s.TextWindowShow(false);
}

}  // namespace

void QRLMenuHelp(int16_t& Index) {
  std::string text;
  switch (Index) {
    case 710: QRLHelpShowPage("Über das Programm QUOREL"); break;
    case 720:
      FIXDescFormatDoc(text);
      hlpShowText(text, "Fixlib-Hilfetext");
      break;
    case 730:
      MatDocumentation(text);
      hlpShowText(text, "Matlib-Hilfetext");
      break;
    case 740:
      // The plot manual is built by the library's initialisation.
      PLTInitIfNeeded();
      hlpShowText(PLTManualText, "VPA-Befehle");
      break;
    case 750:
      SUBSvgDescription(text);
      hlpShowText(text, "SVG-Elemente");
      break;
    case 760: hlpShowText(RTAManualText(), "RTA-Dokumentation"); break;
    case 860: QRLHelpShowPage("Aktuelle Information"); break;
    case 870: QRLHelpShowPage("Generierungsinformationen"); break;
    default: break;
  }
}

void QRLENUESCustomInstall() {
  using B = HFMenuBody;
  const std::pair<B, void (*)(int16_t&)> bodies[] = {
      {B::QRLMenuLinearAlgebra, QRLMenuLinearAlgebra},
      {B::QRLMenuCct, QRLMenuCct},
      {B::QRLMenuIndexLists, QRLMenuIndexLists},
      {B::QRLMenuGlobe, QRLMenuGlobe},
      {B::QRLMenuGlobeLoad, QRLMenuGlobeLoad},
      {B::QRLMenuGlobeBig, QRLMenuGlobeBig},
      {B::QRLMenuGlobeBigImport, QRLMenuGlobeBigImport},
      {B::QRLMenuGlobeBigExport, QRLMenuGlobeBigExport},
      {B::QRLMenuGlobeBigCompleteExport, QRLMenuGlobeBigCompleteExport},
      {B::QRLMenuGlobeBigBatch, QRLMenuGlobeBigBatch},
      {B::QRLMenuTest, QRLMenuTest},
      {B::QRLMenuHelp, QRLMenuHelp},
  };
  for (const auto& [body, fn] : bodies) HFMenuBodyOf(body).indexed = fn;
}
