// The CAT bone controller record: the published setup matrix it captures and compares, the
// change messages that mark it, its scene-file chunk, the clone, the write-back after a reload
// and the rig record it hands the override to.

#include <gtest/gtest.h>

#include <string>

#include "core/opstate.h"
#include "core/values.h"
#include "records/RefNode.h"
#include "records/records_fixture.h"
#include "refanim/RefAnim.h"
#include "refanim/factory.h"
#include "sdk/catbone.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/refmessages.h"
#include "types/RefAnimCAT.h"
#include "types/RefAnimCATCtrl.h"
#include "core/typequeries.h"

namespace {

using recordstest::Bytes;
using recordstest::ChunkList;
using recordstest::LoadBytes;
using recordstest::SaveBytes;

// An identity matrix moved to (x, 2, 3). Each x gives a distinct matrix to compare against.
Matrix3 Moved(float x) {
    Matrix3 m;
    m.SetTrans(Point3(x, 2.0f, 3.0f));
    return m;
}

// Reads the setup matrix through the bone's CAT transform interface. It returns a default Matrix3
// when the interface is missing, the call fails or no matrix comes back.
Matrix3 SetupOf(Animatable* bone) {
    FPValue v;
    auto* fpi = dynamic_cast<FPInterface*>(bone->GetInterface(CAT_CONTROLLER_TM_INTERFACE));
    if (!fpi || fpi->Invoke(CATTM_FN_GET_SETUPTM, v) != FPS_OK || !v.m) return Matrix3();
    return *v.m;
}

// Writes the setup matrix through the same interface and fails the test if the interface is
// missing or the call does not succeed.
void SetSetup(Animatable* bone, const Matrix3& m) {
    FPParams p{FPValue::Copy(TYPE_MATRIX3_BV, m)};
    auto* fpi = dynamic_cast<FPInterface*>(bone->GetInterface(CAT_CONTROLLER_TM_INTERFACE));
    ASSERT_NE(fpi, nullptr);
    ASSERT_EQ(fpi->Invoke(CATTM_FN_SET_SETUPTM, &p), FPS_OK);
}

// Returns the first record of type T among those found for the anim, or null when there is none.
template <class T> T* RecordOf(Animatable* anim) {
    Tab<RefAnim*> found;
    FindRefAnimsOf(anim, found);
    for (int i = 0; i < found.Count(); ++i)
        if (auto* r = dynamic_cast<T*>(found[i])) return r;
    return nullptr;
}

// A rig record that counts the overrides it is given.
class CountingCATRecord : public RefAnimCAT {
public:
    // Only counts the call and keeps the root. The base class's override is never run.
    void Override(Animatable* root) override {
        ++overrides;
        lastRoot = root;
    }
    int overrides = 0;
    Animatable* lastRoot = nullptr;
};

// Runs a record's change handler while the host undoes.
class NotifyOnUndo : public RestoreObj {
public:
    // Keeps the record, target and message it is given. On Restore it sends that message with
    // PART_ALL, so the record's handler runs during the host's undo. Redo does nothing.
    NotifyOnUndo(RefAnim* r, ReferenceTarget* target, RefMessage m) : r_(r), t_(target), m_(m) {}
    void Restore(int) override {
        PartID part = PART_ALL;
        r_->NotifyRefChanged(FOREVER, t_, part, m_, TRUE);
    }
    void Redo() override {}

private:
    RefAnim* r_;
    ReferenceTarget* t_;
    RefMessage m_;
};

// A referenced rig's parent node and one bone under it, with the bone's record under "Ref".
class CATControllerRecordTest : public recordstest::RecordsFixture {
protected:
    // The bone's controller is a CAT bone control with the rig parent and the name "Spine". Its
    // setup is set to Moved(1) before the bone is added to the helper, so the record captures that
    // matrix.
    void SetUp() override {
        RecordsFixture::SetUp();
        helper = NewHelper(L"Ref");
        rigParent = Dummy(L"Rig001");
        bone = Dummy(L"Rig001 Spine");
        rigParent->AttachChild(bone);
        bone->SetTMController(host::NewCATBoneControl(rigParent, WStr(L"Spine")));
        SetSetup(bone->GetTMController(), Moved(1.0f));
        helper->AddRefNode(bone);
        record = RecordOf<RefAnimCATCtrl>(bone->GetTMController());
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        RecordsFixture::TearDown();
    }
    // Reads the bone's current controller each time, so a replaced controller is seen.
    Control* Bone() { return bone->GetTMController(); }

