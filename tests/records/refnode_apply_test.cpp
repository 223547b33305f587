// The node record's override on real nodes: where its fixed order of appliers stops on a
// failure and which step the report names, and the appliers whose behaviour depends on what
// they find in the scene (parent, layer, display by layer, selection sets, effect lists, the
// object with local dependents, the children).

#include "core/codes.h"
#include "core/fpnodelists.h"
#include "core/opstate.h"
#include "core/selsets.h"
#include "records/OperationStateScope.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/layer.h"
#include "sdk/namedsel.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/nodelists.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace {

using namespace recordstest;

// Hears every message of one target; may refuse one of them with a host exception.
class Listener : public ReferenceMaker {
public:
    explicit Listener(ReferenceTarget* target) { ReplaceReference(0, target); }
    // Lets go without deleting what it heard.
    ~Listener() override { ReplaceReference(0, nullptr, FALSE); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage message,
                               BOOL) override {
        messages.push_back(message);
        parts.push_back(part);
        if (message == refuse) throw MAXException(L"refused");
        return REF_SUCCEED;
    }
    std::vector<RefMessage> messages;
    std::vector<PartID> parts;
    RefMessage refuse = 0;

protected:
    void SetReference(int, RefTargetHandle target) override { target_ = target; }

private:
    ReferenceTarget* target_ = nullptr;
};

// A material that fails when asked for its validity.
class FailingMtl : public Mtl {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 0x1); }
    Interval Validity(TimeValue) override { throw MAXException(L"no validity"); }
};

// A tracked animatable whose override counts its calls, or fails.
class CountingRefAnim : public RefAnim {
public:
    void Override(Animatable*) override {
        ++calls;
        if (fail) throw MAXException(L"cannot apply");
    }
    WStr GetDataText() override { return WStr(L"Counting record"); }
    int calls = 0;
    bool fail = false;
};

// A record whose reference counts as nested in another.
class NestedRefNode : public RefNode {
public:
    using RefNode::RefNode;
    BOOL IsOutOfScene() override { return TRUE; }
};

class RefNodeApply : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        node = Dummy(L"Box");
        record = Keep(new RefNode(node, nullptr));
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        for (RefNode* r : records_)
            r->DeleteMe();
        RecordsFixture::TearDown();
    }
    RefNode* Keep(RefNode* r) {
        records_.push_back(r);
        return r;
    }
    // Runs the override; answers the report's text, "" when it succeeded.
    static std::wstring Override(RefNode* r) {
        try {
            r->Override();
        } catch (const MAXException& e) {
            return e.message.str();
        }
        return L"";
    }
    static bool EndsWith(const std::wstring& text, const std::wstring& tail) {
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    int LayerRef(RefNode* r) { return r->FirstOwnRef() + 2 + r->Children.Count(); }

    INode* node = nullptr;
    RefNode* record = nullptr;
    std::vector<RefNode*> records_;
};

// ---- The sequence ----

TEST_F(RefNodeApply, WithoutBitsOnlyTheTrackedAnimatablesAreApplied) {
    auto* counting = new CountingRefAnim;
    record->AppendRefAnim(counting);
    {
        OperationStateScope load(OpLoad); // the file's colour, not a local edit
        node->SetWireColor(0x123456);
    }
    record->WireColor = 0xabcdef;
    record->LocalName = L"Other";
    EXPECT_EQ(Override(record), L"");
    EXPECT_EQ(counting->calls, 1);
    EXPECT_EQ(node->GetWireColor(), 0x123456u);
    EXPECT_EQ(WStr(node->GetName()), WStr(L"Box"));
    EXPECT_EQ(record->IsBusy(), 0);
}

TEST_F(RefNodeApply, ThePropertiesAreWrittenInTheirFixedOrder) {
    record->SetOverrideFlags(OvrName | OvrMaterial | OvrWireColor | OvrHidden | OvrFrozen |
                                 OvrDisplayProps | OvrRenderProps | OvrBoneProps,
                             TRUE, FALSE);
    record->LocalName = L"Renamed";
    record->ReplaceReference(record->FirstOwnRef(), NewMaterial(L"Paint"));
    record->WireColor = 0x010203;
    record->DisplayFlags = static_cast<USHORT>(record->DisplayFlags | 0x1 | 0x2 | 0x20);
    record->RenderFlags &= ~0x1u;
    record->BoneFlags = 0x1;
    Listener listener(node);
    {
        OperationStateScope load(OpLoad);
        record->Override();
    }
    // Each message names its row: name, material, wire colour, hidden, frozen, display,
    // render, bone.
    std::vector<int> rows;
    for (std::size_t i = 0; i < listener.messages.size(); ++i) {
        const RefMessage m = listener.messages[i];
        const PartID part = listener.parts[i];
        int row = -1;
        if (m == REFMSG_NODE_NAMECHANGE) row = 1;
        if (m == REFMSG_NODE_MATERIAL_CHANGED) row = 2;
        if (m == REFMSG_NODE_WIRECOLOR_CHANGED) row = 8;
        if (m == REFMSG_NODE_DISPLAY_PROP_CHANGED)
            row = part == PART_DISPLAY_HIDDEN   ? 9
                  : part == PART_DISPLAY_FROZEN ? 10
                  : part == PART_DISPLAY_BONE   ? 14
                                                : 11;
        if (m == REFMSG_NODE_RENDER_SWITCH_CHANGED) row = 12;
        if (row > 0 && (rows.empty() || rows.back() != row)) rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 8, 9, 10, 11, 12, 14}));
}

