// The scene-wide notification set: its registration and reset, the forwarders that turn host
// notifications into the records' own messages, the suspend counter, the changes-suspended and
// render flags, and the small callbacks.

#include <gtest/gtest.h>

#include "core/codes.h"
#include "core/opstate.h"
#include "helper/bracket.h"
#include "helper/loadreference.h"
#include "helper/notifications.h"
#include "scenework_fixture.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "sdk/layer.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"

namespace {

using scenetest::SceneWorkTest;

// A maker that notes the messages its target sends, with their parts.
class Listener : public ReferenceMaker {
public:
    explicit Listener(ReferenceTarget* target) { ReplaceReference(0, target); }
    ~Listener() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle from, PartID& part,
                               RefMessage message, BOOL) override {
        if (message >= 0x8663DF11 && message <= 0x8663DFFF) heard.push_back({message, part, from});
        return REF_STOP;
    }
    struct Heard {
        RefMessage message;
        PartID part;
        RefTargetHandle from;
        bool operator==(const Heard& o) const {
            return message == o.message && part == o.part && from == o.from;
        }
    };
    std::vector<Heard> heard;

protected:
    void SetReference(int, RefTargetHandle t) override { target_ = t; }

private:
    ReferenceTarget* target_ = nullptr;
};

using Heard = Listener::Heard;

// The codes of the scene-wide set, in registration order.
const int kSceneWideCodes[] = {13,
                               14,
                               9,
                               5,
                               7,
                               59,
                               150,
                               199,
                               197,
                               132,
                               130,
                               64,
                               68,
                               153,
                               103,
                               104,
                               113,
                               115,
                               114,
                               116,
                               20,
                               21,
                               PostMergeNotification,
                               213,
                               214,
                               184,
                               185,
                               188,
                               10};

class NotificationsTest : public SceneWorkTest {
protected:
    std::vector<int> Counts() {
        std::vector<int> out;
        for (int code : kSceneWideCodes)
            out.push_back(host::test::RegisteredNotificationCount(code));
        return out;
    }
};

