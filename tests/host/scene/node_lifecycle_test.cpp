// Creating and deleting scene nodes: notifications, references to deleted nodes, children,
// undo, and the scene node holder.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/scene/scenetest.h"
#include "sdk/notifycodes.h"

using namespace scenetest;

namespace {

// A notification callback that runs a function (registered for the test's lifetime).
class OnNotify {
public:
    OnNotify(int code, std::function<void(void*)> fn) : code_(code), fn_(std::move(fn)) {
        RegisterNotification(&Call, this, code_);
    }
    ~OnNotify() { UnRegisterNotification(&Call, this, code_); }

private:
    static void Call(void* param, NotifyInfo* info) {
        static_cast<OnNotify*>(param)->fn_(info->callParam);
    }
    int code_;
    std::function<void(void*)> fn_;
};

ReferenceTarget* FindHolder(INode* node) {
    DependentIterator it(node);
    while (ReferenceMaker* m = it.Next())
        if (m->ClassID() == host::SCENE_NODE_HOLDER_CLASS_ID)
            return static_cast<ReferenceTarget*>(m);
    return nullptr;
}

std::vector<ReferenceTarget*> HeldNodes(ReferenceTarget* holder) {
    std::vector<ReferenceTarget*> nodes;
    for (int i = 0; i < holder->NumRefs(); ++i)
        if (ReferenceTarget* t = holder->GetReference(i)) nodes.push_back(t);
    return nodes;
}

using NodeLifecycleTest = SceneTest;

TEST_F(NodeLifecycleTest, CreationNamesNodesAndBroadcastsOncePerNode) {
    std::vector<INode*> created;
    OnNotify on(NOTIFY_NODE_CREATED, [&](void* p) { created.push_back(static_cast<INode*>(p)); });
    INode* byObject = ip->CreateObjectNode(host::NewDummyObject());
    INode* a1 = ip->CreateObjectNode(host::NewDummyObject(), L"a");
    INode* a2 = ip->CreateObjectNode(nullptr, L"a");

    EXPECT_EQ(created, (std::vector<INode*>{byObject, a1, a2}));
    EXPECT_STREQ(byObject->GetName(), L"Dummy");
    // Names given are kept as they are, duplicates included.
    EXPECT_STREQ(a2->GetName(), L"a");
    EXPECT_EQ(a1->GetParentNode(), ip->GetRootNode());
    EXPECT_EQ(ip->GetINodeByName(L"a"), a1);
    EXPECT_EQ(ip->GetINodeByHandle(a2->GetHandle()), a2);
    EXPECT_NE(a1->GetHandle(), a2->GetHandle());
    EXPECT_EQ(ip->GetINodeByHandle(0), ip->GetRootNode());
    EXPECT_TRUE(ip->IsSceneSaveRequired());
}

TEST_F(NodeLifecycleTest, DeletionSendsPreAndPostAroundEachNodeAndSurvivesReentrantHandlers) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    INode* c = MakeNode(L"c");
    std::vector<std::wstring> events;
    // Deleting a deletes b as well and renames c: both belong to the batch being deleted.
    OnNotify pre(NOTIFY_SCENE_PRE_DELETED_NODE, [&](void* p) {
        auto* node = static_cast<INode*>(p);
        events.push_back(std::wstring(L"68 ") + node->GetName());
        if (node == a) {
            ip->DeleteNode(b);
            c->SetName(L"c2");
        }
    });
    OnNotify post(NOTIFY_SCENE_POST_DELETED_NODE, [&](void* p) {
        events.push_back(p == a ? L"69 a" : p == b ? L"69 b" : L"69 c");
    });

    INodeTab batch;
    for (INode* n : {a, b, c})
        batch.AppendNode(n);
    GetCOREInterface9()->DeleteNodes(batch);

    EXPECT_EQ(events,
              (std::vector<std::wstring>{L"68 a", L"68 b", L"69 b", L"69 a", L"68 c2", L"69 c"}));
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
    EXPECT_EQ(ip->GetINodeByName(L"c2"), nullptr);
}

