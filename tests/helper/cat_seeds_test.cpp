// A shot whose reference holds a CAT rig with the user's local changes, and its referenced file
// beside it: seeds of the scene reader's fuzzer (tests/fuzz/corpus/helper_cat_shot.tvh with
// helper_cat_asset.tvh, written anew into the folder that TORVANES_WRITE_FUZZ_SEEDS names).
// Opened from bytes with that folder as the scene folder, as the fuzzer opens them, the shot
// reloads its reference and the rig's changes are back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "reference_fixture.h"
#include "sdk/catrig.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "seed_fixture.h"
#include "support/fpcall.h"

namespace {

using testsupport::Call;

using reftest::CorpusFolder;
using reftest::ReadBytes;

constexpr const wchar_t* kAsset = L"helper_cat_asset.tvh";
constexpr const wchar_t* kShot = L"helper_cat_shot.tvh";

class CATSeeds : public reftest::SeedFolderTest {
protected:
    CATSeeds() : SeedFolderTest(L"cat_seeds") {}

    Control* Rig() { return host::GetCATRigControl(Find(L"Rig")); }
    Animatable* LimbNamed(const wchar_t* name) {
        WStr text(name);
        return Call(Rig(), CAT_RIG_INTERFACE, CATRIG_FN_GET_LIMB, {FPValue::TStrRef(&text)}).r;
    }

    // The asset: the small rig and a second leg with footprints; the shot: the asset referenced
    // by its name alone, a layer renamed, the units changed, an IK target created on the second
    // leg and an up node on the arm, and a bone moved.
    void WriteSeeds() {
        host::test::ResetSceneForTest();
        INode* parent = host::CreateCATParent(L"Rig");
        ASSERT_TRUE(host::BuildSmallCATRig(parent));
        ASSERT_NE(host::AddCATLimb(static_cast<Control*>(Rig()->SubAnim(0)), L"RLeg", false, true),
                  nullptr);
        ASSERT_TRUE(host::SaveSceneFile((folder / kAsset).wstring().c_str()))
            << host::LastSceneFileError().data();
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());

        host::SetDir(APP_SCENE_DIR, WStr(folder.wstring()));
        TorvanesHelper* helper = AddHelper(WStr(kAsset));
        ASSERT_EQ(LoadReference(helper), 1);
        WStr renamed(L"ShotLayer");
        Animatable* layer = Rig()->SubAnim(2)->SubAnim(0);
        Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_SET_NAME, {FPValue::TStrRef(&renamed)});
        Call(Rig(), CAT_RIG_INTERFACE, CATRIG_FN_SET_UNITS, {FPValue::Float(1.5f)});
        Call(LimbNamed(L"RLeg"), CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_IKTARGET);
        Call(LimbNamed(L"RArm"), CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_UPNODE);
        Matrix3 setup;
        setup.SetTrans(Point3(3, 4, 5));
        Call(Find(L"RigLLeg1")->GetTMController(), CAT_CONTROLLER_TM_INTERFACE,
             CATTM_FN_SET_SETUPTM, {FPValue::Copy(TYPE_MATRIX3_BV, setup)});
        ASSERT_TRUE(ip->SaveToFile((folder / kShot).wstring().c_str()))
            << host::LastSceneFileError().data();
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
    }
};

TEST_F(CATSeeds, OpeningTheShotReloadsTheRigWithTheUsersChanges) {
    WriteSeeds();
    std::vector<std::filesystem::path> folders{folder};
    if (!writing) folders.push_back(CorpusFolder());
    for (const std::filesystem::path& from : folders) {
        SCOPED_TRACE(from.string());
        ASSERT_TRUE(std::filesystem::exists(from / kAsset));
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
        host::SetDir(APP_SCENE_DIR, WStr(from.wstring()));
        const std::vector<std::uint8_t> bytes = ReadBytes(from / kShot);
        ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
            << host::LastSceneFileError().data();
        ASSERT_NE(Rig(), nullptr) << "the reference loaded";
        Animatable* layer = Rig()->SubAnim(2)->SubAnim(0);
        const FPValue name = Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_NAME);
        ASSERT_TRUE(name.tstr);
        EXPECT_EQ(std::wstring(name.tstr->data()), L"ShotLayer");
        EXPECT_EQ(Call(Rig(), CAT_RIG_INTERFACE, CATRIG_FN_GET_UNITS).f, 1.5f);
        EXPECT_EQ(CountNodes(L"RigRLegIKTarget"), 1);
        EXPECT_EQ(CountNodes(L"RigRLegFootprint1"), 1);
        EXPECT_EQ(CountNodes(L"RigRArmUpNode"), 1);
        const FPValue setup = Call(Find(L"RigLLeg1")->GetTMController(),
                                   CAT_CONTROLLER_TM_INTERFACE, CATTM_FN_GET_SETUPTM);
        ASSERT_TRUE(setup.m);
        EXPECT_EQ(setup.m->GetTrans(), Point3(3, 4, 5));
    }
}

} // namespace
