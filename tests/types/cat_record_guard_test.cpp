// The CAT rig record's watch over the scene: the bone-structure guard, the rename watch on nodes
// CAT creates for the rig, and the footprints kept through unloads and overrides.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "cat_rig_fixture.h"
#include "core/EmptyController.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/hosttools.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "sdk/sceneevents.h"
#include "sdk/uirecorder.h"
#include "types/CATFootPrintsRestore.h"
#include "types/RefAnimCAT.h"

namespace {

using cattest::FakeRig;
using cattest::LimbState;

// The exact text of the message box the guard must show when it refuses a bone change outside
// quiet mode; the refused cases below compare the box's text against it.
const wchar_t* const kRefusal = L"The bone structure of a referenced CAT rig can't be modified.";

// The controller of a node CAT creates for a rig: its CAT control function 9 answers the rig's
// parent node.
class NewNodeControl : public Control {
public:
    // The lambda captures rigParent by value, so every call of cat::kGetRigParentNode answers the
    // same node; the tests use this to tie the new node to either the referenced rig or to a node
    // no record knows.
    explicit NewNodeControl(INode* rigParent) {
        fns.fns[cat::kGetRigParentNode] = [rigParent](FPParams*) {
            return FPValue::Node(rigParent);
        };
    }
    using Control::GetInterface;
    Class_ID ClassID() override { return cat::kNodeControlClass; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    // Only cat::kControlInterface yields the fake function table; any other interface id answers
    // null, so this controller offers no interface besides that one.
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == cat::kControlInterface ? &fns : nullptr;
    }
    // Writes a default Matrix3 so the node has a transform to evaluate; nothing in these tests
    // reads it.
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override {
        *static_cast<Matrix3*>(val) = Matrix3();
    }
    // Writes are ignored, so setting a transform on such a node leaves the controller unchanged.
    void SetValue(TimeValue, void*, int, GetSetMethod) override {}
    cattest::FakeInterface fns;
};

// Built on the first call and kept for the life of the process, so every NewNodeObject's block
// shares one descriptor; its single TYPE_REFTARG parameter 0 holds the node's controller, which
// makes the controller reachable from the object through parameter 0 of its block.
ParamBlockDesc2& NewNodeDesc() {
    static auto* d = new ParamBlockDesc2(0, L"catNewNode", 0, nullptr, 0, 0,
                                         {ParamDef(0, L"control", TYPE_REFTARG)});
    return *d;
}

// The object of a node CAT creates for a rig.
class NewNodeObject : public HelperObject {
public:
    explicit NewNodeObject(Control* control) {
        // The block must exist before the controller is written into it: ReplaceReference goes
        // through SetReference, which stores the block, and only then does block->SetValue have a
        // target instead of a null pointer.
        ReplaceReference(0, CreateParameterBlock2(&NewNodeDesc(), this));
        block->SetValue(0, 0, static_cast<ReferenceTarget*>(control));
    }
    // Releases reference 0, the parameter block, when the object goes.
    ~NewNodeObject() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return cat::kNewNodeObjectClass; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* block = nullptr;

protected:
    // dynamic_cast leaves block null whenever the target is not a parameter block, including a
    // release with nullptr.
    void SetReference(int, RefTargetHandle t) override { block = dynamic_cast<IParamBlock2*>(t); }
};

// Each test starts with a helper referencing one rig named Rig001 with two geometry bones, and
// with the RefAnimCAT record the helper made for that rig's control.
class CATRecordGuardTest : public recordstest::RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        helper = NewHelper(L"Ref");
        rig = std::make_unique<FakeRig>(ip, L"Rig001");
        bones[0] = Bone(L"Spine");
        bones[1] = Bone(L"Head");
        // Referencing the rig's node is what makes the record; it is then found in the global list
        // by matching its anim against the rig's control, and the assert stops the test if no
        // record matches.
        helper->AddRefNode(rig->node);
        record = nullptr;
        for (RefAnimCAT* r : ListOfRecords())
            if (r->GetAnim() == rig->control) record = r;
        ASSERT_NE(record, nullptr);
        // Pending events are processed first and the tool-call log and UI requests are cleared
        // afterwards, so nothing that SetUp itself triggered shows up in later refusal counts or
        // message-box checks.
        host::ProcessEvents();
        host::test::ClearToolCallLog();
        host::test::ClearUi();
    }
    // Also called by hand inside the case loops; resetting the operation state and quiet mode here
    // keeps one case's settings from reaching the next, and the rig goes before the base fixture
    // tears down the scene.
    void TearDown() override {
        SetOperationState(OpIdle);
        ip->SetQuietMode(FALSE);
        rig.reset();
        RecordsFixture::TearDown();
    }
    // Copies the global CAT record list into a vector so it can be walked with a range-for.
    static std::vector<RefAnimCAT*> ListOfRecords() {
        std::vector<RefAnimCAT*> out;
        for (int i = 0; i < CATRecordList().Count(); ++i)
            out.push_back(CATRecordList()[i]);
        return out;
    }
    // Creates a geometry node of a fixed class and appends it to the rig's node list; a dummy
    // appended the same way is not refused by the guard, as the plain-node case shows.
    INode* Bone(const wchar_t* name) {
        INode* bone =
            ip->CreateObjectNode(static_cast<Object*>(ip->CreateInstance(
                                     SCLASS_GEOMOBJECT, Class_ID(0x2e6a0c09, 0x43d5c9c0))),
                                 name);
        rig->rigNodes.Append(1, &bone);
        return bone;
    }
    // The guard's refusal shows up as one host tool call with this exact text, so the number of
    // matching log entries is the number of refusals since the log was last cleared.
    int Refusals() {
        int n = 0;
        for (const std::wstring& call : host::test::ToolCallLog())
            n += call == L"actionMan.executeAction 0 40015" ? 1 : 0;
        return n;
    }

    TorvanesHelper* helper = nullptr;
    std::unique_ptr<FakeRig> rig;
    // The two nodes from SetUp in rig order, so bones[1] is the one the drop cases remove from
    // index 1.
    INode* bones[2] = {};
    RefAnimCAT* record = nullptr;
};

