#include "src/files/replacefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "sdk/filetime.h"
#include "sdk/textconv.h"

namespace host::files {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSuffix = ".tvhsave";

// FNV-1a: the same name gives the same prefix in every process.
std::uint64_t NameHash(const std::string& name) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Whether fd is still the file at path (nobody removed or replaced it meanwhile).
bool StillAt(int fd, const fs::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes the temporary files of earlier writes to the same target whose writer is gone (no
// lock on them); those of a write under way elsewhere stay.
void RemoveLeftovers(const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().native();
        if (name.size() <= prefix.size() + std::char_traits<char>::length(kSuffix) ||
            name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(kSuffix))
            continue;
        Descriptor fd(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && StillAt(fd.get(), entry.path()))
            ::unlink(entry.path().c_str());
    }
}

// Whether the existing target may be replaced: the host saves over no read-only file. The
// owner's write bit is what the file's read-only attribute is here (a privileged process
// passes access checks whatever the bits say).
bool ReadOnly(const fs::path& target) {
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (ec || !fs::exists(st)) return false;
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) return true;
    return ::access(target.c_str(), W_OK) != 0 && errno == EACCES;
}

// Creates and locks a new temporary file for target; answers its descriptor (or -1) and path.
int CreateTemporary(const fs::path& target, fs::path& temp) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.parent_path();
    const std::string prefix = TemporaryPrefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[40];
        std::snprintf(unique, sizeof unique, "%lx-%x", static_cast<unsigned long>(::getpid()),
                      counter.fetch_add(1));
        temp = folder / (prefix + unique + kSuffix);
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Another write's clean-up may have taken the file between creating and locking it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillAt(fd, temp)) return fd;
        ::close(fd);
    }
    return -1;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string TemporaryPrefix(const fs::path& target) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "~%016llx.",
                  static_cast<unsigned long long>(NameHash(target.filename().native())));
    return prefix;
}

bool ReplaceFile(const fs::path& target, const std::vector<std::uint8_t>& bytes,
                 std::wstring& error) {
    error = L"the file cannot be written";
    if (ReadOnly(target)) {
        error = L"the file is read-only";
        return false;
    }
    // What the system said, for the user: "the file cannot be written: No space left on device".
    const auto failed = [&error](int code) {
        if (code != 0)
            error =
                L"the file cannot be written: " + FromUtf8(std::system_category().message(code));
        return false;
    };
    std::error_code ec;
    if (fs::is_directory(target, ec)) return failed(EISDIR);
    if (IsFileHeldAgainstReplace(target.c_str())) {
        error = std::wstring(L"the file cannot be written: ") + kSharingViolationText;
        return false;
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    RemoveLeftovers(folder, TemporaryPrefix(target));

    fs::path temp;
    Descriptor fd(CreateTemporary(target, temp));
    if (fd.get() < 0) return failed(errno);
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 07777);
    // The lock lasts until the rename is done, so no clean-up takes the file meanwhile.
    if (!WriteAll(fd.get(), bytes) || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return failed(code);
    }
    if (!fd.Close()) return failed(errno);
    error.clear();
    return true;
}

} // namespace host::files
