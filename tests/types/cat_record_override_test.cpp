// The CAT rig record's override after a reload: the unchanged and the modified path, the layer
// rebuild with the branch file, the limb targets, the parameters and the once-per-load guard;
// the branch file's bytes; the footprint record after the override.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cat_rig_fixture.h"
#include "core/opstate.h"
#include "sdk/hold.h"
#include "sdk/hosttools.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/refmessages.h"
#include "types/CATBranchFile.h"
#include "types/RefAnimCAT.h"

namespace {

using cattest::FakeRig;
using cattest::LayerState;

// Appends one WStr per name in order; an empty list gives an empty path.
NamePath Names(std::initializer_list<const wchar_t*> names) {
    NamePath path;
    for (const wchar_t* n : names) {
        WStr name(n);
        path.Append(1, &name);
    }
    return path;
}

// Writes each character as its low byte then its high byte, with no byte-order mark or terminator:
// L"A" becomes 0x41, 0x00, and any bits above the lower 16 of a wide character are dropped.
std::vector<std::uint8_t> Utf16(const std::wstring& text) {
    std::vector<std::uint8_t> out;
    for (wchar_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xff));
        out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xff));
    }
    return out;
}

// Each path becomes nested Branch blocks with a Value "WeldedLeaves" 0 innermost; the blocks of
// all paths are joined in order, no path gives no bytes, and a path holding a name with a quote is
// left out whole.
TEST(CATBranchFile, TheBytesOfEachPath) {
    const std::wstring ab = L"Branch \"A\" { Branch \"B\" { Value \"WeldedLeaves\" 0 } } ";
    const struct {
        const char* name;
        std::vector<NamePath> paths;
        std::wstring text;
    } cases[] = {
        {"no path", {}, L""},
        {"A, B", {Names({L"A", L"B"})}, ab},
        {"two paths",
         {Names({L"A", L"B"}), Names({L"Tail"})},
         ab + L"Branch \"Tail\" { Value \"WeldedLeaves\" 0 } "},
        {"a name with a quote is left out", {Names({L"Bad\"Name"}), Names({L"A", L"B"})}, ab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CATBranchFileBytes(c.paths), Utf16(c.text));
    }
    // The text for A, B is 53 characters, so at two bytes each the file holds 106 bytes.
    EXPECT_EQ(ab.size(), 53u);
    EXPECT_EQ(CATBranchFileBytes({Names({L"A", L"B"})}).size(), 106u);
}

// A record that captured one rig ("the file before") overrides onto a fresh rig of the same
// name ("the file after the reload").
class CATRecordOverrideTest : public recordstest::RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // The "before" rig has a Base layer and one limb L; the record captures it through
        // SetAnim.
        before = std::make_unique<FakeRig>(ip, L"Rig001");
        before->AddLayer(L"Base", L"Absolute");
        before->AddLimb(before->rootHub, L"L", true);
        // Made directly rather than by a helper, so TearDown deletes it before the rigs go.
        record = new RefAnimCAT();
        record->SetAnim(before->control);
        // The reloaded rig has the same name, a different layer and two limbs both named L.
        after = std::make_unique<FakeRig>(ip, L"Rig001");
        after->AddLayer(L"FileLayer", L"Absolute");
        after->AddLimb(after->rootHub, L"L", true);
        after->AddLimb(after->rootHub, L"L", true);
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        record->DeleteThis();
        before.reset();
        after.reset();
        RecordsFixture::TearDown();
    }
    // The fake rig logs every write as text such as "InsertLayer=Local"; rfind at position 0 keeps
    // only the entries that start with the prefix.
    std::vector<std::wstring> AfterSets(const std::wstring& prefix) {
        std::vector<std::wstring> out;
        for (const std::wstring& s : after->sets)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
    // Runs the override inside OpLoad, as a reload would, and returns to idle.
    void Reload() {
        SetOperationState(OpLoad);
        record->Override(after->node);
        SetOperationState(OpIdle);
    }

    std::unique_ptr<FakeRig> before;
    std::unique_ptr<FakeRig> after;
    RefAnimCAT* record = nullptr;
};

