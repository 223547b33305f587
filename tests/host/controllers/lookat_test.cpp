// The look-at transform controller: its class and table answers, its aim, reference 0 as the
// target node with the target's changes passing through it, its own settings with undo, and
// what comes back from a scene file and a copy.

#include <cmath>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/lookat.h"
#include "sdk/scenefile.h"
#include "sdk/trackedclasses.h"

using namespace scenetest;

namespace {

// Tests the look-at transform controller in a SceneTest scene: Aimer makes a target node and a
// camera node, copies the camera's current transform controller into a new look-at controller
// before installing it, and aims it at the target, and LookAtOf reaches the look-at interface
// through a node's transform controller. Tests then read the aimed axis rows of the node matrix,
// check that target moves and setting changes reach a Watcher on the controller, and undo and redo
// each change. Other tests cover refused axes and targets, a deleted target, a round trip through
// a scene file and cloning with and without the target. File makes a new private folder on each
// call, so each saved scene can be removed with its folder.
bool Near(const Point3& a, const Point3& b) {
    return (a - b).Length() < 1e-4f;
}

class LookAtTest : public SceneTest {
protected:
    Control* NewLookAt() {
        return static_cast<Control*>(static_cast<Animatable*>(
            host::CreateInstance(SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID)));
    }
    // A node at `from` whose look-at controller aims at a new node at `to`.
    INode* Aimer(const Point3& from, const Point3& to, INode** target = nullptr) {
        INode* aimed = MakeNode(L"Target");
        Matrix3 tm = TransMatrix(to);
        aimed->SetNodeTM(0, tm);
        INode* node = MakeNode(L"Camera");
        Matrix3 at = TransMatrix(from);
        node->SetNodeTM(0, at);
        Control* lookAt = NewLookAt();
        // Copy before SetTMController so the look-at controller starts from the camera's current
        // position, which the aim tests check as the translation.
        lookAt->Copy(node->GetTMController());
        node->SetTMController(lookAt);
        EXPECT_TRUE(GetLookAtInterface(lookAt)->SetTarget(aimed));
        if (target) *target = aimed;
        return node;
    }
    static ILookAtControl* LookAtOf(INode* node) {
        return GetLookAtInterface(node->GetTMController());
    }
    // In a private folder of its own (mode 0700).
    std::filesystem::path File(const char* name) {
        // mkdtemp replaces the XXXXXX in place, so it is given the string's writable buffer and
        // the path is built from the edited string.
        std::string folder = (std::filesystem::temp_directory_path() / "lookat_XXXXXX").string();
        EXPECT_NE(::mkdtemp(folder.data()), nullptr);
        return std::filesystem::path(folder) / name;
    }
};

TEST_F(LookAtTest, AClassOfTheTableWithTheTargetAsReferenceZero) {
    Control* lookAt = NewLookAt();
    ASSERT_NE(lookAt, nullptr);
    const TrackedClass* row = host::FindTrackedClass(SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->standIn) << "modelled, not a stand-in";
    EXPECT_EQ(lookAt->IsLeaf(), row->leaf);
    EXPECT_EQ(lookAt->CanCopyAnim(), row->canCopyAnim);
    EXPECT_FALSE(host::test::SetStandInSlotCount(lookAt, 1)) << "no stand-in slots";
    // Four references: the target first, then one per sub-animatable, so sub i is reference i + 1.
    EXPECT_EQ(lookAt->NumRefs(), 4);
    EXPECT_EQ(lookAt->GetReference(LOOKAT_TARGET_REF), nullptr);
    ASSERT_EQ(lookAt->NumSubs(), 3);
    const wchar_t* names[] = {L"Position", L"Roll Angle", L"Scale"};
    const SClass_ID supers[] = {SCLASS_CTRL_POSITION, SCLASS_CTRL_FLOAT, SCLASS_CTRL_SCALE};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lookAt->SubAnimName(i), WStr(names[i]));
        ASSERT_NE(lookAt->SubAnim(i), nullptr);
        EXPECT_EQ(lookAt->SubAnim(i)->SuperClassID(), supers[i]);
        EXPECT_EQ(lookAt->SubNumToRefNum(i), i + 1);
    }
    INode* target = MakeNode(L"T");
    ASSERT_TRUE(GetLookAtInterface(lookAt)->SetTarget(target));
    EXPECT_EQ(lookAt->GetReference(LOOKAT_TARGET_REF), target);
    lookAt->MaybeAutoDelete();
}

