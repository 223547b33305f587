#pragma once
// The INI store behind GetINISetting/SetINISetting: a plain text file of `[section]` headers
// and `key=value` lines. Sections and keys are case-sensitive; values are stored exactly as
// given (quotes and backslashes included); every write goes to disk at once.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace maxscript::detail {

// nullopt when the file, the section or the key is missing.
std::optional<std::wstring> ReadIniValue(const std::filesystem::path& file,
                                         const std::wstring& section, const std::wstring& key);
std::vector<std::wstring> ReadIniKeys(const std::filesystem::path& file,
                                      const std::wstring& section);
std::vector<std::wstring> ReadIniSections(const std::filesystem::path& file);

// Replaces the key's line or adds it (and the section); the file is rewritten through a
// private temporary file of a unique name, so a failed write leaves the old file whole, and
// under a lock that writers in other sessions of the same file take too, so none loses
// another's change. Throws ScriptError for names or values an INI line cannot hold and for
// files that cannot be written.
void WriteIniValue(const std::filesystem::path& file, const std::wstring& section,
                   const std::wstring& key, const std::wstring& value);

} // namespace maxscript::detail
