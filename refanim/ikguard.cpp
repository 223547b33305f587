#include "refanim/ikguard.h"

#include "core/errors.h"
#include "core/opstate.h"
#include "sdk/mxs.h"
#include "sdk/ui.h"

namespace {

bool guardArmed = false;
// The scene event manager's key of the armed guard's callback; 0 when none is registered.
CallbackKey guardKey = 0;

} // namespace

void ArmIKCreationGuard() {
    if (GetOperationState() == OpLoad || guardArmed) return;
    guardArmed = true;
    // Without a scene event manager the guard stays armed until the host exits.
    if (ISceneEventManager* events = GetISceneEventManager()) {
        auto* callback = new IKCreationCallback();
        guardKey = events->RegisterCallback(callback, FALSE, 0, TRUE);
        if (guardKey == 0) delete callback;
    }
    ExecuteMAXScriptScript(L"undo off select selection");
}

bool IsIKCreationGuardArmed() {
    return guardArmed;
}

void IKCreationCallback::SelectionChanged(NodeKeyTab&) {
    guardArmed = false;
    const CallbackKey key = guardKey;
    guardKey = 0;
    if (ISceneEventManager* events = GetISceneEventManager(); events && key != 0)
        events->UnRegisterCallback(key);
    delete this;
    if (IsHostNotQuiet())
        MessageBoxW(GetMAXHWnd(), L"An IK Solver can't be assigned to a refed node.",
                    L"Reference Error", MB_ICONWARNING);
    ExecuteMAXScriptScript(L"actionMan.executeAction 0 \"40015\";undo on select selection");
}
