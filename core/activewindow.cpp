#include "core/names.h"

#include "sdk/ui.h"

WStr GetActiveWindowTitle() {
    wchar_t title[256] = {};
    const int length = GetWindowTextW(GetActiveWindow(), title, 256);
    return WStr(std::wstring(title, length > 0 ? static_cast<std::size_t>(length) : 0));
}
