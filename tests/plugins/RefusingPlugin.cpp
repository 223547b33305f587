// A plug-in whose LibInitialize registers a start-up callback and then refuses to load: the
// host must not call the callback of a plug-in it did not load.

#include "sdk/classdesc.h"
#include "sdk/hostversion.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/plugin.h"

namespace {

void OnStartup(void*, NotifyInfo*) {
    the_listener->edit_stream->printf(L"the refused plug-in's callback ran\n");
}

} // namespace

HOST_PLUGIN_EXPORT const wchar_t* LibDescription() {
    return L"Refusing Plug-in";
}
HOST_PLUGIN_EXPORT int LibNumberClasses() {
    return 0;
}
HOST_PLUGIN_EXPORT ClassDesc* LibClassDesc(int) {
    return nullptr;
}
HOST_PLUGIN_EXPORT ULONG LibVersion() {
    return host::kLibraryVersion;
}
HOST_PLUGIN_EXPORT int LibInitialize() {
    RegisterNotification(&OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
    return 0;
}