    TorvanesHelper* helper = nullptr;
    INode* rigParent = nullptr;
    INode* bone = nullptr;
    RefAnimCATCtrl* record = nullptr;
};

TEST_F(CATControllerRecordTest, ABoneControllerUnderANodeGetsTheRecordWithItsMatrix) {
    EXPECT_TRUE(IsCATControl(Bone()));
    EXPECT_EQ(record->GetAnim(), Bone());
    EXPECT_TRUE(MatricesEqual(record->GetCATMatrix(), Moved(1.0f)));
    EXPECT_EQ(record->GetMatrixOverridden(), 0);
    EXPECT_TRUE(record->IsBaseKind(0));
    EXPECT_FALSE(record->HoldsModifiedAnim());
    EXPECT_FALSE(record->DependsOnAnim(Bone()));

    // The CAT node controller answers the control interface without the transform one.
    auto* nodeControl = static_cast<Animatable*>(
        ip->CreateInstance(SCLASS_CTRL_MATRIX3, Class_ID(0x71af1a7d, 0x71c05de1)));
    ASSERT_NE(nodeControl, nullptr);
    EXPECT_TRUE(IsCATControl(nodeControl));
    EXPECT_TRUE(MatricesEqual(GetCATControllerMatrix(nodeControl), Matrix3()));
    EXPECT_TRUE(MatricesEqual(GetCATControllerMatrix(nullptr), Matrix3()));
    static_cast<ReferenceTarget*>(nodeControl)->MaybeAutoDelete();
    EXPECT_FALSE(IsCATControl(rigParent));
}

TEST_F(CATControllerRecordTest, CollectMarksAChangedMatrixOnceAndThenOnlyStoresIt) {
    record->Collect(nullptr);
    EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED), 0) << "unchanged";
    EXPECT_EQ(record->GetMatrixOverridden(), 0);

    // Under OpUnload the change message does not mark, so only the following collect can.
    SetOperationState(OpUnload); // the collect marks, not the change message
    SetSetup(Bone(), Moved(2.0f));
    record->Collect(nullptr);
    EXPECT_NE(record->TestOverriddenFlag(REFANIM_MODIFIED), 0);
    EXPECT_EQ(record->GetMatrixOverridden(), 1);
    EXPECT_TRUE(MatricesEqual(record->GetCATMatrix(), Moved(2.0f)));

    // With the flag cleared, the next collect stores the new matrix without marking again. The
    // override switch stays 1 once set.
    record->SetOverriddenFlag(REFANIM_MODIFIED, FALSE, FALSE);
    SetSetup(Bone(), Moved(3.0f));
    record->Collect(nullptr);
    EXPECT_TRUE(MatricesEqual(record->GetCATMatrix(), Moved(3.0f))) << "stored";
    EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED), 0) << "not marked again";
    EXPECT_EQ(record->GetMatrixOverridden(), 1);
}

