// The table of classes that plug-ins tell apart by Class_ID: every row exists in the class
// directory and answers as the row says; stand-ins hold sub-animatables, keep controller values,
// clone and save; per-instance answers for tests; the standard lights; the Particle Flow test.

#include <gtest/gtest.h>

#include <set>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/modifier.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/scenehost.h"
#include "sdk/trackedclasses.h"

namespace {

Animatable* Make(SClass_ID sc, const Class_ID& id) {
    return static_cast<Animatable*>(host::CreateInstance(sc, id));
}

void Release(Animatable* a) {
    if (a && a->IsRefTarget()) static_cast<ReferenceTarget*>(a)->MaybeAutoDelete();
}

bool IsControllerSuperclass(SClass_ID sc) {
    return sc == SCLASS_CTRL_FLOAT || sc == SCLASS_CTRL_POINT3 || sc == SCLASS_CTRL_MATRIX3 ||
           sc == SCLASS_CTRL_POSITION || sc == SCLASS_CTRL_ROTATION || sc == SCLASS_CTRL_SCALE;
}

TEST(TrackedClasses, EveryRowIsOneClassThatAnswersAsTheRowSays) {
    std::set<std::pair<SClass_ID, std::pair<ULONG, ULONG>>> seen;
    for (const TrackedClass& row : host::TrackedClasses()) {
        SCOPED_TRACE(testing::Message()
                     << "class " << std::hex << row.classID.PartA() << ", " << row.classID.PartB());
        EXPECT_TRUE(
            seen.insert({row.superClassID, {row.classID.PartA(), row.classID.PartB()}}).second)
            << "one row per class";
        EXPECT_EQ(host::FindTrackedClass(row.superClassID, row.classID), &row);
        Animatable* a = Make(row.superClassID, row.classID);
        ASSERT_NE(a, nullptr) << "registered";
        EXPECT_EQ(a->SuperClassID(), row.superClassID);
        EXPECT_EQ(a->ClassID(), row.classID);
        EXPECT_EQ(a->CanCopyAnim() != FALSE, row.canCopyAnim != FALSE);
        if (IsControllerSuperclass(row.superClassID)) {
            auto* c = static_cast<Control*>(a->GetInterface(I_CONTROL));
            ASSERT_NE(c, nullptr) << "a controller";
            EXPECT_EQ(c->IsLeaf() != FALSE, row.leaf != FALSE);
        }
        if (row.iface != Interface_ID()) {
            EXPECT_NE(a->GetInterface(row.iface), nullptr);
        }
        EXPECT_EQ(host::test::SetStandInSlotCount(a, 0), row.standIn);
        Release(a);
    }
    EXPECT_EQ(host::FindTrackedClass(SCLASS_CTRL_FLOAT, Class_ID(0x1234, 0x5678)), nullptr);
}

TEST(TrackedClasses, AnswersCanBeChangedPerInstance) {
    const Class_ID reaction(0x2a8734eb, 0x57f47da6);
    Animatable* a = Make(SCLASS_CTRL_ROTATION, reaction);
    Animatable* b = Make(SCLASS_CTRL_ROTATION, reaction);
    ASSERT_TRUE(host::test::SetLeafAnswer(a, FALSE));
    ASSERT_TRUE(host::test::SetCanCopyAnimAnswer(a, FALSE));
    EXPECT_FALSE(static_cast<Control*>(a->GetInterface(I_CONTROL))->IsLeaf());
    EXPECT_FALSE(a->CanCopyAnim());
    EXPECT_TRUE(static_cast<Control*>(b->GetInterface(I_CONTROL))->IsLeaf()) << "only that one";
    EXPECT_TRUE(b->CanCopyAnim());

    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    EXPECT_FALSE(host::test::SetLeafAnswer(prs, FALSE)) << "the PRS is not a stand-in";
    EXPECT_TRUE(prs->IsLeaf());
    Release(a);
    Release(b);
    Release(prs);
}

TEST(TrackedClasses, ATransformStandInCanRefuseToBeReplaced) {
    Animatable* rig = Make(SCLASS_CTRL_MATRIX3, Class_ID(0x2de70807, 0x3973713a));
    auto* control = static_cast<Control*>(rig->GetInterface(I_CONTROL));
    EXPECT_TRUE(control->IsReplaceable()) << "replaceable by default";
    ASSERT_TRUE(host::test::SetReplaceableAnswer(rig, FALSE));
    EXPECT_FALSE(control->IsReplaceable());
    INode* node = GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"Rig");
    node->SetTMController(control);
    Point3 offset(0.0f, 0.0f, 0.0f);
    INodeTab nodes;
    nodes.Append(1, &node);
    INodeTab clones;
    ASSERT_TRUE(GetCOREInterface()->CloneNodes(nodes, offset, false, NODE_COPY, nullptr, &clones));
    EXPECT_FALSE(clones[0]->GetTMController()->IsReplaceable()) << "a copy refuses too";