TEST_F(LookAtTest, TheChosenAxisPointsAtTheTarget) {
    struct Case {
        int axis;
        BOOL flip;
        float sign; // of the axis row along the direction to the target
    } cases[] = {{2, FALSE, -1.0f}, {2, TRUE, 1.0f}, {0, FALSE, -1.0f}, {1, TRUE, 1.0f}};
    for (const Case& c : cases) {
        INode* node = Aimer(Point3(1, 2, 3), Point3(11, 2, 3));
        ASSERT_TRUE(LookAtOf(node)->SetAxis(c.axis));
        LookAtOf(node)->SetFlip(c.flip);
        const Matrix3 tm = node->GetNodeTM(0);
        EXPECT_TRUE(Near(tm.GetTrans(), Point3(1, 2, 3)));
        EXPECT_TRUE(Near(tm.GetRow(c.axis), Point3(c.sign, 0, 0)))
            << "axis " << c.axis << " flip " << c.flip;
        // The scene is reset after each case, so every case makes its own pair of nodes with the
        // same names.
        host::test::ResetSceneForTest();
    }
}

TEST_F(LookAtTest, TheTargetsMovesPassThroughTheControllerToItsNode) {
    INode* target = nullptr;
    INode* node = Aimer(Point3(0, 0, 0), Point3(0, 10, 0), &target);
    Watcher w({node->GetTMController()});
    Matrix3 moved = TransMatrix(Point3(10, 0, 0));
    // The target moves from (0,10,0) to (10,0,0); the change reaches the watcher through the
    // controller, and the default axis, z, now points away along -x.
    target->SetNodeTM(0, moved);
    EXPECT_TRUE(w.HeardMessage(REFMSG_CHANGE));
    EXPECT_TRUE(Near(node->GetNodeTM(0).GetRow(2), Point3(-1, 0, 0))) << "follows the target";
}

TEST_F(LookAtTest, SettingsAndTargetChangeWithAMessageAndUndo) {
    INode* first = nullptr;
    INode* node = Aimer(Point3(0, 0, 0), Point3(0, 10, 0), &first);
    INode* second = MakeNode(L"Second");
    ILookAtControl* lookAt = LookAtOf(node);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> changed;
    } cases[] = {
        {"axis", [&] { lookAt->SetAxis(0); }, [&] { return lookAt->GetAxis() == 0; }},
        {"flip", [&] { lookAt->SetFlip(TRUE); }, [&] { return lookAt->GetFlip() != 0; }},
        {"target", [&] { lookAt->SetTarget(second); },
         [&] { return lookAt->GetTarget() == second; }},
    };
    // Each case runs its change through Undoable, then undoes, redoes and undoes again, so the
    // next case starts from the first target and axis 2.
    for (const Case& c : cases) {
        Watcher w({node->GetTMController()});
        Undoable(c.change);
        EXPECT_TRUE(c.changed()) << c.what;
        EXPECT_TRUE(w.HeardMessage(REFMSG_CHANGE)) << c.what;
        w.heard.clear();
        ASSERT_TRUE(host::Undo());
        EXPECT_FALSE(c.changed()) << c.what << " undone";
        EXPECT_TRUE(w.HeardMessage(REFMSG_CHANGE)) << c.what << " undone";
        ASSERT_TRUE(host::Redo());
        EXPECT_TRUE(c.changed()) << c.what << " redone";
        ASSERT_TRUE(host::Undo());
    }
    EXPECT_EQ(lookAt->GetTarget(), first);
    EXPECT_EQ(lookAt->GetAxis(), 2);
}

