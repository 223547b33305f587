#pragma once
// The host's open-file dialog, answered by the headless recorder (uirecorder.h): cancel, one
// file, several files of one folder, or a failure.

#include "sdk/winui.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct OPENFILENAMEW {
    DWORD lStructSize = 0; // sizeof(OPENFILENAMEW), or the call fails with CDERR_STRUCTSIZE
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    const wchar_t* lpstrFilter = nullptr; // pairs of name and pattern, double-null terminated
    DWORD nFilterIndex = 0;
    wchar_t* lpstrFile = nullptr; // receives the result
    DWORD nMaxFile = 0;           // size of lpstrFile in characters
    const wchar_t* lpstrInitialDir = nullptr;
    const wchar_t* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;    // where the (first) file name starts in lpstrFile
    WORD nFileExtension = 0; // where its extension starts (after the dot), 0 without one
    const wchar_t* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    const wchar_t* lpTemplateName = nullptr; // MAKEINTRESOURCEW(id) with OFN_ENABLETEMPLATE
};

constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_ENABLEHOOK = 0x20;
constexpr DWORD OFN_ENABLETEMPLATE = 0x40;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_EXPLORER = 0x80000;
constexpr DWORD OFN_ENABLESIZING = 0x800000;

// Notifications the hook receives in WM_NOTIFY (lParam: OFNOTIFYW*), from the dialog's window.
constexpr UINT CDN_INITDONE = 0u - 601u;
constexpr UINT CDN_FILEOK = 0u - 606u;

struct OFNOTIFYW {
    NMHDR hdr;
    OPENFILENAMEW* lpOFN;
    wchar_t* pszFile;
};

// Queries the hook sends to the dialog's window (the parent of its own dialog). The text
// queries copy into lParam (wParam characters at most) and answer the length with the null.
constexpr UINT CDM_GETSPEC = WM_USER + 100;        // the file-name field
constexpr UINT CDM_GETFILEPATH = WM_USER + 101;    // current folder joined with the field
constexpr UINT CDM_GETFOLDERPATH = WM_USER + 102;  // the current folder
constexpr UINT CDM_SETCONTROLTEXT = WM_USER + 104; // wParam control id, lParam text

// The dialog's own controls: IDOK, IDCANCEL, the file list 1120 and the file-name combo box
// 1148.

// Failure codes of CommDlgExtendedError.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE when files were chosen. FALSE on cancel (CommDlgExtendedError answers 0) and on failure
// (it answers the code). When the choice does not fit the buffer, the call fails with
// FNERR_BUFFERTOOSMALL and lpstrFile[0] holds the number of characters needed.
// A hook (OFN_ENABLEHOOK) runs headless: WM_INITDIALOG (lParam: ofn), CDN_INITDONE, the answer's
// hook actions, CDN_FILEOK once files are chosen, WM_DESTROY.
// With OFN_ALLOWMULTISELECT the buffer receives the folder, then each name, each ended by a
// null, and one more null after the last; a single file comes as its full path.
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
DWORD CommDlgExtendedError();
