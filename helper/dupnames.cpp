// The duplicated-names warning and its on-request form. One dialog template serves both; the
// process-wide state below is set before the dialog opens and read by its procedure.

#include "helper/helperdialogs.h"

#include "core/module.h"
#include "core/names.h"
#include "core/settings.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "resources/resource.h"
#include "sdk/interface.h"
#include "sdk/ui.h"

namespace {

constexpr const wchar_t* kTitle = L"Duplicated Names";
constexpr const wchar_t* kCollectError = L"<error collecting duplicated names>";

struct DupNamesState {
    WStr listText;
    WStr referenceName;
    int showChoice = 1;    // whether the dialog offers its check box
    int dontShowAgain = 0; // the check box as the dialog was last closed
};

DupNamesState& DialogState() {
    static DupNamesState state;
    return state;
}

void OpenDialog() {
    DialogBoxParamW(hInstance, IDD_DUPLICATED_NAMES, GetCOREInterface()->GetMAXHWnd(),
                    DupNamesDlgProc, 0);
}

void CloseDialog(HWND dialog) {
    DialogState().dontShowAgain = IsDlgButtonChecked(dialog, IDC_DONT_SHOW_AGAIN) == BST_CHECKED;
    EndDialog(dialog, 1);
}

} // namespace

void TorvanesHelper::ShowDupNames() {
    DupNamesState& state = DialogState();
    state.listText = WStr();
    try {
        INodeTab nodes;
        for (int i = 0; i < RefNodes.Count(); ++i) {
            INode* node = RefNodes[i] ? RefNodes[i]->GetNode() : nullptr;
            if (!node) continue;
            bool listed = false;
            for (int k = 0; k < nodes.Count() && !listed; ++k)
                listed = nodes[k] == node;
            if (!listed) nodes.Append(1, &node);
        }
        state.listText = DuplicatedNamesText(nodes);
        if (state.listText.isNull()) {
            MessageBoxW(GetCOREInterface()->GetMAXHWnd(),
                        L"There are no duplicated names in this reference.", kTitle,
                        MB_OK | MB_ICONINFORMATION);
            return;
        }
        state.showChoice = 0;
        state.referenceName = GetNodeName();
        OpenDialog();
    } catch (...) {
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), kCollectError, kTitle,
                    MB_OK | MB_ICONINFORMATION);
    }
}

void WarnDuplicatedNames(TorvanesHelper* helper, const INodeTab& nodes) {
    DupNamesState& state = DialogState();
    try {
        state.listText = DuplicatedNamesText(nodes);
    } catch (...) {
        state.listText = WStr(kCollectError);
    }
    MessageBeep(MB_ICONEXCLAMATION);
    state.showChoice = 1;
    state.referenceName = helper ? helper->GetNodeName() : WStr();
    OpenDialog();
    if (state.dontShowAgain) SetShowDuplicatedNamesWarning(0);
}

INT_PTR DupNamesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const DupNamesState& state = DialogState();
        CenterWindow(dialog, GetParent(dialog));
        const WStr caption = WStr(L"Duplicated Names Warning - ") + state.referenceName;
        SetWindowTextW(dialog, caption.data());
        SetDlgItemTextW(dialog, IDC_TEXT, state.listText.data());
        if (!state.showChoice) ShowWindow(GetDlgItem(dialog, IDC_DONT_SHOW_AGAIN), SW_HIDE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_OK) CloseDialog(dialog);
        return TRUE;
    case WM_CLOSE:
        CloseDialog(dialog);
        return TRUE;
    }
    return FALSE;
}
