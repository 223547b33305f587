#pragma once
// The registry of core interfaces, filled by FP_CORE descriptors as they are constructed.

class FPInterfaceDesc;

namespace host::detail {
void RegisterCoreInterface(FPInterfaceDesc* desc);
void UnregisterCoreInterface(FPInterfaceDesc* desc);
} // namespace host::detail
