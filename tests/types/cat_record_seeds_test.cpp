// A scene file holding a stand-in CAT rig beside its rig record (with a CATMotion layer and its
// branch paths, limbs, created names and overridden parameters) and a bone controller record
// with every chunk: a seed of the scene reader's fuzzer (tests/fuzz/corpus/records_cat_rig.tvh,
// written anew into the folder that TORVANES_WRITE_FUZZ_SEEDS names), and its load.

#include <filesystem>
#include <set>

#include "core/RefHolder.h"
#include "records/fuzz_seeds.h"
#include "records/records_fixture.h"
#include "sdk/catrig.h"
#include "sdk/inode.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "support/record_paths.h"
#include "types/RefAnimCAT.h"
#include "types/RefAnimCATCtrl.h"

namespace {

// The file name shared by the test that writes the seed and the test that loads the committed one.
constexpr const char* kSeedName = "records_cat_rig.tvh";

// What a loaded scene holds of the CAT records.
struct Found {
    bool rigRecord = false;
    bool branches = false;
    bool limbs = false;
    bool names = false;
    bool boneRecord = false;
};

// Walks every animatable in the scene: a rig record sets rigRecord, branches when any layer has
// not-welded paths, limbs and names from its counts; a bone record sets boneRecord when its matrix
// is marked overridden.
Found FindRecords() {
    struct Collect : AnimEnum {
        Found found;
        int proc(Animatable* a) override {
            if (auto* cat = dynamic_cast<RefAnimCAT*>(a)) {
                found.rigRecord = true;
                for (int i = 0; i < cat->NumLayers(); ++i)
                    if (!cat->Layer(i).notWeldedBranches.empty()) found.branches = true;
                found.limbs = cat->NumLimbs() > 0;
                found.names = cat->createdIKTargets.Count() > 0 && cat->createdUpNodes.Count() > 0;
            }
            if (auto* bone = dynamic_cast<RefAnimCATCtrl*>(a))
                found.boneRecord = bone->GetMatrixOverridden() != 0;
            return 1;
        }
    } collect;
    Animatable::EnumerateAllAnimatables(collect);
    return collect.found;
}

class CATRecordSeeds : public recordstest::RecordsFixture {
protected:
    void BuildSeed() {
        // Builds a small rig, reaches its CATMotion layer through SubAnim(2) then SubAnim(1), and
        // unwelds one leg path so the record has a not-welded branch to save.
        INode* parent = host::CreateCATParent(L"Rig");
        ASSERT_TRUE(host::BuildSmallCATRig(parent));
        Control* rig = host::GetCATRigControl(parent);
        Animatable* motion = rig->SubAnim(2)->SubAnim(1);
        auto* fpi = dynamic_cast<FPInterface*>(motion->GetInterface(CAT_MOTION_LAYER_INTERFACE));
        ASSERT_NE(fpi, nullptr);
        FPParams unweld{FPValue::String(L"Pelvis/LLeg/Swing"), FPValue::Bool(FALSE)};
        ASSERT_EQ(fpi->Invoke(CATMOTION_FN_SET_WELDED, &unweld), FPS_OK);

        // The rig record with a path, the modified state, three parameter bits and one name in
        // each created-name list, so every flag of Found can come back.
        auto* cat = new RefAnimCAT();
        cat->SetPath(testsupport::Names({L"TM"}));
        cat->SetPathByNumber(testsupport::Numbers({3}), FALSE);
        cat->SetAnim(rig);
        cat->SetOverriddenState(REFANIM_MODIFIED);
        cat->overriddenParams = CAT_PARAM_LAYERS | CAT_PARAM_UNITS | CAT_PARAM_AUXNODE;
        for (WStrTab* names : {&cat->createdIKTargets, &cat->createdUpNodes}) {
            WStr* name = new WStr(L"PelvisArmRArm");
            names->Append(1, &name);
        }

        // A bone of the built rig is looked up by its name; changing its setup transform to a move
        // of (1, 2, 3) gives the bone record something to collect.
        INode* bone = ip->GetINodeByName(L"RigLLeg1");
        ASSERT_NE(bone, nullptr);
        auto* ctrl = new RefAnimCATCtrl();
        ctrl->SetPath(testsupport::Names({L"TM"}));
        ctrl->SetPathByNumber(testsupport::Numbers({3}), FALSE);
        ctrl->SetAnim(bone->GetTMController());
        Matrix3 moved;
        moved.SetTrans(Point3(1.0f, 2.0f, 3.0f));
        FPParams set{FPValue::Copy(TYPE_MATRIX3_BV, moved)};
        auto* tm = dynamic_cast<FPInterface*>(
            bone->GetTMController()->GetInterface(CAT_CONTROLLER_TM_INTERFACE));
        ASSERT_NE(tm, nullptr);
        tm->Invoke(CATTM_FN_SET_SETUPTM, &set);
        ctrl->Collect(bone);

        // A two-reference holder placed on a node keeps both records in the scene, so saving
        // writes them.
        auto* holder = new RefHolder(2);
        holder->ReplaceReference(0, cat);
        holder->ReplaceReference(1, ctrl);
        ip->CreateObjectNode(holder, L"CATRecords");
    }

    static void ExpectEverything(const Found& found) {
        EXPECT_TRUE(found.rigRecord);
        EXPECT_TRUE(found.branches);
        EXPECT_TRUE(found.limbs);
        EXPECT_TRUE(found.names);
        EXPECT_TRUE(found.boneRecord);
    }
};

TEST_F(CATRecordSeeds, TheSeedBringsBackTheRigRecordsWithEveryChunk) {
    BuildSeed();
    // Saves the scene as the seed's bytes, clears the scene and loads the bytes again.
    const std::vector<std::uint8_t> bytes = recordstest::SaveSceneAsSeed(kSeedName);
    host::test::ResetSceneForTest();
    ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
        << host::LastSceneFileError().data();
    ExpectEverything(FindRecords());
}

TEST_F(CATRecordSeeds, TheCommittedSeedLoads) {
    // The committed corpus file must exist and load to the same findings, so a reader that can no
    // longer load it fails here.
    const std::filesystem::path committed = recordstest::SeedCorpusFolder() / kSeedName;
    ASSERT_TRUE(std::filesystem::exists(committed)) << committed;
    const std::vector<std::uint8_t> bytes = recordstest::ReadFileBytes(committed);
    ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
        << host::LastSceneFileError().data();
    ExpectEverything(FindRecords());
}

} // namespace
