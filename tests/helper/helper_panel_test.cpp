// The helper as the user works it: the parameter accessor (its reactions and the mirrored
// reload policies), the rollout with its browse and operation buttons, and the creation with one
// click. Reactions that run a load or unload can only be seen once those operations exist.

#include <algorithm>

#include "core/codes.h"
#include "helper/helperlists.h"
#include "helper_fixture.h"
#include "resources/resource.h"
#include "sdk/classdesc.h"
#include "sdk/iparamm2.h"
#include "sdk/macrorec.h"
#include "sdk/mousecreate.h"
#include "sdk/mtl.h"
#include "sdk/notify.h"
#include "sdk/refmessages.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"

namespace {

using helpertest::HelperFixture;
using host::ui::OpenFileAnswer;
using host::ui::Rollout;

// Notes the parameters that the block announces as changed.
class BlockWatch : public ReferenceMaker {
public:
    explicit BlockWatch(IParamBlock2* block) : block_(nullptr) { ReplaceReference(0, block); }
    ~BlockWatch() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE) changed.push_back(block_->LastNotifyParamID());
        return REF_STOP;
    }
    std::vector<ParamID> changed;

protected:
    void SetReference(int, RefTargetHandle t) override { block_ = static_cast<IParamBlock2*>(t); }

private:
    IParamBlock2* block_;
};

int Broadcasts(int code) {
    const auto& log = host::test::NotificationLog();
    return static_cast<int>(std::count(log.begin(), log.end(), code));
}

class HelperPanelTest : public HelperFixture {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        helper = NewHelper(L"Ref", &helperNode);
        block = helper->GetBlock();
        host::test::ClearViewRedraws();
    }
    Rollout OpenRollout() {
        ip->SetCurEditObject(helper);
        return Rollout::Find(IDD_HELPER_ROLLOUT);
    }

    TorvanesHelper* helper = nullptr;
    INode* helperNode = nullptr;
    IParamBlock2* block = nullptr;
};

// ---- The accessor ----

TEST_F(HelperPanelTest, TheReloadPoliciesMirrorEachOtherOnce) {
    struct Case {
        ParamID set;
        int value;
        int reloadIfChanged;
        int persistReloadType;
    } cases[] = {
        {kHelperReloadIfChanged, 1, 1, 1},   {kHelperReloadIfChanged, 0, 0, 0},
        {kHelperPersistReloadType, 1, 1, 1}, {kHelperPersistReloadType, 2, 0, 2},
        {kHelperPersistReloadType, 0, 0, 0},
    };
    BlockWatch watch(block);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.set << " := " << c.value);
        watch.changed.clear();
        block->SetValue(c.set, 0, c.value);
        EXPECT_EQ(block->GetInt(kHelperReloadIfChanged), c.reloadIfChanged);
        EXPECT_EQ(block->GetInt(kHelperPersistReloadType), c.persistReloadType);
        // The mirror write causes no reaction of its own.
        const ParamID other =
            c.set == kHelperReloadIfChanged ? kHelperPersistReloadType : kHelperReloadIfChanged;
        EXPECT_EQ(watch.changed, (std::vector<ParamID>{other, c.set}));
        EXPECT_EQ(helper->GetAccessorEnabled(), 1);
    }
}

TEST_F(HelperPanelTest, TheAccessorStandsAsideWhileSwitchedOffOrWithoutAHelper) {
    helper->SetAccessorEnabled(0);
    block->SetValue(kHelperReloadIfChanged, 0, 1);
    EXPECT_EQ(block->GetInt(kHelperPersistReloadType), 0);
    block->SetValue(kHelperActive, 0, 0);
    EXPECT_TRUE(host::test::ViewRedraws().empty());
    helper->SetAccessorEnabled(1);

    // A block of the helper's kind owned by something else.
    INode* other = Dummy(L"other");
    IParamBlock2* loose = CreateParameterBlock2(GetTorvanesHelperParamsDesc(), other);
    loose->SetValue(kHelperReloadIfChanged, 0, 1);
    EXPECT_EQ(loose->GetInt(kHelperPersistReloadType), 1) << "the declared default, unmirrored";
    loose->SetValue(kHelperPersistReloadType, 0, 0);
    EXPECT_EQ(loose->GetInt(kHelperReloadIfChanged), 1);
    loose->DeleteMe();
}

