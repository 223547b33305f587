// Script properties of modifiers, layers, lights and materials' names.

#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "src/classes/script_color.h"
#include "src/materials/multimtl.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

Provider ModifierProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* mod = static_cast<Modifier*>(t);
        if (SameName(name, L"name")) return Value::String(mod->GetName().str());
        if (SameName(name, L"enabled")) return Value::Bool(mod->IsEnabled());
        if (SameName(name, L"enabledInViews")) return Value::Bool(mod->IsEnabledInViews());
        // The host names it enabledInRenders; enabledInRender answers too.
        if (SameName(name, L"enabledInRender") || SameName(name, L"enabledInRenders"))
            return Value::Bool(mod->IsEnabledInRender());
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* mod = static_cast<Modifier*>(t);
        if (SameName(name, L"name")) {
            mod->SetName(WStr(v.ToString()));
        } else if (SameName(name, L"enabled")) {
            v.ToBool() ? mod->EnableMod() : mod->DisableMod();
        } else if (SameName(name, L"enabledInViews")) {
            v.ToBool() ? mod->EnableModInViews() : mod->DisableModInViews();
        } else if (SameName(name, L"enabledInRender") || SameName(name, L"enabledInRenders")) {
            v.ToBool() ? mod->EnableModInRender() : mod->DisableModInRender();
        } else {
            return false;
        }
        return true;
    };
    return p;
}

Provider LayerProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* layer = static_cast<ILayer*>(t);
        if (SameName(name, L"name")) return Value::String(layer->GetName().str());
        if (SameName(name, L"isHidden")) return Value::Bool(layer->IsHidden());
        // `on` is the layer's visibility switch: an "off" layer is hidden.
        if (SameName(name, L"on")) return Value::Bool(!layer->IsHidden());
        if (SameName(name, L"current"))
            return Value::Bool(GetCOREInterface13()->GetLayerManager()->GetCurrentLayer() == layer);
        if (SameName(name, L"isFrozen")) return Value::Bool(layer->IsFrozen());
        if (SameName(name, L"parent")) return Wrap(layer->GetParentLayer());
        if (SameName(name, L"nodes")) {
            INodeTab nodes;
            layer->GetNodes(nodes);
            std::vector<INode*> list;
            for (int i = 0; i < nodes.Count(); ++i)
                list.push_back(nodes[i]);
            return NodesToArray(list);
        }
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* layer = static_cast<ILayer*>(t);
        if (SameName(name, L"name")) {
            if (!layer->SetName(WStr(v.ToString())))
                maxscript::ThrowRuntimeError(L"Layer name in use or empty: " + v.ToString());
        } else if (SameName(name, L"isHidden")) {
            layer->Hide(v.ToBool());
        } else if (SameName(name, L"on")) {
            layer->Hide(!v.ToBool());
        } else if (SameName(name, L"current")) {
            // Only making a layer current is meaningful; another layer takes over otherwise.
            if (v.ToBool())
                GetCOREInterface13()->GetLayerManager()->SetCurrentLayer(layer->GetName());
        } else if (SameName(name, L"isFrozen")) {
            layer->Freeze(v.ToBool());
        } else if (SameName(name, L"parent")) {
            ReferenceTarget* parent = Unwrap(v, L"layer");
            if (parent && parent->SuperClassID() != SCLASS_LAYER)
                maxscript::ThrowConversionError(v, L"layer");
            if (!layer->SetParentLayer(static_cast<ILayer*>(parent)))
                maxscript::ThrowRuntimeError(L"A layer cannot be its own ancestor");
        } else {
            return false;
        }
        return true;
    };
    p.call = [](ReferenceTarget* t, const std::wstring& name, const std::vector<Value>& args,
                const maxscript::Keywords&) -> std::optional<Value> {
        auto* layer = static_cast<ILayer*>(t);
        auto expect = [&](std::size_t n) { maxscript::ExpectArgCount(name, args.size(), n); };
        // The layer interface's forms of the name and parent properties.
        if (SameName(name, L"setName")) {
            expect(1);
            return Value::Bool(layer->SetName(WStr(args[0].ToString())));
        }
        if (SameName(name, L"getParent")) {
            expect(0);
            return Wrap(layer->GetParentLayer());
        }
        if (SameName(name, L"setParent")) {
            expect(1);
            ReferenceTarget* parent = Unwrap(args[0], L"layer");
            if (parent && parent->SuperClassID() != SCLASS_LAYER)
                maxscript::ThrowConversionError(args[0], L"layer");
            return Value::Bool(layer->SetParentLayer(static_cast<ILayer*>(parent)));
        }
        if (SameName(name, L"addNode")) {
            if (args.size() != 1) maxscript::ThrowArgCountError(L"addNode", 1, int(args.size()));
            INode* node = RequireNode(args[0]);
            return Value::Bool(layer->AddToLayer(node));
        }
        return std::nullopt;
    };
    return p;
}

