// The command panel (task mode, edit object, 242/243), the macro recorder, the prompt line and
// the cursor.

#include <chrono>

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/macrorec.h"
#include "sdk/modifier.h"
#include "sdk/refmessages.h"
#include "sdk/sceneevents.h"
#include "sdk/standardclasses.h"
#include "sdk/timer.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"

namespace scenetest {
namespace {

// A helper object that logs what the command panel tells it.
class EditProbe : public HelperObject {
public:
    EditProbe(std::wstring name, std::vector<std::wstring>* log)
        : name_(std::move(name)), log_(log) {}
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override {
        log_->push_back(L"begin " + name_ + L" " + std::to_wstring(flags) + L" " + Name(prev) +
                        (ip == GetIObjParam() ? L"" : L" (no ip)"));
    }
    void EndEditParams(IObjParam*, ULONG flags, Animatable* next) override {
        log_->push_back(L"end " + name_ + L" " + std::to_wstring(flags) + L" " + Name(next));
    }
    std::wstring name_;

private:
    static std::wstring Name(Animatable* a) {
        auto* p = dynamic_cast<EditProbe*>(a);
        return p ? p->name_ : L"-";
    }
    std::vector<std::wstring>* log_;
};

class CommandPanelTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        host::test::ResetMacroRecorder();
        host::test::ClearUi();
    }
    void TearDown() override {
        host::test::ResetMacroRecorder();
        host::test::ClearFakeClock();
        SceneTest::TearDown();
    }
    INode* Probe(const wchar_t* name) {
        return ip->CreateObjectNode(new EditProbe(name, &log), name);
    }
    std::vector<std::wstring> log;
};

TEST_F(CommandPanelTest, EnteringTheModifyModeEditsTheTopOfTheSelectedNodesStack) {
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_CREATE);
    EXPECT_EQ(ip->GetCurEditObject(), nullptr);
    INode* a = Probe(L"a");
    ip->SelectNode(a);
    ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    EXPECT_EQ(ip->GetCurEditObject(), a->GetObjectRef());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"begin a 0 -"}));

    // With a modifier on the stack the modifier is edited.
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    auto* bend = static_cast<Modifier*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID));
    ASSERT_TRUE(host::ui::AddModifier(a, bend));
    ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    EXPECT_EQ(ip->GetCurEditObject(), bend);

    // Several selected nodes: nothing is edited.
    ip->SetCommandPanelTaskMode(TASK_MODE_MOTION);
    EXPECT_EQ(ip->GetCurEditObject(), nullptr);
    ip->SelectNode(Probe(L"b"), 0);
    ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    EXPECT_EQ(ip->GetCurEditObject(), nullptr);
    // An unknown mode changes nothing.
    ip->SetCommandPanelTaskMode(42);
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
}

TEST_F(CommandPanelTest, SwitchingTheEditObjectEndsTheOldBeforeTheNewBegins) {
    INode* a = Probe(L"a");
    INode* b = Probe(L"b");
    Watcher watchA({a->GetObjectRef()});
    Watcher watchB({b->GetObjectRef()});
    ip->SetCurEditObject(a->GetObjectRef());
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
    ip->SetCurEditObject(b->GetObjectRef());
    EXPECT_EQ(ip->GetCurEditObject(), b->GetObjectRef());
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    EXPECT_EQ(ip->GetCurEditObject(), nullptr);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"begin a 0 -", L"end a 1 b", L"begin b 0 a",
                                              L"end b 1 -"}));
    EXPECT_EQ(watchA.Messages(), (std::vector<RefMessage>{REFMSG_BEGIN_EDIT, REFMSG_END_EDIT}));
    EXPECT_EQ(watchB.Messages(), (std::vector<RefMessage>{REFMSG_BEGIN_EDIT, REFMSG_END_EDIT}));
    // Editing the same object again changes nothing.
    ip->SetCurEditObject(b->GetObjectRef());
    ip->SetCurEditObject(b->GetObjectRef());
    EXPECT_EQ(log.size(), 5u);
}

// A dependent that notes the current edit object whenever it hears 242 or 243.
class EditObjectNoter : public ReferenceMaker {
public:
    explicit EditObjectNoter(ReferenceTarget* target) { ReplaceReference(0, target); }
    ~EditObjectNoter() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_BEGIN_EDIT || message == REFMSG_END_EDIT)
            seen.push_back({message, GetCOREInterface()->GetCurEditObject()});
        return REF_SUCCEED;
    }
    std::vector<std::pair<RefMessage, BaseObject*>> seen;

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) target_ = target;
    }

private:
    ReferenceTarget* target_ = nullptr;
};

