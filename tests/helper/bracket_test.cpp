// The operation bracket: its broadcasts, the operation counter and the caller's state, the
// macro recorder, the command panel, the parked sample slots, the named-selection-set scan,
// Particle View, and failures of single actions, which leave the host as it was.

#include <algorithm>
#include <stdexcept>

#include "core/RefHolder.h"
#include "core/codes.h"
#include "core/opstate.h"
#include "core/selsets.h"
#include "helper/bracket.h"
#include "helper_fixture.h"
#include "records/RefNode.h"
#include "resources/resource.h"
#include "sdk/iparamm2.h"
#include "sdk/macrorec.h"
#include "sdk/mtl.h"
#include "sdk/namedsel.h"
#include "sdk/notify.h"
#include "sdk/uirecorder.h"

namespace {

using helpertest::HelperFixture;
using Type = host::ui::DialogAction::Type;

int Broadcasts(int code) {
    const auto& log = host::test::NotificationLog();
    return static_cast<int>(std::count(log.begin(), log.end(), code));
}

// The operation state that listeners of a broadcast see.
void NoteState(void* param, NotifyInfo*) {
    static_cast<std::vector<int>*>(param)->push_back(GetOperationState());
}

void ThrowHostError(void*, NotifyInfo*) {
    throw MAXException(L"record failed");
}

void ThrowOtherError(void*, NotifyInfo*) {
    throw std::runtime_error("record failed");
}

class BracketTest : public HelperFixture {
protected:
    void TearDown() override {
        for (int code : {OperationBeginNotification, OperationEndNotification}) {
            UnRegisterNotification(ThrowHostError, nullptr, code);
            UnRegisterNotification(ThrowOtherError, nullptr, code);
            UnRegisterNotification(NoteState, &states, code);
        }
        HelperFixture::TearDown();
    }
    MacroRecorder* Recorder() { return ip->GetMacroRecorder(); }
    INode* CMEHolder() { return ip->GetINodeByName(L"QZCMEHolder"); }
    std::vector<int> states;
};

TEST_F(BracketTest, BroadcastsCountsAndPutsTheCallersStateBack) {
    for (int code : {OperationBeginNotification, OperationEndNotification})
        RegisterNotification(NoteState, &states, code);
    ip->SetSaveRequiredFlag(FALSE);
    const int counter = GetOperationCounter();
    SetOperationState(OpLoad);
    BeginOperation();
    EXPECT_EQ(GetOperationOpenFlag(), 1);
    EXPECT_EQ(GetOperationState(), OpLoad);
    EXPECT_EQ(GetOperationCounter(), counter + 1);
    EXPECT_EQ(Broadcasts(OperationBeginNotification), 1);
    EXPECT_EQ(Broadcasts(OperationEndNotification), 0);

    SetOperationState(OpUnload);
    EndOperation();
    EXPECT_EQ(GetOperationOpenFlag(), 0);
    EXPECT_EQ(GetOperationState(), OpUnload);
    EXPECT_EQ(GetOperationCounter(), counter + 1);
    EXPECT_EQ(Broadcasts(OperationEndNotification), 1);
    EXPECT_TRUE(ip->IsSceneSaveRequired());
    // Listeners see the bracket's own states.
    EXPECT_EQ(states, (std::vector<int>{OpBracketBegin, OpBracketEnd}));
    EXPECT_TRUE(ErrorDialogs().empty());
}

TEST_F(BracketTest, TheMacroRecorderHearsNothingOfTheOperation) {
    ip->SetCommandPanelTaskMode(TASK_MODE_MOTION);
    Recorder()->Enable();
    const std::size_t lines = host::test::MacroRecorderLog().size();
    BeginOperation();
    EXPECT_FALSE(Recorder()->Enabled());
    EndOperation();
    EXPECT_TRUE(Recorder()->Enabled());
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MOTION);
    EXPECT_EQ(host::test::MacroRecorderLog().size(), lines)
        << "the bracket's panel switches are not the user's";

    Recorder()->Disable();
    BeginOperation();
    EndOperation();
    EXPECT_FALSE(Recorder()->Enabled());
}

