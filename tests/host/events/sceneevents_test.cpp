// The scene event manager: node events gathered per callback and delivered only at the idle
// point, with de-duplicated handles, polling, delay and re-entrant callbacks.

#include <algorithm>
#include <chrono>
#include <functional>

#include "host/scene/scenetest.h"
#include "sdk/sceneevents.h"
#include "sdk/timer.h"

namespace scenetest {
namespace {

// Records every delivery as "<event> <handles...>".
class Recorder : public INodeEventCallback {
public:
    void Added(NodeKeyTab& n) override { Note(L"added", n); }
    void Deleted(NodeKeyTab& n) override { Note(L"deleted", n); }
    void SelectionChanged(NodeKeyTab& n) override { Note(L"selectionChanged", n); }
    void GroupChanged(NodeKeyTab& n) override { Note(L"groupChanged", n); }
    void CallbackBegin() override { log.push_back(L"begin"); }
    void CallbackEnd() override { log.push_back(L"end"); }

    std::vector<std::wstring> log;
    std::function<void()> onEvent;

private:
    void Note(const wchar_t* event, NodeKeyTab& nodes) {
        std::wstring line = event;
        for (int i = 0; i < nodes.Count(); ++i)
            line += L" " + std::to_wstring(nodes[i]);
        log.push_back(line);
        if (onEvent) onEvent();
    }
};

class SceneEventsTest : public SceneTest {
protected:
    void TearDown() override {
        for (CallbackKey key : keys)
            events->UnRegisterCallback(key);
        host::test::ClearFakeClock();
        SceneTest::TearDown();
    }
    CallbackKey Register(Recorder& r, BOOL polling = FALSE, DWORD delay = 0) {
        CallbackKey key = events->RegisterCallback(&r, polling, delay);
        keys.push_back(key);
        return key;
    }
    static std::wstring H(INode* n) { return std::to_wstring(n->GetHandle()); }

    ISceneEventManager* events = GetISceneEventManager();
    std::vector<CallbackKey> keys;
    Recorder rec;
};

TEST_F(SceneEventsTest, ManagerIsTheCoreInterfaceOfItsId) {
    EXPECT_EQ(GetCOREInterface(SCENE_EVENT_MANAGER_INTERFACE), events);
}

TEST_F(SceneEventsTest, EventsWaitForTheIdlePoint) {
    Register(rec);
    INode* a = MakeNode(L"a");
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(host::test::PendingSceneEventCount(), 1);
    host::ProcessEvents();
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"begin", L"added " + H(a), L"end"}));
    host::ProcessEvents();
    EXPECT_EQ(rec.log.size(), 3u); // nothing twice
}

TEST_F(SceneEventsTest, EachKindIsOneBatchWithEachHandleOnce) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    Register(rec);
    ip->SelectNode(a);
    ip->SelectNode(b, 0);
    ip->ClearNodeSelection();
    a->SetGroupHead(TRUE);
    a->SetGroupMember(TRUE);
    b->SetGroupHead(FALSE); // no change, no event
    INode* c = MakeNode(L"c");
    const std::wstring hc = H(c);
    ip->DeleteNode(c);
    host::ProcessEvents();
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"begin", L"added " + hc, L"deleted " + hc,
                                                  L"selectionChanged " + H(a) + L" " + H(b),
                                                  L"groupChanged " + H(a), L"end"}));
    // The deleted node's handle no longer resolves.
    EXPECT_EQ(ip->GetINodeByHandle(static_cast<ULONG>(std::stoul(hc))), nullptr);
}

// Many events of the same nodes before an idle point (a script reloading without one) give
// each handle once, in the order first gathered; what is delivered or reset is gathered anew.
TEST_F(SceneEventsTest, HandlesKeepTheOrderFirstGatheredAndComeAgainAfterEachDelivery) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    INode* c = MakeNode(L"c");
    CallbackKey key = Register(rec, TRUE);
    for (int round = 0; round < 50; ++round) {
        for (INode* n : {c, a, b})
            n->SetGroupHead(TRUE);
        for (INode* n : {b, a, c})
            n->SetGroupHead(FALSE);
    }
    EXPECT_EQ(host::test::PendingSceneEventCount(), 3);
    events->TriggerMessages(key);
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{
                           L"begin", L"groupChanged " + H(c) + L" " + H(a) + L" " + H(b), L"end"}));

    rec.log.clear();
    a->SetGroupHead(TRUE);
    c->SetGroupHead(TRUE);
    a->SetGroupHead(FALSE);
    events->TriggerMessages(key);
    EXPECT_EQ(rec.log,
              (std::vector<std::wstring>{L"begin", L"groupChanged " + H(a) + L" " + H(c), L"end"}));

    rec.log.clear();
    b->SetGroupHead(TRUE);
    events->ResetMessages(key);
    b->SetGroupHead(FALSE);
    events->TriggerMessages(key);
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"begin", L"groupChanged " + H(b), L"end"}));
}

TEST_F(SceneEventsTest, UndoAndRedoOfACreationAreEventsToo) {
    Undoable([&] { MakeNode(L"a"); });
    Register(rec);
    host::Undo();
    host::Redo();
    host::ProcessEvents();
    ASSERT_EQ(rec.log.size(), 4u);
    EXPECT_EQ(rec.log[1].rfind(L"added", 0), 0u);
    EXPECT_EQ(rec.log[2].rfind(L"deleted", 0), 0u);
}

