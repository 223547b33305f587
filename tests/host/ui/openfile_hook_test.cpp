#include "sdk/bmmhistory.h"
#include "sdk/commdlg.h"
#include "sdk/ui.h"
#include "ui_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using host::ui::OpenFileAnswer;
using Type = host::ui::DialogAction::Type;

constexpr int kCombo = 3229;
constexpr int kPlus = 3231;

// A hook shaped like the plug-in's: history in the combo box, the "+" button that counts the
// file name up and presses OK.
struct HookLog {
    std::vector<std::wstring> events;
    OPENFILENAMEW* ofn = nullptr;
};
HookLog* hookLog = nullptr;

std::wstring NextName(std::wstring name) {
    const std::size_t dot = name.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot);
    name = name.substr(0, dot);
    const int number = std::stoi(name.substr(name.size() - 2));
    wchar_t digits[8];
    std::swprintf(digits, 8, L"%02d", number + 1);
    return name.substr(0, name.size() - 2) + digits + extension;
}

UINT_PTR Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static bmmHistoryList* history = nullptr;
    switch (message) {
    case WM_INITDIALOG: {
        hookLog->events.push_back(L"init");
        EXPECT_EQ(reinterpret_cast<OPENFILENAMEW*>(lParam), hookLog->ofn);
        history = reinterpret_cast<bmmHistoryList*>(hookLog->ofn->lCustData);
        history->SetDlgInfo(GetParent(dialog), dialog, kCombo);
        history->LoadList();
        ShowWindow(GetDlgItem(dialog, kPlus), history->ShowPlusButton() ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
        EXPECT_EQ(notice->hdr.hwndFrom, GetParent(dialog));
        EXPECT_EQ(notice->lpOFN, hookLog->ofn);
        if (notice->hdr.code == CDN_INITDONE) {
            hookLog->events.push_back(L"initdone");
            history->NewPath(notice->lpOFN->lpstrInitialDir);
        } else if (notice->hdr.code == CDN_FILEOK) {
            hookLog->events.push_back(L"fileok " + std::wstring(notice->lpOFN->lpstrFile));
            wchar_t folder[260] = L"";
            SendMessageW(GetParent(dialog), CDM_GETFOLDERPATH, 260,
                         reinterpret_cast<LPARAM>(folder));
            history->NewPath(folder);
            history->SaveList();
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kCombo && HIWORD(wParam) == CBN_SELCHANGE) {
            history->SetPath();
        } else if (LOWORD(wParam) == kPlus) {
            wchar_t spec[1024] = L"";
            SendMessageW(GetParent(dialog), CDM_GETSPEC, 1024, reinterpret_cast<LPARAM>(spec));
            const std::wstring next = NextName(spec);
            SendMessageW(GetParent(dialog), CDM_SETCONTROLTEXT, 1148,
                         reinterpret_cast<LPARAM>(next.c_str()));
            PostMessageW(GetParent(dialog), WM_COMMAND, IDOK, 0);
            return TRUE;
        } else if (LOWORD(wParam) == 7) {
            PostMessageW(GetParent(dialog), WM_COMMAND, IDCANCEL, 0);
        }
        return FALSE;
    case WM_DESTROY:
        hookLog->events.push_back(L"destroy");
        history = nullptr;
        return FALSE;
    }
    return FALSE;
}

class HookedOpenFile : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hookLog = &log;
        log.ofn = &ofn;
        history.Init();
        history.SetTitle(L"Torvanes");
        history.LoadDefaults();
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = GetMAXHWnd();
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        ofn.lpstrInitialDir = L"/scenes/start";
        ofn.Flags = 0x881864;
        ofn.lCustData = reinterpret_cast<LPARAM>(&history);
        ofn.lpfnHook = Hook;
        ofn.lpTemplateName = MAKEINTRESOURCEW(115);
    }
    std::wstring Result() const { return buffer.data(); }

    HookLog log;
    bmmHistoryList history;
    std::vector<wchar_t> buffer = std::vector<wchar_t>(2048, L'\0');
    OPENFILENAMEW ofn;
};

TEST_F(HookedOpenFile, HookHearsTheDialogsLifeAndTheHistoryIsUpdated) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/scenes/other/a.max"));
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Result(), L"/scenes/other/a.max");
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"init", L"initdone",
                                                     L"fileok /scenes/other/a.max", L"destroy"}));
    EXPECT_EQ(host::test::HistoryFolders(L"Torvanes"),
              (std::vector<std::wstring>{L"/scenes/other", L"/scenes/start"}));

    // The next dialog lists the stored folders in its combo box.
    bmmHistoryList again;
    again.Init();
    again.SetTitle(L"Torvanes");
    again.LoadDefaults();
    ofn.lCustData = reinterpret_cast<LPARAM>(&again);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    const auto& combo = host::test::UiLog().back().controls.at(kCombo);
    EXPECT_EQ(combo.items, (std::vector<std::wstring>{L"/scenes/other", L"/scenes/start"}));
    EXPECT_EQ(combo.selection, 0);
}

TEST_F(HookedOpenFile, CancelledDialogNeverAcceptsFiles) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"init", L"initdone", L"destroy"}));
    EXPECT_TRUE(host::test::HistoryFolders(L"Torvanes").empty());
}

TEST_F(HookedOpenFile, PlusButtonCountsTheNameUpAndPressesOk) {
    auto answer = OpenFileAnswer::Path(L"/scenes/scene07.max");
    // The click after OK never happens: the dialog has closed.
    answer.hookActions = {{Type::Command, kPlus}, {Type::Command, 7}};
    host::test::QueueOpenFileAnswer(answer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Result(), L"/scenes/scene08.max");
}

TEST_F(HookedOpenFile, HiddenPlusButtonCannotBePressed) {
    host::test::SetHistoryPlusButton(false);
    auto answer = OpenFileAnswer::Path(L"/scenes/scene07.max");
    answer.hookActions = {{Type::Command, kPlus}};
    host::test::QueueOpenFileAnswer(answer);
    EXPECT_THROW(GetOpenFileNameW(&ofn), host::ui::RecorderError);
    EXPECT_EQ(FindWindowW(nullptr, L"Open"), nullptr);
}

TEST_F(HookedOpenFile, ChoosingAHistoryFolderMovesTheDialogThere) {
    history.NewPath(L"/b");
    history.NewPath(L"/a");
    host::ui::LoadAnswersText(L"openfile x.max hook select 3229 1", "inline");
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Result(), L"/b/x.max");
    EXPECT_EQ(host::test::HistoryFolders(L"Torvanes"),
              (std::vector<std::wstring>{L"/b", L"/scenes/start", L"/a"}));
}

TEST_F(HookedOpenFile, BareNameLandsInTheInitialFolder) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"x.max"));
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Result(), L"/scenes/start/x.max");
}

TEST_F(HookedOpenFile, HookMayCancel) {
    auto answer = OpenFileAnswer::Path(L"/scenes/a.max");
    answer.hookActions = {{Type::Command, 7}};
    host::test::QueueOpenFileAnswer(answer);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(log.events.back(), L"destroy");
}

TEST_F(HookedOpenFile, MultiSelectionShowsQuotedNamesInTheField) {
    ofn.Flags = 0x881A64;
    auto answer = OpenFileAnswer::Files(L"/scenes", {L"a.max", L"b.max"});
    answer.hookActions = {{Type::Command, 9}};
    host::test::QueueOpenFileAnswer(answer);
    // A command the hook ignores: the field's quoted names are read back unchanged.
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(buffer.data(), 22), std::wstring(L"/scenes\0a.max\0b.max\0\0", 22));
}

} // namespace