TEST_F(NotificationsTest, TheFirstHelperRegistersTheSetOnceAndAResetTakesItAway) {
    const std::vector<int> before = Counts();
    NewHelper(L"First");
    EXPECT_TRUE(AreSceneWideCallbacksRegistered());
    std::vector<int> once = Counts();
    for (std::size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(once[i] - before[i], 1) << kSceneWideCodes[i];
    NewHelper(L"Second");
    EXPECT_EQ(Counts(), once) << "a second helper registers nothing scene-wide";

    // An open of another kind of file leaves everything; an ordinary open, a reset and a new
    // scene take the set away and clear the operation state, the bracket flag and the stack.
    for (int code : {NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW}) {
        SCOPED_TRACE(code);
        RegisterSceneWideCallbacks();
        int other = 1;
        if (code == NOTIFY_FILE_PRE_OPEN) {
            BroadcastNotification(code, &other);
            EXPECT_TRUE(AreSceneWideCallbacksRegistered());
            BroadcastNotification(NOTIFY_FILE_POST_OPEN); // as the host pairs them
        }
        SetOperationState(OpLoad);
        auto* path = new WStr(L"/files/a.max");
        LoadingFilesStack().Append(1, &path);
        int ordinary = 0;
        BroadcastNotification(code, &ordinary);
        if (code == NOTIFY_FILE_PRE_OPEN) BroadcastNotification(NOTIFY_FILE_POST_OPEN);
        EXPECT_FALSE(AreSceneWideCallbacksRegistered());
        EXPECT_EQ(Counts(), before);
        EXPECT_EQ(GetOperationState(), OpIdle);
        EXPECT_EQ(LoadingFilesStack().Count(), 0);
    }
    RegisterSceneWideCallbacks();
    EXPECT_EQ(Counts(), once) << "the next helper registers the whole set again";
}

TEST_F(NotificationsTest, ALinkTellsTheNodeAndANonRootParent) {
    NewHelper(L"Ref");
    INode* parent = Dummy(L"Parent");
    INode* child = Dummy(L"Child");
    Listener onChild(child);
    Listener onParent(parent);

    parent->AttachChild(child, TRUE);
    EXPECT_EQ(onChild.heard, (std::vector<Heard>{{RefMsgNodeNotice, 0, child}}));
    EXPECT_EQ(onParent.heard,
              (std::vector<Heard>{{RefMsgChildNotice, reinterpret_cast<PartID>(child), parent}}));

    onChild.heard.clear();
    onParent.heard.clear();
    ip->GetRootNode()->AttachChild(child, TRUE);
    EXPECT_EQ(onChild.heard, (std::vector<Heard>{{RefMsgNodeNotice, 0, child}}))
        << "under the scene root only the node hears it";
    EXPECT_TRUE(onParent.heard.empty());
}

TEST_F(NotificationsTest, PropertyEditsAndLayerChangesAreForwardedFromEachNode) {
    NewHelper(L"Ref");
    INode* a = Dummy(L"A");
    INode* b = Dummy(L"B");
    Listener onA(a);
    Listener onB(b);
    INodeTab both;
    both.AppendNode(a);
    both.AppendNode(b);
    const struct {
        int code;
        RefMessage message;
    } lists[] = {{199, RefMsgForward199},
                 {197, RefMsgForward197},
                 {132, RefMsgForward132},
                 {130, RefMsgForward130}};
    for (const auto& c : lists) {
        onA.heard.clear();
        onB.heard.clear();
        BroadcastNotification(c.code, &both);
        EXPECT_EQ(onA.heard, (std::vector<Heard>{{c.message, 0, a}})) << c.code;
        EXPECT_EQ(onB.heard, (std::vector<Heard>{{c.message, 0, b}})) << c.code;
    }

    onA.heard.clear();
    ILayer* walls = ip->GetLayerManager()->CreateLayer(L"Walls");
    walls->AddToLayer(a);
    EXPECT_EQ(onA.heard,
              (std::vector<Heard>{{RefMsgForward150, reinterpret_cast<PartID>(walls), a}}));
}

TEST_F(NotificationsTest, StructureNoticesPassOnlyWhileTheSystemIsIdle) {
    NewHelper(L"Ref");
    Object* object = host::NewDummyObject();
    INode* node = ip->CreateObjectNode(object, L"Box");
    Listener onNode(node);
    NotifyCustAttribChange change{object, nullptr};
    const std::vector<Heard> both = {{RefMsgForward213, 213, node}, {RefMsgForward213, 214, node}};

    BroadcastNotification(213, &change);
    BroadcastNotification(214, &change);
    EXPECT_EQ(onNode.heard, both) << "from the object, propagated to the node's dependents";

    for (int state : {OpLoad, OpUnload, OpPreSaveCollect, OpPreSaveHold, OpPostSave}) {
        onNode.heard.clear();
        SetOperationState(state);
        BroadcastNotification(213, &change);
        BroadcastNotification(214, &change);
        EXPECT_TRUE(onNode.heard.empty()) << state;
    }
    SetOperationState(OpIdle);
    onNode.heard.clear();
    OnFilePreOpen(nullptr, nullptr); // while a file opens
    BroadcastNotification(213, &change);
    OnFilePostOpen(nullptr, nullptr);
    EXPECT_TRUE(onNode.heard.empty());
    NotifyCustAttribChange nothing{nullptr, nullptr};
    BroadcastNotification(213, &nothing);
    EXPECT_TRUE(onNode.heard.empty());
}

TEST_F(NotificationsTest, TheSuspendCounterAndTheChangesFlagFollowTheHostsPairs) {
    NewHelper(L"Ref");
    ResetMergeSuspendCount();
    BroadcastNotification(NOTIFY_MERGE_SUSPEND_BEGIN);
    BroadcastNotification(NOTIFY_MERGE_SUSPEND_BEGIN);
    EXPECT_EQ(GetMergeSuspendCount(), 2);
    BroadcastNotification(NOTIFY_MERGE_SUSPEND_END);
    EXPECT_EQ(GetMergeSuspendCount(), 1);
    ResetMergeSuspendCount();
    EXPECT_EQ(GetMergeSuspendCount(), 0);

    for (int on : {NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_PRE_MODIFIER_DELETED}) {
        SetChangesSuspended(0);
        BroadcastNotification(on);
        EXPECT_EQ(GetChangesSuspended(), 1) << on;
    }
    for (int off : {NOTIFY_POST_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_DELETED}) {
        SetChangesSuspended(1);
        BroadcastNotification(off);
        EXPECT_EQ(GetChangesSuspended(), 0) << off;
    }
}

TEST_F(NotificationsTest, ARenderWithoutProxySwapsSetsTheFlagAndOpensNoBracket) {
    NewHelper(L"Ref");
    std::vector<int> flags;
    const NOTIFYPROC note = [](void* p, NotifyInfo*) {
        static_cast<std::vector<int>*>(p)->push_back(IsRenderInProgress());
    };
    host::test::ClearNotificationLog();
    RegisterNotification(note, &flags, NOTIFY_PRE_RENDER);
    RegisterNotification(note, &flags, NOTIFY_POST_RENDER);
    host::test::Render();
    UnRegisterNotification(note, &flags, NOTIFY_PRE_RENDER);
    UnRegisterNotification(note, &flags, NOTIFY_POST_RENDER);
    EXPECT_EQ(flags, (std::vector<int>{1, 0}));
    EXPECT_EQ(IsRenderInProgress(), 0);
    EXPECT_EQ(host::test::NotificationLog(),
              (std::vector<int>{NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER}));
}

TEST_F(NotificationsTest, TheManagerRefreshWaitsForIdleAndTheDeleteRefreshRunsOnce) {
    NewHelper(L"Ref");
    // A one-shot 69 clears the undo buffer once and unregisters itself.
    theHold.Begin();
    Dummy(L"Undoable");
    theHold.Accept(L"Create");
    ASSERT_EQ(host::test::UndoEntryCount(), 1);
    RegisterNotification(&RefreshAfterDelete, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
    ip->DeleteNode(Dummy(L"Gone"));
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SCENE_POST_DELETED_NODE), 0);

    // Without a manager window the refresh does nothing, idle or not.
    SetOperationState(OpLoad);
    RefreshManagerIfIdle(nullptr, nullptr);
    SetOperationState(OpIdle);
    RefreshManagerIfIdle(nullptr, nullptr);
}

TEST_F(NotificationsTest, AHelpersNodeStaysFrozen) {
    NewHelper(L"Ref");
    INode* helperNode = ip->GetINodeByName(L"Ref");
    INode* other = Dummy(L"Other");
    helperNode->Freeze(TRUE);
    other->Freeze(TRUE);
    helperNode->Freeze(FALSE);
    other->Freeze(FALSE);
    EXPECT_TRUE(helperNode->IsFrozen());
    EXPECT_FALSE(other->IsFrozen());
}

} // namespace
