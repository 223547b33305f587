// Handing node records over: the clone takes the overrides (by their bits), the locally added
// modifiers as clones of their own and the parent's clone when the parent record is cloned in
// the same operation; the node table takes each node once and, in a duplicate, a substitute for
// a node with local dependents that RestoreState later swaps back.

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/opstate.h"
#include "probe_refanim.h"
#include "records/OperationStateScope.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "sdk/control.h"
#include "sdk/layer.h"
#include "sdk/matrix3.h"
#include "sdk/standardclasses.h"
#include "watcher.h"

namespace {

using namespace recordstest;

// A transform controller that holds layers of controllers: not a leaf.
constexpr Class_ID kTransformLayers(0x18d026a1, 0x347d1cf3);

class RefNodeCloneTest : public RecordsFixture {
protected:
    void TearDown() override {
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        RecordsFixture::TearDown();
    }
    RefNode* Record(INode* node) {
        auto* r = new RefNode(node, nullptr);
        kept_.push_back(r);
        return r;
    }
    template <class T> T* Keep(T* t) {
        kept_.push_back(t);
        return t;
    }
    // Clones the records in order through one directory.
    std::vector<RefNode*> CloneAll(std::initializer_list<RefNode*> records) {
        RemapDir* remap = host::NewRemapDir();
        std::vector<RefNode*> copies;
        for (RefNode* r : records)
            copies.push_back(static_cast<RefNode*>(remap->CloneRef(r)));
        remap->DeleteThis();
        for (RefNode* c : copies)
            kept_.push_back(c);
        return copies;
    }
    Modifier* Bend() {
        return static_cast<Modifier*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    }
    static RefModifier* Entry(BYTE state, const wchar_t* name, int index) {
        auto* e = new RefModifier;
        e->State = state;
        e->Name = WStr(name);
        e->Index = index;
        e->Toggles = 0x5;
        return e;
    }

