#include "resources/resources.h"

HOST_PLUGIN_EXPORT const host::ResourceTable* HostResourceTable() {
    static const host::ResourceTable table = [] {
        const auto strings = PluginStrings();
        const auto dialogs = PluginDialogs();
        return host::ResourceTable{host::kResourceLanguage, strings.data(),
                                   static_cast<int>(strings.size()), dialogs.data(),
                                   static_cast<int>(dialogs.size())};
    }();
    return &table;
}
