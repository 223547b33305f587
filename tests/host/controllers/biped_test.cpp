// Biped rigs: the parts a new rig has, the master interface that the root and every limb
// answer (nothing outside the rig's numbers), modes, poses, and a rig that keeps together when
// cloned, saved and merged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/files/scenefiles.h"
#include "sdk/biped.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/refmessages.h"
#include "support/message_listener.h"

namespace {

using filetest::SceneFileTest;

// Returns null in three cases: a null node, a node with no transform controller, or a controller
// without the I_BIPMASTER interface.
IBipMaster* MasterOf(INode* node) {
    Control* control = node ? node->GetTMController() : nullptr;
    return control ? static_cast<IBipMaster*>(control->GetInterface(I_BIPMASTER)) : nullptr;
}

// A tolerance of 1e-3 on each axis. An offset of 0.0005 passes, while 0.002 fails.
bool Near(const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
           std::fabs(a.z - b.z) < 1e-3f;
}

using ChangeLog = testsupport::MessageListener;

// MakeRig places Bip001, height 100, at x 10. Its ASSERT returns only from MakeRig, not from the
// calling test.
class BipedTest : public SceneFileTest {
protected:
    INode* root = nullptr;
    IBipMaster* master = nullptr;
    void MakeRig() {
        root = host::CreateBiped(WStr(L"Bip001"), 100.0f, Point3(10.0f, 0.0f, 0.0f));
        master = MasterOf(root);
        ASSERT_NE(master, nullptr);
    }
};

// The rig has 20 part slots with up to 3 links each. Part 3 has 2 links, part 4 has 3, and part 29
// lies outside and has 0.
TEST_F(BipedTest, ANewRigAnswersItsPartsAndNothingOutsideItsNumbers) {
    MakeRig();
    EXPECT_EQ(root->GetTMController()->ClassID(), BIPMASTER_CLASS_ID);
    EXPECT_EQ(master->GetMaxNodes(), 20);
    EXPECT_EQ(master->GetMaxLinks(), 3);
    EXPECT_EQ(master->NumLinks(3), 2);
    EXPECT_EQ(master->NumLinks(4), 3);
    EXPECT_EQ(master->NumLinks(29), 0);
    INode* nub = ip->GetINodeByName(L"Bip001 HeadNub");
    ASSERT_NE(nub, nullptr);
    EXPECT_EQ(nub->GetTMController()->ClassID(), BIPLIMB_CLASS_ID);
    EXPECT_EQ(MasterOf(nub), master) << "a limb answers its rig's master";
    EXPECT_EQ(master->GetNode(3, 1), nub);
    EXPECT_EQ(nub->GetParentNode(), ip->GetINodeByName(L"Bip001 Head"));
    int part = -1;
    int link = -1;
    ASSERT_TRUE(master->GetIdLink(nub, part, link));
    EXPECT_EQ(part, 3);
    EXPECT_EQ(link, 1);

    // Scans indices from -1 to 100 past each limit. Only the 15 rig nodes, the root included, are
    // found, each once, and every other pair gives null.
    int found = 0;
    for (int i = -1; i < master->GetMaxNodes() + 100; ++i)
        for (int j = -1; j < master->GetMaxLinks() + 100; ++j)
            found += master->GetNode(i, j) ? 1 : 0;
    EXPECT_EQ(found, 15) << "every part and the root once, null everywhere else";
    EXPECT_EQ(master->GetNode(BIP_PART_ROOT, 0), root);
    EXPECT_EQ(master->GetNode(BIP_PART_ROOT, 1), nullptr);
    EXPECT_EQ(master->GetNode(BIP_PART_TAIL, 0), ip->GetINodeByName(L"Bip001 Tail"));
    EXPECT_EQ(master->GetNode(BIP_PART_PROP1, 0), ip->GetINodeByName(L"Bip001 Prop1"));
    // For the root, GetIdLink answers BIP_PART_ROOT, link 0. For a node outside the rig it returns
    // false, and that node has no master.
    ASSERT_TRUE(master->GetIdLink(root, part, link)) << "the root answers its own part";
    EXPECT_EQ(part, BIP_PART_ROOT);
    EXPECT_EQ(link, 0);
    INode* other = MakeNode(L"Sphere001");
    EXPECT_FALSE(master->GetIdLink(other, part, link));
    EXPECT_EQ(MasterOf(other), nullptr);
}

// BeginModes adds the given bits and EndModes removes only the given bits. FIGURE on, then MIXER
// added, then FIGURE ended leaves MIXER alone.
TEST_F(BipedTest, ModesSwitchOnAndOff) {
    MakeRig();
    EXPECT_EQ(master->GetActiveModes(), 0u);
    master->BeginModes(BMODE_FIGURE, 1);
    EXPECT_EQ(master->GetActiveModes(), BMODE_FIGURE);
    master->BeginModes(BMODE_MIXER, 0);
    master->EndModes(BMODE_FIGURE, 0);
    EXPECT_EQ(master->GetActiveModes(), BMODE_MIXER);
}

TEST_F(BipedTest, PosesOfTheRigsNodesOnly) {
    MakeRig();
    // Although the rig was created at z 0, its root reads (10, 0, 50) at time 0.
    EXPECT_TRUE(Near(master->GetBipedPos(0, root), Point3(10.0f, 0.0f, 50.0f)));
    master->SetBipedPos(Point3(1.0f, 2.0f, 3.0f), 0, root, FALSE);
    EXPECT_TRUE(Near(root->GetNodeTM(0).GetTrans(), Point3(1.0f, 2.0f, 3.0f)));
    INode* head = ip->GetINodeByName(L"Bip001 Head");
    const Quat turn(AngAxis(Point3(0.0f, 1.0f, 0.0f), 0.5f));
    master->SetBipedRot(turn, 0, root, FALSE);
    EXPECT_TRUE(master->GetBipedRot(0, root).Equals(turn, 1e-4f));
    // Rotating the root turns the head in world space. Passing TRUE reads the head's rotation
    // relative to its parent, which stays the identity.
    EXPECT_TRUE(master->GetBipedRot(0, head).Equals(turn, 1e-4f)) << "the parts follow";
    EXPECT_TRUE(master->GetBipedRot(0, head, TRUE).Equals(Quat(), 1e-4f));
    // The matrix given for the head is taken relative to its parent. The head's world transform
    // therefore becomes the given matrix times the parent's transform.
    master->SetBipedTM(0, TransMatrix(Point3(0.0f, 0.0f, 5.0f)), head, FALSE);
    EXPECT_TRUE(Near(head->GetNodeTM(0).GetTrans(),
                     (TransMatrix(Point3(0.0f, 0.0f, 5.0f)) * head->GetParentTM(0)).GetTrans()));

    // Pose calls on a node outside the rig leave its transform exactly as before, and its rotation
    // reads as the identity.
    INode* other = MakeNode(L"Sphere001");
    const Matrix3 before = other->GetNodeTM(0);
    master->SetBipedPos(Point3(9.0f, 9.0f, 9.0f), 0, other, FALSE);
    master->SetBipedRot(turn, 0, other, FALSE);
    EXPECT_EQ(other->GetNodeTM(0), before) << "another node is left alone";
    EXPECT_TRUE(master->GetBipedRot(0, other).Equals(Quat(), 0.0f));
}

TEST_F(BipedTest, ACopyOfTheRigIsARigOfItsOwn) {
    MakeRig();
    INodeTab nodes;
    nodes.Append(1, &root);
    INodeTab copies;
    Point3 offset(0.0f, 0.0f, 0.0f);
    // Cloning the root node returns all 15 rig nodes. The copies form a second rig with its own
    // master, and each copied part answers the new master.
    ASSERT_TRUE(ip->CloneNodes(nodes, offset, true, NODE_COPY, nullptr, &copies));
    ASSERT_EQ(copies.Count(), 15);
    IBipMaster* copy = MasterOf(copies[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, master);
    INode* part = copy->GetNode(3, 1);
    ASSERT_NE(part, nullptr);
    EXPECT_NE(part, master->GetNode(3, 1));
    EXPECT_EQ(MasterOf(part), copy);
}

// Figure mode and a moved left foot are saved once. Each pass resets the scene first, so the merge
// lands in an empty scene and the names stay unchanged.
TEST_F(BipedTest, ASavedRigComesBackWithItsModesWhenOpenedAndMerged) {
    MakeRig();
    master->BeginModes(BMODE_FIGURE, 0);
    Matrix3 footAt = TransMatrix(Point3(4.0f, 5.0f, 6.0f));
    ip->GetINodeByName(L"Bip001 L Foot")->SetNodeTM(0, footAt);
    const std::wstring file = PathOf(L"rig.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged" : "opened");
        ip->ResetScene(TRUE);
        ASSERT_TRUE(merge ? ip->MergeFromFile(file.c_str(), TRUE) : ip->LoadFromFile(file.c_str()));
        INode* loaded = ip->GetINodeByName(L"Bip001");
        IBipMaster* again = MasterOf(loaded);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetActiveModes(), BMODE_FIGURE);
        // Part 4, link 2 must be the node named Bip001 L Foot, standing where it was moved.
        INode* foot = again->GetNode(4, 2);
        ASSERT_NE(foot, nullptr);
        EXPECT_EQ(WStr(foot->GetName()), WStr(L"Bip001 L Foot"));
        EXPECT_TRUE(Near(foot->GetNodeTM(0).GetTrans(), Point3(4.0f, 5.0f, 6.0f)));
    }
}

