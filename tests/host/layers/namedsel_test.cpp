// Named selection sets: creation, replacement, removal, their notifications, and members that
// are deleted.

#include "host/scene/scenetest.h"
#include "sdk/namedsel.h"
#include "sdk/notifycodes.h"

using namespace scenetest;

namespace {

class NamedSelTest : public SceneTest {
protected:
    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();

    static INodeTab Tab(std::initializer_list<INode*> nodes) {
        INodeTab tab;
        for (INode* n : nodes) {
            INode* node = n;
            tab.Append(1, &node);
        }
        return tab;
    }
    std::vector<INode*> Members(int i) {
        std::vector<INode*> out;
        for (int j = 0; j < sets->GetNamedSelSetItemCount(i); ++j)
            out.push_back(sets->GetNamedSelSetItem(i, j));
        return out;
    }
};

TEST_F(NamedSelTest, EditsBroadcastTheirNotifications) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    INodeTab ab = Tab({a, b, a, nullptr});
    ASSERT_TRUE(sets->AddNewNamedSelSet(ab, WStr(L"set")));
    EXPECT_FALSE(sets->AddNewNamedSelSet(ab, WStr(L"set")));
    EXPECT_EQ(sets->GetNumNamedSelSets(), 1);
    EXPECT_STREQ(sets->GetNamedSelSetName(0), L"set");
    EXPECT_EQ(Members(0), (std::vector<INode*>{a, b}));

    INodeTab onlyB = Tab({b});
    ASSERT_TRUE(sets->ReplaceNamedSelSet(onlyB, 0));
    INodeTab list;
    ASSERT_TRUE(sets->GetNamedSelSetList(list, 0));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], b);
    EXPECT_FALSE(sets->ReplaceNamedSelSet(onlyB, 1));

    ASSERT_TRUE(sets->RemoveNamedSelSet(WStr(L"set")));
    EXPECT_FALSE(sets->RemoveNamedSelSet(WStr(L"set")));
    EXPECT_EQ(Logged({NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_DELETED,
                      NOTIFY_NAMED_SEL_SET_CHANGED}),
              (std::vector<int>{NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_CHANGED,
                                NOTIFY_NAMED_SEL_SET_DELETED}));
}

TEST_F(NamedSelTest, DeletingAMemberChangesEveryAffectedSetOnceAndUndoPutsItBack) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    INode* c = MakeNode(L"c");
    INodeTab abc = Tab({a, b, c});
    INodeTab ac = Tab({a, c});
    INodeTab c_ = Tab({c});
    sets->AddNewNamedSelSet(abc, WStr(L"abc"));
    sets->AddNewNamedSelSet(ac, WStr(L"ac"));
    sets->AddNewNamedSelSet(c_, WStr(L"c"));
    host::test::ClearNotificationLog();

    Undoable([&] { ip->DeleteNode(a); });
    EXPECT_EQ(Logged({NOTIFY_NAMED_SEL_SET_CHANGED}).size(), 2u);
    EXPECT_EQ(Members(0), (std::vector<INode*>{b, c}));
    EXPECT_EQ(Members(1), (std::vector<INode*>{c}));

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Members(0), (std::vector<INode*>{a, b, c}));
    EXPECT_EQ(Members(1), (std::vector<INode*>{a, c}));
}

TEST_F(NamedSelTest, ClearingTheSceneRemovesEverySet) {
    INodeTab one = Tab({MakeNode(L"a")});
    sets->AddNewNamedSelSet(one, WStr(L"s"));
    host::ClearScene();
    EXPECT_EQ(sets->GetNumNamedSelSets(), 0);
}

} // namespace

namespace {
TEST(NamedSelManagerTest, IsTheCoreInterfaceOfItsId) {
    FPInterface* core = GetCOREInterface(NAMED_SEL_SET_MANAGER_INTERFACE);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(static_cast<INamedSelectionSetManager*>(core),
              INamedSelectionSetManager::GetInstance());
}
} // namespace