    Animatable* reaction = Make(SCLASS_CTRL_ROTATION, Class_ID(0x2a8734eb, 0x57f47da6));
    EXPECT_FALSE(host::test::SetReplaceableAnswer(reaction, FALSE)) << "not a transform";
    Release(reaction);
    host::test::ResetSceneForTest();
}

TEST(TrackedClasses, StandInsHoldTheirReferencesAsSubAnimatables) {
    Animatable* mod = Make(SCLASS_OSMODIFIER, Class_ID(0x60, 0));
    Control* held = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    ASSERT_TRUE(host::test::SetStandInSlotCount(mod, 3));
    ASSERT_TRUE(host::test::SetStandInSlot(mod, 1, held));
    EXPECT_FALSE(host::test::SetStandInSlot(mod, 3, held)) << "past the slots";
    EXPECT_EQ(mod->NumSubs(), 3);
    EXPECT_EQ(mod->SubAnim(1), held);
    EXPECT_EQ(mod->SubAnimName(1), WStr(L"Slot 2"));
    EXPECT_EQ(mod->SubNumToRefNum(2), 2);
    EXPECT_EQ(held->NumDependents(), 1);

    // A clone holds a clone of what the original holds.
    ReferenceTarget* copy = CloneRefHierarchy(static_cast<ReferenceTarget*>(mod));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassID(), mod->ClassID());
    ASSERT_EQ(copy->NumSubs(), 3);
    EXPECT_NE(copy->SubAnim(1), nullptr);
    EXPECT_NE(copy->SubAnim(1), held);

    // Fewer slots release what the dropped ones held.
    ASSERT_TRUE(host::test::SetStandInSlotCount(mod, 1));
    EXPECT_EQ(mod->NumSubs(), 1);
    Release(mod);
    copy->MaybeAutoDelete();
}

TEST(TrackedClasses, StandInControllersKeepValuesCopyAndSaveThem) {
    const Class_ID reaction(0x87a6df24, 0x0);
    auto* a = static_cast<Control*>(Make(SCLASS_CTRL_FLOAT, reaction));
    auto* b = static_cast<Control*>(Make(SCLASS_CTRL_FLOAT, reaction));
    float v = 4.5f;
    a->SetValue(0, &v);
    b->Copy(a);
    float read = 0.0f;
    Interval valid = FOREVER;
    b->GetValue(0, &read, valid);
    EXPECT_EQ(read, 4.5f);

    host::test::SetStandInSlotCount(a, 2);
    host::ChunkWriter writer;
    ASSERT_EQ(a->Save(&writer), IO_OK);
    auto* loaded = static_cast<Control*>(
        static_cast<Animatable*>(host::FindClass(SCLASS_CTRL_FLOAT, reaction)->Create(TRUE)));
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    EXPECT_EQ(loaded->NumRefs(), 2);
    loaded->GetValue(0, &read, valid);
    EXPECT_EQ(read, 4.5f);

    // A transform stand-in keeps one local transform and reads relative into a matrix.
    auto* link = static_cast<Control*>(Make(SCLASS_CTRL_MATRIX3, Class_ID(0x1edd686d, 0x45a56eb3)));
    Matrix3 local;
    local.SetTrans(Point3(1, 2, 3));
    link->SetValue(0, &local);
    Matrix3 parent;
    parent.SetTrans(Point3(10, 0, 0));
    link->GetValue(0, &parent, valid, CTRL_RELATIVE);
    EXPECT_EQ(parent.GetTrans(), Point3(11, 2, 3));
    Release(a);
    Release(b);
    Release(loaded);
    Release(link);
}

