#pragma once
// The host's temporary folder: a private directory per user and per process (mode 0700, made
// with mkdtemp under $TMPDIR or /tmp, never /tmp itself), so that the fixed file names that
// host code writes there cannot meet another user's or another process's files.

#include "sdk/maxtypes.h"

#include <string>
#include <string_view>

namespace host {

// The directory, without a trailing separator. Created on first use (and again after
// RemovePrivateTempDir, or in a forked child); its owner and mode are checked. At normal exit
// it is removed when empty. Throws std::runtime_error when it cannot be created.
std::wstring PrivateTempDir();
// Removes the directory and everything in it, when this process made it.
void RemovePrivateTempDir();
// The system's temporary folder, shared by every user: $TMPDIR when it names an existing folder
// by an absolute path of at most 200 characters, else /tmp; without a trailing separator. The
// private directory is made inside it.
std::wstring SystemTempDir();
// Creates a new empty file in PrivateTempDir() named prefix + six random characters + suffix,
// exclusively (never an existing file) with mode 0600, and answers its path. A separator in
// prefix or suffix throws std::invalid_argument; a failure to create throws std::system_error.
std::wstring CreateUniqueTempFile(std::wstring_view prefix, std::wstring_view suffix);

} // namespace host

// The system's temporary folder (SystemTempDir(), not the private one: that is the core
// interface's directory 29) with a trailing "/". Answers the length without the terminating
// zero; when the buffer of bufferLength characters is too small, the length needed including
// the zero, and the buffer is left alone; 0 on failure.
DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer);