TEST_F(CATRecordOverrideTest, AnUnchangedRecordTakesTheReloadedRigAsItIs) {
    after->units = 2.5f;
    // The record was never marked modified, so the override only takes the reloaded rig's state.
    Reload();
    EXPECT_TRUE(after->sets.empty()) << "nothing written into the rig";
    EXPECT_EQ(record->GetAnim(), after->control);
    ASSERT_EQ(record->NumLayers(), 1);
    EXPECT_EQ(std::wstring(record->Layer(0).name.data()), L"FileLayer");
    EXPECT_EQ(record->CATUnits, 2.5f);
    EXPECT_EQ(record->NumLimbs(), 2);
    EXPECT_EQ(record->overrideDone, 1);
}

// The user's layers go into the reloaded rig's: the file's layer (renamed by the file) stays
// with the file's name, the user's two layers are inserted after it with their settings, and the
// selected and solo layers name the same layers as before.
TEST_F(CATRecordOverrideTest, TheUsersLayersGoIntoTheReloadedOnesWithTheirSettingsAndBranches) {
    // A user layer with every layer setting changed, checked later on the rig's inserted layer.
    LayerState& local = before->AddLayer(L"Local", L"Relative Local");
    local.enabled = false;
    local.color = Color(0.25f, 0.5f, 1.0f);
    local.removeDisp = true;
    local.transformNodeOn = true;
    LayerState& walk = before->AddLayer(L"Walk", L"CATMotion");
    walk.subLayers->AddSub(L"Sub3", new cattest::Part());
    walk.stepMasks = true;
    // Parameter 24 of the CATMotion block is set to 2 and read back at the end, showing that
    // CATMotion settings reach the inserted layer.
    walk.motion->block->SetValue(24, 0, 2);
    before->indexA = 2;
    before->indexB = 1;
    // Retakes the layers: Base came from the file (fileIndex 0), Local is the user's (-1), and
    // Walk holds 3 sub-layers and 2 not-welded branch paths.
    record->CollectLayers(before->control);
    // Marked modified with the layer bit, which selects the layer rebuild on reload.
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    record->overriddenParams = CAT_PARAM_LAYERS;
    ASSERT_EQ(record->Layer(0).fileIndex, 0);
    ASSERT_EQ(record->Layer(1).fileIndex, -1);
    ASSERT_EQ(record->Layer(2).numSubLayers, 3);
    ASSERT_EQ(record->Layer(2).notWeldedBranches.size(), 2u);

    Reload();

    EXPECT_TRUE(AfterSets(L"RemoveLayer").empty()) << "the file's layer stays";
    EXPECT_TRUE(AfterSets(L"LayerName").empty()) << "the user did not rename it";
    EXPECT_EQ(AfterSets(L"InsertLayer"),
              std::vector<std::wstring>({L"InsertLayer=Local", L"InsertLayer=Walk"}));
    ASSERT_EQ(after->layers.size(), 3u);
    EXPECT_EQ(std::wstring(after->layers[0]->name.data()), L"FileLayer");
    EXPECT_EQ(std::wstring(after->layers[1]->method.data()), L"Relative Local");
    EXPECT_FALSE(after->layers[1]->enabled);
    EXPECT_EQ(after->layers[1]->color.b, 1.0f);
    EXPECT_TRUE(after->layers[1]->removeDisp);
    EXPECT_TRUE(after->layers[1]->transformNodeOn);
    LayerState& inserted = *after->layers[2];
    EXPECT_EQ(inserted.subLayers->NumSubs(), 3) << "sub-layers added up to the stored count";
    EXPECT_TRUE(inserted.stepMasks);
    EXPECT_EQ(inserted.motion->block->GetInt(24), 2);
    ASSERT_EQ(inserted.branchFiles.size(), 1u);
    // The inserted CATMotion layer read exactly the bytes made from Walk's stored branch paths.
    EXPECT_EQ(inserted.branchFiles[0], CATBranchFileBytes(record->Layer(2).notWeldedBranches));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(inserted.branchPaths[0])))
        << "the branch file is gone once read";
    EXPECT_TRUE(after->layers[0]->branchFiles.empty()) << "no file for a layer without paths";
    EXPECT_EQ(after->indexA, 2);
    EXPECT_EQ(after->indexB, 1);
    // Afterwards the record holds the reloaded rig's three layers: the file's at index 0 and the
    // two inserted ones at -1.
    ASSERT_EQ(record->NumLayers(), 3) << "taken again from the reloaded rig";
    EXPECT_EQ(record->Layer(0).fileIndex, 0);
    EXPECT_EQ(record->Layer(1).fileIndex, -1);
    EXPECT_EQ(record->Layer(2).fileIndex, -1);
}

