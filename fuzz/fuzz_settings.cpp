// The settings file reader. Whatever it keeps of a file must come back the
// same after the store has written the file and read it again.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "platform/settings.h"

namespace {

// Candidate section and key names: whatever stands between "[" and "]" and
// before "=" on each line, with and without the blanks around them.
std::vector<std::pair<std::string, std::string>> candidates(std::string_view text) {
  std::set<std::string> sections = {"Options"}, keys = {"OPTRelLigExp"};
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const size_t open = line.find('['), close = line.find(']');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
      sections.insert(std::string(line.substr(open + 1, close - open - 1)));
    }
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos) keys.insert(std::string(line.substr(0, eq)));
    start = end + 1;
    if (sections.size() * keys.size() > 256) break;
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& s : sections)
    for (const std::string& k : keys) out.emplace_back(s, k);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeInput(data, size, "Quorel.ini");
  platform::settings::useFile(path);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto names = candidates(text);
  std::vector<std::string> before;
  for (const auto& [s, k] : names) before.push_back(platform::GetSetting(s, k, "\x7f"));
  FUZZ_CHECK(platform::settings::flush());
  platform::settings::reload();
  for (size_t i = 0; i < names.size(); ++i)
    FUZZ_CHECK(platform::GetSetting(names[i].first, names[i].second, "\x7f") == before[i]);
  return 0;
}
