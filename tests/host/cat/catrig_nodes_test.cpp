// The nodes of a CAT rig as the host keeps them: the rig's own list of its nodes, a limb that
// hears of its IK target's or up node's deletion, and where a moved rig node keeps its place (its
// controller's setup value in Setup mode; the CATParent's own transform controller).

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "host/files/scenefiles.h"
#include "sdk/catrig.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/refmessages.h"
#include "support/fpcall.h"
#include "support/message_listener.h"

namespace {

using testsupport::Call;

using filetest::SceneFileTest;
using testsupport::MessageListener;

Point3 SetupTrans(Animatable* controller) {
    const FPValue v = Call(controller, CAT_CONTROLLER_TM_INTERFACE, CATTM_FN_GET_SETUPTM);
    return v.type == TYPE_MATRIX3_BV && v.m ? v.m->GetTrans() : Point3(-1e9f, 0, 0);
}

void MoveTo(INode* node, const Point3& p) {
    Matrix3 tm = node->GetNodeTM(0);
    tm.SetTrans(p);
    node->SetNodeTM(0, tm);
}

class CATRigNodesTest : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        parent = host::CreateCATParent(L"Rig");
        ASSERT_NE(parent, nullptr);
        rig = host::GetCATRigControl(parent);
        ASSERT_TRUE(host::BuildSmallCATRig(parent));
    }
    Animatable* Limb(int i) {
        IParamBlock2* pb = rig->SubAnim(0)->GetParamBlock(0);
        return pb->GetReferenceTarget(CATHUB_PARAM_LIMBS, 0, i);
    }
    std::vector<std::wstring> NodeNames(Control* of) {
        std::vector<std::wstring> names;
        for (INode* n : host::GetCATRigNodes(of))
            names.push_back(n->GetName());
        return names;
    }
    bool IsRigNode(const wchar_t* name) {
        const std::vector<std::wstring> names = NodeNames(rig);
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void SetCATMode(int mode) {
        Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_CATMODE, {FPValue::Index(mode)});
    }

    INode* parent = nullptr;
    Control* rig = nullptr;
};

TEST_F(CATRigNodesTest, TheRigKeepsItsNodesWhateverElseTheSceneHolds) {
    const std::vector<std::wstring> small = {
        L"Rig",         L"RigPelvis", L"RigLLeg1",       L"RigRArm1",
        L"RigRArm1Seg", L"RigMarker", L"RigLLegIKTarget"};
    EXPECT_EQ(NodeNames(rig), small);
    // Nodes of another rig and plain nodes are no nodes of this one.
    INode* other = host::CreateCATParent(L"Other");
    ASSERT_TRUE(host::BuildSmallCATRig(other));
    MakeNode(L"Plain");
    EXPECT_EQ(NodeNames(rig), small);
    EXPECT_EQ(NodeNames(host::GetCATRigControl(other)).size(), small.size());

    const struct {
        const char* name;
        std::function<void()> change;
        const wchar_t* node;
        bool member;
    } cases[] = {
        {"a bone deleted", [&] { ip->DeleteNode(ip->GetINodeByName(L"RigRArm1")); }, L"RigRArm1",
         false},
        {"a bone added", [&] { host::AddCATBone(parent, L"RigTail1"); }, L"RigTail1", true},
        {"a new CAT node", [&] { Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_CREATE_EXTRA_NODE); },
         L"RigExtra", true},
        {"a bone given to the other rig",
         [&] {
             Call(ip->GetINodeByName(L"RigLLeg1")->GetTMController(), CAT_CONTROL_INTERFACE,
                  CATCONTROL_FN_SET_CATPARENT, {FPValue::Node(other)});
         },
         L"RigLLeg1", false},
        {"an up node created", [&] { Call(Limb(1), CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_UPNODE); },
         L"RigRArmUpNode", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool before = IsRigNode(c.node);
        theHold.Begin();
        c.change();
        theHold.Accept(L"change");
        EXPECT_EQ(IsRigNode(c.node), c.member);
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(IsRigNode(c.node), before) << "the undo gives the list back";
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(IsRigNode(c.node), c.member);
    }
}

