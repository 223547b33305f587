#include "src/paramblocks/paramblock1_script.h"

#include "maxscript/maxscript.h"
#include "sdk/interface.h"
#include "sdk/iparamb.h"
#include "src/classes/script_color.h"

namespace host::script {

using maxscript::Value;

namespace {

struct ParamRef {
    IParamBlock* pb;
    int index;
};

// The named parameter of target's first-generation blocks (the target's references), or of the
// target itself when it is one.
std::optional<ParamRef> FindParam(ReferenceTarget* t, const std::wstring& name) {
    if (t->SuperClassID() == SCLASS_PARAMBLOCK) {
        auto* pb = dynamic_cast<IParamBlock*>(t);
        if (const int i = pb ? pb->FindParamByName(name.c_str()) : -1; i >= 0)
            return ParamRef{pb, i};
        return std::nullopt;
    }
    for (int r = 0; r < t->NumRefs(); ++r) {
        ReferenceTarget* ref = t->GetReference(r);
        if (!ref || ref->SuperClassID() != SCLASS_PARAMBLOCK) continue;
        auto* pb = dynamic_cast<IParamBlock*>(ref);
        if (const int i = pb ? pb->FindParamByName(name.c_str()) : -1; i >= 0)
            return ParamRef{pb, i};
    }
    return std::nullopt;
}

Value Get(const ParamRef& p) {
    const TimeValue t = GetCOREInterface()->GetTime();
    switch (p.pb->GetParameterType(p.index)) {
    case TYPE_FLOAT:
        return Value::Float(p.pb->GetFloat(p.index, t));
    case TYPE_INT:
        return Value::Integer(p.pb->GetInt(p.index, t));
    case TYPE_BOOL:
        return Value::Bool(p.pb->GetInt(p.index, t) != 0);
    case TYPE_RGBA:
        return FromColor(p.pb->GetColor(p.index, t));
    default: {
        Point3 v = p.pb->GetPoint3(p.index, t);
        return Value::Point3(v.x, v.y, v.z);
    }
    }
}

void Set(const ParamRef& p, const Value& v) {
    const TimeValue t = GetCOREInterface()->GetTime();
    BOOL done = FALSE;
    switch (p.pb->GetParameterType(p.index)) {
    case TYPE_FLOAT:
        done = p.pb->SetValue(p.index, t, v.ToFloat());
        break;
    case TYPE_INT:
        done = p.pb->SetValue(p.index, t, v.ToInteger());
        break;
    case TYPE_BOOL:
        done = p.pb->SetValue(p.index, t, v.ToBool() ? 1 : 0);
        break;
    case TYPE_RGBA:
        done = p.pb->SetValue(p.index, t, ToColor(v));
        break;
    default: {
        auto q = v.ToPoint3();
        done = p.pb->SetValue(p.index, t, Point3(q.x, q.y, q.z));
        break;
    }
    }
    if (!done) maxscript::ThrowRuntimeError(L"Cannot set parameter");
}

} // namespace

Provider ParamBlock1Provider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto found = FindParam(t, name);
        if (!found) return std::nullopt;
        return Get(*found);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto found = FindParam(t, name);
        if (!found) return false;
        Set(*found, v);
        return true;
    };
    return p;
}

} // namespace host::script