TEST_F(CATControllerRecordTest, ChangeMessagesOfTheControllerMarkTheRecord) {
    // Each row names the message, its sender, the operation state, whether it arrives during undo,
    // and whether it should mark.
    const struct {
        const char* name;
        RefMessage message;
        bool fromController;
        int state;
        bool undoing;
        bool marked;
    } cases[] = {
        {"change", REFMSG_CHANGE, true, OpIdle, false, true},
        {"structure", REFMSG_SUBANIM_STRUCTURE_CHANGED, true, OpIdle, false, true},
        {"other message", REFMSG_TARGET_DELETED, true, OpIdle, false, false},
        {"other target", REFMSG_CHANGE, false, OpIdle, false, false},
        {"during a load", REFMSG_CHANGE, true, OpLoad, false, false},
        {"while undoing", REFMSG_CHANGE, true, OpIdle, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is cleared before each case so earlier cases cannot satisfy its expectation.
        record->SetOverriddenFlag(REFANIM_MODIFIED, FALSE, FALSE);
        ReferenceTarget* target = c.fromController ? static_cast<ReferenceTarget*>(Bone())
                                                   : static_cast<ReferenceTarget*>(rigParent);
        SetOperationState(c.state);
        // The message reaches the record from inside the host's Undo through NotifyOnUndo.
        if (c.undoing) {
            theHold.Begin();
            theHold.Put(new NotifyOnUndo(record, target, c.message));
            theHold.Accept(L"Edit");
            ASSERT_TRUE(host::Undo());
        } else {
            PartID part = PART_ALL;
            // A direct call returns REF_STOP in every non-undo case, whether or not it marks.
            EXPECT_EQ(record->NotifyRefChanged(FOREVER, target, part, c.message, TRUE), REF_STOP);
        }
        SetOperationState(OpIdle);
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.marked);
        EXPECT_EQ(record->GetMatrixOverridden(), 0) << "a message never overrides the matrix";
    }
}

TEST_F(CATControllerRecordTest, TheChunkHoldsTheMatrixAndTheSwitch) {
    SetSetup(Bone(), Moved(4.0f));
    record->Collect(nullptr);
    const std::vector<std::uint8_t> bytes = SaveBytes(record);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].first, REFANIM_BASE_CHUNK);
    EXPECT_EQ(chunks[1].first, RefAnimCATCtrl::kMatrixChunk);
    // Only a matrix chunk of exactly 56 bytes loads. The 52- and 60-byte cases below are rejected.
    EXPECT_EQ(chunks[1].second, 56u);

    // A bare record created from the class id's first part, with no anim attached.
    auto* loaded = static_cast<RefAnimCATCtrl*>(CreateRefAnim(RefAnimCATCtrl::kClassID.PartA()));
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_TRUE(MatricesEqual(loaded->GetCATMatrix(), Moved(4.0f)));
    EXPECT_EQ(loaded->GetCATMatrix().GetFlags(), record->GetCATMatrix().GetFlags());
    EXPECT_EQ(loaded->GetMatrixOverridden(), 1);
    loaded->MaybeAutoDelete();

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        IOResult expected;
    } bad[] = {
        {"short matrix chunk",
         Bytes({{RefAnimCATCtrl::kMatrixChunk, std::vector<std::uint8_t>(52)}}), IO_ERROR},
        {"long matrix chunk",
         Bytes({{RefAnimCATCtrl::kMatrixChunk, std::vector<std::uint8_t>(60)}}), IO_ERROR},
        {"unknown chunk skipped", Bytes({{0x77, std::vector<std::uint8_t>(3)}}), IO_OK},
    };
    // The override switch stays 0 after every load below, including the failed ones.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        auto* r = static_cast<RefAnimCATCtrl*>(CreateRefAnim(RefAnimCATCtrl::kClassID.PartA()));
        EXPECT_EQ(LoadBytes(r, c.bytes), c.expected);
        EXPECT_EQ(r->GetMatrixOverridden(), 0);
        r->MaybeAutoDelete();
    }
}

TEST_F(CATControllerRecordTest, TheCloneCarriesTheLocalMatrix) {
    SetSetup(Bone(), Moved(5.0f));
    record->Collect(nullptr);
    RemapDir* remap = host::NewRemapDir();
    // The clone is made through a remap directory, which is deleted right after. The clone keeps
    // the matrix and the switch but no anim.
    auto* copy = static_cast<RefAnimCATCtrl*>(remap->CloneRef(record));
    remap->DeleteThis();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(MatricesEqual(copy->GetCATMatrix(), Moved(5.0f)));
    EXPECT_EQ(copy->GetMatrixOverridden(), 1);
    EXPECT_EQ(copy->GetAnim(), nullptr) << "the copy tracks nothing";
    copy->MaybeAutoDelete();
}

