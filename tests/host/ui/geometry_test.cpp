// Window rectangles of the headless user interface: top-level windows, dialogs made from a
// module's templates, and the open-file dialog's standard controls around a hook's template.

#include "resource_module.h"
#include "sdk/commdlg.h"
#include "sdk/filedialogs.h"
#include "sdk/ui.h"
#include "ui_fixture.h"

#include <functional>
#include <string>
#include <vector>

// Readable failure messages.
void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
void PrintTo(const POINT& p, std::ostream* os) {
    *os << "{" << p.x << ", " << p.y << "}";
}

namespace {

using host::ui::OpenFileAnswer;
using Type = host::ui::DialogAction::Type;

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// A control's rectangle in its dialog's client area.
RECT RectIn(HWND dialog, HWND control) {
    RECT r = WindowRect(control);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, dialog, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

TEST_F(UiTest, TopLevelWindowsMoveAndResize) {
    HWND window = host::test::AddWindow(L"Panel");
    EXPECT_EQ(WindowRect(window), (RECT{100, 100, 740, 580}));
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client, (RECT{0, 0, 640, 480}));

    EXPECT_TRUE(SetWindowPos(window, nullptr, 10, 20, 999, 999, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(WindowRect(window), (RECT{10, 20, 650, 500}));
    EXPECT_TRUE(SetWindowPos(window, nullptr, 999, 999, 300, 200, SWP_NOMOVE));
    EXPECT_EQ(WindowRect(window), (RECT{10, 20, 310, 220}));
    EXPECT_TRUE(MoveWindow(window, 0, 0, 50, 60, TRUE));
    EXPECT_EQ(WindowRect(window), (RECT{0, 0, 50, 60}));
    EXPECT_TRUE(
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW));
    EXPECT_FALSE(IsWindowVisible(window));

    HWND gone = host::test::AddWindow(L"Gone");
    DestroyWindow(gone);
    RECT untouched{1, 2, 3, 4};
    EXPECT_FALSE(GetWindowRect(gone, &untouched));
    EXPECT_EQ(untouched, (RECT{1, 2, 3, 4}));
    EXPECT_FALSE(SetWindowPos(gone, nullptr, 0, 0, 1, 1, 0));
    EXPECT_EQ(WindowRect(GetMAXHWnd()), (RECT{0, 0, 1920, 1080}));
}

TEST_F(UiTest, PointsConvertBetweenScreenAndWindows) {
    HWND a = host::test::AddWindow(L"A");
    HWND b = host::test::AddWindow(L"B");
    MoveWindow(b, 300, 50, 100, 100, TRUE);
    POINT p{5, 7};
    ASSERT_TRUE(ClientToScreen(a, &p));
    EXPECT_EQ(p, (POINT{105, 107}));
    ASSERT_TRUE(ScreenToClient(b, &p));
    EXPECT_EQ(p, (POINT{-195, 57}));

    POINT points[2] = {{0, 0}, {10, 10}};
    MapWindowPoints(a, b, points, 2);
    EXPECT_EQ(points[0], (POINT{-200, 50}));
    EXPECT_EQ(points[1], (POINT{-190, 60}));
}

// Runs a dialog whose WM_INITDIALOG is the test's; WM_SIZE sizes are logged.
struct Probe {
    std::function<void(HWND)> init;
    std::vector<std::pair<int, int>> sizes;
};
Probe* probe = nullptr;

INT_PTR ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        probe->init(dialog);
        return TRUE;
    case WM_SIZE:
        probe->sizes.emplace_back(LOWORD(static_cast<std::uintptr_t>(lParam)),
                                  HIWORD(static_cast<std::uintptr_t>(lParam)));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

class TemplateDialogs : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        module = uitest::LoadResourceModule();
        probe = &log;
    }
    void TearDown() override {
        probe = nullptr;
        uitest::UnloadResourceModule();
        UiTest::TearDown();
    }
    HINSTANCE module = nullptr;
    Probe log;
};