TEST_F(HelperPanelTest, SwitchingAReferenceOffRedrawsTheViews) {
    ip->SetTime(320);
    block->SetValue(kHelperActive, 0, 0);
    EXPECT_EQ(host::test::ViewRedraws(),
              (std::vector<host::test::ViewRedraw>{{320, REDRAW_NORMAL}}));
    block->SetValue(kHelperActive, 0, 1);
    EXPECT_EQ(host::test::ViewRedraws().size(), 1u);
}

TEST_F(HelperPanelTest, EachParameterReactsWithItsOperation) {
    struct Case {
        const char* name;
        ParamID id;
        int proxyInViewport;
        int unloads;
        int loads;
    } cases[] = {
        {"FileName reloads", kHelperFileName, 0, 1, 1},
        {"ProxyFileName without the viewport proxy: nothing", kHelperProxyFileName, 0, 0, 0},
        {"ProxyFileName with the viewport proxy reloads", kHelperProxyFileName, 1, 1, 1},
        {"UseProxyInViewport reloads", kHelperUseProxyInViewport, 0, 1, 1},
        {"UseProxyInRender: nothing", kHelperUseProxyInRender, 0, 0, 0},
        {"PersistRef: nothing", kHelperPersistRef, 0, 0, 0},
        {"Overlay: nothing", kHelperOverlay, 0, 0, 0},
    };
    // The file is missing: its error reports stay out of the way.
    ip->SetQuietMode(TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helper->SetAccessorEnabled(0);
        block->SetValue(kHelperUseProxyInViewport, 0, c.proxyInViewport);
        helper->SetAccessorEnabled(1);
        host::test::ClearNotificationLog();
        if (c.id == kHelperFileName || c.id == kHelperProxyFileName)
            block->SetValue(c.id, 0, L"missing.max");
        else
            block->SetValue(c.id, 0, 1);
        EXPECT_EQ(Broadcasts(UnloadBeginNotification), c.unloads);
        EXPECT_EQ(Broadcasts(LoadBeginNotification), c.loads);
        EXPECT_EQ(helper->GetAccessorEnabled(), 1);
    }
    host::test::ClearNotificationLog();
    block->SetValue(kHelperActive, 0, 0);
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1);
    block->SetValue(kHelperActive, 0, 1);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    ip->SetQuietMode(FALSE);
}

// ---- Reference messages ----

TEST_F(HelperPanelTest, WhileAMergeHoldsTheLibraryItStaysEmpty) {
    MtlBaseLib* library = host::GetSceneMtls();
    Mtl* kept = NewMaterial(L"kept");
    INode* user = Dummy(L"user");
    user->SetMtl(kept);
    helper->ReplaceReference(1, library);
    library->Add(kept);
    EXPECT_EQ(library->Count(), 0);
    EXPECT_EQ(user->GetMtl(), kept) << "a material in use stays alive";
    helper->DeleteReference(1);
    library->Add(kept);
    EXPECT_EQ(library->Count(), 1);
}

// ---- The rollout ----

