// libFuzzer target of the SVG symbol tokenizer: the input is the symbol
// file's text, split into lines at LF as the interpreter reads it; the
// directory's styles are then applied as an element pass would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_headless.h"
#include "plot/PLTLIB.h"
#include "plot/QPSUBSVG.h"
#include "platform/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::headless();
  GLBBandEmpty.fill(-9999);
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  SVGSourceLines = QRLList<std::string>(1, static_cast<int32_t>(lines));
  size_t pos = 0;
  for (int32_t i = 1; i <= SVGSourceLines.ubound(); ++i) {
    const size_t f = text.find('\n', pos);
    SVGSourceLines(i) = text.substr(pos, f == std::string::npos ? std::string::npos : f - pos);
    pos = f == std::string::npos ? text.size() : f + 1;
  }
  SVGExecProtocol.clear();
  FIXErrCode = 0;
  SUBSvgTokenize();
  // A colour field the locale cannot read is a fault for the element pass's trap.
  try {
    SUBSvgStyleReset();
    for (int32_t e = 1; e <= SVGElementCount; ++e) {
      SVGElement& el = SVGElements[static_cast<size_t>(e)];
      const SVGStyleLevel level = el.name == "svg" ? SVGStyleLevel::Root
                                  : el.name == "g" ? SVGStyleLevel::Group
                                                   : SVGStyleLevel::Element;
      SUBSvgStyleBegin(level);
      for (size_t a = 1; a < el.attributeNames.size(); ++a)
        SUBSvgStyleApply(level, e, el.attributeNames[a], el.attributeValues[a]);
      if (level == SVGStyleLevel::Root) SUBSvgStyleRootDone();
    }
  } catch (const platform::RuntimeFault&) {
  }
  return 0;
}
