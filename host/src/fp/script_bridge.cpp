// Calls from MAXScript into published interfaces: argument checks before dispatch, keyword
// defaults, and the global names of core interfaces and primitives.

#include <new>

#include "sdk/classdesc.h"
#include "sdk/fpscript.h"
#include "sdk/mxs.h"
#include "sdk/reference.h"
#include "sdk/scriptwrap.h"
#include "src/fp/script_objects.h"

using maxscript::Value;

namespace host {
namespace {

std::vector<ScriptNameResolver>& Resolvers() {
    static auto* list = new std::vector<ScriptNameResolver>();
    return *list;
}

Value PrimitiveValue(const Primitive& primitive) {
    const std::wstring name = primitive.Name();
    // Looked up again at each call: a primitive whose plug-in is gone is no longer callable.
    return Value::Function(maxscript::MakeNativeFunction(name, [name](const maxscript::Args& args) {
        const Primitive* live = FindPrimitive(name);
        if (!live)
            maxscript::ThrowRuntimeError(L"The primitive " + name + L" is no longer available");
        return live->Call(args);
    }));
}

// Every class of the directory is a script class of its name, as the host's scanner gives one
// to each class it finds, public or not: `TestHelper name:"h1"` makes an instance (a node for
// object classes). Registered on first use.
std::optional<Value> DirectoryClassValue(const std::wstring& name) {
    ClassDesc* cd = FindClassByName(name.c_str());
    if (!cd) return std::nullopt;
    const SClass_ID sclass = cd->SuperClassID();
    const Class_ID id = cd->ClassID();
    if (script::ScriptClassValue(sclass, id).IsUndefined())
        script::RegisterScriptClass(cd->ClassName(), sclass, id);
    return script::ScriptClassValue(sclass, id);
}

std::optional<Value> ResolveGlobal(const std::wstring& name) {
    if (const Primitive* p = FindPrimitive(name)) return PrimitiveValue(*p);
    if (FPInterfaceDesc* desc = FindCoreInterface(name.c_str())) return MakeInterfaceValue(desc);
    if (auto cls = DirectoryClassValue(name)) return cls;
    for (const ScriptNameResolver& resolver : Resolvers())
        if (auto v = resolver(name)) return v;
    return std::nullopt;
}

struct Mixin {
    FPInterface* fpi;
    FPInterfaceDesc* desc;
};

std::vector<Mixin> MixinsOf(ReferenceTarget* target) {
    std::vector<Mixin> mixins;
    if (!target) return mixins;
    ClassDesc* cd = FindClass(target->SuperClassID(), target->ClassID());
    if (!cd) return mixins;
    for (int i = 0; i < cd->NumInterfaces(); ++i) {
        FPInterfaceDesc* desc = cd->GetInterface(i);
        auto* fpi = dynamic_cast<FPInterface*>(target->GetInterface(desc->GetID()));
        if (fpi) mixins.push_back({fpi, fpi->GetDesc() ? fpi->GetDesc() : desc});
    }
    return mixins;
}

// Runs the dispatch; host and C++ errors become script errors.
FPStatus Dispatch(FPInterface* fpi, FunctionID id, FPValue& result, FPParams* params) {
    try {
        return fpi->Invoke(id, result, params);
    } catch (const maxscript::ScriptError&) {
        throw;
    } catch (const MAXException& e) {
        maxscript::ThrowRuntimeError(e.message.str());
    } catch (const std::bad_alloc&) {
        maxscript::ThrowRuntimeError(L"out of memory");
    } catch (const std::exception& e) {
        maxscript::ThrowRuntimeError(detail::Widen(e.what()));
    }
}

void CheckStatus(FPStatus status, FPInterface* fpi, const std::wstring& name) {
    if (status == FPS_OK) return;
    const std::wstring where = std::wstring(fpi->GetDesc()->InternalName()) + L"." + name;
    if (status == FPS_NO_SUCH_FUNCTION)
        maxscript::ThrowRuntimeError(L"No function " + where + L" in the interface's dispatch");
    maxscript::ThrowRuntimeError(where + L" failed");
}

} // namespace

void InstallScriptBridge() {
    maxscript::SetGlobalResolver(&ResolveGlobal);
    // Scripts always see the scene (nodes, $paths, selection, undo contexts).
    host::script::InstallSceneScripting();
}

void AddScriptNameResolver(ScriptNameResolver resolver) {
    Resolvers().push_back(std::move(resolver));
}

Value CallPublishedFunction(FPInterface* fpi, const FPFunctionDef& fn,
                            const std::vector<Value>& positional,
                            const maxscript::Keywords& keywords) {
    const int expected = fn.NumPositional();
    if (static_cast<int>(positional.size()) != expected)
        maxscript::ThrowArgCountError(fn.name, expected, static_cast<int>(positional.size()));
    for (const auto& [name, value] : keywords) {
        bool known = false;
        for (const FPParamDef& p : fn.params)
            known = known || (p.keyword && SameFPName(p.name.c_str(), name.c_str()));
        if (!known)
            maxscript::ThrowRuntimeError(L"Unknown keyword argument for " + fn.name + L": " + name);
    }
    FPParams params;
    size_t next = 0;
    for (const FPParamDef& p : fn.params) {
        if (!p.keyword) {
            params.Append(FromScriptValue(positional[next++], p.type));
        } else if (const Value* given = keywords.Find(p.name)) {
            params.Append(FromScriptValue(*given, p.type));
        } else {
            params.Append(p.defaultValue);
        }
    }
    FPValue result;
    CheckStatus(Dispatch(fpi, fn.id, result, &params), fpi, fn.name);
    return ToScriptValue(result, fn.resultType);
}

Value GetPublishedProperty(FPInterface* fpi, const FPPropertyDef& prop) {
    if (prop.getterID == FP_NO_FUNCTION)
        maxscript::ThrowRuntimeError(L"The property " + prop.name + L" cannot be read");
    FPValue result;
    CheckStatus(Dispatch(fpi, prop.getterID, result, nullptr), fpi, prop.name);
    return ToScriptValue(result, prop.type);
}

void SetPublishedProperty(FPInterface* fpi, const FPPropertyDef& prop, const Value& value) {
    if (prop.setterID == FP_NO_FUNCTION)
        maxscript::ThrowRuntimeError(L"The property " + prop.name + L" is read-only");
    FPParams params;
    params.Append(FromScriptValue(value, prop.type));
    FPValue ignored;
    CheckStatus(Dispatch(fpi, prop.setterID, ignored, &params), fpi, prop.name);
}

std::optional<Value> CallMixinMethod(ReferenceTarget* target, const std::wstring& name,
                                     const std::vector<Value>& positional,
                                     const maxscript::Keywords& keywords) {
    for (const Mixin& m : MixinsOf(target))
        if (const FPFunctionDef* fn = m.desc->FindFunction(name.c_str()))
            return CallPublishedFunction(m.fpi, *fn, positional, keywords);
    return std::nullopt;
}

std::optional<Value> GetMixinProperty(ReferenceTarget* target, const std::wstring& name) {
    for (const Mixin& m : MixinsOf(target)) {
        if (const FPPropertyDef* prop = m.desc->FindProperty(name.c_str()))
            return GetPublishedProperty(m.fpi, *prop);
        if (SameFPName(m.desc->InternalName(), name.c_str())) return MakeInterfaceValue(m.fpi);
        if (const FPFunctionDef* fn = m.desc->FindFunction(name.c_str()))
            return detail::MakeFunctionValue(m.fpi, *fn);
    }
    return std::nullopt;
}

bool SetMixinProperty(ReferenceTarget* target, const std::wstring& name, const Value& value) {
    for (const Mixin& m : MixinsOf(target)) {
        if (const FPPropertyDef* prop = m.desc->FindProperty(name.c_str())) {
            SetPublishedProperty(m.fpi, *prop, value);
            return true;
        }
    }
    return false;
}

namespace detail {
FPInterface* FindMixin(ReferenceTarget* target, const std::wstring& interfaceName) {
    for (const Mixin& m : MixinsOf(target))
        if (SameFPName(m.desc->InternalName(), interfaceName.c_str())) return m.fpi;
    return nullptr;
}
} // namespace detail

} // namespace host
