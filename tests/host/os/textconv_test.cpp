#include "sdk/textconv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TextCase {
    const char* name;
    std::wstring text;
    std::string utf8;
    Bytes utf16le;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TextConversion : public testing::TestWithParam<TextCase> {};

TEST_P(TextConversion, EncodesExactlyAndRoundTrips) {
    const TextCase& c = GetParam();
    EXPECT_EQ(host::ToUtf8(c.text), c.utf8);
    EXPECT_EQ(host::FromUtf8(c.utf8), c.text);
    EXPECT_EQ(host::ToUtf16LE(c.text), c.utf16le);
    EXPECT_EQ(host::FromUtf16LE(c.utf16le), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextConversion,
    testing::Values(
        TextCase{"empty", L"", "", {}}, TextCase{"ascii", L"Ab", "Ab", {0x41, 0, 0x62, 0}},
        TextCase{"latin", L"\u00e9", "\xc3\xa9", {0xE9, 0x00}},
        TextCase{"cjk", L"\u6f22", "\xe6\xbc\xa2", {0x22, 0x6F}},
        TextCase{"lastBmp", L"\uffee", "\xef\xbf\xae", {0xEE, 0xFF}},
        // Above U+FFFF: one wchar_t here, a surrogate pair in UTF-16.
        TextCase{"emoji",
                 L"a\U0001F600b",
                 "a\xf0\x9f\x98\x80"
                 "b",
                 {0x61, 0, 0x3D, 0xD8, 0x00, 0xDE, 0x62, 0}},
        TextCase{"highestCodePoint", L"\U0010FFFF", "\xf4\x8f\xbf\xbf", {0xFF, 0xDB, 0xFF, 0xDF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversion, Utf16IsTwoBytesPerUnitWithoutMarkOrTerminator) {
    // A 53-character text is 106 bytes in a file.
    const std::wstring text(53, L'x');
    EXPECT_EQ(host::ToUtf16LE(text).size(), 106u);
}

struct BadInputCase {
    const char* name;
    Bytes bytes;
    std::wstring expected;
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadUtf16 : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadUtf16, ReadsAsReplacementCharacters) {
    EXPECT_EQ(host::FromUtf16LE(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadUtf16,
    testing::Values(BadInputCase{"oddTrailingByte", {0x41, 0, 0x42}, L"A\uFFFD"},
                    BadInputCase{"loneHighSurrogate", {0x3D, 0xD8, 0x41, 0}, L"\uFFFDA"},
                    BadInputCase{"highSurrogateAtEnd", {0x41, 0, 0x3D, 0xD8}, L"A\uFFFD"},
                    BadInputCase{"loneLowSurrogate", {0x00, 0xDE}, L"\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadUtf8Case {
    const char* name;
    std::string bytes;
    std::wstring expected;
};

void PrintTo(const BadUtf8Case& c, std::ostream* os) {
    *os << c.name;
}

class BadUtf8 : public testing::TestWithParam<BadUtf8Case> {};

TEST_P(BadUtf8, ReadsAsReplacementCharacters) {
    EXPECT_EQ(host::FromUtf8(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadUtf8,
    testing::Values(BadUtf8Case{"strayContinuation", "a\x80z", L"a\uFFFDz"},
                    BadUtf8Case{"truncatedInside", "a\xe6\xbcz", L"a\uFFFDz"},
                    BadUtf8Case{"truncatedAtEnd", "a\xf0\x9f\x98", L"a\uFFFD"},
                    BadUtf8Case{"badLead", "a\xffz", L"a\uFFFDz"},
                    BadUtf8Case{"overlong", "a\xc1\xbfz", L"a\uFFFD\uFFFDz"},
                    BadUtf8Case{"surrogate", "\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD"},
                    BadUtf8Case{"beyondUnicode", "\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversion, SurrogateAndOutOfRangeWideCharactersBecomeReplacements) {
    const std::wstring bad{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(host::ToUtf8(bad), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(host::ToUtf16LE(bad), (Bytes{0xFD, 0xFF, 0xFD, 0xFF}));
}

} // namespace
