// What a node record makes of the messages about its node: local edits become override bits
// and stored values (with undo), the system's own changes are ignored, undo and redo keep the
// stored values of overrides that stay, and the record answers the host's dependency question.

#include "core/codes.h"
#include "core/opstate.h"
#include "helper/helperlists.h"
#include "helper/notifications.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "refanim/RefAnim.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/objectproperties.h"
#include "watcher.h"

namespace {

using namespace recordstest;

class RefNodeNotifyTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        RegisterSceneWideCallbacks();
        helper = NewHelper(L"Ref");
        box = Dummy(L"Box");
        record = helper->AddRefNode(box);
    }
    void TearDown() override {
        ResetGlobalCallbacks(nullptr, nullptr);
        AllHelpers().ZeroCount();
        SetOperationState(OpIdle);
        ModifierOverrideActive = 0;
        host::SetAnimating(false);
        RecordsFixture::TearDown();
    }
    // One user edit: its own undo step.
    template <class F> void Edit(F edit) {
        theHold.Begin();
        edit();
        theHold.Accept(L"Edit");
    }
    void SetBoxMode(INode* node, BOOL on) {
        INodeTab nodes;
        nodes.AppendNode(node);
        host::ui::SetObjectProperties(nodes, [on](INode* n) { n->BoxMode(on); });
    }
    void SetXRay(INode* node, BOOL on) {
        INodeTab nodes;
        nodes.AppendNode(node);
        host::ui::SetObjectProperties(nodes, [on](INode* n) { n->XRayMtl(on); });
    }

    TorvanesHelper* helper = nullptr;
    INode* box = nullptr;
    RefNode* record = nullptr;
};

TEST_F(RefNodeNotifyTest, TheUsersEditsSetTheirBitsAndStoreTheValues) {
    Edit([&] { box->SetWireColor(0x00FF0000); });
    EXPECT_TRUE(record->TestOverrideFlags(OvrWireColor));
    EXPECT_EQ(record->WireColor, 0x00FF0000u);
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverrideFlags(OvrWireColor)) << "the bit is undone with the edit";

    // A hide that changes nothing sets nothing; a change of both states handles both.
    box->Hide(FALSE);
    EXPECT_FALSE(record->TestOverrideFlags(OvrHidden));
    box->Hide(TRUE);
    box->Freeze(TRUE);
    EXPECT_TRUE(record->TestOverrideFlags(OvrHidden | OvrFrozen) == (OvrHidden | OvrFrozen));
    EXPECT_EQ(record->DisplayFlags & 0x3, 0x3);
    record->SetOverrideFlags(OvrHidden | OvrFrozen, FALSE, FALSE);
    PartID both = PART_DISPLAY_HIDDEN | PART_DISPLAY_FROZEN;
    box->Hide(FALSE);
    box->Freeze(FALSE);
    record->DisplayFlags = 0x3;
    box->NotifyDependents(FOREVER, both, REFMSG_NODE_DISPLAY_PROP_CHANGED);
    EXPECT_EQ(record->DisplayFlags & 0x3, 0);
    EXPECT_EQ(record->TestOverrideFlags(OvrHidden | OvrFrozen), OvrHidden | OvrFrozen);

    SetBoxMode(box, TRUE);
    EXPECT_TRUE(record->TestOverrideFlags(OvrDisplayProps));

    box->SetUserPropBuffer(WStr(L"speed = 3\r\n"));
    INodeTab nodes;
    nodes.AppendNode(box);
    BroadcastNotification(NOTIFY_USER_PROPERTIES_CHANGED, &nodes);
    EXPECT_TRUE(record->TestOverrideFlags(OvrUserProps));
    EXPECT_EQ(record->UserProps, WStr(L"speed = 3\r\n"));
}

TEST_F(RefNodeNotifyTest, NothingIsNotedWhileTheNodeIsNotLoadedOrTheSystemWorks) {
    record->NodeLoaded = 0;
    box->SetWireColor(0x0000FF00);
    EXPECT_EQ(record->OverriddenFlags, 0u);
    record->NodeLoaded = 1;

    for (int state : {OpLoad, OpUnload, OpPreSaveCollect, OpRenameAndLayers}) {
        SetOperationState(state);
        box->SetWireColor(static_cast<DWORD>(state));
        EXPECT_EQ(record->OverriddenFlags, 0u) << state;
    }
    // During a load, what a modifier-stack override of another record causes is noted.
    SetOperationState(OpLoad);
    ModifierOverrideActive = 1;
    box->SetWireColor(0x00123456);
    EXPECT_TRUE(record->TestOverrideFlags(OvrWireColor));
    record->SetOverrideFlags(OvrWireColor, FALSE, FALSE);
    record->ModsOverrideDone = 0; // this record is the one being overridden
    box->SetWireColor(0x00654321);
    EXPECT_FALSE(record->TestOverrideFlags(OvrWireColor));
}

