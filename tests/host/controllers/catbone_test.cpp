// CAT bone controllers: both CAT interfaces, the setup matrix (a change message, undo), and a
// bone that keeps its rig parent, name and matrices when saved, opened and cloned.

#include <gtest/gtest.h>

#include "host/files/scenefiles.h"
#include "sdk/catbone.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/matrix3.h"
#include "sdk/refmessages.h"
#include "support/message_listener.h"

namespace {

using filetest::SceneFileTest;
using testsupport::MessageListener;

// The identity matrix with its translation set to (x, 2, 3).
Matrix3 Moved(float x) {
    Matrix3 m;
    m.SetTrans(Point3(x, 2.0f, 3.0f));
    return m;
}

// Null for a null animatable, or when the interface found is not an FPInterface.
FPInterface* Iface(Animatable* a, Interface_ID id) {
    return a ? dynamic_cast<FPInterface*>(a->GetInterface(id)) : nullptr;
}

// Null when the call does not return FPS_OK or the value is not a node.
INode* ParentOf(Animatable* bone) {
    FPValue v;
    if (Iface(bone, CAT_CONTROL_INTERFACE)->Invoke(CATCONTROL_FN_GET_CATPARENT, v) != FPS_OK ||
        v.type != TYPE_INODE)
        return nullptr;
    return v.n;
}

// Gives "?" when the result is not a string value.
WStr NameOf(Animatable* bone) {
    FPValue v;
    Iface(bone, CAT_CONTROL_INTERFACE)->Invoke(CATCONTROL_FN_GET_NAME, v);
    return v.type == TYPE_TSTR_BV && v.tstr ? *v.tstr : WStr(L"?");
}

// Gives the identity matrix when the result is not a matrix value.
Matrix3 SetupOf(Animatable* bone) {
    FPValue v;
    Iface(bone, CAT_CONTROLLER_TM_INTERFACE)->Invoke(CATTM_FN_GET_SETUPTM, v);
    return v.type == TYPE_MATRIX3_BV && v.m ? *v.m : Matrix3();
}

// Passes the matrix by value as the only parameter.
FPStatus SetSetup(Animatable* bone, const Matrix3& m) {
    FPParams p{FPValue::Copy(TYPE_MATRIX3_BV, m)};
    return Iface(bone, CAT_CONTROLLER_TM_INTERFACE)->Invoke(CATTM_FN_SET_SETUPTM, &p);
}

// Compares all four rows exactly, with no tolerance.
bool Same(const Matrix3& a, const Matrix3& b) {
    for (int r = 0; r < 4; ++r)
        if (!(a.GetRow(r) == b.GetRow(r))) return false;
    return true;
}

// The bone is a child of the parent node. Its controller is built from that parent and the name
// Spine.
class CATBoneTest : public SceneFileTest {
protected:
    INode* parent = nullptr;
    INode* bone = nullptr;
    void MakeBone() {
        parent = MakeNode(L"CATParent001");
        bone = MakeNode(L"CATBone001", parent);
        bone->SetTMController(host::NewCATBoneControl(parent, WStr(L"Spine")));
    }
};

TEST_F(CATBoneTest, TheBoneAnswersItsRigParentNameAndSetupMatrix) {
    MakeBone();
    Control* c = bone->GetTMController();
    ASSERT_EQ(c->ClassID(), CATBONE_CONTROL_CLASS_ID);
    ASSERT_NE(Iface(c, CAT_CONTROL_INTERFACE), nullptr);
    ASSERT_NE(Iface(c, CAT_CONTROLLER_TM_INTERFACE), nullptr);
    EXPECT_EQ(ParentOf(c), parent);
    EXPECT_EQ(std::wstring(NameOf(c).data()), L"Spine");
    EXPECT_TRUE(Same(SetupOf(c), Matrix3()));

    // Setting the matrix sends exactly one change message. An integer argument is refused with
    // FPS_FAIL and leaves the matrix as it was.
    MessageListener listener(c);
    ASSERT_EQ(SetSetup(c, Moved(5.0f)), FPS_OK);
    EXPECT_TRUE(Same(SetupOf(c), Moved(5.0f)));
    EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1) << "a change message (80)";

    FPParams wrong{FPValue::Int(3)};
    EXPECT_EQ(Iface(c, CAT_CONTROLLER_TM_INTERFACE)->Invoke(CATTM_FN_SET_SETUPTM, &wrong),
              FPS_FAIL);
    EXPECT_TRUE(Same(SetupOf(c), Moved(5.0f))) << "a bad argument changes nothing";

    // The parent node deleted: the bone answers no parent.
    ip->DeleteNode(parent, FALSE);
    EXPECT_EQ(ParentOf(c), nullptr);
}

// The set runs inside one hold. Undo restores the identity matrix and redo restores the moved
// matrix.
TEST_F(CATBoneTest, SettingTheSetupMatrixIsUndoable) {
    MakeBone();
    Control* c = bone->GetTMController();
    theHold.Begin();
    ASSERT_EQ(SetSetup(c, Moved(7.0f)), FPS_OK);
    theHold.Accept(L"Setup");
    ASSERT_TRUE(Same(SetupOf(c), Moved(7.0f)));
    ASSERT_TRUE(host::Undo());
    EXPECT_TRUE(Same(SetupOf(c), Matrix3()));
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(Same(SetupOf(c), Moved(7.0f)));
}

// In Setup mode (a bone without a rig counts as in it) a move of the bone is its setup matrix.
TEST_F(CATBoneTest, ASavedBoneComesBackWithItsParentNameAndPose) {
    MakeBone();
    ASSERT_EQ(SetSetup(bone->GetTMController(), Moved(9.0f)), FPS_OK);
    // Setting the setup matrix moves the node. Moving the node then rewrites the setup matrix, and
    // the saved scene restores both matrices, the parent and the name.
    EXPECT_TRUE(Same(bone->GetNodeTM(0), Moved(9.0f))) << "the setup matrix places the bone";
    Matrix3 at = Moved(4.0f);
    bone->SetNodeTM(0, at);
    EXPECT_TRUE(Same(SetupOf(bone->GetTMController()), Moved(4.0f))) << "the move is the setup";
    const std::wstring file = PathOf(L"bone.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(file.c_str()));
    INode* loaded = ip->GetINodeByName(L"CATBone001");
    ASSERT_NE(loaded, nullptr);
    Control* c = loaded->GetTMController();
    ASSERT_EQ(c->ClassID(), CATBONE_CONTROL_CLASS_ID);
    EXPECT_EQ(ParentOf(c), ip->GetINodeByName(L"CATParent001"));
    EXPECT_EQ(std::wstring(NameOf(c).data()), L"Spine");
    EXPECT_TRUE(Same(SetupOf(c), Moved(4.0f)));
    EXPECT_TRUE(Same(loaded->GetNodeTM(0), Moved(4.0f)));
}

// The clone is made through a remap directory, which is disposed of once the clone exists. The
// parent is not cloned, so the copy keeps the original parent.
TEST_F(CATBoneTest, ACloneKeepsTheMatrixNameAndParent) {
    MakeBone();
    Control* c = bone->GetTMController();
    ASSERT_EQ(SetSetup(c, Moved(6.0f)), FPS_OK);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<Control*>(remap->CloneRef(c));
    remap->DeleteThis();
    EXPECT_EQ(ParentOf(copy), parent);
    EXPECT_TRUE(Same(SetupOf(copy), Moved(6.0f)));
    EXPECT_EQ(std::wstring(NameOf(copy).data()), L"Spine");
    // Nothing references the copy, so this call releases it.
    copy->MaybeAutoDelete();
}

} // namespace
