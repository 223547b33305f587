#pragma once
// The plug-in's compiled-in resources: its string table and dialog templates, handed to the host
// through the HostResourceTable export, which the host reads through the module handle.

#include <span>

#include "sdk/plugin.h"
#include "sdk/resources.h"

std::span<const host::StringResource> PluginStrings();
std::span<const host::DialogTemplate> PluginDialogs();

HOST_PLUGIN_EXPORT const host::ResourceTable* HostResourceTable();
