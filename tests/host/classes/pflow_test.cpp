// The Particle Flow class tests on action nodes: operators and tests are actions, tests also
// answer the test interface; other Particle Flow objects and other classes are neither.

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/pfobject.h"

namespace scenetest {
namespace {

class PFlowTest : public SceneTest {
protected:
    INode* NodeOf(SClass_ID sclass, Class_ID cls) {
        auto* obj = static_cast<Object*>(ip->CreateInstance(sclass, cls));
        return ip->CreateObjectNode(obj, L"n");
    }
};

TEST_F(PFlowTest, OperatorsAndTestsAreActionsOnlyTestsAreTests) {
    struct Case {
        SClass_ID sclass;
        Class_ID cls;
        bool action;
        bool test;
    };
    const Case cases[] = {
        {SCLASS_HELPER, PF_OPERATOR_CLASS_ID, true, false},
        {SCLASS_HELPER, PF_TEST_CLASS_ID, true, true},
        {SCLASS_HELPER, PF_ENGINE_CLASS_ID, false, false},
        {SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, false, false},
        {SCLASS_HELPER, DUMMY_CLASS_ID, false, false},
    };
    for (const Case& c : cases) {
        INode* node = NodeOf(c.sclass, c.cls);
        SCOPED_TRACE(node->GetObjectRef()->ClassID().PartA());
        EXPECT_EQ(IPFActionList::IsAction(node), c.action);
        EXPECT_EQ(IPFActionList::IsTest(node), c.test);
        Object* pf = GetPFObject(node->GetObjectRef());
        EXPECT_EQ(pf != nullptr, c.cls != DUMMY_CLASS_ID);
        if (pf) {
            EXPECT_EQ(pf->GetInterface(PFTEST_INTERFACE) != nullptr, c.test);
        }
    }
    EXPECT_FALSE(IPFActionList::IsAction(nullptr));
    EXPECT_FALSE(IPFActionList::IsTest(ip->CreateObjectNode(nullptr, L"empty")));
}

TEST_F(PFlowTest, AClonedTestIsStillATest) {
    INode* node = NodeOf(SCLASS_HELPER, PF_TEST_CLASS_ID);
    INodeTab list;
    list.Append(1, &node);
    INodeTab clones;
    Point3 offset(0, 0, 0);
    ASSERT_TRUE(ip->CloneNodes(list, offset, false, NODE_COPY, nullptr, &clones));
    EXPECT_NE(clones[0]->GetObjectRef(), node->GetObjectRef());
    EXPECT_TRUE(IPFActionList::IsTest(clones[0]));
}

} // namespace
} // namespace scenetest
