#pragma once
// The wide-character C runtime calls of the host's platform that POSIX lacks. Paths take "\"
// or "/" and are normalised to "/"; there are no drive letters.

#include <cstdio>

// Buffer sizes, in characters with the terminating zero, that _wsplitpath assumes.
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;

// Sharing mode that denies nothing (accepted and ignored: POSIX has no sharing modes).
constexpr int _SH_DENYNO = 0x40;

// Splits the normalised path into drive (always empty), directory (up to and with the last
// "/"), file name and extension (from the last "." of the name, with the dot). Any output may
// be null; longer parts are cut to the buffer sizes above.
void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);

// fopen of the path in UTF-8. mode starts with r, w or a, then "+", "b", "t" in any order
// (t is dropped, as are the platform's other flags and a ",ccs=" suffix); shflag is ignored. A
// file opened to be read only is refused as CreateFileW refuses it (filetime.h).
// Null with errno EINVAL for a null argument or a bad mode.
std::FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int shflag);

// The decimal number at the start of text (leading blanks and a sign allowed), saturated to the
// 32-bit range of the platform's long; 0 when there is none or text is null.
long _wtol(const wchar_t* text);