TEST_F(CATRecordGuardTest, TheRecordTookTheRigsCounts) {
    // Both counts were taken when the helper made the record, after SetUp had appended the two
    // geometry bones.
    EXPECT_EQ(record->rigNodeCount, 2);
    EXPECT_EQ(record->boneCount, 2);
}

TEST_F(CATRecordGuardTest, BoneStructureChangesAreRefusedOrAccepted) {
    // Each case applies one change, sets the record's restoring flag and the operation state,
    // calls RefuseBoneChange directly, then checks the refusal count, the message box and whether
    // the record took the rig's new count.
    enum Change { AddBone, AddPlainNode, DropSelectedBone, DropUnselectedBone };
    const struct {
        const char* name;
        Change change;
        bool restoring;
        int opState;
        bool refused;
        // True when the guard adopts the rig's current node count; false when rigNodeCount must
        // stay at SetUp's 2.
        bool countsTaken;
    } cases[] = {
        {"a bone added", AddBone, false, OpIdle, true, false},
        {"a plain node added", AddPlainNode, false, OpIdle, false, false},
        {"a selected bone removed", DropSelectedBone, false, OpIdle, true, false},
        {"an unselected bone removed", DropUnselectedBone, false, OpIdle, false, true},
        {"a bone added by an undo", AddBone, true, OpIdle, false, true},
        {"a bone added during a load", AddBone, false, OpLoad, false, false},
    };
    // Every case runs twice: the refusal is logged in both runs, but the message box appears only
    // when quiet mode is off.
    for (const auto& c : cases)
        for (bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
            // Rebuilds the fixture so each run starts again from the two-bone rig with cleared
            // logs.
            TearDown();
            SetUp();
            ip->SetQuietMode(quiet);
            switch (c.change) {
            case AddBone:
                Bone(L"Tail");
                break;
            case AddPlainNode: {
                INode* plain = ip->CreateObjectNode(host::NewDummyObject(), L"Plain");
                rig->rigNodes.Append(1, &plain);
                break;
            }
            case DropSelectedBone:
            case DropUnselectedBone:
                ip->ClearNodeSelection();
                // Both drop cases remove Head at index 1; only the variant that selects it first
                // is refused, so the guard tells a selected bone's removal from an unselected one.
                if (c.change == DropSelectedBone) ip->SelectNode(bones[1]);
                rig->rigNodes.Delete(1, 1);
                break;
            }
            // Set directly, as an undo's restore would set it; with it set, an added bone is taken
            // instead of refused.
            record->holdRestoring = c.restoring ? 1 : 0;
            // The state is changed only around the guard call and put back to idle before the
            // checks and before the next TearDown.
            SetOperationState(c.opState);
            record->RefuseBoneChange();
            SetOperationState(OpIdle);
            EXPECT_EQ(Refusals(), c.refused ? 1 : 0);
            const auto boxes = host::test::UiRequests(host::ui::RequestKind::MessageBox);
            if (c.refused && !quiet) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, kRefusal);
                EXPECT_EQ(boxes[0].caption, L"Error");
                // The box's caption and style are pinned as well as its text.
                EXPECT_EQ(boxes[0].style, 0x30u);
            } else {
                EXPECT_TRUE(boxes.empty());
            }
            // For example, after the unselected removal the rig holds 1 node and the record must
            // now say 1; after the undo's bone it must say 3; every other case keeps 2.
            EXPECT_EQ(record->rigNodeCount, c.countsTaken ? rig->rigNodes.Count() : 2);
        }
}

