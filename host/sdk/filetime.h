#pragma once
// File times as the host keeps them: 100-nanosecond ticks since 1601-01-01 (UTC).

#include <cstdint>
#include <ctime>
#include <string_view>

namespace host {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffsetSeconds = 11644473600;

// (seconds + 11644473600) * 10^7 + nanoseconds / 100; 0 for a time before 1601.
std::uint64_t FileTimeTicks(const struct timespec& unixTime);

// The last-write time of the file at path, opened for reading ("\" or "/" separators); 0 when
// it cannot be opened (missing, unreadable, or a directory).
std::uint64_t FileLastWriteTime(std::wstring_view path);

} // namespace host