    std::vector<ReferenceTarget*> kept_;
};

// ---- Clone ----

TEST_F(RefNodeCloneTest, TheCloneTakesTheOverriddenValues) {
    INode* box = Dummy(L"Box");
    RefNode* record = Record(box);
    Mtl* wood = NewMaterial(L"Wood");
    ILayer* layer = ip->GetLayerManager()->CreateLayer(WStr(L"Mine"));
    record->SetOverrideFlags(OvrName | OvrMaterial | OvrObjOffset | OvrSkinPose | OvrDisplayProps |
                                 OvrRenderProps | OvrUserProps | OvrBoneProps | OvrLayer,
                             TRUE, FALSE);
    record->SetLocalName(WStr(L"Mine"));
    record->GroupFlags = 0x5;
    record->WireColor = 0x00abcdef;
    record->ObjOffsetPos = Point3(1, 2, 3);
    record->ObjOffsetRot = Quat(0.0f, 0.0f, 1.0f, 0.0f);
    record->ObjOffsetScale = ScaleValue(Point3(2, 2, 2));
    record->SkinPosePos = Point3(4, 5, 6);
    record->SkinPoseRot.word = 7;
    record->SkinPoseScale = ScaleValue(Point3(3, 3, 3));
    record->DisplayFlags = 0x3ffd;
    record->DisplayByte1 = 2;
    record->DisplayByte2 = 9;
    record->RenderFlags = 0xe0000001;
    record->RenderValues[0] = 17;
    record->RenderFloats[1] = 0.5f;
    record->UserProps = WStr(L"k=v");
    record->BoneFlags = 0x13;
    record->BoneByte1 = 1;
    record->BoneByte2 = 2;
    record->TMLockFlags = 0x1ff;
    record->WSModCount = 2;
    record->OSModCount = 3;
    const int base = record->FirstOwnRef();
    record->ReplaceReference(base, wood);
    record->ReplaceReference(base + 2, layer);
    // Kept by the original's scene only.
    record->ObjectCategory = 16;
    record->SelectionSets.Append(1, &record->OSModCount);
    record->SavedNodeLoaded = 1;

    RefNode* copy = CloneAll({record})[0];
    EXPECT_EQ(copy->ClassID(), REFNODE_CLASS_ID);
    EXPECT_EQ(copy->IsNodeLoaded(), 1);
    EXPECT_EQ(copy->GetNodeName(), WStr(L"Box"));
    EXPECT_EQ(copy->OverriddenFlags, record->OverriddenFlags);
    EXPECT_EQ(copy->GetLocalName(), WStr(L"Mine"));
    EXPECT_EQ(copy->GroupFlags, 0x5);
    EXPECT_EQ(copy->WireColor, 0x00abcdefu);
    EXPECT_EQ(copy->ObjOffsetPos, Point3(1, 2, 3));
    EXPECT_EQ(copy->ObjOffsetRot, record->ObjOffsetRot);
    EXPECT_EQ(copy->ObjOffsetScale.s, Point3(2, 2, 2));
    EXPECT_EQ(copy->SkinPosePos, Point3(4, 5, 6));
    EXPECT_EQ(copy->SkinPoseRot.word, 7);
    EXPECT_EQ(copy->SkinPoseScale.s, Point3(3, 3, 3));
    EXPECT_EQ(copy->DisplayFlags, 0x3ffd);
    EXPECT_EQ(copy->DisplayByte1, 2);
    EXPECT_EQ(copy->DisplayByte2, 9);
    EXPECT_EQ(copy->RenderFlags, 0xe0000001u);
    EXPECT_EQ(copy->RenderValues[0], 17);
    EXPECT_EQ(copy->RenderFloats[1], 0.5f);
    EXPECT_EQ(copy->UserProps, WStr(L"k=v"));
    EXPECT_EQ(copy->BoneFlags, 0x13);
    EXPECT_EQ(copy->BoneByte1, 1);
    EXPECT_EQ(copy->BoneByte2, 2);
    EXPECT_EQ(copy->TMLockFlags, 0x1ff);
    EXPECT_EQ(copy->WSModCount, 2);
    EXPECT_EQ(copy->OSModCount, 3);
    // The same material and layer, as references of the clone.
    EXPECT_EQ(copy->GetReference(copy->FirstOwnRef()), wood);
    EXPECT_EQ(copy->Layer, layer);
    // Not taken over: the node (no local dependents), the scene's bookkeeping.
    EXPECT_EQ(copy->GetNode(), nullptr);
    EXPECT_EQ(GetRefNodeOf(box), record);
    EXPECT_EQ(copy->ObjectCategory, 0);
    EXPECT_EQ(copy->SelectionSets.Count(), 0);
    EXPECT_EQ(copy->SavedNodeLoaded, 0);
}

TEST_F(RefNodeCloneTest, WithoutTheirBitsOnlyLocksHiddenAndFrozenGoAlong) {
    INode* box = Dummy(L"Box");
    Mtl* merged = NewMaterial(L"Merged");
    box->SetMtl(merged);
    RefNode* record = Record(box);
    record->SetOverrideFlags(OvrHidden | OvrFrozen | OvrTMLocks, TRUE, FALSE);
    record->ObjOffsetPos = Point3(1, 2, 3);
    record->DisplayFlags = 0x0007;
    record->DisplayByte1 = 4;
    record->UserProps = WStr(L"k=v");
    record->TMLockFlags = 0x0111;
    ASSERT_TRUE(record->IsOverriddenMaterial(merged));

    RefNode* copy = CloneAll({record})[0];
    // The duplicate must not unlock, unhide or unfreeze its node.
    EXPECT_EQ(copy->TMLockFlags, 0x0111);
    EXPECT_EQ(copy->DisplayFlags, 0x0003);
    EXPECT_EQ(copy->DisplayByte1, 0);
    EXPECT_EQ(copy->ObjOffsetPos, Point3(0, 0, 0));
    EXPECT_EQ(copy->UserProps, WStr());
    // The baseline material is a plain value.
    EXPECT_TRUE(copy->IsOverriddenMaterial(merged));
    EXPECT_EQ(copy->GetReference(copy->FirstOwnRef()), nullptr);
}

TEST_F(RefNodeCloneTest, AParentRecordClonedInTheSameOperationBecomesTheClonesParent) {
    RefNode* dad = Record(Dummy(L"Dad"));
    RefNode* kid = Record(Dummy(L"Kid"));
    RefNode* other = Record(Dummy(L"Other"));
    kid->ReplaceReference(kid->FirstOwnRef() + 1, dad);
    other->ReplaceReference(other->FirstOwnRef() + 1, dad);

    // The parent is cloned after the child, and before the other.
    std::vector<RefNode*> copies = CloneAll({kid, dad, other});
    EXPECT_EQ(copies[0]->Parent, copies[1]);
    EXPECT_EQ(copies[2]->Parent, copies[1]);
    // A parent record that is not cloned stays the parent.
    EXPECT_EQ(CloneAll({kid})[0]->Parent, dad);

    // A parent node stays the node.
    INode* node = Dummy(L"Node");
    kid->ReplaceReference(kid->FirstOwnRef() + 1, node);
    EXPECT_EQ(CloneAll({kid})[0]->Parent, node);
}

TEST_F(RefNodeCloneTest, OnlyLocallyAddedModifiersAreCloned) {
    RefNode* record = Record(Dummy(L"Box"));
    Modifier* added = Bend();
    Modifier* tracked = Bend();
    Modifier* addedOS = Bend();
    RefModifier* ws[] = {Entry(RefModAdded, L"Mine", 3), nullptr, Entry(RefModTracked, L"Bend", 2)};
    RefModifier* os[] = {Entry(RefModSeparator, L"***", -1), Entry(RefModAdded, L"Own", 0)};
    record->WSRefMods.Append(3, ws);
    record->OSRefMods.Append(2, os);
    const int firstWS = record->FirstOwnRef() + 3;
    record->ReplaceReference(firstWS + 0, added);
    record->ReplaceReference(firstWS + 2, tracked);
    record->ReplaceReference(firstWS + 3 + 1, addedOS);
    auto* deleted = new ModDeleted{WStr(L"Gone"), 4};
    auto* renamed = new ModChangedName{WStr(L"Old"), 1, WStr(L"New")};
    auto* toggled = new ModChangedToggles{WStr(L"Off"), 2, 0x6};
    record->DeletedMods.Append(1, &deleted);
    record->RenamedMods.Append(1, &renamed);
    record->ToggledMods.Append(1, &toggled);

    RefNode* copy = CloneAll({record})[0];
    ASSERT_EQ(copy->WSRefMods.Count(), 3);
    ASSERT_EQ(copy->OSRefMods.Count(), 2);
    RefModifier* mine = copy->WSRefMods[0];
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->Mod, nullptr);
    EXPECT_NE(mine->Mod, added);
    EXPECT_EQ(mine->Mod->ClassID(), BEND_CLASS_ID);
    EXPECT_EQ(mine->State, RefModAdded);
    EXPECT_EQ(mine->Name, WStr(L"Mine"));
    EXPECT_EQ(mine->Index, 3);
    EXPECT_EQ(mine->Toggles, 0x5);
    EXPECT_EQ(copy->WSRefMods[1], nullptr);
    ASSERT_NE(copy->WSRefMods[2], nullptr);
    EXPECT_EQ(copy->WSRefMods[2]->Mod, nullptr) << "the file's modifier is not the clone's";
    EXPECT_EQ(copy->WSRefMods[2]->Name, WStr(L"Bend"));
    EXPECT_EQ(copy->OSRefMods[0]->State, RefModSeparator);
    EXPECT_EQ(copy->OSRefMods[0]->Mod, nullptr);
    ASSERT_NE(copy->OSRefMods[1]->Mod, nullptr);
    EXPECT_NE(copy->OSRefMods[1]->Mod, addedOS);
    // The clones are references of the copy, in their slots.
    const int copyWS = copy->FirstOwnRef() + 3;
    EXPECT_EQ(copy->GetReference(copyWS), mine->Mod);
    EXPECT_EQ(copy->GetReference(copyWS + 3 + 1), copy->OSRefMods[1]->Mod);
    // The change lists are copies of their own.
    ASSERT_EQ(copy->DeletedMods.Count(), 1);
    EXPECT_NE(copy->DeletedMods[0], deleted);
    EXPECT_EQ(copy->DeletedMods[0]->Name, WStr(L"Gone"));
    EXPECT_EQ(copy->DeletedMods[0]->Index, 4);
    ASSERT_EQ(copy->RenamedMods.Count(), 1);
    EXPECT_EQ(copy->RenamedMods[0]->NewName, WStr(L"New"));
    ASSERT_EQ(copy->ToggledMods.Count(), 1);
    EXPECT_EQ(copy->ToggledMods[0]->Toggles, 0x6);
    EXPECT_EQ(record->WSRefMods[0]->Mod, added) << "the original keeps its own";
}

