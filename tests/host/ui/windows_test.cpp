#include "sdk/ui.h"
#include "ui_fixture.h"

#include <string>

namespace {

using host::ui::RequestKind;

std::wstring TitleOf(HWND window) {
    wchar_t buffer[256];
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

// Closes windows by title the way a plug-in should: counting attempts, not successes.
int CloseAll(const wchar_t* title, int attempts) {
    int destroyed = 0;
    for (int i = 0; i < attempts; ++i) {
        HWND window = FindWindowW(nullptr, title);
        if (!window) break;
        if (DestroyWindow(window)) ++destroyed;
    }
    return destroyed;
}

TEST_F(UiTest, FindAndDestroyWindowsByTitle) {
    for (int i = 0; i < 12; ++i)
        host::test::AddWindow(L"Particle View");
    host::test::AddWindow(L"Particle View 2");
    EXPECT_EQ(CloseAll(L"Particle View", 10), 10);
    EXPECT_EQ(host::test::CountWindows(L"Particle View"), 2);
    EXPECT_EQ(host::test::CountWindows(L"Particle View 2"), 1);
    EXPECT_EQ(host::test::UiRequests(RequestKind::DestroyWindow).size(), 10u);
}

TEST_F(UiTest, ForeignWindowIsNeverDestroyed) {
    HWND foreign = host::test::AddWindow(L"Particle View", /*foreign=*/true);
    EXPECT_EQ(FindWindowW(nullptr, L"Particle View"), foreign);
    EXPECT_FALSE(DestroyWindow(foreign));
    EXPECT_TRUE(IsWindow(foreign));
    EXPECT_EQ(CloseAll(L"Particle View", 10), 0);
    const auto attempts = host::test::UiRequests(RequestKind::DestroyWindow);
    ASSERT_EQ(attempts.size(), 11u);
    EXPECT_EQ(attempts.back().text, L"Particle View");
    EXPECT_EQ(attempts.back().result, FALSE);
}

TEST_F(UiTest, WindowsReportTheirProcessAndThread) {
    DWORD hostProcess = 0;
    const DWORD hostThread = GetWindowThreadProcessId(GetMAXHWnd(), &hostProcess);
    DWORD process = 0;

    HWND own = host::test::AddWindow(L"Animation Workbench");
    EXPECT_EQ(GetWindowThreadProcessId(own, &process), hostThread);
    EXPECT_EQ(process, hostProcess);

    HWND otherThread = host::test::AddWindow(L"Animation Workbench", true);
    EXPECT_NE(GetWindowThreadProcessId(otherThread, &process), hostThread);
    EXPECT_EQ(process, hostProcess);

    HWND otherProcess = host::test::AddOtherProcessWindow(L"Animation Workbench");
    GetWindowThreadProcessId(otherProcess, &process);
    EXPECT_NE(process, hostProcess);
    EXPECT_FALSE(DestroyWindow(otherProcess));
    // The newest window is on top.
    EXPECT_EQ(FindWindowW(nullptr, L"Animation Workbench"), otherProcess);
}

TEST_F(UiTest, MainWindowAndUnknownHandlesCannotBeDestroyed) {
    EXPECT_FALSE(DestroyWindow(GetMAXHWnd()));
    EXPECT_TRUE(IsWindow(GetMAXHWnd()));
    HWND window = host::test::AddWindow(L"Gone");
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(FindWindowW(nullptr, L"Gone"), nullptr);
    EXPECT_EQ(FindWindowW(L"SomeClass", L"maxhost"), nullptr);
}

TEST_F(UiTest, ActiveWindowTitleIsSettable) {
    EXPECT_EQ(GetActiveWindow(), GetMAXHWnd());
    host::test::SetActiveWindowTitle(L"Style Editor");
    EXPECT_NE(GetActiveWindow(), GetMAXHWnd());
    EXPECT_EQ(TitleOf(GetActiveWindow()), L"Style Editor");
    EXPECT_EQ(GetWindowTextLengthW(GetActiveWindow()), 12);
    host::test::SetActiveWindowTitle(L"");
    EXPECT_EQ(GetActiveWindow(), GetMAXHWnd());
}

TEST_F(UiTest, WindowTextIsCutToTheBuffer) {
    HWND window = host::test::AddWindow(L"Animation Workbench");
    wchar_t buffer[6] = L"xxxxx";
    EXPECT_EQ(GetWindowTextW(window, buffer, 6), 5);
    EXPECT_STREQ(buffer, L"Anima");
    EXPECT_EQ(GetWindowTextW(nullptr, buffer, 6), 0);
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(GetWindowTextW(window, nullptr, 6), 0);
}

TEST_F(UiTest, ClearingForgetsAddedWindows) {
    HWND window = host::test::AddWindow(L"Particle View");
    host::test::SetActiveWindowTitle(L"Style Editor");
    host::test::ClearUi();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetActiveWindow(), GetMAXHWnd());
    EXPECT_TRUE(host::test::UiLog().empty());
}

} // namespace

namespace {

TEST_F(UiTest, FindWindowExWalksWindowsOfOneTitleTopmostFirst) {
    HWND first = host::test::AddWindow(L"Particle View");
    HWND other = host::test::AddOtherProcessWindow(L"Particle View");
    host::test::AddWindow(L"Elsewhere");
    HWND last = host::test::AddWindow(L"Particle View");
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, nullptr, L"Particle View"), last);
    EXPECT_EQ(FindWindowExW(nullptr, last, nullptr, L"Particle View"), other);
    EXPECT_EQ(FindWindowExW(nullptr, other, nullptr, L"Particle View"), first);
    EXPECT_EQ(FindWindowExW(nullptr, first, nullptr, L"Particle View"), nullptr);
    EXPECT_EQ(FindWindowExW(GetMAXHWnd(), nullptr, nullptr, L"Particle View"), nullptr);

    DWORD process = 0;
    GetWindowThreadProcessId(first, &process);
    EXPECT_EQ(process, GetCurrentProcessId());
    GetWindowThreadProcessId(other, &process);
    EXPECT_NE(process, GetCurrentProcessId());

    // A window that is gone has nothing below it.
    ASSERT_TRUE(DestroyWindow(last));
    EXPECT_EQ(FindWindowExW(nullptr, last, nullptr, L"Particle View"), nullptr);
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, nullptr, L"Particle View"), other);
}

} // namespace
