// QPSUBCHR: channel separation and synthesis.
#include "terrain/QPSUBCHR.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "raster/RasterFrame.h"
#include "terrain/QPSUBCHR_frame.h"

namespace {

using chrframe::columnBlocks;
using chrframe::finalStatus;
using chrframe::recording;

// A channel store's array must hold the rows and columns of store 10's and a
// band 1; a header that promises more than the array holds is an index fault.
void requireCovers(const ImageMatrix& c, const ImageMatrix& ref) {
  // Raises the subscript fault when the channel array is empty, when its column or row range does
  // not contain all of store 10's, or when its band range misses band 1; for example, channel
  // columns 0..99 against store 10's columns -2..101 fail because 0 > -2.
  if (c.empty() || c.xlo() > ref.xlo() || c.xhi() < ref.xhi() || c.ylo() > ref.ylo() || c.yhi() < ref.yhi() ||
      c.blo() > 1 || c.bhi() < 1)
    platform::raiseFault(platform::kFaultSubscript);
}

// FIXDescErrorText fills a local string with the description of the code, which is then returned.
std::string errorText(uint8_t code) {
  std::string t;
  FIXDescErrorText(code, t);
  return t;
}

// Target = stores 10 .. 9 + bands, one band each, under store 10's header.
// False after an operator abort.
bool joinChannels(ImageMatrix& dst, int32_t dstStore, int bands, const char* mode, const char* name,
                  const std::string& progressTitle) {
  // The target store number and all channel arrays are checked before any header is written, so a
  // fault here leaves the target's header as it was.
  raster::requireStore(dstStore);
  const ImageMatrix& ref = RMMat[10];
  for (int k = 1; k <= bands; ++k) requireCovers(RMMat[static_cast<size_t>(9 + k)], ref);
  // The channels are read from their stores while the target is written, so
  // the target may not be one of them.
  if (dstStore >= 10 && dstStore < 10 + bands) platform::raiseFault(platform::kFaultInvalidCall);
  // The header comes from store 10 and only mode, band count and name are replaced; -1 counts as
  // occupied, since SUBChrCheckChannels treats only 0 as empty.
  RMHeader[dstStore] = RMHeader[10];
  RMOccupied[dstStore] = -1;
  RMFileName[dstStore] = name;
  RMHeader[dstStore].RadMode = mode;
  RMHeader[dstStore].ImgNofB = {bands, 0};
  dst.redim(ref.xlo(), ref.xhi(), ref.ylo(), ref.yhi(), 1, bands, 0.0f);
  const int64_t ylo = ref.ylo(), yhi = ref.yhi();
  // Each block copies columns x0..x1 of every row as one memcpy per band; a channel array may be
  // wider than store 10's, so its offset uses its own xlo. A false return (abort) skips the final
  // status.
  return columnBlocks(ref.xlo(), ref.xhi(), progressTitle, [&](int64_t x0, int64_t x1) {
    const size_t bytes = static_cast<size_t>(x1 - x0 + 1) * sizeof(float);
    for (int k = 1; k <= bands; ++k) {
      const ImageMatrix& c = RMMat[static_cast<size_t>(9 + k)];
      for (int64_t y = ylo; y <= yhi; ++y)
        std::memcpy(dst.row(y, k) + (x0 - dst.xlo()), c.row(y, 1) + (x0 - c.xlo()), bytes);
    }
  });
}

// The stores are listed band 1 first; mode becomes the target's RadMode, and the three texts title
// the box, the progress and the closing status.
struct FixedModel {
  std::vector<int32_t> stores;
  const char* mode;
  const char* messageTitle;
  const char* progressTitle;
  const char* finalText;
  const char* name;
};

// On a failed check nothing is written to the target: the box and status line show the code's
// text, and FIXErrCode is set back to the check's code so the caller still receives it.
void joinFixed(ImageMatrix& dst, int32_t dstStore, const FixedModel& m, bool cmyk) {
  recording([&] {
    SUBChrCheckChannels(m.stores);
    if (FIXErrCode != 0) {
      const uint8_t c = FIXErrCode;
      const std::string message = errorText(c) + " (Fehlercode " + std::to_string(c) + "). Abbruch.";
      platform::MsgBox(message, platform::kMbOK, m.messageTitle);
      raster::status(std::string(m.messageTitle) + ": " + message);
      FIXErrCode = c;
      return;
    }
    if (cmyk) HPErrFunction = "Farbe CMYK-kombinieren";
    // The final status is written only when the copy was not aborted.
    if (joinChannels(dst, dstStore, static_cast<int>(m.stores.size()), m.mode, m.name, m.progressTitle))
      finalStatus(m.finalText);
  });
}

}  // namespace