TEST_F(RefNodeCloneTest, AClonedModifierEntryHasItsOwnContext) {
    RefNode* record = Record(Dummy(L"Box"));
    RefModifier* e = Entry(RefModTracked, L"Bend", 0);
    Matrix3 tm;
    tm.SetTrans(Point3(1, 2, 3));
    e->Context = std::make_unique<ModContext>(new Matrix3(tm), nullptr, nullptr);
    record->OSRefMods.Append(1, &e);
    RefNode* copy = CloneAll({record})[0];
    ModContext* context = copy->OSRefMods[0]->Context.get();
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context, e->Context.get());
    ASSERT_NE(context->tm, nullptr);
    EXPECT_EQ(context->tm->GetTrans(), Point3(1, 2, 3));
}

TEST_F(RefNodeCloneTest, TheNodeGoesAlongOnlyWithLocalDependents) {
    INode* box = Dummy(L"Box");
    RefNode* record = Record(box);
    EXPECT_EQ(CloneAll({record})[0]->GetNode(), nullptr);
    record->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
    EXPECT_EQ(CloneAll({record})[0]->GetNode(), box);
    EXPECT_EQ(GetRefNodeOf(box), record);
}

// ---- The node table ----

TEST_F(RefNodeCloneTest, TheTableTakesANodeWithLocalDependentsOnce) {
    INode* box = Dummy(L"Box");
    RefNode* record = Record(box);
    ProbeRefAnim* probe = AddProbe(record, {L"Probe"}, {9}, REFANIM_MODIFIED);
    Tab<INode*> table;
    INode* helperNode = Dummy(L"Ref");
    table.Append(1, &helperNode);

    record->ApplyNodeTable(table);
    EXPECT_EQ(table.Count(), 1) << "no local dependents: the node goes with the content";
    EXPECT_EQ(probe->tables, 1);

    record->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
    OperationStateScope duplicate(OpDuplicate);
    record->ApplyNodeTable(table);
    record->ApplyNodeTable(table);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table[1], box) << "a leaf transform controller needs no substitute";
    EXPECT_EQ(record->SwappedNode, nullptr);
    EXPECT_EQ(probe->tables, 3);
    EXPECT_EQ(probe->tableCount, 2);
}

