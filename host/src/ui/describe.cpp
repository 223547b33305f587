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

std::wstring Over(const Request& r) {
    return r.ownerTitle.empty() ? L"" : L" over " + Quoted(r.ownerTitle);
}

std::wstring DescribeQtFile(const Request& r) {
    std::wstring out =
        (r.kind == RequestKind::SaveFile ? L"save-file dialog " : L"open-file dialog ") +
        Quoted(r.caption) + L" at " + Quoted(r.folder) + L" filter " + Quoted(r.parameters) +
        Over(r) + L"\n-> ";
    out += r.result ? r.text : L"cancelled";
    if (r.defaulted) out += L" (default answer)";
    return out;
}

void DescribeMenu(const std::vector<MenuEntry>& entries, const std::wstring& indent,
                  std::wstring& out) {
    for (const MenuEntry& e : entries) {
        out += L"\n" + indent;
        if (e.separator) {
            out += L"----";
            continue;
        }
        out += Quoted(e.text);
        if (!e.enabled) out += L" [disabled]";
        if (e.checkable) out += e.checked ? L" [checked]" : L" [unchecked]";
        DescribeMenu(e.entries, indent + L"  ", out);
    }
}

std::wstring DescribeQtMenu(const Request& r) {
    std::wstring out = L"menu" + Over(r);
    DescribeMenu(r.menu, L"  ", out);
    out += L"\n-> " + (r.result ? Quoted(r.text) : std::wstring(L"none"));
    if (r.defaulted) out += L" (default answer)";
    return out;
}

std::wstring QuotedList(const std::vector<std::wstring>& words) {
    std::wstring out;
    for (const auto& w : words)
        out += L" " + Quoted(w);
    return out;
}

} // namespace

std::wstring Describe(const Request& r) {
    switch (r.kind) {
    case RequestKind::MessageBox:
        return L"message box " + Quoted(r.caption) + L" (style " + Hex(r.style) + L")" + Over(r) +
               L"\n" + r.text + L"\n" + Outcome(r);
    case RequestKind::Dialog:
        return DescribeDialog(r);
    case RequestKind::OpenFile:
        return r.fromQt ? DescribeQtFile(r) : DescribeOpenFile(r);
    case RequestKind::SaveFile:
        return DescribeQtFile(r);
    case RequestKind::Menu:
        return DescribeQtMenu(r);
    case RequestKind::StartProcess:
        return L"start process " + Quoted(r.text) + QuotedList(r.arguments) + L" in " +
               Quoted(r.folder);
    case RequestKind::OpenUrl:
        return L"open url " + Quoted(r.text);
    case RequestKind::RevealFile:
        return L"reveal file " + Quoted(r.text);
    case RequestKind::UnexpectedWindow:
        return L"unexpected window " + r.text + L" " + Quoted(r.caption) +
               L" rejected (no seam answers it)";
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
