// The settings store: one INI file, names compared without regard to case.
#include "platform/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/fault.h"
#include "platform/tempfile.h"
#include "platform/text.h"

namespace platform {
namespace {

using Keys = std::map<std::string, std::string, ILess>;
using Sections = std::map<std::string, Keys, ILess>;

// The one store behind every function: memory means nothing is read or written; loaded means data
// already reflects the file, so ensureLoaded reads at most once until a switch or reload clears
// it.
struct Store {
  bool memory = false;
  bool loaded = false;
  std::filesystem::path file;  // empty: defaultFile()
  Sections data;
};

Store& store() {
  static Store s;
  return s;
}

// Values may hold any text; line breaks and backslashes are escaped so that
// one value stays one line.
std::string escape(std::string_view v) {
  // A backslash becomes two backslashes and a line break becomes a backslash and "n" or "r", so
  // unescape gives back the exact value.
  std::string out;
  for (char c : v) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}
std::string unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash before any other character, or at the end, stays as it is, so hand-written
    // values still read.
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char n = v[i + 1];
      if (n == '\\' || n == 'n' || n == 'r') {
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : '\\';
        ++i;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

Sections parse(std::istream& in) {
  Sections out;
  Keys* section = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l = trimmed(line);
    if (l.empty() || l.front() == ';' || l.front() == '#') continue;
    if (l.front() == '[') {
      const size_t close = l.find(']');
      const std::string_view name =
          close == std::string_view::npos ? std::string_view() : trimmed(l.substr(1, close - 1));
      // "[abc" with no "]" and "[ ]" both give an empty name.
      if (name.empty()) {
        section = nullptr;  // unreadable or nameless header: skip its lines
        continue;
      }
      // A repeated header reuses its section, and ILess makes "[PIF]" and "[pif]" one section; a
      // repeated key keeps its last value.
      section = &out[std::string(name)];
      continue;
    }
    const size_t eq = l.find('=');
    if (!section || eq == std::string_view::npos) continue;
    const std::string_view key = trimmed(l.substr(0, eq));
    if (key.empty()) continue;
    // The value is everything after "=", blanks included; only the line end goes.
    std::string_view raw = std::string_view(line).substr(line.find('=') + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    (*section)[std::string(key)] = unescape(raw);
  }
  return out;
}

// Whether a name is written and read back unchanged: as "[name]" for a
// section, as "name=" for a key. The reader trims blanks, tabs and CR around
// names, ends a section name at the first "]" and a key at the first "=", and
// takes lines beginning with "[", ";" or "#" for section heads and comments.
bool storableName(std::string_view name, bool section) {
  // "Key " fails here: trimming shortens it, and it would not read back the same.
  if (name.empty() || trimmed(name).size() != name.size()) return false;
  if (name.find_first_of("\r\n") != std::string_view::npos) return false;
  if (section) return name.find(']') == std::string_view::npos;
  return name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';' &&
         name.front() != '#';
}

std::filesystem::path fileInUse() {
  Store& s = store();
  return s.file.empty() ? settings::defaultFile() : s.file;
}

void ensureLoaded() {
  Store& s = store();
  if (s.loaded) return;
  // Set before reading, so a missing or unreadable file counts as loaded, with no values, and is
  // not retried until reload or a switch.
  s.loaded = true;
  s.data.clear();
  if (s.memory) return;
  std::ifstream in(fileInUse(), std::ios::binary);
  if (in) s.data = parse(in);
}

bool writeFile() {
  Store& s = store();
  if (s.memory) return true;
  const std::filesystem::path target = fileInUse();
  const std::filesystem::path dir = target.parent_path();
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (ec) {
    setLastSystemError(ec.value());
    return false;
  }
  std::ostringstream text;
  // The file is rewritten in ILess order from data alone: comments and skipped lines of the read
  // file are lost.
  for (const auto& [name, keys] : s.data) {
    text << '[' << name << "]\n";
    for (const auto& [k, v] : keys) text << k << '=' << escape(v) << '\n';
    text << '\n';
  }
  const std::string bytes = text.str();

  std::string tmp;
  // open's mode is reduced by the umask; fchmod then sets 0600 exactly.
  const int fd = createTempBeside(target.string(), tmp, 0600);
  if (fd < 0) {
    setLastSystemError(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  size_t done = 0;
  int err = 0;
  // write may take fewer bytes than asked; the loop goes on from there, and EINTR is simply
  // retried.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += size_t(n);
  }
  if (::close(fd) != 0 && !err) err = errno;
  // rename replaces the target in one step; on any error the temporary goes and the old file stays
  // whole.
  if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    setLastSystemError(err);
    return false;
  }
  return true;
}

}  // namespace

std::string GetSetting(std::string_view section, std::string_view key, std::string_view def) {
  ensureLoaded();
  const Sections& d = store().data;
  const auto s = d.find(std::string(section));
  if (s == d.end()) return std::string(def);
  const auto k = s->second.find(std::string(key));
  return k == s->second.end() ? std::string(def) : k->second;
}

bool SaveSetting(std::string_view section, std::string_view key, std::string_view value) {
  if (!storableName(section, true) || !storableName(key, false)) {
    setLastSystemError(EINVAL);
    return false;
  }
  ensureLoaded();
  // Stored before the write, so GetSetting sees the value even when writeFile fails.
  store().data[std::string(section)][std::string(key)] = std::string(value);
  return writeFile();
}

namespace settings {

std::filesystem::path defaultFile() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored; with HOME empty or unset the password entry is asked,
  // and failing that ".".
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return base / "Quorel" / "Quorel.ini";
}

void useFile(const std::filesystem::path& file) {
  Store& s = store();
  s.memory = false;
  s.file = file;
  s.loaded = false;
  // Reads at once, unlike useDefaultFile, which leaves the read to the next use.
  ensureLoaded();
}

void useDefaultFile() {
  Store& s = store();
  s.memory = false;
  s.file.clear();
  s.loaded = false;  // read again on next use
  s.data.clear();
}

void useMemory() {
  Store& s = store();
  s.memory = true;
  s.file.clear();
  s.data.clear();
  // Marked loaded so ensureLoaded never reads a file in this mode.
  s.loaded = true;
}

std::filesystem::path currentFile() { return store().memory ? std::filesystem::path() : fileInUse(); }

void reload() {
  Store& s = store();
  // In memory mode there is no file, so the values are kept.
  if (s.memory) return;
  s.loaded = false;
  ensureLoaded();
}

bool flush() {
  // Loading first keeps a flush before any read from overwriting the file with an empty store.
  ensureLoaded();
  return writeFile();
}

}  // namespace settings
}  // namespace platform
