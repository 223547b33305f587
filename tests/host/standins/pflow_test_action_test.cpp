// The Particle Flow test action: a Particle Flow test that refuses animation copies and wires its
// output to an action-list helper's node, with one message to the test node's dependents per
// rewiring, the wire on the undo system and hidden from sub-animatable walks.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "sdk/scenehost.h"

namespace {

// Listens to one node and keeps every message other than a plain change, with its target.
class NodeMessages : public ReferenceMaker {
public:
    explicit NodeMessages(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~NodeMessages() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage m,
                               BOOL) override {
        if (m == REFMSG_PF_TEST_REWIRED) rewired.push_back(hTarget);
        return REF_STOP;
    }
    ReferenceTarget* target = nullptr;
    std::vector<ReferenceTarget*> rewired;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

class PFTestActionTest : public ::testing::Test {
protected:
    void SetUp() override { host::test::ResetSceneForTest(); }
    void TearDown() override {
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
    INode* NewNode(SClass_ID sc, Class_ID id, const wchar_t* name) {
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
        return ip->CreateObjectNode(obj, name);
    }
    INode* Event(const wchar_t* name) { return NewNode(SCLASS_HELPER, PF_ENGINE_CLASS_ID, name); }
    INode* Test(const wchar_t* name) {
        return NewNode(SCLASS_HELPER, PF_TEST_ACTION_CLASS_ID, name);
    }
    static IPFTest* TestOf(INode* node) {
        Object* pf = GetPFObject(node->GetObjectRef()->FindBaseObject());
        return pf ? dynamic_cast<IPFTest*>(pf->GetInterface(PFTEST_INTERFACE)) : nullptr;
    }
    Interface* ip = GetCOREInterface();
};

TEST_F(PFTestActionTest, IsAParticleFlowTestThatRefusesAnimationCopies) {
    INode* node = Test(L"test");
    Object* obj = node->GetObjectRef();
    EXPECT_EQ(obj->SuperClassID(), SCLASS_HELPER);
    EXPECT_EQ(GetPFObject(obj), obj);
    EXPECT_FALSE(obj->CanCopyAnim());
    EXPECT_TRUE(IPFActionList::IsAction(node));
    EXPECT_TRUE(IPFActionList::IsTest(node));
    ASSERT_NE(TestOf(node), nullptr);
    bool linked = true;
    EXPECT_EQ(TestOf(node)->GetNextActionList(node, &linked), nullptr);
    EXPECT_FALSE(linked);
    EXPECT_EQ(TestOf(node)->GetNextActionListObject(), nullptr);
}

TEST_F(PFTestActionTest, RewiresWithOneMessagePerChangeTargetedAtTheTestNode) {
    INode* node = Test(L"test");
    INode* first = Event(L"Event 1");
    INode* second = Event(L"Event 2");
    IPFTest* test = TestOf(node);
    NodeMessages log(node);

    EXPECT_TRUE(test->SetNextActionList(first, node));
    EXPECT_TRUE(test->SetNextActionList(first, node)) << "the same list again: no change";
    EXPECT_TRUE(test->SetNextActionList(second, node));
    bool linked = false;
    EXPECT_EQ(test->GetNextActionList(node, &linked), second);
    EXPECT_TRUE(linked);
    EXPECT_EQ(test->GetNextActionListObject(), second->GetObjectRef());
    EXPECT_TRUE(test->ClearNextActionList(node));
    EXPECT_TRUE(test->ClearNextActionList(node)) << "already unwired: no change";
    EXPECT_EQ(test->GetNextActionList(node), nullptr);
    EXPECT_EQ(log.rewired, (std::vector<ReferenceTarget*>{node, node, node}));
}

TEST_F(PFTestActionTest, RefusesWhatIsNoActionListOrNotItsNode) {
    INode* node = Test(L"test");
    INode* other = Test(L"other");
    INode* event = Event(L"Event 1");
    INode* source = NewNode(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source");
    INode* dummy = ip->CreateObjectNode(host::NewDummyObject(), L"dummy");
    IPFTest* test = TestOf(node);
    NodeMessages log(node);
    const std::pair<INode*, INode*> refused[] = {{nullptr, node}, {source, node}, {dummy, node},
                                                 {other, node},   {event, other}, {event, nullptr},
                                                 {event, event}};
    for (const auto& [list, testNode] : refused) {
        SCOPED_TRACE(testing::Message() << (list ? list->GetName() : L"null") << " for "
                                        << (testNode ? testNode->GetName() : L"null"));
        EXPECT_FALSE(test->SetNextActionList(list, testNode));
        EXPECT_EQ(test->GetNextActionList(node), nullptr);
    }
    EXPECT_TRUE(test->SetNextActionList(event, node));
    EXPECT_EQ(test->GetNextActionList(other), nullptr) << "another test's node";
    EXPECT_FALSE(test->ClearNextActionList(other));
    EXPECT_EQ(test->GetNextActionList(node), event);
    EXPECT_EQ(log.rewired.size(), 1u);
}

TEST_F(PFTestActionTest, TheWireIsHiddenFromWalksAndUndone) {
    INode* node = Test(L"test");
    INode* first = Event(L"Event 1");
    INode* second = Event(L"Event 2");
    IPFTest* test = TestOf(node);
    test->SetNextActionList(first, node);
    EXPECT_EQ(node->GetObjectRef()->NumSubs(), 0) << "no path runs through the wire";

    // Each undo and redo announces the wire once it is back.
    struct Seen : NodeMessages {
        Seen(INode* n, IPFTest* t) : NodeMessages(n), node(n), test(t) {}
        RefResult NotifyRefChanged(const Interval& i, RefTargetHandle h, PartID& p, RefMessage m,
                                   BOOL b) override {
            if (m == REFMSG_PF_TEST_REWIRED) wires.push_back(test->GetNextActionList(node));
            return NodeMessages::NotifyRefChanged(i, h, p, m, b);
        }
        INode* node;
        IPFTest* test;
        std::vector<INode*> wires;
    } log(node, test);
    theHold.Begin();
    test->SetNextActionList(second, node);
    theHold.Accept(L"rewire");
    theHold.Begin();
    test->ClearNextActionList(node);
    theHold.Accept(L"unwire");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(test->GetNextActionList(node), second);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(test->GetNextActionList(node), first);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(test->GetNextActionList(node), second);
    EXPECT_EQ(log.wires, (std::vector<INode*>{second, nullptr, second, first, second}));
    EXPECT_EQ(log.rewired, (std::vector<ReferenceTarget*>(5, node)));
}

TEST_F(PFTestActionTest, ADeletedListUnwiresTheTest) {
    INode* node = Test(L"test");
    INode* event = Event(L"Event 1");
    IPFTest* test = TestOf(node);
    test->SetNextActionList(event, node);
    ip->DeleteNode(event);
    EXPECT_EQ(test->GetNextActionList(node), nullptr);
    EXPECT_EQ(test->GetNextActionListObject(), nullptr);
}

TEST_F(PFTestActionTest, ACopyIsWiredToTheSameList) {
    INode* node = Test(L"test");
    INode* event = Event(L"Event 1");
    TestOf(node)->SetNextActionList(event, node);
    auto* copy = static_cast<Object*>(CloneRefHierarchy(node->GetObjectRef()));
    INode* copyNode = ip->CreateObjectNode(copy, L"copy");
    EXPECT_FALSE(copy->CanCopyAnim());
    EXPECT_EQ(TestOf(copyNode)->GetNextActionList(copyNode), event);
}

} // namespace
