#include "sdk/uirecorder.h"

#include <cstdio>

namespace host::ui {

namespace {

std::wstring Hex(std::uint32_t value) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"0x%X", value);
    return buffer;
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

std::wstring Outcome(const Request& r) {
    std::wstring out = L"-> " + std::to_wstring(r.result);
    if (r.defaulted) out += L" (default answer)";
    return out;
}

std::wstring DescribeDialog(const Request& r) {
    std::wstring out = L"dialog " + std::to_wstring(r.templateId) + L" " + Quoted(r.caption);
    for (const auto& [id, control] : r.controls) {
        out += L"\n  " + std::to_wstring(id) + L":";
        if (!control.text.empty()) out += L" " + Quoted(control.text);
        if (control.checked) out += L" [checked]";
        if (!control.visible) out += L" [hidden]";
    }
    return out + L"\n" + Outcome(r);
}

std::wstring DescribeOpenFile(const Request& r) {
    std::wstring out = L"open-file dialog " + Quoted(r.caption) + L" in " + Quoted(r.folder) +
                       L" (flags " + Hex(r.style) + L", template " + std::to_wstring(r.templateId) +
                       L")\n-> ";
    if (r.result) {
        out += r.text;
    } else if (r.error) {
        out += L"failed " + Hex(r.error);
    } else {
        out += L"cancelled";
    }
    if (r.defaulted) out += L" (default answer)";
    return out;
}

} // namespace

std::wstring Describe(const Request& r) {
    switch (r.kind) {
    case RequestKind::MessageBox:
        return L"message box " + Quoted(r.caption) + L" (style " + Hex(r.style) + L")\n" + r.text +
               L"\n" + Outcome(r);
    case RequestKind::Dialog:
        return DescribeDialog(r);
    case RequestKind::OpenFile:
        return DescribeOpenFile(r);
    case RequestKind::Beep:
        return L"beep " + Hex(r.style);
    case RequestKind::Prompt:
        return L"prompt " + Quoted(r.text);
    case RequestKind::TempPrompt:
        return L"temporary prompt " + Quoted(r.text) + L" for " + std::to_wstring(r.style) + L" ms";
    case RequestKind::Cursor:
        return L"cursor " + r.text;
    case RequestKind::ShellExecute:
        return L"shell " + Quoted(r.verb) + L" " + Quoted(r.text) + L" " + Quoted(r.parameters) +
               L" in " + Quoted(r.folder) + L" show " + std::to_wstring(r.style);
    case RequestKind::DestroyWindow:
        return L"destroy window " + Quoted(r.text) + L" -> " + std::to_wstring(r.result);
    }
    return L"request";
}

} // namespace host::ui
