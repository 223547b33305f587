// The Particle Flow source record on the host's own source and action-list helper, edited the
// way a user edits them: nodes deleted from the scene, actions of the file taken out, edits
// undone and redone. The record follows the live lists without reading a deleted node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "types/RefAnimPFSource.h"

namespace {

using recordstest::RecordsFixture;

class PFSceneTest : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        if (record) record->MaybeAutoDelete();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
    Object* NewObject(SClass_ID sc, Class_ID id, const wchar_t* name, INode** node) {
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
        *node = ip->CreateObjectNode(obj, name);
        return obj;
    }
    INode* Action(const wchar_t* name) {
        INode* node = nullptr;
        NewObject(SCLASS_HELPER, PF_OPERATOR_CLASS_ID, name, &node);
        return node;
    }
    INode* Event(const wchar_t* name) {
        INode* node = nullptr;
        NewObject(SCLASS_HELPER, PF_ENGINE_CLASS_ID, name, &node);
        return node;
    }
    // A source with the actions a, b, c, feeding "Event 1" and "Event 2", tracked by a record
    // of the source variant as a load leaves it.
    void Track() {
        pf = NewObject(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source", &sourceNode);
        list = dynamic_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE));
        set = dynamic_cast<IPFActionListSet*>(pf->GetInterface(PFACTIONLISTSET_INTERFACE));
        for (const wchar_t* name : {L"a", L"b", L"c"})
            list->AppendAction(Action(name));
        for (const wchar_t* name : {L"Event 1", L"Event 2"})
            set->AppendActionList(Event(name));
        record = new RefAnimPFSource(1);
        SetOperationState(OpLoad);
        record->SetAnim(pf);
        SetOperationState(OpIdle);
    }
    INode* Find(const wchar_t* name) { return ip->GetINodeByName(name); }
    static std::vector<std::wstring> Names(const std::vector<INode*>& nodes) {
        std::vector<std::wstring> names;
        for (INode* node : nodes)
            names.push_back(node ? node->GetName() : L"-");
        return names;
    }
    std::vector<std::wstring> LiveActions() {
        std::vector<INode*> nodes;
        for (int i = 0; i < list->NumActions(); ++i)
            nodes.push_back(list->GetAction(i));
        return Names(nodes);
    }
    // The monitored actions that are still the nodes they were bound to.
    std::vector<std::wstring> Monitored() {
        std::vector<INode*> nodes;
        for (int i = 0; i < record->GetMonitoredActions().Count(); ++i)
            nodes.push_back(record->GetMonitoredActions()[i]->LiveAction());
        return Names(nodes);
    }
    std::vector<std::wstring> MonitoredLists() {
        std::vector<INode*> nodes;
        for (int i = 0; i < record->GetMonitoredConnections().Count(); ++i)
            nodes.push_back(record->GetMonitoredConnections()[i].LiveList());
        return Names(nodes);
    }
    // A collect before a save reads the monitored actions' node records.
    void CollectForSave() {
        SetOperationState(OpPreSaveCollect);
        record->Collect(sourceNode);
        SetOperationState(OpIdle);
    }

    Object* pf = nullptr;
    INode* sourceNode = nullptr;
    IPFActionList* list = nullptr;
    IPFActionListSet* set = nullptr;
    RefAnimPFSource* record = nullptr;
};

using Names_ = std::vector<std::wstring>;