TEST_F(RefNodeApply, AFailureEndsTheSequenceAndNamesTheStepUnderWay) {
    Mtl* failing = new FailingMtl;
    INode* parent = Dummy(L"Parent");
    record->LocalName = L"Renamed";
    record->SetOverrideFlags(OvrName | OvrMaterial | OvrParent, TRUE, FALSE);
    record->ReplaceReference(record->FirstOwnRef(), failing);
    record->ReplaceReference(record->FirstOwnRef() + 1, parent);
    const std::wstring text = Override(record);
    EXPECT_EQ(text.rfind(L"Error Overriding RefNode\nNode: Box - ", 0), 0u) << text;
    EXPECT_TRUE(EndsWith(text, L"\nLastOperation: Override Material\n\nno validity")) << text;
    // The name before it was applied, the parent after it not; the record is out of play.
    EXPECT_EQ(WStr(node->GetName()), WStr(L"Renamed"));
    EXPECT_EQ(node->GetMtl(), failing);
    EXPECT_NE(node->GetParentNode(), parent);
    EXPECT_EQ(record->GetNode(), nullptr);
    EXPECT_EQ(record->IsBusy(), 0);
}

TEST_F(RefNodeApply, TheModifiersAndAnimatablesFailUnderTheLastPropertyStep) {
    auto* counting = new CountingRefAnim;
    counting->fail = true;
    record->AppendRefAnim(counting);
    INode* child = Dummy(L"Child");
    record->SetOverrideFlags(OvrWireColor | OvrChildren, TRUE, FALSE);
    record->WireColor = 0x00ff00;
    record->Children.SetCount(1);
    record->Children[0] = nullptr;
    record->ReplaceReference(record->FirstOwnRef() + 2, child);
    const std::wstring text = Override(record);
    EXPECT_NE(text.find(L"\nLastOperation: Override Obj Loc Dep\n\nError Overriding RefAnim"),
              std::wstring::npos)
        << text;
    EXPECT_EQ(node->GetWireColor(), 0x00ff00u);
    EXPECT_NE(child->GetParentNode(), node);
}

TEST_F(RefNodeApply, TheChildrenComeLastAndTheirRecordsHearIt) {
    auto* counting = new CountingRefAnim;
    record->AppendRefAnim(counting);
    INode* child = Dummy(L"Child");
    INode* gone = Dummy(L"Gone");
    record->SetOverrideFlags(OvrChildren, TRUE, FALSE);
    record->Children.SetCount(2);
    record->Children[0] = record->Children[1] = nullptr;
    record->ReplaceReference(record->FirstOwnRef() + 2, child);
    record->ReplaceReference(record->FirstOwnRef() + 3, gone);
    ip->DeleteNode(gone);
    Listener listener(record);
    EXPECT_EQ(Override(record), L"");
    EXPECT_EQ(counting->calls, 1);
    EXPECT_EQ(child->GetParentNode(), node);
    EXPECT_EQ(listener.messages, std::vector<RefMessage>{RefMsgChildrenReattached});

    // A failure there names its own step.
    listener.refuse = RefMsgChildrenReattached;
    const std::wstring text = Override(record);
    EXPECT_NE(text.find(L"\nLastOperation: Override Children\n\nrefused"), std::wstring::npos)
        << text;
}

// ---- Appliers ----

TEST_F(RefNodeApply, TheParentIsARecordsNodeALocalNodeOrNone) {
    INode* local = Dummy(L"Local");
    INode* referenced = Dummy(L"Referenced");
    RefNode* parentRecord = NewHelper(L"Ref")->AddRefNode(referenced);
    record->SetOverrideFlags(OvrParent, TRUE, FALSE);
    const int parentRef = record->FirstOwnRef() + 1;

    record->ReplaceReference(parentRef, parentRecord);
    record->Override();
    EXPECT_EQ(node->GetParentNode(), referenced);

    record->ReplaceReference(parentRef, local);
    record->Override();
    EXPECT_EQ(node->GetParentNode(), local);

    // The parent's record without its node changes nothing.
    record->ReplaceReference(parentRef, parentRecord);
    parentRecord->DeleteReference(0);
    record->Override();
    EXPECT_EQ(node->GetParentNode(), local);

    // No recorded parent: linked to the scene root.
    record->DeleteReference(parentRef);
    record->Override();
    EXPECT_EQ(node->GetParentNode(), ip->GetRootNode());
}

