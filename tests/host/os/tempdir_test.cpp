#include "private_dir_test.h"

#include "sdk/paths.h"
#include "sdk/textconv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace {

struct stat StatOf(const std::wstring& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(host::ToNativePath(path).c_str(), &st), 0) << host::ToUtf8(path);
    return st;
}

// Runs body in a forked child and answers what it wrote to its pipe. The child ends with
// exit(0), so its exit hooks run.
std::string InChild(void (*body)(int writeFd)) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::close(fds[1]);
        std::exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return out;
}

void WriteText(int fd, const std::string& text) {
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
}

using PrivateTempDir = PrivateDirTest;

TEST_F(PrivateTempDir, IsAFreshDirectoryOfThisUserWithMode0700) {
    const std::wstring dir = host::PrivateTempDir();
    const struct stat st = StatOf(dir);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_NE(dir, L"/tmp");
    EXPECT_NE(dir.back(), L'/');
    EXPECT_EQ(host::PrivateTempDir(), dir) << "stable within the process";
}

// GetTempPathW is the system's folder, which holds the private one; they differ.
TEST_F(PrivateTempDir, GetTempPathAnswersTheSystemFolderWithATrailingSlash) {
    wchar_t buffer[261];
    const std::uint32_t length = GetTempPathW(261, buffer);
    const std::wstring expected = host::SystemTempDir() + L"/";
    EXPECT_NE(expected, host::PrivateTempDir() + L"/");
    EXPECT_EQ(host::PrivateTempDir().rfind(expected, 0), 0u);
    ASSERT_EQ(length, expected.size());
    EXPECT_LE(length, 260u);
    EXPECT_EQ(std::wstring(buffer), expected);

    wchar_t small[4] = {L'k', L'e', L'e', L'p'};
    EXPECT_EQ(GetTempPathW(4, small), expected.size() + 1) << "the size needed, with the zero";
    EXPECT_EQ(small[0], L'k');
    EXPECT_EQ(GetTempPathW(length, buffer), length + 1) << "no room for the zero";
}

TEST_F(PrivateTempDir, IsDistinctPerProcessAndAChildNeverRemovesItsParents) {
    const std::wstring mine = host::PrivateTempDir();
    const std::string childs = InChild([](int fd) {
        WriteText(fd, host::ToUtf8(host::PrivateTempDir()));
        host::RemovePrivateTempDir();
    });
    EXPECT_FALSE(childs.empty());
    EXPECT_NE(host::FromUtf8(childs), mine);
    EXPECT_TRUE(host::DirectoryExists(mine));
}

TEST_F(PrivateTempDir, IsRemovedAtExitOnlyWhenEmpty) {
    const std::string empty =
        InChild([](int fd) { WriteText(fd, host::ToUtf8(host::PrivateTempDir())); });
    EXPECT_FALSE(host::DirectoryExists(host::FromUtf8(empty)));

    const std::string used = InChild([](int fd) {
        host::CreateUniqueTempFile(L"keep", L".txt");
        WriteText(fd, host::ToUtf8(host::PrivateTempDir()));
    });
    EXPECT_TRUE(host::DirectoryExists(host::FromUtf8(used)));
    std::error_code ignored;
    std::filesystem::remove_all(used, ignored);
}

TEST_F(PrivateTempDir, CleanupRemovesEverythingAndTheNextUseMakesANewOne) {
    const std::wstring first = host::PrivateTempDir();
    const std::wstring file = host::CreateUniqueTempFile(L"x", L"");
    host::RemovePrivateTempDir();
    EXPECT_FALSE(host::DirectoryExists(first));
    EXPECT_FALSE(host::FileExists(file));
    const std::wstring second = host::PrivateTempDir();
    EXPECT_NE(second, first);
    EXPECT_TRUE(host::DirectoryExists(second));
}

TEST_F(PrivateTempDir, LiesUnderTmpdirWhenItIsSet) {
    const std::string base = host::ToNativePath(host::PrivateTempDir()) + "/base";
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", (base + "/").c_str(), 1);
    const std::string child = InChild([](int fd) {
        WriteText(fd, host::ToUtf8(host::PrivateTempDir()));
        host::RemovePrivateTempDir();
    });
    old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_EQ(child.rfind(base + "/torvanes-", 0), 0u) << child;
}

TEST_F(PrivateTempDir, TheSystemFolderFollowsTmpdirWhenItIsUsable) {
    const std::string base = host::ToNativePath(host::PrivateTempDir()) + "/system";
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    const struct {
        std::string tmpdir;
        std::string expected;
    } cases[] = {{base + "//", base + "/"},
                 {base + "/missing", "/tmp/"},
                 {"relative/folder", "/tmp/"},
                 {"", "/tmp/"}};
    for (const auto& c : cases) {
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        wchar_t buffer[261];
        const std::uint32_t length = GetTempPathW(261, buffer);
        EXPECT_EQ(host::ToUtf8(std::wstring(buffer, length)), c.expected) << c.tmpdir;
    }
    old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
}

using UniqueTempFile = PrivateDirTest;

TEST_F(UniqueTempFile, NamesNeverCollideAndFilesAreNewPrivateAndEmpty) {
    std::set<std::wstring> names;
    for (int i = 0; i < 200; ++i) {
        const std::wstring path = host::CreateUniqueTempFile(L"Layer", L".bip");
        EXPECT_TRUE(names.insert(path).second) << host::ToUtf8(path);
        const struct stat st = StatOf(path);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        const std::wstring name = path.substr(path.rfind(L'/') + 1);
        EXPECT_EQ(name.rfind(L"Layer", 0), 0u);
        EXPECT_EQ(name.size(), 5u + 6u + 4u);
        EXPECT_EQ(name.substr(name.size() - 4), L".bip");
        EXPECT_EQ(path.substr(0, path.rfind(L'/')), host::PrivateTempDir());
    }
}

TEST_F(UniqueTempFile, RefusesSeparatorsInPrefixOrSuffix) {
    EXPECT_THROW(host::CreateUniqueTempFile(L"../x", L""), std::invalid_argument);
    EXPECT_THROW(host::CreateUniqueTempFile(L"x", L"\\y"), std::invalid_argument);
}

} // namespace