TEST_F(LookAtTest, BadSettingsAndTargetsAreRefused) {
    INode* target = nullptr;
    INode* node = Aimer(Point3(0, 0, 0), Point3(0, 10, 0), &target);
    ILookAtControl* lookAt = LookAtOf(node);
    // Axes outside 0 to 2 are refused and the axis stays 2.
    for (int axis : {-1, 3, 100}) {
        EXPECT_FALSE(lookAt->SetAxis(axis)) << axis;
        EXPECT_EQ(lookAt->GetAxis(), 2);
    }
    INode* child = MakeNode(L"Child", node);
    // The controller's own node and that node's child are both refused as targets, and the first
    // target is kept.
    EXPECT_FALSE(lookAt->SetTarget(node)) << "its own node";
    EXPECT_FALSE(lookAt->SetTarget(child)) << "a child of its node";
    EXPECT_EQ(lookAt->GetTarget(), target);
}

TEST_F(LookAtTest, ADeletedTargetLeavesNoTarget) {
    INode* target = nullptr;
    INode* node = Aimer(Point3(0, 0, 0), Point3(0, 10, 0), &target);
    // Deleting the target node clears the target, and the camera stays at its own position.
    ip->DeleteNode(target);
    EXPECT_EQ(LookAtOf(node)->GetTarget(), nullptr);
    EXPECT_TRUE(Near(node->GetNodeTM(0).GetTrans(), Point3(0, 0, 0)));
}

TEST_F(LookAtTest, TargetAndSettingsComeBackFromTheSceneFile) {
    INode* node = Aimer(Point3(5, 0, 0), Point3(5, 10, 0));
    // Camera at (5,0,0) and target at (5,10,0) give direction +y; axis 1 with flip points row 1 at
    // the target, (0,1,0), which the loaded scene must reproduce.
    LookAtOf(node)->SetAxis(1);
    LookAtOf(node)->SetFlip(TRUE);
    const std::filesystem::path file = File("aim.max");
    ASSERT_TRUE(host::SaveSceneFile(file.wstring().c_str()));
    ASSERT_TRUE(host::LoadSceneFile(file.wstring().c_str()));
    // The loaded scene is searched by node name, since the nodes are new objects after loading.
    INode* loaded = ip->GetINodeByName(L"Camera");
    ASSERT_NE(loaded, nullptr);
    ILookAtControl* lookAt = LookAtOf(loaded);
    ASSERT_NE(lookAt, nullptr);
    EXPECT_EQ(lookAt->GetTarget(), ip->GetINodeByName(L"Target"));
    EXPECT_EQ(lookAt->GetAxis(), 1);
    EXPECT_TRUE(lookAt->GetFlip());
    EXPECT_TRUE(Near(loaded->GetNodeTM(0).GetRow(1), Point3(0, 1, 0)));
    std::filesystem::remove_all(file.parent_path());
}

TEST_F(LookAtTest, ACopyAimsAtTheCopiedTargetOrTheSameOne) {
    INode* target = nullptr;
    INode* node = Aimer(Point3(0, 0, 0), Point3(0, 10, 0), &target);
    LookAtOf(node)->SetAxis(0);
    Point3 offset(0, 0, 0);
    struct Case {
        const char* what;
        bool withTarget;
    } cases[] = {{"alone", false}, {"with its target", true}};
    for (const Case& c : cases) {
        INodeTab nodes;
        nodes.Append(1, &node);
        if (c.withTarget) nodes.Append(1, &target);
        INodeTab clones;
        // A clone made alone keeps aiming at the original target; cloned together with its target,
        // it aims at the cloned target, clones[1].
        ASSERT_TRUE(ip->CloneNodes(nodes, offset, false, NODE_COPY, nullptr, &clones));
        ILookAtControl* copy = LookAtOf(clones[0]);
        ASSERT_NE(copy, nullptr) << c.what;
        EXPECT_NE(static_cast<void*>(copy), static_cast<void*>(LookAtOf(node))) << c.what;
        EXPECT_EQ(copy->GetAxis(), 0) << c.what;
        EXPECT_EQ(copy->GetTarget(), c.withTarget ? clones[1] : target) << c.what;
    }
}

} // namespace
