// Path helpers: folder, base name, joining and the case-sensitive prefix test.

#include "core/pathutil.h"

#include <gtest/gtest.h>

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