TEST_F(RefNodeNotifyTest, AMaterialChangeIsNotedOnceAndFollowedAfterwards) {
    Mtl* wood = NewMaterial(L"Wood");
    Mtl* oak = NewMaterial(L"Oak");
    const int k0 = record->FirstOwnRef();
    box->SetMtl(nullptr);
    EXPECT_FALSE(record->TestOverrideFlags(OvrMaterial)) << "the same material: nothing";

    box->SetMtl(wood);
    EXPECT_TRUE(record->TestOverrideFlags(OvrMaterial));
    EXPECT_EQ(record->GetReference(k0), wood);
    box->SetMtl(oak);
    EXPECT_EQ(record->GetReference(k0), oak);
    EXPECT_EQ(record->GetOverriddenMaterial(), oak);
}

TEST_F(RefNodeNotifyTest, LinkingRecordsParentsAndLocalChildren) {
    INode* local = Dummy(L"Local");
    INode* parentNode = Dummy(L"RefParent");
    RefNode* parentRecord = helper->AddRefNode(parentNode);
    const int parentRef = record->FirstOwnRef() + 1;

    local->AttachChild(box, TRUE);
    EXPECT_TRUE(record->TestOverrideFlags(OvrParent));
    EXPECT_EQ(record->GetReference(parentRef), local);
    parentNode->AttachChild(box, TRUE);
    EXPECT_EQ(record->GetReference(parentRef), parentRecord) << "a referenced parent by its record";
    ip->GetRootNode()->AttachChild(box, TRUE);
    EXPECT_EQ(record->GetReference(parentRef), nullptr);

    // A local child is recorded; a referenced child only sets the bit.
    INode* child = Dummy(L"Child");
    INode* refChild = Dummy(L"RefChild");
    helper->AddRefNode(refChild);
    box->AttachChild(refChild, TRUE);
    EXPECT_TRUE(record->TestOverrideFlags(OvrChildren));
    EXPECT_EQ(record->Children.Count(), 0);
    box->AttachChild(child, TRUE);
    ASSERT_EQ(record->Children.Count(), 1);
    EXPECT_EQ(record->Children[0], child);
    // The child leaves: its reference goes, the entry stays.
    ip->GetRootNode()->AttachChild(child, TRUE);
    ASSERT_EQ(record->Children.Count(), 1);
    EXPECT_EQ(record->Children[0], nullptr);

    // A recorded child that becomes a referenced node is dropped.
    INode* later = Dummy(L"Later");
    box->AttachChild(later, TRUE);
    ASSERT_EQ(record->Children.Count(), 2);
    helper->AddRefNodeForNode(later, nullptr);
    EXPECT_EQ(record->Children[1], nullptr);
}

TEST_F(RefNodeNotifyTest, ANewParentTakesNoKeyInAnimateMode) {
    INode* parent = Dummy(L"Parent");
    Matrix3 moved;
    moved.SetTrans(Point3(5.0f, 0.0f, 0.0f));
    parent->SetNodeTM(0, moved);
    Control* position = box->GetTMController()->GetPositionController();
    ASSERT_NE(position, nullptr);
    host::SetAnimating(true);
    parent->AttachChild(box, FALSE);
    EXPECT_TRUE(host::IsAnimating()) << "the mode is put back";
    EXPECT_EQ(position->NumKeys(), 0);
    EXPECT_TRUE(record->TestOverrideFlags(OvrParent));
}

TEST_F(RefNodeNotifyTest, TheGroupingBitDependsOnTheChildrenBit) {
    box->SetGroupHead(TRUE);
    box->NotifyDependents(FOREVER, 0, RefMsgNodeEvent);
    EXPECT_TRUE(record->TestOverrideFlags(OvrGrouping));
    EXPECT_EQ(record->GroupFlags, 0x2);

    record->SetOverrideFlags(OvrGrouping, FALSE, FALSE);
    record->SetOverrideFlags(OvrChildren, TRUE, FALSE);
    box->SetGroupMember(TRUE);
    box->NotifyDependents(FOREVER, 0, RefMsgNodeEvent);
    EXPECT_FALSE(record->TestOverrideFlags(OvrGrouping));
    EXPECT_EQ(record->GroupFlags, 0x3) << "the flags are read all the same";
}

