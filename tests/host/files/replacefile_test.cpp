// Saving through a temporary file: names at the length limit, read-only targets, and what a
// killed save leaves behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "host/files/scenefiles.h"
#include "sdk/filetime.h"
#include "sdk/paths.h"
#include "sdk/scenefile.h"
#include "sdk/textconv.h"
#include "src/files/replacefile.h"

namespace {

namespace fs = std::filesystem;

class SavingThroughATemporaryFile : public filetest::SceneFileTest {
protected:
    fs::path Native(const std::wstring& path) const { return fs::path(host::ToNativePath(path)); }

    // The names in the test's folder.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Native(PathOf(L"")).parent_path()))
            names.push_back(e.path().filename().native());
        std::sort(names.begin(), names.end());
        return names;
    }

    static void WriteText(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(SavingThroughATemporaryFile, NamesUpToTheFileSystemsLimitAreSaved) {
    MakeNode(L"kept");
    for (std::size_t length : {248u, 251u, 255u}) {
        const std::wstring name = std::wstring(length - 4, L'n') + L".max";
        const std::wstring path = PathOf(name.c_str());
        ASSERT_TRUE(ip->SaveToFile(path.c_str()))
            << length << ": " << host::LastSceneFileError().data();
        EXPECT_TRUE(fs::is_regular_file(Native(path))) << length;
    }
    // Only the saved files are left.
    EXPECT_EQ(FolderNames().size(), 3u);
    ip->ResetScene(FALSE);
    ASSERT_TRUE(ip->LoadFromFile(PathOf((std::wstring(251, L'n') + L".max").c_str()).c_str()));
    EXPECT_NE(ip->GetINodeByName(L"kept"), nullptr);
}

TEST_F(SavingThroughATemporaryFile, TheTemporaryNameIsShortAndTheSameForOneTarget) {
    const fs::path longTarget = Native(PathOf((std::wstring(251, L'x') + L".max").c_str()));
    const std::string prefix = host::files::TemporaryPrefix(longTarget);
    EXPECT_LT(prefix.size(), 32u);
    EXPECT_EQ(prefix, host::files::TemporaryPrefix(longTarget));
    EXPECT_NE(prefix, host::files::TemporaryPrefix(Native(PathOf(L"other.max"))));
}

TEST_F(SavingThroughATemporaryFile, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    const std::wstring path = PathOf(L"locked.max");
    WriteText(Native(path), "old content");
    fs::permissions(Native(path),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    MakeNode(L"n");
    EXPECT_FALSE(ip->SaveToFile(path.c_str()));
    EXPECT_NE(host::LastSceneFileError().str().find(L"read-only"), std::wstring::npos)
        << host::LastSceneFileError().data();
    std::ifstream in(Native(path), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old content");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"locked.max"});

    // Writable again, it is replaced, and keeps its permissions.
    fs::permissions(Native(path), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(ip->SaveToFile(path.c_str())) << host::LastSceneFileError().data();
    EXPECT_EQ(fs::status(Native(path)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// A save that fails names the system's reason: a folder in the way, a folder that is missing
// or not writable, a file larger than the system lets the process write (as a full disk).
TEST_F(SavingThroughATemporaryFile, AFailedSaveNamesTheSystemsReason) {
    MakeNode(L"n");
    const auto reason = [](int code) {
        return L"the file cannot be written: " +
               std::wstring(host::FromUtf8(std::system_category().message(code)));
    };
    const auto failsWith = [&](const std::wstring& path, int code) {
        EXPECT_FALSE(ip->SaveToFile(path.c_str())) << path;
        const std::wstring error = host::LastSceneFileError().str();
        EXPECT_NE(error.find(reason(code)), std::wstring::npos) << error;
    };
    const std::wstring folder = PathOf(L"folder.max");
    fs::create_directory(Native(folder));
    failsWith(folder, EISDIR);
    failsWith(PathOf(L"missing/scene.max"), ENOENT);

    // Larger than the limit: the system's "File too large", as a full disk gives its own.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 64;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    failsWith(PathOf(L"large.max"), EFBIG);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(fs::exists(Native(PathOf(L"large.max"))));

    // A folder the user may not write to (a privileged process may write anywhere).
    if (::geteuid() != 0) {
        const std::wstring locked = PathOf(L"locked");
        fs::create_directory(Native(locked));
        fs::permissions(Native(locked), fs::perms::owner_read | fs::perms::owner_exec);
        failsWith(locked + L"/scene.max", EACCES);
        fs::permissions(Native(locked), fs::perms::owner_all);
    }
}

// As on Windows: a file held open without sharing its deletion is neither replaced nor
// deleted while the handle is open; a handle that shares it holds nothing back.
TEST_F(SavingThroughATemporaryFile, AFileHeldWithoutSharingIsNotReplaced) {
    const std::wstring path = PathOf(L"held.max");
    WriteText(Native(path), "old content");
    MakeNode(L"n");
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ip->SaveToFile(path.c_str()));
    EXPECT_NE(host::LastSceneFileError().str().find(host::kSharingViolationText),
              std::wstring::npos)
        << host::LastSceneFileError().data();
    std::ifstream in(Native(path), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"held.max"});
    HANDLE shared = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_TRUE(ip->SaveToFile(path.c_str())) << "a handle that shares the deletion holds nothing";
    EXPECT_TRUE(CloseHandle(shared));
}

TEST_F(SavingThroughATemporaryFile, TheNextSaveRemovesWhatAKilledSaveOfTheSameNameLeft) {
    const fs::path target = Native(PathOf(L"scene.max"));
    const fs::path other = Native(PathOf(L"other.max"));
    const fs::path folder = target.parent_path();
    // A killed save's file (nobody holds it), one of a save under way (locked), and one of
    // another target's killed save.
    const fs::path left = folder / (host::files::TemporaryPrefix(target) + "7fff0-3.tvhsave");
    const fs::path busy = folder / (host::files::TemporaryPrefix(target) + "7fff1-0.tvhsave");
    const fs::path foreign = folder / (host::files::TemporaryPrefix(other) + "7fff0-4.tvhsave");
    for (const fs::path& p : {left, busy, foreign})
        WriteText(p, "partial");
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    MakeNode(L"n");
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"scene.max").c_str())) << host::LastSceneFileError().data();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::is_regular_file(target));
    ::close(held);

    // Once its writer is gone, that one goes with the next save too.
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"scene.max").c_str()));
    EXPECT_FALSE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(SavingThroughATemporaryFile, SaveNodesUsesTheSameWay) {
    const std::wstring path = PathOf(L"nodes.max");
    WriteText(Native(path), "old");
    fs::permissions(Native(path), fs::perms::owner_read);
    INodeTab nodes;
    nodes.AppendNode(MakeNode(L"n"));
    EXPECT_FALSE(ip->SaveNodes(&nodes, path.c_str()));
    fs::permissions(Native(path), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(ip->SaveNodes(&nodes, path.c_str()));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"nodes.max"});
}

} // namespace
