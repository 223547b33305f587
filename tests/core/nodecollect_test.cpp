// Node collections and the names built from them, on small real scenes.

#include "core/nodecollect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/classids.h"
#include "core/names.h"
#include "sdk/assetuser.h"
#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "support/torvanes_loaded.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class BendForTest : public OSModifier {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57b0d1, 0); }
};

class NodeCollectTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTorvanes();
        host::test::ResetSceneForTest();
    }
    void TearDown() override { host::test::ResetSceneForTest(); }

    INode* Dummy(const wchar_t* name, INode* parent = nullptr) {
        return Link(ip->CreateObjectNode(host::NewDummyObject(), name), parent);
    }
    INode* Helper(const wchar_t* name, INode* parent = nullptr) {
        auto* obj =
            static_cast<Object*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID));
        EXPECT_NE(obj, nullptr);
        return Link(ip->CreateObjectNode(obj, name), parent);
    }
    static INode* Link(INode* node, INode* parent) {
        if (parent) parent->AttachChild(node, FALSE);
        return node;
    }
    static std::vector<std::wstring> Names(const INodeTab& nodes) {
        std::vector<std::wstring> out;
        for (int i = 0; i < nodes.Count(); ++i)
            out.push_back(nodes[i]->GetName());
        return out;
    }

    INode* Find(const wchar_t* name) { return ip->GetINodeByName(name); }

    Interface* ip = GetCOREInterface();
};

TEST_F(NodeCollectTest, DescendantsInDepthFirstPreOrder) {
    INode* a = Dummy(L"A");
    INode* a1 = Dummy(L"A1", a);
    Dummy(L"A1a", a1);
    Dummy(L"A2", a);
    Dummy(L"B");
    EXPECT_THAT(Names(CollectDescendants(ip->GetRootNode())),
                ElementsAre(L"A", L"A1", L"A1a", L"A2", L"B"));
    EXPECT_THAT(Names(CollectDescendants(a)), ElementsAre(L"A1", L"A1a", L"A2"));
    EXPECT_THAT(Names(CollectDescendants(a1)), ElementsAre(L"A1a"));
    EXPECT_EQ(CollectDescendants(nullptr).Count(), 0);
}

TEST_F(NodeCollectTest, HelperNodesAreThoseWhoseOwnObjectIsAHelper) {
    Dummy(L"plain");
    INode* group = Dummy(L"group");
    Helper(L"first", group);
    INode* wrapped = Helper(L"wrapped");
    IDerivedObject* stack = CreateDerivedObject(wrapped->GetObjectRef());
    stack->AddModifier(new BendForTest());
    wrapped->SetObjectRef(stack);
    Helper(L"second");
    EXPECT_THAT(Names(GetTorvaneNodes()), ElementsAre(L"first", L"second"));
}

TEST_F(NodeCollectTest, PruneDropsNodesNoLongerInTheScene) {
    INode* a = Dummy(L"A");
    INode* b = Dummy(L"B", a);
    INode* c = Dummy(L"C");
    INodeTab list;
    for (INode* n : {a, b, c, a})
        list.Append(1, &n);
    ip->DeleteNode(b);
    PruneNodeTab(&list);
    EXPECT_THAT(Names(list), ElementsAre(L"A", L"C", L"A"));
    ip->DeleteNode(a);
    ip->DeleteNode(c);
    PruneNodeTab(&list);
    EXPECT_THAT(Names(list), IsEmpty());
}

// The listed nodes of the scene in the order of the scene walk, each once, whatever order the
// list has; a node below another root is left out. New nodes below old ones, old nodes between
// new ones and parents met from the end of long child lists all take their walk order.
TEST_F(NodeCollectTest, ListedNodesInTheOrderOfTheSceneWalk) {
    for (int i = 0; i < 40; ++i)
        Dummy((L"old" + std::to_wstring(i)).c_str());
    INode* oldParent = Dummy(L"OldParent");
    Dummy(L"OldChild", oldParent);
    INode* a = Dummy(L"A");
    INode* a1 = Dummy(L"A1", a);
    INode* between = Dummy(L"Between", a1);
    INode* a1a = Dummy(L"A1a", between);
    INode* underOld = Dummy(L"UnderOld", oldParent);
    INode* b = Dummy(L"B");
    INode* b1 = Dummy(L"B1", b);
    INode* gone = Dummy(L"Gone");
    ip->GetRootNode()->AttachChild(Find(L"old3"), FALSE); // an old node moved behind the others
    INode* root = ip->GetRootNode();
    ASSERT_TRUE(root->AddNewXRefFile(
        MaxSDK::AssetManagement::AssetUser(L"C:/entry.max", MaxSDK::AssetManagement::kXRefAsset),
        FALSE, TRUE));
    INode* elsewhere = Dummy(L"Elsewhere");
    root->GetXRefTree(root->GetXRefFileCount() - 1)->AttachChild(elsewhere, FALSE);
    ip->DeleteNode(gone);

    INodeTab listed;
    for (INode* n : {b1, a1a, elsewhere, underOld, b, a, a1a, a1, Find(L"old3")})
        listed.Append(1, &n);
    const std::unordered_set<INode*> wanted(listed.Addr(0), listed.Addr(0) + listed.Count());
    std::vector<std::wstring> walked;
    const INodeTab all = CollectDescendants(root);
    for (int i = 0; i < all.Count(); ++i)
        if (wanted.contains(all[i])) walked.push_back(all[i]->GetName());
    EXPECT_EQ(Names(OrderAsInScene(listed)), walked);
    EXPECT_THAT(Names(OrderAsInScene(listed)),
                ElementsAre(L"UnderOld", L"A", L"A1", L"A1a", L"B", L"B1", L"old3"));
    EXPECT_EQ(OrderAsInScene(INodeTab()).Count(), 0);
}

TEST_F(NodeCollectTest, UniqueHelperNameCountsPastTakenNames) {
    Helper(L"Scene");
    Helper(L"Scene001");
    Dummy(L"Scene002"); // not a helper: its name does not count
    Helper(L"scene003");
    EXPECT_EQ(MakeUniqueTorvaneName(WStr(L"Scene")).str(), L"Scene002");
    EXPECT_EQ(MakeUniqueTorvaneName(WStr(L"Other")).str(), L"Other");
    EXPECT_EQ(MakeUniqueTorvaneName(WStr(L"Scene001")).str(), L"Scene002");
}

TEST_F(NodeCollectTest, DuplicatedNamesInOrderOfTheirSecondOccurrence) {
    INodeTab nodes;
    for (const wchar_t* name : {L"a", L"b", L"c", L"b", L"a", L"a", L"d", L"B"}) {
        INode* n = Dummy(name);
        nodes.Append(1, &n);
    }
    WStrTab names;
    CollectDuplicatedNames(nodes, names);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[0]->str(), L"b");
    EXPECT_EQ(names[1]->str(), L"a");
    ClearStringTab(names);
    EXPECT_EQ(DuplicatedNamesText(nodes).str(), L"b\r\na\r\n");
    EXPECT_EQ(DuplicatedNamesText(INodeTab()).str(), L"");
}

} // namespace