TEST_F(SceneEventsTest, EveryCallbackGetsItsOwnCopyInRegistrationOrder) {
    Recorder second;
    std::vector<std::wstring> order;
    rec.onEvent = [&] { order.push_back(L"first"); };
    second.onEvent = [&] { order.push_back(L"second"); };
    Register(rec);
    Register(second);
    MakeNode(L"a");
    host::ProcessEvents();
    EXPECT_EQ(order, (std::vector<std::wstring>{L"first", L"second"}));
}

TEST_F(SceneEventsTest, EventsACallbackCausesWaitForTheNextIdlePoint) {
    Register(rec);
    INode* a = MakeNode(L"a");
    rec.onEvent = [&] {
        rec.onEvent = nullptr;
        ip->SelectNode(a);
    };
    host::ProcessEvents();
    EXPECT_EQ(rec.log.size(), 3u);
    EXPECT_EQ(host::test::PendingSceneEventCount(), 1);
    host::ProcessEvents();
    EXPECT_EQ(rec.log.back(), L"end");
    EXPECT_EQ(rec.log[4], L"selectionChanged " + H(a));
}

TEST_F(SceneEventsTest, UnregisteringDropsWhatWasGatheredAlsoDuringDelivery) {
    CallbackKey key = Register(rec);
    MakeNode(L"a");
    events->UnRegisterCallback(key);
    host::ProcessEvents();
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(events->GetCallbackByKey(key), nullptr);

    // A callback that unregisters itself hears no further event of the batch, nor the end.
    key = Register(rec);
    INode* b = MakeNode(L"b");
    ip->SelectNode(b);
    rec.onEvent = [&] { events->UnRegisterCallback(key); };
    host::ProcessEvents();
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"begin", L"added " + H(b)}));
}

TEST_F(SceneEventsTest, KeysAreNeverReused) {
    CallbackKey a = Register(rec);
    events->UnRegisterCallback(a);
    CallbackKey b = Register(rec);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(events->GetKeyByCallback(&rec), b);
    EXPECT_EQ(events->RegisterCallback(nullptr), 0u);
}

TEST_F(SceneEventsTest, PollingCallbacksWaitForTriggerMessages) {
    CallbackKey key = Register(rec, TRUE);
    INode* a = MakeNode(L"a");
    host::ProcessEvents();
    EXPECT_TRUE(rec.log.empty());
    events->TriggerMessages(key);
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"begin", L"added " + H(a), L"end"}));
    MakeNode(L"b");
    events->ResetMessages(key);
    events->TriggerMessages(key);
    EXPECT_EQ(rec.log.size(), 3u);
}

TEST_F(SceneEventsTest, DelayedCallbacksWaitUntilTheDelayHasPassed) {
    using namespace std::chrono_literals;
    host::test::SetFakeClock(1s);
    Register(rec, FALSE, 500);
    MakeNode(L"a");
    host::test::AdvanceFakeClock(499ms);
    host::ProcessEvents();
    EXPECT_TRUE(rec.log.empty());
    host::test::AdvanceFakeClock(1ms);
    host::ProcessEvents();
    EXPECT_EQ(rec.log.size(), 3u);
}

TEST_F(SceneEventsTest, ClearingTheSceneDropsGatheredEvents) {
    Register(rec);
    MakeNode(L"a");
    host::test::ResetSceneForTest();
    host::ProcessEvents();
    EXPECT_TRUE(rec.log.empty());
}

// A script that reloads all day reaches no idle point: what is gathered for a callback stays
// bounded. Past a few thousand handles, nodes that came and went unheard are dropped from both
// kinds, and nodes gone since from the kinds other than their deletion; every living node and
// every deletion of a node the callback heard of still arrive.
TEST_F(SceneEventsTest, EventsGatheredWithoutAnIdlePointStayBounded) {
    INode* kept = MakeNode(L"kept");
    INode* heard = MakeNode(L"heard");
    Register(rec);
    host::ProcessEvents();
    rec.log.clear();
    const std::wstring heardHandle = H(heard);
    ip->DeleteNode(heard);
    int most = 0;
    for (int round = 0; round < 3000; ++round) {
        INode* passing = MakeNode(L"passing");
        passing->SetGroupHead(TRUE);
        ip->DeleteNode(passing);
        most = std::max(most, host::test::PendingSceneEventCount());
    }
    kept->SetGroupHead(TRUE);
    INode* last = MakeNode(L"last");
    EXPECT_LE(most, 4096 + 4) << "bounded while no idle point comes";
    host::ProcessEvents();
    // Of the passing nodes only those gathered since the last trim are left; the living nodes
    // and the deletion the callback must hear are there.
    ASSERT_EQ(rec.log.size(), 5u);
    const auto endsWith = [](const std::wstring& text, const std::wstring& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_EQ(rec.log[1].rfind(L"added ", 0), 0u);
    EXPECT_TRUE(endsWith(rec.log[1], L" " + H(last)));
    EXPECT_EQ(rec.log[2].rfind(L"deleted " + heardHandle + L" ", 0), 0u);
    EXPECT_EQ(rec.log[3].rfind(L"groupChanged ", 0), 0u);
    EXPECT_TRUE(endsWith(rec.log[3], L" " + H(kept)));
    EXPECT_LT(std::count(rec.log[1].begin(), rec.log[1].end(), L' '), 4096);
}

} // namespace
} // namespace scenetest
