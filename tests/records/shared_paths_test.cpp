// Name paths the records of different nodes share: the records of equal places hold one path,
// a modifier rename moves only the renamed node's paths, and undo and redo of the rename put
// each node's paths back as they were.

#include <string>
#include <vector>

#include "modreload_fixture.h"
#include "refanim/RefAnim.h"
#include "sdk/hold.h"

namespace {

using namespace recordstest;

using Names = std::vector<std::wstring>;

// The path of the first record of record whose path runs through the modifier named name.
NamePath PathThrough(RefNode* record, const wchar_t* name) {
    const Tab<RefAnim*> all = record->GetRefAnims();
    for (int i = 0; i < all.Count(); ++i) {
        if (!all[i]) continue;
        const NamePath path = all[i]->GetPath();
        if (path.Count() >= 2 && path[1] == name) return path;
    }
    return NamePath();
}

class SharedPaths : public ModReloadFixture {
protected:
    void SetUp() override {
        ModReloadFixture::SetUp();
        const std::wstring file = WriteScene([&] {
            StackedNode(L"One", {Bend(L"A"), Bend(L"B")});
            StackedNode(L"Two", {Bend(L"A"), Bend(L"B")});
        });
        const std::vector<RefNode*> loaded = Load(file, {L"One", L"Two"});
        one = loaded[0];
        two = loaded[1];
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        a = static_cast<Modifier*>(host::ui::GetStackModifier(one->GetNode(), 0));
        ASSERT_EQ(ModPaths(one), (Names{L"A:2", L"A:2", L"B:1", L"B:1"}));
        ASSERT_EQ(ModPaths(two), (Names{L"A:2", L"A:2", L"B:1", L"B:1"}));
    }
    void TearDown() override {
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        ModReloadFixture::TearDown();
    }

    RefNode* one = nullptr;
    RefNode* two = nullptr;
    Modifier* a = nullptr;
};

TEST_F(SharedPaths, EqualPlacesOfTwoNodesHoldOnePath) {
    const NamePath first = PathThrough(one, L"A");
    const NamePath second = PathThrough(two, L"A");
    ASSERT_GE(first.Count(), 2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(&first[1], &second[1]) << "one level for both nodes' records";
}

TEST_F(SharedPaths, UndoAndRedoOfARenameMoveOnlyTheRenamedNodesPaths) {
    const NamePath before = PathThrough(two, L"A");
    theHold.Begin();
    Rename(a, L"A1");
    theHold.Accept(L"Rename");
    EXPECT_EQ(ModPaths(one), (Names{L"A1:2", L"A1:2", L"B:1", L"B:1"}));
    EXPECT_EQ(ModPaths(two), (Names{L"A:2", L"A:2", L"B:1", L"B:1"}));
    EXPECT_EQ(PathThrough(two, L"A"), before);

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ModPaths(one), (Names{L"A:2", L"A:2", L"B:1", L"B:1"}));
    EXPECT_EQ(ModPaths(two), (Names{L"A:2", L"A:2", L"B:1", L"B:1"}));
    EXPECT_EQ(PathThrough(one, L"A"), before) << "equal again, so shared again";

    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(ModPaths(one), (Names{L"A1:2", L"A1:2", L"B:1", L"B:1"}));
    EXPECT_EQ(ModPaths(two), (Names{L"A:2", L"A:2", L"B:1", L"B:1"}));
}

} // namespace
