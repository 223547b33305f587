// The Particle Flow source record's monitoring, on a Particle Flow object of the tests' own
// that answers the action-list and action-list-set interfaces and sends one message per
// change: the message dispatch, the recorded toggles, insertions, removals, wired and unwired
// lists with their reference slots, and the undo records.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "types/PFSourceRestore.h"
#include "types/RefAnimPFSource.h"

namespace {

using recordstest::RecordsFixture;

// A Particle Flow object whose list and set are plain node lists; each edit sends the message
// the test names to the object's dependents.
class TestPFObject : public GeomObject, public IPFActionList, public IPFActionListSet {
public:
    Class_ID ClassID() override { return PF_SOURCE_CLASS_ID; }
    using GeomObject::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == PFOBJECT_INTERFACE) return static_cast<IPFActionList*>(this);
        if (id == PFACTIONLIST_INTERFACE) return static_cast<IPFActionList*>(this);
        if (id == PFACTIONLISTSET_INTERFACE) return static_cast<IPFActionListSet*>(this);
        return GeomObject::GetInterface(id);
    }
    int NumActions() const override { return static_cast<int>(actions.size()); }
    INode* GetAction(int i) const override {
        return i >= 0 && i < NumActions() ? actions[static_cast<std::size_t>(i)] : nullptr;
    }
    bool IsActionActive(int i) const override {
        return i >= 0 && i < NumActions() && active[static_cast<std::size_t>(i)];
    }
    bool InsertAction(INode* node, int i) override {
        actions.insert(actions.begin() + i, node);
        active.insert(active.begin() + i, true);
        return true;
    }
    bool AppendAction(INode* node) override { return InsertAction(node, NumActions()); }
    bool RemoveAction(int i) override {
        actions.erase(actions.begin() + i);
        active.erase(active.begin() + i);
        return true;
    }
    bool ActivateAction(int i, bool on) override {
        active[static_cast<std::size_t>(i)] = on;
        return true;
    }
    bool IsCollapsed() const override { return false; }
    void Collapse() override {}
    void Expand() override {}
    int NumActionLists() const override { return static_cast<int>(lists.size()); }
    INode* GetActionList(int i) const override {
        return i >= 0 && i < NumActionLists() ? lists[static_cast<std::size_t>(i)] : nullptr;
    }
    bool AppendActionList(INode* node) override {
        lists.push_back(node);
        return true;
    }
    bool RemoveActionList(int i) override {
        lists.erase(lists.begin() + i);
        return true;
    }

    void Send(RefMessage m) { NotifyDependents(FOREVER, PART_ALL, m); }

    std::vector<INode*> actions;
    std::vector<bool> active;
    std::vector<INode*> lists;
};

class PFMonitorTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        pf = new TestPFObject();
        ip->CreateObjectNode(pf, L"Source");
        for (const wchar_t* name : {L"a", L"b", L"c"}) {
            pf->actions.push_back(Dummy(name));
            pf->active.push_back(true);
        }
        for (const wchar_t* name : {L"Event 1", L"Event 2"})
            pf->lists.push_back(Dummy(name));
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        if (record) record->MaybeAutoDelete();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
    // A record of the variant that took the object during a load and saw its lists.
    void Track(int source = 1) {
        record = new RefAnimPFSource(source);
        SetOperationState(OpLoad);
        record->SetAnim(pf);
        SetOperationState(OpIdle);
        ASSERT_EQ(record->GetMonitoredActions().Count(), 3) << "monitoring starts with the object";
        ASSERT_EQ(record->GetMonitoredConnections().Count(), source > 0 ? 2 : 0);
    }
    // One user edit in an undo step of its own.
    void Edit(const std::function<void()>& edit, RefMessage message) {
        theHold.Begin();
        edit();
        pf->Send(message);
        theHold.Accept(L"edit");
    }
    std::vector<INode*> MonitoredNodes() {
        std::vector<INode*> nodes;
        for (int i = 0; i < record->GetMonitoredActions().Count(); ++i)
            nodes.push_back(record->GetMonitoredActions()[i]->Action);
        return nodes;
    }
    TestPFObject* pf = nullptr;
    RefAnimPFSource* record = nullptr;
};

