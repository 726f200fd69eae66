// The per-user settings store of the application "Quorel": sections of keys
// with text values. Section and key names match without regard to case, so a
// value written as "OptRelLigExp" in "PiF" is read as "OPTRelLigExp" in "PIF".
//
// The store lives in $XDG_CONFIG_HOME/Quorel/Quorel.ini (~/.config when the
// variable is unset or not absolute), an INI file in UTF-8:
//   [Section]
//   Key=Value
// It is read on first use. A missing, empty or unreadable file gives the
// defaults; lines that are not "[Section]" or "Key=Value" are skipped and the
// good lines kept. Each SaveSetting writes the whole file through a temporary
// file in the same folder and renames it over the old one, so a failed write
// leaves the old file whole; the temporary is named as in platform/tempfile.h.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The value, or `def` when the section or key is missing.
std::string GetSetting(std::string_view section, std::string_view key,
                       std::string_view def = {});
// Stores the value and writes the file. false when the file could not be
// written (lastSystemError() then holds the errno); the value is kept in
// memory either way. A section or key name that the file cannot hold so that
// it reads back the same is refused with EINVAL and nothing is stored: empty
// or with blanks, tabs or CR around it, a line break, a "]" in a section
// name, a "=" in a key or a key beginning with "[", ";" or "#".
bool SaveSetting(std::string_view section, std::string_view key, std::string_view value);

namespace settings {

// $XDG_CONFIG_HOME/Quorel/Quorel.ini or ~/.config/Quorel/Quorel.ini.
std::filesystem::path defaultFile();
// Switches the store to this file and reads it.
void useFile(const std::filesystem::path& file);
// Switches back to defaultFile() and reads it.
void useDefaultFile();
// Keeps everything in memory, starting empty; nothing touches the disk.
void useMemory();
// The file in use ("" in memory mode).
std::filesystem::path currentFile();
// Reads the file in use again, dropping unsaved values.
void reload();
// Writes the file in use now (true in memory mode).
bool flush();

}  // namespace settings
}  // namespace platform
