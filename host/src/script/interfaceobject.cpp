#include "src/script/interfaceobject.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

InterfaceObject& InterfaceObject::Method(const std::wstring& name, int argc, MethodFn fn) {
    methods_.push_back({name, argc, std::move(fn)});
    return *this;
}

InterfaceObject& InterfaceObject::Property(const std::wstring& name, Getter get, Setter set) {
    properties_.push_back({name, std::move(get), std::move(set)});
    return *this;
}

const InterfaceObject::MethodEntry* InterfaceObject::FindMethod(const std::wstring& name) const {
    for (const auto& m : methods_)
        if (SameName(m.name, name)) return &m;
    return nullptr;
}

const InterfaceObject::PropertyEntry*
InterfaceObject::FindProperty(const std::wstring& name) const {
    for (const auto& p : properties_)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

Value InterfaceObject::GetProperty(const std::wstring& name) {
    if (const PropertyEntry* p = FindProperty(name)) return p->get();
    return HostObject::GetProperty(name);
}

void InterfaceObject::SetProperty(const std::wstring& name, const Value& value) {
    const PropertyEntry* p = FindProperty(name);
    if (!p) return HostObject::SetProperty(name, value);
    if (!p->set) maxscript::ThrowRuntimeError(L"Cannot set read-only property: " + name);
    p->set(value);
}

Value InterfaceObject::CallMethod(const std::wstring& name, const std::vector<Value>& positional,
                                  const maxscript::Keywords& keywords) {
    const MethodEntry* m = FindMethod(name);
    if (!m) return HostObject::CallMethod(name, positional, keywords);
    if (m->argc >= 0)
        maxscript::ExpectArgCount(m->name, positional.size(), static_cast<std::size_t>(m->argc));
    return m->fn(positional, keywords);
}

std::vector<std::pair<std::wstring, bool>> InterfaceObject::PropertyList() const {
    std::vector<std::pair<std::wstring, bool>> list;
    for (const auto& p : properties_)
        list.emplace_back(p.name, p.set != nullptr);
    return list;
}

std::vector<std::pair<std::wstring, int>> InterfaceObject::MethodList() const {
    std::vector<std::pair<std::wstring, int>> list;
    for (const auto& m : methods_)
        list.emplace_back(m.name, m.argc);
    return list;
}

std::shared_ptr<InterfaceObject> MakeInterfaceObject(const std::wstring& name) {
    return std::make_shared<InterfaceObject>(name);
}

} // namespace host::script
