// libFuzzer target of the text editor's file reading: the input is the file
// chosen in the open dialog, loaded into the text window (the recording double
// hands the text back unchanged) and written again. A file of one line-end
// style comes back byte for byte; a file the editor refuses stays as it was.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPSUBDAT.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "fuzz/fuzz_util.h"
#include "platform/dialogs.h"

namespace {

// Whether every line end of the bytes is of one kind (CR LF, CR or LF).
bool oneLineEndStyle(std::string_view s) {
  int kinds = 0;  // bit 0 CR LF, bit 1 CR, bit 2 LF
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') {
        kinds |= 1;
        ++i;
      } else {
        kinds |= 2;
      }
    } else if (s[i] == '\n') {
      kinds |= 4;
    }
  }
  return kinds == 0 || kinds == 1 || kinds == 2 || kinds == 4;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = fuzz::headless();
  static HFHeadless hf;
  static const bool answered = (h.answerBox("", platform::kIdOK, -1), true);  // every box: OK
  (void)answered;
  HFInstall(&hf);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::writeInput(data, size, "input.txt");
  h.clearRecords();
  hf.textWindowShows.clear();
  hf.textWindowEdits.clear();
  hf.text2.log.clear();
  h.answerOpen(path);
  FIXErrCode = 0;
  FIXAbortSignal = 0;
  GLBEditorText.clear();
  SUBDatEditTextFile();
  const std::string after = slurp(path);
  if (hf.textWindowShows.empty()) {
    FUZZ_CHECK(after == bytes);  // refused: untouched
  } else if (FIXErrCode == 0 && oneLineEndStyle(bytes)) {
    FUZZ_CHECK(after == bytes);
  }
  HFInstall(nullptr);
  return 0;
}
