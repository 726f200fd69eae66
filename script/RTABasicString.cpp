// A script as the lines of a Basic string definition, for programs that carry
// a script inside their own source.
#include "script/RTABasicString.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/HFSERVICES.h"
#include "fixlib/FIXLIB.h"
#include "platform/tempfile.h"

void QRLRtaToBasicString(const std::string& source, const std::string& target) {
  FIXErrCode = 0;
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    FIXErrCode = 38;
    return;
  }
  std::string temp;
  // Output goes to a temporary file beside the target, which is renamed over the target only after
  // every write and the close succeed, so the target is never partly replaced.
  const int fd = platform::createTempBeside(target, temp);
  std::FILE* out = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (!out) {
    if (fd >= 0) ::close(fd);
    if (!temp.empty()) std::remove(temp.c_str());
    FIXErrCode = 39;
    return;
  }
  HFSStatus("RTA-Programm in Basic-Stringdefinition umwandeln ...");
  std::string text = "Dim r as String\r\nr = \"\"\r\n";
  std::string line;
  int64_t count = 0;
  bool ok = true;
  // Each line's text is written at once, so memory does not grow with the file; the loop stops at
  // the first failed write.
  while (ok && std::getline(in, line)) {
    ++count;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != ';') {
      std::string part = line.substr(0, line.find(';'));
      for (char& c : part)
        if (c == '\t') c = ' ';
      const size_t first = part.find_first_not_of(' ');
      // Example: "\t mov a b ; x" becomes "mov a b"; a line holding only blanks before its ";"
      // becomes empty and still yields an empty string line.
      part = first == std::string::npos ? std::string() : part.substr(first, part.find_last_not_of(' ') - first + 1);
      text += "r = r & \"";
      // A quote inside the line is doubled, or the Basic string would end there.
      for (char c : part) {
        text += c;
        if (c == '"') text += '"';
      }
      text += "\" & vbCrLf\r\n";
    }
    HFSStatus("RTA-Programm in Basic-Stringdefinition umwandeln, Zeile " + std::to_string(count));
    ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    text.clear();
  }
  // With an empty source the loop never runs, so this writes the two header lines on their own.
  if (ok && !text.empty()) ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (in.bad()) ok = false;
  // The file is closed in every case before the result is judged, and a failed close also counts
  // as a write failure.
  ok = (std::fclose(out) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    FIXErrCode = in.bad() ? 38 : 39;
    return;
  }
  HFSStatus("RTA-Programm in Basic-Stringdefinition umwandeln: Fertig. ");
}
