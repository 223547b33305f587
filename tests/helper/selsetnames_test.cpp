// The named-selection-set upkeep: the list of set names as last seen, and the records told
// which set index went away when the user deletes sets.

#include <gtest/gtest.h>

#include "core/selsets.h"
#include "helper/helperlists.h"
#include "helper/notifications.h"
#include "helper/selsetnames.h"
#include "records/RefNode.h"
#include "scenework_fixture.h"
#include "sdk/namedsel.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace {

using scenetest::SceneWorkTest;

class SelectionSetNamesTest : public SceneWorkTest {
protected:
    void SetUp() override {
        SceneWorkTest::SetUp();
        helper = NewHelper(L"Ref");
        member = Dummy(L"Member");
        RebuildSelectionSetNameList();
    }
    INamedSelectionSetManager* Sets() { return INamedSelectionSetManager::GetInstance(); }
    void MakeSets(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) {
            INodeTab nodes;
            nodes.AppendNode(member);
            Sets()->AddNewNamedSelSet(nodes, name);
        }
    }
    // A record whose node is not loaded and that lists these set indices.
    RefNode* Unloaded(const wchar_t* name, std::initializer_list<int> sets) {
        RefNode* record = helper->AddRefNode(Dummy(name));
        record->NodeLoaded = 0;
        for (int s : sets)
            record->SelectionSets.Append(1, &s);
        return record;
    }
    static std::vector<int> Listed(RefNode* record) {
        std::vector<int> out;
        for (int i = 0; i < record->SelectionSets.Count(); ++i)
            out.push_back(record->SelectionSets[i]);
        return out;
    }

    TorvanesHelper* helper = nullptr;
    INode* member = nullptr;
};

TEST_F(SelectionSetNamesTest, ADeletedSetIsFoundByItsName) {
    struct Case {
        const wchar_t* deleted;
        std::vector<int> left;
    } cases[] = {
        {L"B", {0, 1, 1}}, // the second of three: index 1
        {L"C", {0, 1}},    // the last of three: index 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.deleted)));
        while (Sets()->GetNumNamedSelSets() > 0)
            Sets()->RemoveNamedSelSet(Sets()->GetNamedSelSetName(0));
        MakeSets({L"A", L"B", L"C"});
        RefNode* record = Unloaded(L"Box", {0, 1, 2, 2});
        RefNode* loaded = Unloaded(L"Loaded", {2});
        loaded->NodeLoaded = 1;
        Sets()->RemoveNamedSelSet(c.deleted);
        EXPECT_EQ(Listed(record), c.left);
        EXPECT_EQ(Listed(loaded), std::vector<int>{2}) << "a loaded node's record is not told";
    }
}

TEST_F(SelectionSetNamesTest, DeletingTheOnlySetTellsIndexZero) {
    MakeSets({L"Only"});
    RefNode* record = Unloaded(L"Box", {0, 3});
    Sets()->RemoveNamedSelSet(L"Only");
    EXPECT_EQ(Listed(record), std::vector<int>{2});
}

TEST_F(SelectionSetNamesTest, NewOrRenamedSetsOnlyRefreshTheNames) {
    MakeSets({L"A", L"B"});
    RefNode* record = Unloaded(L"Box", {0, 1});
    MakeSets({L"C"});
    Sets()->SetNamedSelSetName(0, L"Renamed");
    EXPECT_EQ(Listed(record), (std::vector<int>{0, 1}));
    // The list follows the rename: deleting the renamed set is found by its new name.
    Sets()->RemoveNamedSelSet(L"Renamed");
    EXPECT_EQ(Listed(record), std::vector<int>{0});
}

TEST_F(SelectionSetNamesTest, SeveralSetsDeletedAtOnceAreToldHighestFirst) {
    MakeSets({L"A", L"B", L"C", L"D"});
    RefNode* all = Unloaded(L"All", {0, 1, 2, 3});
    RefNode* last = Unloaded(L"Last", {3});
    RefNode* third = Unloaded(L"Third", {2});
    // Both go before the check runs (as when the host reports them together).
    ResetGlobalCallbacks(nullptr, nullptr);
    Sets()->RemoveNamedSelSet(L"B");
    Sets()->RemoveNamedSelSet(L"D");
    CheckNamedSelectionSets(nullptr, nullptr);
    EXPECT_EQ(Listed(all), (std::vector<int>{0, 1}));
    EXPECT_EQ(Listed(last), std::vector<int>{});
    EXPECT_EQ(Listed(third), std::vector<int>{1});

    // Every set gone at once.
    MakeSets({L"E", L"F"});
    RebuildSelectionSetNameList();
    RefNode* both = Unloaded(L"Both", {0, 1, 2});
    Sets()->RemoveNamedSelSet(L"A");
    Sets()->RemoveNamedSelSet(L"C");
    Sets()->RemoveNamedSelSet(L"E");
    Sets()->RemoveNamedSelSet(L"F");
    CheckNamedSelectionSets(nullptr, nullptr);
    EXPECT_EQ(Listed(both), std::vector<int>{});
}

TEST_F(SelectionSetNamesTest, NothingIsToldWhileTheRecordsRefillTheSets) {
    MakeSets({L"A", L"B"});
    RefNode* record = Unloaded(L"Box", {0, 1});
    // While the sets are being filled again, a set that goes is not noticed, and the names
    // are not refreshed: the next check finds it.
    static INamedSelectionSetManager* theSets = nullptr;
    theSets = Sets();
    const NOTIFYPROC removeB = [](void*, NotifyInfo*) {
        if (!SelectionSetsApplied() && theSets->GetNamedSelSetIndex(L"B") >= 0)
            theSets->RemoveNamedSelSet(L"B");
    };
    RegisterNotification(removeB, nullptr, NOTIFY_NAMED_SEL_SET_CHANGED);
    ResetSelectionSetRecords();
    AddNodeToSelectionSetRecord(Dummy(L"Other"), 0);
    ApplySelectionSetRecords();
    UnRegisterNotification(removeB, nullptr, NOTIFY_NAMED_SEL_SET_CHANGED);
    ASSERT_EQ(Sets()->GetNamedSelSetIndex(L"B"), -1);
    EXPECT_EQ(Listed(record), (std::vector<int>{0, 1}));
    CheckNamedSelectionSets(nullptr, nullptr);
    EXPECT_EQ(Listed(record), std::vector<int>{0});
}

TEST_F(SelectionSetNamesTest, WithoutHelpersADeletionOnlyRefreshesTheNames) {
    MakeSets({L"A", L"B", L"C"});
    AllHelpers().ZeroCount();
    Sets()->RemoveNamedSelSet(L"A");
    // The names now start at B: deleting C is found at index 1.
    helper = NewHelper(L"Later");
    RefNode* record = Unloaded(L"Box", {1});
    Sets()->RemoveNamedSelSet(L"C");
    EXPECT_EQ(Listed(record), std::vector<int>{});
}

TEST_F(SelectionSetNamesTest, TheEndOfAFileOpenRebuildsTheNames) {
    ResetGlobalCallbacks(nullptr, nullptr);
    MakeSets({L"A", L"B"});
    RegisterSceneWideCallbacks();
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    RefNode* record = Unloaded(L"Box", {1});
    Sets()->RemoveNamedSelSet(L"B");
    EXPECT_EQ(Listed(record), std::vector<int>{});
}

} // namespace