// Here the guard is reached through the scene events rather than a direct call, so the timing of
// the refusal is what is checked.
TEST_F(CATRecordGuardTest, TheSceneEventsRunTheGuardAtTheIdlePoint) {
    ip->SetQuietMode(TRUE);
    Bone(L"Tail");
    // Creating the node only queues the event; the guard runs later, when pending events are
    // processed.
    EXPECT_EQ(Refusals(), 0) << "not inside the host call";
    host::ProcessEvents();
    EXPECT_EQ(Refusals(), 1);
    // A refused change leaves the record's counts at SetUp's values.
    EXPECT_EQ(record->boneCount, 2) << "the counts stay";
}

TEST_F(CATRecordGuardTest, ANodeCATCreatesGetsItsRecordUnderItsNewName) {
    // The controller answers rig->node as its parent, so the record of that rig starts a rename
    // watch on the new node.
    auto* object = new NewNodeObject(new NewNodeControl(rig->node));
    INode* created = ip->CreateObjectNode(object, L"CATNew");
    ASSERT_EQ(record->NumRenameWatches(), 1);
    INode* other = Dummy(L"Other");
    other->SetName(L"StillOther");
    EXPECT_EQ(record->NumRenameWatches(), 1) << "another node's rename leaves the watch";
    // Only the created node's own rename ends the watch, and that rename gives the node its
    // record.
    created->SetName(L"Rig001 Tail");
    EXPECT_EQ(record->NumRenameWatches(), 0);
    // The helper's RefNode for the created node carries the name given at the rename, not the name
    // it was created with.
    RefNode* node = GetRefNodeOf(created);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::wstring(node->GetName().data()), L"Rig001 Tail");
}

TEST_F(CATRecordGuardTest, ANodeOfAnotherRigIsNotWatched) {
    INode* stranger = Dummy(L"Stranger");
    // The controller answers a node that no referenced rig owns, so no record watches the new
    // node.
    ip->CreateObjectNode(new NewNodeObject(new NewNodeControl(stranger)), L"CATNew");
    EXPECT_EQ(record->NumRenameWatches(), 0);
}

TEST_F(CATRecordGuardTest, AWatchEndsWithItsRecord) {
    // Rename callbacks are counted from here so the rest of the test only sees changes made by
    // these records.
    const int before = host::test::RegisteredNotificationCount(NOTIFY_NODE_RENAMED);
    INode* created =
        ip->CreateObjectNode(new NewNodeObject(new NewNodeControl(rig->node)), L"CATNew");
    ASSERT_EQ(host::test::RegisteredNotificationCount(NOTIFY_NODE_RENAMED), before + 1);
    // A second record on the same control, made outside the helper, watches newly created nodes of
    // the rig as the fixture's record does.
    auto* standalone = new RefAnimCAT();
    standalone->SetAnim(rig->control);
    ip->CreateObjectNode(new NewNodeObject(new NewNodeControl(rig->node)), L"CATNew2");
    ASSERT_EQ(standalone->NumRenameWatches(), 1);
    // The first node is watched only by the fixture's record (+1); the second by both records
    // (+2), giving before + 3.
    ASSERT_EQ(host::test::RegisteredNotificationCount(NOTIFY_NODE_RENAMED), before + 3)
        << "both records watch the second node";
    standalone->DeleteThis();
    // Deleting the standalone record unregisters its one watch, leaving the fixture record's two.
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_NODE_RENAMED), before + 2);
    created->SetName(L"Renamed"); // no call into the freed record (ASan)
}