// The scene's nodes depth first, each with its children in brackets: "a(b,c) d".
std::wstring Hierarchy(INode* node) {
    std::wstring out;
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        if (!out.empty()) out += L' ';
        out += child->GetName();
        if (child->NumberOfChildren() > 0) out += L'(' + Hierarchy(child) + L')';
    }
    return out;
}

TEST_F(NodeLifecycleTest, ABatchDeletionLeavesTheHierarchyAsDeletingOneByOneDoes) {
    // Twelve nodes under the root; p5 has three children, p9 one.
    const struct {
        const char* name;
        std::vector<const wchar_t*> deleted;
    } cases[] = {
        {"front first", {L"n0", L"n1", L"n2", L"n3", L"n4"}},
        {"back first", {L"n11", L"n10", L"n8", L"n7", L"n6"}},
        {"out of order", {L"n3", L"n8", L"n0", L"n11", L"n6", L"n1"}},
        {"a parent before its children", {L"n1", L"p5", L"c5a", L"n6", L"c5c"}},
        {"children of one parent", {L"c5b", L"c5a", L"c5c", L"n2"}},
        {"every node",
         {L"n0", L"n1", L"n2", L"n3", L"n4", L"p5", L"c5a", L"c5b", L"c5c", L"n6", L"n7", L"n8",
          L"p9", L"c9", L"n10", L"n11"}},
    };
    struct Outcome {
        std::wstring after, undone, redone;
        std::vector<std::wstring> seen; // the root's children as each pre-deletion handler saw
    };
    // watch: a handler reads the hierarchy before each node goes.
    auto run = [&](const std::vector<const wchar_t*>& deleted, bool batch, bool watch) {
        host::test::ResetSceneForTest();
        for (int i = 0; i < 12; ++i) {
            const std::wstring name = (i == 5 || i == 9 ? L"p" : L"n") + std::to_wstring(i);
            INode* node = MakeNode(name.c_str());
            if (i == 5)
                for (const wchar_t* child : {L"c5a", L"c5b", L"c5c"})
                    MakeNode(child, node);
            if (i == 9) MakeNode(L"c9", node);
        }
        Outcome outcome;
        OnNotify pre(NOTIFY_SCENE_PRE_DELETED_NODE, [&](void* p) {
            if (watch)
                outcome.seen.push_back(static_cast<INode*>(p)->GetName() + std::wstring(L": ") +
                                       Hierarchy(ip->GetRootNode()));
        });
        INodeTab nodes;
        for (const wchar_t* name : deleted)
            nodes.AppendNode(ip->GetINodeByName(name));
        Undoable([&] {
            if (batch)
                GetCOREInterface9()->DeleteNodes(nodes);
            else
                for (int i = 0; i < nodes.Count(); ++i)
                    ip->DeleteNode(nodes[i]);
        });
        outcome.after = Hierarchy(ip->GetRootNode());
        EXPECT_TRUE(host::Undo());
        outcome.undone = Hierarchy(ip->GetRootNode());
        EXPECT_TRUE(host::Redo());
        outcome.redone = Hierarchy(ip->GetRootNode());
        return outcome;
    };
    const std::wstring whole = L"n0 n1 n2 n3 n4 p5(c5a c5b c5c) n6 n7 n8 p9(c9) n10 n11";
    for (const auto& c : cases)
        for (bool watch : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (watch ? ", watched" : ""));
            const Outcome single = run(c.deleted, false, watch);
            const Outcome batched = run(c.deleted, true, watch);
            EXPECT_EQ(batched.after, single.after);
            EXPECT_EQ(batched.seen, single.seen);
            EXPECT_EQ(batched.undone, whole);
            EXPECT_EQ(single.undone, whole);
            EXPECT_EQ(batched.redone, single.after);
        }
    // What one order leaves, written out.
    EXPECT_EQ(run(cases[3].deleted, true, false).after, L"n0 n2 n3 n4 n7 n8 p9(c9) n10 n11 c5b");
}

