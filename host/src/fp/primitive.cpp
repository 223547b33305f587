#include "sdk/fp.h"
#include "sdk/mxs.h"

#include <algorithm>
#include <vector>

namespace {
// Filled from static constructors of plug-ins in any order; never destroyed, so primitives may
// unregister from their own static destructors.
std::vector<Primitive*>& Primitives() {
    static auto* list = new std::vector<Primitive*>();
    return *list;
}
} // namespace

Primitive::Primitive(const wchar_t* name, maxscript::NativeFn fn, int flags)
    : name_(name ? name : L""), fn_(std::move(fn)), flags_(flags) {
    Primitives().push_back(this);
}

Primitive::~Primitive() {
    auto& list = Primitives();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

ArgCountError::ArgCountError(const wchar_t* name, int expected, int given)
    : maxscript::ScriptError(maxscript::ErrorKind::ArgumentCount,
                             std::wstring(name ? name : L"") + L" wanted " +
                                 std::to_wstring(expected) + L", got " + std::to_wstring(given)) {}

namespace host {
const Primitive* FindPrimitive(const std::wstring& name) {
    // The latest registration of a name wins, as a later definition of a global does.
    const auto& list = Primitives();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (SameFPName((*it)->Name().c_str(), name.c_str())) return *it;
    return nullptr;
}
} // namespace host
