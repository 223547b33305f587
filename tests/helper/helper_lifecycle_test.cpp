// A helper's life in the process: the list of every helper, the queue of helpers read from a
// file and its one registration, the per-helper layer notification, the node-event callback
// that turns group changes into the records' message, the small answers other parts read, and
// the reloads a render makes when the proxy choices differ.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/codes.h"
#include "helper/fileopen.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "helper_fixture.h"
#include "reference_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/notify.h"
#include "sdk/sceneevents.h"
#include "sdk/scenehost.h"

namespace {

using helpertest::HelperFixture;

std::vector<TorvanesHelper*> Helpers(const Tab<TorvanesHelper*>& tab) {
    std::vector<TorvanesHelper*> out;
    for (int i = 0; i < tab.Count(); ++i)
        out.push_back(tab[i]);
    return out;
}

// Counts one message that a node sends its dependents.
class NodeWatch : public ReferenceMaker {
public:
    NodeWatch(INode* node, RefMessage watched) : watched_(watched) { ReplaceReference(0, node); }
    ~NodeWatch() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return node_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == watched_) ++heard;
        return REF_STOP;
    }
    int heard = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { node_ = t; }

private:
    RefMessage watched_;
    ReferenceTarget* node_ = nullptr;
};

class HelperLifecycleTest : public HelperFixture {
protected:
    void TearDown() override {
        for (int code : {NOTIFY_FILE_POST_OPEN, PostMergeNotification})
            UnRegisterNotification(ProcessPendingHelpers, nullptr, code);
        HelperFixture::TearDown();
    }
    TorvanesHelper* Create(BOOL loading) {
        return static_cast<TorvanesHelper*>(
            static_cast<Animatable*>(GetTorvanesHelperDesc()->Create(loading)));
    }
};

TEST_F(HelperLifecycleTest, EveryHelperIsListedInCreationOrderUntilItGoes) {
    INode* second = nullptr;
    TorvanesHelper* a = NewHelper(L"A");
    TorvanesHelper* b = NewHelper(L"B", &second);
    TorvanesHelper* c = NewHelper(L"C");
    EXPECT_EQ(Helpers(AllHelpers()), (std::vector<TorvanesHelper*>{a, b, c}));
    ip->DeleteNode(second);
    EXPECT_EQ(Helpers(AllHelpers()), (std::vector<TorvanesHelper*>{a, c}));
    EXPECT_EQ(Helpers(PendingHelpers()), std::vector<TorvanesHelper*>{});
}

TEST_F(HelperLifecycleTest, HelpersReadFromAFileWaitInOneQueueWithOneRegistration) {
    // An earlier file read may have left its registration (its pass is not built here).
    for (int code : {NOTIFY_FILE_POST_OPEN, PostMergeNotification})
        UnRegisterNotification(ProcessPendingHelpers, nullptr, code);
    const int opens = host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_OPEN);
    const int merges = host::test::RegisteredNotificationCount(PostMergeNotification);
    TorvanesHelper* first = Create(TRUE);
    TorvanesHelper* second = Create(TRUE);
    EXPECT_EQ(Helpers(PendingHelpers()), (std::vector<TorvanesHelper*>{first, second}));
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_OPEN), opens + 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(PostMergeNotification), merges + 1);

    // A helper that goes before the pass leaves the queue.
    first->DeleteMe();
    EXPECT_EQ(Helpers(PendingHelpers()), std::vector<TorvanesHelper*>{second});
    second->DeleteMe();
    EXPECT_EQ(PendingHelpers().Count(), 0);
    // A new queue does not register a second time.
    TorvanesHelper* third = Create(TRUE);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_OPEN), opens + 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(PostMergeNotification), merges + 1);
    third->DeleteMe();

    TorvanesHelper* made = Create(FALSE);
    EXPECT_EQ(PendingHelpers().Count(), 0) << "a helper the user makes is not queued";
    EXPECT_NE(made->GetBlock(), nullptr);
    made->DeleteMe();
}

TEST_F(HelperLifecycleTest, EachHelperListensForDeletedLayersWhileItLives) {
    const int before = host::test::RegisteredNotificationCount(NOTIFY_LAYER_DELETED);
    INode* node = nullptr;
    NewHelper(L"A", &node);
    NewHelper(L"B");
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_LAYER_DELETED), before + 2);
    ip->DeleteNode(node);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_LAYER_DELETED), before + 1);
}

