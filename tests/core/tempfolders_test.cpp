// The temporary folders and the plug-in's own files in the host's one.

#include "core/tempfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/hosttempfile.h"
#include "core/pathutil.h"
#include "sdk/interface.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "sdk/textconv.h"

namespace {

namespace fs = std::filesystem;

fs::path Native(const WStr& path) {
    return fs::path(host::ToUtf8(path.str()));
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { hostDir = GetCOREInterface()->GetDir(APP_TEMP_DIR); }
    void TearDown() override { host::SetDir(APP_TEMP_DIR, hostDir); }
    WStr hostDir;
};

TEST_F(TempFolderTest, FoldersEndWithOneSeparator) {
    const WStr temp = GetTempFolder();
    ASSERT_FALSE(temp.isNull());
    EXPECT_EQ(temp.str().back(), kPathSeparator);
    EXPECT_TRUE(fs::is_directory(Native(temp)));

    const WStr dir = GetHostDirWithSlash();
    EXPECT_EQ(dir.str(), hostDir.str() + kPathSeparator);
    EXPECT_TRUE(fs::is_directory(Native(dir)));
    // The host's folder is the user's own.
    struct stat st {};
    ASSERT_EQ(::stat(Native(dir).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

// The system's folder is shared; the host's directory 29 is a private one inside it. A scene
// in either counts as in the temporary folder; one beside the private folder only through the
// system's.
TEST_F(TempFolderTest, TheSystemAndTheHostFolderAreTwoFolders) {
    const WStr system = GetTempFolder();
    const WStr host = GetHostDirWithSlash();
    EXPECT_EQ(system.str(), host::SystemTempDir() + L"/");
    EXPECT_NE(system.str(), host.str());
    EXPECT_EQ(host.str().rfind(system.str(), 0), 0u);
    EXPECT_TRUE(IsInTempFolder(system + L"rendered.max"));
    EXPECT_TRUE(IsInTempFolder(host + L"rendered.max"));
    // Each folder counts on its own.
    host::SetDir(APP_TEMP_DIR, WStr(L"/srv/private"));
    EXPECT_TRUE(IsInTempFolder(system + L"rendered.max"));
    EXPECT_TRUE(IsInTempFolder(WStr(L"/srv/private/rendered.max")));
    EXPECT_FALSE(IsInTempFolder(WStr(L"/srv/rendered.max")));
}

TEST_F(TempFolderTest, HostFolderGivenWithASeparatorGetsNoSecondOne) {
    host::SetDir(APP_TEMP_DIR, WStr(L"/srv/render/tmp/"));
    EXPECT_EQ(GetHostDirWithSlash().str(), L"/srv/render/tmp/");
}

TEST_F(TempFolderTest, InTempFolderIsACaseSensitivePrefixTest) {
    host::SetDir(APP_TEMP_DIR, WStr(L"/srv/Render/tmp"));
    EXPECT_TRUE(IsInTempFolder(WStr(L"/srv/Render/tmp/scene.max")));
    EXPECT_FALSE(IsInTempFolder(WStr(L"/srv/render/tmp/scene.max")));
    EXPECT_FALSE(IsInTempFolder(WStr(L"/srv/Render/tmpfile.max")));
    EXPECT_TRUE(IsInTempFolder(GetTempFolder() + L"net.max"));
    EXPECT_FALSE(IsInTempFolder(WStr(L"/home/user/scene.max")));
}

TEST_F(TempFolderTest, AnUnknownHostFolderContainsNothing) {
    host::SetDir(APP_TEMP_DIR, WStr(L""));
    EXPECT_TRUE(GetHostDirWithSlash().isNull());
    EXPECT_FALSE(IsInTempFolder(WStr(L"/home/user/scene.max")));
    EXPECT_FALSE(IsInTempFolder(WStr(L"relative.max")));
}

TEST_F(TempFolderTest, HostTempFilesAreUniquePrivateAndDeletedAfterUse) {
    fs::path first, second;
    {
        HostTempFile a(WStr(L"TorvanesBipData"), WStr(L".bip"));
        HostTempFile b(WStr(L"TorvanesBipData"), WStr(L".bip"));
        first = Native(a.Path());
        second = Native(b.Path());
        EXPECT_NE(first, second);
        EXPECT_TRUE(StartsWith(a.Path(), GetHostDirWithSlash()));
        EXPECT_EQ(first.extension(), ".bip");
        EXPECT_EQ(first.filename().string().rfind("TorvanesBipData", 0), 0u);
        ASSERT_TRUE(fs::is_regular_file(first));
        EXPECT_EQ(fs::file_size(first), 0u);
        struct stat st {};
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::ofstream(second) << "written by the host";
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(TempFolderTest, MovingHandsTheFileOver) {
    HostTempFile a(WStr(L"Layer01"), WStr(L""));
    const fs::path path = Native(a.Path());
    {
        HostTempFile b(std::move(a));
        EXPECT_TRUE(a.Path().isNull());
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFolderTest, BadNamesAndFoldersAreErrors) {
    EXPECT_THROW(HostTempFile(WStr(L"../escape"), WStr(L".bip")), std::invalid_argument);
    EXPECT_THROW(HostTempFile(WStr(L"name"), WStr(L"\\x")), std::invalid_argument);
    host::SetDir(APP_TEMP_DIR, WStr(L"/nonexistent/torvanes/folder"));
    EXPECT_THROW(HostTempFile(WStr(L"name"), WStr(L".bip")), std::system_error);
    host::SetDir(APP_TEMP_DIR, WStr(L""));
    EXPECT_THROW(HostTempFile(WStr(L"name"), WStr(L".bip")), std::system_error);
}

} // namespace