// Two rigs referenced: the records share one watch, and each hears what happens to its own rig
// as it did with a watch of its own.
class CATTwoRigsTest : public CATRecordGuardTest {
protected:
    // The second rig gets its three bones before the helper references it, so its record starts
    // with counts 3 and 3.
    void SetUp() override {
        CATRecordGuardTest::SetUp();
        second = std::make_unique<FakeRig>(ip, L"Rig002");
        for (const wchar_t* name : {L"Spine2", L"Head2", L"Arm2"})
            AddBone(*second, name);
        helper->AddRefNode(second->node);
        for (RefAnimCAT* r : ListOfRecords())
            if (r->GetAnim() == second->control) secondRecord = r;
        ASSERT_NE(secondRecord, nullptr);
        // Same clearing as the base SetUp, so the second rig's creation leaves no refusals behind.
        host::ProcessEvents();
        host::test::ClearToolCallLog();
    }
    void TearDown() override {
        second.reset();
        CATRecordGuardTest::TearDown();
    }
    // Same as Bone, but appends to whichever rig is passed in.
    INode* AddBone(FakeRig& to, const wchar_t* name) {
        INode* bone =
            ip->CreateObjectNode(static_cast<Object*>(ip->CreateInstance(
                                     SCLASS_GEOMOBJECT, Class_ID(0x2e6a0c09, 0x43d5c9c0))),
                                 name);
        to.rigNodes.Append(1, &bone);
        return bone;
    }
    // Takes the rig's last node out of the rig and the scene.
    void DropLastNode(FakeRig& from) {
        // The node is read before Delete shifts the list; the rig must hold at least one node,
        // since an empty list would give index -1.
        INode* node = from.rigNodes[from.rigNodes.Count() - 1];
        from.rigNodes.Delete(from.rigNodes.Count() - 1, 1);
        ip->DeleteNode(node);
    }
    // Packs both counts so a whole expectation compares in one step.
    std::pair<int, int> Counts(RefAnimCAT* r) { return {r->rigNodeCount, r->boneCount}; }

    std::unique_ptr<FakeRig> second;
    RefAnimCAT* secondRecord = nullptr;
};

