#include "resource_module.h"

#include <gtest/gtest.h>

namespace uitest {

namespace {

HINSTANCE theModule = nullptr;

const host::DialogControl kSmall[] = {{1023, L"EDIT", L"", 5, 5, 90, 20, 0},
                                      {-1, L"STATIC", L"Note", 5, 27, 40, 8, 0},
                                      {1, L"BUTTON", L"OK", 25, 32, 50, 14, 0}};
const host::DialogControl kHistory[] = {{1119, L"STATIC", L"", 0, 0, 300, 160, 0},
                                        {3230, L"STATIC", L"History:", 4, 166, 30, 8, 0},
                                        {3229, L"COMBOBOX", L"", 36, 164, 220, 60, 0},
                                        {3231, L"BUTTON", L"+", 260, 164, 14, 14, 0}};
const host::DialogControl kHistoryWithoutPlus[] = {{1119, L"STATIC", L"", 0, 0, 300, 160, 0},
                                                   {3230, L"STATIC", L"History:", 4, 166, 30, 8, 0},
                                                   {3229, L"COMBOBOX", L"", 36, 164, 220, 60, 0}};
const host::DialogTemplate kDialogs[] = {{700, L"Small", 100, 50, 0, kSmall, 3},
                                         {115, L"", 300, 184, 0, kHistory, 4},
                                         {116, L"", 300, 184, 0, kHistoryWithoutPlus, 3}};
const host::StringResource kStrings[] = {{1, L"UI resources"}};
const host::ResourceTable kResources = host::MakeResourceTable(kStrings, kDialogs);

BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) theModule = module;
    return TRUE;
}
const wchar_t* LibDescription() {
    return L"UI resources";
}
int LibNumberClasses() {
    return 0;
}
ClassDesc* LibClassDesc(int) {
    return nullptr;
}
ULONG LibVersion() {
    return host::kLibraryVersion;
}
const host::ResourceTable* HostResourceTable() {
    return &kResources;
}

} // namespace

HINSTANCE LoadResourceModule() {
    host::PluginExports e;
    e.name = "UiResources.dlo";
    e.DllMain = &DllMain;
    e.LibDescription = &LibDescription;
    e.LibNumberClasses = &LibNumberClasses;
    e.LibClassDesc = &LibClassDesc;
    e.LibVersion = &LibVersion;
    e.HostResourceTable = &HostResourceTable;
    const auto result = host::LoadPlugin(e);
    EXPECT_TRUE(result.loaded) << result.reason;
    return theModule;
}

void UnloadResourceModule() {
    host::Shutdown();
    theModule = nullptr;
}

} // namespace uitest
