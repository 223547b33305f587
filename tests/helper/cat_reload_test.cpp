// A referenced CAT rig of the host's own reloaded: the rig record hands the unwelded branches of
// its CATMotion layer to the rebuilt layer through a branch file that the rig reads and that is
// gone afterwards, and the rig's new bones in the file are no local change.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "reference_fixture.h"
#include "sdk/catrig.h"
#include "sdk/hosttools.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/sceneevents.h"

namespace {

FPInterface* MotionLayerOf(INode* catParent) {
    Control* rig = host::GetCATRigControl(catParent);
    Animatable* layer = rig ? rig->SubAnim(2)->SubAnim(1) : nullptr;
    return layer ? dynamic_cast<FPInterface*>(layer->GetInterface(CAT_MOTION_LAYER_INTERFACE))
                 : nullptr;
}

void Unweld(INode* catParent, const wchar_t* path) {
    FPInterface* motion = MotionLayerOf(catParent);
    ASSERT_NE(motion, nullptr);
    FPParams p{FPValue::String(path), FPValue::Bool(FALSE)};
    ASSERT_EQ(motion->Invoke(CATMOTION_FN_SET_WELDED, &p), FPS_OK);
}

using CATReloadTest = reftest::ReferenceTest;

TEST_F(CATReloadTest, TheRigReadsTheStoredBranchesFromAFileThatIsGoneAfterwards) {
    const WStr file = WriteFile(
        L"rig.max", [&] { ASSERT_TRUE(host::BuildSmallCATRig(host::CreateCATParent(L"Rig"))); });
    TorvanesHelper* helper = AddHelper(file, L"Ref");
    ASSERT_EQ(LoadReference(helper), 1);
    Unweld(Find(L"Rig"), L"Pelvis/LLeg/Swing");
    Unweld(Find(L"Rig"), L"Pelvis/RArm/Lift/Bend");
    host::test::ClearCATBranchLoads();
    ASSERT_EQ(helper->Reload(), 1);

    const auto& loads = host::test::CATBranchLoads();
    ASSERT_EQ(loads.size(), 1u);
    const std::vector<std::vector<std::wstring>> expected = {
        {L"Pelvis", L"LLeg", L"Swing"},
        {L"Pelvis", L"RArm", L"Lift", L"Bend"},
    };
    EXPECT_EQ(loads[0].paths, expected);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(loads[0].file)));
    EXPECT_NE(loads[0].file.find(L"Layer01"), std::wstring::npos) << "named after its text";
}

TEST_F(CATReloadTest, ANewBoneInTheFileIsNoLocalChangeAfterTheReload) {
    const WStr file = WriteFile(
        L"rig.max", [&] { ASSERT_TRUE(host::BuildSmallCATRig(host::CreateCATParent(L"Rig"))); });
    const WStr grown = WriteFile(L"grown.max", [&] {
        INode* rig = host::CreateCATParent(L"Rig");
        ASSERT_TRUE(host::BuildSmallCATRig(rig));
        ASSERT_NE(host::AddCATBone(rig, L"RigTail1"), nullptr);
    });
    TorvanesHelper* helper = AddHelper(file, L"Ref");
    ASSERT_EQ(LoadReference(helper), 1);
    // A local layer change makes the record Modified.
    Unweld(Find(L"Rig"), L"Pelvis/LLeg/Swing");
    ReplaceFile(L"rig.max", grown);
    ASSERT_EQ(helper->Reload(), 1);
    ASSERT_NE(Find(L"RigTail1"), nullptr);
    ip->SetQuietMode(TRUE);
    host::ProcessEvents();
    host::test::ClearToolCallLog();
    Dummy(L"Unrelated");
    host::ProcessEvents();
    ip->SetQuietMode(FALSE);
    EXPECT_TRUE(host::test::ToolCallLog().empty());
}

} // namespace
