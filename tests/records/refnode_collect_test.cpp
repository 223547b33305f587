// The node record's collect on real nodes: what it detects by comparison (object offset, skin
// pose, user properties, transform locks) and with which tolerance, undo of the bits it sets,
// the exclusion lists it takes over from the scans, the local dependents of the node and of its
// object, the object category, and a failure in the node's own part.

#include <cmath>
#include <stdexcept>

#include "core/opstate.h"
#include "records/OperationStateScope.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "refanim/RefAnim.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/lookat.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"
#include "sdk/trackedclasses.h"

namespace {

using namespace recordstest;

constexpr DWORD kCompared = OvrObjOffset | OvrSkinPose | OvrUserProps | OvrTMLocks;

ISkinPose* Pose(INode* node) {
    return dynamic_cast<ISkinPose*>(node->GetInterface(SKINPOSE_INTERFACE));
}

class RefNodeCollect : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        for (RefNode* r : records_)
            r->DeleteMe();
        RecordsFixture::TearDown();
    }
    INode* Box(const wchar_t* name) {
        return ip->CreateObjectNode(
            static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID)), name);
    }
    RefNode* Record(INode* node, TorvanesHelper* helper = nullptr) {
        auto* r = new RefNode(node, helper);
        records_.push_back(r);
        return r;
    }
    // The collect of an unload.
    static void Collect(RefNode* r) {
        OperationStateScope state(OpUnload);
        r->NodeLoaded = 1;
        r->Collect();
    }
    // The reference index of the record's first excluding light.
    static int FirstLightRef(RefNode* r) {
        return r->FirstOwnRef() + 3 + r->Children.Count() + r->WSRefMods.Count() +
               r->OSRefMods.Count();
    }

    std::vector<RefNode*> records_;
};

// ---- Properties that the collect compares ----

TEST_F(RefNodeCollect, ComparisonsDecideTheOverridesThatNoMessageReports) {
    const Quat turned(AngAxis(Point3(0, 0, 1), 0.5f));
    struct Case {
        const char* what;
        std::function<void(INode*)> before; // made before the record takes its baseline
        std::function<void(INode*)> edit;
        DWORD bit;
    } cases[] = {
        {"nothing changed", nullptr, [](INode*) {}, 0},
        {"offset position", nullptr, [](INode* n) { n->SetObjOffsetPos(Point3(0, 0, 10)); },
         OvrObjOffset},
        {"offset position by one unit in the last place",
         [](INode* n) { n->SetObjOffsetPos(Point3(1, 2, 3)); },
         [](INode* n) { n->SetObjOffsetPos(Point3(1, 2, std::nextafter(3.0f, 4.0f))); },
         OvrObjOffset},
        {"offset rotation", nullptr, [&](INode* n) { n->SetObjOffsetRot(turned); }, OvrObjOffset},
        {"offset rotation within the tolerance", nullptr,
         [](INode* n) {
             Quat q = n->GetObjOffsetRot();
             q.x += 5e-7f;
             n->SetObjOffsetRot(q);
         },
         0},
        {"offset scale factors", nullptr,
         [](INode* n) { n->SetObjOffsetScale(ScaleValue(Point3(2, 1, 1))); }, OvrObjOffset},
        {"offset scale axes", nullptr,
         [&](INode* n) { n->SetObjOffsetScale(ScaleValue(Point3(1, 1, 1), turned)); },
         OvrObjOffset},
        {"skin position", nullptr, [](INode* n) { Pose(n)->SetSkinPos(Point3(0, 5, 0)); },
         OvrSkinPose},
        {"skin rotation", nullptr, [](INode* n) { Pose(n)->SetSkinRot(Point3(0.1f, 0, 0)); },
         OvrSkinPose},
        {"skin scale factors", nullptr,
         [](INode* n) { Pose(n)->SetSkinScaleFactors(Point3(1, 3, 1)); }, OvrSkinPose},
        {"skin scale axis alone", nullptr, [&](INode* n) { Pose(n)->SetSkinScaleOrient(turned); },
         0},
        // A quaternion read back as the same XYZ angles is no change; one angle one unit in
        // the last place off is.
        {"skin rotation as a quaternion, then its own angles",
         [&](INode* n) { Pose(n)->SetSkinRot(RotationValue(turned)); },
         [&](INode* n) { Pose(n)->SetSkinRot(RotationValue(turned).GetEulerXYZ()); }, 0},
        {"skin rotation as a quaternion, then other angles",
         [&](INode* n) { Pose(n)->SetSkinRot(RotationValue(turned)); },
         [&](INode* n) {
             Point3 a = RotationValue(turned).GetEulerXYZ();
             a.z = std::nextafter(a.z, 10.0f);
             Pose(n)->SetSkinRot(a);
         },
         OvrSkinPose},
        {"user properties", nullptr, [](INode* n) { n->SetUserPropBuffer(WStr(L"speed = 3\r\n")); },
         OvrUserProps},
        {"transform locks", nullptr,
         [](INode* n) { n->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Y, TRUE); }, OvrTMLocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INode* node = Box(L"Box");
        if (c.before) c.before(node);
        RefNode* record = Record(node);
        c.edit(node);
        Collect(record);
        EXPECT_EQ(record->TestOverrideFlags(kCompared), c.bit);
        // Either way the record now holds the node's values.
        EXPECT_EQ(record->ObjOffsetPos, node->GetObjOffsetPos());
        EXPECT_TRUE(record->ObjOffsetRot == node->GetObjOffsetRot());
        EXPECT_EQ(record->SkinPosePos, Pose(node)->SkinPos());
        EXPECT_TRUE(record->SkinPoseScale == Pose(node)->SkinScale());
        WStr props;
        node->GetUserPropBuffer(props);
        EXPECT_EQ(record->UserProps, props);
        EXPECT_EQ(record->TMLockFlags,
                  node->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Y) ? 0x10 : 0);
    }
}

