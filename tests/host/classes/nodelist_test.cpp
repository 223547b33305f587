// The node-list plug-in classes: their lists read and written through the published functions.

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/nodelists.h"

using namespace scenetest;

namespace {

struct NodeListCase {
    Class_ID id;
    Interface_ID iface;
    FunctionID read;
    FunctionID write;
};

class NodeListTest : public SceneTest, public ::testing::WithParamInterface<NodeListCase> {
protected:
    FPInterface* Iface(ReferenceTarget* owner) {
        return static_cast<FPInterface*>(owner->GetInterface(GetParam().iface));
    }
    Tab<INode*> ReadList(FPInterface* fpi) {
        FPValue result;
        EXPECT_EQ(fpi->Invoke(GetParam().read, result), FPS_OK);
        EXPECT_EQ(result.type, 2065);
        return result.type == TYPE_INODE_TAB && result.n_tab ? *result.n_tab : Tab<INode*>();
    }
    void WriteList(FPInterface* fpi, std::initializer_list<INode*> nodes) {
        Tab<INode*> tab;
        for (INode* n : nodes)
            tab.Append(1, &n);
        FPParams p{FPValue::NodeTab(tab)};
        EXPECT_EQ(fpi->Invoke(GetParam().write, &p), FPS_OK);
    }
    ReferenceTarget* NewOwner() {
        auto* owner = static_cast<ReferenceTarget*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, GetParam().id)));
        ip->GetRootNode(); // the scene exists
        ip->AddEffect(owner);
        return owner;
    }
};

TEST_P(NodeListTest, WrittenNodesAreReadBackInOrder) {
    ReferenceTarget* owner = NewOwner();
    FPInterface* fpi = Iface(owner);
    ASSERT_NE(fpi, nullptr);
    EXPECT_EQ(fpi->GetID(), GetParam().iface);
    EXPECT_EQ(ReadList(fpi).Count(), 0);
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    WriteList(fpi, {b, a});
    Tab<INode*> read = ReadList(fpi);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read[0], b);
    EXPECT_EQ(read[1], a);
}

TEST_P(NodeListTest, ADeletedNodeLeavesTheListAndWritesUndo) {
    ReferenceTarget* owner = NewOwner();
    FPInterface* fpi = Iface(owner);
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    WriteList(fpi, {a, b});
    Undoable([&] { WriteList(fpi, {b}); });
    EXPECT_EQ(ReadList(fpi).Count(), 1);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ReadList(fpi).Count(), 2);
    ip->DeleteNode(a);
    Tab<INode*> read = ReadList(fpi);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read[0], b);
}

TEST_P(NodeListTest, AWriteWithoutANodeTableFails) {
    FPInterface* fpi = Iface(NewOwner());
    FPParams wrong{FPValue::Int(3)};
    EXPECT_EQ(fpi->Invoke(GetParam().write, &wrong), FPS_FAIL);
    EXPECT_EQ(fpi->Invoke(GetParam().write, nullptr), FPS_FAIL);
    EXPECT_EQ(fpi->Invoke(77), FPS_NO_SUCH_FUNCTION);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, NodeListTest,
    ::testing::Values(NodeListCase{NODELIST3_CLASS_ID, NODELIST3_INTERFACE, 0, 1},
                      NodeListCase{NODELIST3_CLASS_ID, NODELIST3_INTERFACE, 4, 5},
                      NodeListCase{NODELIST3_CLASS_ID, NODELIST3_INTERFACE, 8, 9},
                      NodeListCase{NODELIST_A_CLASS_ID, NODELIST_A_INTERFACE, 0, 1},
                      NodeListCase{NODELIST_B_CLASS_ID, NODELIST_B_INTERFACE, 0, 1}));

using NodeList3Test = SceneTest;

TEST_F(NodeList3Test, TheThreeListsAreSeparate) {
    auto* owner = static_cast<ReferenceTarget*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, NODELIST3_CLASS_ID)));
    ip->AddEffect(owner);
    auto* fpi = static_cast<FPInterface*>(owner->GetInterface(NODELIST3_INTERFACE));
    INode* nodes[3] = {MakeNode(L"a"), MakeNode(L"b"), MakeNode(L"c")};
    const FunctionID writes[3] = {1, 5, 9}, reads[3] = {0, 4, 8};
    for (int k = 0; k < 3; ++k) {
        Tab<INode*> tab;
        for (int j = 0; j <= k; ++j)
            tab.Append(1, &nodes[j]);
        FPParams p{FPValue::NodeTab(tab)};
        ASSERT_EQ(fpi->Invoke(writes[k], &p), FPS_OK);
    }
    for (int k = 0; k < 3; ++k) {
        FPValue result;
        ASSERT_EQ(fpi->Invoke(reads[k], result), FPS_OK);
        ASSERT_EQ(result.n_tab->Count(), k + 1) << "list " << k;
        EXPECT_EQ((*result.n_tab)[k], nodes[k]);
    }
    EXPECT_EQ(owner->NumRefs(), 6);
}

} // namespace
