#include "windows.h"

#include "recorder.h"
#include "sdk/ui.h"

#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace host::ui::detail {

namespace {

struct Registry {
    std::map<HWND, Window> windows;
    std::vector<HWND> zOrder; // top-level windows, newest (topmost) last
    std::uintptr_t nextHandle = 0x10000;
    HWND main = nullptr;
    HWND active = nullptr;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

// The main window covers a full-HD screen; other top-level windows start at a fixed place.
constexpr RECT kMainWindowRect{0, 0, 1920, 1080};
constexpr RECT kTopLevelRect{100, 100, 740, 580};

HWND MainWindow() {
    Registry& r = TheRegistry();
    if (!r.main) r.main = AddWindowEntry({.title = L"maxhost", .rect = kMainWindowRect});
    return r.main;
}

DWORD HostProcessId() {
    return static_cast<DWORD>(::getpid());
}

int CopyText(const std::wstring& text, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

} // namespace

HWND AddWindowEntry(Window window) {
    Registry& r = TheRegistry();
    auto handle = reinterpret_cast<HWND>(r.nextHandle);
    r.nextHandle += 0x10;
    if (window.topLevel) r.zOrder.push_back(handle);
    r.windows.emplace(handle, std::move(window));
    return handle;
}

Window* FindWindowEntry(HWND handle) {
    auto& windows = TheRegistry().windows;
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : &found->second;
}

void RemoveWindowEntry(HWND handle) {
    Registry& r = TheRegistry();
    auto found = r.windows.find(handle);
    if (found == r.windows.end()) return;
    for (const auto& [id, control] : found->second.controls)
        r.windows.erase(control);
    r.windows.erase(found);
    std::erase(r.zOrder, handle);
    if (r.active == handle) r.active = nullptr;
}

HWND DialogControl(HWND dialog, int id) {
    Window* w = FindWindowEntry(dialog);
    if (!w || !w->isDialog) return nullptr;
    if (auto found = w->controls.find(id); found != w->controls.end()) return found->second;
    return w->fixedControls ? nullptr : AddDialogControl(dialog, id);
}

HWND AddDialogControl(HWND dialog, int id) {
    HWND control = AddWindowEntry({.topLevel = false, .parent = dialog, .controlId = id});
    FindWindowEntry(dialog)->controls.emplace(id, control);
    return control;
}

void DeliverPosted(HWND window) {
    while (true) {
        Window* w = FindWindowEntry(window);
        if (!w || w->posted.empty()) return;
        const Message m = w->posted.front();
        w->posted.pop_front();
        // A copy: the receiver may remove its own window.
        const auto receive = w->receive;
        if (receive) receive(m.message, m.wParam, m.lParam);
    }
}

void BuildFromTemplate(HWND dialog, const DialogTemplate& dialogTemplate) {
    Window* w = FindWindowEntry(dialog);
    if (!w) return;
    constexpr int k = kPixelsPerDialogUnit;
    w->title = dialogTemplate.caption ? dialogTemplate.caption : L"";
    w->rect.right = w->rect.left + dialogTemplate.width * k;
    w->rect.bottom = w->rect.top + dialogTemplate.height * k;
    w->fixedControls = true;
    for (int i = 0; i < dialogTemplate.numControls; ++i) {
        const host::DialogControl& c = dialogTemplate.controls[i];
        if (c.id == -1) continue; // a static text nothing can address
        HWND control = AddDialogControl(dialog, c.id);
        Window* entry = FindWindowEntry(control);
        entry->title = c.text ? c.text : L"";
        entry->kind = c.kind ? c.kind : L"";
        entry->rect = {c.x * k, c.y * k, (c.x + c.width) * k, (c.y + c.height) * k};
    }
}

POINT ScreenOrigin(HWND window) {
    POINT origin;
    for (const Window* w = FindWindowEntry(window); w; w = FindWindowEntry(w->parent)) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
        if (w->topLevel) break;
    }
    return origin;
}

void ResetWindows() {
    Registry& r = TheRegistry();
    // Keeps running dialogs (a test may clear from inside one) and the main window.
    std::erase_if(r.windows, [&](const auto& entry) {
        const Window& w = entry.second;
        if (entry.first == r.main || w.isDialog) return false;
        if (!w.topLevel) {
            const Window* parent = FindWindowEntry(w.parent);
            return !parent || !parent->isDialog;
        }
        return true;
    });
    std::erase_if(r.zOrder, [&](HWND h) { return !r.windows.contains(h); });
    r.active = nullptr;
}

} // namespace host::ui::detail

using host::ui::detail::FindWindowEntry;
using host::ui::detail::TheRegistry;
using host::ui::detail::Window;
using host::ui::detail::WindowOwner;

HWND GetMAXHWnd() {
    return host::ui::detail::MainWindow();
}

BOOL SetWindowTextW(HWND window, const wchar_t* text) {
    Window* w = FindWindowEntry(window);
    if (!w) return FALSE;
    w->title = text ? text : L"";
    w->touched = true;
    return TRUE;
}

int GetWindowTextW(HWND window, wchar_t* buffer, int size) {
    const Window* w = FindWindowEntry(window);
    if (!w) return host::ui::detail::CopyText(L"", buffer, size);
    return host::ui::detail::CopyText(w->title, buffer, size);
}

int GetWindowTextLengthW(HWND window) {
    const Window* w = FindWindowEntry(window);
    return w ? static_cast<int>(w->title.size()) : 0;
}