// Each edit a user makes of a rig is one undo step: undo brings back the value before, redo
// the value after, and both tell the controller's dependents with the part the edit sends (the
// layer and the switches, silent when set, with PART_ALL from the master).
TEST_F(BipedTest, EditsOfTheRigAreUndoneAndRedoneWithTheirMessage) {
    MakeRig();
    INode* prop = ip->GetINodeByName(L"Bip001 Prop1");
    ASSERT_NE(prop, nullptr);
    struct Case {
        const char* what;
        INode* node; // the node whose controller sends the message
        std::function<void()> edit;
        std::function<std::wstring()> read;
        PartID part;
    };
    // Rounds each coordinate, so poses compare as text. For example, (1.2, 2.0, 2.6) becomes
    // "1,2,3".
    auto pos = [](INode* n) {
        const Point3 p = n->GetNodeTM(0).GetTrans();
        return std::to_wstring(std::lround(p.x)) + L"," + std::to_wstring(std::lround(p.y)) + L"," +
               std::to_wstring(std::lround(p.z));
    };
    // Pose edits send part 0. Settings, modes and keyed poses send PART_ALL.
    constexpr PartID kPosePart = 0;
    auto keys = [](INode* n) { return std::to_wstring(n->GetTMController()->NumKeys()); };
    const std::vector<Case> cases = {
        {"twist links", root, [&] { master->SetTwistLinks(TRUE); },
         [&] { return std::to_wstring(master->GetTwistLinks()); }, PART_ALL},
        {"show bones", root, [&] { master->SetShowBones(TRUE); },
         [&] { return std::to_wstring(master->GetShowBones()); }, PART_ALL},
        {"current layer", root, [&] { master->SetCurrentLayer(3); },
         [&] { return std::to_wstring(master->GetCurrentLayer()); }, PART_ALL},
        {"mixer mode", root, [&] { master->BeginModes(BMODE_MIXER, 0); },
         [&] { return std::to_wstring(master->GetActiveModes()); }, PART_ALL},
        {"root position", root,
         [&] { master->SetBipedPos(Point3(1.0f, 2.0f, 3.0f), 0, root, FALSE); },
         [&] { return pos(root); }, kPosePart},
        {"prop position", prop,
         [&] { master->SetBipedPos(Point3(7.0f, 8.0f, 9.0f), 0, prop, FALSE); },
         [&] { return pos(prop); }, kPosePart},
        {"prop key", prop, [&] { master->SetBipedPos(Point3(4.0f, 4.0f, 4.0f), 0, prop, TRUE); },
         [&] { return pos(prop) + L" keys " + keys(prop); }, PART_ALL},
    };
    // Each edit is wrapped in its own hold, so it becomes one undo step. The log is created after
    // the edit, so it records only what undo and redo send.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring before = c.read();
        theHold.Begin();
        c.edit();
        theHold.Accept(L"Edit");
        const std::wstring after = c.read();
        ASSERT_NE(after, before) << "the edit changes the rig";
        ChangeLog log(c.node->GetTMController());
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(c.read(), before);
        EXPECT_TRUE(log.Heard(REFMSG_CHANGE, c.part)) << "undo tells the dependents";
        // Cleared so that redo has to send its own message.
        log.Clear();
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(c.read(), after);
        EXPECT_TRUE(log.Heard(REFMSG_CHANGE, c.part)) << "redo tells the dependents";
    }
    // The next undo takes back the edit before, not one of the rig's.
    EXPECT_EQ(master->GetTwistLinks(), TRUE);
    // Every case ends redone. Undoing once per case walks the edits back in reverse, so twist
    // links, the first edit, is undone last.
    for (std::size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(host::Undo());
    EXPECT_EQ(master->GetTwistLinks(), FALSE);
    EXPECT_EQ(master->GetCurrentLayer(), 0);
    EXPECT_EQ(master->GetActiveModes(), 0u);
}

} // namespace
