#pragma once
// File paths. The host's code builds paths with "\" as on Windows; every host entry point that
// takes a path accepts "\" and "/" and works on the normalised form, with "/" only.

#include <string>
#include <string_view>

namespace host {

// Every "\" becomes "/", and a run of separators becomes one ("a\\\b//c" -> "a/b/c"). "." and
// ".." are kept (resolving them could change what a path names through a symbolic link).
std::wstring NormalizePath(std::wstring_view path);
// The normalised path in UTF-8, for the C library and POSIX calls.
std::string ToNativePath(std::wstring_view path);
// a and b joined with one separator between them: one is inserted only when neither side has
// it. An empty side answers the other one (normalised).
std::wstring PathJoin(std::wstring_view a, std::wstring_view b);

// True when path names an existing file that is not a directory (symbolic links followed).
bool FileExists(std::wstring_view path);
bool DirectoryExists(std::wstring_view path);

} // namespace host