TEST_F(TemplateDialogs, DialogTakesItsTemplatesCaptionSizeAndControls) {
    RECT client{}, edit{}, ok{};
    HWND missing = reinterpret_cast<HWND>(1);
    std::wstring okText(8, L'\0');
    log.init = [&](HWND dialog) {
        GetClientRect(dialog, &client);
        edit = RectIn(dialog, GetDlgItem(dialog, 1023));
        ok = RectIn(dialog, GetDlgItem(dialog, IDOK));
        missing = GetDlgItem(dialog, 1024);
        okText.resize(static_cast<std::size_t>(GetDlgItemTextW(dialog, IDOK, okText.data(), 8)));
        CenterWindow(dialog, GetMAXHWnd());
    };
    host::test::QueueDialogAnswer(700, {{Type::Command, IDOK}});
    EXPECT_EQ(DialogBoxParamW(module, 700, GetMAXHWnd(), ProbeProc, 0), IDOK);
    EXPECT_EQ(client, (RECT{0, 0, 200, 100}));
    EXPECT_EQ(edit, (RECT{10, 10, 190, 50}));
    EXPECT_EQ(ok, (RECT{50, 64, 150, 92}));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(okText, L"OK");
    EXPECT_EQ(host::test::UiLog().back().caption, L"Small");
    EXPECT_TRUE(host::test::UiLog().back().centred);
}

TEST_F(TemplateDialogs, CentringPlacesTheDialogOverItsOwner) {
    HWND owner = host::test::AddWindow(L"Owner");
    MoveWindow(owner, 1000, 200, 600, 400, TRUE);
    RECT placed{};
    log.init = [&](HWND dialog) {
        CenterWindow(dialog, owner);
        placed = WindowRect(dialog);
    };
    host::test::QueueDialogAnswer(700, {{Type::Command, IDOK}});
    DialogBoxParamW(module, 700, owner, ProbeProc, 0);
    EXPECT_EQ(placed, (RECT{1200, 350, 1400, 450}));
}

TEST_F(TemplateDialogs, WithoutTheModulesTemplateControlsAppearOnUse) {
    HWND made = nullptr;
    log.init = [&](HWND dialog) { made = GetDlgItem(dialog, 4242); };
    host::test::QueueDialogAnswer(700, {{Type::Command, IDOK}});
    DialogBoxParamW(nullptr, 700, GetMAXHWnd(), ProbeProc, 0);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(host::test::UiLog().back().caption, L"");
}

TEST_F(TemplateDialogs, ResizingSendsWmSizeButMovingDoesNot) {
    log.init = [](HWND dialog) {
        SetWindowPos(dialog, nullptr, 5, 5, 0, 0, SWP_NOSIZE);
        SetWindowPos(dialog, nullptr, 0, 0, 320, 240, SWP_NOMOVE);
        SetWindowPos(dialog, nullptr, 0, 0, 320, 240, SWP_NOMOVE); // same size: no message
    };
    host::test::QueueDialogAnswer(
        700, {{.type = Type::Resize, .width = 400, .height = 300}, {Type::Command, IDOK}});
    DialogBoxParamW(module, 700, GetMAXHWnd(), ProbeProc, 0);
    EXPECT_EQ(log.sizes, (std::vector<std::pair<int, int>>{{320, 240}, {400, 300}}));
}

TEST_F(TemplateDialogs, CapturedControlsCarryTheirPlace) {
    log.init = [](HWND dialog) {
        SetWindowPos(GetDlgItem(dialog, IDOK), nullptr, 7, 8, 20, 10, SWP_NOZORDER);
    };
    host::test::QueueDialogAnswer(700, {{Type::Command, IDOK}});
    DialogBoxParamW(module, 700, GetMAXHWnd(), ProbeProc, 0);
    EXPECT_EQ(host::test::UiLog().back().controls.at(IDOK).rect, (RECT{7, 8, 27, 18}));
}

// The open-file dialog with a hook: what the hook sees of the standard controls.
struct FileDialogProbe {
    std::function<void(HWND)> init;
    std::vector<std::pair<int, int>> sizes;
};
FileDialogProbe* fileProbe = nullptr;

UINT_PTR ProbeHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) fileProbe->init(dialog);
    if (message == WM_SIZE)
        fileProbe->sizes.emplace_back(LOWORD(static_cast<std::uintptr_t>(lParam)),
                                      HIWORD(static_cast<std::uintptr_t>(lParam)));
    return FALSE;
}

class FileDialogGeometry : public TemplateDialogs {
protected:
    void SetUp() override {
        TemplateDialogs::SetUp();
        fileProbe = &files;
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = GetMAXHWnd();
        ofn.hInstance = module;
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        ofn.Flags = 0x881864;
        ofn.lpfnHook = ProbeHook;
        ofn.lpTemplateName = MAKEINTRESOURCEW(115);
    }
    void TearDown() override {
        fileProbe = nullptr;
        TemplateDialogs::TearDown();
    }
    FileDialogProbe files;
    std::vector<wchar_t> buffer = std::vector<wchar_t>(512, L'\0');
    OPENFILENAMEW ofn;
};

