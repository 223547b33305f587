// The command panel: its task mode and the object the modify panel edits.

#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/macrorec.h"
#include "sdk/modifier.h"
#include "sdk/refmessages.h"
#include "src/events/nodeevents.h"

namespace host {
namespace {

struct Panel {
    int mode = TASK_MODE_CREATE;
    // Held weakly: the panel is no dependent of what it shows.
    BaseObject* edited = nullptr;
    std::uint64_t serial = 0;

    BaseObject* Edited() const { return edited && IsLive(edited, serial) ? edited : nullptr; }
};

Panel& ThePanel() {
    static Panel* panel = new Panel();
    return *panel;
}

const wchar_t* ModeScript(int mode) {
    switch (mode) {
    case TASK_MODE_CREATE:
        return L"max create mode";
    case TASK_MODE_MODIFY:
        return L"max modify mode";
    case TASK_MODE_HIERARCHY:
        return L"max hierarchy mode";
    case TASK_MODE_MOTION:
        return L"max motion mode";
    case TASK_MODE_DISPLAY:
        return L"max display mode";
    case TASK_MODE_UTILITY:
        return L"max utility mode";
    default:
        return nullptr;
    }
}

// What the modify panel shows for a node: the top of its stack.
BaseObject* StackTop(INode* node) {
    Object* top = node ? node->GetObjOrWSMRef() : nullptr;
    if (!top) return nullptr;
    if (top->SuperClassID() == SCLASS_DERIVED_OBJECT) {
        auto* derived = static_cast<IDerivedObject*>(top);
        if (derived->NumModifiers() > 0) return derived->GetModifier(0);
    }
    return top->FindBaseObject();
}

void EndEdit(BaseObject* obj, Animatable* next) {
    if (!obj) return;
    obj->NotifyDependents(FOREVER, PART_ALL, REFMSG_END_EDIT, NOTIFY_ALL_SCLASSES, FALSE);
    obj->EndEditParams(GetIObjParam(), END_EDIT_REMOVEUI, next);
}

void BeginEdit(BaseObject* obj, Animatable* prev) {
    if (!obj) return;
    obj->BeginEditParams(GetIObjParam(), 0, prev);
    obj->NotifyDependents(FOREVER, PART_ALL, REFMSG_BEGIN_EDIT, NOTIFY_ALL_SCLASSES, FALSE);
}

// Makes obj the edited object; what the panel showed before stops being edited first.
void Edit(BaseObject* obj) {
    Panel& panel = ThePanel();
    BaseObject* old = panel.Edited();
    if (old == obj) return;
    // The old object is still the current edit object while it hears that its editing ends.
    EndEdit(old, obj);
    panel.edited = nullptr;
    panel.serial = 0;
    if (!obj) return;
    panel.edited = obj;
    panel.serial = obj->HostSerial();
    BeginEdit(obj, old);
}

void SetMode(int mode, bool pickFromSelection) {
    Panel& panel = ThePanel();
    if (mode == panel.mode) return;
    if (panel.mode == TASK_MODE_MODIFY) Edit(nullptr);
    panel.mode = mode;
    if (const wchar_t* line = ModeScript(mode))
        GetCOREInterface()->GetMacroRecorder()->EmitScript(line);
    Interface* ip = GetCOREInterface();
    if (mode == TASK_MODE_MODIFY && pickFromSelection && ip->GetSelNodeCount() == 1)
        Edit(StackTop(ip->GetSelNode(0)));
}

// A deleted edit object is no longer shown (it cannot hear that it stopped being edited).
void ForgetDeleted() {
    Panel& panel = ThePanel();
    if (panel.edited && !panel.Edited()) {
        panel.edited = nullptr;
        panel.serial = 0;
    }
}

// Emptying the scene ends the editing and returns to the create mode.
void Reset() {
    Edit(nullptr);
    ThePanel().mode = TASK_MODE_CREATE;
}

const bool hooksAdded =
    (detail::AddIdleHook(ForgetDeleted), detail::AddSceneClearingHook(Reset), true);

} // namespace

} // namespace host

int Interface::GetCommandPanelTaskMode() {
    return host::ThePanel().mode;
}

void Interface::SetCommandPanelTaskMode(int mode) {
    if (mode < TASK_MODE_CREATE || mode > TASK_MODE_UTILITY) return;
    host::SetMode(mode, true);
}

BaseObject* Interface::GetCurEditObject() {
    const host::Panel& panel = host::ThePanel();
    return panel.mode == TASK_MODE_MODIFY ? panel.Edited() : nullptr;
}

void Interface::SetCurEditObject(BaseObject* obj, INode*) {
    host::SetMode(TASK_MODE_MODIFY, false);
    host::Edit(obj);
}

IObjParam* GetIObjParam() {
    return GetCOREInterface7();
}
