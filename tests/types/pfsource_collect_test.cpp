// The Particle Flow source record when its reference is unloaded, saved or duplicated, when the
// host copies it, and what it adds to the node table of a dismiss or duplicate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EmptyBaseObject.h"
#include "core/RefHolder.h"
#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/reference.h"
#include "sdk/superclasses.h"
#include "types/RefAnimPFSource.h"

namespace {

using host::test::RegisteredNotificationCount;
using recordstest::RecordsFixture;

// A record whose lists the test writes, as a load or a monitored edit gives them.
class SeededPFSource : public RefAnimPFSource {
public:
    // A source flag of 1 makes the record a source, as `GetIsSource` later reports for its copy.
    explicit SeededPFSource(int sourceFlag) : RefAnimPFSource(sourceFlag) {}
    // Appends an added-action entry and puts its node at reference 1 + the action count, so the
    // first added action lands at reference 2.
    void Added(INode* node, int index, int active) {
        auto* a = new AddedAction{index, active, nullptr, WStr(), 0};
        AddedActions.Append(1, &a);
        ReplaceReference(1 + AddedActions.Count(), node);
    }
    // Appends a null connection entry and puts the node after all added actions and connections.
    // With two actions, the first connection lands at reference 4.
    void Connection(INode* node) {
        INode* none = nullptr;
        AddedConnections.Append(1, &none);
        ReplaceReference(1 + AddedActions.Count() + AddedConnections.Count(), node);
    }
    // Toggled and deleted entries are stored by name only and hold no reference.
    void Toggled(const wchar_t* name, int index, int active) {
        auto* t = new ToggledAction{WStr(name), index, active};
        ToggledActions.Append(1, &t);
    }
    void Deleted(const wchar_t* name, int index) {
        auto* d = new DeletedConnection{WStr(name), index};
        DeletedConnections.Append(1, &d);
    }
};

// Each record made through `Record` is kept in `records`. `TearDown` puts the state back to idle
// and empties the deferred list before each record may delete itself.
class PFCollectTest : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        GetDeferredRecordList().ZeroCount();
        for (RefAnim* r : records)
            r->MaybeAutoDelete();
        RecordsFixture::TearDown();
    }
    // A node holding a Particle Flow object of the class with actions of these names.
    INode* System(SClass_ID sclass, Class_ID cid, std::initializer_list<const wchar_t*> names) {
        // The object is created with the requested class and super-class; it is then expected to
        // offer the action-list interface, to which one action node per name is appended.
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sclass, cid)));
        INode* node = ip->CreateObjectNode(obj, L"System");
        auto* list = dynamic_cast<IPFActionList*>(obj->GetInterface(PFACTIONLIST_INTERFACE));
        for (const wchar_t* name : names)
            list->AppendAction(Action(name));
        return node;
    }
    INode* Event(std::initializer_list<const wchar_t*> names) {
        return System(SCLASS_HELPER, PF_ENGINE_CLASS_ID, names);
    }
    // An action is a node named `name` that holds an operator helper object.
    INode* Action(const wchar_t* name) {
        auto* obj = static_cast<Object*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, PF_OPERATOR_CLASS_ID)));
        return ip->CreateObjectNode(obj, name);
    }
    static IPFActionList* ListOf(INode* node) {
        return dynamic_cast<IPFActionList*>(
            node->GetObjectRef()->GetInterface(PFACTIONLIST_INTERFACE));
    }
    // A record that tracks the node's object.
    SeededPFSource* Record(INode* node, int sourceFlag = 0) {
        auto* r = new SeededPFSource(sourceFlag);
        records.push_back(r);
        if (node) r->SetAnim(node->GetObjectRef());
        return r;
    }
    std::vector<RefAnim*> records;
};

// Only a record with added actions takes the node as its owner. A record that tracks an object
// registers a post-save callback only in the pre-save state; the one without an object registers
// nothing.
TEST_F(PFCollectTest, CollectTakesTheOwnerOnlyWithAddedActionsAndRefreshesOnlyBeforeASave) {
    struct Case {
        const char* label;
        bool tracks;
        bool added;
        int state;
        bool owner;
        bool refresh;
    };
    const Case cases[] = {
        {"unload, nothing added", true, false, OpUnload, false, false},
        {"pre-save, nothing added", true, false, OpPreSaveCollect, false, true},
        {"unload, an added action", true, true, OpUnload, true, false},
        {"pre-save, an added action", true, true, OpPreSaveCollect, true, true},
        {"pre-save, no object", false, true, OpPreSaveCollect, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int before = RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE);
        INode* node = Event({L"a", L"b"});
        SeededPFSource* r = Record(c.tracks ? node : nullptr);
        if (c.added) r->Added(Action(L"X"), 1, 1);
        SetOperationState(c.state);
        // `Collect` runs under the state being tested, and the state goes back to idle before the
        // checks.
        r->Collect(node);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->GetOwnerNodeRef(), c.owner ? node : nullptr);
        EXPECT_EQ(RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE) - before, c.refresh ? 1 : 0);
        // Neither unload nor pre-save defers the record.
        EXPECT_EQ(GetDeferredRecordList().Count(), 0);
        // The save's end puts the collapsed state back and withdraws the callback.
        ListOf(node)->Collapse();
        BroadcastNotification(NOTIFY_FILE_POST_SAVE, nullptr);
        EXPECT_TRUE(ListOf(node)->IsCollapsed());
        EXPECT_EQ(GetOperationState(), OpIdle);
        EXPECT_EQ(RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE), before);
    }
}