TEST_F(FileDialogGeometry, StandardControlsFillThePlaceTheTemplateLeavesThem) {
    RECT client{}, hookClient{}, ok{}, cancel{}, list{}, plus{};
    HWND missing = reinterpret_cast<HWND>(1);
    files.init = [&](HWND hook) {
        HWND window = GetParent(hook);
        GetClientRect(window, &client);
        GetClientRect(hook, &hookClient);
        ok = RectIn(window, GetDlgItem(window, IDOK));
        cancel = RectIn(window, GetDlgItem(window, IDCANCEL));
        list = RectIn(window, GetDlgItem(window, 1120));
        plus = RectIn(hook, GetDlgItem(hook, 3231));
        missing = GetDlgItem(hook, 7);
    };
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
    GetOpenFileNameW(&ofn);
    EXPECT_EQ(client, (RECT{0, 0, 600, 368}));
    EXPECT_EQ(hookClient, client);
    EXPECT_EQ(ok, (RECT{512, 256, 592, 280}));
    EXPECT_EQ(cancel, (RECT{512, 288, 592, 312}));
    EXPECT_EQ(list, (RECT{88, 40, 592, 248}));
    EXPECT_EQ(plus, (RECT{520, 328, 548, 356}));
    EXPECT_EQ(missing, nullptr);
    const auto& standard = host::test::UiLog().back().standardControls;
    EXPECT_EQ(standard.at(IDOK).rect, ok);
    EXPECT_EQ(standard.size(), 5u);
}

TEST_F(FileDialogGeometry, TemplateWithoutTheButtonHasNone) {
    HWND plus = reinterpret_cast<HWND>(1);
    files.init = [&](HWND hook) { plus = GetDlgItem(hook, 3231); };
    ofn.lpTemplateName = MAKEINTRESOURCEW(116);
    GetOpenFileNameW(&ofn);
    EXPECT_EQ(plus, nullptr);
}

TEST_F(FileDialogGeometry, ResizingKeepsOkAndCancelAtTheCornerAndStretchesTheList) {
    files.init = [](HWND) {};
    auto answer = OpenFileAnswer::Path(L"/scenes/a.max");
    answer.hookActions = {{.type = Type::Resize, .width = 800, .height = 500}};
    host::test::QueueOpenFileAnswer(answer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(files.sizes, (std::vector<std::pair<int, int>>{{800, 500}}));
    const auto& standard = host::test::UiLog().back().standardControls;
    EXPECT_EQ(standard.at(IDOK).rect, (RECT{712, 388, 792, 412}));
    EXPECT_EQ(standard.at(IDCANCEL).rect, (RECT{712, 420, 792, 444}));
    EXPECT_EQ(standard.at(1120).rect, (RECT{88, 40, 792, 380}));
    EXPECT_EQ(standard.at(1148).rect, (RECT{176, 388, 676, 412}));
}

TEST_F(FileDialogGeometry, ToolbarIsScaledOnce) {
    host::test::SetUIScaleFactor(1.5f);
    files.init = [](HWND hook) {
        ScaleFileOpenSaveDialogToolbar(hook);
        ScaleFileOpenSaveDialogToolbar(GetParent(hook));
    };
    GetOpenFileNameW(&ofn);
    // 192 x 24 at (400, 8), grown to the left.
    EXPECT_EQ(host::test::UiLog().back().standardControls.at(1184).rect, (RECT{304, 8, 592, 44}));
}

TEST(FilterListTest, JoinsNamesAndPatternsWithNulls) {
    FilterList filters;
    filters.Append(L"3ds Max (*.max)");
    filters.Append(L"*.max");
    filters.Append(L"All files (*.*)");
    filters.Append(L"*.*");
    EXPECT_EQ(filters.Count(), 4);
    const wchar_t* joined = filters;
    const std::wstring expected(L"3ds Max (*.max)\0*.max\0All files (*.*)\0*.*\0\0", 42);
    EXPECT_EQ(std::wstring(joined, expected.size()), expected);

    host::test::ClearUi();
    OPENFILENAMEW ofn;
    wchar_t buffer[64] = L"";
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 64;
    ofn.lpstrFilter = filters;
    GetOpenFileNameW(&ofn);
    EXPECT_EQ(host::test::UiLog().back().parameters, L"3ds Max (*.max)|*.max|All files (*.*)|*.*");
    host::test::ClearUi();
}

} // namespace
