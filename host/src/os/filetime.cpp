#include "sdk/filetime.h"

#include "sdk/paths.h"
#include "src/os/readaccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <unordered_set>

namespace {

struct FileHandle {
    int fd;
    dev_t device;
    ino_t inode;
    DWORD shareMode;
    // The native path of a file deleted when the handle is closed; empty for none.
    std::string deleteOnClose;
};

// The open handles, so that a stray or closed handle is refused instead of dereferenced.
std::unordered_set<FileHandle*>& OpenHandles() {
    static std::unordered_set<FileHandle*> handles;
    return handles;
}

FileHandle* Lookup(HANDLE handle) {
    auto* file = static_cast<FileHandle*>(handle);
    return OpenHandles().count(file) ? file : nullptr;
}

} // namespace

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD shareMode, void* /*security*/,
                   DWORD disposition, DWORD flags, HANDLE /*templateFile*/) {
    if (!path || !*path || access != GENERIC_READ ||
        (disposition != OPEN_EXISTING && disposition != CREATE_NEW))
        return INVALID_HANDLE_VALUE;
    const std::string native = host::ToNativePath(path);
    // A new file only where none is; an existing one as every read of the host opens it.
    const int fd = disposition == CREATE_NEW
                       ? ::open(native.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                       : host::OpenForReading(native.c_str());
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    auto* file = new FileHandle{fd, st.st_dev, st.st_ino, shareMode,
                                (flags & FILE_FLAG_DELETE_ON_CLOSE) ? native : std::string()};
    OpenHandles().insert(file);
    return file;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    const FileHandle* file = Lookup(handle);
    struct stat st {};
    if (!file || ::fstat(file->fd, &st) != 0) return FALSE;
    if (creation) *creation = host::FileTimeOf(host::FileTimeTicks(st.st_ctim));
    if (lastAccess) *lastAccess = host::FileTimeOf(host::FileTimeTicks(st.st_atim));
    if (lastWrite) *lastWrite = host::FileTimeOf(host::FileTimeTicks(st.st_mtim));
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    FileHandle* file = Lookup(handle);
    if (!file) return FALSE;
    OpenHandles().erase(file);
    // The file it made goes, unless another file has taken its name meanwhile.
    struct stat st {};
    if (!file->deleteOnClose.empty() && ::stat(file->deleteOnClose.c_str(), &st) == 0 &&
        st.st_dev == file->device && st.st_ino == file->inode)
        ::unlink(file->deleteOnClose.c_str());
    ::close(file->fd);
    delete file;
    return TRUE;
}

namespace host {

std::uint64_t FileTimeTicks(const struct timespec& unixTime) {
    const std::int64_t seconds =
        static_cast<std::int64_t>(unixTime.tv_sec) + kFileTimeEpochOffsetSeconds;
    if (seconds < 0) return 0;
    return static_cast<std::uint64_t>(seconds) * 10'000'000u +
           static_cast<std::uint64_t>(unixTime.tv_nsec) / 100u;
}

bool IsFileHeldAgainstReplace(const char* nativePath) {
    struct stat st {};
    if (!nativePath || ::stat(nativePath, &st) != 0) return false;
    for (const FileHandle* file : OpenHandles())
        if (file->device == st.st_dev && file->inode == st.st_ino &&
            (file->shareMode & FILE_SHARE_DELETE) == 0)
            return true;
    return false;
}

std::uint64_t FileLastWriteTime(std::wstring_view path) {
    const std::wstring text(path);
    HANDLE file = CreateFileW(text.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    FILETIME written{};
    const bool ok = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    return ok ? TicksOf(written) : 0;
}

} // namespace host
