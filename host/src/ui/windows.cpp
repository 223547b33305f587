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

HWND MainWindow() {
    Registry& r = TheRegistry();
    if (!r.main) r.main = AddWindowEntry({.title = L"maxhost"});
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
    GetMAXHWnd();
    if (className) return nullptr;
    auto& r = TheRegistry();
    for (auto it = r.zOrder.rbegin(); it != r.zOrder.rend(); ++it) {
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

namespace host::test {

HWND AddWindow(const std::wstring& title, bool foreign) {
    return ui::detail::AddWindowEntry(
        {.title = title, .owner = foreign ? WindowOwner::OtherThread : WindowOwner::Host});
}

HWND AddOtherProcessWindow(const std::wstring& title) {
    return ui::detail::AddWindowEntry({.title = title, .owner = WindowOwner::OtherProcess});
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
