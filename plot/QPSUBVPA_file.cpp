// QPSUBVPA: the plot-file loop of the command "VPAAssembler----".
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBVPA.h"

namespace {

void vpaStatus(const std::string& text) { HFSStatus(text); }

}  // namespace

// The source image and store play no part; lines draw into the target and its store.
void SUBVpaPlotFile(ImageMatrix& source, int32_t sourceStore, ImageMatrix& target, int32_t targetStore) {
  (void)source;
  (void)sourceStore;
  HPTrapInRunGeneration([&] {
    PLTInitIfNeeded();
    // A cancelled dialog is reported by `FIXErrCode` 91, so the loop is not entered.
    VPAFileName = SUBDatOpenDialog("Vektorplotdatei öffnen", "Vektorplotdateien|*.vpa");
    if (FIXErrCode == 91) {
      vpaStatus("VPA-Plot abgebrochen");
      return;
    }
    // The file is opened in binary so that CR LF endings arrive intact and the CR is stripped by
    // hand after each read.
    std::ifstream in(VPAFileName, std::ios::binary);
    if (!in) platform::raiseFault(platform::kFaultFileNotFound);
    in.seekg(0, std::ios::end);
    const double bytes = static_cast<double>(in.tellg());
    in.seekg(0, std::ios::beg);
    vpaStatus("Vektorplot aus Assemblerdatei ...");
    VPALineNumber = 0;
    // This is reset so that a file with no lines ends with 0, not with a stale code.
    FIXErrCode = 0;
    platform::ProgressSink& bar = HFS().ProgressBar1();
    bar.setMin(1);
    // The bar counts kilobytes. A 250000-byte file gives a maximum of 260, and the value moves to
    // round(position/1000), never below 1.
    bar.setMax(bytes / 1000.0 + 10);
    bar.setValue(1);
    std::string raw;
    // Peeking, rather than testing `getline`, lets a last line without a newline still run, while
    // an empty file runs no line.
    while (in.peek() != std::char_traits<char>::eof()) {
      ++VPALineNumber;
      vpaStatus("Vektorplotassembler: Datei »" + VPAFileName + "«, Zeile " + std::to_string(VPALineNumber));
      std::getline(in, raw);
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      VPALine = platform::fromCp1252(raw);
      const std::streamoff at = static_cast<std::streamoff>(in.tellg());
      // After reading a last line that has no newline, `tellg` fails with -1, so the bar is put at
      // the end.
      const double pos = at < 0 ? bytes : static_cast<double>(at);
      bar.setValue(std::max(1.0, std::nearbyint(pos / 1000.0)));
      // The line's result is written straight into `FIXErrCode`, and the next check reads it.
      SUBVpaExecute(target, targetStore, FIXErrCode);
      if (FIXErrCode == 90) {
        vpaStatus("Vektorplotassembler: Bei STOP- oder PAUSE-Befehl abgebrochen.");
        return;
      }
      if (DIPBasProgress(VPALineNumber, "Vektorplot, Zeile ") != 0) {
        vpaStatus("Vektorplot: Abbruch durch Bediener.");
        FIXErrCode = 91;
        return;
      }
      // Every 10000 lines, store `targetStore` is shown, around a block status, so long plots show
      // progress.
      if (VPALineNumber % 10000 == 0) {
        int32_t s = targetStore;
        HFS().PICShoStore(s);
        vpaStatus("Vektorplot: Block " + std::to_string(VPALineNumber / 10000) + " ... ");
        HFS().PICShoStore(s);
      }
    }
    vpaStatus("Vektorplotassembler: Dateiende erreicht. Fertig.");
  });
}