TEST_F(BracketTest, TheCommandPanelLeavesEveryModeButAHelpersRollout) {
    struct Case {
        const char* name;
        int mode;
        bool editHelper;
        int during;
    } cases[] = {
        {"create", TASK_MODE_CREATE, false, TASK_MODE_CREATE},
        {"motion", TASK_MODE_MOTION, false, TASK_MODE_CREATE},
        {"modify a dummy", TASK_MODE_MODIFY, false, TASK_MODE_CREATE},
        {"modify a helper", TASK_MODE_MODIFY, true, TASK_MODE_MODIFY},
    };
    INode* dummy = Dummy(L"dummy");
    INode* helperNode = nullptr;
    TorvanesHelper* helper = NewHelper(L"Ref", &helperNode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
        if (c.mode == TASK_MODE_MODIFY)
            ip->SetCurEditObject(c.editHelper ? static_cast<BaseObject*>(helper)
                                              : static_cast<BaseObject*>(dummy->GetObjectRef()));
        else
            ip->SetCommandPanelTaskMode(c.mode);
        BeginOperation();
        EXPECT_EQ(ip->GetCommandPanelTaskMode(), c.during);
        EXPECT_EQ(static_cast<bool>(host::ui::Rollout::Find(IDD_HELPER_ROLLOUT)), c.editHelper);
        EndOperation();
        EXPECT_EQ(ip->GetCommandPanelTaskMode(), c.mode);
    }
}

TEST_F(BracketTest, ReferencedSampleSlotItemsAreParkedAndGivenBack) {
    Mtl* wood = NewMaterial(L"wood");
    Mtl* stone = NewMaterial(L"stone");
    Mtl* local = NewMaterial(L"local");
    Track(wood);
    Track(stone);
    // The local material is in use on a node, as the referenced ones are through their records.
    Dummy(L"user")->SetMtl(local);
    ip->PutMtlToMtlEditor(wood, 0);
    ip->PutMtlToMtlEditor(stone, 3);
    ip->PutMtlToMtlEditor(local, 5);

    BeginOperation();
    INode* holder = CMEHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(GetCMEHolderNode(), holder);
    MtlBase* stand = ip->GetMtlSlot(0);
    ASSERT_NE(stand, nullptr);
    EXPECT_NE(stand, wood);
    EXPECT_EQ(stand->SuperClassID(), SCLASS_MATERIAL);
    EXPECT_EQ(stand->ClassID(), STANDARD_MATERIAL_CLASS_ID);
    EXPECT_EQ(ip->GetMtlSlot(3), stand) << "one shared stand-in for every parked slot";
    EXPECT_EQ(ip->GetMtlSlot(5), local);
    Object* obj = holder->GetObjectRef();
    ASSERT_EQ(obj->ClassID(), RefHolder::kClassID);
    ASSERT_EQ(obj->NumRefs(), NUM_MTL_SLOTS);
    EXPECT_EQ(obj->GetReference(0), wood);
    EXPECT_EQ(obj->GetReference(3), stone);
    EXPECT_EQ(obj->GetReference(5), nullptr);

    EndOperation();
    EXPECT_EQ(CMEHolder(), nullptr);
    EXPECT_EQ(GetCMEHolderNode(), nullptr);
    EXPECT_EQ(ip->GetMtlSlot(0), wood);
    EXPECT_EQ(ip->GetMtlSlot(3), stone);
    EXPECT_EQ(ip->GetMtlSlot(5), local);
}

TEST_F(BracketTest, WithoutReferencedSlotItemsNothingIsParked) {
    Mtl* local = NewMaterial(L"local");
    Dummy(L"user")->SetMtl(local);
    ip->PutMtlToMtlEditor(local, 2);
    BeginOperation();
    EXPECT_EQ(CMEHolder(), nullptr);
    EXPECT_EQ(ip->GetMtlSlot(2), local);
    EndOperation();
    EXPECT_EQ(ip->GetMtlSlot(2), local);
}

TEST_F(BracketTest, AHolderEntryThatIsNoMaterialOrMapIsNotPutBack) {
    Mtl* wood = NewMaterial(L"wood");
    Track(wood);
    ip->PutMtlToMtlEditor(wood, 1);
    BeginOperation();
    ASSERT_NE(CMEHolder(), nullptr);
    MtlBase* stand = ip->GetMtlSlot(1);
    INode* other = Dummy(L"other");
    CMEHolder()->GetObjectRef()->ReplaceReference(1, other->GetObjectRef());
    EndOperation();
    EXPECT_EQ(CMEHolder(), nullptr) << "deleted all the same";
    EXPECT_EQ(ip->GetMtlSlot(1), stand);
}

