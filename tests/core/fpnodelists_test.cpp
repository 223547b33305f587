// Node lists of the three plug-in classes that publish them, read and extended through their
// published functions.

#include "core/fpnodelists.h"

#include <memory>

#include "scene_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/nodelists.h"

namespace {

class FPNodeListsTest : public coretest::SceneFixture {
protected:
    ReferenceTarget* NewOwner(Class_ID cls) {
        auto* owner = static_cast<ReferenceTarget*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, cls)));
        EXPECT_NE(owner, nullptr);
        ip->AddEffect(owner);
        return owner;
    }
    static std::vector<INode*> List(Animatable* obj, int n) {
        std::unique_ptr<Tab<INode*>> list(GetFPNodeList(obj, n));
        std::vector<INode*> out;
        if (!list) return out;
        for (int i = 0; i < list->Count(); ++i)
            out.push_back((*list)[i]);
        return out;
    }
};

TEST_F(FPNodeListsTest, ThreeListClassKeepsEachListApart) {
    ReferenceTarget* owner = NewOwner(NODELIST3_CLASS_ID);
    INode* a = Dummy(L"a");
    INode* b = Dummy(L"b");
    INode* c = Dummy(L"c");
    EXPECT_EQ(NumFPNodeLists(owner), 3);
    EXPECT_TRUE(AddNodeToFPNodeList(owner, 0, a));
    EXPECT_TRUE(AddNodeToFPNodeList(owner, 1, b));
    EXPECT_TRUE(AddNodeToFPNodeList(owner, 2, c));
    EXPECT_TRUE(AddNodeToFPNodeList(owner, 2, a));
    EXPECT_EQ(List(owner, 0), (std::vector<INode*>{a}));
    EXPECT_EQ(List(owner, 1), (std::vector<INode*>{b}));
    EXPECT_EQ(List(owner, 2), (std::vector<INode*>{c, a}));
    // Any other list number reads list 0.
    EXPECT_EQ(List(owner, 3), (std::vector<INode*>{a}));
    EXPECT_EQ(List(owner, -1), (std::vector<INode*>{a}));
    EXPECT_TRUE(AddNodeToFPNodeList(owner, 7, b));
    EXPECT_EQ(List(owner, 0), (std::vector<INode*>{a, b}));
}

TEST_F(FPNodeListsTest, OneListClassesAlwaysUseTheirList) {
    for (Class_ID cls : {NODELIST_A_CLASS_ID, NODELIST_B_CLASS_ID}) {
        ReferenceTarget* owner = NewOwner(cls);
        INode* a = Dummy(L"a");
        INode* b = Dummy(L"b");
        EXPECT_EQ(NumFPNodeLists(owner), 1);
        EXPECT_TRUE(AddNodeToFPNodeList(owner, 0, a));
        EXPECT_TRUE(AddNodeToFPNodeList(owner, 2, b));
        EXPECT_EQ(List(owner, 0), (std::vector<INode*>{a, b}));
        EXPECT_EQ(List(owner, 1), (std::vector<INode*>{a, b}));
    }
}

TEST_F(FPNodeListsTest, CopyBelongsToTheCaller) {
    ReferenceTarget* owner = NewOwner(NODELIST_A_CLASS_ID);
    INode* a = Dummy(L"a");
    AddNodeToFPNodeList(owner, 0, a);
    std::unique_ptr<Tab<INode*>> copy(GetFPNodeList(owner, 0));
    ASSERT_NE(copy, nullptr);
    copy->ZeroCount();
    EXPECT_EQ(List(owner, 0), (std::vector<INode*>{a}));
}

// An object of a published class that does not answer the interface.
class Mute : public ReferenceTarget {
public:
    Class_ID ClassID() override { return NODELIST_B_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_NODELIST_OWNER; }
};

TEST_F(FPNodeListsTest, OtherClassesAndMissingInterfacesGiveNothing) {
    INode* a = Dummy(L"a");
    EXPECT_EQ(GetFPNodeList(a->GetObjectRef(), 0), nullptr);
    EXPECT_FALSE(AddNodeToFPNodeList(a->GetObjectRef(), 0, a));
    EXPECT_EQ(NumFPNodeLists(a->GetObjectRef()), 0);
    EXPECT_EQ(GetFPNodeList(nullptr, 0), nullptr);
    Mute mute;
    EXPECT_EQ(GetFPNodeList(&mute, 0), nullptr);
    EXPECT_FALSE(AddNodeToFPNodeList(&mute, 0, a));
}

} // namespace
