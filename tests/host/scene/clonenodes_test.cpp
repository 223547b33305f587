// Cloning nodes: one remap directory for the operation with backpatching, the three clone types,
// hierarchies, names, node data, notifications 67 per clone and 135, and undo.

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/layer.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/notifycodes.h"
#include "sdk/standardclasses.h"

namespace scenetest {
namespace {

// A helper object that points at a node through reference 0. Its clone either keeps pointing
// at the same node (the remap directory backpatches it) or asks the directory for the node's
// clone itself.
class Pointer : public HelperObject {
public:
    explicit Pointer(bool asksDirectory = false) : asks_(asksDirectory) {}
    Class_ID ClassID() override { return Class_ID(0x7e57c101, 0); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target_; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new Pointer(asks_);
        copy->ReplaceReference(0, asks_ ? remap.CloneRef(target_) : target_);
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int, RefTargetHandle t) override { target_ = t; }

private:
    bool asks_;
    RefTargetHandle target_ = nullptr;
};

struct Heard {
    std::vector<INode*> created;
    std::vector<Object*> objectsAtCreation;
    std::vector<INode*> originals, clones;
    int cloneType = -1;
    int order = 0, createdAt = 0, clonedAt = 0;
};

void OnCreated(void* param, NotifyInfo* info) {
    auto* h = static_cast<Heard*>(param);
    auto* node = static_cast<INode*>(info->callParam);
    h->created.push_back(node);
    h->objectsAtCreation.push_back(node->GetObjectRef());
    h->createdAt = ++h->order;
}

void OnCloned(void* param, NotifyInfo* info) {
    auto* h = static_cast<Heard*>(param);
    auto* c = static_cast<NotifyNodesCloned*>(info->callParam);
    for (int i = 0; i < c->originals->Count(); ++i)
        h->originals.push_back((*c->originals)[i]);
    for (int i = 0; i < c->clones->Count(); ++i)
        h->clones.push_back((*c->clones)[i]);
    h->cloneType = c->cloneType;
    h->clonedAt = ++h->order;
}

class CloneNodesTest : public SceneTest {
protected:
    INode* MakeBox(const wchar_t* name, INode* parent = nullptr) {
        auto* box = static_cast<Object*>(ip->CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
        INode* node = ip->CreateObjectNode(box, name);
        if (parent) parent->AttachChild(node, FALSE);
        return node;
    }
    bool Clone(std::vector<INode*> list, CloneType type = NODE_COPY, bool expand = false,
               Point3 offset = Point3(0, 0, 0)) {
        INodeTab tab;
        for (INode* n : list)
            tab.Append(1, &n);
        src.ZeroCount();
        dst.ZeroCount();
        return ip->CloneNodes(tab, offset, expand, type, &src, &dst);
    }
    INodeTab src, dst;
};

TEST_F(CloneNodesTest, ACopyHasItsOwnObjectAndControllerAndSharesMaterialAndLayer) {
    INode* box = MakeBox(L"Box001");
    auto* mtl = static_cast<Mtl*>(ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
    box->SetMtl(mtl);
    ILayer* layer = ip13()->GetLayerManager()->CreateLayer(WStr(L"props"));
    layer->AddToLayer(box);
    box->SetWireColor(0x00336699);
    box->Hide(TRUE);
    box->SetUserPropBuffer(WStr(L"weight=3"));
    Matrix3 tm;
    tm.SetTrans(Point3(1, 2, 3));
    box->SetNodeTM(0, tm);

    ASSERT_TRUE(Clone({box}));
    ASSERT_EQ(dst.Count(), 1);
    INode* copy = dst[0];
    EXPECT_EQ(src[0], box);
    EXPECT_STREQ(copy->GetName(), L"Box002");
    EXPECT_NE(copy->GetObjectRef(), box->GetObjectRef());
    EXPECT_EQ(copy->GetObjectRef()->ClassID(), BOX_CLASS_ID);
    EXPECT_NE(copy->GetTMController(), box->GetTMController());
    EXPECT_EQ(copy->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
    EXPECT_EQ(copy->GetMtl(), mtl);
    EXPECT_EQ(copy->GetLayer(), layer);
    EXPECT_EQ(copy->GetWireColor(), 0x00336699u);
    EXPECT_TRUE(copy->IsHidden());
    WStr props;
    copy->GetUserPropBuffer(props);
    EXPECT_EQ(props, WStr(L"weight=3"));
    EXPECT_FALSE(copy->Selected());
    EXPECT_EQ(copy->GetParentNode(), ip->GetRootNode());
}

TEST_F(CloneNodesTest, CloneTypesDecideWhatHappensToTheObject) {
    INode* box = MakeBox(L"Box001");
    ASSERT_TRUE(Clone({box}, NODE_INSTANCE));
    EXPECT_EQ(dst[0]->GetObjectRef(), box->GetObjectRef());
    ASSERT_TRUE(Clone({box}, NODE_REFERENCE));
    Object* top = dst[0]->GetObjOrWSMRef();
    ASSERT_EQ(top->SuperClassID(), SCLASS_DERIVED_OBJECT);
    EXPECT_EQ(static_cast<IDerivedObject*>(top)->GetObjRef(), box->GetObjectRef());
    EXPECT_STREQ(dst[0]->GetName(), L"Box003");
}

TEST_F(CloneNodesTest, ACopyCopiesTheModifierStack) {
    INode* box = MakeBox(L"Box001");
    auto* bend = static_cast<Modifier*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID));
    ASSERT_TRUE(host::ui::AddModifier(box, bend));
    ASSERT_TRUE(Clone({box}));
    Object* top = dst[0]->GetObjOrWSMRef();
    ASSERT_EQ(top->SuperClassID(), SCLASS_DERIVED_OBJECT);
    auto* derived = static_cast<IDerivedObject*>(top);
    ASSERT_EQ(derived->NumModifiers(), 1);
    EXPECT_NE(derived->GetModifier(0), bend);
    EXPECT_EQ(derived->GetModifier(0)->ClassID(), BEND_CLASS_ID);
    EXPECT_NE(dst[0]->GetObjectRef(), box->GetObjectRef());
}

TEST_F(CloneNodesTest, NamesTakeTheNextFreeNumberOfTheirBase) {
    INode* plain = MakeNode(L"Helper");
    INode* other = MakeNode(L"Rig12");
    MakeNode(L"Rig001");
    ASSERT_TRUE(Clone({plain, other}));
    EXPECT_STREQ(dst[0]->GetName(), L"Helper001");
    EXPECT_STREQ(dst[1]->GetName(), L"Rig002");
}

TEST_F(CloneNodesTest, HierarchiesFollowTheClonedParents) {
    INode* top = MakeNode(L"top");
    INode* mid = MakeNode(L"mid", top);
    INode* leaf = MakeNode(L"leaf", mid);

    // Not expanded: only the listed node, under the original's parent.
    ASSERT_TRUE(Clone({mid}));
    ASSERT_EQ(dst.Count(), 1);
    EXPECT_EQ(dst[0]->GetParentNode(), top);
    EXPECT_EQ(dst[0]->NumberOfChildren(), 0);

    // Expanded: the subtree, each clone under its parent's clone.
    ASSERT_TRUE(Clone({mid}, NODE_COPY, true));
    ASSERT_EQ(src.Count(), 2);
    EXPECT_EQ(src[1], leaf);
    EXPECT_EQ(dst[0]->GetParentNode(), top);
    EXPECT_EQ(dst[1]->GetParentNode(), dst[0]);

    // A parent and a child listed together: the child's clone hangs under the parent's clone.
    ASSERT_TRUE(Clone({leaf, top, top}));
    ASSERT_EQ(dst.Count(), 2);
    EXPECT_EQ(dst[0]->GetParentNode(), mid);
    EXPECT_EQ(dst[1]->GetParentNode(), ip->GetRootNode());
}

TEST_F(CloneNodesTest, OffsetMovesOnlyTheTopClones) {
    INode* top = MakeNode(L"top");
    INode* child = MakeNode(L"child", top);
    Matrix3 tm;
    tm.SetTrans(Point3(0, 0, 5));
    child->SetNodeTM(0, tm);
    ASSERT_TRUE(Clone({top}, NODE_COPY, true, Point3(10, 0, 0)));
    EXPECT_EQ(dst[0]->GetNodeTM(0).GetTrans(), Point3(10, 0, 0));
    EXPECT_EQ(dst[1]->GetNodeTM(0).GetTrans(), Point3(10, 0, 5));
}

TEST_F(CloneNodesTest, ReferencesToFellowOriginalsAreBackpatchedToTheirClones) {
    INode* target = MakeNode(L"target");
    INode* outside = MakeNode(L"outside");
    INode* kept = ip->CreateObjectNode(new Pointer(), L"kept");
    static_cast<Pointer*>(kept->GetObjectRef())->ReplaceReference(0, target);
    INode* asks = ip->CreateObjectNode(new Pointer(true), L"asks");
    static_cast<Pointer*>(asks->GetObjectRef())->ReplaceReference(0, target);
    INode* away = ip->CreateObjectNode(new Pointer(), L"away");
    static_cast<Pointer*>(away->GetObjectRef())->ReplaceReference(0, outside);

    // The pointers come before their target in the list: the directory still knows its clone.
    ASSERT_TRUE(Clone({kept, asks, away, target}));
    INode* targetClone = dst[3];
    EXPECT_EQ(dst[0]->GetObjectRef()->GetReference(0), targetClone);
    EXPECT_EQ(dst[1]->GetObjectRef()->GetReference(0), targetClone);
    // A node that is not cloned stays the one referred to.
    EXPECT_EQ(dst[2]->GetObjectRef()->GetReference(0), outside);
    // The originals are untouched.
    EXPECT_EQ(kept->GetObjectRef()->GetReference(0), target);
}

TEST_F(CloneNodesTest, EveryCloneIsAnnouncedCompleteThenTheOperationOnce) {
    INode* a = MakeBox(L"a");
    INode* b = MakeBox(L"b");
    Heard heard;
    RegisterNotification(OnCreated, &heard, NOTIFY_NODE_CREATED);
    RegisterNotification(OnCloned, &heard, NOTIFY_POST_NODES_CLONED);
    ASSERT_TRUE(Clone({a, b}, NODE_INSTANCE));
    UnRegisterNotification(OnCreated, &heard, NOTIFY_NODE_CREATED);
    UnRegisterNotification(OnCloned, &heard, NOTIFY_POST_NODES_CLONED);

    EXPECT_EQ(heard.created, (std::vector<INode*>{dst[0], dst[1]}));
    EXPECT_EQ(heard.objectsAtCreation,
              (std::vector<Object*>{a->GetObjectRef(), b->GetObjectRef()}));
    EXPECT_EQ(heard.originals, (std::vector<INode*>{a, b}));
    EXPECT_EQ(heard.clones, (std::vector<INode*>{dst[0], dst[1]}));
    EXPECT_EQ(heard.cloneType, NODE_INSTANCE);
    EXPECT_LT(heard.createdAt, heard.clonedAt);
}

TEST_F(CloneNodesTest, NothingToCloneAnswersFalseAndAnnouncesNothing) {
    host::test::ClearNotificationLog();
    EXPECT_FALSE(Clone({}));
    EXPECT_FALSE(Clone({ip->GetRootNode(), nullptr}));
    EXPECT_EQ(dst.Count(), 0);
    EXPECT_TRUE(Logged({NOTIFY_NODE_CREATED, NOTIFY_POST_NODES_CLONED}).empty());
}

TEST_F(CloneNodesTest, ACloneMadeWhileHoldingIsUndone) {
    INode* box = MakeBox(L"Box001");
    Undoable([&] { ASSERT_TRUE(Clone({box})); }, L"Clone");
    const ULONG handle = dst[0]->GetHandle();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ip->GetINodeByHandle(handle), nullptr);
    EXPECT_EQ(ip->GetINodeByName(L"Box002"), nullptr);
    ASSERT_TRUE(host::Redo());
    INode* back = ip->GetINodeByHandle(handle);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->GetObjectRef(), nullptr);
    EXPECT_NE(back->GetObjectRef(), box->GetObjectRef());
}

} // namespace
} // namespace scenetest
