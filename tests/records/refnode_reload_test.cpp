// Every node-level override on a referenced node of a real merged file: recorded (by the
// change messages' capture routines, by the collect and by the scans of the unload), carried
// across the deletion of the merged content, and re-applied onto the node merged again.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/fpnodelists.h"
#include "records/RefNode.h"
#include "reload_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/fpscript.h"
#include "sdk/layer.h"
#include "sdk/mxs.h"
#include "sdk/namedsel.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/nodelists.h"
#include "sdk/scenehost.h"
#include "sdk/scriptwrap.h"
#include "sdk/standardclasses.h"

namespace {

using namespace recordstest;

ISkinPose* Pose(INode* node) {
    return dynamic_cast<ISkinPose*>(node->GetInterface(SKINPOSE_INTERFACE));
}

class RefNodeReload : public ReloadFixture {
protected:
    INode* Box(const wchar_t* name) {
        return ip->CreateObjectNode(
            static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID)), name);
    }
    // What the node's change messages record: the bit and the captured value.
    static void Recorded(RefNode* r, DWORD bit, void (RefNode::*capture)()) {
        r->SetOverrideFlags(bit, TRUE, TRUE);
        if (capture) (r->*capture)();
    }
};

TEST_F(RefNodeReload, EveryNodeOverrideComesBackOnTheNodeMergedAgain) {
    WriteContent([&] {
        INode* base = Box(L"Base");
        base->AttachChild(Box(L"Tip"));
    });
    LoadContent();
    ASSERT_NE(Merged(L"Base"), nullptr);
    ASSERT_NE(Merged(L"Tip"), nullptr);
    ASSERT_EQ(Merged(L"Tip")->GetParentNode(), Merged(L"Base"));

    // The shot's own items.
    INode* rig = Dummy(L"Rig");
    INode* handle = Dummy(L"Handle");
    ILayer* shotLayer = ip->GetLayerManager()->CreateLayer(WStr(L"Shot"));
    Mtl* paint = NewMaterial(L"Paint");
    INode* key = ip->CreateObjectNode(host::NewOmniLight(), L"Key");
    auto* effect = static_cast<ReferenceTarget*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, NODELIST3_CLASS_ID)));
    ip->AddEffect(effect);
    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();

    // The user's changes to the referenced node, each followed by what its change message
    // records.
    INode* base = Merged(L"Base");
    const std::uint64_t baseSerial = base->HostSerial();
    RefNode* record = Record(L"Base");
    base->SetName(L"Hero");
    record->LocalName = L"Hero";
    Recorded(record, OvrName, nullptr);
    base->SetMtl(paint);
    Recorded(record, OvrMaterial, nullptr);
    record->ReplaceReference(record->FirstOwnRef(), paint);
    rig->AttachChild(base);
    Recorded(record, OvrParent, nullptr);
    record->ReplaceReference(record->FirstOwnRef() + 1, rig);
    base->SetGroupMember(TRUE);
    Recorded(record, OvrGrouping, &RefNode::StoreGroupFlags);
    shotLayer->AddToLayer(base);
    Recorded(record, OvrLayer, &RefNode::StoreLayerRef);
    base->SetWireColor(0x00336699);
    Recorded(record, OvrWireColor, &RefNode::StoreWireColor);
    base->Hide(TRUE);
    Recorded(record, OvrHidden, &RefNode::StoreHidden);
    base->Freeze(TRUE);
    Recorded(record, OvrFrozen, &RefNode::StoreFrozen);
    base->BoxMode(TRUE);
    Recorded(record, OvrDisplayProps, &RefNode::StoreDisplayProps);
    base->SetRenderable(FALSE);
    base->SetGBufID(9);
    Recorded(record, OvrRenderProps, &RefNode::StoreRenderProps);
    base->SetBoneNodeOnOff(TRUE, 0);
    base->SetBoneAxis(NODE_BONE_AXIS_Z);
    Recorded(record, OvrBoneProps, &RefNode::StoreBoneProps);
    handle->SetName(L"Handle");
    base->AttachChild(handle);
    Recorded(record, OvrChildren, nullptr);
    record->Children.SetCount(1);
    record->Children[0] = nullptr;
    record->ReplaceReference(record->FirstOwnRef() + 2, handle);

    // What only the collect notices.
    Matrix3 tm =
        ScaleMatrix(Point3(2, 2, 2)) * RotateZMatrix(0.7f) * TransMatrix(Point3(10, -20, 30));
    base->SetNodeTM(0, tm);
    const Matrix3 world = base->GetNodeTM(0);
    base->SetObjOffsetPos(Point3(1, 2, 3));
    base->SetObjOffsetRot(Quat(AngAxis(Point3(1, 0, 0), 0.25f)));
    base->SetObjOffsetScale(ScaleValue(Point3(1, 3, 1)));
    Pose(base)->SetSkinPos(Point3(4, 5, 6));
    Pose(base)->SetSkinRot(Point3(0.1f, 0.2f, 0.3f));
    Pose(base)->SetSkinScaleFactors(Point3(2, 1, 1));
    base->SetUserPropBuffer(WStr(L"speed = 3\r\n"));
    base->SetTransformLock(INODE_LOCKPOS, INODE_LOCK_Z, TRUE);
    base->SetTransformLock(INODE_LOCKSCL, INODE_LOCK_X, TRUE);

    // What the scans find, and a local instance of the node's object.
    static_cast<LightObject*>(key->GetObjectRef())->GetExclList()->AddNode(base);
    ASSERT_TRUE(AddNodeToFPNodeList(effect, 1, base));
    INodeTab heroes;
    heroes.AppendNode(base);
    ASSERT_TRUE(sets->AddNewNamedSelSet(heroes, WStr(L"Heroes")));
    INode* twin = ip->CreateObjectNode(base->GetObjectRef(), L"Twin");

    Unload();
    EXPECT_EQ(Merged(L"Base"), nullptr);
    EXPECT_EQ(ip->GetINodeByName(L"Hero"), nullptr);
    EXPECT_TRUE(record->HasLocalDependents());
    const DWORD collected = record->TestOverrideFlags(0xffffffff);
    for (DWORD bit : {OvrObjOffset, OvrSkinPose, OvrUserProps, OvrTMLocks, OvrExclList,
                      OvrExclListMisc, OvrSelectionSets, OvrObjLocDep})
        EXPECT_TRUE(collected & bit) << std::hex << bit;

    Reload();
    INode* hero = Merged(L"Base");
    ASSERT_NE(hero, nullptr);
    EXPECT_NE(hero->HostSerial(), baseSerial);
    EXPECT_EQ(WStr(hero->GetName()), WStr(L"Hero"));
    EXPECT_EQ(hero->GetMtl(), paint);
    EXPECT_EQ(hero->GetParentNode(), rig);
    EXPECT_TRUE(hero->IsGroupMember());
    EXPECT_EQ(hero->GetLayer(), shotLayer);
    const Matrix3 now = hero->GetNodeTM(0);
    EXPECT_EQ(now.GetTrans(), world.GetTrans());
    EXPECT_TRUE(Quat(now).Equals(Quat(world), 1e-6f));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Length(now.GetRow(row)), Length(world.GetRow(row))) << row;
    EXPECT_EQ(hero->GetObjOffsetPos(), Point3(1, 2, 3));
    EXPECT_TRUE(hero->GetObjOffsetRot().Equals(Quat(AngAxis(Point3(1, 0, 0), 0.25f)), 1e-6f));
    EXPECT_EQ(hero->GetObjOffsetScale().s, Point3(1, 3, 1));
    EXPECT_EQ(Pose(hero)->SkinPos(), Point3(4, 5, 6));
    EXPECT_EQ(Pose(hero)->SkinRot().GetEulerXYZ(), Point3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(Pose(hero)->SkinScale().s, Point3(2, 1, 1));
    EXPECT_EQ(hero->GetWireColor(), 0x00336699u);
    EXPECT_TRUE(hero->IsHidden());
    EXPECT_TRUE(hero->IsFrozen());
    EXPECT_TRUE(hero->GetBoxMode());
    EXPECT_FALSE(hero->Renderable());
    EXPECT_EQ(hero->GetGBufID(), 9u);
    WStr props;
    hero->GetUserPropBuffer(props);
    EXPECT_EQ(props, WStr(L"speed = 3\r\n"));
    EXPECT_TRUE(hero->GetBoneNodeOnOff());
    EXPECT_EQ(hero->GetBoneAxis(), NODE_BONE_AXIS_Z);
    for (int type = 0; type < 3; ++type)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(hero->GetTransformLock(type, axis) != 0,
                      (type == INODE_LOCKPOS && axis == INODE_LOCK_Z) ||
                          (type == INODE_LOCKSCL && axis == INODE_LOCK_X))
                << type << axis;
    EXPECT_NE(static_cast<LightObject*>(key->GetObjectRef())->GetExclList()->FindNode(hero), -1);
    std::unique_ptr<Tab<INode*>> list(GetFPNodeList(effect, 1));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ((*list)[0], hero);
    const int heroesSet = sets->GetNamedSelSetIndex(WStr(L"Heroes"));
    ASSERT_GE(heroesSet, 0);
    ASSERT_EQ(sets->GetNamedSelSetItemCount(heroesSet), 1);
    EXPECT_EQ(sets->GetNamedSelSetItem(heroesSet, 0), hero);
    EXPECT_EQ(twin->GetObjectRef(), hero->GetObjectRef());
    EXPECT_EQ(handle->GetParentNode(), hero);

    // The node merged under it in the file is there again, under the new node.
    ASSERT_NE(Merged(L"Tip"), nullptr);
    EXPECT_EQ(Merged(L"Tip")->GetParentNode(), hero);
    // The selection sets live only from a collect to the next override.
    EXPECT_FALSE(record->TestOverrideFlags(OvrSelectionSets));
    EXPECT_EQ(record->IsNodeLoaded(), 1);
}

