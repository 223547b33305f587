#include "support/torvanes_plugin.h"

#include "plugin/plugin.h"
#include "resources/resources.h"

namespace testsupport {

const host::PluginLoadResult& LoadTorvanesOnce() {
    static const host::PluginLoadResult result = [] {
        host::PluginExports e;
        e.name = "Torvanes.dlo";
        e.path = TORVANES_PLUGIN_DIR "/Torvanes.dlo";
        e.DllMain = &DllMain;
        e.LibDescription = &LibDescription;
        e.LibNumberClasses = &LibNumberClasses;
        e.LibClassDesc = &LibClassDesc;
        e.LibVersion = &LibVersion;
        e.LibInitialize = &LibInitialize;
        e.LibShutdown = &LibShutdown;
        e.CanAutoDefer = &CanAutoDefer;
        e.HostResourceTable = &HostResourceTable;
        host::PluginLoadResult r = host::LoadPlugin(e);
        host::BroadcastSystemStartup();
        return r;
    }();
    return result;
}

} // namespace testsupport
