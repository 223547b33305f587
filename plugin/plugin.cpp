#include "plugin/plugin.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "plugin/classtable.h"
#include "sdk/classdesc.h"
#include "sdk/hostversion.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

HOST_PLUGIN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        hInstance = module;
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}

HOST_PLUGIN_EXPORT const wchar_t* LibDescription() {
    return LoadResourceString(IDS_LIB_DESCRIPTION);
}

HOST_PLUGIN_EXPORT int LibNumberClasses() {
    return NumTorvanesClasses;
}

HOST_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) {
    return GetTorvanesClassDesc(i);
}

HOST_PLUGIN_EXPORT ULONG LibVersion() {
    return static_cast<ULONG>(host::kLibraryVersion);
}

HOST_PLUGIN_EXPORT int LibInitialize() {
    RegisterNotification(OnSystemStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
    return 1;
}

HOST_PLUGIN_EXPORT int LibShutdown() {
    return 1;
}

HOST_PLUGIN_EXPORT ULONG CanAutoDefer() {
    return 0;
}

void OnSystemStartup(void*, NotifyInfo*) {
    RegisterNotification(OnFilePreOpen, nullptr, NOTIFY_FILE_PRE_OPEN);
    RegisterNotification(OnFilePostOpen, nullptr, NOTIFY_FILE_POST_OPEN);
}