// A light's exclusion list that names a referenced node names the node merged again after
// each reload: a light of the shot as well as one of the reference itself (which is merged
// again as well, with a new object), whichever of the two records the reload updates first.
// The node's record keeps only the light of the shot; the reference's light keeps its list in
// its own record.
struct ExclusionCase {
    const char* name;
    bool lightInFile;
    bool lightFirst;
};

const ExclusionCase kExclusionCases[] = {
    {"shot_light", false, false},
    {"referenced_light_merged_first", true, true},
    {"referenced_light_merged_last", true, false},
};

class ExclusionReload : public RefNodeReload, public ::testing::WithParamInterface<ExclusionCase> {
protected:
    static ExclList* ExclusionsOf(INode* light) {
        return static_cast<LightObject*>(light->GetObjectRef())->GetExclList();
    }
    INode* Lamp() { return ip->CreateObjectNode(host::NewOmniLight(), L"Lamp"); }
};

TEST_P(ExclusionReload, TheLightNamesTheNodeMergedAgain) {
    const ExclusionCase& c = GetParam();
    WriteContent([&] {
        if (c.lightInFile && c.lightFirst) Lamp();
        Box(L"Ball");
        Box(L"Can");
        if (c.lightInFile && !c.lightFirst) Lamp();
    });
    LoadContent();
    INode* shotLamp = c.lightInFile ? nullptr : Lamp();
    auto lamp = [&] { return c.lightInFile ? Merged(L"Lamp") : shotLamp; };
    ASSERT_NE(lamp(), nullptr);
    ExclusionsOf(lamp())->AddNode(Merged(L"Ball"));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Unload();
        EXPECT_EQ(Record(L"Ball")->TestOverrideFlags(OvrExclList) != 0, !c.lightInFile);
        Reload();
        INode* light = lamp();
        ASSERT_NE(light, nullptr);
        ASSERT_NE(Merged(L"Ball"), nullptr);
        // The deleted node's entry stays empty until the next scan removes it.
        ExclList* list = ExclusionsOf(light);
        std::vector<INode*> named;
        for (int i = 0; i < list->Count(); ++i)
            if ((*list)[i]) named.push_back((*list)[i]);
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0], Merged(L"Ball"));
    }
}