TEST_F(CATRigNodesTest, ARigFromAFileKnowsItsNodes) {
    host::AddCATBone(parent, L"RigTail1");
    const std::vector<std::wstring> expected = NodeNames(rig);
    const std::wstring file = PathOf(L"rig.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(file.c_str()));
    parent = ip->GetINodeByName(L"Rig");
    rig = host::GetCATRigControl(parent);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(NodeNames(rig), expected);
}

TEST_F(CATRigNodesTest, ALimbHearsItsTargetsDeletionAndItsUndo) {
    Animatable* arm = Limb(1);
    INode* target = Call(arm, CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_IKTARGET).n;
    INode* up = Call(arm, CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_UPNODE).n;
    ASSERT_NE(target, nullptr);
    ASSERT_NE(up, nullptr);
    const struct {
        const char* name;
        INode* node;
        FunctionID get;
    } rows[] = {{"IK target", target, CATLIMB_FN_GET_IKTARGET},
                {"up node", up, CATLIMB_FN_GET_UPNODE}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        MessageListener onArm(static_cast<ReferenceTarget*>(arm));
        theHold.Begin();
        ip->DeleteNode(r.node);
        theHold.Accept(L"delete");
        EXPECT_EQ(Call(arm, CAT_LIMB_INTERFACE, r.get).n, nullptr);
        EXPECT_EQ(onArm.Count(REFMSG_CHANGE), 1) << "the limb tells of the change";
        onArm.Clear();
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Call(arm, CAT_LIMB_INTERFACE, r.get).n, r.node);
        EXPECT_GE(onArm.Count(REFMSG_CHANGE), 1) << "and of its undo";
    }
    // A node that is no target of the limb leaves it quiet.
    MessageListener onArm(static_cast<ReferenceTarget*>(arm));
    ip->DeleteNode(MakeNode(L"Plain"));
    EXPECT_FALSE(onArm.Heard(REFMSG_CHANGE));
}

// CAT keeps a rig node's pose in Setup mode as its controller's setup value (SetupTM); in
// Animation mode a move goes to the rig's layers (see below).
TEST_F(CATRigNodesTest, AMoveInSetupModeIsTheControllersSetupValue) {
    Control* arm = static_cast<Control*>(Limb(1));
    Call(arm, CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_IKTARGET);
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_CREATE_EXTRA_NODE);
    for (const wchar_t* name : {L"RigRArm1", L"RigPelvis", L"RigLLegIKTarget", L"RigRArmIKTarget",
                                L"RigMarker", L"RigExtra"}) {
        SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
        INode* node = ip->GetINodeByName(name);
        ASSERT_NE(node, nullptr);
        Control* control = node->GetTMController();
        EXPECT_EQ(Call(control, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n, parent);
        SetCATMode(0);
        MessageListener onControl(control);
        theHold.Begin();
        MoveTo(node, Point3(7, 8, 9));
        theHold.Accept(L"move");
        EXPECT_EQ(SetupTrans(control), Point3(7, 8, 9));
        EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(7, 8, 9));
        EXPECT_TRUE(onControl.Heard(REFMSG_CHANGE));
        ASSERT_TRUE(host::Undo());
        EXPECT_NE(SetupTrans(control), Point3(7, 8, 9)) << "the move is undone";
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(SetupTrans(control), Point3(7, 8, 9));
        // Setting the setup value moves the node.
        Matrix3 setup;
        setup.SetTrans(Point3(1, 2, 3));
        Call(control, CAT_CONTROLLER_TM_INTERFACE, CATTM_FN_SET_SETUPTM,
             {FPValue::Copy(TYPE_MATRIX3_BV, setup)});
        EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
        // In Animation mode the setup value stays.
        SetCATMode(1);
        MoveTo(node, Point3(4, 5, 6));
        EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(4, 5, 6));
        EXPECT_EQ(SetupTrans(control), Point3(1, 2, 3));
    }
}

// The controller of each rig layer on a rig node: the layer transform's (sub-animatable
// "Layers", an IK target's "RigLayers") layer i.
Control* RigLayerOf(INode* node, int i) {
    Control* control = node->GetTMController();
    for (int s = 0; s < control->NumSubs(); ++s) {
        const std::wstring name = control->SubAnimName(s).data();
        Animatable* layers = control->SubAnim(s);
        if (layers && (name == L"RigLayers" || (name == L"Layers" && s + 1 == control->NumSubs())))
            return i < layers->NumSubs() ? dynamic_cast<Control*>(layers->SubAnim(i)) : nullptr;
    }
    return nullptr;
}

int PositionKeys(INode* node, int layer) {
    Control* c = RigLayerOf(node, layer);
    Control* pos = c ? c->GetPositionController() : nullptr;
    return pos ? pos->NumKeys() : -1;
}

