// Setting the position set into an image: all numbers with the kappa-scaled
// bend ("HLZ-Setzen"), or a two-band test image with each number's index
// ("HLZ-Posit-Testen").
#include <array>
#include <cstdint>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "lettering/QPSUBHLZ.h"
#include "lettering/QPSUBRAF_set.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

// The empty set: box (unless quiet), 143, the text in the status line.
void hlzRefuseEmpty(const char* text, bool box) {
  if (box) platform::MsgBox(text, platform::kMbOK, "Höhenlinienzahlensatz: Fehler");
  FIXErrCode = 143;
  HFSStatus(text);
}

// The store becomes a cleared image of the positioned model's size with
// `bands` bands. The header is built and the pixels cleared on the side: an
// unreadable header or an image beyond memory ends with the library's code
// and leaves the store as it was. false: end the command.
bool hlzNewImage(ImageMatrix& target, int32_t store, int64_t bands, const char* radMode, const char* name) {
  FIXHeader h;
  FIXHdrFromText(h, HLZPosHeader.Image_Header);
  if (FIXErrCode != 0) return false;
  h.ImgDTyp = "BYTE";
  h.RadMode = radMode;
  h.ImgNofB.lo = static_cast<int32_t>(bands);
  h.ImgNofB.hi = 0;
  h.RadBLev = fixToCur(255);
  h.RadWLev = 0;
  ImageMatrix fresh;
  FIXMatClear(h, fresh, GLBBandZero, &HFS().Text2(), &HFS().ProgressBar1());
  if (FIXErrCode != 0) return false;
  RMHeader[static_cast<size_t>(store)] = h;
  target = std::move(fresh);
  RMFileName[static_cast<size_t>(store)] = name;
  RMOccupied[static_cast<size_t>(store)] = -1;
  return true;
}

// Grey value of every band for number k, in single precision.
std::array<float, 32> hlzGrey(int32_t k) {
  std::array<float, 32> grey{};
  const auto intensity = static_cast<float>(HLZValues(k));
  for (size_t j = 0; j < 32; ++j) grey[j] = HLZPosHeader.RAF_Font_Value[j] * intensity / 1000000.0f;
  return grey;
}

bool hlzStopped() { return FIXErrCode == 90 || FIXErrCode == 91 || GLBAbortSeen != 0; }

void hlzText1(int32_t k) {
  HFS().Text1().setText(std::to_string(k));
  HFS().Text1().refresh();
}

// Sets the characters of number k; bendOf maps a stored bend to the one set.
// false: an abort ended it.
template <class BendOf>
bool hlzSetNumber(ImageMatrix& target, int32_t store, int32_t k, const std::array<float, 32>& grey, BendOf bendOf) {
  HLZPosHeaderRecord& h = HLZPosHeader;
  const std::u32string text = platform::toU32(HLZTexts(k));
  // The character counter is 8 bits wide.
  if (text.size() > 255) platform::raiseFault(platform::kFaultOverflow);
  const HLZDigits& d = HLZDigitSet(k);
  for (int32_t c = 1; c <= static_cast<int32_t>(text.size()); ++c) {
    std::string ch = platform::fromU32(text.substr(static_cast<size_t>(c - 1), 1));
    std::array<int32_t, 2> at{d.DigitX(c), d.DigitY(c)};
    double rotation = d.DigitRotation(c);
    double bend = bendOf(d.DigitBend(c));
    SUBRafSet(target, store, ch, at, h.RAF_Font_Name, h.RAF_Font_Size, h.RAF_Font_Spacing, grey, rotation, bend, 0);
    if (hlzStopped()) return false;
  }
  return true;
}

}  // namespace

void SUBHlzTestSet(ImageMatrix& target, int32_t store) {
  HPTrapInRunGeneration([&] {
    HPSetErrorSubtext("Fehler bei Höhenlinienzahlentestsatz");
    const int32_t n = HLZTexts.ubound();
    if (n == 0) {
      hlzRefuseEmpty(
          "Höhenlinienzahlensatz nicht möglich: Keine Positionierungsrecords vorhanden. Erst ist Positionieren "
          "erforderlich!",
          true);
      return;
    }
    if (!hlzNewImage(target, store, 2, "XY", "<Höhenlinienzahlen-Testbild>")) return;
    const std::array<float, 32> labelGrey{255.0f, 0.0f};
    for (int32_t k = 1; k <= n; ++k) {
      if (!HLZTexts(k).empty()) {
        if (!hlzSetNumber(target, store, k, hlzGrey(k), [](double b) { return b; })) return;
        const HLZDigits& d = HLZDigitSet(k);
        const int32_t L = d.DigitX.ubound();
        std::string label = std::to_string(k), font = "REDIS BOLD";
        std::array<int32_t, 2> at{d.DigitX(L), d.DigitY(L)};
        int32_t size = 10;
        uint8_t spacing = HLZPosHeader.RAF_Font_Spacing;
        double rotation = 0, bend = 0;
        SUBRafSet(target, store, label, at, font, size, spacing, labelGrey, rotation, bend, 0);
        if (hlzStopped()) return;
      }
      if (GLBAbortSeen != 0) return;
      if (DIPBasProgress(k, "Höhenlinienzahlentest, Zahl " + std::to_string(k)) != 0) return;
      hlzText1(k);
    }
    HFSStatus("Höhenlinienzahlentest: " + std::to_string(n) + " Zahlen testweise gesetzt. Fertig.");
  });
}

void SUBHlzSet(ImageMatrix& target, int32_t store, int32_t& kappa, int16_t quiet) {
  HPTrapInRunGeneration([&] {
    HPSetErrorSubtext("Fehler bei Höhenlinienzahlensatz");
    double factor = 0.5, limit = 15;
    switch (kappa) {
      case 0: factor = 0, limit = 0; break;
      case 1: factor = 0.25, limit = 10; break;
      case 3: factor = 0.75, limit = 18; break;
      case 4: factor = 1.0, limit = 20; break;
      default: break;
    }
    const int32_t n = HLZDigitSet.ubound();
    if (n == 0) {
      hlzRefuseEmpty(
          "Höhenlinienzahlensatz nicht möglich: Es wurde noch nicht oder lediglich erfolglos positioniert. Bitte "
          "zuerst positionieren.",
          quiet != -1);
      return;
    }
    if (!hlzNewImage(target, store, 1, "MONO", "<Höhenlinienzahlenbild>")) return;
    auto bendOf = [factor, limit](double stored) {
      double b = stored * factor;
      if (b > limit) b = limit;
      if (b < -limit) b = -limit;
      return b;
    };
    for (int32_t i = 1; i <= n; ++i) {
      if (!HLZTexts(i).empty() && !hlzSetNumber(target, store, i, hlzGrey(i), bendOf)) return;
      if (GLBAbortSeen != 0) return;
      if (DIPBasProgress(i, "Höhenlinienzahlensatz, Zahl " + std::to_string(i)) != 0) return;
      hlzText1(i);
    }
    HFSStatus("Höhenlinienzahlensatz: " + std::to_string(n) + " Zahlen gesetzt. Fertig.");
  });
}