// The file's layers found again in its next version by name and place: a layer the user
// removed stays away, a renamed one keeps the user's name, and the file's new layer comes in
// before the user's own, which goes last as it was.
TEST_F(CATRecordOverrideTest, TheFilesNewLayersComeInBesideTheUsersRemovalsAndRenames) {
    // Base, Motion and Spare are the file's layers once SetAnim captures them.
    before->AddLayer(L"Motion", L"Absolute");
    before->AddLayer(L"Spare", L"Absolute");
    record->SetAnim(before->control);
    // The user then renames Base, removes Spare from both the layer list and the layer root, and
    // adds LocalB.
    before->layers[0]->name = WStr(L"Renamed");
    before->layers.pop_back();
    before->control->layerRoot->RemoveSub(2);
    before->AddLayer(L"LocalB", L"Absolute");
    // Collect sees these changes and sets the layer bit.
    record->Collect(nullptr);
    ASSERT_NE(record->overriddenParams & CAT_PARAM_LAYERS, 0);

    after = std::make_unique<FakeRig>(ip, L"Rig001");
    for (const wchar_t* name : {L"Base", L"Motion", L"Spare", L"FileB"})
        after->AddLayer(name, L"Absolute");
    // A change the file made to Motion, a layer the user left alone.
    after->layers[1]->color = Color(0.0f, 1.0f, 0.0f);
    Reload();
    std::vector<std::wstring> names;
    for (const auto& layer : after->layers)
        names.push_back(layer->name.data());
    EXPECT_EQ(names, std::vector<std::wstring>({L"Renamed", L"Motion", L"FileB", L"LocalB"}));
    EXPECT_EQ(after->layers[1]->color.g, 1.0f) << "the file's change to a layer the user left";
    // Spare is removed at its index in the reloaded rig, 2; FileB stays because only layers the
    // user removed are taken out.
    EXPECT_EQ(AfterSets(L"RemoveLayer"), std::vector<std::wstring>({L"RemoveLayer=2"}));
}

TEST_F(CATRecordOverrideTest, ParametersWithTheirBitsAreWrittenBackTheOthersCaptured) {
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    // Only units, length axis and coloring are marked to be written back.
    record->overriddenParams = CAT_PARAM_UNITS | CAT_PARAM_LENGTHAXIS | CAT_PARAM_COLORING;
    // Compared with EXPECT_EQ below, so the value must reach the rig without rounding.
    record->CATUnits = 1.0000001f;
    // Shows up on the reloaded rig as the axis "Z".
    record->LengthAxis = 1;
    record->rigColoringMode = 2;
    record->CATMode = 1;
    after->catMode = 3;
    Reload();
    EXPECT_EQ(after->units, 1.0000001f);
    EXPECT_EQ(std::wstring(after->axis.data()), L"Z");
    EXPECT_EQ(after->coloring, 2);
    EXPECT_EQ(after->catMode, 3) << "no bit: the rig's value stays";
    EXPECT_EQ(record->CATMode, 3) << "and is captured";
    EXPECT_TRUE(AfterSets(L"AppendLayer").empty()) << "no layer bit: no rebuild";
}

