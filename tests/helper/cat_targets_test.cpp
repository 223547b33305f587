// A referenced CAT rig of the host's own with the user's local changes, through reload, unload,
// save and reopen and overwrite: IK targets created and deleted on limbs, the footprints that
// come with a created target, and moved rig nodes.

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "helper/TorvanesHelper.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/catrig.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/refmessages.h"
#include "types/RefAnimCAT.h"

namespace {

FPInterface* Iface(Animatable* a, Interface_ID id) {
    return a ? dynamic_cast<FPInterface*>(a->GetInterface(id)) : nullptr;
}

class CATTargetsTest : public reftest::ReferenceTest {
protected:
    // The referenced file: the small rig "Rig" and a second leg "RLeg" with footprints and no
    // IK target.
    void SetUp() override {
        ReferenceTest::SetUp();
        file = WriteFile(L"rig.max", [&] {
            INode* parent = host::CreateCATParent(L"Rig");
            ASSERT_TRUE(host::BuildSmallCATRig(parent));
            Control* rig = host::GetCATRigControl(parent);
            ASSERT_NE(
                host::AddCATLimb(static_cast<Control*>(rig->SubAnim(0)), L"RLeg", false, true),
                nullptr);
        });
        helper = AddHelper(file, L"Ref");
        ASSERT_EQ(LoadReference(helper), 1);
    }

    Control* Rig() { return host::GetCATRigControl(Find(rigName.c_str())); }
    FPInterface* LimbNamed(const wchar_t* name) {
        FPInterface* rig = Iface(Rig(), CAT_RIG_INTERFACE);
        FPValue limb;
        WStr text(name);
        FPParams p{FPValue::TStrRef(&text)};
        if (!rig || rig->Invoke(CATRIG_FN_GET_LIMB, limb, &p) != FPS_OK) return nullptr;
        return Iface(limb.r, CAT_LIMB_INTERFACE);
    }
    INode* Create(const wchar_t* limb, FunctionID fid) {
        FPInterface* fpi = LimbNamed(limb);
        EXPECT_NE(fpi, nullptr);
        FPValue made;
        if (fpi) fpi->Invoke(fid, made);
        return made.n;
    }
    RefAnimCAT* Record() {
        const Tab<RefAnim*> anims = GetRefNodeOf(Find(rigName.c_str()))->GetRefAnims();
        for (int i = 0; i < anims.Count(); ++i)
            if (auto* r = dynamic_cast<RefAnimCAT*>(anims[i])) return r;
        return nullptr;
    }
    int Footprints(const wchar_t* limb) {
        const std::wstring prefix = std::wstring(L"Rig") + limb + L"Footprint";
        int n = 0;
        for (int i = 1; i <= 3; ++i)
            n += CountNodes((prefix + std::to_wstring(i)).c_str());
        return n;
    }
    void SaveAndReopen() {
        const WStr shot = PathOf(L"shot.max");
        ASSERT_TRUE(ip->SaveToFile(shot.data()));
        AllHelpers().ZeroCount();
        ip->ResetScene(TRUE);
        ASSERT_TRUE(ip->LoadFromFile(shot.data()));
        helper = GetTorvanesHelperOf(Find(L"Ref"));
        ASSERT_NE(helper, nullptr);
    }

    // Creates an IK target and an up node on the arm, deletes both (with the host's messages
    // switched off around the deletion when messages is false), and checks that neither comes
    // back after a reload and after a save and reopen.
    void DeleteCreatedTargets(bool messages) {
        for (FunctionID create : {CATLIMB_FN_CREATE_IKTARGET, CATLIMB_FN_CREATE_UPNODE}) {
            INode* made = Create(L"RArm", create);
            ASSERT_NE(made, nullptr);
            if (!messages) DisableRefMsgs();
            theHold.Begin();
            ip->DeleteNode(made);
            theHold.Accept(L"delete");
            if (!messages) EnableRefMsgs();
        }
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(Find(L"RigRArmIKTarget"), nullptr);
        EXPECT_EQ(Find(L"RigRArmUpNode"), nullptr);
        ASSERT_NE(Record(), nullptr);
        EXPECT_EQ(Record()->createdIKTargets.Count(), 0);
        EXPECT_EQ(Record()->createdUpNodes.Count(), 0);
        SaveAndReopen();
        EXPECT_EQ(Find(L"RigRArmIKTarget"), nullptr);
        EXPECT_EQ(Find(L"RigRArmUpNode"), nullptr);
    }

