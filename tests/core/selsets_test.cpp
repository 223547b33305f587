// Per named selection set, the nodes put back into the set when an operation ends.

#include "core/selsets.h"

#include "scene_fixture.h"
#include "sdk/namedsel.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace {

class SelectionSetRecordsTest : public coretest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        sets = INamedSelectionSetManager::GetInstance();
        ASSERT_NE(sets, nullptr);
    }
    void TearDown() override {
        SceneFixture::TearDown();
        ResetSelectionSetRecords(); // the scene has no sets now: no records are left
    }
    void AddSet(const wchar_t* name, std::initializer_list<INode*> members) {
        INodeTab nodes;
        for (INode* n : members)
            nodes.AppendNode(n);
        ASSERT_TRUE(sets->AddNewNamedSelSet(nodes, name));
    }
    std::vector<INode*> Members(int i) {
        std::vector<INode*> out;
        for (int j = 0; j < sets->GetNamedSelSetItemCount(i); ++j)
            out.push_back(sets->GetNamedSelSetItem(i, j));
        return out;
    }

    INamedSelectionSetManager* sets = nullptr;
};

TEST_F(SelectionSetRecordsTest, ResetMakesOneEmptyRecordPerSet) {
    AddSet(L"walls", {Dummy(L"a")});
    AddSet(L"doors", {});
    AddNodeToSelectionSetRecord(Dummy(L"old"), 0);
    ResetSelectionSetRecords();
    ASSERT_EQ(NumSelectionSetRecords(), 2);
    EXPECT_EQ(GetSelectionSetRecord(0), nullptr);
    EXPECT_EQ(GetSelectionSetRecord(1), nullptr);
}

TEST_F(SelectionSetRecordsTest, IndexBeyondTheRecordsRecordsNothing) {
    AddSet(L"walls", {});
    ResetSelectionSetRecords();
    INode* node = Dummy(L"a");
    EXPECT_EQ(AddNodeToSelectionSetRecord(node, 1), 0);
    EXPECT_EQ(AddNodeToSelectionSetRecord(node, -1), 0);
    EXPECT_EQ(GetSelectionSetRecord(0), nullptr);
    EXPECT_EQ(AddNodeToSelectionSetRecord(node, 0), 1);
    ASSERT_NE(GetSelectionSetRecord(0), nullptr);
    EXPECT_EQ(GetSelectionSetRecord(0)->Count(), 1);
}

TEST_F(SelectionSetRecordsTest, RecordedNodesJoinTheirSetsOnceAfterTheMembers) {
    INode* kept = Dummy(L"kept");
    INode* back = Dummy(L"back");
    INode* other = Dummy(L"other");
    AddSet(L"walls", {kept});
    AddSet(L"doors", {other});
    ResetSelectionSetRecords();
    AddNodeToSelectionSetRecord(back, 0);
    AddNodeToSelectionSetRecord(back, 0);
    AddNodeToSelectionSetRecord(kept, 0);
    EXPECT_EQ(GetSelectionSetRecord(0)->Count(), 3); // duplicates are recorded

    ApplySelectionSetRecords();
    EXPECT_EQ(Members(0), (std::vector<INode*>{kept, back}));
    EXPECT_EQ(Members(1), (std::vector<INode*>{other})); // nothing recorded: left alone
    EXPECT_EQ(SelectionSetsApplied(), 1);

    // The records stay; applying again changes nothing.
    ApplySelectionSetRecords();
    EXPECT_EQ(Members(0), (std::vector<INode*>{kept, back}));
    EXPECT_EQ(GetSelectionSetRecord(0)->Count(), 3);
}

int appliedDuringChange = -1;
void OnSetChanged(void*, NotifyInfo*) {
    appliedDuringChange = SelectionSetsApplied();
}

TEST_F(SelectionSetRecordsTest, FlagIsDownWhileTheSetsChange) {
    AddSet(L"walls", {});
    ResetSelectionSetRecords();
    AddNodeToSelectionSetRecord(Dummy(L"a"), 0);
    appliedDuringChange = -1;
    RegisterNotification(&OnSetChanged, nullptr, NOTIFY_NAMED_SEL_SET_CHANGED);
    ApplySelectionSetRecords();
    UnRegisterNotification(&OnSetChanged, nullptr, NOTIFY_NAMED_SEL_SET_CHANGED);
    EXPECT_EQ(appliedDuringChange, 0);
    EXPECT_EQ(SelectionSetsApplied(), 1);
}

TEST_F(SelectionSetRecordsTest, WithoutSetsTheFlagStaysUp) {
    ResetSelectionSetRecords();
    EXPECT_EQ(NumSelectionSetRecords(), 0);
    ApplySelectionSetRecords();
    EXPECT_EQ(SelectionSetsApplied(), 1);
}

TEST_F(SelectionSetRecordsTest, RecordsOfSetsThatAreGoneAreNotApplied) {
    AddSet(L"walls", {});
    AddSet(L"doors", {});
    ResetSelectionSetRecords();
    INode* a = Dummy(L"a");
    AddNodeToSelectionSetRecord(a, 0);
    AddNodeToSelectionSetRecord(a, 1);
    ASSERT_TRUE(sets->RemoveNamedSelSet(L"doors"));
    ApplySelectionSetRecords();
    EXPECT_EQ(Members(0), (std::vector<INode*>{a}));
    EXPECT_EQ(sets->GetNumNamedSelSets(), 1);
}

// A handler of the set-changed notification that empties the records and removes the sets while
// the records are applied: the loop stops instead of reading past them.
TEST_F(SelectionSetRecordsTest, SetsAndRecordsGoneDuringTheLoopEndIt) {
    AddSet(L"one", {});
    AddSet(L"two", {});
    AddSet(L"three", {});
    ResetSelectionSetRecords();
    for (int i = 0; i < 3; ++i)
        AddNodeToSelectionSetRecord(Dummy(L"member"), i);
    auto dropAll = [](void* param, NotifyInfo*) {
        auto* manager = static_cast<INamedSelectionSetManager*>(param);
        while (manager->GetNumNamedSelSets() > 0)
            manager->RemoveNamedSelSet(WStr(manager->GetNamedSelSetName(0)));
        ResetSelectionSetRecords();
    };
    RegisterNotification(dropAll, sets, NOTIFY_NAMED_SEL_SET_CHANGED);
    ApplySelectionSetRecords();
    UnRegisterNotification(dropAll, sets, NOTIFY_NAMED_SEL_SET_CHANGED);
    EXPECT_EQ(sets->GetNumNamedSelSets(), 0);
    EXPECT_EQ(NumSelectionSetRecords(), 0);
    EXPECT_EQ(SelectionSetsApplied(), 1);
}

} // namespace
