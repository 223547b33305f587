#include "private_dir_test.h"

#include "sdk/filetime.h"
#include "sdk/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

class FileTime : public PrivateDirTest {
protected:
    void SetModified(const std::wstring& path, time_t seconds, long nanoseconds) {
        const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host::ToNativePath(path).c_str(), times, 0), 0);
    }
};

struct TicksCase {
    const char* name;
    time_t seconds;
    long nanoseconds;
    std::uint64_t ticks;
};

void PrintTo(const TicksCase& c, std::ostream* os) {
    *os << c.name;
}

class FileTimeTicks : public FileTime, public testing::WithParamInterface<TicksCase> {};

TEST_P(FileTimeTicks, IsHundredNanosecondTicksSince1601) {
    const TicksCase& c = GetParam();
    const std::wstring file = host::CreateUniqueTempFile(L"mtime", L".max");
    SetModified(file, c.seconds, c.nanoseconds);
    EXPECT_EQ(host::FileLastWriteTime(file), c.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileTimeTicks,
    testing::Values(TicksCase{"unixEpoch", 0, 0, 116444736000000000ull},
                    // 2024-01-02 03:04:05.123456789 UTC; the last two nanosecond digits drop.
                    TicksCase{"withNanoseconds", 1704164645, 123456789, 133486382451234567ull},
                    TicksCase{"before1970", -86400, 500, 116443872000000005ull}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTime, BackslashPathsReadTheSameFile) {
    const std::wstring file = host::CreateUniqueTempFile(L"mtime", L".max");
    SetModified(file, 1000, 0);
    std::wstring backslashed = file;
    for (auto& c : backslashed)
        if (c == L'/') c = L'\\';
    EXPECT_EQ(host::FileLastWriteTime(backslashed), host::FileLastWriteTime(file));
    EXPECT_NE(host::FileLastWriteTime(file), 0u);
}

TEST_F(FileTime, IsZeroWhenTheFileCannotBeOpened) {
    const std::wstring dir = host::PrivateTempDir();
    EXPECT_EQ(host::FileLastWriteTime(host::PathJoin(dir, L"missing.max")), 0u);
    EXPECT_EQ(host::FileLastWriteTime(L""), 0u);
    EXPECT_EQ(host::FileLastWriteTime(dir), 0u) << "a directory is no file";

    const std::wstring fifo = host::PathJoin(dir, L"pipe");
    ASSERT_EQ(::mkfifo(host::ToNativePath(fifo).c_str(), 0600), 0);
    EXPECT_NE(host::FileLastWriteTime(fifo), 0u) << "opening a FIFO must not block";

    // A privileged user too: the platform lets nobody read a file whose permissions deny it.
    const std::wstring locked = host::CreateUniqueTempFile(L"locked", L".max");
    ASSERT_EQ(::chmod(host::ToNativePath(locked).c_str(), 0), 0);
    EXPECT_EQ(host::FileLastWriteTime(locked), 0u);
}

TEST_F(FileTime, HandleCallsReadTheTimesOfAnOpenFile) {
    const std::wstring file = host::CreateUniqueTempFile(L"handle", L".max");
    SetModified(file, 1704164645, 123456789);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME written{}, accessed{};
    ASSERT_TRUE(GetFileTime(h, nullptr, &accessed, &written));
    EXPECT_EQ(written.dwHighDateTime, 133486382451234567ull >> 32);
    EXPECT_EQ(written.dwLowDateTime, 133486382451234567ull & 0xFFFFFFFFu);
    EXPECT_EQ(host::TicksOf(written), 133486382451234567ull);
    EXPECT_EQ(host::TicksOf(accessed), 133486382451234567ull);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h)) << "already closed";
    EXPECT_FALSE(GetFileTime(h, nullptr, nullptr, &written));
}

TEST_F(FileTime, HandleCallsRefuseWhatTheyDoNotSupport) {
    const std::wstring file = host::CreateUniqueTempFile(L"handle", L".max");
    const std::wstring dir = host::PrivateTempDir();
    auto open = [](const std::wstring& path, DWORD access, DWORD disposition) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    EXPECT_EQ(open(file, 0x40000000u /* write */, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open(file, GENERIC_READ, CREATE_NEW), INVALID_HANDLE_VALUE) << "the file exists";
    EXPECT_EQ(open(dir, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    int notAHandle = 0;
    FILETIME t{};
    EXPECT_FALSE(GetFileTime(&notAHandle, &t, &t, &t));
    EXPECT_FALSE(CloseHandle(&notAHandle));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

// As on Windows: CREATE_NEW makes an empty file where none is; with FILE_FLAG_DELETE_ON_CLOSE
// the file goes with the handle, and while it is held without sharing its deletion, nobody
// replaces or makes it.
TEST_F(FileTime, ANewFileHeldUntilClosedGoesWithItsHandle) {
    const std::wstring file = host::PrivateTempDir() + L"/made.max";
    const std::string native = host::ToNativePath(file);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    struct stat st {};
    ASSERT_EQ(::stat(native.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(host::IsFileHeldAgainstReplace(native.c_str()));
    EXPECT_EQ(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_NE(::stat(native.c_str(), &st), 0) << "gone with the handle";

    // Without the flag the new file stays; a file that took the name meanwhile stays too.
    h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(::stat(native.c_str(), &st), 0);
    ASSERT_EQ(::unlink(native.c_str()), 0);
    h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW,
                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_EQ(::unlink(native.c_str()), 0);
    const int other = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(other, 0);
    ::close(other);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(::stat(native.c_str(), &st), 0) << "another file of the name stays";
}

TEST(FileTimeValue, IsEightLittleEndianBytesLowWordFirst) {
    static_assert(sizeof(FILETIME) == 8);
    const FILETIME t = host::FileTimeOf(0x0123456789ABCDEFull);
    unsigned char bytes[8];
    std::memcpy(bytes, &t, 8);
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[7], 0x01);
    EXPECT_EQ(host::TicksOf(t), 0x0123456789ABCDEFull);
}

} // namespace
