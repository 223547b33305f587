// Standard lights from scripts beyond the light switch, colour, multiplier and lists (see
// objectproviders.cpp): GenLight's slots by their script names (kGenLightSlots), the projector
// map (`projectorMap`) and what the exclusion list affects (`inclExclType`: 1 illumination,
// 2 shadow casting, 3 both).

#include "sdk/genlight.h"
#include "sdk/mtl.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

const GenLightSlot* LightSlotNamed(const std::wstring& name) {
    for (const GenLightSlot& s : kGenLightSlots)
        if (SameName(name, s.scriptName)) return &s;
    return nullptr;
}

Value SlotValue(GenLight* light, const GenLightSlot& s) {
    const int v = light->GetLightSetting(s.bit);
    return s.kind == GenLightSlotKind::Int ? Value::Integer(v) : Value::Bool(v != 0);
}

Provider GenLightProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        GenLight* light = AsGenLight(t);
        if (!light) return std::nullopt;
        if (const GenLightSlot* s = LightSlotNamed(name)) return SlotValue(light, *s);
        if (SameName(name, L"projectorMap")) {
            Texmap* map = light->GetProjMap();
            return map ? Wrap(map) : Value::Undefined();
        }
        if (SameName(name, L"inclExclType")) {
            ExclList* excl = light->GetExclList();
            const bool illum = excl->TestFlag(ExclList::ILLUM) != FALSE;
            const bool shadow = excl->TestFlag(ExclList::SHADOW_CAST) != FALSE;
            return Value::Integer(illum && !shadow ? 1 : (shadow && !illum ? 2 : 3));
        }
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        GenLight* light = AsGenLight(t);
        if (!light) return false;
        if (const GenLightSlot* s = LightSlotNamed(name)) {
            const int value =
                s->kind == GenLightSlotKind::Int ? v.ToInteger() : (v.ToBool() ? 1 : 0);
            light->SetLightSetting(s->bit, value, 1);
            return true;
        }
        if (SameName(name, L"projectorMap")) {
            ReferenceTarget* map = v.IsUndefined() ? nullptr : Unwrap(v, L"texturemap");
            if (map && map->SuperClassID() != SCLASS_TEXMAP)
                maxscript::ThrowConversionError(v, L"TextureMap");
            light->SetProjMap(static_cast<Texmap*>(map));
            return true;
        }
        if (SameName(name, L"inclExclType")) {
            const int type = v.ToInteger();
            if (type < 1 || type > 3)
                maxscript::ThrowRuntimeError(L"inclExclType must be 1 to 3: " + v.Print());
            ExclList* excl = light->GetExclList();
            excl->SetFlag(ExclList::ILLUM, type != 2);
            excl->SetFlag(ExclList::SHADOW_CAST, type != 1);
            return true;
        }
        return false;
    };
    return p;
}

} // namespace

void InstallLightScripting() {
    RegisterProvider(SCLASS_LIGHT, GenLightProvider());
}

} // namespace host::script
