#include "sdk/tempdir.h"

#include "sdk/textconv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Leaves room under the 260 characters of GetTempPathW for the directory's own name.
constexpr std::size_t kMaxBaseLength = 200;

struct TempDirState {
    std::string path; // UTF-8, no trailing separator; empty when none
    pid_t owner = 0;  // the process that made it
    bool exitHookInstalled = false;
};

TempDirState& State() {
    static TempDirState state;
    return state;
}

bool IsOurPrivateDir(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}

std::string BaseDir() {
    const char* env = std::getenv("TMPDIR");
    if (env && env[0] == '/' && std::strlen(env) <= kMaxBaseLength) {
        std::string base = env;
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        struct stat st {};
        if (::stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return base;
    }
    return "/tmp";
}

// Removes the directory at exit if it is empty (rmdir refuses otherwise), and only in the
// process that made it: a forked child must not remove its parent's directory.
void RemoveIfEmptyAtExit() {
    const TempDirState& state = State();
    if (!state.path.empty() && state.owner == ::getpid()) ::rmdir(state.path.c_str());
}

std::string CreatePrivateDir() {
    std::string pattern = BaseDir() + "/torvanes-" + std::to_string(::geteuid()) + "-" +
                          std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the private temporary directory " + pattern + ": " +
                                 std::strerror(errno));
    // mkdtemp already asks for 0700; make sure no umask or inherited ACL changed that.
    ::chmod(pattern.c_str(), 0700);
    if (!IsOurPrivateDir(pattern)) {
        ::rmdir(pattern.c_str());
        throw std::runtime_error("the private temporary directory " + pattern +
                                 " is not owned by this user with mode 0700");
    }
    return pattern;
}

const std::string& PrivateTempDirUtf8() {
    TempDirState& state = State();
    if (state.path.empty() || state.owner != ::getpid() || !IsOurPrivateDir(state.path)) {
        state.path = CreatePrivateDir();
        state.owner = ::getpid();
        if (!state.exitHookInstalled) {
            std::atexit(RemoveIfEmptyAtExit);
            state.exitHookInstalled = true;
        }
    }
    return state.path;
}

bool HasSeparator(std::wstring_view text) {
    return text.find_first_of(L"/\\") != std::wstring_view::npos;
}

} // namespace

std::wstring SystemTempDir() {
    return FromUtf8(BaseDir());
}

std::wstring PrivateTempDir() {
    return FromUtf8(PrivateTempDirUtf8());
}

void RemovePrivateTempDir() {
    TempDirState& state = State();
    if (state.path.empty() || state.owner != ::getpid()) return;
    std::error_code ignored;
    std::filesystem::remove_all(state.path, ignored);
    state.path.clear();
}

std::wstring CreateUniqueTempFile(std::wstring_view prefix, std::wstring_view suffix) {
    if (HasSeparator(prefix) || HasSeparator(suffix))
        throw std::invalid_argument(
            "a temporary file's prefix and suffix must not hold a separator");
    const std::string tail = ToUtf8(suffix);
    std::string pattern = PrivateTempDirUtf8() + "/" + ToUtf8(prefix) + "XXXXXX" + tail;
    // mkstemps creates with O_CREAT | O_EXCL and mode 0600, retrying on a name in use.
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(tail.size()));
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot create a temporary file like " + pattern);
    ::fchmod(fd, 0600);
    ::close(fd);
    return FromUtf8(pattern);
}

} // namespace host

DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer) {
    std::wstring path = host::SystemTempDir();
    if (path.empty()) return 0;
    if (path.back() != L'/') path += L'/';
    const auto length = static_cast<DWORD>(path.size());
    if (!buffer || bufferLength <= length) return length + 1;
    path.copy(buffer, length);
    buffer[length] = L'\0';
    return length;
}