TEST_F(PFMonitorTest, SwitchingAnActionRecordsOneToggledActionAndAnUndoRecord) {
    Track();
    Edit([&] { pf->ActivateAction(2, false); }, REFMSG_PF_ACTIVITY_CHANGED);
    ASSERT_EQ(record->GetToggledActions().Count(), 1);
    EXPECT_EQ(record->GetToggledActions()[0]->Name, WStr(L"c"));
    EXPECT_EQ(record->GetToggledActions()[0]->Index, 2);
    EXPECT_EQ(record->GetToggledActions()[0]->Active, 0);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetMonitoredActions()[2]->Toggled, record->GetToggledActions()[0]);

    Edit([&] { pf->ActivateAction(2, true); }, REFMSG_PF_ACTIVITY_CHANGED);
    ASSERT_EQ(record->GetToggledActions().Count(), 1) << "the entry is kept";
    EXPECT_EQ(record->GetToggledActions()[0]->Active, 1);

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetToggledActions()[0]->Active, 0) << "undone";
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetToggledActions().Count(), 0);
    EXPECT_EQ(record->GetMonitoredActions()[2]->Toggled, nullptr);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Redo());
    ASSERT_EQ(record->GetToggledActions().Count(), 1) << "redone";
    EXPECT_EQ(record->GetMonitoredActions()[2]->Toggled, record->GetToggledActions()[0]);
}

