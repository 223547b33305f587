#include "core/hosttempfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/pathutil.h"
#include "core/tempfolders.h"
#include "sdk/textconv.h"

namespace {

constexpr int kNameAttempts = 100;

bool HasSeparator(const WStr& s) {
    for (wchar_t c : s.str())
        if (IsPathSeparator(c)) return true;
    return false;
}

std::wstring RandomPart() {
    static const wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kChars)) - 2);
    std::wstring part(8, L'0');
    for (wchar_t& c : part)
        c = kChars[pick(engine)];
    return part;
}

} // namespace

HostTempFile::HostTempFile(const WStr& stem, const WStr& extension) {
    if (HasSeparator(stem) || HasSeparator(extension))
        throw std::invalid_argument("temporary file name holds a separator");
    const WStr folder = GetHostDirWithSlash();
    if (folder.isNull())
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "the host has no temporary folder");
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        WStr path = JoinPath(folder, stem + L"-" + WStr(RandomPart()) + extension);
        const int fd = ::open(host::ToUtf8(path.str()).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            path_ = std::move(path);
            return;
        }
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "cannot create temporary file");
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists),
                            "no free temporary file name");
}

HostTempFile::~HostTempFile() {
    Remove();
}

HostTempFile::HostTempFile(HostTempFile&& other) noexcept : path_(std::move(other.path_)) {
    other.path_ = WStr();
}

HostTempFile& HostTempFile::operator=(HostTempFile&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        other.path_ = WStr();
    }
    return *this;
}

void HostTempFile::Remove() {
    if (path_.isNull()) return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(host::ToUtf8(path_.str())), ignored);
    path_ = WStr();
}
