#include "private_dir_test.h"

#include "sdk/paths.h"
#include "sdk/textconv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

struct NormalizeCase {
    std::wstring in, out;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) {
    *os << '"' << host::ToUtf8(c.in) << '"';
}

class NormalizePath : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePath, UsesOneForwardSlashPerSeparator) {
    EXPECT_EQ(host::NormalizePath(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, NormalizePath,
                         testing::Values(NormalizeCase{L"", L""}, NormalizeCase{L"a", L"a"},
                                         NormalizeCase{L"a\\b\\c.max", L"a/b/c.max"},
                                         NormalizeCase{L"/tmp/x/", L"/tmp/x/"},
                                         NormalizeCase{L"a\\\\b//c\\/d", L"a/b/c/d"},
                                         NormalizeCase{L"\\\\server\\share", L"/server/share"},
                                         NormalizeCase{L"a/./../b", L"a/./../b"},
                                         NormalizeCase{L"C:\\scenes\\x.max", L"C:/scenes/x.max"}));

struct JoinCase {
    std::wstring a, b, joined;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << '"' << host::ToUtf8(c.a) << "\" + \"" << host::ToUtf8(c.b) << '"';
}

class PathJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(PathJoin, InsertsASeparatorOnlyWhenMissing) {
    EXPECT_EQ(host::PathJoin(GetParam().a, GetParam().b), GetParam().joined);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathJoin,
                         testing::Values(JoinCase{L"/a", L"b.max", L"/a/b.max"},
                                         JoinCase{L"/a/", L"b.max", L"/a/b.max"},
                                         JoinCase{L"/a\\", L"b.max", L"/a/b.max"},
                                         JoinCase{L"/a", L"\\b.max", L"/a/b.max"},
                                         JoinCase{L"/a/", L"/b.max", L"/a/b.max"},
                                         JoinCase{L"c:\\x", L"y\\z", L"c:/x/y/z"},
                                         JoinCase{L"", L"b", L"b"}, JoinCase{L"a\\", L"", L"a/"},
                                         JoinCase{L"", L"", L""}));

TEST(Paths, NativePathIsNormalisedUtf8) {
    EXPECT_EQ(host::ToNativePath(L"dir\\\u00e9t\u00e9.max"), "dir/\xc3\xa9t\xc3\xa9.max");
}

using PathsOnDisk = PrivateDirTest;

TEST_F(PathsOnDisk, ExistenceTestsAcceptBothSeparatorsAndTellFilesFromFolders) {
    const std::wstring dir = host::PrivateTempDir();
    const std::wstring file = host::PathJoin(dir, L"exists \u00e9.txt");
    std::ofstream(host::ToNativePath(file)) << "x";
    std::wstring backslashed = file;
    for (auto& c : backslashed)
        if (c == L'/') c = L'\\';

    EXPECT_TRUE(host::FileExists(file));
    EXPECT_TRUE(host::FileExists(backslashed));
    EXPECT_FALSE(host::FileExists(dir));
    EXPECT_TRUE(host::DirectoryExists(dir + L"\\"));
    EXPECT_FALSE(host::DirectoryExists(file));
    EXPECT_FALSE(host::FileExists(file + L".missing"));
    EXPECT_FALSE(host::FileExists(L""));
}

} // namespace
