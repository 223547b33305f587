#pragma once
// The stand-in's resource format: what a plug-in compiles in instead of Windows resources (a
// string table and dialog templates), and the calls that read it through the module handle.
//
// A plug-in provides its table by exporting HostResourceTable (for a statically linked plug-in:
// PluginExports::resources):
//
//     static const host::StringResource kStrings[] = {{1, L"Torvanes Node"}, {2, L"Torvanes"}};
//     static const host::DialogControl kErrorControls[] = {
//         {1023, L"EDIT", L"", 7, 7, 300, 120, 0}, {1, L"BUTTON", L"OK", 130, 135, 50, 14, 0}};
//     static const host::DialogTemplate kDialogs[] = {
//         {132, L"Reference Error", 314, 156, 0, kErrorControls, 2}};
//     static const host::ResourceTable kResources = host::MakeResourceTable(kStrings, kDialogs);
//     HOST_PLUGIN_EXPORT const host::ResourceTable* HostResourceTable() { return &kResources; }
//
// String ids and dialog ids are separate namespaces: string 132 and dialog 132 may both exist.

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

#include <cstddef>

namespace host {

// The language of the host's user interface (US English); only tables in it are read.
constexpr int kResourceLanguage = 1033;

struct StringResource {
    UINT id;
    const wchar_t* text;
};

struct DialogControl {
    int id;                  // -1 for a static text without id
    const wchar_t* kind;     // L"BUTTON", L"EDIT", L"STATIC", L"COMBOBOX", L"CHECKBOX", L"LINK"...
    const wchar_t* text;     // initial text
    int x, y, width, height; // dialog units
    DWORD style;
};

struct DialogTemplate {
    UINT id;
    const wchar_t* caption;
    int width, height;
    DWORD style;
    const DialogControl* controls;
    int numControls;
};

struct ResourceTable {
    int language;
    const StringResource* strings;
    int numStrings;
    const DialogTemplate* dialogs;
    int numDialogs;
};

template <std::size_t NS, std::size_t ND>
constexpr ResourceTable MakeResourceTable(const StringResource (&strings)[NS],
                                          const DialogTemplate (&dialogs)[ND]) {
    return {kResourceLanguage, strings, static_cast<int>(NS), dialogs, static_cast<int>(ND)};
}
template <std::size_t NS>
constexpr ResourceTable MakeResourceTable(const StringResource (&strings)[NS]) {
    return {kResourceLanguage, strings, static_cast<int>(NS), nullptr, 0};
}

using ResourceTableProc = const ResourceTable* (*)();

// The dialog template `id` of the module, or null (also for an unknown module).
const DialogTemplate* FindDialogTemplate(HINSTANCE module, UINT id);
// The string `id` of the module, or null. The text lives as long as the module stays loaded.
const wchar_t* FindStringResource(HINSTANCE module, UINT id);

} // namespace host

// Copies string `id` of the module's table into `buffer` (at most maxChars - 1 characters and a
// terminating null) and answers the number of characters copied; 0 for a missing id or module
// (the buffer then holds an empty text). With maxChars 0, `buffer` is taken as a `const
// wchar_t**` that receives a read-only pointer to the text, and the full length is answered.
int LoadStringW(HINSTANCE module, UINT id, wchar_t* buffer, int maxChars);
// String `id` of the module's table, whole (no buffer limit); empty for a missing id or module.
WStr GetResourceStringAsMSTR(HINSTANCE module, UINT id);