    WStr file;
    TorvanesHelper* helper = nullptr;
    std::wstring rigName = L"Rig";
};

// The record follows a deleted target through the limb's message, and through its own collect
// when no message arrives.
TEST_F(CATTargetsTest, ACreatedTargetTheUserDeletedStaysDeleted) {
    DeleteCreatedTargets(true);
}

TEST_F(CATTargetsTest, ACreatedTargetDeletedWithoutAMessageStaysDeletedToo) {
    DeleteCreatedTargets(false);
}

TEST_F(CATTargetsTest, TheFootprintsOfACreatedTargetBelongToTheReference) {
    INode* target = Create(L"RLeg", CATLIMB_FN_CREATE_IKTARGET);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(Footprints(L"RLeg"), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(GetRefNodeOf(Find((L"RigRLegFootprint" + std::to_wstring(i)).c_str())), nullptr);
    ASSERT_EQ(helper->Unload(), 1);
    EXPECT_EQ(Footprints(L"RLeg"), 0) << "none is left behind";
    EXPECT_EQ(CountNodes(L"RigRLegIKTarget"), 0);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(CountNodes(L"RigRLegIKTarget"), 1);
    EXPECT_EQ(Footprints(L"RLeg"), 3);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(Footprints(L"RLeg"), 3);
    SaveAndReopen();
    EXPECT_EQ(CountNodes(L"RigRLegIKTarget"), 1);
    EXPECT_EQ(Footprints(L"RLeg"), 3);
}

TEST_F(CATTargetsTest, ACreatedTargetTakesItsFootprintsWithItWhenDeleted) {
    INode* target = Create(L"RLeg", CATLIMB_FN_CREATE_IKTARGET);
    ASSERT_NE(target, nullptr);
    theHold.Begin();
    ip->DeleteNode(target);
    theHold.Accept(L"delete");
    EXPECT_EQ(Footprints(L"RLeg"), 0);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(CountNodes(L"RigRLegIKTarget"), 1);
    EXPECT_EQ(Footprints(L"RLeg"), 3);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Footprints(L"RLeg"), 0);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(CountNodes(L"RigRLegIKTarget"), 0);
    EXPECT_EQ(Footprints(L"RLeg"), 0);
    EXPECT_EQ(Footprints(L"LLeg"), 3) << "the file's own stay";
}

TEST_F(CATTargetsTest, TheRigRecordWaitsForTheAfterOverridePassOncePerLoad) {
    auto count = [&] {
        int n = 0;
        const Tab<RefAnim*>& waiting = helper->GetRefAnims();
        for (int i = 0; i < waiting.Count(); ++i)
            n += waiting[i] == Record() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(), 1) << "the first load";
    // A bone's record that finds the rig's node without its record runs the rig record's
    // override in the same load; the record, which captured the rig when it was made, waits
    // once all the same.
    Record()->Override(Find(L"Rig"));
    EXPECT_EQ(count(), 1) << "an override in the load that made the record";
    // A renamed CATParent keeps its node record, and with it the unchanged rig's record.
    Find(L"Rig")->SetName(L"MyRig");
    rigName = L"MyRig";
    ASSERT_EQ(helper->Reload(), 1);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(count(), 1) << "a reload of an unchanged rig";
    Create(L"RArm", CATLIMB_FN_CREATE_IKTARGET);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(count(), 1) << "a reload of a changed rig";
    // Changed settings and layers.
    auto* rig = Iface(Rig(), CAT_RIG_INTERFACE);
    FPParams units{FPValue::Float(1.5f)};
    ASSERT_EQ(rig->Invoke(CATRIG_FN_SET_UNITS, &units), FPS_OK);
    auto* layer = Iface(Rig()->SubAnim(2)->SubAnim(0), CAT_CONTROL_INTERFACE);
    WStr renamed(L"Mine");
    FPParams name{FPValue::TStrRef(&renamed)};
    ASSERT_EQ(layer->Invoke(CATLAYER_FN_SET_NAME, &name), FPS_OK);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(count(), 1) << "a reload of a rig with changed settings and layers";
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(count(), 1) << "and another";
}

TEST_F(CATTargetsTest, AnOverwriteLeavesNoTargetOrFootprintTwice) {
    Create(L"RLeg", CATLIMB_FN_CREATE_IKTARGET);
    Create(L"RArm", CATLIMB_FN_CREATE_UPNODE);
    ASSERT_EQ(helper->Overwrite(), 1);
    EXPECT_EQ(Record()->createdIKTargets.Count(), 0) << "the file holds it now";
    EXPECT_EQ(Record()->createdUpNodes.Count(), 0);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(CountNodes(L"RigRLegIKTarget"), 1);
        EXPECT_EQ(Footprints(L"RLeg"), 3);
        EXPECT_EQ(CountNodes(L"RigRArmUpNode"), 1);
    }
}

TEST_F(CATTargetsTest, MovedRigNodesKeepTheirPlace) {
    const struct {
        const wchar_t* name;
        Point3 to;
    } moves[] = {{L"Rig", {0, 40, 0}},
                 {L"RigRArm1", {7, 8, 9}},
                 {L"RigPelvis", {0, 0, 12}},
                 {L"RigLLegIKTarget", {1, 2, 3}},
                 {L"RigMarker", {4, 5, 6}}};
    for (const auto& m : moves) {
        INode* node = Find(m.name);
        ASSERT_NE(node, nullptr);
        Matrix3 tm = node->GetNodeTM(0);
        tm.SetTrans(m.to);
        node->SetNodeTM(0, tm);
    }
    auto expectMoved = [&](const char* when) {
        for (const auto& m : moves) {
            SCOPED_TRACE(std::string(when) + " " +
                         std::string(m.name, m.name + std::wcslen(m.name)));
            INode* node = Find(m.name);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->GetNodeTM(0).GetTrans(), m.to);
        }
    };
    ASSERT_EQ(helper->Reload(), 1);
    expectMoved("after a reload");
    SaveAndReopen();
    expectMoved("after a reopen");
}

} // namespace