TEST_F(RefNodeNotifyTest, ALayerChangeIsOneUndoEntryOfItsOwnOrJoinsTheOpenOne) {
    ILayer* walls = ip->GetLayerManager()->CreateLayer(L"Walls");
    const int undo = host::test::UndoEntryCount();
    walls->AddToLayer(box);
    EXPECT_TRUE(record->TestOverrideFlags(OvrLayer));
    EXPECT_EQ(record->Layer, walls);
    ASSERT_EQ(host::test::UndoEntryCount(), undo + 1);
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"Layer Override"));

    ILayer* roof = ip->GetLayerManager()->CreateLayer(L"Roof");
    Edit([&] { roof->AddToLayer(box); });
    EXPECT_EQ(host::test::UndoEntryCount(), undo + 2);
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"Edit"));
    EXPECT_EQ(record->Layer, roof);
}

TEST_F(RefNodeNotifyTest, ARenameKeepsThePrefixHandlingOnlyForPrefixedNames) {
    struct Case {
        bool prefix;
        const wchar_t* name;
        const wchar_t* local;
        bool ownName;
    } cases[] = {
        {true, L"Ref_Box", L"Box", false},
        {true, L"Box", L"Box", true},
        {false, L"Anything", L"Anything", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        helper->GetParamBlock(0)->SetValue(kHelperUseNamePrefix, 0, c.prefix ? 1 : 0);
        record->SetOverrideFlags(OvrName | OvrNameNoPrefix, FALSE, FALSE);
        record->RecordRename(WStr(c.name));
        EXPECT_TRUE(record->TestOverrideFlags(OvrName));
        EXPECT_EQ(record->GetLocalName(), WStr(c.local));
        EXPECT_EQ(record->TestOverrideFlags(OvrNameNoPrefix) != 0, c.ownName);
    }
}

TEST_F(RefNodeNotifyTest, ARenameByTheUserIsRecordedAndTheSystemsIsNot) {
    box->SetName(L"Crate");
    EXPECT_TRUE(record->TestOverrideFlags(OvrName));
    EXPECT_EQ(record->GetLocalName(), WStr(L"Crate"));
    record->SetOverrideFlags(OvrName, FALSE, FALSE);
    SetOperationState(OpRenameAndLayers);
    box->SetName(L"Ref_Box");
    SetOperationState(OpIdle);
    EXPECT_FALSE(record->TestOverrideFlags(OvrName));
}

TEST_F(RefNodeNotifyTest, ADeletedSelectionSetRenumbersAnUnloadedRecord) {
    record->NodeLoaded = 0;
    for (int s : {1, 2, 5})
        record->SelectionSets.Append(1, &s);
    record->OnSelectionSetDeleted(2);
    ASSERT_EQ(record->SelectionSets.Count(), 2);
    EXPECT_EQ(record->SelectionSets[0], 1);
    EXPECT_EQ(record->SelectionSets[1], 4);
    record->NodeLoaded = 1;
    record->OnSelectionSetDeleted(0);
    EXPECT_EQ(record->SelectionSets[0], 1) << "a loaded node's record keeps its list";
}

TEST_F(RefNodeNotifyTest, TheTargetQueryIsAnsweredFromAnyOwnReference) {
    INode* local = Dummy(L"Local");
    local->AttachChild(box, TRUE); // the parent reference
    ReferenceTarget* answer = nullptr;
    local->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&answer), RefMsgQueryTarget);
    EXPECT_EQ(answer, nullptr) << "from the recorded parent: nothing";
    INode* child = Dummy(L"Child");
    box->AttachChild(child, TRUE);
    child->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&answer), RefMsgQueryTarget);
    EXPECT_EQ(answer, box);
}

TEST_F(RefNodeNotifyTest, AUserDeletionNotesTheNodeAndDropsTheRecord) {
    ip->DeleteNode(box);
    ASSERT_EQ(helper->GetNodesToDelete().Count(), 1);
    EXPECT_EQ(*helper->GetNodesToDelete()[0], WStr(L"Box"));
    EXPECT_EQ(helper->GetRefNode(0), nullptr);
}

TEST_F(RefNodeNotifyTest, ANodeDeletedDuringALoadIsToldToTheRecordsDependents) {
    for (int state : {OpLoad, OpIdle}) {
        SCOPED_TRACE(state);
        INode* node = Dummy(L"Merged");
        RefNode* r = helper->AddRefNode(node);
        auto* watcher = new Watcher;
        watcher->ReplaceReference(0, r);
        SetOperationState(state);
        ip->DeleteNode(node);
        SetOperationState(OpIdle);
        EXPECT_EQ(watcher->Heard(RefMsgNodeDeletedDuringLoad), state == OpLoad);
        // Only the user's deletion is noted for the next load.
        EXPECT_EQ(helper->GetNodesToDelete().Count(), state == OpLoad ? 0 : 1);
        watcher->DeleteMe();
    }
}