// Both limbs of the reloaded rig carry the stored name, so each gets an IK target; the up-node
// name matches no limb.
TEST_F(CATRecordOverrideTest, CreatedIKTargetsComeBackOnEveryLimbOfTheirName) {
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    WStr* name = new WStr(L"HubArmL");
    record->createdIKTargets.Append(1, &name);
    name = new WStr(L"HubArmOther");
    record->createdUpNodes.Append(1, &name);
    Reload();
    ASSERT_EQ(after->limbs.size(), 2u);
    EXPECT_NE(after->limbs[0]->ikTarget, nullptr);
    EXPECT_NE(after->limbs[1]->ikTarget, nullptr);
    EXPECT_EQ(after->limbs[0]->upNode, nullptr) << "no limb of that name";
    EXPECT_EQ(record->Limb(0).hasIKTarget, 1);
    EXPECT_EQ(record->Limb(1).hasIKTarget, 1);
}

TEST_F(CATRecordOverrideTest, ASecondOverrideInTheSameLoadDoesNothing) {
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    record->overriddenParams = CAT_PARAM_LAYERS;
    Reload();
    // Counts every write of the first override; it must be nonzero for the comparison after the
    // second reload to mean anything.
    const std::size_t sets = after->sets.size();
    ASSERT_GT(sets, 0u);
    Reload();
    EXPECT_EQ(after->sets.size(), sets);
    // The unload's collect opens the next load's override.
    SetOperationState(OpUnload);
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    EXPECT_EQ(record->overrideDone, 0);
}

TEST_F(CATRecordOverrideTest, OnlyARigControllerUnderANodeIsOverridden) {
    // A bare controller and a node without a rig controller are both passed over: the anim stays
    // the before rig's and overrideDone stays 0.
    record->Override(after->control);
    EXPECT_EQ(record->GetAnim(), before->control);
    INode* plain = Dummy(L"Plain");
    record->Override(plain);
    EXPECT_EQ(record->GetAnim(), before->control);
    EXPECT_EQ(record->overrideDone, 0);
}

TEST_F(CATRecordOverrideTest, TheModifiedPathRetakesTheBoneCounts) {
    // The reloaded rig holds a single geometry node.
    INode* bone = ip->CreateObjectNode(static_cast<Object*>(ip->CreateInstance(
                                           SCLASS_GEOMOBJECT, Class_ID(0x2e6a0c09, 0x43d5c9c0))),
                                       L"NewBone");
    after->rigNodes.Append(1, &bone);
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    // The modified path retakes the counts from the reloaded rig, giving 1 and 1.
    Reload();
    EXPECT_EQ(record->rigNodeCount, 1);
    EXPECT_EQ(record->boneCount, 1);
    // An unrelated node is no bone change of this rig.
    ip->SetQuietMode(TRUE);
    Dummy(L"Unrelated");
    host::ProcessEvents();
    // A dummy processed at idle, followed by a direct guard call, leaves the bone count at 1.
    record->RefuseBoneChange();
    ip->SetQuietMode(FALSE);
    EXPECT_EQ(record->boneCount, 1);
}

TEST_F(CATRecordOverrideTest, TheOverrideClosesItsUndoStepAsCATRef) {
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    // The toggles on either side of the reload are recorded in the outer step.
    theHold.Begin();
    record->SetOverriddenFlag(REFANIM_TOGGLED, TRUE, TRUE);
    Reload();
    record->SetOverriddenFlag(REFANIM_TOGGLED, FALSE, TRUE);
    theHold.Accept(L"Reload");
    // The override closed a step of its own labelled CATRef before the outer step was accepted, so
    // there are two entries.
    ASSERT_EQ(host::test::UndoEntryCount(), 2);
    EXPECT_EQ(std::wstring(host::test::UndoLabel(1).data()), L"CATRef");
    EXPECT_EQ(std::wstring(host::test::UndoLabel(0).data()), L"Reload");
}