TEST_F(CATTwoRigsTest, EachRecordGuardsItsOwnRigAtTheIdlePoint) {
    ASSERT_EQ(Counts(record), std::make_pair(2, 2));
    ASSERT_EQ(Counts(secondRecord), std::make_pair(3, 3));
    enum Change { BoneToSecond, BonesToBoth, DropFromFirst, PlainNode, BoneAndDeletion };
    const struct {
        const char* name;
        Change change;
        int refusals;
        std::pair<int, int> first, second;
    } cases[] = {
        {"a bone added to the second rig", BoneToSecond, 1, {2, 2}, {3, 3}},
        {"a bone added to each rig", BonesToBoth, 2, {2, 2}, {3, 3}},
        {"an unselected bone deleted from the first rig", DropFromFirst, 0, {1, 1}, {3, 3}},
        {"a plain node added", PlainNode, 0, {2, 2}, {3, 3}},
        // Nodes added and deleted before one idle point run the guard once for each.
        {"a bone added and a node deleted", BoneAndDeletion, 2, {2, 2}, {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ip->SetQuietMode(TRUE);
        // With nothing selected, dropping the first rig's last node is an unselected removal,
        // which the guard takes: the first record's counts drop to 1 and 1.
        ip->ClearNodeSelection();
        switch (c.change) {
        case BoneToSecond:
            AddBone(*second, L"Tail2");
            break;
        case BonesToBoth:
            AddBone(*rig, L"Tail");
            AddBone(*second, L"Tail2");
            break;
        case DropFromFirst:
            DropLastNode(*rig);
            break;
        case PlainNode:
            ip->CreateObjectNode(host::NewDummyObject(), L"Plain");
            break;
        case BoneAndDeletion:
            AddBone(*second, L"Tail2");
            // The passing dummy belongs to no rig, yet its deletion still makes the guard run for
            // the second rig's pending bone, so the one added bone is refused twice.
            ip->DeleteNode(Dummy(L"Passing"));
            break;
        }
        EXPECT_EQ(Refusals(), 0) << "not inside the host call";
        host::ProcessEvents();
        // One refusal for each record whose rig gained a bone: the case with a bone in each rig
        // logs 2.
        EXPECT_EQ(Refusals(), c.refusals);
        EXPECT_EQ(Counts(record), c.first);
        EXPECT_EQ(Counts(secondRecord), c.second);
    }
}

TEST_F(CATTwoRigsTest, NodeEventsDuringAnOperationAreIgnored) {
    ip->SetQuietMode(TRUE);
    // Both rigs are changed before processing: the first gains a bone, the second loses Arm2.
    AddBone(*rig, L"Tail");
    DropLastNode(*second);
    for (int state : {OpLoad, OpUnload}) {
        // Events processed under OpLoad or OpUnload are consumed and dropped: no refusal, and
        // neither record takes the new counts.
        SetOperationState(state);
        host::ProcessEvents();
        SetOperationState(OpIdle);
        EXPECT_EQ(Refusals(), 0);
        EXPECT_EQ(Counts(record), std::make_pair(2, 2));
        EXPECT_EQ(Counts(secondRecord), std::make_pair(3, 3));
    }
    // Processing again at idle shows that nothing stayed queued for later.
    host::ProcessEvents();
    EXPECT_EQ(Refusals(), 0) << "the events were delivered during the operation";
}

TEST_F(CATTwoRigsTest, ANodeCATCreatesIsWatchedByTheRecordOfItsRig) {
    INode* forSecond =
        ip->CreateObjectNode(new NewNodeObject(new NewNodeControl(second->node)), L"CATNew");
    EXPECT_EQ(record->NumRenameWatches(), 0);
    ASSERT_EQ(secondRecord->NumRenameWatches(), 1);
    INode* forFirst =
        ip->CreateObjectNode(new NewNodeObject(new NewNodeControl(rig->node)), L"CATNew2");
    ASSERT_EQ(record->NumRenameWatches(), 1);
    // Renaming one node ends only the watch of its own record; the first record keeps its watch
    // until its own node is renamed.
    forSecond->SetName(L"Rig002 Tail");
    EXPECT_EQ(secondRecord->NumRenameWatches(), 0);
    EXPECT_EQ(record->NumRenameWatches(), 1);
    forFirst->SetName(L"Rig001 Tail");
    EXPECT_EQ(record->NumRenameWatches(), 0);
    // Each node gets a RefNode that carries the node's name after its rename.
    for (INode* node : {forSecond, forFirst}) {
        RefNode* refNode = GetRefNodeOf(node);
        ASSERT_NE(refNode, nullptr);
        EXPECT_EQ(std::wstring(refNode->GetName().data()), std::wstring(node->GetName()));
    }
}

TEST_F(CATTwoRigsTest, TheRecordsShareOneWatch) {
    const int created = host::test::RegisteredNotificationCount(NOTIFY_NODE_CREATED);
    const int deleted = host::test::RegisteredNotificationCount(NOTIFY_SCENE_POST_DELETED_NODE);
    // Making and deleting another record changes neither registration count, so all the records
    // share one registration for created and deleted nodes.
    auto* third = new RefAnimCAT();
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_NODE_CREATED), created);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SCENE_POST_DELETED_NODE), deleted);
    third->DeleteThis();
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_NODE_CREATED), created);
    // The shared watch still reaches the remaining records after the third is gone: the second
    // rig's new bone is refused once.
    AddBone(*second, L"Tail2");
    host::ProcessEvents();
    EXPECT_EQ(Refusals(), 1) << "the watch stays while records live";
}

// On undo, adds a node to a rig: the node comes while the hold restores.
class AddNodeOnUndo : public RestoreObj {
public:
    // The callback is stored and run from Restore, so the nodes it makes are created while the
    // hold is restoring; Redo does nothing.
    explicit AddNodeOnUndo(std::function<void()> add) : add_(std::move(add)) {}
    void Restore(int) override { add_(); }
    void Redo() override {}
    WStr Description() override { return WStr(L"AddNodeOnUndo"); }

private:
    std::function<void()> add_;
};

