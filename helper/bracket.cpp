#include "helper/bracket.h"

#include <optional>

#include "core/RefHolder.h"
#include "core/classids.h"
#include "core/codes.h"
#include "core/errors.h"
#include "core/exclusions.h"
#include "core/opstate.h"
#include "core/selsets.h"
#include "core/windowutil.h"
#include "helper/mtleditorstate.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "sdk/interface.h"
#include "sdk/macrorec.h"
#include "sdk/mtl.h"
#include "sdk/namedsel.h"
#include "sdk/notify.h"
#include "sdk/object.h"

namespace {

constexpr const wchar_t* kCMEHolderName = L"QZCMEHolder";

// What one bracket captured; lives from a BeginOperation to the next EndOperation.
struct BracketState {
    int open = 0;
    int macroRecorderWasOn = 0;
    int taskMode = TASK_MODE_CREATE;
    // The holder node by handle: the user or a scene reset may delete it meanwhile.
    ULONG cmeHolderHandle = 0;
};

BracketState& Bracket() {
    static BracketState state;
    return state;
}

// Runs the actions of one bracket step, each on its own: a failing action does not keep the
// others (and the state put-back) from running, so the host is never left half prepared. The
// first failure of the step is reported once, after the step.
class StepActions {
public:
    explicit StepActions(const wchar_t* errorText) : errorText_(errorText) {}

    template <class Action> void Run(Action&& action) {
        try {
            action();
        } catch (const MAXException& e) {
            Fail(&e);
        } catch (...) {
            Fail(nullptr);
        }
    }

    void ReportFailure() {
        if (!failed_) return;
        failed_ = false;
        ReportError(WStr(errorText_), -1, inner_ ? &*inner_ : nullptr);
    }

private:
    void Fail(const MAXException* e) {
        if (failed_) return;
        failed_ = true;
        if (e) inner_ = *e;
    }

