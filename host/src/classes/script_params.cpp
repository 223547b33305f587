#include "src/classes/script_params.h"

#include <numbers>
#include <optional>
#include <type_traits>
#include <variant>

#include "maxscript/maxscript.h"
#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "src/classes/script_color.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

struct ParamRef {
    IParamBlock2* pb;
    ParamID id;
    int type;
};

std::optional<ParamRef> FindIn(IParamBlock2* pb, const std::wstring& name) {
    for (int i = 0; pb && i < pb->NumParams(); ++i) {
        const ParamDef& def = pb->GetParamDef(pb->IndextoID(i));
        if (def.int_name && *def.int_name && SameName(def.int_name, name))
            return ParamRef{pb, def.ID, def.type};
    }
    return std::nullopt;
}

std::optional<ParamRef> FindParam(ReferenceTarget* t, const std::wstring& name) {
    if (t->SuperClassID() == SCLASS_PARAMBLOCK2) return FindIn(static_cast<IParamBlock2*>(t), name);
    for (int i = 0; i < t->NumParamBlocks(); ++i)
        if (auto found = FindIn(t->GetParamBlock(i), name)) return found;
    return std::nullopt;
}

TimeValue Now() {
    return GetCOREInterface()->GetTime();
}

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

Value GetItem(const ParamRef& p, int tab) {
    const TimeValue t = Now();
    IParamBlock2* pb = p.pb;
    switch (ParamBaseType(p.type)) {
    case TYPE_FLOAT:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
        return Value::Float(pb->GetFloat(p.id, t, tab));
    case TYPE_ANGLE:
        return Value::Float(pb->GetFloat(p.id, t, tab) * kDegreesPerRadian);
    case TYPE_BOOL:
        return Value::Bool(pb->GetInt(p.id, t, tab) != 0);
    case TYPE_INT:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
        return Value::Integer(pb->GetInt(p.id, t, tab));
    case TYPE_INDEX:
        return Value::Integer(pb->GetInt(p.id, t, tab) + 1);
    case TYPE_POINT3: {
        Point3 v = pb->GetPoint3(p.id, t, tab);
        return Value::Point3(v.x, v.y, v.z);
    }
    case TYPE_RGBA:
        return FromColor(pb->GetColor(p.id, t, tab));
    case TYPE_FRGBA: {
        AColor c;
        Interval valid = FOREVER;
        pb->GetValue(p.id, t, c, valid, tab);
        return FromAColor(c);
    }
    case TYPE_STRING:
    case TYPE_FILENAME: {
        const wchar_t* s = pb->GetStr(p.id, t, tab);
        return s ? Value::String(s) : Value();
    }
    default:
        if (IsReferenceParamType(p.type)) return Wrap(pb->GetReferenceTarget(p.id, t, tab));
        maxscript::ThrowRuntimeError(L"Parameter kind not readable from scripts");
    }
}

// A script value converted to what an item of the parameter takes; the conversion throws the
// script error, so a whole array is checked before anything is written.
using ItemValue =
    std::variant<float, int, Point3, Color, AColor, std::optional<std::wstring>, ReferenceTarget*>;

bool AcceptsTarget(int type, ReferenceTarget* t) {
    if (!t) return true;
    switch (ParamBaseType(type)) {
    case TYPE_MTL:
        return t->SuperClassID() == SCLASS_MATERIAL;
    case TYPE_TEXMAP:
        return t->SuperClassID() == SCLASS_TEXMAP;
    case TYPE_INODE:
        return t->SuperClassID() == SCLASS_NODE;
    case TYPE_PBLOCK2:
        return t->SuperClassID() == SCLASS_PARAMBLOCK2;
    default:
        return true;
    }
}

ItemValue Convert(const ParamRef& p, const Value& v) {
    switch (ParamBaseType(p.type)) {
    case TYPE_FLOAT:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
        return v.ToFloat();
    case TYPE_ANGLE:
        return v.ToFloat() / kDegreesPerRadian;
    case TYPE_BOOL:
        return v.ToBool() ? 1 : 0;
    case TYPE_INT:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
        return v.ToInteger();
    case TYPE_INDEX:
        return v.ToInteger() - 1;
    case TYPE_POINT3: {
        auto q = v.ToPoint3();
        return Point3(q.x, q.y, q.z);
    }
    case TYPE_RGBA:
        return ToColor(v);
    case TYPE_FRGBA:
        return ToAColor(v);
    case TYPE_STRING:
    case TYPE_FILENAME:
        return v.IsUndefined() ? std::optional<std::wstring>() : std::optional(v.ToString());
    default: {
        if (!IsReferenceParamType(p.type))
            maxscript::ThrowRuntimeError(L"Parameter kind not writable from scripts");
        ReferenceTarget* target = Unwrap(v);
        if (!AcceptsTarget(p.type, target))
            maxscript::ThrowConversionError(v, L"the parameter's kind");
        return target;
    }
    }
}

