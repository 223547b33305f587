#include "src/fp/core_registry.h"

#include "sdk/fp.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {
// Filled from static constructors of plug-ins in any order, so built on first use; never
// destroyed, so descriptors may unregister from their own static destructors.
std::vector<FPInterfaceDesc*>& CoreInterfaces() {
    static auto* list = new std::vector<FPInterfaceDesc*>();
    return *list;
}
} // namespace

namespace host::detail {
void RegisterCoreInterface(FPInterfaceDesc* desc) {
    CoreInterfaces().push_back(desc);
}

void UnregisterCoreInterface(FPInterfaceDesc* desc) {
    auto& list = CoreInterfaces();
    list.erase(std::remove(list.begin(), list.end(), desc), list.end());
}
} // namespace host::detail

FPInterface* GetCOREInterface(Interface_ID id) {
    for (FPInterfaceDesc* desc : CoreInterfaces())
        if (desc->GetID() == id) return desc;
    return nullptr;
}

int NumCOREInterfaces() {
    return static_cast<int>(CoreInterfaces().size());
}

FPInterface* GetCOREInterfaceAt(int i) {
    const auto& list = CoreInterfaces();
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(i)];
}

namespace host {
bool SameFPName(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    return *a == *b;
}

FPInterfaceDesc* FindCoreInterface(const wchar_t* name) {
    for (FPInterfaceDesc* desc : CoreInterfaces())
        if (SameFPName(desc->InternalName(), name)) return desc;
    return nullptr;
}
} // namespace host
