// The plug-in's dialog templates in the stand-in's resource format (positions and sizes in
// dialog units).
#include "resources/resources.h"

#include "resources/resource.h"

namespace {

using host::DialogControl;
using host::DialogTemplate;

constexpr int kNoId = -1;

// The helper's rollout in the command panel.
constexpr DialogControl kHelperRollout[] = {
    {IDC_FILE_NAME_LABEL, L"STATIC", L"File Name:", 4, 4, 100, 8, 0},
    {IDC_FILE_NAME, L"EDIT", L"", 4, 14, 84, 12, 0},
    {IDC_BROWSE_FILE, L"BUTTON", L"...", 90, 14, 14, 12, 0},
    {IDC_PROXY_FILE_NAME_LABEL, L"STATIC", L"Proxy File Name:", 4, 30, 100, 8, 0},
    {IDC_PROXY_FILE_NAME, L"EDIT", L"", 4, 40, 84, 12, 0},
    {IDC_BROWSE_PROXY_FILE, L"BUTTON", L"...", 90, 40, 14, 12, 0},
    {IDC_ACTIVE, L"CHECKBOX", L"Active", 4, 58, 100, 10, 0},
    {IDC_USE_PROXY_IN_VIEWPORT, L"CHECKBOX", L"Use Proxy in Viewport", 4, 70, 100, 10, 0},
    {IDC_USE_PROXY_IN_RENDER, L"CHECKBOX", L"Use Proxy in Render", 4, 82, 100, 10, 0},
    {IDC_PERSIST_IN_SCENE, L"CHECKBOX", L"Persist in scene", 4, 94, 100, 10, 0},
    {IDC_RELOAD_ALWAYS, L"RADIOBUTTON", L"Reload Always", 14, 106, 90, 10, 0},
    {IDC_RELOAD_ONLY_IF_CHANGED, L"RADIOBUTTON", L"Reload Only If Changed", 14, 118, 90, 10, 0},
    {IDC_RELOAD_MANUALLY, L"RADIOBUTTON", L"Reload Manually", 14, 130, 90, 10, 0},
    {IDC_USE_NAME_PREFIX, L"CHECKBOX", L"Use name prefix", 4, 142, 100, 10, 0},
    {IDC_OVERLAY, L"CHECKBOX", L"Overlay", 4, 154, 100, 10, 0},
    {IDC_RELOAD, L"BUTTON", L"Reload", 4, 168, 32, 14, 0},
    {IDC_RESET, L"BUTTON", L"Reset", 38, 168, 32, 14, 0},
    {IDC_MERGE, L"BUTTON", L"Merge", 72, 168, 32, 14, 0},
};

// Appended to the host's open-file dialog: the folder history.
constexpr DialogControl kFileHistory[] = {
    {IDC_STANDARD_CONTROLS, L"STATIC", L"", 0, 0, 300, 160, 0},
    {IDC_HISTORY_LABEL, L"STATIC", L"History:", 4, 166, 30, 8, 0},
    {IDC_HISTORY, L"COMBOBOX", L"", 36, 164, 220, 60, 0},
    {IDC_PLUS, L"BUTTON", L"+", 260, 164, 14, 14, 0},
};

constexpr DialogControl kAbout[] = {
    {IDC_ABOUT_PRODUCT, L"STATIC", L"Torvanes - external scene references", 7, 7, 214, 10, 0},
    {IDC_ABOUT_CREDIT, L"STATIC", L"Made by the Torvanes developers", 7, 20, 214, 10, 0},
    {IDC_ABOUT_VERSION, L"STATIC", L"", 7, 33, 214, 10, 0},
    {IDC_ABOUT_LINK, L"LINK", L"Torvanes on the web", 7, 46, 214, 10, 0},
    {IDC_ABOUT_FIXED, L"STATIC", L"Copyright", 7, 59, 60, 10, 0},
    {IDC_ABOUT_YEAR, L"STATIC", L"", 70, 59, 60, 10, 0},
    {IDC_OK, L"BUTTON", L"OK", 171, 87, 50, 14, 0},
};

constexpr DialogControl kDuplicatedNames[] = {
    {kNoId, L"GROUPBOX", L"", 7, 4, 301, 155, 0},
    {IDC_DUPLICATED_NAMES_HEADLINE, L"STATIC",
     L"There are nodes with duplicated names in this reference, it may not work properly.", 14, 12,
     287, 14, 0},
    {IDC_TEXT, L"EDIT", L"", 16, 28, 284, 124, 0},
    {IDC_DONT_SHOW_AGAIN, L"CHECKBOX", L"Dont show this message again.", 7, 168, 177, 10, 0},
    {IDC_OK, L"BUTTON", L"OK", 259, 164, 50, 14, 0},
};

constexpr DialogControl kReferenceError[] = {
    {IDC_TEXT, L"EDIT", L"", 7, 7, 300, 120, 0},
    {IDC_OK, L"BUTTON", L"OK", 132, 135, 50, 14, 0},
};

template <std::size_t N> constexpr int Count(const DialogControl (&)[N]) {
    return static_cast<int>(N);
}

constexpr DialogTemplate kDialogs[] = {
    {IDD_HELPER_ROLLOUT, L"", 108, 188, 0, kHelperRollout, Count(kHelperRollout)},
    {IDD_FILE_HISTORY, L"", 300, 184, 0, kFileHistory, Count(kFileHistory)},
    {IDD_ABOUT, L"About", 228, 108, 0, kAbout, Count(kAbout)},
    {IDD_DUPLICATED_NAMES, L"Duplicated Names Warning", 315, 185, 0, kDuplicatedNames,
     Count(kDuplicatedNames)},
    {IDD_REFERENCE_ERROR, L"Reference Error", 314, 156, 0, kReferenceError, Count(kReferenceError)},
};

} // namespace

std::span<const host::DialogTemplate> PluginDialogs() {
    return kDialogs;
}
