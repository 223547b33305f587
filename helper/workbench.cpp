// The Animation Workbench keeps a track set of the selected nodes' controllers; while it is
// open a save would write those tracks of referenced content, so the set is emptied and the
// selection parked for the time of the save.

#include "core/settings.h"
#include "helper/scenesave.h"
#include "sdk/interface.h"
#include "sdk/ui.h"

namespace {

// The parked selection, by node handle: a node deleted meanwhile is simply not selected again.
Tab<ULONG>& WorkbenchSelection() {
    static Tab<ULONG> handles;
    return handles;
}

// A top-level window of the host's own process with that title.
bool OwnWindowExists(const wchar_t* title) {
    HWND after = nullptr;
    while (HWND window = FindWindowExW(nullptr, after, nullptr, title)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return true;
        after = window;
    }
    return false;
}

} // namespace

void ParkWorkbenchTrackSet() {
    WorkbenchSelection().ZeroCount();
    if (!OwnWindowExists(L"Animation Workbench")) return;
    Interface* ip = GetCOREInterface();
    INodeTab selection;
    ip->GetSelNodeTab(selection);
    for (int i = 0; i < selection.Count(); ++i) {
        if (!selection[i]) continue;
        const ULONG handle = selection[i]->GetHandle();
        WorkbenchSelection().Append(1, &handle);
    }
    RunMAXScript(L"wb=TrackViewNodes.selection_set_manager.MZWB_Track_Set;for i=wb.numsubs to 1 "
                 L"by -1 do deleteTrackViewController wb wb[i].controller;",
                 FALSE, nullptr, TRUE);
    ip->ClearNodeSelection(FALSE);
}

void RestoreWorkbenchSelection() {
    if (WorkbenchSelection().Count() == 0) return;
    Interface* ip = GetCOREInterface();
    INodeTab nodes;
    for (int i = 0; i < WorkbenchSelection().Count(); ++i)
        if (INode* node = ip->GetINodeByHandle(WorkbenchSelection()[i])) nodes.AppendNode(node);
    if (nodes.Count() > 0) ip->SelectNodeTab(nodes, TRUE, FALSE);
    WorkbenchSelection().ZeroCount();
}