TEST_F(PFMonitorTest, InsertionsAreAddedActionsInInsertionOrderWithTheirSlots) {
    Track();
    INode* x = Dummy(L"X");
    INode* y = Dummy(L"Y");
    INode* wired = Dummy(L"Event 3");
    Edit([&] { pf->AppendActionList(wired); }, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    Edit([&] { pf->InsertAction(x, 1); }, REFMSG_PF_ACTION_LIST_CHANGED);
    Edit([&] { pf->InsertAction(y, 1); }, REFMSG_PF_LIST_CHANGED);
    const Tab<AddedAction*>& added = record->GetAddedActions();
    ASSERT_EQ(added.Count(), 2);
    EXPECT_EQ(added[0]->Action, x);
    EXPECT_EQ(added[0]->Index, 2) << "renumbered behind the second insertion";
    EXPECT_EQ(added[1]->Action, y);
    EXPECT_EQ(added[1]->Index, 1);
    EXPECT_EQ(record->GetReference(2), x);
    EXPECT_EQ(record->GetReference(3), y);
    EXPECT_EQ(record->GetReference(4), wired) << "the connection's slot moved up";
    EXPECT_EQ(record->NumRefs(), 5);
    EXPECT_EQ(MonitoredNodes(), pf->actions);
    EXPECT_EQ(record->GetToggledActions().Count(), 0);

    // Switching off an inserted action changes its entry only.
    Edit([&] { pf->ActivateAction(1, false); }, REFMSG_PF_ACTIVITY_CHANGED);
    EXPECT_EQ(added[1]->Active, 0);
    EXPECT_EQ(record->GetToggledActions().Count(), 0);

    // Removing an inserted action drops it and its slot, and leaves Modified as it is.
    Edit([&] { pf->RemoveAction(2); }, REFMSG_PF_ACTION_LIST_CHANGED);
    ASSERT_EQ(record->GetAddedActions().Count(), 1);
    EXPECT_EQ(record->GetAddedActions()[0]->Action, y);
    EXPECT_EQ(record->GetReference(3), wired);
    EXPECT_EQ(MonitoredNodes(), pf->actions);

    // Undo puts the removed entry and its reference back in their places.
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(record->GetAddedActions().Count(), 2);
    EXPECT_EQ(record->GetReference(2), x);
    EXPECT_EQ(record->GetReference(3), y);
    EXPECT_EQ(record->GetReference(4), wired);
}

// An inserted action keeps the action of the file that follows it in the live list (none at the
// end); when the user takes that one out, the next one; an undo gives the earlier back.
TEST_F(PFMonitorTest, AnInsertedActionKeepsTheFileActionBehindIt) {
    Track();
    INode* x = Dummy(L"X");
    INode* z = Dummy(L"Z");
    Edit([&] { pf->InsertAction(x, 1); }, REFMSG_PF_ACTION_LIST_CHANGED);
    Edit([&] { pf->AppendAction(z); }, REFMSG_PF_ACTION_LIST_CHANGED);
    auto befores = [&] {
        std::vector<std::wstring> out;
        for (int i = 0; i < record->GetAddedActions().Count(); ++i) {
            const AddedAction* a = record->GetAddedActions()[i];
            EXPECT_EQ(a->Placed, 1);
            out.emplace_back(a->Before.data());
        }
        return out;
    };
    EXPECT_EQ(befores(), (std::vector<std::wstring>{L"b", L""}));
    Edit([&] { pf->RemoveAction(2); }, REFMSG_PF_ACTION_LIST_CHANGED);
    EXPECT_EQ(befores(), (std::vector<std::wstring>{L"c", L""}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(befores(), (std::vector<std::wstring>{L"b", L""}));
}

// An action of the file taken out of the list is recorded by name (its toggle goes with it);
// one that left the list because its node was deleted (562) is not: its node record keeps the
// deletion.
TEST_F(PFMonitorTest, RemovingAnActionOfTheFileIsRecordedDeletingItIsNot) {
    Track();
    Edit([&] { pf->ActivateAction(1, false); }, REFMSG_PF_ACTIVITY_CHANGED);
    Edit([&] { pf->RemoveAction(1); }, REFMSG_PF_ACTION_LIST_CHANGED);
    EXPECT_EQ(record->GetToggledActions().Count(), 0) << "its toggle goes with it";
    EXPECT_EQ(MonitoredNodes(), pf->actions);
    ASSERT_EQ(record->GetRemovedActions().Count(), 1);
    EXPECT_EQ(record->GetRemovedActions()[0]->Name, WStr(L"b"));
    EXPECT_EQ(record->GetRemovedActions()[0]->Index, 1);

    Edit([&] { pf->RemoveAction(1); }, REFMSG_PF_LIST_CHANGED);
    EXPECT_EQ(record->GetRemovedActions().Count(), 1);
    EXPECT_EQ(MonitoredNodes(), pf->actions);
}

// Which messages do what, for both variants and while the host undoes.
TEST_F(PFMonitorTest, TheMessageDispatch) {
    struct Case {
        const char* label;
        int source;
        RefMessage message;
        int toggled, added, deleted;
    };
    const Case cases[] = {
        {"activity, source", 1, REFMSG_PF_ACTIVITY_CHANGED, 1, 0, 0},
        {"activity, action list", 0, REFMSG_PF_ACTIVITY_CHANGED, 1, 0, 0},
        {"list, source", 1, REFMSG_PF_ACTION_LIST_CHANGED, 0, 1, 0},
        {"list, action list", 0, REFMSG_PF_ACTION_LIST_CHANGED, 0, 1, 0},
        {"562, source", 1, REFMSG_PF_LIST_CHANGED, 0, 1, 0},
        {"structure, source", 1, REFMSG_SUBANIM_STRUCTURE_CHANGED, 0, 0, 1},
        {"structure, action list", 0, REFMSG_SUBANIM_STRUCTURE_CHANGED, 0, 0, 0},
        {"change", 1, REFMSG_CHANGE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Track(c.source);
        theHold.Begin();
        pf->ActivateAction(0, false);
        pf->InsertAction(Dummy(L"N"), 3);
        INode* gone = pf->lists.back();
        pf->RemoveActionList(1);
        pf->Send(c.message);
        theHold.Accept(L"edit");
        EXPECT_EQ(record->GetToggledActions().Count(), c.toggled);
        EXPECT_EQ(record->GetAddedActions().Count(), c.added);
        EXPECT_EQ(record->GetDeletedConnections().Count(), c.deleted);
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0,
                  c.toggled + c.added + c.deleted > 0);
        // Put the object back for the next row.
        pf->ActivateAction(0, true);
        pf->RemoveAction(3);
        pf->lists.push_back(gone);
        record->MaybeAutoDelete();
        record = nullptr;
        host::ClearUndoBuffer();
    }
}

TEST_F(PFMonitorTest, WhileUndoingOnlyTheConnectionsAreRebuilt) {
    Track();
    // A restore object that sends the messages as the host's undo of a list edit would.
    struct Sender : RestoreObj {
        TestPFObject* pf;
        void Restore(int) override {
            pf->RemoveActionList(0);
            pf->ActivateAction(0, false);
            pf->Send(REFMSG_SUBANIM_STRUCTURE_CHANGED);
            pf->Send(REFMSG_PF_ACTIVITY_CHANGED);
        }
        void Redo() override {}
    };
    theHold.Begin();
    auto* sender = new Sender();
    sender->pf = pf;
    theHold.Put(sender);
    theHold.Accept(L"edit");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetDeletedConnections().Count(), 0);
    EXPECT_EQ(record->GetToggledActions().Count(), 0);
    ASSERT_EQ(record->GetMonitoredConnections().Count(), 1);
    EXPECT_EQ(record->GetMonitoredConnections()[0].List, pf->lists[0]);
}

TEST_F(PFMonitorTest, WiredAndUnwiredActionLists) {
    Track();
    INode* wired = Dummy(L"Event 3");
    Edit([&] { pf->AppendActionList(wired); }, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    ASSERT_EQ(record->GetAddedConnections().Count(), 1);
    EXPECT_EQ(record->GetReference(2), wired);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));

    // Unwiring the local one leaves an empty entry and records nothing.
    Edit([&] { pf->RemoveActionList(2); }, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    ASSERT_EQ(record->GetAddedConnections().Count(), 1);
    EXPECT_EQ(record->GetAddedConnections()[0], nullptr);
    EXPECT_EQ(record->GetDeletedConnections().Count(), 0);
    EXPECT_NE(record->GetDataText().str().find(L"No Connection Ref"), std::wstring::npos);

    // A list of the file: recorded by 258, not by 562.
    Edit([&] { pf->RemoveActionList(0); }, REFMSG_PF_LIST_CHANGED);
    EXPECT_EQ(record->GetDeletedConnections().Count(), 0);
    Edit([&] { pf->RemoveActionList(0); }, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    ASSERT_EQ(record->GetDeletedConnections().Count(), 1);
    EXPECT_EQ(record->GetDeletedConnections()[0]->Name, WStr(L"Event 2"));
    EXPECT_EQ(record->GetDeletedConnections()[0]->Index, 0);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetDeletedConnections().Count(), 0) << "undone";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->GetDeletedConnections().Count(), 1) << "redone";
}

TEST_F(PFMonitorTest, TheUndoRecordsSizes) {
    Track();
    Edit([&] { pf->ActivateAction(0, false); }, REFMSG_PF_ACTIVITY_CHANGED);
    PFActionsRestore actions(record);
    // One toggled entry, three monitored entries in the undo copy.
    EXPECT_EQ(actions.Size(), 280 + 16 * 1 + 32 * 3);
    actions.Restore(TRUE);
    EXPECT_EQ(actions.Size(), 280 + 16 * 2 + 32 * 6) << "and as many in the redo copy";
    Edit([&] { pf->RemoveActionList(0); }, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    PFConnectionsRestore connections(record);
    EXPECT_EQ(connections.Size(), 280 + 16 * 1);
}

} // namespace