// A deleted action of the file leaves the monitoring and is no local change of this record (its
// node record keeps the deletion); the next action the user appends lands where it is.
TEST_F(PFSceneTest, ADeletedActionOfTheFileLeavesTheMonitoring) {
    Track();
    ip->DeleteNode(Find(L"b"));
    EXPECT_EQ(Monitored(), (Names_{L"a", L"c"}));
    EXPECT_EQ(record->GetRemovedActions().Count(), 0);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    CollectForSave();
    const std::wstring text = record->GetDataText().str();
    EXPECT_NE(text.find(L"Monitored Actions: a(1), (-1), (-1), c(1), (-1), (-1), "),
              std::wstring::npos)
        << text;

    INode* z = Action(L"Z");
    ASSERT_TRUE(list->AppendAction(z));
    ASSERT_EQ(record->GetAddedActions().Count(), 1);
    EXPECT_EQ(record->GetAddedActions()[0]->Action, z);
    EXPECT_EQ(record->GetAddedActions()[0]->Index, 2);
    EXPECT_EQ(Monitored(), LiveActions());
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

// Nodes deleted while the record does not follow the lists (during an operation of the
// system) are never read again: the debug text and a save's collect skip them, and the next
// change the record follows drops them without recording anything.
TEST_F(PFSceneTest, NodesDeletedWhileTheRecordDoesNotLookAreNeverRead) {
    Track();
    SetOperationState(OpUnload);
    ip->DeleteNode(Find(L"a"));
    ip->DeleteNode(Find(L"b"));
    SetOperationState(OpIdle);
    ASSERT_EQ(record->GetMonitoredActions().Count(), 3);
    EXPECT_EQ(Monitored(), (Names_{L"-", L"-", L"c"}));
    CollectForSave();
    const std::wstring text = record->GetDataText().str();
    EXPECT_NE(text.find(L"Monitored Actions: No Action Ref(1), (-1), (-1), No Action Ref(1), "
                        L"(-1), (-1), c(1), "),
              std::wstring::npos)
        << text;
    ASSERT_TRUE(list->ActivateAction(0, false));
    EXPECT_EQ(Monitored(), (Names_{L"c"}));
    ASSERT_EQ(record->GetToggledActions().Count(), 1);
    EXPECT_EQ(record->GetToggledActions()[0]->Name, WStr(L"c"));
    EXPECT_EQ(record->GetToggledActions()[0]->Index, 0);
}

// A deleted action that the user had inserted drops its entry and its reference slot.
TEST_F(PFSceneTest, ADeletedAddedActionDropsItsEntry) {
    Track();
    INode* x = Action(L"X");
    ASSERT_TRUE(list->InsertAction(x, 1));
    ASSERT_EQ(record->NumRefs(), 3);
    ip->DeleteNode(x);
    EXPECT_EQ(record->GetAddedActions().Count(), 0);
    EXPECT_EQ(record->NumRefs(), 2);
    EXPECT_EQ(Monitored(), (Names_{L"a", L"b", L"c"}));
}

// A deleted action list leaves the monitored set without becoming an unwired one; the next
// list the user wires is recorded.
TEST_F(PFSceneTest, ADeletedActionListLeavesTheConnections) {
    Track();
    ip->DeleteNode(Find(L"Event 2"));
    EXPECT_EQ(MonitoredLists(), (Names_{L"Event 1"}));
    EXPECT_EQ(record->GetDeletedConnections().Count(), 0);
    INode* local = Event(L"Local Event");
    ASSERT_TRUE(set->AppendActionList(local));
    ASSERT_EQ(record->GetAddedConnections().Count(), 1);
    EXPECT_EQ(record->GetAddedConnections()[0], local);
    EXPECT_EQ(MonitoredLists(), (Names_{L"Event 1", L"Local Event"}));
}

// A deletion undone: the action is monitored again and the next change to it is recorded.
TEST_F(PFSceneTest, AnUndoneDeletionIsMonitoredAgain) {
    Track();
    theHold.Begin();
    ip->DeleteNode(Find(L"b"));
    theHold.Accept(L"delete");
    ASSERT_EQ(Monitored(), (Names_{L"a", L"c"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Monitored(), (Names_{L"a", L"b", L"c"}));
    ASSERT_TRUE(list->ActivateAction(1, false));
    ASSERT_EQ(record->GetToggledActions().Count(), 1);
    EXPECT_EQ(record->GetToggledActions()[0]->Name, WStr(L"b"));
}

// An action of the file taken out of the list (its node stays) is a local change, undone and
// redone with the other action lists.
TEST_F(PFSceneTest, AnActionOfTheFileTakenOutIsRecorded) {
    Track();
    theHold.Begin();
    ASSERT_TRUE(list->RemoveAction(1));
    theHold.Accept(L"remove");
    ASSERT_EQ(record->GetRemovedActions().Count(), 1);
    EXPECT_EQ(record->GetRemovedActions()[0]->Name, WStr(L"b"));
    EXPECT_EQ(record->GetRemovedActions()[0]->Index, 1);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(Monitored(), (Names_{L"a", L"c"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetRemovedActions().Count(), 0);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(Monitored(), (Names_{L"a", L"b", L"c"}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->GetRemovedActions().Count(), 1);
}

// Undoing an unwiring brings the monitored set back with the list, so doing it again is
// recorded; the same after a redo.
TEST_F(PFSceneTest, AnUnwiringAfterAnUndoneOneIsRecorded) {
    Track();
    theHold.Begin();
    ASSERT_TRUE(set->RemoveActionList(1));
    theHold.Accept(L"unwire");
    ASSERT_EQ(record->GetDeletedConnections().Count(), 1);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetDeletedConnections().Count(), 0);
    EXPECT_EQ(MonitoredLists(), (Names_{L"Event 1", L"Event 2"}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(MonitoredLists(), (Names_{L"Event 1"}));
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(set->RemoveActionList(1));
    ASSERT_EQ(record->GetDeletedConnections().Count(), 1);
    EXPECT_EQ(record->GetDeletedConnections()[0]->Name, WStr(L"Event 2"));
}

} // namespace
