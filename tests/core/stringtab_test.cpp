// Lists of owned strings and their undo: copies are deep, removal deletes, and undo and redo
// bring back the texts as new strings.

#include "core/stringtab.h"
#include "core/stringtabrestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

WStrTab MakeTab(std::initializer_list<const wchar_t*> texts) {
    WStrTab tab;
    for (const wchar_t* t : texts) {
        WStr* s = new WStr(t);
        tab.Append(1, &s);
    }
    return tab;
}

std::vector<std::wstring> Texts(const WStrTab& tab) {
    std::vector<std::wstring> out;
    for (int i = 0; i < tab.Count(); ++i)
        out.push_back(tab[i]->str());
    return out;
}

// Owns a list for the length of a test.
struct OwnedTab {
    explicit OwnedTab(WStrTab t) : tab(std::move(t)) {}
    ~OwnedTab() { ClearStringTab(tab); }
    WStrTab tab;
};

TEST(StringTab, CopyIsDeep) {
    OwnedTab source(MakeTab({L"a", L"b"}));
    OwnedTab copy(CopyStringTab(source.tab));
    ASSERT_THAT(Texts(copy.tab), ElementsAre(L"a", L"b"));
    EXPECT_NE(copy.tab[0], source.tab[0]);
    *source.tab[0] = WStr(L"changed");
    EXPECT_EQ(copy.tab[0]->str(), L"a");
}

TEST(StringTab, FindAnswersTheLastEqualEntry) {
    OwnedTab list(MakeTab({L"x", L"y", L"x", L"z"}));
    EXPECT_EQ(FindStringInTab(list.tab, WStr(L"x")), 2);
    EXPECT_EQ(FindStringInTab(list.tab, WStr(L"z")), 3);
    EXPECT_EQ(FindStringInTab(list.tab, WStr(L"X")), -1);
    EXPECT_EQ(FindStringInTab(WStrTab(), WStr(L"x")), -1);
}

TEST(StringTab, RemoveDeletesEveryEqualEntry) {
    OwnedTab list(MakeTab({L"x", L"y", L"x", L"x", L"z"}));
    RemoveStringFromTab(list.tab, WStr(L"x"));
    EXPECT_THAT(Texts(list.tab), ElementsAre(L"y", L"z"));
    RemoveStringFromTab(list.tab, WStr(L"absent"));
    EXPECT_THAT(Texts(list.tab), ElementsAre(L"y", L"z"));
}

TEST(StringTab, ClearEmptiesTheList) {
    WStrTab list = MakeTab({L"a", L"b"});
    ClearStringTab(list);
    EXPECT_EQ(list.Count(), 0);
}

class StringTabUndoTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndoBuffer(); }
    void TearDown() override {
        host::ClearUndoBuffer();
        ClearStringTab(list);
    }

    // What a record does: the restore object first, then the change.
    void ReplaceUndoably(std::initializer_list<const wchar_t*> texts) {
        theHold.Begin();
        if (theHold.Holding()) theHold.Put(new StringTabRestore(&list));
        ClearStringTab(list);
        list = MakeTab(texts);
        theHold.Accept(L"list");
    }

    WStrTab list = MakeTab({L"one", L"two", L"three"});
};

TEST_F(StringTabUndoTest, UndoBringsBackTheOldTextsAndRedoTheNewOnes) {
    ReplaceUndoably({L"only"});
    ASSERT_TRUE(host::test::Undo());
    EXPECT_THAT(Texts(list), ElementsAre(L"one", L"two", L"three"));
    ASSERT_TRUE(host::test::Redo());
    EXPECT_THAT(Texts(list), ElementsAre(L"only"));
    ASSERT_TRUE(host::test::Undo());
    EXPECT_THAT(Texts(list), ElementsAre(L"one", L"two", L"three"));
}

TEST_F(StringTabUndoTest, UndoToAnEmptyListAndBack) {
    ClearStringTab(list);
    ReplaceUndoably({L"a", L"b"});
    ASSERT_TRUE(host::test::Undo());
    EXPECT_THAT(Texts(list), IsEmpty());
    ASSERT_TRUE(host::test::Redo());
    EXPECT_THAT(Texts(list), ElementsAre(L"a", L"b"));
}

TEST_F(StringTabUndoTest, CancelRestoresTheList) {
    theHold.Begin();
    theHold.Put(new StringTabRestore(&list));
    RemoveStringFromTab(list, WStr(L"two"));
    theHold.Cancel();
    EXPECT_THAT(Texts(list), ElementsAre(L"one", L"two", L"three"));
}

TEST(StringTabRestore, Size) {
    WStrTab empty;
    EXPECT_EQ(StringTabRestore(&empty).Size(), 40);
}

} // namespace