TEST_F(CommandPanelTest, AnEndingEditObjectIsStillCurrentWhileItsDependentsHearIt) {
    INode* a = Probe(L"a");
    INode* b = Probe(L"b");
    auto* objA = static_cast<BaseObject*>(a->GetObjectRef());
    auto* objB = static_cast<BaseObject*>(b->GetObjectRef());
    EditObjectNoter noter(objA);
    ip->SetCurEditObject(objA);
    ip->SetCurEditObject(objB);
    ip->SetCurEditObject(objA);
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    using Seen = std::vector<std::pair<RefMessage, BaseObject*>>;
    EXPECT_EQ(noter.seen, (Seen{{REFMSG_BEGIN_EDIT, objA},
                                {REFMSG_END_EDIT, objA},
                                {REFMSG_BEGIN_EDIT, objA},
                                {REFMSG_END_EDIT, objA}}));
    EXPECT_EQ(ip->GetCurEditObject(), nullptr);
}

TEST_F(CommandPanelTest, ADeletedEditObjectIsNoLongerShown) {
    INode* a = Probe(L"a");
    ip->SetCurEditObject(a->GetObjectRef());
    ip->DeleteNode(a);
    EXPECT_EQ(ip->GetCurEditObject(), nullptr);
    host::ProcessEvents();
    // Nothing is told to what is gone; the next object simply begins.
    INode* b = Probe(L"b");
    ip->SetCurEditObject(b->GetObjectRef());
    EXPECT_EQ(log.back(), L"begin b 0 -");
}

TEST_F(CommandPanelTest, ClearingTheSceneEndsEditingAndReturnsToCreate) {
    INode* a = Probe(L"a");
    ip->SetCurEditObject(a->GetObjectRef());
    host::test::ResetSceneForTest();
    EXPECT_EQ(log.back(), L"end a 1 -");
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_CREATE);
}

TEST_F(CommandPanelTest, TheMacroRecorderRecordsModeChangesOnlyWhileEnabled) {
    MacroRecorder* recorder = ip->GetMacroRecorder();
    EXPECT_FALSE(recorder->Enabled());
    ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    recorder->Enable();
    EXPECT_TRUE(recorder->Enabled());
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE); // no change, no line
    recorder->Disable();
    ip->SetCommandPanelTaskMode(TASK_MODE_UTILITY);
    EXPECT_EQ(host::test::MacroRecorderLog(), (std::vector<std::wstring>{L"max create mode"}));
}

TEST_F(CommandPanelTest, ThePromptLineShowsTheTopPromptUnderATemporaryOne) {
    using namespace std::chrono_literals;
    host::test::SetFakeClock(10s);
    EXPECT_EQ(host::test::PromptLine(), L"");
    ip->PushPrompt(L"Pick a node");
    ip->PushPrompt(L"Click to place");
    EXPECT_EQ(host::test::PromptLine(), L"Click to place");
    ip->ReplacePrompt(L"Drag to size");
    EXPECT_EQ(host::test::PromptLine(), L"Drag to size");
    ip->DisplayTempPrompt(L"Reload Successful", 2000);
    EXPECT_EQ(host::test::PromptLine(), L"Reload Successful");
    // It goes at the idle point once its time is over.
    host::test::AdvanceFakeClock(1999ms);
    host::ProcessEvents();
    EXPECT_EQ(host::test::PromptLine(), L"Reload Successful");
    host::test::AdvanceFakeClock(1ms);
    host::ProcessEvents();
    EXPECT_EQ(host::test::PromptLine(), L"Drag to size");
    ip->PopPrompt();
    EXPECT_EQ(host::test::PromptLine(), L"Pick a node");
    ip->DisplayTempPrompt(L"Reference Loaded", 1000);
    ip->RemoveTempPrompt();
    ip->PopPrompt();
    ip->PopPrompt(); // more pops than pushes are harmless
    EXPECT_EQ(host::test::PromptLine(), L"");
    // Every prompt shown is in the log.
    EXPECT_EQ(host::test::UiRequests(host::ui::RequestKind::Prompt).size(), 3u);
    EXPECT_EQ(host::test::UiRequests(host::ui::RequestKind::TempPrompt).size(), 2u);
}

TEST_F(CommandPanelTest, TheCurrentCursorIsTheOneSetLast) {
    EXPECT_EQ(host::test::CurrentCursor(), L"none");
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(host::test::CurrentCursor(), L"wait");
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(host::test::CurrentCursor(), L"arrow");
}

TEST_F(CommandPanelTest, RedrawingTheViewsIsNotedWithItsTimeAndFlags) {
    host::test::ClearViewRedraws();
    ip->RedrawViews(160);
    ip->RedrawViews(0, REDRAW_BEGIN);
    const std::vector<host::test::ViewRedraw> expected{{160, REDRAW_NORMAL}, {0, REDRAW_BEGIN}};
    EXPECT_EQ(host::test::ViewRedraws(), expected);
    host::test::ClearViewRedraws();
    EXPECT_TRUE(host::test::ViewRedraws().empty());
}

} // namespace
} // namespace scenetest
