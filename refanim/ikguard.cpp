#include "refanim/ikguard.h"

#include "core/errors.h"
#include "core/opstate.h"
#include "sdk/mxs.h"
#include "sdk/ui.h"

namespace {

bool guardArmed = false;
IKCreationCallback* armedCallback = nullptr;

// The host's scene event manager delivers the selection event. This host offers none, so an
// armed guard stays armed without callback until the host exits (the script still runs).
bool RegisterWithSceneEvents(IKCreationCallback*) {
    return false;
}
void UnregisterFromSceneEvents(IKCreationCallback*) {}

} // namespace

void ArmIKCreationGuard() {
    if (GetOperationState() == OpLoad || guardArmed) return;
    guardArmed = true;
    auto* callback = new IKCreationCallback();
    if (RegisterWithSceneEvents(callback))
        armedCallback = callback;
    else
        delete callback;
    ExecuteMAXScriptScript(L"undo off select selection");
}

bool IsIKCreationGuardArmed() {
    return guardArmed;
}

void IKCreationCallback::SelectionChanged() {
    guardArmed = false;
    if (armedCallback == this) {
        UnregisterFromSceneEvents(this);
        armedCallback = nullptr;
    }
    delete this;
    if (IsHostNotQuiet())
        MessageBoxW(GetMAXHWnd(), L"An IK Solver can't be assigned to a refed node.",
                    L"Reference Error", MB_ICONWARNING);
    ExecuteMAXScriptScript(L"actionMan.executeAction 0 \"40015\";undo on select selection");
}