TEST_F(RefNodeCloneTest, ADuplicateSubstitutesANodeWithALayeredTransformAndRestoreSwapsBack) {
    INode* box = Dummy(L"Box");
    auto* layers = static_cast<Control*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_CTRL_MATRIX3, kTransformLayers)));
    ASSERT_NE(layers, nullptr);
    ASSERT_FALSE(layers->IsLeaf());
    ASSERT_TRUE(layers->AssignController(host::NewDefaultController(SCLASS_CTRL_MATRIX3), 0));
    box->SetTMController(layers);
    Matrix3 tm;
    tm.SetTrans(Point3(5, 6, 7));
    box->SetNodeTM(0, tm);
    ASSERT_EQ(box->GetNodeTM(0).GetTrans(), Point3(5, 6, 7));
    RefNode* record = Record(box);
    record->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
    auto* local = Keep(new Watcher);
    local->ReplaceReference(0, box);
    Tab<INode*> table;

    {
        // Outside a duplicate the node itself goes into the table.
        OperationStateScope dismiss(OpDismiss);
        record->ApplyNodeTable(table);
        ASSERT_EQ(table.Count(), 1);
        EXPECT_EQ(table[0], box);
        table.ZeroCount();
    }
    {
        OperationStateScope duplicate(OpDuplicate);
        record->ApplyNodeTable(table);
    }
    ASSERT_EQ(table.Count(), 1);
    INode* substitute = table[0];
    ASSERT_NE(substitute, box);
    EXPECT_EQ(WStr(substitute->GetName()), WStr(L"Box"));
    EXPECT_EQ(substitute->GetObjectRef()->ClassID(), EmptyBaseObject::kClassID);
    auto* held = dynamic_cast<EmptyController*>(substitute->GetTMController());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->StoredTM().GetTrans(), Point3(5, 6, 7));
    EXPECT_EQ(record->SwappedNode, box);
    EXPECT_EQ(record->GetNode(), substitute);
    EXPECT_EQ(local->target, substitute);

    record->RestoreState();
    EXPECT_EQ(record->SwappedNode, nullptr);
    EXPECT_EQ(record->GetNode(), box);
    EXPECT_EQ(GetRefNodeOf(box), record);
    EXPECT_EQ(local->target, box);
    EXPECT_EQ(ip->GetINodeByName(L"Box"), box);
    EXPECT_EQ(box->GetTMController(), layers);
    int named = 0;
    for (int i = 0; i < ip->GetRootNode()->NumberOfChildren(); ++i)
        named += WStr(ip->GetRootNode()->GetChildNode(i)->GetName()) == WStr(L"Box");
    EXPECT_EQ(named, 1) << "the substitute was deleted";
}

} // namespace