BOOL ShowWindow(HWND window, int command) {
    Window* w = FindWindowEntry(window);
    if (!w) return FALSE;
    const bool wasVisible = w->visible;
    w->visible = command != SW_HIDE;
    w->touched = true;
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    const Window* w = FindWindowEntry(window);
    return w && w->visible ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* w = FindWindowEntry(window);
    if (!w || !w->receive) return 0;
    // A copy: the receiver may end and remove its own window.
    const auto receive = w->receive;
    return receive(message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowEntry(window);
    if (!w || !w->receive) return FALSE;
    w->posted.push_back({message, wParam, lParam});
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return FindWindowEntry(window) ? TRUE : FALSE;
}

HWND FindWindowW(const wchar_t* className, const wchar_t* title) {
    return FindWindowExW(nullptr, nullptr, className, title);
}

HWND FindWindowExW(HWND parent, HWND childAfter, const wchar_t* className, const wchar_t* title) {
    GetMAXHWnd();
    if (className || parent) return nullptr;
    auto& r = TheRegistry();
    auto it = r.zOrder.rbegin();
    if (childAfter) {
        it = std::find(r.zOrder.rbegin(), r.zOrder.rend(), childAfter);
        if (it == r.zOrder.rend()) return nullptr;
        ++it;
    }
    for (; it != r.zOrder.rend(); ++it) {
        if (!title || r.windows.at(*it).title == title) return *it;
    }
    return nullptr;
}

BOOL DestroyWindow(HWND window) {
    const Window* w = FindWindowEntry(window);
    host::ui::Request request{.kind = host::ui::RequestKind::DestroyWindow};
    request.text = w ? w->title : L"";
    // Only the owning thread may destroy a window; the main window and running dialogs belong
    // to the host itself.
    const bool allowed =
        w && w->owner == WindowOwner::Host && window != TheRegistry().main && !w->isDialog;
    request.result = allowed ? TRUE : FALSE;
    host::ui::detail::Record(std::move(request));
    if (allowed) host::ui::detail::RemoveWindowEntry(window);
    return allowed ? TRUE : FALSE;
}

DWORD GetCurrentProcessId() {
    return host::ui::detail::HostProcessId();
}

HWND GetActiveWindow() {
    HWND active = TheRegistry().active;
    return active ? active : GetMAXHWnd();
}

HWND GetParent(HWND window) {
    const Window* w = FindWindowEntry(window);
    return w ? w->parent : nullptr;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
    const Window* w = FindWindowEntry(window);
    if (!w) {
        if (processId) *processId = 0;
        return 0;
    }
    const DWORD host = host::ui::detail::HostProcessId();
    const DWORD process = w->owner == WindowOwner::OtherProcess ? host + 1 : host;
    if (processId) *processId = process;
    return w->owner == WindowOwner::Host ? host : host + 1;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    const Window* w = FindWindowEntry(window);
    if (!w || !rect) return FALSE;
    const POINT origin = host::ui::detail::ScreenOrigin(window);
    *rect = {origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
             origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    const Window* w = FindWindowEntry(window);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!FindWindowEntry(window) || !point) return FALSE;
    const POINT origin = host::ui::detail::ScreenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (!FindWindowEntry(window) || !point) return FALSE;
    const POINT origin = host::ui::detail::ScreenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    const POINT a = from ? host::ui::detail::ScreenOrigin(from) : POINT{};
    const POINT b = to ? host::ui::detail::ScreenOrigin(to) : POINT{};
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELPARAM(static_cast<unsigned>(dx), static_cast<unsigned>(dy)));
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    Window* w = FindWindowEntry(window);
    if (!w) return FALSE;
    const LONG oldWidth = w->rect.right - w->rect.left;
    const LONG oldHeight = w->rect.bottom - w->rect.top;
    LONG newWidth = oldWidth;
    LONG newHeight = oldHeight;
    if (!(flags & SWP_NOSIZE)) {
        newWidth = std::max(width, 0);
        newHeight = std::max(height, 0);
    }
    if (!(flags & SWP_NOMOVE)) {
        w->rect.left = x;
        w->rect.top = y;
    }
    w->rect.right = w->rect.left + newWidth;
    w->rect.bottom = w->rect.top + newHeight;
    if (flags & SWP_SHOWWINDOW) w->visible = true;
    if (flags & SWP_HIDEWINDOW) w->visible = false;
    w->touched = true;
    if ((newWidth != oldWidth || newHeight != oldHeight) && w->receive) {
        // A copy: the receiver may remove its own window.
        const auto receive = w->receive;
        receive(WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<unsigned>(newWidth), static_cast<unsigned>(newHeight)));
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

namespace host::test {

HWND AddWindow(const std::wstring& title, bool foreign) {
    return ui::detail::AddWindowEntry(
        {.title = title,
         .owner = foreign ? WindowOwner::OtherThread : WindowOwner::Host,
         .rect = ui::detail::kTopLevelRect});
}

HWND AddOtherProcessWindow(const std::wstring& title) {
    return ui::detail::AddWindowEntry(
        {.title = title, .owner = WindowOwner::OtherProcess, .rect = ui::detail::kTopLevelRect});
}

int CountWindows(const std::wstring& title) {
    const auto& r = TheRegistry();
    return static_cast<int>(std::count_if(r.zOrder.begin(), r.zOrder.end(),
                                          [&](HWND h) { return r.windows.at(h).title == title; }));
}

void SetActiveWindowTitle(const std::wstring& title) {
    auto& r = TheRegistry();
    if (title.empty()) {
        r.active = nullptr;
        return;
    }
    r.active = ui::detail::AddWindowEntry({.title = title});
}

} // namespace host::test