TEST_F(CATTwoRigsTest, EveryRecordHearsWhetherTheLastNodeCameFromAnUndo) {
    ip->SetQuietMode(TRUE);
    // One hold step whose only restore object adds a bone and a CAT-created node to the second rig
    // when undone.
    theHold.Begin();
    theHold.Put(new AddNodeOnUndo([this] {
        AddBone(*second, L"Tail2");
        ip->CreateObjectNode(new NewNodeObject(new NewNodeControl(second->node)), L"CATNew");
    }));
    theHold.Accept(L"test");
    ASSERT_TRUE(host::Undo());
    // Both records see the restoring flag, including the one whose rig gained nothing.
    EXPECT_EQ(record->holdRestoring, 1);
    EXPECT_EQ(secondRecord->holdRestoring, 1);
    EXPECT_EQ(secondRecord->NumRenameWatches(), 0) << "no watch on a node an undo brings";
    host::ProcessEvents();
    EXPECT_EQ(Refusals(), 0) << "an undo's bone is taken";
    // The undo's bone brings the second rig from 3 nodes to 4 and is taken; the CAT-created node
    // is not in rigNodes, so the count is 4, not 5.
    EXPECT_EQ(Counts(secondRecord), std::make_pair(4, 4));

    // Any later node event clears the flag in both records, since it follows the last node event
    // and not only the rig's own nodes.
    ip->DeleteNode(Dummy(L"Passing"));
    EXPECT_EQ(record->holdRestoring, 0);
    EXPECT_EQ(secondRecord->holdRestoring, 0);
    host::ProcessEvents();
    AddBone(*second, L"Tail3");
    host::ProcessEvents();
    // With the flag cleared, a bone the user adds is refused as before.
    EXPECT_EQ(Refusals(), 1) << "a bone of the user's is refused again";
}

TEST_F(CATRecordGuardTest, FootprintsHoldPlaceholdersDuringAnUnloadAndComeBackAfterAnOverride) {
    // A leg limb with footprints on and two dummy print nodes; its IK target is made before the
    // nodes are collected.
    LimbState& leg = rig->AddLimb(rig->rootHub, L"L", false);
    leg.footprints = true;
    for (const wchar_t* name : {L"Print1", L"Print2"})
        leg.footprintNodes.push_back(Dummy(name));
    rig->CreateIKTarget(leg);
    Matrix3 at;
    at.SetTrans(Point3(4.0f, 5.0f, 6.0f));
    leg.footprintNodes[0]->SetNodeTM(0, at);

    Tab<INode*> found;
    // Both print nodes of the rig's limb are found.
    CollectFootprintNodes(&rig->control->rig, found);
    ASSERT_EQ(found.Count(), 2);

    // Outside an unload this call leaves each print's controller as it is.
    record->SetFootprintPlaceholders();
    EXPECT_NE(leg.footprintNodes[0]->GetTMController()->ClassID(), EmptyController::kClassID)
        << "only during an unload";
    SetOperationState(OpUnload);
    // Under OpUnload, each print's transform controller becomes an EmptyController.
    record->SetFootprintPlaceholders();
    SetOperationState(OpIdle);
    for (INode* print : leg.footprintNodes)
        EXPECT_EQ(print->GetTMController()->ClassID(), EmptyController::kClassID);

    // A footprint record made now puts the nodes back when its step ends.
    for (INode* print : leg.footprintNodes)
        print->SetTMController(host::NewDefaultController(SCLASS_CTRL_MATRIX3));
    leg.footprintNodes[0]->SetNodeTM(0, at);
    theHold.Begin();
    // The record captures the prints' positions when it is put, here (4, 5, 6); the move to (9, 9,
    // 9) happens inside the same hold step.
    theHold.Put(new CATFootPrintsRestore(found));
    Matrix3 moved;
    moved.SetTrans(Point3(9.0f, 9.0f, 9.0f));
    leg.footprintNodes[0]->SetNodeTM(0, moved);
    EXPECT_FALSE(host::IsAnimating());
    theHold.Accept(L"CATRef");
    // Accepting the step puts the print back to (4, 5, 6), and animate mode is off both before and
    // after.
    EXPECT_EQ(leg.footprintNodes[0]->GetNodeTM(0).GetTrans(), Point3(4.0f, 5.0f, 6.0f));
    EXPECT_FALSE(host::IsAnimating()) << "animate mode back off";
    leg.footprintNodes[0]->SetNodeTM(0, moved);
    // Undo and redo of that step leave the print where it was last moved, at (9, 9, 9).
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(leg.footprintNodes[0]->GetNodeTM(0).GetTrans(), Point3(9.0f, 9.0f, 9.0f))
        << "undo and redo do not move them";
}

} // namespace