TEST_F(NodeLifecycleTest, DependentsHearTargetDeletedBeforeTheirReferenceIsNulled) {
    INode* node = MakeNode(L"n");
    Watcher watcher({node});
    ip->DeleteNode(node);

    ASSERT_TRUE(watcher.HeardMessage(REFMSG_TARGET_DELETED));
    for (const Heard& h : watcher.heard) {
        if (h.message == REFMSG_TARGET_DELETED) {
            EXPECT_NE(h.held, nullptr);
        }
    }
    EXPECT_EQ(watcher.GetReference(0), nullptr);
}

TEST_F(NodeLifecycleTest, ChildrenOfADeletedNodeGoToItsParentKeepingTheirWorldPosition) {
    INode* grand = MakeNode(L"grand");
    INode* parent = MakeNode(L"parent", grand);
    INode* child = MakeNode(L"child", parent);
    Matrix3 moved = TransMatrix(Point3(0, 5, 0));
    parent->SetNodeTM(0, moved);
    Matrix3 world = TransMatrix(Point3(1, 2, 3));
    child->SetNodeTM(0, world);

    ip->DeleteNode(parent, TRUE);

    EXPECT_EQ(child->GetParentNode(), grand);
    EXPECT_EQ(child->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
}

TEST_F(NodeLifecycleTest, UndoRevivesADeletedNodeWithItsPlaceReferencesAndSelection) {
    INode* parent = MakeNode(L"parent");
    INode* node = MakeNode(L"node", parent);
    INode* child = MakeNode(L"child", node);
    MakeNode(L"sibling", parent);
    ip->SelectNode(node);
    Object* obj = node->GetObjectRef();
    Watcher watcher({node});

    Undoable([&] { ip->DeleteNode(node); });
    ASSERT_EQ(watcher.GetReference(0), nullptr);
    ASSERT_TRUE(node->IsParked());
    EXPECT_EQ(child->GetParentNode(), parent);
    EXPECT_EQ(ip->GetSelNodeCount(), 0);

    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(node->IsParked());
    EXPECT_EQ(watcher.GetReference(0), node);
    EXPECT_EQ(node->GetParentNode(), parent);
    EXPECT_EQ(parent->GetChildNode(0), node);
    EXPECT_EQ(child->GetParentNode(), node);
    EXPECT_EQ(node->GetObjectRef(), obj);
    EXPECT_EQ(ip->GetINodeByName(L"node"), node);
    EXPECT_EQ(ip->GetSelNode(0), node);
    EXPECT_TRUE(node->Selected());

    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(node->IsParked());
    EXPECT_EQ(ip->GetINodeByName(L"node"), nullptr);
    EXPECT_EQ(parent->NumberOfChildren(), 2);
}

TEST_F(NodeLifecycleTest, UndoOfACreationTakesTheNodeOutAndRedoPutsItBack) {
    INode* node = nullptr;
    Undoable([&] { node = MakeNode(L"made"); });
    ULONG handle = node->GetHandle();

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ip->GetINodeByName(L"made"), nullptr);
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(ip->GetINodeByName(L"made"), node);
    EXPECT_EQ(node->GetHandle(), handle);

    // Undone and then dropped for good: the node is freed with the redo entry.
    const std::uint64_t serial = node->HostSerial();
    ASSERT_TRUE(host::Undo());
    Undoable([&] { MakeNode(L"other"); });
    EXPECT_FALSE(host::IsLive(node, serial));
}

