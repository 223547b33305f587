// Node properties: references and sub-animatables, the messages and notifications of the
// setters, their undo, transforms and the node's own saved data.

#include <functional>

#include "host/scene/scenetest.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/notifycodes.h"

using namespace scenetest;

namespace {

class TestMtl : public Mtl {
public:
    Class_ID ClassID() override { return Class_ID(0x5ce7e001, 0); }
};

using NodePropertiesTest = SceneTest;

TEST_F(NodePropertiesTest, ReferencesFollowTheFixedLayout) {
    INode* node = MakeNode(L"n");
    auto* mtl = new TestMtl();
    node->SetMtl(mtl);

    EXPECT_EQ(node->NumRefs(), 7);
    EXPECT_EQ(node->GetReference(NODE_TM_REF), node->GetTMController());
    // New nodes get the default transform controller when its class is in the directory.
    if (host::FindClass(SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID)) {
        ASSERT_NE(node->GetTMController(), nullptr);
        EXPECT_EQ(node->GetTMController()->ClassID(), PRS_CONTROL_CLASS_ID);
    }
    EXPECT_EQ(node->GetReference(NODE_OBJECT_REF), node->GetObjectRef());
    EXPECT_EQ(node->GetReference(NODE_MTL_REF), mtl);
    EXPECT_EQ(node->GetReference(NODE_LAYER_REF), ip13()->GetLayerManager()->GetLayer(0));
    EXPECT_EQ(node->GetLayer(), node->GetReference(NODE_LAYER_REF));
    EXPECT_EQ(node->SuperClassID(), SCLASS_NODE);
}

TEST_F(NodePropertiesTest, SubAnimatablesReachThePipelineAndControllers) {
    INode* node = MakeNode(L"n");
    Object* base = node->GetObjectRef();
    EXPECT_EQ(node->NumSubs(), 7);
    EXPECT_EQ(node->SubAnim(NODE_SUB_PIPELINE), nullptr);
    EXPECT_EQ(node->SubAnim(NODE_SUB_BASE_OBJECT), base);
    EXPECT_EQ(node->SubNumToRefNum(NODE_SUB_BASE_OBJECT), NODE_OBJECT_REF);
    EXPECT_EQ(node->SubAnim(NODE_SUB_TM), node->GetTMController());
    EXPECT_EQ(node->SubNumToRefNum(NODE_SUB_TM), NODE_TM_REF);
    EXPECT_EQ(node->SubAnim(NODE_SUB_NONE), nullptr);
    EXPECT_TRUE(node->CanAssignController(NODE_SUB_TM));
    EXPECT_FALSE(node->CanAssignController(NODE_SUB_BASE_OBJECT));

    IDerivedObject* dobj = CreateDerivedObject(base);
    node->SetObjectRef(dobj);
    EXPECT_EQ(node->SubAnim(NODE_SUB_PIPELINE), dobj);
    EXPECT_EQ(node->SubNumToRefNum(NODE_SUB_PIPELINE), NODE_OBJECT_REF);
    EXPECT_EQ(node->SubAnim(NODE_SUB_BASE_OBJECT), base);
    EXPECT_EQ(node->SubNumToRefNum(NODE_SUB_BASE_OBJECT), -1);
}

// One setter: the change, the message its dependents hear, and the undo that puts it back.
struct SetterCase {
    const char* what;
    std::function<void(INode*)> change;
    std::function<bool(INode*)> changed;
    RefMessage message;
    PartID part;
};

TEST_F(NodePropertiesTest, SettersSendTheirMessageAndUndoRestores) {
    auto* mtl = new TestMtl();
    mtl->SetAFlag(A_LOCK_TARGET);
    const SetterCase cases[] = {
        {"name", [](INode* n) { n->SetName(L"renamed"); },
         [](INode* n) { return WStr(n->GetName()) == L"renamed"; }, REFMSG_NODE_NAMECHANGE,
         PART_ALL},
        {"material", [&](INode* n) { n->SetMtl(mtl); },
         [&](INode* n) { return n->GetMtl() == mtl; }, REFMSG_NODE_MATERIAL_CHANGED, PART_ALL},
        {"wire colour", [](INode* n) { n->SetWireColor(0x0000ff); },
         [](INode* n) { return n->GetWireColor() == 0x0000ffu; }, REFMSG_NODE_WIRECOLOR_CHANGED,
         PART_ALL},
        {"hide", [](INode* n) { n->Hide(TRUE); }, [](INode* n) { return n->IsHidden() != 0; },
         REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_HIDDEN},
        {"freeze", [](INode* n) { n->Freeze(TRUE); }, [](INode* n) { return n->IsFrozen() != 0; },
         REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_FROZEN},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        INode* node = MakeNode(L"n");
        Watcher watcher({node});
        Undoable([&] { c.change(node); });
        ASSERT_TRUE(c.changed(node));
        bool heard = false;
        for (const Heard& h : watcher.heard)
            heard = heard || (h.message == c.message && h.part == c.part && h.sender == node);
        EXPECT_TRUE(heard);

        watcher.heard.clear();
        ASSERT_TRUE(host::Undo());
        EXPECT_FALSE(c.changed(node));
        EXPECT_TRUE(watcher.HeardMessage(c.message));
        ASSERT_TRUE(host::Redo());
        EXPECT_TRUE(c.changed(node));
    }
    mtl->ClearAFlag(A_LOCK_TARGET);
    host::test::ResetSceneForTest();
    mtl->MaybeAutoDelete();
}

TEST_F(NodePropertiesTest, RenameBroadcastsOldAndNewName) {
    INode* node = MakeNode(L"old");
    std::vector<std::wstring> seen;
    auto record = [](void* param, NotifyInfo* info) {
        auto* r = static_cast<NotifyNodeRename*>(info->callParam);
        static_cast<std::vector<std::wstring>*>(param)->push_back(std::wstring(r->oldName) + L">" +
                                                                  r->newName);
    };
    RegisterNotification(record, &seen, NOTIFY_NODE_RENAMED);
    node->SetName(L"new");
    UnRegisterNotification(record, &seen, NOTIFY_NODE_RENAMED);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"old>new"}));
    EXPECT_EQ(ip->GetINodeByName(L"new"), node);
    EXPECT_EQ(ip->GetINodeByName(L"old"), nullptr);
}