TEST_F(CATRecordOverrideTest, AfterTheOverrideTheFootprintsGetTheirUndoRecord) {
    cattest::LimbState& leg = after->AddLimb(after->rootHub, L"Leg", false);
    leg.footprints = true;
    leg.footprintNodes.push_back(Dummy(L"Print"));
    after->CreateIKTarget(leg);
    // The reloaded rig has a footprint leg with one print that did not exist when the record
    // captured the before rig.
    Reload();
    Matrix3 at;
    at.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    leg.footprintNodes[0]->SetNodeTM(0, at);
    theHold.Begin();
    // Puts the footprint restore record into the open step; the print is moved after it.
    record->AfterOverride();
    Matrix3 moved;
    moved.SetTrans(Point3(7.0f, 7.0f, 7.0f));
    leg.footprintNodes[0]->SetNodeTM(0, moved);
    theHold.Accept(L"Reload");
    // Accepting the step puts the print back to where it stood when the record was put.
    EXPECT_EQ(leg.footprintNodes[0]->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f));
}

} // namespace

namespace {

TEST_F(CATRecordOverrideTest, ACloneWritesTheStoredValuesNeverZerosAndRefusesNothing) {
    INode* bone = ip->CreateObjectNode(static_cast<Object*>(ip->CreateInstance(
                                           SCLASS_GEOMOBJECT, Class_ID(0x2e6a0c09, 0x43d5c9c0))),
                                       L"Bone");
    // The same bone is in both rigs, so their counts agree and the copy's guard has nothing to
    // refuse.
    before->rigNodes.Append(1, &bone);
    after->rigNodes.Append(1, &bone);
    before->units = 2.0f;
    before->axis = WStr(L"Z");
    before->coloring = 3;
    before->trackDisplay = 2;
    before->indexB = 1;
    // Recaptures the before rig with the changed values: units 2, axis Z, coloring 3, track
    // display 2, indexB 1.
    record->SetAnim(before->control);
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    record->overriddenParams = CAT_PARAM_LAYERS | CAT_PARAM_COLORING | CAT_PARAM_UNITS |
                               CAT_PARAM_TRACKDISPLAY | CAT_PARAM_LENGTHAXIS;
    WStr* name = new WStr(L"HubArmL");
    record->createdIKTargets.Append(1, &name);

    RemapDir* remap = host::NewRemapDir();
    // The clone carries the stored values and bits; the remap is deleted as soon as Clone returns.
    auto* copy = static_cast<RefAnimCAT*>(record->Clone(*remap));
    remap->DeleteThis();
    SetOperationState(OpLoad);
    // The after rig still holds its own values, so each expectation below can only pass if the
    // copy wrote its stored value.
    copy->Override(after->node);
    SetOperationState(OpIdle);
    EXPECT_EQ(after->units, 2.0f);
    EXPECT_EQ(std::wstring(after->axis.data()), L"Z");
    EXPECT_EQ(after->coloring, 3);
    EXPECT_EQ(after->trackDisplay, 2);
    EXPECT_EQ(after->indexB, 1);
    EXPECT_NE(after->limbs[0]->ikTarget, nullptr);

    ip->SetQuietMode(TRUE);
    host::test::ClearToolCallLog();
    // Calling the copy's guard with quiet mode on logs no tool call.
    copy->RefuseBoneChange();
    EXPECT_TRUE(host::test::ToolCallLog().empty());
    ip->SetQuietMode(FALSE);
    copy->DeleteThis();
}

} // namespace
