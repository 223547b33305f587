// Path helpers: folder, base name, joining and the case-sensitive prefix test.

#include "core/pathutil.h"

#include "sdk/tempdir.h"
#include "sdk/textconv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <ostream>
#include <string>

namespace {

struct PathCase {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* baseName;
};

class PathPartsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPartsTest, FolderAndBaseName) {
    const PathCase& c = GetParam();
    EXPECT_EQ(GetFolderOfPath(WStr(c.path)).str(), c.folder);
    EXPECT_EQ(GetFileBaseName(WStr(c.path)).str(), c.baseName);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathPartsTest,
    ::testing::Values(PathCase{L"C:\\Scenes\\a.max", L"C:\\Scenes", L"a"},
                      PathCase{L"a.max", L"a.max", L"a"},
                      PathCase{L"C:\\Scenes\\city.block.max", L"C:\\Scenes", L"city"},
                      PathCase{L"city.max", L"city.max", L"city"},
                      PathCase{L"/home/u/scenes/tower.max", L"/home/u/scenes", L"tower"},
                      PathCase{L"mixed\\dir/part.max", L"mixed\\dir", L"part"},
                      PathCase{L"dir.d/noext", L"dir.d", L"noext"},
                      PathCase{L"noext", L"noext", L"noext"},
                      PathCase{L"/scenes/", L"/scenes", L""},
                      PathCase{L"/scenes/.hidden", L"/scenes", L""}, PathCase{L"", L"", L""}));

struct JoinCase {
    const wchar_t* folder;
    const wchar_t* name;
    std::wstring joined;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::wstring(c.folder)) << " + "
        << ::testing::PrintToString(std::wstring(c.name));
}

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, InsertsASeparatorOnlyWhenOneIsMissing) {
    const JoinCase& c = GetParam();
    EXPECT_EQ(JoinPath(WStr(c.folder), WStr(c.name)).str(), c.joined);
}

const std::wstring sep(1, kPathSeparator);

INSTANTIATE_TEST_SUITE_P(
    Paths, JoinPathTest,
    ::testing::Values(JoinCase{L"/tmp/x", L"a.bip", L"/tmp/x" + sep + L"a.bip"},
                      JoinCase{L"/tmp/x/", L"a.bip", L"/tmp/x/a.bip"},
                      JoinCase{L"C:\\Temp\\", L"a.bip", L"C:\\Temp\\a.bip"},
                      JoinCase{L"/tmp/x", L"/a.bip", L"/tmp/x/a.bip"},
                      JoinCase{L"/tmp/x", L"", L"/tmp/x" + sep},
                      JoinCase{L"/tmp/x/", L"", L"/tmp/x/"}, JoinCase{L"", L"a.bip", L"a.bip"},
                      JoinCase{L"", L"", L""}));

TEST(StartsWith, IsCaseSensitiveAndCharacterByCharacter) {
    EXPECT_FALSE(StartsWith(WStr(L"c:\\temp\\x.max"), WStr(L"C:\\Temp\\")));
    EXPECT_TRUE(StartsWith(WStr(L"C:\\Temp\\x.max"), WStr(L"C:\\Temp\\")));
    EXPECT_FALSE(StartsWith(WStr(L"C:\\Temp"), WStr(L"C:\\Temp\\")));
    EXPECT_TRUE(StartsWith(WStr(L"abc"), WStr(L"abc")));
    EXPECT_TRUE(StartsWith(WStr(L"abc"), WStr(L"")));
    EXPECT_FALSE(StartsWith(WStr(L""), WStr(L"a")));
}

} // namespace

namespace {

TEST(FileUrl, SlashesAndEncodesTheUtf8Bytes) {
    const struct {
        const wchar_t* path;
        const wchar_t* url;
    } cases[] = {
        {L"/opt/host/plugins/TorvanesGuide.html", L"file:///opt/host/plugins/TorvanesGuide.html"},
        {L"/a b/x#1?.html", L"file:///a%20b/x%231%3F.html"},
        {L"C:\\Program Files\\host\\x.html", L"file:///C:/Program%20Files/host/x.html"},
        {L"/caf\u00e9/100%/~x_y-z.html", L"file:///caf%C3%A9/100%25/~x_y-z.html"},
        {L"", L"file:///"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUrl(WStr(c.path)).str(), c.url) << ::testing::PrintToString(c.path);
}

} // namespace

namespace {

TEST(IsRelativePath, RootsDrivesAndSharesAreNot) {
    for (const wchar_t* path : {L"a.max", L"../lib/a.max", L"lib\\a.max", L""})
        EXPECT_TRUE(IsRelativePath(WStr(path))) << ::testing::PrintToString(path);
    for (const wchar_t* path : {L"/a.max", L"\\a.max", L"C:\\a.max", L"c:/a.max", L"\\\\srv\\a"})
        EXPECT_FALSE(IsRelativePath(WStr(path))) << ::testing::PrintToString(path);
}

// Two spellings of one file are one file: through a linked folder, "..", a relative form; a
// file that does not exist yet by the place it names; different files are not.
TEST(IsSameFile, ComparesWhatThePathsReachNotTheirText) {
    namespace fs = std::filesystem;
    // The folder's name is UTF-8 on disk ("caf\u00e9"), as every name the host writes.
    const std::string rootText = host::ToUtf8(host::PrivateTempDir()) + "/same-file-caf\xC3\xA9";
    const fs::path root(rootText);
    fs::remove_all(root);
    fs::create_directories(root / "real");
    fs::create_directory_symlink(root / "real", root / "alias");
    std::ofstream(root / "real" / "d.max") << "d";
    std::ofstream(root / "real" / "e.max") << "e";
    const auto path = [&](const std::wstring& rest) {
        return WStr(host::FromUtf8(rootText) + rest);
    };
    EXPECT_TRUE(IsSameFile(path(L"/real/d.max"), path(L"/alias/d.max")));
    EXPECT_TRUE(IsSameFile(path(L"/real/d.max"), path(L"/alias/../real/./d.max")));
    EXPECT_TRUE(IsSameFile(path(L"/real/d.max"), path(L"\\alias\\d.max")));
    EXPECT_FALSE(IsSameFile(path(L"/real/d.max"), path(L"/alias/e.max")));
    EXPECT_TRUE(IsSameFile(path(L"/real/new.max"), path(L"/alias/new.max"))) << "not there yet";
    EXPECT_FALSE(IsSameFile(path(L"/real/new.max"), path(L"/alias/old.max")));
    EXPECT_FALSE(IsSameFile(WStr(), WStr()));
    const fs::path before = fs::current_path();
    fs::current_path(root / "real");
    EXPECT_TRUE(IsSameFile(WStr(L"d.max"), path(L"/alias/d.max"))) << "a relative form";
    EXPECT_TRUE(IsSameFile(WStr(L"new.max"), path(L"/alias/new.max")))
        << "a relative form of a file not there yet";
    EXPECT_FALSE(IsSameFile(WStr(L"new.max"), path(L"/alias/old.max")));
    fs::current_path(before);
    EXPECT_TRUE(IsExistingFile(path(L"/alias/d.max")));
    EXPECT_FALSE(IsExistingFile(path(L"/alias")));
    EXPECT_EQ(LexicallyNormalPath(WStr(L"/a/b/../c/./d.max")).str(), L"/a/c/d.max");
    fs::remove_all(root);
}

} // namespace
