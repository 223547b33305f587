#include "sdk/filetime.h"

#include "sdk/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

std::uint64_t FileTimeTicks(const struct timespec& unixTime) {
    const std::int64_t seconds =
        static_cast<std::int64_t>(unixTime.tv_sec) + kFileTimeEpochOffsetSeconds;
    if (seconds < 0) return 0;
    return static_cast<std::uint64_t>(seconds) * 10'000'000u +
           static_cast<std::uint64_t>(unixTime.tv_nsec) / 100u;
}

std::uint64_t FileLastWriteTime(std::wstring_view path) {
    if (path.empty()) return 0;
    // Non-blocking, so that a FIFO cannot hang the caller.
    const int fd = ::open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return ok ? FileTimeTicks(st.st_mtim) : 0;
}

} // namespace host
