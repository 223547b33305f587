#include "core/browse.h"

#include "core/errors.h"
#include "core/module.h"
#include "core/stringtable.h"
#include "sdk/bmmhistory.h"
#include "sdk/commdlg.h"
#include "sdk/filedialogs.h"
#include "sdk/interface.h"
#include "sdk/ui.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

constexpr DWORD kSingleFileFlags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK |
                                   OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                                   OFN_FILEMUSTEXIST;
constexpr DWORD kMultiFileFlags = kSingleFileFlags | OFN_ALLOWMULTISELECT;
static_assert(kSingleFileFlags == 0x881864 && kMultiFileFlags == 0x881A64);

// The dialog's own controls the hook moves or fills.
constexpr int kFileNameCombo = 1148;
constexpr int kFileNameEdit = 1152;

// The history of the running dialog, from its initialisation to its destruction.
bmmHistoryList* activeHistory = nullptr;

// Layout sizes, scaled once by the host's UI scale for the whole process.
struct ScaledSizes {
    int plusGap;      // how far OK and Cancel move right: 14 - 12
    int plusOffset;   // the "+" button's left edge, left of OK's
    int plusWidth;    // the "+" button's width
    int labelSpacing; // between the history label and the file list
};

const ScaledSizes& Sizes() {
    static const ScaledSizes sizes = [] {
        const float scale = MaxSDK::GetUIScaleFactor();
        const auto s = [scale](int pixels) {
            return static_cast<int>(static_cast<float>(pixels) * scale);
        };
        return ScaledSizes{s(14) - s(12), s(28), s(24), s(8)};
    }();
    return sizes;
}

// A control's rectangle in the client area of `in`.
RECT RectIn(HWND in, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, in, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void MoveBy(HWND in, HWND control, LONG dx) {
    const RECT r = RectIn(in, control);
    SetWindowPos(control, nullptr, r.left + dx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The "+" button beside OK: at OK's height, its left edge a little left of OK's.
void PlacePlusButton(HWND dialog) {
    HWND plus = GetDlgItem(dialog, IDC_PLUS);
    if (!plus) return;
    const RECT ok = RectIn(dialog, GetDlgItem(GetParent(dialog), IDOK));
    SetWindowPos(plus, nullptr, ok.left - Sizes().plusOffset, ok.top, Sizes().plusWidth,
                 ok.bottom - ok.top, SWP_NOZORDER);
}

void SetHorizontalExtent(HWND dialog, int id, LONG left, LONG right) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    const RECT r = RectIn(dialog, control);
    SetWindowPos(control, nullptr, left, r.top, right - left, r.bottom - r.top, SWP_NOZORDER);
}

void OnInitDialog(HWND dialog, const OPENFILENAMEW* ofn) {
    activeHistory = ofn ? reinterpret_cast<bmmHistoryList*>(ofn->lCustData) : nullptr;
    HWND window = GetParent(dialog);
    if (activeHistory) {
        activeHistory->SetDlgInfo(window, dialog, IDC_HISTORY);
        activeHistory->LoadList();
    }
    if (HWND plus = GetDlgItem(dialog, IDC_PLUS)) {
        MoveBy(window, GetDlgItem(window, IDOK), Sizes().plusGap);
        PlacePlusButton(dialog);
        const bool show = activeHistory && activeHistory->ShowPlusButton();
        ShowWindow(plus, show ? SW_SHOW : SW_HIDE);
        MoveBy(window, GetDlgItem(window, IDCANCEL), Sizes().plusGap);
    }
    ScaleFileOpenSaveDialogToolbar(window);
}

void OnSize(HWND dialog) {
    PlacePlusButton(dialog);
    HWND combo = GetDlgItem(dialog, IDC_HISTORY);
    if (!combo) return;
    const RECT r = RectIn(dialog, combo);
    const RECT cancel = RectIn(dialog, GetDlgItem(GetParent(dialog), IDCANCEL));
    SetHorizontalExtent(dialog, IDC_HISTORY, r.left, cancel.right);
}

void OnInitDone(HWND dialog, const OPENFILENAMEW* ofn) {
    if (!activeHistory) return;
    const RECT list = RectIn(dialog, GetDlgItem(GetParent(dialog), IDC_FILE_LIST));
    if (HWND label = GetDlgItem(dialog, IDC_HISTORY_LABEL)) {
        const RECT r = RectIn(dialog, label);
        const LONG right = list.left - Sizes().labelSpacing;
        SetHorizontalExtent(dialog, IDC_HISTORY_LABEL, right - (r.right - r.left), right);
    }
    SetHorizontalExtent(dialog, IDC_HISTORY, list.left, list.right);
    activeHistory->NewPath(ofn ? ofn->lpstrInitialDir : nullptr);
}

void OnFileOk(HWND dialog) {
    if (!activeHistory) return;
    wchar_t folder[260] = L"";
    if (SendMessageW(GetParent(dialog), CDM_GETFOLDERPATH, 260, reinterpret_cast<LPARAM>(folder)) <=
        0)
        folder[0] = L'\0';
    activeHistory->NewPath(folder);
    activeHistory->SaveList();
}

// "+": the next file name goes into the dialog's name field and OK is pressed.
void OnPlus(HWND dialog) {
    HWND window = GetParent(dialog);
    std::vector<wchar_t> spec(1024, L'\0');
    if (SendMessageW(window, CDM_GETSPEC, 1024, reinterpret_cast<LPARAM>(spec.data())) <= 0)
        spec[0] = L'\0';
    const WStr name(spec.data());
    if (!name.isNull()) {
        const WStr next = NextFileName(name);
        const int field = GetDlgItem(window, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
        SendMessageW(window, CDM_SETCONTROLTEXT, static_cast<WPARAM>(field),
                     reinterpret_cast<LPARAM>(next.data()));
    }
    PostMessageW(window, WM_COMMAND, IDOK, 0);
}

WStr DialogFailureText(DWORD code) {
    WStr text;
    text.printf(L"The file dialog failed (error 0x%X).", static_cast<unsigned>(code));
    return text;
}

} // namespace

WStr NextFileName(const WStr& name) {
    std::wstring base = name.str();
    std::wstring extension;
    const std::size_t tail = base.size() > 4 ? base.size() - 4 : 0;
    const std::size_t dot = base.find(L'.', tail);
    if (dot != std::wstring::npos) {
        extension = base.substr(dot);
        base.resize(dot);
    }
    const std::size_t n = base.size();
    if (n > 2 && std::iswdigit(base[n - 2]) && std::iswdigit(base[n - 1])) {
        const int number = (base[n - 2] - L'0') * 10 + (base[n - 1] - L'0');
        WStr digits;
        digits.printf(L"%02d", number + 1);
        base.resize(n - 2);
        base += digits.str();
    } else {
        base += L"01";
    }
    return WStr(base + extension);
}

UINT_PTR BrowseHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, reinterpret_cast<const OPENFILENAMEW*>(lParam));
        return FALSE;
    case WM_SIZE:
        OnSize(dialog);
        return FALSE;
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (!notice) return FALSE;
        if (notice->hdr.code == CDN_INITDONE) OnInitDone(dialog, notice->lpOFN);
        if (notice->hdr.code == CDN_FILEOK) OnFileOk(dialog);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_HISTORY && HIWORD(wParam) == CBN_SELCHANGE) {
            if (activeHistory) activeHistory->SetPath();
            return FALSE;
        }
        if (LOWORD(wParam) == IDC_PLUS) {
            OnPlus(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        activeHistory = nullptr;
        return FALSE;
    }
    return FALSE;
}

