// Name helpers: numbered suffixes and name prefixes.

#include "core/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SuffixCase {
    const wchar_t* name;
    const wchar_t* next;
};

class IncrementNameSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(IncrementNameSuffixTest, CountsTheTrailingNumberUp) {
    WStr name(GetParam().name);
    IncrementNameSuffix(name);
    EXPECT_EQ(name.str(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Names, IncrementNameSuffixTest,
    ::testing::Values(SuffixCase{L"Box", L"Box001"}, SuffixCase{L"Box9", L"Box010"},
                      SuffixCase{L"Box099", L"Box100"}, SuffixCase{L"Box999", L"Box1000"},
                      SuffixCase{L"Box0007", L"Box0008"}, SuffixCase{L"Box0099", L"Box0100"},
                      SuffixCase{L"12", L"013"}, SuffixCase{L"", L"001"},
                      SuffixCase{L"Box 00", L"Box 001"}, SuffixCase{L"a1b", L"a1b001"},
                      SuffixCase{L"Box.", L"Box.001"},
                      // Beyond a 32-bit int the count stays exact.
                      SuffixCase{L"Box2147483647", L"Box2147483648"},
                      SuffixCase{L"Box99999999999999999999", L"Box100000000000000000000"}));

struct PrefixCase {
    const wchar_t* prefix;
    const wchar_t* name;
    int result;
    const wchar_t* after;
};

class RemoveNamePrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(RemoveNamePrefixTest, RemovesThePrefixAndItsUnderscore) {
    const PrefixCase& c = GetParam();
    WStr name(c.name);
    EXPECT_EQ(RemoveNamePrefix(WStr(c.prefix), name), c.result);
    EXPECT_EQ(name.str(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Names, RemoveNamePrefixTest,
                         ::testing::Values(PrefixCase{L"Ref", L"Ref_Box", 0, L"Box"},
                                           PrefixCase{L"Ref", L"RefBox", 1, L"RefBox"},
                                           PrefixCase{L"Ref", L"Ref", 1, L"Ref"},
                                           PrefixCase{L"Ref", L"Ref_", 0, L""},
                                           PrefixCase{L"Ref", L"ref_Box", 1, L"ref_Box"},
                                           PrefixCase{L"", L"Ref_Box", 0, L"Ref_Box"},
                                           PrefixCase{L"A_B", L"A_B_C", 0, L"C"}));

} // namespace

namespace {

// Every file gives a helper a name, also a folder or a file whose name begins with ".".
TEST(TorvaneNameForFile, GivesEveryPathAName) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\Scenes\\city.block.max", L"city"},
        {L"city.max", L"city"},
        {L"/scenes/lib/", L"lib"},
        {L"C:\\Scenes\\lib\\\\", L"lib"},
        {L"/scenes/.hidden.max", L".hidden"},
        {L".hidden", L".hidden"},
        {L"..a.b.max", L"..a"},
        {L"...", L"..."},
        {L"/", L"Torvane"},
        {L"", L"Torvane"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(TorvaneNameForFile(WStr(path)).str(), name) << ::testing::PrintToString(path);
}

} // namespace