TEST_F(BracketTest, ParticleViewCloses) {
    host::test::AddWindow(L"Particle View");
    BeginOperation();
    EXPECT_EQ(host::test::CountWindows(L"Particle View"), 0);
    EndOperation();
}

TEST_F(BracketTest, ReferencedNodesNoteTheirNamedSelectionSets) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    INode* a = Dummy(L"a");
    INode* b = Dummy(L"b");
    INode* local = Dummy(L"local");
    RefNode* recordA = helper->AddRefNode(a);
    RefNode* recordB = helper->AddRefNode(b);
    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
    const auto makeSet = [&](const wchar_t* name, std::initializer_list<INode*> nodes) {
        INodeTab tab;
        for (INode* n : nodes)
            tab.AppendNode(n);
        ASSERT_TRUE(sets->AddNewNamedSelSet(tab, name));
    };
    makeSet(L"s1", {a});
    makeSet(L"s2", {local, b});
    makeSet(L"s3", {b, a});

    BeginOperation();
    const auto numbers = [](const Tab<int>& tab) {
        std::vector<int> out;
        for (int i = 0; i < tab.Count(); ++i)
            out.push_back(tab[i]);
        return out;
    };
    EXPECT_EQ(numbers(recordA->SelectionSets), (std::vector<int>{0, 2}));
    EXPECT_EQ(numbers(recordB->SelectionSets), (std::vector<int>{1, 2}));
    EXPECT_TRUE(recordA->TestOverrideFlags(OvrSelectionSets));
    ASSERT_EQ(NumSelectionSetRecords(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetSelectionSetRecord(i), nullptr);
    EndOperation();
    EXPECT_EQ(sets->GetNamedSelSetItemCount(1), 2);
}

// One action failing in the end step: the rest still runs, the bracket closes, and the failure
// is reported once.
TEST_F(BracketTest, AFailureAtTheEndLeavesTheHostAsItWas) {
    struct Case {
        const char* name;
        NOTIFYPROC thrower;
        const wchar_t* shown;
    } cases[] = {
        {"host exception", ThrowHostError, L"Error In PostProcess\r\n\r\nrecord failed"},
        {"other exception", ThrowOtherError, L"Error In PostProcess"},
    };
    Mtl* wood = NewMaterial(L"wood");
    Track(wood);
    INode* dummy = Dummy(L"dummy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::test::ClearUi();
        host::test::ClearNotificationLog();
        ip->PutMtlToMtlEditor(wood, 0);
        ip->SetCurEditObject(dummy->GetObjectRef());
        Recorder()->Enable();
        RegisterNotification(c.thrower, nullptr, OperationEndNotification);
        host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR, {{Type::Command, IDC_OK}});

        SetOperationState(OpLoad);
        BeginOperation();
        EndOperation();
        EXPECT_EQ(GetOperationOpenFlag(), 0);
        EXPECT_EQ(GetOperationState(), OpLoad);
        EXPECT_TRUE(Recorder()->Enabled());
        EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
        EXPECT_EQ(CMEHolder(), nullptr);
        EXPECT_EQ(ip->GetMtlSlot(0), wood);
        EXPECT_EQ(ErrorDialogs(), std::vector<std::wstring>{c.shown});

        // The next operation opens and announces its own bracket.
        UnRegisterNotification(c.thrower, nullptr, OperationEndNotification);
        BeginOperation();
        EXPECT_EQ(Broadcasts(OperationBeginNotification), 2);
        EndOperation();
        EXPECT_EQ(Broadcasts(OperationEndNotification), 2);
        EXPECT_EQ(ErrorDialogs().size(), 1u);
        SetOperationState(OpIdle);
    }
}

TEST_F(BracketTest, AFailureAtTheBeginIsReportedAndTheStepGoesOn) {
    RegisterNotification(ThrowHostError, nullptr, OperationBeginNotification);
    host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR, {{Type::Command, IDC_OK}});
    const int counter = GetOperationCounter();
    SetOperationState(OpDismiss);
    BeginOperation();
    EXPECT_EQ(GetOperationOpenFlag(), 1);
    EXPECT_EQ(GetOperationState(), OpDismiss);
    EXPECT_EQ(GetOperationCounter(), counter + 1);
    EXPECT_EQ(ErrorDialogs(),
              std::vector<std::wstring>{L"Error In PreProcess\r\n\r\nrecord failed"});
    EndOperation();
    EXPECT_EQ(GetOperationOpenFlag(), 0);
    EXPECT_EQ(ErrorDialogs().size(), 1u);
}

} // namespace
