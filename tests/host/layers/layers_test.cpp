// Layers: the default layer, node membership through reference 6, the manager as a dependent
// of every layer, deletion rules, renames, parents and the saved layer.

#include "host/scene/scenetest.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/layer.h"
#include "sdk/notifycodes.h"

using namespace scenetest;

namespace {

class LayersTest : public SceneTest {
protected:
    ILayerManager* mgr = GetCOREInterface13()->GetLayerManager();
};

bool IsDependentOf(ReferenceMaker* maker, ReferenceTarget* target) {
    DependentIterator it(target);
    while (ReferenceMaker* m = it.Next())
        if (m == maker) return true;
    return false;
}

TEST_F(LayersTest, DefaultLayerIsFirstAndCurrentAndNewNodesGoThere) {
    ASSERT_EQ(mgr->GetLayerCount(), 1);
    ILayer* zero = mgr->GetLayer(0);
    EXPECT_STREQ(zero->GetName().data(), L"0");
    EXPECT_EQ(mgr->GetCurrentLayer(), zero);
    EXPECT_EQ(MakeNode(L"n")->GetReference(NODE_LAYER_REF), zero);

    ILayer* other = mgr->CreateLayer(WStr(L"other"));
    ASSERT_TRUE(mgr->SetCurrentLayer(WStr(L"other")));
    EXPECT_EQ(MakeNode(L"m")->GetLayer(), other);
    EXPECT_FALSE(mgr->SetCurrentLayer(WStr(L"missing")));
}

TEST_F(LayersTest, TheManagerIsADirectDependentOfEveryLayer) {
    ILayer* a = mgr->CreateLayer(WStr(L"a"));
    EXPECT_TRUE(IsDependentOf(mgr, mgr->GetLayer(0)));
    EXPECT_TRUE(IsDependentOf(mgr, a));
    EXPECT_EQ(mgr->GetLayer(WStr(L"a")), a);
    EXPECT_EQ(mgr->GetLayer(1), a);
}

TEST_F(LayersTest, AddToLayerMovesTheNodeAndBroadcasts) {
    INode* node = MakeNode(L"n");
    ILayer* zero = mgr->GetLayer(0);
    ILayer* a = mgr->CreateLayer(WStr(L"a"));
    std::vector<NotifyNodeLayerChange> seen;
    auto record = [](void* p, NotifyInfo* info) {
        static_cast<std::vector<NotifyNodeLayerChange>*>(p)->push_back(
            *static_cast<NotifyNodeLayerChange*>(info->callParam));
    };
    RegisterNotification(record, &seen, NOTIFY_NODE_LAYER_CHANGED);
    EXPECT_TRUE(a->AddToLayer(node));
    EXPECT_TRUE(a->AddToLayer(node)); // already there: nothing more
    UnRegisterNotification(record, &seen, NOTIFY_NODE_LAYER_CHANGED);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].node, node);
    EXPECT_EQ(seen[0].oldLayer, zero);
    EXPECT_EQ(seen[0].newLayer, a);
    EXPECT_EQ(node->GetReference(NODE_LAYER_REF), a);
    INodeTab members;
    a->GetNodes(members);
    ASSERT_EQ(members.Count(), 1);
    EXPECT_EQ(members[0], node);
    EXPECT_FALSE(zero->HasNodes());
}

TEST_F(LayersTest, MovingANodeBetweenLayersIsUndoable) {
    INode* node = MakeNode(L"n");
    ILayer* a = mgr->CreateLayer(WStr(L"a"));
    Undoable([&] { a->AddToLayer(node); });
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(node->GetLayer(), mgr->GetLayer(0));
    EXPECT_FALSE(a->HasNodes());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(node->GetLayer(), a);
}

TEST_F(LayersTest, ALoadedNodeWithoutLayerGoesToTheCurrentOne) {
    ILayer* a = mgr->CreateLayer(WStr(L"a"));
    mgr->SetCurrentLayer(WStr(L"a"));
    INode* node = host::NewNode();
    host::AddLoadedNode(node);
    EXPECT_EQ(node->GetLayer(), a);
}

