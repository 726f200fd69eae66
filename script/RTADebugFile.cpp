/*
 * Splits the bytes at CR LF, lone CR or lone LF and rejoins them with CR LF before converting;
 * "a\rb\n\nc" gives "a\r\nb\r\n\r\nc\r\n".
 */
#include "script/RTADebugFile.h"

#include "platform/text.h"

std::string RTAProgramFromFileBytes(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16 + 2);
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    out.append(bytes, start, i - start).append("\r\n");
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) out.append(bytes, start, std::string::npos).append("\r\n");
  return platform::fromCp1252(out);
}
