#include "sdk/fpvalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

namespace {

TEST(FPValue, OwnedTextIsCopiedWithTheValue) {
    wchar_t text[] = L"a.max";
    FPValue original = FPValue::String(text);
    text[0] = L'x'; // the value holds its own copy
    FPValue copy = original;
    ASSERT_NE(copy.s, original.s);
    EXPECT_STREQ(original.s, L"a.max");
    EXPECT_STREQ(copy.s, L"a.max");
    EXPECT_EQ(copy.type, TYPE_STRING);

    FPValue moved = std::move(copy);
    EXPECT_STREQ(moved.s, L"a.max");
    EXPECT_TRUE(copy.IsVoid()); // NOLINT(bugprone-use-after-move): moved-from is void
}

TEST(FPValue, ByValueKindsOwnTheirPayload) {
    FPValue str = FPValue::TStr(WStr(L"abc"));
    EXPECT_EQ(str.type, TYPE_TSTR_BV);
    EXPECT_TRUE(str.OwnsPayload());
    FPValue strCopy = str;
    ASSERT_NE(strCopy.tstr, str.tstr);
    *strCopy.tstr = WStr(L"changed");
    EXPECT_STREQ(str.tstr->data(), L"abc");

    Tab<int> indices;
    int values[] = {0, 2};
    indices.Append(2, values);
    FPValue tab = FPValue::IntTab(indices, TYPE_INDEX_TAB);
    FPValue tabCopy;
    tabCopy = tab;
    (*tabCopy.i_tab)[0] = 7;
    EXPECT_EQ((*tab.i_tab)[0], 0);
    EXPECT_EQ(tabCopy.i_tab->Count(), 2);
}

TEST(FPValue, BorrowedPointersAreNotOwned) {
    WStr text(L"kept");
    FPValue ref = FPValue::TStrRef(&text);
    FPValue copy = ref;
    EXPECT_FALSE(copy.OwnsPayload());
    EXPECT_EQ(copy.tstr, &text);
}

TEST(FPValue, NullPointerKindsReadAsUndefined) {
    EXPECT_TRUE(FPValue::Null(TYPE_REFTARG).IsNullPointer());
    EXPECT_TRUE(FPValue::Null(TYPE_INODE_TAB).IsNullPointer());
    EXPECT_TRUE(FPValue::String(nullptr).IsNullPointer());
    EXPECT_FALSE(FPValue::Int(0).IsNullPointer());
    EXPECT_FALSE(FPValue::Bool(FALSE).IsNullPointer());
}

TEST(FPValue, AssigningOverAnOwnedValueFreesIt) {
    FPValue v = FPValue::String(L"first");
    v = FPValue::Int(3); // the sanitizer reports a leak if the text is not freed
    EXPECT_EQ(v.type, TYPE_INT);
    EXPECT_EQ(v.i, 3);
    EXPECT_FALSE(v.OwnsPayload());
    v.Clear();
    EXPECT_TRUE(v.IsVoid());
}

TEST(FPValue, TypeCodesCombineBaseAndModifiers) {
    EXPECT_EQ(TYPE_INODE_TAB, 2065);
    EXPECT_EQ(TYPE_INDEX_TAB, 0x813);
    EXPECT_EQ(TYPE_MATRIX3_BV, 0x2014);
    EXPECT_EQ(TYPE_TSTR_BV, 0x2039);
    EXPECT_EQ(TYPE_COLOR_BV, 0x203E);
    EXPECT_EQ(TYPE_INODE_TAB_BV, 0x2811);
    EXPECT_EQ(FPBaseType(TYPE_INODE_TAB_BV), TYPE_INODE);
    EXPECT_TRUE(FPIsTable(TYPE_INODE_TAB_BV));
    EXPECT_TRUE(FPIsByValue(TYPE_INODE_TAB_BV));
    EXPECT_TRUE(FPIsByRef(TYPE_INDEX_BR));
}

TEST(FPParams, IndexedAccessIsRangeChecked) {
    FPParams p{FPValue::Int(5)};
    EXPECT_EQ(p.Count(), 1);
    EXPECT_EQ(p[0].i, 5);
    EXPECT_EQ(p.params[0].i, 5);
    for (int bad : {1, -1}) {
        try {
            (void)p[bad];
            FAIL() << "no exception for index " << bad;
        } catch (const host::OutOfRangeException& e) {
            EXPECT_STREQ(e.what(),
                         "Argument index out of bounds, passed into a MaxSDK::Array::operator[]");
        }
    }
    FPParams empty;
    EXPECT_THROW((void)empty.params[0], host::OutOfRangeException);
}

} // namespace
