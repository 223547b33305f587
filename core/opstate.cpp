#include "core/opstate.h"

#include "sdk/fp.h"
#include "sdk/hold.h"
#include "sdk/notify.h"

namespace {

int operationState = OpIdle;
int fileOpenInProgress = 0;
int renderInProgress = 0;
int changesSuspended = 0;
int bulkRemoving = 0;
int saveTorvanesAsMerged = 0;
int operationCounter = 10;
WStr savingFileName;
Tab<RefAnim*> deferredRecords;
FPInterface* mtlEditorInterface = nullptr;

constexpr Interface_ID kMtlEditorInterfaceID{0x36a243ee, 0x39b331d6};

} // namespace

int GetOperationState() {
    return operationState;
}

void SetOperationState(int state) {
    operationState = state;
}

bool IsOperationBusy() {
    // Bits 2, 5, 7 and 8 of the state.
    constexpr unsigned busyStates = 0x1A4;
    return operationState >= 0 && operationState < 9 && ((busyStates >> operationState) & 1u);
}

bool IsUndoingOrRedoing() {
    return theHold.Restoring() || theHold.Redoing();
}

int IsFileOpenInProgress() {
    return fileOpenInProgress;
}

void OnFilePreOpen(void*, NotifyInfo*) {
    fileOpenInProgress = 1;
}

void OnFilePostOpen(void*, NotifyInfo*) {
    fileOpenInProgress = 0;
}

int IsRenderInProgress() {
    return renderInProgress;
}

void SetRenderInProgress(int on) {
    renderInProgress = on;
}

int GetChangesSuspended() {
    return changesSuspended;
}

void SetChangesSuspended(int on) {
    changesSuspended = on;
}

int IsBulkRemoving() {
    return bulkRemoving;
}

void SetBulkRemoving(int on) {
    bulkRemoving = on;
}

int GetSaveTorvanesAsMerged() {
    return saveTorvanesAsMerged;
}

void SetSaveTorvanesAsMerged(int on) {
    saveTorvanesAsMerged = on;
}

int GetOperationCounter() {
    return operationCounter;
}

void IncrementOperationCounter() {
    ++operationCounter;
}

WStr GetSavingFileName() {
    return savingFileName;
}

void SetSavingFileName(const WStr& name) {
    savingFileName = name;
}

Tab<RefAnim*>& GetDeferredRecordList() {
    return deferredRecords;
}

FPInterface* GetMtlEditorInterface() {
    if (!mtlEditorInterface) mtlEditorInterface = GetCOREInterface(kMtlEditorInterfaceID);
    return mtlEditorInterface;
}
