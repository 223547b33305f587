// The CAT rig record's capture of a live rig and its change detection: SetAnim, Collect and the
// change messages, normal and while the host undoes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cat_rig_fixture.h"
#include "core/opstate.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/refmessages.h"
#include "types/RefAnimCAT.h"

namespace {

using cattest::FakeRig;
using cattest::LayerState;
using cattest::LimbState;

// Unlike the layer-trans test's helper, this joins names with "/" only between them and adds no
// numbers, so Limbs, LegA and Toe give "Limbs/LegA/Toe".
std::wstring PathText(const NamePath& path) {
    std::wstring text;
    for (int k = 0; k < path.Count(); ++k)
        text += (k ? L"/" : L"") + std::wstring(path[k].data());
    return text;
}

// Runs f while the host undoes a step.
class RunOnUndo : public RestoreObj {
public:
    explicit RunOnUndo(std::function<void()> f) : f_(std::move(f)) {}
    void Restore(int) override { f_(); }
    void Redo() override {}

private:
    std::function<void()> f_;
};

// Records a step holding only the restore object, accepts it and undoes it at once, so f runs
// inside the host's undo. The ASSERT ends only this helper, not the calling test.
void WhileUndoing(std::function<void()> f) {
    theHold.Begin();
    theHold.Put(new RunOnUndo(std::move(f)));
    theHold.Accept(L"step");
    ASSERT_TRUE(host::Undo());
}

class CATRecordCaptureTest : public recordstest::RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // The rig has an absolute layer "Base", a CATMotion layer "Walk", a limb on the root hub
        // and a limb on a child hub named "Pelvis". SetAnim then captures all of it, so each test
        // starts from a record that matches the rig exactly.
        rig = std::make_unique<FakeRig>(ip, L"Rig001");
        rig->AddLayer(L"Base", L"Absolute");
        rig->AddLayer(L"Walk", L"CATMotion");
        rig->AddLimb(rig->rootHub, L"L", true);
        rig->AddLimb(rig->AddChildHub(rig->rootHub, L"Pelvis"), L"R", false);
        record = new RefAnimCAT();
        record->SetAnim(rig->control);
    }
    void TearDown() override {
        // The idle state is restored first because some tests switch to OpLoad, and a later SetUp
        // must not run in that state. The record is deleted before the rig it refers to.
        SetOperationState(OpIdle);
        record->DeleteThis();
        rig.reset();
        RecordsFixture::TearDown();
    }
    USHORT Bits() const { return record->overriddenParams; }
    bool Modified() { return record->TestOverriddenFlag(REFANIM_MODIFIED) != 0; }

    std::unique_ptr<FakeRig> rig;
    RefAnimCAT* record = nullptr;
};

TEST_F(CATRecordCaptureTest, SetAnimCapturesTheWholeRigUnchanged) {
    ASSERT_EQ(record->NumLayers(), 2);
    EXPECT_EQ(std::wstring(record->Layer(0).name.data()), L"Base");
    EXPECT_EQ(record->Layer(0).type, CATLayerAbsolute);
    EXPECT_EQ(record->Layer(0).enabled, 1);
    const CATLayer& walk = record->Layer(1);
    EXPECT_EQ(walk.type, CATLayerCATMotion);
    EXPECT_EQ(walk.numSubLayers, 2);
    ASSERT_EQ(walk.notWeldedBranches.size(), 2u);
    EXPECT_EQ(PathText(walk.notWeldedBranches[0]), L"Limbs/LegA/Toe");
    EXPECT_EQ(PathText(walk.notWeldedBranches[1]), L"Limbs/LegA/Knee/Ankle");
    EXPECT_EQ(record->hasCATMotionLayer, 1);
    ASSERT_EQ(record->NumLimbs(), 2);
    EXPECT_EQ(std::wstring(CATLimbName(record->LimbControl(0)).data()), L"HubArmL");
    EXPECT_EQ(std::wstring(CATLimbName(record->LimbControl(1)).data()), L"PelvisLegR");
    // The two fixed references, then one per layer, then one per limb.
    EXPECT_EQ(record->NumRefs(), 2 + 2 + 2);
    EXPECT_EQ(record->CATUnits, 1.0f);
    EXPECT_EQ(record->LengthAxis, 0);
    EXPECT_EQ(record->overriddenParams, 0);
    EXPECT_FALSE(Modified());
    // The live count matches the rig's two layers, so a later structure change can be measured
    // against it.
    EXPECT_EQ(record->liveLayerCount, 2);
}

