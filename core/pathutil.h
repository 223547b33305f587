#pragma once
// File paths. Paths may use "\" and "/" (the host accepts both); paths this code builds use the
// platform's separator.

#include "sdk/wstr.h"

// The separator this platform's paths use.
#ifdef _WIN32
inline constexpr wchar_t kPathSeparator = L'\\';
#else
inline constexpr wchar_t kPathSeparator = L'/';
#endif

// Whether c is "\" or "/".
inline bool IsPathSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}
// folder and name joined with one separator: kPathSeparator is inserted only when folder does
// not end with a separator and name does not start with one. An empty folder gives name, an
// empty name gives folder with a separator at its end.
WStr JoinPath(const WStr& folder, const WStr& name);

// The path without its last component and the separator before it; the path unchanged when it
// has no separator.
WStr GetFolderOfPath(const WStr& path);
// The file name without folder and extension: from after the last separator up to the first
// "." after it; the whole file name when it has no ".".
WStr GetFileBaseName(const WStr& path);

// Whether path has no root: "a.max" and "../lib/a.max" are relative; "/a.max", "\\a.max",
// "C:\a.max" and "\\\\server\\a.max" are not.
bool IsRelativePath(const WStr& path);
// The last component of path (after the last separator); "" when path ends with one.
WStr GetFileNameOfPath(const WStr& path);
// path with "." and "a/.." components taken out, as text (no link is followed).
WStr LexicallyNormalPath(const WStr& path);
// Whether an existing file (not a folder) is at path.
bool IsExistingFile(const WStr& path);
// Whether a and b name one file: the same text, or two spellings that reach the same file or
// place (a linked folder, "..", another case where the file system ignores case, relative and
// full forms). Empty paths name no file.
bool IsSameFile(const WStr& a, const WStr& b);

// Whether s begins with prefix, character by character (case-sensitive).
bool StartsWith(const WStr& s, const WStr& prefix);

// The file:// address of an absolute path: every "\" becomes "/", a path that does not begin
// with "/" (one with a drive, "C:/...") gets one in front, and every byte of the path's UTF-8
// form other than letters, digits and "-._~/:" is percent-encoded: "/a b/x.html" gives
// "file:///a%20b/x.html", "C:\x.html" gives "file:///C:/x.html".
WStr FileUrl(const WStr& path);