TEST_F(HelperLifecycleTest, GroupChangesReachTheNodesDependentsAtTheIdlePoint) {
    INode* box = Dummy(L"box");
    NodeWatch watch(box, RefMsgNodeEvent);
    INode* helperNode = nullptr;
    NewHelper(L"Ref", &helperNode);
    box->SetGroupHead(TRUE);
    EXPECT_EQ(watch.heard, 0) << "delivered at the idle point, not at once";
    host::ProcessEvents();
    EXPECT_EQ(watch.heard, 1);

    // One watch serves every helper: a change is heard once, however many helpers there are,
    // while any helper is left.
    INode* otherNode = nullptr;
    NewHelper(L"Other", &otherNode);
    box->SetGroupHead(FALSE);
    host::ProcessEvents();
    EXPECT_EQ(watch.heard, 2);
    ip->DeleteNode(helperNode);
    box->SetGroupHead(TRUE);
    host::ProcessEvents();
    EXPECT_EQ(watch.heard, 3);

    // A node deleted before the idle point is passed over.
    box->SetGroupHead(FALSE);
    INode* gone = Dummy(L"gone");
    gone->SetGroupHead(TRUE);
    ip->DeleteNode(gone);
    host::ProcessEvents();
    EXPECT_EQ(watch.heard, 4);

    // The last helper takes the watch along; the next helper brings it back.
    ip->DeleteNode(otherNode);
    box->SetGroupHead(TRUE);
    host::ProcessEvents();
    EXPECT_EQ(watch.heard, 4);
    NewHelper(L"Again");
    box->SetGroupHead(FALSE);
    host::ProcessEvents();
    EXPECT_EQ(watch.heard, 5);
}

TEST_F(HelperLifecycleTest, TheHelperOfANode) {
    INode* node = nullptr;
    TorvanesHelper* helper = NewHelper(L"Ref", &node);
    EXPECT_EQ(GetTorvanesHelperOf(node), helper);
    EXPECT_EQ(GetTorvanesHelperOf(Dummy(L"box")), nullptr);
    EXPECT_EQ(GetTorvanesHelperOf(nullptr), nullptr);
    EXPECT_EQ(helper->GetInterface(TorvanesHelperInterface::kID),
              static_cast<BaseInterface*>(static_cast<TorvanesHelperInterface*>(helper)));
    EXPECT_EQ(helper->GetInterface(Interface_ID(1, 2)), nullptr);
}

TEST_F(HelperLifecycleTest, TheProxyChoicesThatAskForASwap) {
    struct Case {
        int viewport;
        int render;
        int loaded;
        int nested;
        BOOL swap;
    } cases[] = {
        {0, 0, 0, 0, FALSE}, {1, 1, 1, 0, FALSE}, {1, 0, 0, 0, TRUE},
        {0, 1, 1, 0, TRUE},  {0, 0, 1, 1, TRUE},  {0, 0, 0, 1, FALSE},
    };
    TorvanesHelper* helper = NewHelper(L"Ref");
    helper->SetAccessorEnabled(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.viewport << c.render << c.loaded << c.nested);
        helper->GetBlock()->SetValue(kHelperUseProxyInViewport, 0, c.viewport);
        helper->GetBlock()->SetValue(kHelperUseProxyInRender, 0, c.render);
        helper->SetLoaded(c.loaded);
        helper->SetNestedProxySwap(c.nested);
        EXPECT_EQ(helper->NeedsProxySwap(), c.swap);
    }
    helper->SetAccessorEnabled(1);
}

// Referenced files rendered: the scene the render sees and the one after it.
class HelperRenderTest : public reftest::ReferenceTest {};