// A multi/sub-object material: `numsubs` and its sub-materials as `mm[i]`.
Provider MultiMaterialProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        if (SameName(name, L"numsubs")) return Value::Integer(static_cast<Mtl*>(t)->NumSubMtls());
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        if (!SameName(name, L"numsubs")) return false;
        const int count = v.ToInteger();
        if (count < 1 || count > 1000)
            maxscript::ThrowRuntimeError(L"numsubs out of range: " + v.Print());
        SetMultiMaterialCount(static_cast<Mtl*>(t), count);
        return true;
    };
    auto slot = [](ReferenceTarget* t, const Value& index) {
        const int i = index.ToInteger();
        if (i < 1 || i > static_cast<Mtl*>(t)->NumSubMtls())
            maxscript::ThrowRuntimeError(L"Multimaterial index out of range: " + index.Print());
        return i - 1;
    };
    p.getIndexed = [slot](ReferenceTarget* t, const Value& index) -> std::optional<Value> {
        return Wrap(static_cast<Mtl*>(t)->GetSubMtl(slot(t, index)));
    };
    p.setIndexed = [slot](ReferenceTarget* t, const Value& index, const Value& v) {
        ReferenceTarget* m = Unwrap(v, L"material");
        if (m && m->SuperClassID() != SCLASS_MATERIAL)
            maxscript::ThrowConversionError(v, L"material");
        static_cast<Mtl*>(t)->SetSubMtl(slot(t, index), static_cast<Mtl*>(m));
        return true;
    };
    return p;
}

Provider LightProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* light = static_cast<LightObject*>(t);
        if (SameName(name, L"enabled") || SameName(name, L"on"))
            return Value::Bool(light->GetUseLight());
        const TimeValue now = GetCOREInterface()->GetTime();
        if (SameName(name, L"multiplier")) return Value::Float(light->GetIntensity(now));
        if (SameName(name, L"rgb") || SameName(name, L"color")) {
            Point3 c = light->GetRGBColor(now);
            return FromColor(Color(c.x, c.y, c.z));
        }
        if (SameName(name, L"castShadows")) return Value::Bool(light->GetShadow() != 0);
        if (SameName(name, L"excludeList") || SameName(name, L"includeList")) {
            ExclList* excl = light->GetExclList();
            // The list answers as what the script set last; the other name is undefined.
            const bool include = SameName(name, L"includeList");
            if (!excl || (excl->TestFlag(ExclList::INCLUDE) != FALSE) != include) return Value();
            std::vector<Value> items;
            for (int i = 0; i < excl->Count(); ++i)
                if (INode* n = (*excl)[i]) items.push_back(Wrap(n));
            return Value::Array(std::move(items));
        }
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* light = static_cast<LightObject*>(t);
        if (SameName(name, L"enabled") || SameName(name, L"on")) {
            light->SetUseLight(v.ToBool());
            return true;
        }
        const TimeValue now = GetCOREInterface()->GetTime();
        if (SameName(name, L"multiplier")) {
            light->SetIntensity(now, v.ToFloat());
            return true;
        }
        if (SameName(name, L"rgb") || SameName(name, L"color")) {
            Color c = ToColor(v);
            light->SetRGBColor(now, Point3(c.r, c.g, c.b));
            return true;
        }
        if (SameName(name, L"castShadows")) {
            light->SetShadow(v.ToBool() ? 1 : 0);
            return true;
        }
        if (SameName(name, L"excludeList") || SameName(name, L"includeList")) {
            ExclList* excl = light->GetExclList();
            if (!excl) maxscript::ThrowRuntimeError(L"This light has no exclusion list");
            ExclList next;
            for (INode* n : ToNodes(v))
                next.AddNode(n);
            for (ULONG f : {ExclList::ILLUM, ExclList::SHADOW_CAST})
                next.SetFlag(f, excl->TestFlag(f));
            next.SetFlag(ExclList::INCLUDE, SameName(name, L"includeList"));
            *excl = next;
            return true;
        }
        return false;
    };
    return p;
}

Provider MtlBaseNameProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        if (!SameName(name, L"name")) return std::nullopt;
        return Value::String(static_cast<MtlBase*>(t)->GetName().str());
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        if (!SameName(name, L"name")) return false;
        static_cast<MtlBase*>(t)->SetName(WStr(v.ToString()));
        return true;
    };
    return p;
}

} // namespace

// The published mixins of a target's class are its methods and properties.
void InstallMixinProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) {
        return host::GetMixinProperty(t, name);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        return host::SetMixinProperty(t, name, v);
    };
    p.call = [](ReferenceTarget* t, const std::wstring& name, const std::vector<Value>& args,
                const maxscript::Keywords& keywords) {
        return host::CallMixinMethod(t, name, args, keywords);
    };
    RegisterProvider(0, std::move(p));
}

void InstallObjectProviders() {
    RegisterProvider(SCLASS_OSMODIFIER, ModifierProvider());
    RegisterProvider(SCLASS_WSMODIFIER, ModifierProvider());
    RegisterProvider(SCLASS_LAYER, LayerProvider());
    RegisterProvider(SCLASS_LIGHT, LightProvider());
    RegisterProvider(SCLASS_MATERIAL, MULTI_MATERIAL_CLASS_ID, MultiMaterialProvider());
    RegisterProvider(SCLASS_MATERIAL, MtlBaseNameProvider());
    RegisterProvider(SCLASS_TEXMAP, MtlBaseNameProvider());
}

} // namespace host::script