TEST_F(LayersTest, DeleteRefusesTheDefaultLayerAndLayersWithNodesOrChildren) {
    ILayer* withNode = mgr->CreateLayer(WStr(L"withNode"));
    withNode->AddToLayer(MakeNode(L"n"));
    ILayer* parent = mgr->CreateLayer(WStr(L"parent"));
    ILayer* child = mgr->CreateLayer(WStr(L"child"));
    ASSERT_TRUE(child->SetParentLayer(parent));
    mgr->CreateLayer(WStr(L"empty"));
    mgr->SetCurrentLayer(WStr(L"empty"));

    struct Case {
        const wchar_t* name;
        bool deleted;
    };
    const Case cases[] = {{L"0", false},       {L"withNode", false}, {L"parent", false},
                          {L"missing", false}, {L"child", true},     {L"parent", true},
                          {L"empty", true}};
    for (const Case& c : cases) {
        host::test::ClearNotificationLog();
        EXPECT_EQ(mgr->DeleteLayer(WStr(c.name)), c.deleted) << WStr(c.name).Length();
        EXPECT_EQ(Logged({NOTIFY_LAYER_DELETED}).size(), c.deleted ? 1u : 0u);
    }
    EXPECT_EQ(mgr->GetLayerCount(), 2);
    EXPECT_EQ(mgr->GetCurrentLayer(), mgr->GetLayer(0)); // the current one was deleted
}

TEST_F(LayersTest, DeletionWhileHoldingIsUndoneIntoTheSamePlace) {
    mgr->CreateLayer(WStr(L"a"));
    ILayer* b = mgr->CreateLayer(WStr(L"b"));
    mgr->CreateLayer(WStr(L"c"));
    Undoable([&] { mgr->DeleteLayer(WStr(L"b")); });
    EXPECT_EQ(mgr->GetLayerCount(), 3);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(mgr->GetLayer(2), b);
    EXPECT_TRUE(IsDependentOf(mgr, b));
}

TEST_F(LayersTest, NamesAreUniqueAndRenamesSendTheNameMessage) {
    ILayer* a = mgr->CreateLayer(WStr(L"a"));
    EXPECT_STREQ(mgr->CreateLayer(WStr(L"a"))->GetName().data(), L"a001");
    EXPECT_STREQ(mgr->CreateLayer(WStr())->GetName().data(), L"Layer001");
    Watcher watcher({a});
    EXPECT_FALSE(a->SetName(WStr(L"a001")));
    EXPECT_FALSE(a->SetName(WStr()));
    Undoable([&] { EXPECT_TRUE(a->SetName(WStr(L"renamed"))); });
    EXPECT_EQ(watcher.Messages(), std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE});
    EXPECT_TRUE(Logged({NOTIFY_NODE_RENAMED}).empty());
    ASSERT_TRUE(host::Undo());
    EXPECT_STREQ(a->GetName().data(), L"a");
}

TEST_F(LayersTest, ParentsFormATreeWithoutCycles) {
    ILayer* a = mgr->CreateLayer(WStr(L"a"));
    ILayer* b = mgr->CreateLayer(WStr(L"b"));
    ILayer* c = mgr->CreateLayer(WStr(L"c"));
    ASSERT_TRUE(b->SetParentLayer(a));
    ASSERT_TRUE(c->SetParentLayer(b));
    EXPECT_FALSE(a->SetParentLayer(c));
    EXPECT_EQ(a->GetNumOfChildLayers(), 1);
    EXPECT_EQ(a->GetChildLayer(0), b);
    EXPECT_EQ(c->GetParentLayer(), b);
    EXPECT_EQ(c->GetReference(0), b);
}

TEST_F(LayersTest, SavedLayerLoadsThroughItsClassAndJoinsTheManager) {
    ILayer* a = mgr->CreateLayer(WStr(L"saved"));
    a->Hide(true);
    host::ChunkWriter writer;
    ASSERT_EQ(a->Save(&writer), IO_OK);
    mgr->DeleteLayer(WStr(L"saved"));

    auto* loaded = static_cast<ILayer*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_LAYER, LAYER_CLASS_ID)));
    ASSERT_NE(loaded, nullptr);
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    EXPECT_STREQ(loaded->GetName().data(), L"saved");
    EXPECT_TRUE(loaded->IsHidden());
    EXPECT_TRUE(mgr->AddLayer(loaded));
    EXPECT_FALSE(mgr->AddLayer(loaded));
    EXPECT_EQ(mgr->GetLayer(WStr(L"saved")), loaded);
}

TEST_F(LayersTest, ClearingTheSceneKeepsOnlyTheDefaultLayer) {
    mgr->CreateLayer(WStr(L"a"));
    mgr->SetCurrentLayer(WStr(L"a"));
    MakeNode(L"n");
    host::ClearScene();
    EXPECT_EQ(mgr->GetLayerCount(), 1);
    EXPECT_EQ(mgr->GetCurrentLayer(), mgr->GetLayer(0));
}

} // namespace
