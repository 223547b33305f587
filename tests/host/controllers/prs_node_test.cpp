// The PRS controller under a node: the node's transform goes through it, at time 0 and in
// animate mode, and the node hears its changes.

#include <cmath>

#include "host/scene/scenetest.h"
#include "sdk/control.h"

using namespace scenetest;

namespace {

bool Near(const Matrix3& a, const Matrix3& b) {
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
            if (std::fabs(a.GetRow(r)[k] - b.GetRow(r)[k]) > 1e-4f) return false;
    return true;
}

class PRSNodeTest : public SceneTest {
protected:
    void TearDown() override {
        host::SetAnimating(false);
        SceneTest::TearDown();
    }
};

TEST_F(PRSNodeTest, NewNodesGetAPRSThatCarriesTheirTransform) {
    INode* node = MakeNode(L"n");
    Control* prs = node->GetTMController();
    ASSERT_NE(prs, nullptr);
    EXPECT_EQ(prs->ClassID(), PRS_CONTROL_CLASS_ID);
    Matrix3 tm = RotateYMatrix(0.4f) * TransMatrix(Point3(3, 4, 5));
    node->SetNodeTM(0, tm);
    EXPECT_TRUE(Near(node->GetNodeTM(0), tm));
    Point3 pos;
    Interval valid = FOREVER;
    prs->GetPositionController()->GetValue(0, &pos, valid);
    EXPECT_EQ(pos, Point3(3, 4, 5));
}

TEST_F(PRSNodeTest, AChildsTransformIsItsLocalTransformTimesTheParents) {
    INode* parent = MakeNode(L"p");
    INode* child = MakeNode(L"c", parent);
    Matrix3 parentTM = TransMatrix(Point3(10, 0, 0));
    parent->SetNodeTM(0, parentTM);
    Matrix3 world = RotateZMatrix(0.5f) * TransMatrix(Point3(12, 1, 0));
    child->SetNodeTM(0, world);
    EXPECT_TRUE(Near(child->GetNodeTM(0), world));
    Matrix3 local;
    Interval valid = FOREVER;
    child->GetTMController()->GetValue(0, &local, valid, CTRL_ABSOLUTE);
    EXPECT_TRUE(Near(local, RotateZMatrix(0.5f) * TransMatrix(Point3(2, 1, 0))));
}

TEST_F(PRSNodeTest, AnimateModeKeysTheNodeTransform) {
    INode* node = MakeNode(L"n");
    host::SetAnimating(true);
    Matrix3 at100 = TransMatrix(Point3(100, 0, 0));
    node->SetNodeTM(100, at100);
    host::SetAnimating(false);
    EXPECT_EQ(node->GetTMController()->NumKeys(), 2);
    EXPECT_TRUE(Near(node->GetNodeTM(50), TransMatrix(Point3(50, 0, 0))));
    EXPECT_TRUE(Near(node->GetNodeTM(0), Matrix3()));
}

TEST_F(PRSNodeTest, TheNodeRelaysASubControllerChange) {
    INode* node = MakeNode(L"n");
    Watcher w({node});
    Point3 p(1, 2, 3);
    node->GetTMController()->GetPositionController()->SetValue(0, &p);
    bool heard = false;
    for (const Heard& h : w.heard)
        heard = heard || (h.message == REFMSG_CHANGE && h.sender == node);
    EXPECT_TRUE(heard);
    EXPECT_EQ(node->GetNodeTM(0).GetTrans(), p);
}

} // namespace