TEST_F(HelperRenderTest, ARenderReloadsWhenTheProxyChoicesDiffer) {
    const WStr main = WriteFile(L"main.max", [&] { Dummy(L"Main"); });
    const WStr proxy = WriteFile(L"proxy.max", [&] { Dummy(L"Proxy"); });
    // A file holding a nested reference to main.max that renders its proxy.
    const WStr outer = WriteFile(L"outer.max", [&] {
        Dummy(L"Outer");
        TorvanesHelper* nested = AddHelper(main, L"Nested");
        SetHelperParam(nested, kHelperProxyFileName, proxy);
        SetHelperParam(nested, kHelperUseProxyInRender, 1);
    });
    struct Case {
        const char* what;
        bool nested;
        int viewportProxy;
        int renderProxy;
        const wchar_t* rendered; // the node the scene holds while the render runs
        const wchar_t* shown;    // and before and after it
        int brackets;            // one for the reloads at the start, one at the end
    } cases[] = {
        {"no proxy", false, 0, 0, L"Main", L"Main", 0},
        {"the proxy in both", false, 1, 1, L"Proxy", L"Proxy", 0},
        {"the proxy in the render only", false, 0, 1, L"Proxy", L"Main", 2},
        {"the proxy in the viewport only", false, 1, 0, L"Main", L"Proxy", 2},
        {"a nested reference with a render proxy", true, 0, 0, L"Proxy", L"Main", 2},
    };
    struct Seen {
        bool main = false;
        bool proxy = false;
    };
    const NOTIFYPROC note = [](void* p, NotifyInfo*) {
        auto* seen = static_cast<Seen*>(p);
        seen->main = GetCOREInterface()->GetINodeByName(L"Main") != nullptr;
        seen->proxy = GetCOREInterface()->GetINodeByName(L"Proxy") != nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = AddHelper(c.nested ? outer : main);
        SetHelperParam(helper, kHelperProxyFileName, proxy);
        SetHelperParam(helper, kHelperUseProxyInViewport, c.viewportProxy);
        SetHelperParam(helper, kHelperUseProxyInRender, c.renderProxy);
        ASSERT_EQ(::LoadReference(helper), 1);
        EXPECT_EQ(CountNodes(c.shown), 1);

        // Noted after the helpers' own handlers, which registered first.
        Seen seen;
        RegisterNotification(note, &seen, NOTIFY_PRE_RENDER);
        ClearNotifications();
        host::test::Render();
        UnRegisterNotification(note, &seen, NOTIFY_PRE_RENDER);
        EXPECT_TRUE(std::wstring(c.rendered) == L"Main" ? seen.main : seen.proxy)
            << "the render sees " << (seen.main ? "Main " : "") << (seen.proxy ? "Proxy" : "");
        EXPECT_FALSE(std::wstring(c.rendered) == L"Main" ? seen.proxy : seen.main);
        EXPECT_EQ(Broadcasts(OperationBeginNotification), c.brackets);
        EXPECT_EQ(CountNodes(L"Main") + CountNodes(L"Proxy"), 1);
        EXPECT_EQ(CountNodes(c.shown), 1) << "after the render";
    }
}

TEST_F(HelperLifecycleTest, TheFileInUseAndTheManagersSelection) {
    const std::filesystem::path folder = ip->GetDir(APP_TEMP_DIR);
    const std::wstring main = (folder / "main.max").wstring();
    const std::wstring proxy = (folder / "proxy.max").wstring();
    std::ofstream(folder / "main.max") << "main";
    std::ofstream(folder / "proxy.max") << "proxy";
    TorvanesHelper* helper = NewHelper(L"Ref");
    IParamBlock2* block = helper->GetBlock();
    helper->SetAccessorEnabled(0);
    EXPECT_EQ(helper->GetActiveFilePath(), WStr());
    block->SetValue(kHelperFileName, 0, main.c_str());
    block->SetValue(kHelperProxyFileName, 0, proxy.c_str());
    EXPECT_EQ(helper->GetActiveFilePath(), WStr(main.c_str()));
    block->SetValue(kHelperUseProxyInViewport, 0, 1);
    EXPECT_EQ(helper->GetActiveFilePath(), WStr(proxy.c_str()));
    std::filesystem::remove(proxy);
    EXPECT_EQ(helper->GetActiveFilePath(), WStr()) << "a missing file has no full path";
    std::filesystem::remove(main);

    EXPECT_EQ(helper->GetSelectedInManager(), 1);
    block->SetValue(kHelperSelectedInManager, 0, 0);
    EXPECT_EQ(helper->GetSelectedInManager(), 0);
    helper->SetAccessorEnabled(1);

    // A helper without a block answers nothing.
    auto* bare = new TorvanesHelper(FALSE);
    EXPECT_EQ(bare->GetSelectedInManager(), 0);
    EXPECT_EQ(bare->NeedsProxySwap(), FALSE);
    EXPECT_EQ(bare->GetActiveFilePath(), WStr());
    bare->DeleteMe();
}

} // namespace