void SUBChrSeparate(const ImageMatrix& src, int32_t srcStore) {
  recording([&] {
    raster::requireStore(srcStore);
    raster::requireArray(src);
    // The band count is taken from bhi, held to 32 and then cut to 8 with a warning; a 12-band
    // image gives 12, the box, then 8.
    int64_t n = std::min<int64_t>(src.bhi(), 32);
    if (n > 8) {
      platform::MsgBox("Warnung: Es werden nur maximal 8 Kanäle abgetrennt.", platform::kMbOK, "Farben trennen");
      n = 8;
    }
    // A separation into one of its own channel stores would overwrite what it reads.
    if (srcStore >= 10 && srcStore < 10 + n) platform::raiseFault(platform::kFaultInvalidCall);
    for (int64_t k = 1; k <= n; ++k) {
      // Band k is read from the source, so a band range starting above 1 faults at k = 1 before
      // store 10 is filled.
      if (k < src.blo()) platform::raiseFault(platform::kFaultSubscript);
      const size_t t = static_cast<size_t>(9 + k);
      RMHeader[t] = RMHeader[static_cast<size_t>(srcStore)];
      RMHeader[t].RadMode = "MONO";
      RMHeader[t].ImgNofB = {1, 0};
      RMOccupied[t] = -1;
      RMFileName[t] = "<Separiertes Band " + FIXDescRoman(static_cast<double>(k)) + ">";
      ImageMatrix& out = RMMat[t];
      out.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), 1, 1, 0.0f);
      const std::string title = "Farbkanaltrennung, Band " + FIXDescRoman(static_cast<double>(k));
      const bool goOn = columnBlocks(src.xlo(), src.xhi(), title, [&](int64_t x0, int64_t x1) {
        const size_t bytes = static_cast<size_t>(x1 - x0 + 1) * sizeof(float);
        for (int64_t y = src.ylo(); y <= src.yhi(); ++y)
          std::memcpy(out.row(y, 1) + (x0 - out.xlo()), src.row(y, k) + (x0 - src.xlo()), bytes);
      });
      // After an abort, the stores already filled keep their bands, the later ones are untouched
      // and no final status is written.
      if (!goOn) return;
    }
    finalStatus("Farbkanaltrennung: fertig.");
  });
}

// Every store number is validated before any code is set. Each pair, including a store with
// itself, is compared on the lower bounds of ImgXXXX and ImgYYYY and on the four corners. Later
// findings overwrite earlier ones, so a pair that differs both in column start and in corners
// leaves 69.
void SUBChrCheckChannels(const std::vector<int32_t>& stores) {
  FIXErrCode = 0;
  for (int32_t si : stores) raster::requireStore(si);
  for (int32_t si : stores) {
    if (RMOccupied[static_cast<size_t>(si)] == 0) {
      FIXErrCode = 57;
      return;
    }
    const FIXHeader& a = RMHeader[static_cast<size_t>(si)];
    for (int32_t sj : stores) {
      const FIXHeader& b = RMHeader[static_cast<size_t>(sj)];
      if (a.ImgXXXX.lo != b.ImgXXXX.lo) FIXErrCode = 67;
      if (a.ImgYYYY.lo != b.ImgYYYY.lo) FIXErrCode = 68;
      if (a.GeoSWPX != b.GeoSWPX || a.GeoSWPY != b.GeoSWPY || a.GeoNEPX != b.GeoNEPX || a.GeoNEPY != b.GeoNEPY)
        FIXErrCode = 69;
    }
  }
}

void SUBChrJoinRgb(ImageMatrix& dst, int32_t dstStore) {
  joinFixed(dst, dstStore,
            {{10, 11, 12}, "RGB", "RGB-Bildsynthetisierung", "RGB-Farbkanalverbindung",
             "RGB-Farbkanalverbindung: fertig.", "<Synthetisiertes RGB-Bild>"},
            false);
}

void SUBChrJoinCmyk(ImageMatrix& dst, int32_t dstStore) {
  joinFixed(dst, dstStore,
            {{10, 11, 12, 13}, "CMYK", "CMYK-Bildsynthetisierung", "CMYK-Farbkanalkombination",
             "CMYK-Farbkanalkombination: fertig.", "<Synthetisiertes CMYK-Bild>"},
            true);
}

void SUBChrJoinXy(ImageMatrix& dst, int32_t dstStore) {
  joinFixed(dst, dstStore,
            {{10, 11}, "XY", "XY-Bildsynthetisierung", "XY-Farbkanalverbindung", "XY-Farbkanalverbindung: fertig.",
             "<Synthetisiertes XY-Bild>"},
            false);
}

void SUBChrJoinMulti(ImageMatrix& dst, int32_t dstStore) {
  recording([&] {
    SUBChrCheckChannels({10, 11});
    if (FIXErrCode != 0) {
      const uint8_t c = FIXErrCode;
      const std::string head = "Mehrkanal-Farbsynthese: Weniger als 2 konsistente Bänder in RM10: ... RM17:";
      const std::string message =
          head + "\r\n\r\n" + errorText(c) + " (Fehlercode " + std::to_string(c) + "). Abbruch.";
      platform::MsgBox(message, platform::kMbOK, "Mehrkanal-Farbsynthese");
      raster::status(head + "." + message);
      FIXErrCode = c;
      return;
    }
    int n = 2;
    const char* model = "XY";
    std::vector<int32_t> list{10, 11};
    // Each pass appends one store and checks the whole list. A failing store stays in the list, so
    // no later list passes, and n is the longest consistent run from store 10. For example, 10..13
    // consistent and 14 empty give n = 4 and CMYK; 5..8 stores give MULTI.
    for (int32_t s = 12; s <= 17; ++s) {
      list.push_back(s);
      SUBChrCheckChannels(list);
      if (FIXErrCode == 0) {
        n = static_cast<int>(list.size());
        model = n == 3 ? "RGB" : n == 4 ? "CMYK" : "MULTI";
      }
    }
    // The last check may have left a code from the failed extension, so it is cleared before the
    // join.
    FIXErrCode = 0;
    HPErrFunction = "Mehrkanal-Farbsynthese";
    if (!joinChannels(dst, dstStore, n, model, "<Synthetisiertes Mehrkanal-Bild>",
                      "Farbsynthese aus " + std::to_string(n) + " Farbkanälen"))
      return;
    finalStatus("Mehrkanal-Farbkanalkombination: " + std::to_string(n) + " Farbkanäle synthetisiert.");
  });
}
