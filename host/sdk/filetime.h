#pragma once
// File times as the host keeps them: 100-nanosecond ticks since 1601-01-01 (UTC), and the
// platform's minimal file-handle calls that read them.

#include "sdk/maxtypes.h"

#include <cstdint>
#include <ctime>
#include <string_view>

static_assert(sizeof(FILETIME) == 8);

using HANDLE = void*;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(std::intptr_t{-1});

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

// Opens an existing file for reading ("\" or "/" separators), or with CREATE_NEW makes an empty
// file that must not exist yet. Only access GENERIC_READ is supported; of the flags only
// FILE_FLAG_DELETE_ON_CLOSE (the file goes when the handle is closed); security and template are
// ignored. A directory, a missing or unreadable file (also one whose permissions deny a
// privileged user reading, or one that another program holds locked; CREATE_NEW: one that exists
// or cannot be made), or another access or disposition answers INVALID_HANDLE_VALUE. Sharing as
// Windows has it, within the process: while a handle without FILE_SHARE_DELETE is open, the host
// replaces and deletes that file no more (a save over it fails, "deleteFile" answers false).
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD shareMode, void* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// The file's times; any output may be null. Creation answers the status-change time (the
// nearest that POSIX keeps). FALSE for a handle that CreateFileW did not answer or that is
// closed.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// FALSE for a handle that CreateFileW did not answer or that is already closed.
BOOL CloseHandle(HANDLE handle);

namespace host {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffsetSeconds = 11644473600;

// (seconds + 11644473600) * 10^7 + nanoseconds / 100; 0 for a time before 1601.
std::uint64_t FileTimeTicks(const struct timespec& unixTime);

constexpr std::uint64_t TicksOf(const FILETIME& t) {
    return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}
constexpr FILETIME FileTimeOf(std::uint64_t ticks) {
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The last-write time of the file at path: opened for reading with shared read access, its
// times read, the handle closed. 0 when it cannot be opened or its times cannot be read.
std::uint64_t FileLastWriteTime(std::wstring_view path);

// Whether an open handle of CreateFileW holds the file at the native (UTF-8) path without
// sharing its deletion: Windows' sharing violation for whoever would replace or delete it.
bool IsFileHeldAgainstReplace(const char* nativePath);
// The system's words for that refusal.
inline constexpr const wchar_t* kSharingViolationText =
    L"The process cannot access the file because it is being used by another process.";

} // namespace host
