#include "private_dir_test.h"

#include "sdk/crt.h"
#include "sdk/paths.h"
#include "sdk/textconv.h"

#include <cerrno>
#include <string>

namespace {

struct SplitCase {
    std::wstring path, dir, fname, ext;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"' << host::ToUtf8(c.path) << '"';
}

class SplitPath : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, GivesAnEmptyDriveAndANormalisedDirectory) {
    const SplitCase& c = GetParam();
    wchar_t drive[_MAX_DRIVE] = L"?", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _wsplitpath(c.path.c_str(), drive, dir, fname, ext);
    EXPECT_STREQ(drive, L"");
    EXPECT_EQ(std::wstring(dir), c.dir);
    EXPECT_EQ(std::wstring(fname), c.fname);
    EXPECT_EQ(std::wstring(ext), c.ext);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPath,
    testing::Values(SplitCase{L"/tmp/x/scene.max", L"/tmp/x/", L"scene", L".max"},
                    SplitCase{L"\\tmp\\x\\scene.max", L"/tmp/x/", L"scene", L".max"},
                    SplitCase{L"scene.tar.gz", L"", L"scene.tar", L".gz"},
                    SplitCase{L"/a.b/noext", L"/a.b/", L"noext", L""},
                    SplitCase{L"/a/.hidden", L"/a/", L"", L".hidden"},
                    SplitCase{L"/only/dir/", L"/only/dir/", L"", L""},
                    SplitCase{L"C:\\x\\y.max", L"C:/x/", L"y", L".max"},
                    SplitCase{L"", L"", L"", L""}));

TEST(SplitPath, AcceptsNullOutputsAndCutsLongParts) {
    const std::wstring longName(400, L'n');
    wchar_t fname[_MAX_FNAME];
    _wsplitpath((L"/d/" + longName + L".e").c_str(), nullptr, nullptr, fname, nullptr);
    EXPECT_EQ(std::wstring(fname), std::wstring(_MAX_FNAME - 1, L'n'));
}

using WideOpen = PrivateDirTest;

TEST_F(WideOpen, OpensUtf8PathsWithEitherSeparatorAndIgnoresSharing) {
    std::wstring path = host::PathJoin(host::PrivateTempDir(), L"Layer01 \u00e9.bin");
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    std::FILE* out = _wfsopen(path.c_str(), L"wb", _SH_DENYNO);
    ASSERT_NE(out, nullptr);
    // A second open of the same file while the first is open is allowed.
    std::FILE* again = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
    ASSERT_NE(again, nullptr);
    std::fclose(again);
    EXPECT_EQ(std::fwrite("abc", 1, 3, out), 3u);
    std::fclose(out);

    std::FILE* in = _wfsopen(path.c_str(), L"rt,ccs=UTF-8", _SH_DENYNO);
    ASSERT_NE(in, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, in), 3u);
    std::fclose(in);
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(host::FileExists(host::NormalizePath(path)));
}

TEST_F(WideOpen, FailsCleanlyOnBadArgumentsAndMissingFiles) {
    errno = 0;
    EXPECT_EQ(_wfsopen(nullptr, L"rb", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(_wfsopen(L"/x", L"qb", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, EINVAL);
    const std::wstring missing = host::PathJoin(host::PrivateTempDir(), L"missing.bin");
    EXPECT_EQ(_wfsopen(missing.c_str(), L"rb", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

struct WtolCase {
    const wchar_t* text;
    long value;
};

void PrintTo(const WtolCase& c, std::ostream* os) {
    *os << (c.text ? '"' + host::ToUtf8(c.text) + '"' : std::string("null"));
}

class Wtol : public testing::TestWithParam<WtolCase> {};

TEST_P(Wtol, ReadsLikeTheCLibraryWithin32Bits) {
    EXPECT_EQ(_wtol(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wtol,
                         testing::Values(WtolCase{L"42", 42}, WtolCase{L"  -17abc", -17},
                                         WtolCase{L"+8", 8}, WtolCase{L"abc", 0}, WtolCase{L"", 0},
                                         WtolCase{L"0x1F", 0}, WtolCase{nullptr, 0},
                                         WtolCase{L"2147483647", 2147483647},
                                         WtolCase{L"3000000000", 2147483647},
                                         WtolCase{L"-3000000000", -2147483647L - 1}));

} // namespace
