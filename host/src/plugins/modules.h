#pragma once
// The fake module handles of loaded plug-ins and the resource tables behind them.

#include "sdk/plugin.h"
#include "sdk/resources.h"

namespace host::detail {

// A new module handle for a plug-in whose resources `table` holds (may be null), loaded from
// the library file at path (may be empty).
HINSTANCE CreateModule(const std::string& name, const std::string& path,
                       const ResourceTable* table);
void DestroyModule(HINSTANCE module);
bool IsModule(HINSTANCE module);
// The module's resource table, or null for an unknown module or one without resources.
const ResourceTable* ModuleResources(HINSTANCE module);
// The module's string of that id, or null.
const wchar_t* ModuleString(HINSTANCE module, UINT id);

} // namespace host::detail
