// The IK-creation guard: armed by the record creation for an IK controller outside a load, it
// waits for the selection event that its own script raises and, at the host's next idle point,
// warns, takes the assignment back and disarms itself.

#include <algorithm>

#include "core/opstate.h"
#include "fixture.h"
#include "records/RefNode.h"
#include "refanim/factory.h"
#include "refanim/ikguard.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/hosttools.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/object.h"
#include "sdk/sceneevents.h"
#include "sdk/winui.h"

namespace refanimtest {
namespace {

constexpr Class_ID kIKController(0xe6f5815, 0x717f99a4);
constexpr const wchar_t* kArmScript = L"undo off select selection";
constexpr const wchar_t* kUndoScript =
    L"actionMan.executeAction 0 \"40015\";undo on select selection";

class IKGuardTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        host::test::ClearToolCallLog();
        box = ip->CreateObjectNode(host::NewDummyObject(), L"Box");
        ip->SelectNode(box);
        host::ProcessEvents();
    }
    void TearDown() override {
        // A test that failed half-way leaves no armed guard to the next one.
        if (IsIKCreationGuardArmed()) {
            host::test::QueueMessageBoxAnswer(IDOK);
            ip->SelectNode(box);
            ip->ClearNodeSelection(FALSE);
            host::ProcessEvents();
        }
        SceneTest::TearDown();
    }

    static std::vector<host::ui::Request> Warnings() {
        return host::test::UiRequests(host::ui::RequestKind::MessageBox);
    }
    static int UndoActionsRun() {
        const auto& calls = host::test::ToolCallLog();
        return static_cast<int>(
            std::count(calls.begin(), calls.end(), L"actionMan.executeAction 0 40015"));
    }

    INode* box = nullptr;
};

TEST_F(IKGuardTest, TheNextIdlePointWarnsTakesTheAssignmentBackAndDisarms) {
    host::test::ExecutedScriptLog scripts;
    const int undoEntries = host::test::UndoEntryCount();
    EXPECT_EQ(CreateRefAnim(0xe0034), nullptr);
    EXPECT_EQ(CreateRefAnim(0xe0034), nullptr);
    EXPECT_TRUE(IsIKCreationGuardArmed());
    EXPECT_EQ(scripts.Texts(), std::vector<std::wstring>{kArmScript}) << "armed once";
    EXPECT_EQ(ip->GetSelNodeCount(), 1) << "the same selection again";
    EXPECT_EQ(host::test::UndoEntryCount(), undoEntries) << "selected without undo";
    EXPECT_GT(host::test::PendingSceneEventCount(), 0) << "a selection event waits";
    EXPECT_TRUE(Warnings().empty()) << "nothing before the idle point";

    scripts.Clear();
    host::test::QueueMessageBoxAnswer(IDOK);
    host::ProcessEvents();
    EXPECT_FALSE(IsIKCreationGuardArmed());
    const auto boxes = Warnings();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"An IK Solver can't be assigned to a refed node.");
    EXPECT_EQ(boxes[0].caption, L"Reference Error");
    EXPECT_EQ(boxes[0].style & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(scripts.Texts(), std::vector<std::wstring>{kUndoScript});
    EXPECT_EQ(UndoActionsRun(), 1);
    EXPECT_EQ(host::test::UndoEntryCount(), undoEntries + 1) << "selected again with undo";

    // The callback is gone: the selection event of its own script reaches nobody.
    host::ProcessEvents();
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(UndoActionsRun(), 1);

    // The next attempt arms the guard again; a quiet host gets no message box.
    host::test::ClearUi();
    CreateRefAnim(0xe0034);
    EXPECT_TRUE(IsIKCreationGuardArmed());
    ip->SetQuietMode(TRUE);
    host::ProcessEvents();
    ip->SetQuietMode(FALSE);
    EXPECT_FALSE(IsIKCreationGuardArmed());
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(UndoActionsRun(), 2);
}

TEST_F(IKGuardTest, DuringALoadNothingArms) {
    host::test::ExecutedScriptLog scripts;
    SetOperationState(OpLoad);
    EXPECT_EQ(CreateRefAnim(0xe0034), nullptr);
    SetOperationState(OpIdle);
    EXPECT_FALSE(IsIKCreationGuardArmed());
    EXPECT_TRUE(scripts.Scripts().empty());
    ip->SelectNode(box);
    ip->ClearNodeSelection(FALSE);
    host::ProcessEvents();
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(UndoActionsRun(), 0);
}

// The whole road: an IK controller assigned to a referenced node makes the node's record
// re-match its tree, the record creation for the new controller arms the guard, and the idle
// point after the user's action warns.
TEST_F(IKGuardTest, AnIKControllerOnAReferencedNodeIsRefused) {
    auto* record = new RefNode(box, nullptr);
    host::test::ExecutedScriptLog scripts;
    auto* ik = static_cast<Control*>(New(SCLASS_CTRL_MATRIX3, kIKController));
    box->SetTMController(ik);
    EXPECT_TRUE(IsIKCreationGuardArmed());
    EXPECT_EQ(scripts.Texts(), std::vector<std::wstring>{kArmScript});
    for (int i = 0; i < record->NumRefAnims(); ++i) {
        auto* r = static_cast<RefAnim*>(record->GetRefAnim(i));
        EXPECT_TRUE(!r || r->GetAnim() != ik) << "no record for the IK controller";
    }

    host::test::QueueMessageBoxAnswer(IDOK);
    host::ProcessEvents();
    EXPECT_FALSE(IsIKCreationGuardArmed());
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(UndoActionsRun(), 1);
    record->DeleteMe();
}

TEST_F(IKGuardTest, AnIKControllerMergedDuringALoadIsLeftAlone) {
    auto* record = new RefNode(box, nullptr);
    host::test::ExecutedScriptLog scripts;
    SetOperationState(OpLoad);
    box->SetTMController(static_cast<Control*>(New(SCLASS_CTRL_MATRIX3, kIKController)));
    SetOperationState(OpIdle);
    EXPECT_FALSE(IsIKCreationGuardArmed());
    EXPECT_TRUE(scripts.Scripts().empty());
    record->DeleteMe();
}

} // namespace
} // namespace refanimtest
