// The About box: the product, its maker, the version the build targets and a link to the
// product's page, the user guide installed beside the plug-in.

#include "helper/helperdialogs.h"

#include "core/module.h"
#include "helper/userguide.h"
#include "resources/resource.h"
#include "sdk/interface.h"
#include "sdk/ui.h"

#define TORVANES_STRINGIFY2(x) #x
#define TORVANES_STRINGIFY(x) TORVANES_STRINGIFY2(x)
#define TORVANES_WIDEN2(x) L##x
#define TORVANES_WIDEN(x) TORVANES_WIDEN2(x)

const wchar_t* AboutVersionText() {
    return L"Version 1.0 for 3ds Max " TORVANES_WIDEN(TORVANES_STRINGIFY(TORVANES_HOST_VERSION));
}

const wchar_t* AboutYearText() {
    return L"2025";
}

WStr ProductWebPage() {
    return UserGuideAddress();
}

void ShowAboutBox() {
    DialogBoxParamW(hInstance, IDD_ABOUT, GetCOREInterface()->GetMAXHWnd(), AboutDlgProc, 0);
}

INT_PTR AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, GetParent(dialog));
        SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, AboutVersionText());
        SetDlgItemTextW(dialog, IDC_ABOUT_YEAR, AboutYearText());
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(IDC_ABOUT_LINK) &&
            header->code == NM_CLICK) {
            // Without a page (the host knows no file of the plug-in) the link leads nowhere.
            const WStr page = ProductWebPage();
            if (!page.isNull())
                ShellExecuteW(dialog, L"open", page.data(), nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_OK) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}