INSTANTIATE_TEST_SUITE_P(Lights, ExclusionReload, ::testing::ValuesIn(kExclusionCases),
                         [](const ::testing::TestParamInfo<ExclusionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RefNodeReload, ARecordWithoutOverridesLeavesTheMergedNodeAsTheFileHasIt) {
    WriteContent([&] {
        INode* base = Box(L"Base");
        base->SetWireColor(0x000000ff);
        base->SetObjOffsetPos(Point3(0, 0, 5));
    });
    LoadContent();
    Unload();
    Reload();
    INode* base = Merged(L"Base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Record(L"Base")->TestOverrideFlags(0xffffffff) & ~OvrLocalDependents, 0u);
    EXPECT_EQ(base->GetWireColor(), 0x000000ffu);
    EXPECT_EQ(base->GetObjOffsetPos(), Point3(0, 0, 5));
    EXPECT_EQ(base->GetParentNode(), ip->GetRootNode());
}

// The overrides of the maxhost script made on a referenced node with the host's own names; the
// changes that the node's messages record are captured as their handlers do.
TEST_F(RefNodeReload, TheScriptedOverridesOfMaxhostAreSeenAndReapplied) {
    WriteContent([&] { Box(L"Base"); });
    LoadContent();
    host::InstallScriptBridge();
    std::wifstream file(std::filesystem::path(TORVANES_TESTS_DIR) / "scripts" / "plugin" /
                        "refnode_overrides.ms");
    ASSERT_TRUE(file);
    const std::wstring script((std::istreambuf_iterator<wchar_t>(file)),
                              std::istreambuf_iterator<wchar_t>());
    maxscript::SetGlobal(L"torvanesRecordTest", maxscript::Value::Bool(true));
    maxscript::Execute(script);

    RefNode* record = Record(L"Base");
    maxscript::SetGlobal(L"rec", host::script::Wrap(record));
    maxscript::Execute(L"makeOverrides $Base");
    INode* base = Merged(L"Base");
    const Quat turned(base->GetNodeTM(0));
    record->LocalName = WStr(base->GetName());
    Recorded(record, OvrName, nullptr);
    Recorded(record, OvrMaterial, nullptr);
    record->ReplaceReference(record->FirstOwnRef(), base->GetMtl());
    Recorded(record, OvrParent, nullptr);
    record->ReplaceReference(record->FirstOwnRef() + 1, base->GetParentNode());
    Recorded(record, OvrChildren, nullptr);
    record->Children.SetCount(1);
    record->Children[0] = nullptr;
    record->ReplaceReference(record->FirstOwnRef() + 2, ip->GetINodeByName(L"Handle"));
    Recorded(record, OvrLayer, &RefNode::StoreLayerRef);
    Recorded(record, OvrWireColor, &RefNode::StoreWireColor);
    Recorded(record, OvrHidden, &RefNode::StoreHidden);
    Recorded(record, OvrFrozen, &RefNode::StoreFrozen);
    Recorded(record, OvrDisplayProps, &RefNode::StoreDisplayProps);
    Recorded(record, OvrRenderProps, &RefNode::StoreRenderProps);
    Recorded(record, OvrBoneProps, &RefNode::StoreBoneProps);

    Unload();
    EXPECT_TRUE(maxscript::Execute(L"$Hero").IsUndefined());
    // The record saw by itself what no message reports.
    for (DWORD bit :
         {OvrObjOffset, OvrSkinPose, OvrUserProps, OvrTMLocks, OvrExclList, OvrSelectionSets})
        EXPECT_TRUE(record->TestOverrideFlags(bit)) << std::hex << bit;
    Reload();

    EXPECT_TRUE(maxscript::Execute(L"checkOverrides $Hero").IsOk());
    EXPECT_TRUE(Quat(Merged(L"Base")->GetNodeTM(0)).Equals(turned, 1e-6f));
    EXPECT_TRUE(maxscript::Execute(L"rec.GetName() == \"Base\"").ToBool());
    maxscript::ClearGlobals();
}

} // namespace