TEST_F(NodePropertiesTest, MessagesRespectTheGlobalSwitch) {
    INode* node = MakeNode(L"n");
    Watcher watcher({node});
    DisableRefMsgs();
    node->SetWireColor(0x123456);
    node->Hide(TRUE);
    EnableRefMsgs();
    EXPECT_TRUE(watcher.heard.empty());
    EXPECT_EQ(node->GetWireColor(), 0x123456u);
}

TEST_F(NodePropertiesTest, UnfreezeBroadcastsWithTheNode) {
    INode* node = MakeNode(L"n");
    node->Freeze(TRUE);
    host::test::ClearNotificationLog();
    node->Freeze(FALSE);
    node->Freeze(FALSE);
    EXPECT_EQ(Logged({NOTIFY_NODE_UNFREEZE}), std::vector<int>{NOTIFY_NODE_UNFREEZE});
}

TEST_F(NodePropertiesTest, ReparentingBroadcastsKeepsWorldOnRequestAndUndoes) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    Matrix3 at = TransMatrix(Point3(10, 0, 0));
    a->SetNodeTM(0, at);
    Matrix3 bt = TransMatrix(Point3(1, 1, 1));
    b->SetNodeTM(0, bt);

    Undoable([&] { a->AttachChild(b, TRUE); });
    EXPECT_EQ(Logged({NOTIFY_NODE_LINKED}), std::vector<int>{NOTIFY_NODE_LINKED});
    EXPECT_EQ(b->GetParentNode(), a);
    EXPECT_EQ(b->GetNodeTM(0).GetTrans(), Point3(1, 1, 1));

    // Moving the parent moves the child.
    Matrix3 moved = TransMatrix(Point3(20, 0, 0));
    Undoable([&] { a->SetNodeTM(0, moved); });
    EXPECT_EQ(b->GetNodeTM(0).GetTrans(), Point3(11, 1, 1));

    ASSERT_TRUE(host::Undo()); // the move
    ASSERT_TRUE(host::Undo()); // the link
    EXPECT_EQ(b->GetParentNode(), ip->GetRootNode());
    EXPECT_EQ(ip->GetRootNode()->GetChildNode(1), b);
    EXPECT_EQ(b->GetNodeTM(0).GetTrans(), Point3(1, 1, 1));

    // Without keeping the transform the child keeps its offset to the new parent.
    a->AttachChild(b, FALSE);
    EXPECT_EQ(b->GetNodeTM(0).GetTrans(), Point3(11, 1, 1));
    // A node cannot be linked below itself.
    b->AttachChild(a, TRUE);
    EXPECT_EQ(a->GetParentNode(), ip->GetRootNode());
}