int BrowseForMaxFiles(WStr& fileName, const WStr& title, WStrTab* files) {
    FilterList filters;
    filters.Append(L"3ds Max (*.max)");
    filters.Append(L"*.max");
    filters.Append(L"3ds Max Characters (*.chr)");
    filters.Append(L"*.chr");
    filters.Append(L"All files (*.*)");
    filters.Append(L"*.*");

    bmmHistoryList history;
    history.Init();
    history.SetTitle(WStr(LoadResourceString(IDS_FILE_DIALOG_HISTORY_TITLE)).data());
    history.LoadDefaults();
    if (!*history.DefaultPath()) history.SetDefaultPath(GetCOREInterface()->GetDir(APP_SCENE_DIR));
    history.LoadDefaults();

    std::vector<wchar_t> buffer(kBrowseBufferSize, L'\0');
    OPENFILENAMEW ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetCOREInterface()->GetMAXHWnd();
    ofn.hInstance = hInstance;
    ofn.lpstrFilter = filters;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = fileName.data();
    ofn.lpstrTitle = title.data();
    ofn.Flags = files ? kMultiFileFlags : kSingleFileFlags;
    ofn.lCustData = reinterpret_cast<LPARAM>(&history);
    ofn.lpfnHook = BrowseHookProc;
    ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_FILE_HISTORY);

    if (!GetOpenFileNameW(&ofn)) {
        // A cancel reports no error; anything else is a failure the user must hear of.
        if (const DWORD error = CommDlgExtendedError()) ShowErrorDialog(DialogFailureText(error));
        return 0;
    }
    if (!files) {
        fileName = WStr(buffer.data());
        return 1;
    }
    // The folder (or the single full path), then each name, each ended by a null; an empty
    // string ends the list.
    const wchar_t* p = buffer.data();
    WStr* first = new WStr(p);
    files->Append(1, &first);
    for (p += first->Length() + 1; *p; p += std::wcslen(p) + 1) {
        WStr* name = new WStr(p);
        files->Append(1, &name);
    }
    return 1;
}
