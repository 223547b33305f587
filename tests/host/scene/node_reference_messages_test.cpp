// A node announces a changed object, controller or material however the reference changed:
// through its setter, a direct ReplaceReference, a reference transfer, undo and redo; never
// while messages are off and never through the loader's RestoreReference. The test hooks for
// the change-tracking message and the second rename message.

#include <functional>

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/layer.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/notifycodes.h"
#include "sdk/standardclasses.h"

using namespace scenetest;

namespace {

using NodeReferenceMessagesTest = SceneTest;

template <class T> T* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<T*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

struct SlotCase {
    const char* what;
    int ref;
    std::function<ReferenceTarget*()> make;
    std::vector<RefMessage> heard;
};

const std::vector<RefMessage> kStructure = {REFMSG_SUBANIM_NUMBER_CHANGED,
                                            REFMSG_SUBANIM_STRUCTURE_CHANGED};

std::vector<SlotCase> Slots() {
    return {
        {"object", NODE_OBJECT_REF, [] { return host::NewDummyObject(); }, kStructure},
        {"transform controller", NODE_TM_REF,
         [] { return host::NewDefaultController(SCLASS_CTRL_MATRIX3); }, kStructure},
        {"visibility controller", NODE_VIS_REF,
         [] { return host::NewDefaultController(SCLASS_CTRL_FLOAT); }, kStructure},
        {"material",
         NODE_MTL_REF,
         [] { return Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID); },
         {REFMSG_NODE_MATERIAL_CHANGED}},
    };
}

// The ways a reference of the node can be changed.
struct Way {
    const char* what;
    std::function<void(INode*, int, ReferenceTarget*)> change;
};

std::vector<Way> Ways() {
    return {
        {"replace", [](INode* n, int ref, ReferenceTarget* t) { n->ReplaceReference(ref, t); }},
        {"transfer",
         [](INode* n, int ref, ReferenceTarget* t) {
             ReferenceTarget* old = n->GetReference(ref);
             ASSERT_NE(old, nullptr);
             old->TransferReferences(t);
         }},
    };
}

TEST_F(NodeReferenceMessagesTest, EveryWayOfChangingAReferenceAnnouncesIt) {
    for (const SlotCase& slot : Slots()) {
        for (const Way& way : Ways()) {
            SCOPED_TRACE(std::string(slot.what) + " by " + way.what);
            host::test::ResetSceneForTest();
            INode* node = MakeNode(L"n");
            // A transfer needs something to transfer from.
            if (!node->GetReference(slot.ref)) node->ReplaceReference(slot.ref, slot.make());
            ReferenceTarget* next = slot.make();
            Watcher watcher({node});
            Undoable([&] { way.change(node, slot.ref, next); });
            ASSERT_EQ(node->GetReference(slot.ref), next);
            EXPECT_EQ(watcher.Messages(), slot.heard);

            watcher.heard.clear();
            ASSERT_TRUE(host::Undo());
            EXPECT_NE(node->GetReference(slot.ref), next);
            EXPECT_EQ(watcher.Messages(), slot.heard);
            watcher.heard.clear();
            ASSERT_TRUE(host::Redo());
            EXPECT_EQ(node->GetReference(slot.ref), next);
            EXPECT_EQ(watcher.Messages(), slot.heard);
        }
    }
}

TEST_F(NodeReferenceMessagesTest, QuietReplacementAndTheLoaderSayNothing) {
    for (const SlotCase& slot : Slots()) {
        SCOPED_TRACE(slot.what);
        host::test::ResetSceneForTest();
        INode* node = MakeNode(L"n");
        Watcher watcher({node});
        ReferenceTarget* quiet = slot.make();
        DisableRefMsgs();
        node->ReplaceReference(slot.ref, quiet);
        EnableRefMsgs();
        EXPECT_EQ(node->GetReference(slot.ref), quiet);
        EXPECT_TRUE(watcher.heard.empty());

        ReferenceTarget* loaded = slot.make();
        host::RestoreReference(node, slot.ref, loaded);
        EXPECT_EQ(node->GetReference(slot.ref), loaded);
        EXPECT_TRUE(watcher.heard.empty());
        quiet->MaybeAutoDelete(); // the loader's form deletes nothing
    }
}

TEST_F(NodeReferenceMessagesTest, LayerMovesAreAnnouncedByTheLayerNotTheNode) {
    INode* node = MakeNode(L"n");
    ILayer* layer = ip13()->GetLayerManager()->CreateLayer(L"other");
    Watcher watcher({node});
    host::test::ClearNotificationLog();
    layer->AddToLayer(node);
    EXPECT_TRUE(watcher.heard.empty());
    EXPECT_EQ(Logged({NOTIFY_NODE_LAYER_CHANGED}), std::vector<int>{NOTIFY_NODE_LAYER_CHANGED});
}

TEST_F(NodeReferenceMessagesTest, ChangeTrackingHookSendsItsPart) {
    INode* node = MakeNode(L"n");
    Watcher watcher({node});
    host::test::SendChangeTracking(node, false);
    host::test::SendChangeTracking(node, true);
    ASSERT_EQ(watcher.heard.size(), 2u);
    EXPECT_EQ(watcher.heard[0].message, REFMSG_CHANGE_TRACKING);
    EXPECT_EQ(watcher.heard[0].part, PartID(0));
    EXPECT_EQ(watcher.heard[1].part, PartID(1));
}

TEST_F(NodeReferenceMessagesTest, RenameHookChoosesOneOfTheTwoRenameMessages) {
    auto* mod = Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID);
    ASSERT_NE(mod, nullptr);
    Watcher watcher({mod});
    mod->SetName(WStr(L"first"));
    host::test::SetModifierRenameMessage(REFMSG_MODIFIER_RENAMED);
    mod->SetName(WStr(L"second"));
    host::test::SetModifierRenameMessage(REFMSG_CHANGE); // not a rename message: ignored
    mod->SetName(WStr(L"third"));
    host::test::SetModifierRenameMessage(REFMSG_NODE_NAMECHANGE);
    mod->SetName(WStr(L"fourth"));
    EXPECT_EQ(watcher.Messages(),
              (std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE, REFMSG_MODIFIER_RENAMED,
                                       REFMSG_MODIFIER_RENAMED, REFMSG_NODE_NAMECHANGE}));
}

} // namespace
