// WStr and the host's wide formatting rules.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <unordered_set>

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

namespace {

WStr Format(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    WStr s;
    s.vprintf(fmt, args);
    va_end(args);
    return s;
}

TEST(WStrTest, PrintfFollowsTheHostsWideFormatRules) {
    struct Case {
        const wchar_t* expected;
        std::function<WStr()> format;
    };
    const std::vector<Case> cases = {
        {L"name: Box001", [] { return Format(L"name: %s", L"Box001"); }},
        {L"narrow: abc", [] { return Format(L"narrow: %S", "abc"); }},
        {L"hs: abc", [] { return Format(L"hs: %hs", "abc"); }},
        {L"ls ws: x y", [] { return Format(L"ls ws: %ls %ws", L"x", L"y"); }},
        {L"utf8: caf\u00e9", [] { return Format(L"utf8: %S", "caf\xc3\xa9"); }},
        {L"wide: \u00e9\u4e2d", [] { return Format(L"wide: %s", L"\u00e9\u4e2d"); }},
        {L"[  ab|ab  |a]", [] { return Format(L"[%4s|%-4s|%.1s]", L"ab", L"ab", L"ab"); }},
        {L"[   ab]", [] { return Format(L"[%*S]", 5, "ab"); }},
        {L"(null)", [] { return Format(L"%s", static_cast<const wchar_t*>(nullptr)); }},
        {L"c C: x y", [] { return Format(L"c C: %c %C", L'x', 'y'); }},
        {L"-12 4294967295 ff 0X1F", [] { return Format(L"%d %u %x %#X", -12, UINT_MAX, 255, 31); }},
        {L"9000000000 -1", [] { return Format(L"%I64d %lld", 9000000000LL, -1LL); }},
        {L"003.50 1.5e+00", [] { return Format(L"%06.2f %.1e", 3.5, 1.5); }},
        {L"100%", [] { return Format(L"%d%%", 100); }},
        {L"0x8663DF22", [] { return Format(L"0x%X", 0x8663DF22u); }},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.format(), k.expected) << WStr(k.expected).data();

    WStr s;
    EXPECT_EQ(s.printf(L"%s=%d", L"count", 3), 7);
    EXPECT_EQ(s, L"count=3");
}

TEST(WStrTest, LongOutputIsNotTruncated) {
    std::wstring big(5000, L'x');
    EXPECT_EQ(Format(L"<%s>", big.c_str()).Length(), 5002);
    EXPECT_EQ(Format(L"%300d", 1).Length(), 300);
}

TEST(WStrTest, SearchSliceCaseAndCompare) {
    WStr s(L"Box001.Child");
    EXPECT_EQ(s.first(L'0'), 3);
    EXPECT_EQ(s.last(L'0'), 4);
    EXPECT_EQ(s.first(L'z'), -1);
    EXPECT_EQ(s.Substr(0, 3), L"Box");
    EXPECT_EQ(s.Substr(7, 100), L"Child");
    EXPECT_EQ(s.Substr(50, 2), L"");
    EXPECT_EQ(WStr(s).toUpper(), L"BOX001.CHILD");
    EXPECT_EQ(WStr(s).toLower(), L"box001.child");
    EXPECT_TRUE(WStr(nullptr).isNull());
    EXPECT_EQ(WStr(L"a") + L"b" + WStr(L"c"), L"abc");
    EXPECT_EQ(L"x" + WStr(L"y"), L"xy");
    EXPECT_TRUE(WStr(L"a") < WStr(L"b"));
    EXPECT_TRUE(WStr(L"a") != L"b");
    WStr t(L"ab");
    t += L"c";
    t += WStr(L"d");
    EXPECT_EQ(t, L"abcd");
    EXPECT_EQ(t[0], L'a');
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(t)), L"abcd");
}

TEST(WStrTest, ExceptionsCarryTheirTexts) {
    MAXException e(L"bad file", 3);
    EXPECT_EQ(e.message, L"bad file");
    EXPECT_EQ(e.error_code, 3);
}

TEST(IdentifiersTest, ClassIdsCompareAndHash) {
    Class_ID a(0x8663dfa5, 0x3f273891), b(0x8663dfa5, 0x3f273892);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, b);
    std::unordered_set<Class_ID> ids{a, b, Class_ID(0x8663dfa5, 0x3f273891)};
    EXPECT_EQ(ids.size(), 2u);
    static_assert(sizeof(ULONG) == 4 && sizeof(DWORD) == 4 && sizeof(PartID) == sizeof(void*));
    static_assert(sizeof(FILETIME) == 8);
}

TEST(IntervalTest, ForeverNeverAndIntersection) {
    EXPECT_TRUE(FOREVER.InInterval(0));
    EXPECT_TRUE(FOREVER.InInterval(TIME_PosInfinity));
    EXPECT_FALSE(NEVER.InInterval(0));
    EXPECT_TRUE(NEVER.Empty());
    Interval iv(0, 100);
    EXPECT_EQ(iv & Interval(50, 200), Interval(50, 100));
    EXPECT_TRUE((iv & Interval(150, 200)).Empty());
    iv.SetInfinite();
    EXPECT_EQ(iv, FOREVER);
    iv.SetEmpty();
    EXPECT_EQ(iv, NEVER);
}

} // namespace