// A source with added actions leaves its Particle Flow parent when collected; a save's collect
// links it there again once the save has ended.
TEST_F(PFCollectTest, ASourceWithAddedActionsLeavesItsParticleFlowParent) {
    struct Case {
        const char* label;
        Class_ID parentClass;
        bool added;
        int state;
        bool detached;
        bool linkedAfterSave;
    };
    const Case cases[] = {
        {"Particle Flow parent, an added action", PF_PARENT_CLASS_ID, true, OpUnload, true, false},
        {"Particle Flow parent, nothing added", PF_PARENT_CLASS_ID, false, OpUnload, false, true},
        {"another helper as parent", PF_ENGINE_CLASS_ID, true, OpUnload, false, true},
        {"before a save", PF_PARENT_CLASS_ID, true, OpPreSaveCollect, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        INode* source = System(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, {L"a"});
        INode* parent = ip->CreateObjectNode(static_cast<Object*>(static_cast<Animatable*>(
                                                 ip->CreateInstance(SCLASS_HELPER, c.parentClass))),
                                             L"Parent");
        parent->AttachChild(source, 0);
        // The source flag of 1 marks this record as a source.
        SeededPFSource* r = Record(source, 1);
        if (c.added) r->Added(Action(L"X"), 1, 1);
        SetOperationState(c.state);
        r->Collect(source);
        SetOperationState(OpIdle);
        EXPECT_EQ(source->GetParentNode() == parent, !c.detached);
        if (c.detached) {
            EXPECT_TRUE(source->GetParentNode()->IsRootNode());
        }
        BroadcastNotification(NOTIFY_FILE_POST_SAVE, nullptr);
        EXPECT_EQ(source->GetParentNode() == parent, c.linkedAfterSave);
    }
}

// A duplicate collect swaps the node's object for an empty base object and each action's object
// for a holder of the original. It also defers the record and registers one pre-deleted-node
// callback; `ResetStoredData` undoes all of it.
TEST_F(PFCollectTest, ADuplicateHandsTheObjectsOverAndResetGivesThemBack) {
    INode* node = Event({L"a", L"b"});
    Object* tracked = node->GetObjectRef();
    IPFActionList* list = ListOf(node);
    std::vector<Object*> actionObjects;
    for (int i = 0; i < list->NumActions(); ++i)
        actionObjects.push_back(list->GetAction(i)->GetObjectRef());
    const int before = RegisteredNotificationCount(NOTIFY_SCENE_PRE_DELETED_NODE);
    SeededPFSource* r = Record(node);
    r->Added(Action(L"X"), 2, 1);

    SetOperationState(OpDuplicate);
    r->Collect(node);
    EXPECT_EQ(r->GetHandedOver(), 1);
    EXPECT_EQ(r->GetHandedOverNode(), node);
    EXPECT_EQ(node->GetObjectRef()->ClassID(), EmptyBaseObject::kClassID);
    for (int i = 0; i < list->NumActions(); ++i) {
        Object* holder = list->GetAction(i)->GetObjectRef();
        ASSERT_EQ(holder->ClassID(), RefHolder::kClassID);
        // Each holder keeps the original action object at reference 0, which is what lets the
        // reset put it back.
        EXPECT_EQ(holder->GetReference(0), actionObjects[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(GetDeferredRecordList().Count(), 1);
    EXPECT_EQ(GetDeferredRecordList()[0], r);
    EXPECT_EQ(RegisteredNotificationCount(NOTIFY_SCENE_PRE_DELETED_NODE), before + 1);
    // While the objects are handed over, the record depends on the object it tracked.
    EXPECT_TRUE(r->DependsOnAnim(static_cast<ReferenceTarget*>(tracked)));

    r->ResetStoredData();
    SetOperationState(OpIdle);
    EXPECT_EQ(node->GetObjectRef(), tracked);
    for (int i = 0; i < list->NumActions(); ++i)
        EXPECT_EQ(list->GetAction(i)->GetObjectRef(), actionObjects[static_cast<size_t>(i)]);
    EXPECT_EQ(r->GetHandedOver(), 0);
    EXPECT_FALSE(r->DependsOnAnim(static_cast<ReferenceTarget*>(tracked)));
    EXPECT_EQ(RegisteredNotificationCount(NOTIFY_SCENE_PRE_DELETED_NODE), before);
}

// Collecting a root whose object is not the tracked one hands nothing over and defers nothing,
// even during a duplicate.
TEST_F(PFCollectTest, ARootThatDoesNotHoldTheTrackedObjectIsNotHandedOver) {
    INode* node = Event({L"a"});
    INode* other = Event({L"b"});
    SeededPFSource* r = Record(node);
    r->Added(Action(L"X"), 1, 1);
    Object* otherObject = other->GetObjectRef();
    SetOperationState(OpDuplicate);
    r->Collect(other);
    SetOperationState(OpIdle);
    EXPECT_EQ(r->GetHandedOver(), 0);
    EXPECT_EQ(other->GetObjectRef(), otherObject);
    EXPECT_EQ(GetDeferredRecordList().Count(), 0);
}

// Only deleting the handed-over node itself clears the record's pointer to it; the reset
// afterwards still brings the handed-over count back to 0.
TEST_F(PFCollectTest, DeletingTheHandedOverNodeForgetsIt) {
    INode* node = Event({L"a"});
    INode* kept = Event({L"b"});
    SeededPFSource* r = Record(node);
    r->Added(Action(L"X"), 1, 1);
    SetOperationState(OpDuplicate);
    r->Collect(node);
    SetOperationState(OpIdle);
    ip->DeleteNode(kept);
    EXPECT_EQ(r->GetHandedOverNode(), node) << "another node's deletion changes nothing";
    ip->DeleteNode(node);
    EXPECT_EQ(r->GetHandedOverNode(), nullptr);
    r->ResetStoredData();
    EXPECT_EQ(r->GetHandedOver(), 0);
}

// A copy made after an unload collect keeps the source flag, the same action and connection nodes
// at references 2 to 4, and copies of the toggled and deleted lists. It tracks no object, has no
// owner and monitors nothing.
TEST_F(PFCollectTest, ACopyHoldsTheSameNodesAndStartsWithoutMonitoring) {
    INode* node = Event({L"a", L"b"});
    SeededPFSource* r = Record(node, 1);
    INode* x = Action(L"X");
    INode* y = Action(L"Y");
    INode* connection = Event({});
    r->Added(x, 1, 1);
    r->Added(y, 3, 0);
    r->Connection(connection);
    r->Toggled(L"b", 1, 0);
    r->Deleted(L"Old", 2);
    SetOperationState(OpUnload);
    r->Collect(node);
    SetOperationState(OpIdle);
    ASSERT_EQ(r->GetOwnerNodeRef(), node);

    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimPFSource*>(remap->CloneRef(r));
    remap->DeleteThis();
    records.push_back(copy);
    EXPECT_EQ(copy->GetIsSource(), 1);
    EXPECT_EQ(copy->GetAnim(), nullptr) << "not handed over: the copy tracks nothing";
    EXPECT_EQ(copy->GetOwnerNodeRef(), nullptr);
    EXPECT_EQ(copy->GetMonitoredActions().Count(), 0);
    EXPECT_EQ(copy->GetMonitoredConnections().Count(), 0);
    ASSERT_EQ(copy->NumRefs(), 5);
    EXPECT_EQ(copy->GetReference(2), x);
    EXPECT_EQ(copy->GetReference(3), y);
    EXPECT_EQ(copy->GetReference(4), connection);
    EXPECT_EQ(copy->GetAddedActions()[1]->Index, 3);
    EXPECT_EQ(copy->GetAddedActions()[1]->Active, 0);
    ASSERT_EQ(copy->GetToggledActions().Count(), 1);
    EXPECT_EQ(copy->GetToggledActions()[0]->Name, WStr(L"b"));
    ASSERT_EQ(copy->GetDeletedConnections().Count(), 1);
    EXPECT_EQ(copy->GetDeletedConnections()[0]->Index, 2);
}

// A copy that goes before the host's clone notification takes its callback with it.
TEST_F(PFCollectTest, ADestroyedCopyWithdrawsItsCloneCallback) {
    struct Case {
        const char* label;
        bool added;
        int registered;
    };
    const Case cases[] = {{"added actions", true, 1}, {"nothing added", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int before = RegisteredNotificationCount(NOTIFY_POST_NODES_CLONED);
        SeededPFSource* r = Record(Event({L"a"}));
        if (c.added) r->Added(Action(L"X"), 1, 1);
        RemapDir* remap = host::NewRemapDir();
        auto* copy = static_cast<RefAnimPFSource*>(remap->CloneRef(r));
        remap->DeleteThis();
        EXPECT_EQ(RegisteredNotificationCount(NOTIFY_POST_NODES_CLONED) - before, c.registered);
        copy->MaybeAutoDelete();
        EXPECT_EQ(RegisteredNotificationCount(NOTIFY_POST_NODES_CLONED), before);
        BroadcastNotification(NOTIFY_POST_NODES_CLONED, nullptr);
    }
}

// A copy cloned while the objects are handed over tracks its own cloned object, whose actions
// still hold holders. The post-nodes-cloned broadcast turns them back into helper objects and
// withdraws the callback; the original is restored separately by `ResetStoredData`.
TEST_F(PFCollectTest, ACopyMadeWhileHandedOverGivesTheActionObjectsBackAfterTheClone) {
    INode* node = Event({L"a", L"b"});
    IPFActionList* list = ListOf(node);
    std::vector<Object*> actionObjects;
    for (int i = 0; i < list->NumActions(); ++i)
        actionObjects.push_back(list->GetAction(i)->GetObjectRef());
    SeededPFSource* r = Record(node);
    r->Added(Action(L"X"), 1, 1);
    const int before = RegisteredNotificationCount(NOTIFY_POST_NODES_CLONED);
    SetOperationState(OpDuplicate);
    r->Collect(node);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimPFSource*>(remap->CloneRef(r));
    remap->DeleteThis();
    records.push_back(copy);
    ASSERT_NE(copy->GetAnim(), nullptr) << "handed over: the copy tracks the clone";
    EXPECT_NE(copy->GetAnim(), r->GetAnim());
    IPFActionList* copyList = dynamic_cast<IPFActionList*>(
        static_cast<Object*>(copy->GetAnim())->GetInterface(PFACTIONLIST_INTERFACE));
    ASSERT_NE(copyList, nullptr);
    ASSERT_GT(copyList->NumActions(), 0);
    EXPECT_EQ(copyList->GetAction(0)->GetObjectRef()->ClassID(), RefHolder::kClassID);
    BroadcastNotification(NOTIFY_POST_NODES_CLONED, nullptr);
    EXPECT_EQ(RegisteredNotificationCount(NOTIFY_POST_NODES_CLONED), before);
    for (int i = 0; i < copyList->NumActions(); ++i)
        EXPECT_EQ(copyList->GetAction(i)->GetObjectRef()->SuperClassID(), SCLASS_HELPER);
    r->ResetStoredData();
    SetOperationState(OpIdle);
    for (int i = 0; i < list->NumActions(); ++i)
        EXPECT_EQ(list->GetAction(i)->GetObjectRef(), actionObjects[static_cast<size_t>(i)]);
}

// Both records add `x`, yet the table holds it once. The deleted node `gone` is left out, and the
// table follows the order in which the records added their nodes.
TEST_F(PFCollectTest, TheNodeTableGetsEveryAddedActionNodeOnce) {
    INode* x = Action(L"X");
    INode* y = Action(L"Y");
    INode* gone = Action(L"Gone");
    SeededPFSource* first = Record(nullptr);
    SeededPFSource* second = Record(nullptr);
    first->Added(x, 1, 1);
    first->Added(gone, 2, 1);
    second->Added(x, 1, 1);
    second->Added(y, 2, 1);
    ip->DeleteNode(gone);
    Tab<INode*> table;
    first->OnHelperEvent(table);
    second->OnHelperEvent(table);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table[0], x);
    EXPECT_EQ(table[1], y);
}

// The user's lists go with the reference's nodes with the actions they hold; the tracked list's
// own actions that are no nodes of the reference too (each node once).
TEST_F(PFCollectTest, TheNodeTableGetsTheUsersWiredListsWithTheirActions) {
    // `g` and `own` are both named "System" by `System`. The expected names hold a single
    // "System", followed by g's actions, and the second call on `source` adds nothing.
    INode* g = Event({L"g1", L"g2"});
    INode* x = Action(L"X");
    SeededPFSource* source = Record(nullptr, 1);
    source->Added(x, 0, 1);
    source->Connection(g);
    INode* own = Event({L"l1"});
    SeededPFSource* event = Record(own);
    Tab<INode*> table;
    source->OnHelperEvent(table);
    event->OnHelperEvent(table);
    source->OnHelperEvent(table);
    // Names are compared rather than node pointers, so the test checks the table's order as well
    // as its content.
    std::vector<std::wstring> names;
    for (int i = 0; i < table.Count(); ++i)
        names.emplace_back(table[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"X", L"System", L"g1", L"g2", L"l1"}));
}

} // namespace