TEST_F(CATRecordCaptureTest, LayerChangesFoundByACollectMakeTheLayersAndModeAnOverride) {
    const struct {
        const char* name;
        std::function<void(FakeRig&)> change;
        bool changed;
    } cases[] = {
        {"nothing", [](FakeRig&) {}, false},
        {"a layer renamed", [](FakeRig& r) { r.layers[0]->name = WStr(L"Local"); }, true},
        {"a tiny colour change", [](FakeRig& r) { r.layers[0]->color.g = 1e-7f; }, true},
        {"a layer disabled", [](FakeRig& r) { r.layers[0]->enabled = false; }, true},
        {"another method", [](FakeRig& r) { r.layers[0]->method = WStr(L"Relative Local"); }, true},
        {"the selected layer", [](FakeRig& r) { r.indexA = 1; }, true},
        {"a branch unwelded",
         [](FakeRig& r) {
             r.BranchLeaf(*r.layers[1], {L"LegA", L"Heel"})->block->SetValue(9, 0, 0);
         },
         true},
        {"step masks", [](FakeRig& r) { r.layers[1]->stepMasks = true; }, true},
        {"a layer added", [](FakeRig& r) { r.AddLayer(L"More", L"Absolute"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the fixture, so no case sees another case's change.
        TearDown();
        SetUp();
        c.change(*rig);
        // The collect runs inside a hold so that undoing the step can be checked to clear the bits
        // again.
        theHold.Begin();
        record->Collect(nullptr);
        theHold.Accept(L"collect");
        // A colour change of only 1e-7 still counts, so layer values are compared exactly, with no
        // tolerance.
        EXPECT_EQ(Modified(), c.changed);
        // Any layer change sets both the layers bit and the CAT mode bit together.
        EXPECT_EQ(Bits(), c.changed ? CAT_PARAM_LAYERS | CAT_PARAM_CATMODE : 0);
        // The record's layer count follows the rig even when nothing changed.
        EXPECT_EQ(record->NumLayers(), static_cast<int>(rig->layers.size()));
        if (c.changed) {
            ASSERT_TRUE(host::Undo());
            EXPECT_EQ(Bits(), 0) << "the bits are undone";
        }
    }
}

// Each capture takes the layers anew, with what of them is the user's: a second rename is
// the one kept, an added layer is the user's own, and layers back as the file has them are no
// override any more.
TEST_F(CATRecordCaptureTest, EachCaptureTakesTheLayersWithWhatIsTheUsers) {
    rig->layers[0]->name = WStr(L"One");
    record->Collect(nullptr);
    ASSERT_EQ(Bits(), CAT_PARAM_LAYERS | CAT_PARAM_CATMODE);
    rig->layers[0]->name = WStr(L"Two");
    record->Collect(nullptr);
    EXPECT_EQ(std::wstring(record->Layer(0).name.data()), L"Two");
    // The renamed layer keeps its file index, and only the name is flagged as changed. The
    // untouched second layer has no flags.
    EXPECT_EQ(record->Layer(0).fileIndex, 0);
    EXPECT_EQ(record->Layer(0).changed, CAT_LAYER_NAME);
    EXPECT_EQ(record->Layer(1).changed, 0);
    rig->AddLayer(L"Three", L"Absolute");
    rig->Send(REFMSG_SUBANIM_STRUCTURE_CHANGED);
    // A structure-changed message makes the record take the layers at once, without waiting for a
    // collect.
    ASSERT_EQ(record->NumLayers(), 3) << "a structure change is taken at once";
    // An index of -1 marks a layer that is not in the file.
    EXPECT_EQ(record->Layer(2).fileIndex, -1) << "the user's layer";
    // The layer is removed from the layer root as well as from the fake rig's list, and the first
    // name is set back to "Base". The rig then matches the file again, so the collect clears the
    // layers bit.
    rig->control->layerRoot->RemoveSub(2);
    rig->layers.pop_back();
    rig->layers[0]->name = WStr(L"Base");
    record->Collect(nullptr);
    EXPECT_EQ(record->NumLayers(), 2);
    EXPECT_EQ(Bits() & CAT_PARAM_LAYERS, 0) << "the file's layers again: nothing to put back";
}

// The edit that first marked the record Modified is undone after a later rename was taken: the
// next capture marks the record again, so that the rename is put back.
TEST_F(CATRecordCaptureTest, UndoingTheEditThatMarkedTheRecordLeavesALaterChangeKept) {
    // The units edit is made inside a hold, so the undo below takes it back. The rename is
    // collected outside any hold, so the undo leaves it alone.
    theHold.Begin();
    rig->units = 2.5f;
    rig->Send(REFMSG_CHANGE);
    theHold.Accept(L"units");
    ASSERT_TRUE(Modified());
    rig->layers[0]->name = WStr(L"Mine");
    record->Collect(nullptr);
    ASSERT_NE(Bits() & CAT_PARAM_LAYERS, 0);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Bits() & CAT_PARAM_UNITS, 0) << "the units edit undone";
    record->Collect(nullptr);
    // After the undo the record is no longer marked, so the next collect must find the rename
    // again and mark it.
    EXPECT_TRUE(Modified()) << "the rename is still the user's";
    EXPECT_NE(Bits() & CAT_PARAM_LAYERS, 0);
}

TEST_F(CATRecordCaptureTest, SingleValuesFollowTheChangeRule) {
    const struct {
        const char* name;
        std::function<void(FakeRig&)> change;
        RefMessage message;
        bool fromMarker;
        USHORT bit;
    } cases[] = {
        {"units", [](FakeRig& r) { r.units = 1.0000001f; }, REFMSG_CHANGE, false, CAT_PARAM_UNITS},
        {"length axis", [](FakeRig& r) { r.axis = WStr(L"Z"); }, REFMSG_CHANGE, false,
         CAT_PARAM_LENGTHAXIS},
        {"colouring", [](FakeRig& r) { r.coloring = 2; }, REFMSG_NODE_WIRECOLOR_CHANGED, true,
         CAT_PARAM_COLORING},
        {"CAT mode", [](FakeRig& r) { r.catMode = 1; }, REFMSG_NODE_WIRECOLOR_CHANGED, true,
         CAT_PARAM_CATMODE},
        {"track display", [](FakeRig& r) { r.trackDisplay = 3; }, REFMSG_SUBANIM_STRUCTURE_CHANGED,
         true, CAT_PARAM_TRACKDISPLAY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool undoing : {false, true}) {
            SCOPED_TRACE(undoing ? "while undoing" : "normal");
            TearDown();
            SetUp();
            INode* marker = rig->ip->CreateObjectNode(host::NewDummyObject(), L"Marker");
            // With the marker node as reference 1, a message sent from the marker reaches the
            // record. This is how the colouring, CAT mode and track display cases deliver their
            // messages.
            record->ReplaceReference(1, marker);
            c.change(*rig);
            auto send = [&] {
                if (c.fromMarker)
                    marker->NotifyDependents(FOREVER, PART_ALL, c.message);
                else
                    rig->Send(c.message);
            };
            if (undoing)
                WhileUndoing(send);
            else
                send();
            // While undoing, the value is taken but neither marked as an override nor flagged
            // Modified.
            EXPECT_EQ(Bits(), undoing ? 0 : c.bit);
            EXPECT_EQ(Modified(), !undoing);
            // Captured either way: a second message finds no change.
            record->overriddenParams = 0;
            record->SetOverriddenState(0);
            send();
            EXPECT_EQ(Bits(), 0);
        }
    }
}

// Once a bit is set it is never cleared by a later capture, even when the value returns to the
// original. Here LengthAxis reads 1 for "Z" and 0 for "X".
TEST_F(CATRecordCaptureTest, ABitOnceSetStaysWhenTheValueReturns) {
    rig->axis = WStr(L"Z");
    rig->Send(REFMSG_CHANGE);
    ASSERT_EQ(Bits(), CAT_PARAM_LENGTHAXIS);
    EXPECT_EQ(record->LengthAxis, 1);
    rig->axis = WStr(L"X");
    rig->Send(REFMSG_CHANGE);
    EXPECT_EQ(Bits(), CAT_PARAM_LENGTHAXIS);
    EXPECT_EQ(record->LengthAxis, 0);
}

TEST_F(CATRecordCaptureTest, NothingIsMarkedWhileTheSystemWorks) {
    // In the load state the record ignores both kinds of message entirely: nothing is marked and
    // no value is even taken.
    SetOperationState(OpLoad);
    rig->units = 2.0f;
    rig->layers[0]->name = WStr(L"Other");
    rig->Send(REFMSG_CHANGE);
    rig->Send(REFMSG_SUBANIM_STRUCTURE_CHANGED);
    EXPECT_EQ(Bits(), 0);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(record->CATUnits, 1.0f) << "not even captured";
}

TEST_F(CATRecordCaptureTest, ARigWithoutTheLayerRootInterface) {
    rig->control->hasLayerRootInterface = false;
    rig->indexA = 3;
    // Without the layer root interface the layers are still read, but the selected index stays 0
    // even though the rig reports 3.
    record->CollectLayers(rig->control);
    EXPECT_EQ(record->NumLayers(), 2) << "the layers are still captured";
    EXPECT_EQ(record->layerIndexA, 0);
    rig->layers[0]->name = WStr(L"Renamed");
    // With the interface missing, CheckLayers reports no change, even after a rename.
    record->CheckLayers();
    EXPECT_EQ(Bits(), 0) << "never a change";
}

// The limb tells of its targets itself: creation through its limb function, deletion of the
// node through the scene.
TEST_F(CATRecordCaptureTest, IKTargetsAndUpNodesCreatedAndDeletedOnLimbs) {
    LimbState& left = *rig->limbs[0];
    // Calls the limb's function through its function-publishing interface. The ASSERTs inside the
    // lambda end only the lambda, not the test.
    auto call = [&](LimbState& limb, FunctionID fid) {
        auto* fpi = dynamic_cast<FPInterface*>(limb.part->GetInterface(cat::kLimbInterface));
        ASSERT_NE(fpi, nullptr);
        FPValue made;
        ASSERT_EQ(fpi->Invoke(fid, made), FPS_OK);
    };
    call(left, cat::kCreateIKTarget);
    EXPECT_TRUE(Modified());
    ASSERT_EQ(record->createdIKTargets.Count(), 1);
    EXPECT_EQ(std::wstring(record->createdIKTargets[0]->data()), L"HubArmL");
    EXPECT_EQ(record->Limb(0).hasIKTarget, 1);
    // A name already listed is not listed twice.
    record->Limb(0).hasIKTarget = 0;
    record->Collect(nullptr);
    EXPECT_EQ(record->createdIKTargets.Count(), 1);
    EXPECT_EQ(record->Limb(0).hasIKTarget, 1);

    // A second equal name is added so that deleting the target shows that every matching name is
    // removed, not just the first.
    WStr* again = new WStr(L"HubArmL");
    record->createdIKTargets.Append(1, &again);
    theHold.Begin();
    rig->ip->DeleteNode(left.ikTarget);
    theHold.Accept(L"delete");
    EXPECT_EQ(record->createdIKTargets.Count(), 0) << "every equal name goes";
    EXPECT_EQ(record->Limb(0).hasIKTarget, 0);
    ASSERT_TRUE(host::Undo());
    // Undo restores the list of two names, and the flag is read again from the rig rather than
    // taken from the list.
    EXPECT_EQ(record->createdIKTargets.Count(), 2) << "the list is undone";
    EXPECT_EQ(record->Limb(0).hasIKTarget, 1) << "the flag is read again from the rig";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->createdIKTargets.Count(), 0);
    EXPECT_EQ(record->Limb(0).hasIKTarget, 0);

    LimbState& right = *rig->limbs[1];
    call(right, cat::kCreateUpNode);
    ASSERT_EQ(record->createdUpNodes.Count(), 1);
    EXPECT_EQ(std::wstring(record->createdUpNodes[0]->data()), L"PelvisLegR");
}

// A change of a limb whose message never reached the record is found by the next collect.
TEST_F(CATRecordCaptureTest, ACollectReadsTheLimbsTargetsAgain) {
    LimbState& left = *rig->limbs[0];
    LimbState& right = *rig->limbs[1];
    // With reference messages off the record hears nothing, so only the collect can find the new
    // target and up node.
    DisableRefMsgs();
    rig->CreateIKTarget(left);
    right.upNode = rig->ip->CreateObjectNode(host::NewDummyObject(), L"Up");
    EnableRefMsgs();
    record->Collect(nullptr);
    EXPECT_TRUE(Modified());
    ASSERT_EQ(record->createdIKTargets.Count(), 1);
    ASSERT_EQ(record->createdUpNodes.Count(), 1);
    DisableRefMsgs();
    rig->ip->DeleteNode(left.ikTarget);
    rig->ip->DeleteNode(right.upNode);
    EnableRefMsgs();
    EXPECT_EQ(record->createdIKTargets.Count(), 1) << "no message came";
    record->Collect(nullptr);
    EXPECT_EQ(record->createdIKTargets.Count(), 0);
    EXPECT_EQ(record->createdUpNodes.Count(), 0);
    EXPECT_EQ(record->Limb(0).hasIKTarget, 0);
    EXPECT_EQ(record->Limb(1).hasUpNode, 0);
}

// Adding a layer to a rig that has a CATMotion layer raises the resync flag and updates the live
// count from 2 to 3.
TEST_F(CATRecordCaptureTest, ALayerCountChangeOnACATMotionRigAsksForAResyncFromThenOn) {
    EXPECT_EQ(record->catMotionCountChanged, 0);
    rig->AddLayer(L"Extra", L"Absolute");
    rig->Send(REFMSG_SUBANIM_STRUCTURE_CHANGED);
    EXPECT_EQ(record->catMotionCountChanged, 1);
    EXPECT_EQ(record->liveLayerCount, 3);
}

TEST_F(CATRecordCaptureTest, TheMarkerNodeAndTheCountsComeFromTheRigNodes) {
    // The test expects this geometry-class node to be counted as a bone, and the plain dummy not
    // to be.
    INode* bone =
        rig->ip->CreateObjectNode(static_cast<Object*>(rig->ip->CreateInstance(
                                      SCLASS_GEOMOBJECT, Class_ID(0x2e6a0c09, 0x43d5c9c0))),
                                  L"Bone");
    INode* plain = rig->ip->CreateObjectNode(host::NewDummyObject(), L"Plain");
    rig->rigNodes.Append(1, &plain);
    rig->rigNodes.Append(1, &bone);
    record->SetAnim(rig->control);
    // Both appended nodes are counted, but neither is taken as the marker node.
    EXPECT_EQ(record->rigNodeCount, 2);
    EXPECT_EQ(record->boneCount, 1);
    EXPECT_EQ(record->GetRigMarkerNode(), nullptr);
}

} // namespace