TEST_F(RefNodeApply, TheLayerIsTheSceneLayerOrOneOfItsName) {
    ILayerManager* layers = ip->GetLayerManager();
    record->SetOverrideFlags(OvrLayer, TRUE, FALSE);

    ILayer* walls = layers->CreateLayer(WStr(L"Walls"));
    record->ReplaceReference(LayerRef(record), walls);
    record->Override();
    EXPECT_EQ(node->GetLayer(), walls);

    // A layer that left the scene: the scene layer of its name takes the node.
    ILayer* props = layers->CreateLayer(WStr(L"Props"));
    ILayer* oldProps = host::NewLayer(WStr(L"Props"));
    record->ReplaceReference(LayerRef(record), oldProps);
    record->Override();
    EXPECT_EQ(node->GetLayer(), props);
    EXPECT_EQ(record->Layer, props);

    // None of its name: the stored layer comes back.
    ILayer* lights = host::NewLayer(WStr(L"Lights"));
    record->ReplaceReference(LayerRef(record), lights);
    record->Override();
    EXPECT_EQ(node->GetLayer(), lights);
    EXPECT_EQ(layers->GetLayer(WStr(L"Lights")), lights);
}

TEST_F(RefNodeApply, DisplayByLayerEndsAsRecorded) {
    auto* byLayer =
        dynamic_cast<INodeLayerProperties*>(node->GetInterface(NODELAYERPROPERTIES_INTERFACE));
    ASSERT_NE(byLayer, nullptr);
    record->SetOverrideFlags(OvrDisplayProps, TRUE, FALSE);
    // As in a load: the record's handlers take neither the setup nor the override for edits.
    OperationStateScope load(OpLoad);
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded);
        byLayer->SetDisplayByLayer(TRUE);
        node->BoxMode(FALSE);
        record->DisplayFlags = static_cast<USHORT>(0x20 | (recorded ? 0x2000 : 0));
        record->Override();
        EXPECT_TRUE(node->GetBoxMode());
        EXPECT_EQ(byLayer->GetDisplayByLayer() != 0, recorded);
    }
    // Hidden and frozen belong to steps of their own.
    record->DisplayFlags = 0x3;
    record->Override();
    EXPECT_FALSE(node->IsHidden());
    EXPECT_FALSE(node->IsFrozen());
}

TEST_F(RefNodeApply, NodesWithoutTheirPropertyInterfacesSkipThem) {
    for (Interface_ID id : {NODEGIPROPERTIES_INTERFACE, NODELAYERPROPERTIES_INTERFACE,
                            NODEDISPLAYPROPERTIES_INTERFACE, SKINPOSE_INTERFACE})
        host::test::SetNodeInterfaceEnabled(node, id, false);
    record->SetOverrideFlags(OvrDisplayProps | OvrRenderProps | OvrSkinPose, TRUE, FALSE);
    record->DisplayFlags = 0x2420;
    record->RenderFlags = 0xE0000201;
    record->SkinPosePos = Point3(1, 2, 3);
    EXPECT_EQ(Override(record), L"");
    EXPECT_TRUE(node->GetBoxMode());
    EXPECT_TRUE(node->Renderable());
    for (Interface_ID id : {NODEGIPROPERTIES_INTERFACE, NODELAYERPROPERTIES_INTERFACE,
                            NODEDISPLAYPROPERTIES_INTERFACE, SKINPOSE_INTERFACE})
        host::test::SetNodeInterfaceEnabled(node, id, true);
    EXPECT_FALSE(dynamic_cast<INodeGIProperties*>(node->GetInterface(NODEGIPROPERTIES_INTERFACE))
                     ->GIGetIsExcluded());
    EXPECT_FALSE(
        dynamic_cast<INodeLayerProperties*>(node->GetInterface(NODELAYERPROPERTIES_INTERFACE))
            ->GetRenderByLayer());
}