TEST_F(RefNodeNotifyTest, AnOpenResetOrNewSceneDropsTheNode) {
    struct Case {
        int code;
        int kind;
        bool drops;
    } cases[] = {{NOTIFY_FILE_PRE_OPEN, 0, true},
                 {NOTIFY_FILE_PRE_OPEN, 1, false},
                 {NOTIFY_SYSTEM_PRE_RESET, 0, true},
                 {NOTIFY_SYSTEM_PRE_NEW, 0, true},
                 {NOTIFY_SYSTEM_SHUTDOWN, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RefNode* r = helper->AddRefNode(Dummy(L"Item"));
        NotifyInfo info{c.code, const_cast<int*>(&c.kind)};
        RefNode::OnSceneNotification(r, &info);
        EXPECT_EQ(r->GetNode() == nullptr, c.drops);
    }
}

TEST_F(RefNodeNotifyTest, OnlyOverridesAndLocalContentAreRealDependenciesDuringAnUnload) {
    Mtl* wood = NewMaterial(L"Wood");
    box->SetMtl(wood);
    INode* local = Dummy(L"Local");
    local->AttachChild(box, TRUE);
    EXPECT_TRUE(record->DependsOnTarget(box)) << "idle: everything counts";
    SetOperationState(OpUnload);
    EXPECT_FALSE(record->DependsOnTarget(box));
    EXPECT_TRUE(record->DependsOnTarget(wood));
    EXPECT_TRUE(record->DependsOnTarget(local));
    EXPECT_TRUE(record->DependsOnTarget(nullptr));
    helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
    EXPECT_TRUE(record->DependsOnTarget(box)) << "a reference kept in the scene";
}

TEST_F(RefNodeNotifyTest, AStructureChangeToComeIsMatchedAtTheNextCollect) {
    record->SetResyncPending(0);
    box->NotifyDependents(FOREVER, 0x20000000, RefMsgForward213);
    EXPECT_EQ(record->IsResyncPending(), 0) << "nothing changed";
    box->NotifyDependents(FOREVER, NOTIFY_SUBANIM_STRUCTURE_CHANGE_PENDING, RefMsgForward213);
    EXPECT_EQ(record->IsResyncPending(), 1);
    record->NodeLoaded = 0;
    record->SetResyncPending(0);
    box->NotifyDependents(FOREVER, NOTIFY_SUBANIM_STRUCTURE_CHANGE_PENDING, RefMsgForward213);
    EXPECT_EQ(record->IsResyncPending(), 0) << "a record without its node loaded hears nothing";
}

// ---- Undone edits come back after a reload ----

// What a reload puts on the node: the stored value while the override stays, the file's
// value otherwise.
DWORD WireAfterReload(RefNode* r, DWORD fileValue) {
    return r->TestOverrideFlags(OvrWireColor) ? r->WireColor : fileValue;
}
USHORT DisplayAfterReload(RefNode* r, USHORT fileValue) {
    return r->TestOverrideFlags(OvrDisplayProps) ? r->DisplayFlags : fileValue;
}

TEST_F(RefNodeNotifyTest, AnUndoneWireColourEditLeavesTheValueBeforeTheEdit) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "on top of an earlier override" : "first override");
        INode* node = Dummy(L"Wire");
        node->SetWireColor(0x00000011);
        RefNode* r = helper->AddRefNode(node);
        const DWORD file = 0x00000011;
        if (earlier) Edit([&] { node->SetWireColor(0x00000022); });
        const DWORD before = node->GetWireColor();
        Edit([&] { node->SetWireColor(0x00000033); });
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(WireAfterReload(r, file), before);
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(WireAfterReload(r, file), 0x00000033u);
    }
}

TEST_F(RefNodeNotifyTest, AnUndoneDisplayEditLeavesTheValueBeforeTheEdit) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "on top of an earlier override" : "first override");
        INode* node = Dummy(L"Shown");
        RefNode* r = helper->AddRefNode(node);
        const USHORT file = r->DisplayFlags;
        if (earlier) SetXRay(node, TRUE);
        const USHORT before = earlier ? r->DisplayFlags : file;
        SetBoxMode(node, TRUE);
        const USHORT edited = r->DisplayFlags;
        ASSERT_NE(edited, before);
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(DisplayAfterReload(r, file), before);
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(DisplayAfterReload(r, file), edited);
    }
}

} // namespace
