#include "src/classes/script_params.h"

#include <numbers>

#include "maxscript/maxscript.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "src/classes/script_color.h"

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

TimeValue SliderTime() {
    return GetCOREInterface()->GetTime();
}

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

Value GetItem(const ParamRef& p, int tab) {
    const TimeValue t = SliderTime();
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

void SetItem(const ParamRef& p, int tab, const Value& v) {
    const TimeValue t = SliderTime();
    IParamBlock2* pb = p.pb;
    BOOL done = FALSE;
    switch (ParamBaseType(p.type)) {
    case TYPE_FLOAT:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
        done = pb->SetValue(p.id, t, v.ToFloat(), tab);
        break;
    case TYPE_ANGLE:
        done = pb->SetValue(p.id, t, v.ToFloat() / kDegreesPerRadian, tab);
        break;
    case TYPE_BOOL:
        done = pb->SetValue(p.id, t, v.ToBool() ? 1 : 0, tab);
        break;
    case TYPE_INT:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
        done = pb->SetValue(p.id, t, v.ToInteger(), tab);
        break;
    case TYPE_INDEX:
        done = pb->SetValue(p.id, t, v.ToInteger() - 1, tab);
        break;
    case TYPE_POINT3: {
        auto q = v.ToPoint3();
        done = pb->SetValue(p.id, t, Point3(q.x, q.y, q.z), tab);
        break;
    }
    case TYPE_RGBA:
        done = pb->SetValue(p.id, t, ToColor(v), tab);
        break;
    case TYPE_FRGBA:
        done = pb->SetValue(p.id, t, ToAColor(v), tab);
        break;
    case TYPE_STRING:
    case TYPE_FILENAME:
        done = v.IsUndefined() ? pb->SetValue(p.id, t, static_cast<const wchar_t*>(nullptr), tab)
                               : pb->SetValue(p.id, t, v.ToString().c_str(), tab);
        break;
    default:
        if (!IsReferenceParamType(p.type))
            maxscript::ThrowRuntimeError(L"Parameter kind not writable from scripts");
        done = pb->SetValue(p.id, t, Unwrap(v), tab);
        if (!done) maxscript::ThrowConversionError(v, L"the parameter's kind");
        break;
    }
    if (!done) maxscript::ThrowRuntimeError(L"Cannot set parameter");
}

} // namespace

Provider ParamBlockProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto found = FindParam(t, name);
        if (!found) return std::nullopt;
        if (!ParamIsTable(found->type)) return GetItem(*found, 0);
        std::vector<Value> items;
        for (int i = 0; i < found->pb->Count(found->id); ++i)
            items.push_back(GetItem(*found, i));
        return Value::Array(std::move(items));
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto found = FindParam(t, name);
        if (!found) return false;
        if (!ParamIsTable(found->type)) {
            SetItem(*found, 0, v);
            return true;
        }
        if (!v.IsArray()) maxscript::ThrowConversionError(v, L"Array");
        const std::vector<Value> items = v.AsArray();
        found->pb->SetCount(found->id, static_cast<int>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i)
            SetItem(*found, static_cast<int>(i), items[i]);
        return true;
    };
    return p;
}

} // namespace host::script