TEST(TrackedClasses, ACorruptSlotCountIsALoadError) {
    Animatable* a = Make(SCLASS_OSMODIFIER, Class_ID(0x100, 0));
    host::ChunkWriter writer;
    writer.BeginChunk(0x0100);
    const int count = -1;
    writer.Write(&count, sizeof(count), nullptr);
    writer.EndChunk();
    host::ChunkReader reader(writer.Bytes());
    EXPECT_EQ(static_cast<ReferenceMaker*>(a)->Load(&reader), IO_ERROR);
    EXPECT_EQ(static_cast<ReferenceMaker*>(a)->NumRefs(), 0);
    Release(a);
}

TEST(StandardLights, EveryStandardLightClassHasAnExclusionList) {
    const Class_ID lights[] = {Class_ID(0x1011, 0),
                               Class_ID(0x1012, 0),
                               Class_ID(0x1013, 0),
                               Class_ID(0x1014, 0),
                               Class_ID(0x1015, 0),
                               Class_ID(0x32375fcc, 0x0b025cf0),
                               Class_ID(0x658d4f97, 0x72cd4259)};
    for (const Class_ID& id : lights) {
        auto* light = dynamic_cast<LightObject*>(Make(SCLASS_LIGHT, id));
        ASSERT_NE(light, nullptr) << std::hex << id.PartA();
        EXPECT_EQ(light->ClassID(), id);
        EXPECT_NE(light->GetExclList(), nullptr);
        Release(light);
    }
    EXPECT_EQ(host::NewStandardLight(Class_ID(0x27d93542, 0x76f965b2)), nullptr);
}

TEST(StandardLights, AStandardLightListsNodesAsReferences) {
    host::test::ResetSceneForTest();
    Interface* ip = GetCOREInterface();
    INode* spot = ip->CreateObjectNode(host::NewStandardLight(Class_ID(0x1014, 0)), L"spot");
    INode* box = ip->CreateObjectNode(host::NewDummyObject(), L"box");
    auto* light = static_cast<LightObject*>(spot->GetObjectRef());
    light->GetExclList()->AddNode(box);
    EXPECT_EQ(light->NumRefs(), 3) << "the parameter block, the projector map, then the list";
    EXPECT_EQ(light->GetReference(2), box);
    host::test::ResetSceneForTest();
}

TEST(ParticleFlowTest, IsTestAnswersForNodesOfTestActions) {
    host::test::ResetSceneForTest();
    Interface* ip = GetCOREInterface();
    auto* action = static_cast<Object*>(Make(SCLASS_HELPER, Class_ID(0x50465445, 0x53544143)));
    auto* source = static_cast<Object*>(Make(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID));
    INode* testNode = ip->CreateObjectNode(action, L"test");
    INode* sourceNode = ip->CreateObjectNode(source, L"source");
    EXPECT_EQ(GetPFObject(action), action) << "a test action is a Particle Flow object";
    EXPECT_TRUE(IPFActionList::IsTest(testNode));
    EXPECT_FALSE(IPFActionList::IsTest(sourceNode));
    EXPECT_FALSE(IPFActionList::IsTest(nullptr));
    host::test::ResetSceneForTest();
}

} // namespace

TEST(TrackedClasses, AStandInModifiersCopyKeepsItsNameAndSwitches) {
    auto* mod = static_cast<Modifier*>(Make(SCLASS_OSMODIFIER, Class_ID(0x67c1cd47, 0x7782f878)));
    mod->SetName(L"Sim");
    mod->DisableModInRender();
    ReferenceTarget* copy = CloneRefHierarchy(mod);
    auto* copied = dynamic_cast<Modifier*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetName(), WStr(L"Sim"));
    EXPECT_TRUE(copied->IsEnabled());
    EXPECT_FALSE(copied->IsEnabledInRender());
    Release(copy);
    Release(mod);
}