    const wchar_t* errorText_;
    bool failed_ = false;
    std::optional<MAXException> inner_;
};

void DisableMacroRecorder() {
    MacroRecorder* recorder = GetCOREInterface()->GetMacroRecorder();
    if (recorder && recorder->Enabled()) {
        Bracket().macroRecorderWasOn = 1;
        recorder->Disable();
    }
}

void EnableMacroRecorderAgain() {
    if (Bracket().macroRecorderWasOn != 1) return;
    Bracket().macroRecorderWasOn = 0;
    if (MacroRecorder* recorder = GetCOREInterface()->GetMacroRecorder()) recorder->Enable();
}

// A helper whose rollout is open keeps its panel; anything else goes back to the create panel,
// so that no rollout shows content the operation replaces.
void LeaveEditingPanel() {
    Interface* ip = GetCOREInterface();
    const int mode = ip->GetCommandPanelTaskMode();
    Bracket().taskMode = mode;
    if (mode == TASK_MODE_CREATE) return;
    BaseObject* edited = ip->GetCurEditObject();
    if (!edited || edited->ClassID() != TORVANESHELPER_CLASS_ID)
        ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
}

void RestoreTaskMode() {
    const int mode = Bracket().taskMode;
    Bracket().taskMode = TASK_MODE_CREATE;
    if (mode != TASK_MODE_CREATE) GetCOREInterface()->SetCommandPanelTaskMode(mode);
}

// The items of the compact editor's sample slots that belong to referenced content are parked on
// a holder node; the slots show one plain standard material meanwhile.
void CreateCMEHolder() {
    Interface* ip = GetCOREInterface();
    if (!ip->AreMtlSlotsInUse()) return;
    RefHolder* holder = nullptr;
    MtlBase* stand = nullptr;
    for (int i = 0; i < NUM_MTL_SLOTS; ++i) {
        MtlBase* item = ip->GetMtlSlot(i);
        if (!item || !HasRefAnims(item)) continue;
        if (!holder) {
            holder = new RefHolder(NUM_MTL_SLOTS);
            // The node keeps the holder alive from the first parked slot on, so a failure
            // later in the loop still leaves everything parked to be given back.
            INode* node = ip->CreateObjectNode(holder, kCMEHolderName);
            Bracket().cmeHolderHandle = node->GetHandle();
            stand = static_cast<MtlBase*>(
                ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
        }
        holder->ReplaceReference(i, item);
        ip->PutMtlToMtlEditor(stand, i);
    }
}

void ReleaseCMEHolder() {
    INode* node = GetCMEHolderNode();
    Bracket().cmeHolderHandle = 0;
    if (!node) return;
    Interface* ip = GetCOREInterface();
    Object* obj = node->GetObjectRef();
    if (obj && obj->ClassID() == RefHolder::kClassID && obj->NumRefs() == NUM_MTL_SLOTS) {
        for (int i = 0; i < NUM_MTL_SLOTS; ++i) {
            ReferenceTarget* item = obj->GetReference(i);
            if (!item) continue;
            const SClass_ID sclass = item->SuperClassID();
            if (sclass == SCLASS_MATERIAL || sclass == SCLASS_TEXMAP)
                ip->PutMtlToMtlEditor(static_cast<MtlBase*>(item), i);
        }
    }
    ip->DeleteNode(node, TRUE, FALSE);
}

// The records' side of a named selection set: the set's index, noted once per record pass.
} // namespace

int GetOperationOpenFlag() {
    return Bracket().open;
}

void SetOperationOpenFlag(int open) {
    Bracket().open = open;
}

INode* GetCMEHolderNode() {
    const ULONG handle = Bracket().cmeHolderHandle;
    // Handle 0 is the scene root, never the holder.
    return handle ? GetCOREInterface()->GetINodeByHandle(handle) : nullptr;
}

void RecordSelectionSetMembership() {
    INamedSelectionSetManager* manager = INamedSelectionSetManager::GetInstance();
    if (!manager) return;
    for (int i = 0; i < manager->GetNumNamedSelSets(); ++i) {
        for (int j = 0; j < manager->GetNamedSelSetItemCount(i); ++j) {
            if (RefNode* record = GetRefNodeOf(manager->GetNamedSelSetItem(i, j)))
                record->AddSelectionSet(i);
        }
    }
    ResetSelectionSetRecords();
}

void BeginOperation() {
    const int state = GetOperationState();
    SetOperationState(OpBracketBegin);
    Bracket().open = 1;
    // Every unload of the operation notes light exclusions from one walk over the scene.
    BeginGatheringLightsOnce();
    Bracket().macroRecorderWasOn = 0;
    Bracket().taskMode = TASK_MODE_CREATE;
    StepActions actions(L"Error In PreProcess");
    actions.Run(DisableMacroRecorder);
    actions.Run(LeaveEditingPanel);
    actions.Run(CreateCMEHolder);
    actions.Run(CaptureMaterialEditorState);
    actions.Run(RecordSelectionSetMembership);
    actions.Run(CloseParticleView);
    actions.Run([] { BroadcastNotification(OperationBeginNotification); });
    actions.Run(IncrementOperationCounter);
    SetOperationState(state);
    actions.ReportFailure();
}

void EndOperation() {
    const int state = GetOperationState();
    SetOperationState(OpBracketEnd);
    StepActions actions(L"Error In PostProcess");
    actions.Run([] { BroadcastNotification(OperationEndNotification); });
    // The panel goes back before the recorder listens again: the switch is the bracket's own.
    actions.Run(RestoreTaskMode);
    actions.Run(EnableMacroRecorderAgain);
    actions.Run(ReleaseCMEHolder);
    actions.Run(RestoreMaterialEditorState);
    actions.Run(ApplySelectionSetRecords);
    actions.Run([] { GetCOREInterface()->SetSaveRequiredFlag(TRUE); });
    Bracket().open = 0;
    EndGatheringLightsOnce();
    SetOperationState(state);
    actions.ReportFailure();
}