TEST_F(NodePropertiesTest, TransformWithoutControllerIsAStoredMatrix) {
    INode* node = MakeNode(L"n");
    node->SetTMController(nullptr);
    ASSERT_EQ(node->GetTMController(), nullptr);
    Matrix3 m = RotateZMatrix(0.5f) * TransMatrix(Point3(1, 2, 3));
    Undoable([&] { node->SetNodeTM(0, m); });
    EXPECT_EQ(node->GetNodeTM(0), m);
    ASSERT_TRUE(host::Undo());
    EXPECT_TRUE(node->GetNodeTM(0).IsIdentity());
}

TEST_F(NodePropertiesTest, ObjectOffsetComesBeforeTheNodeTransform) {
    INode* node = MakeNode(L"n");
    Matrix3 t = TransMatrix(Point3(0, 0, 5));
    node->SetNodeTM(0, t);
    node->SetObjOffsetPos(Point3(1, 0, 0));
    EXPECT_EQ(node->GetObjectTM(0).GetTrans(), Point3(1, 0, 5));
}

TEST_F(NodePropertiesTest, GetNodeHandleQueryIsAnsweredThroughTheObject) {
    INode* node = MakeNode(L"n");
    ULONG handle = 0;
    node->GetObjectRef()->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&handle),
                                           REFMSG_GET_NODE_HANDLE);
    EXPECT_EQ(handle, node->GetHandle());
}

TEST_F(NodePropertiesTest, OwnDataSavesAndLoadsThroughTheNodeClass) {
    INode* node = MakeNode(L"saved");
    node->SetTMController(nullptr);
    Matrix3 m = TransMatrix(Point3(4, 5, 6));
    node->SetNodeTM(0, m);
    node->SetWireColor(0x00aabbcc);
    node->Hide(TRUE);
    node->SetGroupHead(TRUE);
    node->SetTransformLock(INODE_LOCKROT, INODE_LOCK_Z, TRUE);
    node->SetUserPropBuffer(WStr(L"key = value"));
    node->SetObjOffsetPos(Point3(1, 2, 3));

    host::ChunkWriter writer;
    ASSERT_EQ(node->Save(&writer), IO_OK);
    auto* loaded = static_cast<INode*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODE, NODE_CLASS_ID)));
    ASSERT_NE(loaded, nullptr);
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    host::AddLoadedNode(loaded);

    EXPECT_STREQ(loaded->GetName(), L"saved");
    EXPECT_EQ(loaded->GetNodeTM(0), m);
    EXPECT_EQ(loaded->GetWireColor(), 0x00aabbccu);
    EXPECT_TRUE(loaded->IsHidden());
    EXPECT_TRUE(loaded->IsGroupHead());
    EXPECT_TRUE(loaded->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Z));
    EXPECT_FALSE(loaded->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Y));
    WStr props;
    loaded->GetUserPropBuffer(props);
    EXPECT_STREQ(props.data(), L"key = value");
    EXPECT_EQ(loaded->GetObjOffsetPos(), Point3(1, 2, 3));
    EXPECT_EQ(loaded->GetParentNode(), ip->GetRootNode());
    EXPECT_NE(loaded->GetHandle(), node->GetHandle());
    EXPECT_EQ(ip->GetINodeByHandle(loaded->GetHandle()), loaded);
}

TEST_F(NodePropertiesTest, CorruptOwnDataIsRefused) {
    host::ChunkWriter writer;
    writer.BeginChunk(0x0110); // a transform chunk of the wrong size
    int junk = 7;
    writer.Write(&junk, sizeof(junk), nullptr);
    writer.EndChunk();
    INode* node = host::NewNode();
    host::ChunkReader reader(writer.Bytes());
    EXPECT_EQ(node->Load(&reader), IO_ERROR);
    node->DeleteMe();
}

} // namespace