TEST_F(HelperPanelTest, TheRolloutShowsAndSetsTheParameters) {
    Rollout rollout = OpenRollout();
    ASSERT_TRUE(rollout);
    EXPECT_EQ(rollout.Title(), L"Parameters");
    EXPECT_TRUE(rollout.IsChecked(IDC_ACTIVE));
    EXPECT_TRUE(rollout.IsChecked(IDC_RELOAD_ALWAYS));
    rollout.Check(IDC_RELOAD_ONLY_IF_CHANGED);
    EXPECT_EQ(block->GetInt(kHelperPersistReloadType), 1);
    EXPECT_EQ(block->GetInt(kHelperReloadIfChanged), 1);
    rollout.Check(IDC_RELOAD_MANUALLY);
    EXPECT_EQ(block->GetInt(kHelperReloadIfChanged), 0);
    rollout.Check(IDC_PERSIST_IN_SCENE);
    EXPECT_EQ(block->GetInt(kHelperPersistRef), 1);

    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    EXPECT_FALSE(rollout);
}

TEST_F(HelperPanelTest, TheBrowseButtonsWriteTheChosenFile) {
    struct Case {
        int button;
        ParamID id;
        const wchar_t* title;
    } cases[] = {
        {IDC_BROWSE_FILE, kHelperFileName, L"Select File for Reference Ref"},
        {IDC_BROWSE_PROXY_FILE, kHelperProxyFileName, L"Select Proxy File for Reference Ref"},
    };
    Rollout rollout = OpenRollout();
    ASSERT_TRUE(rollout);
    // Only the written file matters here, not the reload it causes.
    helper->SetAccessorEnabled(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        host::test::ClearUi();
        host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/scenes/street.max"));
        rollout.Command(c.button);
        EXPECT_EQ(WStr(block->GetStr(c.id)), WStr(L"/scenes/street.max"));
        const auto requests = host::test::UiRequests(host::ui::RequestKind::OpenFile);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].caption, c.title);

        // Cancelled: the parameter keeps its file.
        host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
        rollout.Command(c.button);
        EXPECT_EQ(WStr(block->GetStr(c.id)), WStr(L"/scenes/street.max"));
    }
}

TEST_F(HelperPanelTest, TheOperationButtonsRunTheirOperations) {
    ip->SetQuietMode(TRUE);
    Rollout rollout = OpenRollout();
    ASSERT_TRUE(rollout);
    host::test::ClearNotificationLog();
    rollout.Command(IDC_RELOAD);
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    rollout.Command(IDC_RESET);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 2);
    rollout.Command(IDC_MERGE);
    EXPECT_EQ(ip->GetINodeByName(L"Ref"), nullptr);
    EXPECT_EQ(AllHelpers().Count(), 0);
    ip->SetQuietMode(FALSE);
}

// ---- Creation ----

TEST_F(HelperPanelTest, OneClickPlacesAHelperInTheHelperColour) {
    host::test::SetUIColor(20, 0.5f, 0.25f, 1.0f);
    ip->GetMacroRecorder()->Enable();
    INode* node = host::test::CreateByMouse(
        GetTorvanesHelperDesc(),
        {{MOUSE_POINT, 30, 40}, {MOUSE_MOVE, 35, 45}, {MOUSE_POINT, 36, 46}});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(36, -46, 0));
    EXPECT_EQ(node->GetWireColor(), 0x00FF3F7Fu);
    TorvanesHelper* made = GetTorvanesHelperOf(node);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetIntParam(kHelperActive), 1);
    EXPECT_EQ(made->IsLoaded(), 0);
    EXPECT_EQ(host::test::MacroRecorderLog(),
              (std::vector<std::wstring>{L"TorvanesHelper pos:[36,-46,0] isSelected:on"}));
    EXPECT_FALSE(Rollout::Find(IDD_HELPER_ROLLOUT)) << "the create panel closed";
}

TEST_F(HelperPanelTest, AnAbortedCreationLeavesNothing) {
    const int helpers = AllHelpers().Count();
    EXPECT_EQ(host::test::CreateByMouse(GetTorvanesHelperDesc(), {{MOUSE_POINT, 1, 1}}), nullptr);
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 1);
    EXPECT_EQ(AllHelpers().Count(), helpers);
}

} // namespace