// After a reload: an overridden matrix is written into the new bone; otherwise the record takes
// the new bone's matrix.
TEST_F(CATControllerRecordTest, TheOverrideWritesAnOverriddenMatrixBack) {
    // For the overridden pass, the record takes the bone at Moved(6), then collects Moved(7),
    // setting the switch. The reloaded bone starts at Moved(8) and ends at Moved(7) if the switch
    // is set, or stays at Moved(8) if not; the record ends with the same matrix.
    for (const bool overridden : {true, false}) {
        SCOPED_TRACE(overridden ? "overridden" : "not overridden");
        auto* r = static_cast<RefAnimCATCtrl*>(CreateRefAnim(RefAnimCATCtrl::kClassID.PartA()));
        if (overridden) {
            SetSetup(Bone(), Moved(6.0f));
            r->SetAnim(Bone());
            SetSetup(Bone(), Moved(7.0f));
            r->Collect(nullptr);
        }
        INode* reloaded = Dummy(L"Reloaded");
        // The reloaded bone's controller is created with no rig parent.
        reloaded->SetTMController(host::NewCATBoneControl(nullptr, WStr(L"Spine")));
        SetSetup(reloaded->GetTMController(), Moved(8.0f));
        SetOperationState(OpLoad);
        r->Override(reloaded);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->GetAnim(), reloaded->GetTMController());
        const Matrix3 expected = overridden ? Moved(7.0f) : Moved(8.0f);
        EXPECT_TRUE(MatricesEqual(SetupOf(reloaded->GetTMController()), expected));
        EXPECT_TRUE(MatricesEqual(r->GetCATMatrix(), expected));
        r->MaybeAutoDelete();
    }

    // Not a node, or a node whose controller is no CAT control: nothing.
    auto* r = static_cast<RefAnimCATCtrl*>(CreateRefAnim(RefAnimCATCtrl::kClassID.PartA()));
    // Bone() passes a controller rather than a node, and the rig parent node's controller is not a
    // CAT control, so neither attaches an anim.
    r->Override(Bone());
    r->Override(rigParent);
    EXPECT_EQ(r->GetAnim(), nullptr);
    r->MaybeAutoDelete();
}

// The rig's parent node without a record of its own: the rig record of the same helper whose
// owner bears the parent's name gets the override; records of another helper, of another name,
// or any record once the parent has its own record, get none.
TEST_F(CATControllerRecordTest, TheRigRecordOfTheSameHelperAndNameIsOverridden) {
    // The owner nodes' own names differ from the rig parent's name. Only the owner names are set
    // to "Rig001" to match it.
    TorvanesHelper* other = NewHelper(L"Other");
    RefNode* otherOwner = other->AddRefNode(Dummy(L"OtherRig"));
    RefNode* wrongName = helper->AddRefNode(Dummy(L"WrongName"));
    RefNode* sameOwner = helper->AddRefNode(Dummy(L"SameRig"));
    ASSERT_NE(otherOwner, nullptr);
    ASSERT_NE(sameOwner, nullptr);
    otherOwner->SetName(L"Rig001");
    sameOwner->SetName(L"Rig001");
    ASSERT_EQ(std::wstring(sameOwner->GetName().data()), L"Rig001");

    // In list order: the other helper's record first, then the wrong name, then the match.
    auto* inOther = new CountingCATRecord();
    auto* ofWrongName = new CountingCATRecord();
    auto* matching = new CountingCATRecord();
    inOther->SetOwner(otherOwner);
    ofWrongName->SetOwner(wrongName);
    matching->SetOwner(sameOwner);

    // Only the record owned in the same helper under the parent's name is overridden, once, with
    // the rig parent as root.
    record->ReattachRigRecord();
    EXPECT_EQ(inOther->overrides, 0);
    EXPECT_EQ(ofWrongName->overrides, 0);
    EXPECT_EQ(matching->overrides, 1);
    EXPECT_EQ(matching->lastRoot, rigParent);

    // Once the rig parent has its own record in the helper, reattaching overrides nothing more.
    helper->AddRefNode(rigParent);
    record->ReattachRigRecord();
    EXPECT_EQ(matching->overrides, 1) << "the parent's own records handle the rig";

    // Owners are cleared before each record is deleted.
    for (CountingCATRecord* r : {inOther, ofWrongName, matching}) {
        r->SetOwner(nullptr);
        r->MaybeAutoDelete();
    }
}

} // namespace