void WriteItem(const ParamRef& p, int tab, const ItemValue& item) {
    const TimeValue t = Now();
    IParamBlock2* pb = p.pb;
    const BOOL done = std::visit(
        [&](const auto& v) -> BOOL {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::optional<std::wstring>>)
                return v ? pb->SetValue(p.id, t, v->c_str(), tab)
                         : pb->SetValue(p.id, t, static_cast<const wchar_t*>(nullptr), tab);
            else
                return pb->SetValue(p.id, t, v, tab);
        },
        item);
    if (!done) maxscript::ThrowRuntimeError(L"Cannot set parameter");
}

void SetItem(const ParamRef& p, int tab, const Value& v) {
    WriteItem(p, tab, Convert(p, v));
}

// A whole array written to a table: every item is converted first, so a bad one changes
// nothing; then the count follows the array and only the items whose value changes are set
// (`m.materialIDList[2] = 7` writes the changed copy back and changes one item).
void SetTable(const ParamRef& p, const Value& v) {
    if (!v.IsArray()) maxscript::ThrowConversionError(v, L"Array");
    const std::vector<Value> items = v.AsArray();
    std::vector<ItemValue> converted;
    converted.reserve(items.size());
    for (const Value& item : items)
        converted.push_back(Convert(p, item));
    const int before = p.pb->Count(p.id);
    const int count = static_cast<int>(items.size());
    if (count != before) p.pb->SetCount(p.id, count);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i < before && GetItem(p, i) == items[k]) continue;
        WriteItem(p, i, converted[k]);
    }
}

// "<parameter>.<part>": the track behind an animatable parameter (`$b.modifiers[1].angle.
// controller`, `m.diffuse.keys`); nullopt when the name is no such path.
struct TrackPart {
    ParamRef param;
    std::wstring part;
};

std::optional<TrackPart> FindTrackPart(ReferenceTarget* t, const std::wstring& name) {
    const std::size_t dot = name.find(L'.');
    if (dot == std::wstring::npos) return std::nullopt;
    auto found = FindParam(t, name.substr(0, dot));
    if (!found || ParamIsTable(found->type)) return std::nullopt;
    const ParamDef& def = found->pb->GetParamDef(found->id);
    if (!(def.flags & P_ANIMATABLE)) return std::nullopt;
    return TrackPart{*found, name.substr(dot + 1)};
}

std::optional<Value> GetTrackPart(const TrackPart& track) {
    Control* c = track.param.pb->GetController(track.param.id, 0);
    if (SameName(track.part, L"controller") || SameName(track.part, L"track"))
        return c ? Wrap(c) : Value();
    if (!c) {
        // A parameter not animated yet has no keys.
        if (SameName(track.part, L"keys")) return Value();
        if (SameName(track.part, L"isAnimated")) return Value::Bool(false);
        return std::nullopt;
    }
    return ProvidedGet(c, track.part);
}

// `<parameter>.controller = <controller>`: the parameter takes the controller, which starts
// from the parameter's value.
bool SetTrackPart(const TrackPart& track, const Value& v) {
    if (!SameName(track.part, L"controller") && !SameName(track.part, L"track")) return false;
    ReferenceTarget* target = Unwrap(v, L"controller");
    auto* c = target ? static_cast<Control*>(target->GetInterface(I_CONTROL)) : nullptr;
    if (!c || !track.param.pb->SetController(track.param.id, 0, c, TRUE))
        maxscript::ThrowConversionError(v, L"a controller of the parameter's kind");
    return true;
}

} // namespace

Provider ParamBlockProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        if (auto track = FindTrackPart(t, name)) return GetTrackPart(*track);
        auto found = FindParam(t, name);
        if (!found) return std::nullopt;
        if (!ParamIsTable(found->type)) return GetItem(*found, 0);
        std::vector<Value> items;
        for (int i = 0; i < found->pb->Count(found->id); ++i)
            items.push_back(GetItem(*found, i));
        return Value::Array(std::move(items));
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        if (auto track = FindTrackPart(t, name)) return SetTrackPart(*track, v);
        auto found = FindParam(t, name);
        if (!found) return false;
        if (!ParamIsTable(found->type)) {
            SetItem(*found, 0, v);
            return true;
        }
        SetTable(*found, v);
        return true;
    };
    return p;
}

} // namespace host::script