TEST_F(NodeLifecycleTest, SceneNodeHolderFollowsTheNodeSetForTheWholeProcess) {
    INode* a = MakeNode(L"a");
    ReferenceTarget* holder = FindHolder(a);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->ClassID(), host::SCENE_NODE_HOLDER_CLASS_ID);
    EXPECT_EQ(holder, host::GetSceneNodeHolder());

    INode* b = MakeNode(L"b");
    EXPECT_EQ(FindHolder(b), holder);
    EXPECT_EQ(HeldNodes(holder), (std::vector<ReferenceTarget*>{a, b}));

    ip->DeleteNode(a);
    EXPECT_EQ(HeldNodes(holder), (std::vector<ReferenceTarget*>{b}));

    // A temporary node shows the holder among its dependents, as the plug-in's lookup expects.
    INode* temp = ip->CreateObjectNode(nullptr);
    EXPECT_EQ(FindHolder(temp), holder);
    ip->DeleteNode(temp, TRUE, FALSE);

    host::ClearScene();
    EXPECT_EQ(host::GetSceneNodeHolder(), holder);
    EXPECT_EQ(holder->NumRefs(), 0);
    EXPECT_EQ(FindHolder(MakeNode(L"after reset")), holder);
}

// A session of deletions and creations keeps the holder small: its empty slots go when a new
// node comes and no creation record holds a slot number; while one does, the slots stay where
// they are and the creation's undo and redo still find theirs.
TEST_F(NodeLifecycleTest, TheHolderDropsItsEmptySlotsWhenNoCreationRecordHoldsOne) {
    ReferenceTarget* holder = host::GetSceneNodeHolder();
    INode* kept = MakeNode(L"kept");
    int most = 0;
    for (int i = 0; i < 1000; ++i) {
        ip->DeleteNode(MakeNode(L"passing"));
        most = std::max(most, holder->NumRefs());
    }
    EXPECT_LE(most, 2 + 2 * 1 + 64);
    EXPECT_EQ(HeldNodes(holder), (std::vector<ReferenceTarget*>{kept}));

    INode* created = nullptr;
    Undoable([&] { created = MakeNode(L"undoable"); });
    const std::uint64_t serial = created->HostSerial();
    for (int i = 0; i < 200; ++i)
        ip->DeleteNode(MakeNode(L"passing"));
    EXPECT_GT(holder->NumRefs(), 200) << "no slot moves while the creation can be undone";
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(HeldNodes(holder), (std::vector<ReferenceTarget*>{kept}));
    ASSERT_TRUE(host::Redo());
    ASSERT_TRUE(host::IsLive(created, serial));
    EXPECT_EQ(HeldNodes(holder), (std::vector<ReferenceTarget*>{kept, created}));
    host::ClearUndoBuffer();
    MakeNode(L"after");
    EXPECT_LE(holder->NumRefs(), 3 + 64);
    EXPECT_EQ(HeldNodes(holder).size(), 3u);
}

TEST_F(NodeLifecycleTest, MovingANodesReferencesLeavesBothNodesInTheScene) {
    INode* old = MakeNode(L"old");
    INode* fresh = MakeNode(L"fresh");
    ReferenceTarget* holder = host::GetSceneNodeHolder();
    old->TransferReferences(fresh);
    EXPECT_EQ(HeldNodes(holder), (std::vector<ReferenceTarget*>{old, fresh}));
    EXPECT_EQ(FindHolder(old), holder);
    EXPECT_EQ(ip->GetINodeByName(L"old"), old);
    ip->DeleteNode(old);
    EXPECT_EQ(HeldNodes(holder), (std::vector<ReferenceTarget*>{fresh}));
}

TEST_F(NodeLifecycleTest, MakeNameUniqueAppendsThreeDigitsFromOne) {
    struct Case {
        std::vector<const wchar_t*> existing;
        const wchar_t* asked;
        const wchar_t* answer;
    };
    const Case cases[] = {
        {{}, L"Box", L"Box"},
        {{L"Box"}, L"Box", L"Box001"},
        {{L"Box", L"Box001"}, L"Box", L"Box002"},
        {{L"Box", L"Box002"}, L"Box", L"Box001"},
        {{L"Box001"}, L"Box001", L"Box001001"},
        {{L"box"}, L"Box", L"Box"},
    };
    for (const Case& c : cases) {
        host::test::ResetSceneForTest();
        for (const wchar_t* n : c.existing)
            MakeNode(n);
        WStr name(c.asked);
        ip->MakeNameUnique(name);
        EXPECT_STREQ(name.data(), c.answer) << "asked " << WStr(c.asked).Length();
    }
}

} // namespace
