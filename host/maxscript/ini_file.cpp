#include "maxscript/ini_file.h"
#include "sdk/textconv.h"

#include "maxscript/maxscript.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <fstream>
#include <sstream>

namespace maxscript::detail {

namespace {

std::wstring Trim(const std::wstring& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b])))
        ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::vector<std::wstring> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::wstring text = host::FromUtf8(bytes.str());
    if (!text.empty() && text[0] == L'\uFEFF') text.erase(0, 1);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The section a header line opens, or nullopt for other lines.
std::optional<std::wstring> SectionOf(const std::wstring& line) {
    std::wstring t = Trim(line);
    if (t.empty() || t[0] != L'[') return std::nullopt;
    std::size_t close = t.find(L']');
    if (close == std::wstring::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key of a `key=value` line (comments and other lines have none).
std::optional<std::wstring> KeyOf(const std::wstring& line) {
    std::wstring t = Trim(line);
    if (t.empty() || t[0] == L';' || t[0] == L'[') return std::nullopt;
    std::size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

std::wstring ValueOf(const std::wstring& line) {
    return line.substr(line.find(L'=') + 1);
}

// Visits the key lines of every occurrence of `section` (in file order).
template <typename F>
void ForEachKeyLine(const std::vector<std::wstring>& lines, const std::wstring& section, F f) {
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto s = SectionOf(lines[i])) {
            inside = *s == section;
            continue;
        }
        if (!inside) continue;
        if (auto key = KeyOf(lines[i]))
            if (!f(i, *key)) return;
    }
}

[[noreturn]] void Refuse(const std::wstring& what) {
    ThrowRuntimeError(L"SetINISetting: " + what);
}

void Validate(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    if (section.empty() || section != Trim(section) ||
        section.find_first_of(L"]\r\n") != std::wstring::npos)
        Refuse(L"an INI section name cannot be \"" + section + L"\"");
    if (key.empty() || key != Trim(key) || key[0] == L'[' || key[0] == L';' ||
        key.find_first_of(L"=\r\n") != std::wstring::npos)
        Refuse(L"an INI key cannot be \"" + key + L"\"");
    if (value.find_first_of(L"\r\n") != std::wstring::npos)
        Refuse(L"an INI value cannot hold a line break");
}

// Held over a read-modify-write of the file: an exclusive lock on "<file>.lock" beside it, so
// that sessions sharing the file (a second one started from the manager, say) take turns and
// none writes over another's change. The lock file holds nothing and stays.
class IniLock {
public:
    explicit IniLock(const std::filesystem::path& file) {
        std::filesystem::path lock = file;
        lock += ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        int locked = -1;
        do {
            locked = ::flock(fd_, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~IniLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    IniLock(const IniLock&) = delete;
    IniLock& operator=(const IniLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Writes bytes to a new file of a unique name beside file (the rename that replaces file
// stays on one file system), with file's permissions where it exists; its path, or nullopt
// when it could not be written (nothing is left then).
std::optional<std::filesystem::path> WriteTemporary(const std::filesystem::path& file,
                                                    const std::string& bytes) {
    std::string name = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return std::nullopt;
    bool written = true;
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0) written = ::fchmod(fd, existing.st_mode & 07777) == 0;
    for (std::size_t at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(name);
}

} // namespace

std::optional<std::wstring> ReadIniValue(const std::filesystem::path& file,
                                         const std::wstring& section, const std::wstring& key) {
    std::vector<std::wstring> lines = ReadLines(file);
    std::optional<std::wstring> found;
    ForEachKeyLine(lines, section, [&](std::size_t i, const std::wstring& k) {
        if (k != key) return true;
        found = ValueOf(lines[i]);
        return false;
    });
    return found;
}

std::vector<std::wstring> ReadIniKeys(const std::filesystem::path& file,
                                      const std::wstring& section) {
    std::vector<std::wstring> lines = ReadLines(file);
    std::vector<std::wstring> keys;
    ForEachKeyLine(lines, section, [&](std::size_t, const std::wstring& k) {
        keys.push_back(k);
        return true;
    });
    return keys;
}

std::vector<std::wstring> ReadIniSections(const std::filesystem::path& file) {
    std::vector<std::wstring> sections;
    for (const std::wstring& line : ReadLines(file)) {
        auto s = SectionOf(line);
        if (!s) continue;
        bool seen = false;
        for (const auto& existing : sections)
            seen = seen || existing == *s;
        if (!seen) sections.push_back(*s);
    }
    return sections;
}

void WriteIniValue(const std::filesystem::path& file, const std::wstring& section,
                   const std::wstring& key, const std::wstring& value) {
    Validate(section, key, value);
    const IniLock lock(file);
    if (!lock.Held()) Refuse(L"cannot write the INI file " + host::FromUtf8(file.string()));
    std::vector<std::wstring> lines = ReadLines(file);
    std::wstring entry = key + L"=" + value;
    bool replaced = false;
    ForEachKeyLine(lines, section, [&](std::size_t i, const std::wstring& k) {
        if (k != key) return true;
        lines[i] = entry;
        replaced = true;
        return false;
    });
    if (!replaced) {
        // After the last non-blank line of the section's first occurrence, or a new section.
        std::optional<std::size_t> insertAt;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            auto s = SectionOf(lines[i]);
            if (s && insertAt) break;
            if (s && *s == section)
                insertAt = i + 1;
            else if (insertAt && !Trim(lines[i]).empty())
                insertAt = i + 1;
        }
        if (insertAt) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), entry);
        } else {
            lines.push_back(L"[" + section + L"]");
            lines.push_back(entry);
        }
    }
    std::wstring text;
    for (const auto& line : lines)
        text += line + L"\n";
    std::string bytes = host::ToUtf8(text);

    const std::optional<std::filesystem::path> temporary = WriteTemporary(file, bytes);
    if (!temporary) Refuse(L"cannot write the INI file " + host::FromUtf8(file.string()));
    std::error_code error;
    std::filesystem::rename(*temporary, file, error);
    if (error) {
        std::filesystem::remove(*temporary, error);
        Refuse(L"cannot replace the INI file " + host::FromUtf8(file.string()));
    }
}

} // namespace maxscript::detail
