// Providers of properties and methods per superclass and class, and `max` command handlers.

#include "src/script/registry.h"

#include <algorithm>
#include <cwctype>

namespace host::script {
namespace {

struct ProviderKey {
    SClass_ID sclass;
    bool hasClass;
    Class_ID cls;
};

struct Registry {
    std::vector<std::pair<ProviderKey, Provider>> providers;
    std::map<std::wstring, maxscript::Value> globals; // folded names
    std::map<std::wstring, std::function<void(const std::vector<std::wstring>&)>> maxCommands;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

std::wstring Folded(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

} // namespace

void RegisterProvider(SClass_ID sclass, Provider provider) {
    TheRegistry().providers.push_back({{sclass, false, Class_ID()}, std::move(provider)});
}

void RegisterProvider(SClass_ID sclass, Class_ID cls, Provider provider) {
    TheRegistry().providers.push_back({{sclass, true, cls}, std::move(provider)});
}

std::vector<const Provider*> ProvidersFor(ReferenceTarget* target) {
    std::vector<const Provider*> byClass, bySuper, forAll;
    SClass_ID sclass = target->SuperClassID();
    Class_ID cls = target->ClassID();
    for (const auto& [key, provider] : TheRegistry().providers) {
        if (key.sclass == 0)
            forAll.push_back(&provider);
        else if (key.sclass == sclass && key.hasClass && key.cls == cls)
            byClass.push_back(&provider);
        else if (key.sclass == sclass && !key.hasClass)
            bySuper.push_back(&provider);
    }
    byClass.insert(byClass.end(), bySuper.begin(), bySuper.end());
    byClass.insert(byClass.end(), forAll.begin(), forAll.end());
    return byClass;
}

std::optional<maxscript::Value> ProvidedGet(ReferenceTarget* target, const std::wstring& name) {
    for (const Provider* p : ProvidersFor(target))
        if (p->get)
            if (auto v = p->get(target, name)) return v;
    return std::nullopt;
}

bool ProvidedSet(ReferenceTarget* target, const std::wstring& name, const maxscript::Value& value) {
    for (const Provider* p : ProvidersFor(target))
        if (p->set && p->set(target, name, value)) return true;
    return false;
}

void SetSceneGlobal(const std::wstring& name, maxscript::Value value) {
    TheRegistry().globals[Folded(name)] = std::move(value);
}

void SetSceneFunction(const std::wstring& name, maxscript::NativeFn fn) {
    SetSceneGlobal(name,
                   maxscript::Value::Function(maxscript::MakeNativeFunction(name, std::move(fn))));
}

std::optional<maxscript::Value> FindSceneGlobal(const std::wstring& name) {
    auto& globals = TheRegistry().globals;
    auto it = globals.find(Folded(name));
    if (it == globals.end()) return std::nullopt;
    return it->second;
}

void RegisterMaxCommand(const std::wstring& firstWord,
                        std::function<void(const std::vector<std::wstring>&)> handler) {
    TheRegistry().maxCommands[Folded(firstWord)] = std::move(handler);
}

const std::function<void(const std::vector<std::wstring>&)>*
MaxCommand(const std::wstring& firstWord) {
    auto& commands = TheRegistry().maxCommands;
    auto it = commands.find(Folded(firstWord));
    return it == commands.end() ? nullptr : &it->second;
}

} // namespace host::script