TEST_F(RefNodeApply, SelectionSetsGoToTheSetRecordsOnceUnlessNested) {
    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
    INodeTab none;
    ASSERT_TRUE(sets->AddNewNamedSelSet(none, WStr(L"First")));
    ASSERT_TRUE(sets->AddNewNamedSelSet(none, WStr(L"Second")));
    ResetSelectionSetRecords();
    record->AddSelectionSet(1);
    record->Override();
    ApplySelectionSetRecords();
    EXPECT_EQ(sets->GetNamedSelSetItemCount(0), 0);
    ASSERT_EQ(sets->GetNamedSelSetItemCount(1), 1);
    EXPECT_EQ(sets->GetNamedSelSetItem(1, 0), node);
    EXPECT_EQ(record->SelectionSets.Count(), 0);
    EXPECT_FALSE(record->TestOverrideFlags(OvrSelectionSets));

    // The bit is cleared even with an empty list.
    record->SetOverrideFlags(OvrSelectionSets, TRUE, FALSE);
    record->Override();
    EXPECT_FALSE(record->TestOverrideFlags(OvrSelectionSets));

    // A nested reference keeps list and bit.
    RefNode* nested = Keep(new NestedRefNode(Dummy(L"Inner"), nullptr));
    nested->AddSelectionSet(0);
    nested->Override();
    EXPECT_TRUE(nested->TestOverrideFlags(OvrSelectionSets));
    EXPECT_EQ(nested->SelectionSets.Count(), 1);
}

TEST_F(RefNodeApply, ClearingTheSelectionSetBitIsUndoable) {
    record->AddSelectionSet(0);
    host::ClearUndoBuffer();
    theHold.Begin();
    record->Override();
    theHold.Accept(L"Override");
    EXPECT_FALSE(record->TestOverrideFlags(OvrSelectionSets));
    ASSERT_TRUE(host::Undo());
    EXPECT_TRUE(record->TestOverrideFlags(OvrSelectionSets));
    ASSERT_TRUE(host::Redo());
    EXPECT_FALSE(record->TestOverrideFlags(OvrSelectionSets));
}

TEST_F(RefNodeApply, EffectListsWithoutAnIndexUseListZero) {
    auto* three = static_cast<ReferenceTarget*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, NODELIST3_CLASS_ID)));
    auto* one = static_cast<ReferenceTarget*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, NODELIST_A_CLASS_ID)));
    ip->AddEffect(three);
    ip->AddEffect(one);
    record->SetOverrideFlags(OvrExclListMisc, TRUE, FALSE);
    ReferenceTarget* none = nullptr;
    record->ExclEffects.Append(1, &none);
    record->ExclEffects.Append(1, &none);
    const int first = record->NumRefs() - 2;
    record->ReplaceReference(first, three);
    record->ReplaceReference(first + 1, one);
    const int two = 2;
    record->ExclEffectIndices.Append(1, &two);
    record->Override();
    ASSERT_EQ(record->ExclEffectIndices.Count(), 2);
    EXPECT_EQ(record->ExclEffectIndices[1], 0);
    std::unique_ptr<Tab<INode*>> list2(GetFPNodeList(three, 2));
    ASSERT_TRUE(list2);
    ASSERT_EQ(list2->Count(), 1);
    EXPECT_EQ((*list2)[0], node);
    std::unique_ptr<Tab<INode*>> list0(GetFPNodeList(one, 0));
    ASSERT_TRUE(list0);
    ASSERT_EQ(list0->Count(), 1);
    EXPECT_EQ((*list0)[0], node);
}

TEST_F(RefNodeApply, LocalDependentsMoveOntoTheNewPipelineLevelByLevel) {
    // The old pipeline: a modifier over a dummy, instanced at both levels by local nodes.
    Object* oldBase = host::NewDummyObject();
    IDerivedObject* oldTop = CreateDerivedObject(oldBase);
    oldTop->AddModifier(
        static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    INode* onTop = ip->CreateObjectNode(oldTop, L"OnTop");
    INode* onBase = ip->CreateObjectNode(oldBase, L"OnBase");
    auto* held = new CountingRefAnim;
    held->ReplaceReference(0, oldBase);
    record->AppendRefAnim(held);
    record->SetOverrideFlags(OvrObjLocDep, TRUE, FALSE);
    const int locDepRef = record->NumRefs() - 1 - record->ExclEffects.Count();
    record->ReplaceReference(locDepRef, oldTop);
    ASSERT_EQ(record->LocDepObject, oldTop);

    // The new node has one level less: only the top level moves.
    Object* newBase = host::NewDummyObject();
    node->SetObjectRef(newBase);
    {
        OperationStateScope state(OpLoad);
        record->Override();
    }
    EXPECT_EQ(onTop->GetObjectRef(), newBase);
    EXPECT_EQ(onBase->GetObjectRef(), oldBase);
    // A RefAnim keeps what it holds; the record lets go of the old object.
    EXPECT_EQ(held->GetReference(0), oldBase);
    EXPECT_EQ(record->LocDepObject, nullptr);
}

TEST_F(RefNodeApply, AMaterialOfNoneRemovesTheNodesMaterial) {
    node->SetMtl(NewMaterial(L"Merged"));
    record->SetOverrideFlags(OvrMaterial, TRUE, FALSE);
    record->DeleteReference(record->FirstOwnRef());
    record->Override();
    EXPECT_EQ(node->GetMtl(), nullptr);
}

} // namespace