// In Animation mode CAT keys a move into the rig's selected layer: every rig node holds one
// controller per layer of the rig, and a move sets a key, at the time of the move, on the
// selected layer's. Inserting and removing a layer of the rig inserts and removes its
// controller on every node; all of it is undoable, and a scene file keeps it.
TEST_F(CATRigNodesTest, AMoveInAnimationModeIsAKeyOnTheSelectedLayer) {
    Control* arm = static_cast<Control*>(Limb(1));
    Call(arm, CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_IKTARGET);
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_CREATE_EXTRA_NODE);
    SetCATMode(1);
    const std::vector<const wchar_t*> names = {L"RigRArm1",        L"RigPelvis", L"RigLLegIKTarget",
                                               L"RigRArmIKTarget", L"RigMarker", L"RigExtra"};
    Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_SET_SELECTED, {FPValue::Index(0)});
    for (const wchar_t* name : names) {
        SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
        INode* node = ip->GetINodeByName(name);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(RigLayerOf(node, 1), nullptr) << "a controller per layer of the rig";
        EXPECT_EQ(RigLayerOf(node, 2), nullptr);
        const Point3 setup = SetupTrans(node->GetTMController());
        theHold.Begin();
        MoveTo(node, Point3(4, 5, 6));
        theHold.Accept(L"move");
        EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(4, 5, 6));
        EXPECT_EQ(SetupTrans(node->GetTMController()), setup) << "the setup value stays";
        EXPECT_EQ(PositionKeys(node, 0), 1) << "a key on the selected layer";
        EXPECT_EQ(PositionKeys(node, 1), 0);
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(PositionKeys(node, 0), 0) << "the key undone";
        EXPECT_NE(node->GetNodeTM(0).GetTrans(), Point3(4, 5, 6));
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(4, 5, 6));
    }
    INode* bone = ip->GetINodeByName(L"RigRArm1");
    Control* root = static_cast<Control*>(rig->SubAnim(2));
    theHold.Begin();
    Call(root, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_INSERT_LAYER,
         {FPValue::String(L"First"), FPValue::Index(0), FPValue::NameText(L"absolute")});
    theHold.Accept(L"insert");
    ASSERT_NE(RigLayerOf(bone, 2), nullptr) << "a controller for the new layer";
    EXPECT_EQ(PositionKeys(bone, 1), 1) << "the keyed layer's controller moved with its layer";
    EXPECT_EQ(bone->GetNodeTM(0).GetTrans(), Point3(4, 5, 6));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(RigLayerOf(bone, 2), nullptr);
    EXPECT_EQ(PositionKeys(bone, 0), 1);

    // A scene file keeps the keys; a rig node that holds no layers (as scenes of earlier
    // versions kept it) gets them when the file is read.
    bone->GetTMController()->ReplaceReference(1, nullptr);
    EXPECT_EQ(RigLayerOf(bone, 0), nullptr);
    const std::wstring file = PathOf(L"layers.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(file.c_str()));
    INode* pelvis = ip->GetINodeByName(L"RigPelvis");
    EXPECT_EQ(pelvis->GetNodeTM(0).GetTrans(), Point3(4, 5, 6));
    EXPECT_EQ(PositionKeys(pelvis, 0), 1);
    INode* loaded = ip->GetINodeByName(L"RigRArm1");
    ASSERT_NE(RigLayerOf(loaded, 1), nullptr);
    EXPECT_EQ(RigLayerOf(loaded, 2), nullptr);

    // Removing the keyed layer takes its key from every node.
    Control* loadedRoot =
        static_cast<Control*>(host::GetCATRigControl(ip->GetINodeByName(L"Rig"))->SubAnim(2));
    Call(loadedRoot, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_REMOVE_LAYER, {FPValue::Index(0)});
    EXPECT_EQ(PositionKeys(pelvis, 0), 0);
    EXPECT_NE(pelvis->GetNodeTM(0).GetTrans(), Point3(4, 5, 6));
}

// The CATParent's transform is no layered value: its rig controller keeps it in a transform
// controller of its own (sub-animatable 3), as any node keeps its place.
TEST_F(CATRigNodesTest, TheCATParentsPlaceIsItsRigControllersTransformController) {
    ASSERT_EQ(rig->NumSubs(), 4);
    EXPECT_EQ(std::wstring(rig->SubAnimName(3).data()), L"Transform");
    Animatable* transform = rig->SubAnim(3);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->SuperClassID(), SCLASS_CTRL_MATRIX3);
    theHold.Begin();
    MoveTo(parent, Point3(0, 40, 0));
    theHold.Accept(L"move");
    EXPECT_EQ(parent->GetNodeTM(0).GetTrans(), Point3(0, 40, 0));
    Matrix3 held;
    Interval valid = FOREVER;
    static_cast<Control*>(transform)->GetValue(0, &held, valid, CTRL_ABSOLUTE);
    EXPECT_EQ(held.GetTrans(), Point3(0, 40, 0));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(parent->GetNodeTM(0).GetTrans(), Point3(0, 0, 0));
    // A scene file keeps it.
    ASSERT_TRUE(host::Redo());
    const std::wstring file = PathOf(L"rig.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(file.c_str()));
    EXPECT_EQ(ip->GetINodeByName(L"Rig")->GetNodeTM(0).GetTrans(), Point3(0, 40, 0));
}

} // namespace