TEST_F(RefNodeCollect, ARecordedBitStaysAndItsValueFollowsTheNode) {
    INode* node = Box(L"Box");
    RefNode* record = Record(node);
    node->SetObjOffsetPos(Point3(1, 0, 0));
    Collect(record);
    ASSERT_TRUE(record->TestOverrideFlags(OvrObjOffset));
    // Back to the merged value: the override stays, the value is the node's.
    node->SetObjOffsetPos(Point3(0, 0, 0));
    Collect(record);
    EXPECT_TRUE(record->TestOverrideFlags(OvrObjOffset));
    EXPECT_EQ(record->ObjOffsetPos, Point3(0, 0, 0));
}

TEST_F(RefNodeCollect, TheComparedBitsAndTheSelectionSetBitAreUndoable) {
    struct Case {
        const char* what;
        std::function<void(INode*, RefNode*)> change;
        DWORD bit;
    } cases[] = {
        {"offset",
         [](INode* n, RefNode* r) {
             n->SetObjOffsetPos(Point3(0, 1, 0));
             Collect(r);
         },
         OvrObjOffset},
        {"skin pose",
         [](INode* n, RefNode* r) {
             Pose(n)->SetSkinPos(Point3(1, 0, 0));
             Collect(r);
         },
         OvrSkinPose},
        {"user properties",
         [](INode* n, RefNode* r) {
             n->SetUserPropBuffer(WStr(L"a = 1\r\n"));
             Collect(r);
         },
         OvrUserProps},
        {"locks",
         [](INode* n, RefNode* r) {
             n->SetTransformLock(INODE_LOCKSCL, INODE_LOCK_Z, TRUE);
             Collect(r);
         },
         OvrTMLocks},
        {"selection set", [](INode*, RefNode* r) { r->AddSelectionSet(2); }, OvrSelectionSets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INode* node = Box(L"Box");
        RefNode* record = Record(node);
        host::ClearUndoBuffer();
        theHold.Begin();
        c.change(node, record);
        theHold.Accept(L"Change");
        EXPECT_TRUE(record->TestOverrideFlags(c.bit));
        // Undo takes back the node's change and the record's bit, redo both.
        ASSERT_TRUE(host::Undo());
        EXPECT_FALSE(record->TestOverrideFlags(c.bit));
        ASSERT_TRUE(host::Redo());
        EXPECT_TRUE(record->TestOverrideFlags(c.bit));
    }
}

TEST_F(RefNodeCollect, ARecordWhoseNodeIsNotLoadedChangesNothing) {
    INode* node = Box(L"Box");
    RefNode* record = Record(node);
    node->SetObjOffsetPos(Point3(3, 0, 0));
    node->SetUserPropBuffer(WStr(L"x = 1\r\n"));
    record->NodeLoaded = 0;
    record->SavedNodeLoaded = 1;
    {
        OperationStateScope state(OpUnload);
        record->Collect();
    }
    EXPECT_EQ(record->NodeLoaded, 0);
    EXPECT_EQ(record->SavedNodeLoaded, 0);
    EXPECT_EQ(record->TestOverrideFlags(0xffffffff), 0u);
    EXPECT_EQ(record->ObjOffsetPos, Point3(0, 0, 0));
    EXPECT_EQ(record->UserProps, WStr());
}

TEST_F(RefNodeCollect, SelectionSetsAreAppendedUnderOneBit) {
    RefNode* record = Record(Box(L"Box"));
    record->AddSelectionSet(3);
    record->AddSelectionSet(0);
    ASSERT_EQ(record->SelectionSets.Count(), 2);
    EXPECT_EQ(record->SelectionSets[0], 3);
    EXPECT_EQ(record->SelectionSets[1], 0);
    EXPECT_TRUE(record->TestOverrideFlags(OvrSelectionSets));
}

// ---- Exclusion lists ----

TEST_F(RefNodeCollect, TheLightListFollowsTheScanAsASet) {
    INode* node = Box(L"Box");
    RefNode* record = Record(node);
    auto* key = static_cast<LightObject*>(
        ip->CreateObjectNode(host::NewOmniLight(), L"Key")->GetObjectRef());
    auto* fill = static_cast<LightObject*>(
        ip->CreateObjectNode(host::NewOmniLight(), L"Fill")->GetObjectRef());
    auto* rim = static_cast<LightObject*>(
        ip->CreateObjectNode(host::NewOmniLight(), L"Rim")->GetObjectRef());
    auto dependsOn = [&](LightObject* light) {
        DependentIterator it(light);
        while (ReferenceMaker* d = it.Next())
            if (d == record) return true;
        return false;
    };

    record->AddExcludingLight(key);
    record->AddExcludingLight(fill);
    record->AddExcludingLight(key);
    record->AddExcludingLight(nullptr);
    Collect(record);
    ASSERT_EQ(record->ExclLights.Count(), 2);
    EXPECT_EQ(record->ExclLights[0], key);
    EXPECT_EQ(record->ExclLights[1], fill);
    EXPECT_EQ(record->GetReference(FirstLightRef(record)), key);
    EXPECT_EQ(record->GetReference(FirstLightRef(record) + 1), fill);
    EXPECT_TRUE(record->TestOverrideFlags(OvrExclList));
    EXPECT_EQ(record->FoundExclLights().Count(), 0);

    // The key light stays in its place with its reference, the fill light goes, the rim comes.
    record->AddExcludingLight(rim);
    record->AddExcludingLight(key);
    Collect(record);
    ASSERT_EQ(record->ExclLights.Count(), 2);
    EXPECT_EQ(record->ExclLights[0], key);
    EXPECT_EQ(record->ExclLights[1], rim);
    EXPECT_TRUE(dependsOn(key));
    EXPECT_TRUE(dependsOn(rim));
    EXPECT_FALSE(dependsOn(fill));

    Collect(record);
    EXPECT_EQ(record->ExclLights.Count(), 0);
    EXPECT_FALSE(record->TestOverrideFlags(OvrExclList));
    EXPECT_FALSE(dependsOn(key));
}

TEST_F(RefNodeCollect, TheEffectListIsRebuiltInTheOrderFound) {
    RefNode* record = Record(Box(L"Box"));
    ReferenceTarget* first = NewMaterial(L"first");
    ReferenceTarget* second = NewMaterial(L"second");
    // The scene holds them, as it holds its effects.
    ip->AddEffect(first);
    ip->AddEffect(second);
    record->AddExcludingEffect(first, 2);
    record->AddExcludingEffect(second, 0);
    record->AddExcludingEffect(nullptr, 1);
    Collect(record);
    ASSERT_EQ(record->ExclEffects.Count(), 2);
    EXPECT_EQ(record->ExclEffects[0], first);
    EXPECT_EQ(record->ExclEffectIndices[0], 2);
    EXPECT_EQ(record->ExclEffects[1], second);
    EXPECT_TRUE(record->TestOverrideFlags(OvrExclListMisc));

    record->AddExcludingEffect(second, 0);
    record->AddExcludingEffect(first, 1);
    Collect(record);
    ASSERT_EQ(record->ExclEffects.Count(), 2);
    EXPECT_EQ(record->ExclEffects[0], second);
    EXPECT_EQ(record->ExclEffects[1], first);
    EXPECT_EQ(record->ExclEffectIndices[1], 1);
    const int last = record->NumRefs() - 1;
    EXPECT_EQ(record->GetReference(last), first);

    Collect(record);
    EXPECT_EQ(record->ExclEffects.Count(), 0);
    EXPECT_EQ(record->ExclEffectIndices.Count(), 0);
    EXPECT_FALSE(record->TestOverrideFlags(OvrExclListMisc));
}

// ---- Local dependents ----

// A look-at controller of the stand-in host, aimed at a node.
Control* AimedAt(INode* target) {
    auto* control =
        static_cast<Control*>(host::CreateInstance(SCLASS_CTRL_MATRIX3, Class_ID(0x2006, 0)));
    GetLookAtInterface(control)->SetTarget(target);
    return control;
}

TEST_F(RefNodeCollect, LocalDependentsOfTheNode) {
    struct Case {
        const char* what;
        std::function<void(INode*, RefNode*)> setUp;
        bool local;
    } cases[] = {
        {"nothing outside", [](INode*, RefNode*) {}, false},
        {"a local node aims at it",
         [&](INode* n, RefNode*) { Dummy(L"Cam")->SetTMController(AimedAt(n)); }, true},
        {"a referenced node aims at it",
         [&](INode* n, RefNode*) {
             INode* cam = Dummy(L"Cam");
             cam->SetTMController(AimedAt(n));
             Record(cam);
         },
         false},
        {"its recorded parent is a group head",
         [&](INode*, RefNode* r) {
             INode* head = Dummy(L"Group");
             head->SetGroupHead(TRUE);
             r->SetOverrideFlags(OvrParent, TRUE, FALSE);
             r->ReplaceReference(r->FirstOwnRef() + 1, head);
         },
         true},
        {"its object-space records were released",
         [](INode*, RefNode* r) { r->SetOverrideFlags(OvrOSModsReleased, TRUE, FALSE); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        INode* node = Box(L"Box");
        RefNode* record = Record(node);
        c.setUp(node, record);
        Collect(record);
        EXPECT_EQ(record->TestOverrideFlags(OvrLocalDependents) != 0, c.local);
        EXPECT_EQ(record->HasLocalDependents() != 0, c.local);
    }
}

TEST_F(RefNodeCollect, TheObjectWithLocalDependentsIsKeptByReference) {
    INode* node = Box(L"Box");
    Object* base = node->GetObjectRef();
    IDerivedObject* stack = CreateDerivedObject(base);
    stack->AddModifier(
        static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    node->SetObjectRef(stack);
    RefNode* record = Record(node);

    // A referenced instance of the base object is no local dependent.
    INode* twin = ip->CreateObjectNode(base, L"Twin");
    Record(twin);
    Collect(record);
    EXPECT_FALSE(record->TestOverrideFlags(OvrObjLocDep));
    EXPECT_EQ(record->LocDepObject, nullptr);

    // A local one below the modifier: the record keeps the node's whole object.
    INode* local = ip->CreateObjectNode(base, L"Local");
    Collect(record);
    EXPECT_TRUE(record->TestOverrideFlags(OvrObjLocDep));
    EXPECT_EQ(record->LocDepObject, stack);
    EXPECT_EQ(record->GetReference(record->NumRefs() - 1 - record->ExclEffects.Count()), stack);

    // While the whole stack is tracked as one, nothing changes.
    record->SetOverrideFlags(OvrOSStackWhole, TRUE, FALSE);
    ip->DeleteNode(local);
    Collect(record);
    EXPECT_TRUE(record->TestOverrideFlags(OvrObjLocDep));
    record->SetOverrideFlags(OvrOSStackWhole, FALSE, FALSE);
    Collect(record);
    EXPECT_FALSE(record->TestOverrideFlags(OvrObjLocDep));
    EXPECT_EQ(record->LocDepObject, nullptr);
}

TEST_F(RefNodeCollect, TheObjectCategory) {
    struct Case {
        const char* what;
        std::function<INode*()> make;
        int category;
    } cases[] = {
        {"geometry", [&] { return Box(L"n"); }, 0x10},
        {"helper", [&] { return Dummy(L"n"); }, 0x50},
        {"light", [&] { return ip->CreateObjectNode(host::NewOmniLight(), L"n"); }, 0x30},
        {"bone",
         [&] {
             INode* n = Box(L"n");
             n->SetBoneNodeOnOff(TRUE, 0);
             return n;
         },
         0x28bf6e8d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefNode* record = Record(c.make());
        Collect(record);
        EXPECT_EQ(record->ObjectCategory, c.category);
    }
}

// ---- Capture routines ----

TEST_F(RefNodeCollect, TheBaselineTakesOnlyWhatIsNotOverridden) {
    INode* node = Box(L"Box");
    Mtl* merged = NewMaterial(L"Merged");
    node->SetMtl(merged);
    node->SetWireColor(0x000011);
    node->SetObjOffsetPos(Point3(1, 1, 1));
    RefNode* record = Record(node);
    EXPECT_TRUE(record->IsOverriddenMaterial(merged));
    EXPECT_EQ(record->WireColor, 0x000011u);
    EXPECT_EQ(record->ObjOffsetPos, Point3(1, 1, 1));

    // A record bound to a new node keeps what it overrides and takes the rest.
    record->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    INode* next = Box(L"Next");
    next->SetWireColor(0x002200);
    next->SetObjOffsetPos(Point3(2, 2, 2));
    next->SetRenderable(FALSE);
    record->ReplaceReference(0, next);
    EXPECT_EQ(record->WireColor, 0x000011u);
    EXPECT_EQ(record->ObjOffsetPos, Point3(2, 2, 2));
    EXPECT_FALSE(record->RenderFlags & 0x1);
    EXPECT_TRUE(record->IsOverriddenMaterial(nullptr));
}

TEST_F(RefNodeCollect, TheByLayerBitsAreReadOnTheirOwn) {
    INode* node = Box(L"Box");
    RefNode* record = Record(node);
    // The edits are the file's, not the user's: the record's handlers leave them alone.
    OperationStateScope load(OpLoad);
    auto* byLayer =
        dynamic_cast<INodeLayerProperties*>(node->GetInterface(NODELAYERPROPERTIES_INTERFACE));
    ASSERT_NE(byLayer, nullptr);
    const USHORT display = record->DisplayFlags;
    const DWORD render = record->RenderFlags;
    node->BoxMode(TRUE);
    node->SetRenderable(FALSE);
    byLayer->SetDisplayByLayer(TRUE);
    byLayer->SetMotionByLayer(TRUE);
    record->StoreDisplayLayerBit();
    record->StoreRenderLayerBits();
    EXPECT_EQ(record->DisplayFlags, display | 0x2000);
    EXPECT_EQ(record->RenderFlags, render | 0x40000000);

    // Without the switches nothing is read.
    host::test::SetNodeInterfaceEnabled(node, NODELAYERPROPERTIES_INTERFACE, false);
    byLayer->SetDisplayByLayer(FALSE);
    record->StoreDisplayLayerBit();
    record->StoreRenderLayerBits();
    EXPECT_EQ(record->DisplayFlags, display | 0x2000);
    EXPECT_EQ(record->RenderFlags, render | 0x40000000);
    host::test::SetNodeInterfaceEnabled(node, NODELAYERPROPERTIES_INTERFACE, true);
}

TEST_F(RefNodeCollect, ANewBaseObjectGetsItsRecords) {
    INode* node = Box(L"Box");
    RefNode* record = Record(node);
    ASSERT_TRUE(record->GetSubAnimTree());
    ASSERT_GE(record->GetSubAnimTree().NumChildren(), 5);
    const int before = record->NumRefAnims();
    record->RecordBaseObject();
    EXPECT_EQ(record->NumRefAnims(), before);

    Object* sphere = static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, SPHERE_CLASS_ID));
    node->SetObjectRef(sphere);
    record->RecordBaseObject();
    EXPECT_EQ(record->GetSubAnimTree().Child(4).Anim(), sphere);
    bool replaced = false;
    for (int i = 0; i < record->NumRefAnims(); ++i) {
        auto* r = static_cast<RefAnim*>(record->GetRefAnim(i));
        if (r && r->GetAnim() == sphere) replaced = r->TestOverriddenFlag(REFANIM_REPLACED) != 0;
    }
    EXPECT_TRUE(replaced);
}

TEST_F(RefNodeCollect, ADependencyWalkEndsOnACycle) {
    INode* node = Box(L"Box");
    RefNode* record = Record(node);
    // Two stand-in controllers that hold the node and each other.
    auto* a =
        static_cast<Control*>(host::CreateInstance(SCLASS_CTRL_FLOAT, Class_ID(0xff5826db, 0)));
    auto* b =
        static_cast<Control*>(host::CreateInstance(SCLASS_CTRL_FLOAT, Class_ID(0xff5826db, 0)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    host::test::SetStandInSlotCount(a, 2);
    host::test::SetStandInSlotCount(b, 1);
    host::test::SetStandInSlot(a, 0, node);
    host::test::SetStandInSlot(a, 1, b);
    host::test::SetStandInSlot(b, 0, a);
    EXPECT_FALSE(record->FindLocalDependent(node, true));
    // A local node at the end of the cycle still counts.
    Dummy(L"Local")->SetVisController(b);
    EXPECT_TRUE(record->FindLocalDependent(node, true));
}

// ---- Failure ----

// A record of another item that cannot answer the dependency query.
class FailingRecord : public RefBase {
public:
    BOOL DependsOnTarget(ReferenceTarget*) override { throw std::runtime_error("no answer"); }
};

TEST_F(RefNodeCollect, AFailureOfTheNodePartIsReportedAsUnknownWithTheDescription) {
    INode* node = Box(L"Box");
    RefNode* record = Record(node);
    auto* other = new FailingRecord;
    other->ReplaceReference(0, node);
    try {
        Collect(record);
        FAIL() << "no error";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        EXPECT_EQ(text.rfind(L"Error Collecting RefNode", 0), std::wstring::npos) << text;
        EXPECT_EQ(text.rfind(L"Unknown Error Collecting RefNode\nNode: Box - ", 0), 0u) << text;
        EXPECT_EQ(text.find(L"LastOperation"), std::wstring::npos);
    }
    // The report put the record out of play.
    EXPECT_EQ(record->GetNode(), nullptr);
    EXPECT_EQ(record->NodeLoaded, 0);
    other->DeleteMe();
}

} // namespace
