// IParamBlock: values, controllers, sub-animatables and the last-notified parameter, with the
// undo record of a constant.

#include <cmath>

#include "maxscript/maxscript.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/iparamb.h"

using host::IsLive;

namespace {

constexpr std::size_t kIntValue = 1, kFloatValue = 2, kPoint3Value = 4;

bool IsKnownType(int type) {
    return type == TYPE_FLOAT || type == TYPE_INT || type == TYPE_BOOL || type == TYPE_RGBA ||
           type == TYPE_POINT3;
}

std::size_t KindOf(int type) {
    switch (type) {
    case TYPE_FLOAT:
        return kFloatValue;
    case TYPE_INT:
    case TYPE_BOOL:
        return kIntValue;
    default:
        return kPoint3Value;
    }
}

ParamValue ZeroOf(int type) {
    switch (KindOf(type)) {
    case kFloatValue:
        return 0.0f;
    case kIntValue:
        return 0;
    default:
        return Point3();
    }
}

SClass_ID ControllerSuperClassOf(int type) {
    return KindOf(type) == kPoint3Value ? SCLASS_CTRL_POINT3 : SCLASS_CTRL_FLOAT;
}

// A constant as it was before and after one SetValue (or controller removal).
class ConstantRestore : public RestoreObj {
public:
    ConstantRestore(IParamBlock* pb, int index, ParamValue before, ParamValue after)
        : pb_(pb), serial_(pb->HostSerial()), index_(index), before_(std::move(before)),
          after_(std::move(after)) {}
    void Restore(int) override { Apply(before_); }
    void Redo() override { Apply(after_); }

private:
    void Apply(const ParamValue& v) {
        if (!IsLive(pb_, serial_) || index_ >= pb_->NumParams()) return;
        pb_->RawSet(index_, v);
        pb_->Touch(index_);
    }
    IParamBlock* pb_;
    std::uint64_t serial_;
    int index_;
    ParamValue before_, after_;
};

} // namespace

IParamBlock::IParamBlock(const ParamBlockDescID* desc, int count, DWORD version)
    : version_(version) {
    params_.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        Param& p = params_[static_cast<std::size_t>(i)];
        p.type = desc[i].type;
        p.animatable = desc[i].animatable;
        p.id = desc[i].id;
        p.name = desc[i].name ? desc[i].name : L"";
        p.value = ZeroOf(p.type);
    }
}

IParamBlock::~IParamBlock() = default;

IParamBlock* CreateParameterBlock(const ParamBlockDescID* desc, int count, DWORD version) {
    if (count < 0 || (count > 0 && !desc)) return nullptr;
    for (int i = 0; i < count; ++i)
        if (!IsKnownType(desc[i].type)) return nullptr;
    return new IParamBlock(desc, count, version);
}

// ---- Parameters ------------------------------------------------------------------------------

int IParamBlock::GetParameterType(int i) const {
    return i >= 0 && i < NumParams() ? params_[static_cast<std::size_t>(i)].type : -1;
}

DWORD IParamBlock::GetParamID(int i) const {
    return i >= 0 && i < NumParams() ? params_[static_cast<std::size_t>(i)].id : 0;
}

BOOL IParamBlock::IsAnimatable(int i) const {
    return i >= 0 && i < NumParams() && params_[static_cast<std::size_t>(i)].animatable;
}

const wchar_t* IParamBlock::GetParamName(int i) const {
    return i >= 0 && i < NumParams() ? params_[static_cast<std::size_t>(i)].name.c_str() : L"";
}

int IParamBlock::FindParamByName(const wchar_t* name) const {
    if (!name || !*name) return -1;
    for (int i = 0; i < NumParams(); ++i) {
        const std::wstring& own = params_[static_cast<std::size_t>(i)].name;
        if (!own.empty() && maxscript::SameName(own, name)) return i;
    }
    return -1;
}

void IParamBlock::RawSet(int i, const ParamValue& v) {
    if (i >= 0 && i < NumParams()) params_[static_cast<std::size_t>(i)].value = v;
}

void IParamBlock::Touch(int i) {
    lastNotify_ = i;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// ---- Values ----------------------------------------------------------------------------------

BOOL IParamBlock::GetPlain(int i, TimeValue t, std::size_t kind, ParamValue& out, Interval& valid) {
    if (i < 0 || i >= NumParams()) return FALSE;
    const Param& p = params_[static_cast<std::size_t>(i)];
    if (KindOf(p.type) != kind) return FALSE;
    if (!p.ctrl) {
        out = p.value;
        return TRUE;
    }
    if (kind == kPoint3Value) {
        Point3 v;
        p.ctrl->GetValue(t, &v, valid);
        out = v;
    } else {
        float f = 0.0f;
        p.ctrl->GetValue(t, &f, valid);
        if (kind == kIntValue)
            out = static_cast<int>(std::lround(f));
        else
            out = f;
    }
    return TRUE;
}

BOOL IParamBlock::SetPlain(int i, TimeValue t, const ParamValue& v) {
    if (i < 0 || i >= NumParams()) return FALSE;
    Param& p = params_[static_cast<std::size_t>(i)];
    if (KindOf(p.type) != v.index()) return FALSE;
    if (p.ctrl) {
        // The controller announces the change; the block marks the parameter on its way up.
        if (const auto* pt = std::get_if<Point3>(&v)) {
            Point3 value = *pt;
            p.ctrl->SetValue(t, &value);
        } else {
            float f = std::holds_alternative<int>(v) ? static_cast<float>(std::get<int>(v))
                                                     : std::get<float>(v);
            p.ctrl->SetValue(t, &f);
        }
        return TRUE;
    }
    ParamValue before = p.value;
    p.value = v;
    if (theHold.Holding()) theHold.Put(new ConstantRestore(this, i, std::move(before), v));
    Touch(i);
    return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, float& v, Interval& valid) {
    ParamValue out;
    if (!GetPlain(i, t, kFloatValue, out, valid)) return FALSE;
    v = std::get<float>(out);
    return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, int& v, Interval& valid) {
    ParamValue out;
    if (!GetPlain(i, t, kIntValue, out, valid)) return FALSE;
    v = std::get<int>(out);
    return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, Point3& v, Interval& valid) {
    ParamValue out;
    if (!GetPlain(i, t, kPoint3Value, out, valid)) return FALSE;
    v = std::get<Point3>(out);
    return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, Color& v, Interval& valid) {
    Point3 p;
    if (!GetValue(i, t, p, valid)) return FALSE;
    v = Color(p.x, p.y, p.z);
    return TRUE;
}

BOOL IParamBlock::SetValue(int i, TimeValue t, float v) {
    return SetPlain(i, t, v);
}
BOOL IParamBlock::SetValue(int i, TimeValue t, int v) {
    return SetPlain(i, t, v);
}
BOOL IParamBlock::SetValue(int i, TimeValue t, const Point3& v) {
    return SetPlain(i, t, v);
}
BOOL IParamBlock::SetValue(int i, TimeValue t, const Color& v) {
    return SetPlain(i, t, Point3(v.r, v.g, v.b));
}

float IParamBlock::GetFloat(int i, TimeValue t) {
    Interval valid = FOREVER;
    float f = 0.0f;
    return GetValue(i, t, f, valid) ? f : 0.0f;
}

int IParamBlock::GetInt(int i, TimeValue t) {
    Interval valid = FOREVER;
    int v = 0;
    return GetValue(i, t, v, valid) ? v : 0;
}

Point3 IParamBlock::GetPoint3(int i, TimeValue t) {
    Interval valid = FOREVER;
    Point3 p;
    return GetValue(i, t, p, valid) ? p : Point3();
}

Color IParamBlock::GetColor(int i, TimeValue t) {
    Interval valid = FOREVER;
    Color c;
    return GetValue(i, t, c, valid) ? c : Color();
}

// ---- Controllers -----------------------------------------------------------------------------

Control* IParamBlock::GetController(int i) {
    return i >= 0 && i < NumParams() ? params_[static_cast<std::size_t>(i)].ctrl : nullptr;
}

BOOL IParamBlock::SetController(int i, Control* c, BOOL preserveValue) {
    if (!IsAnimatable(i)) return FALSE;
    const int type = params_[static_cast<std::size_t>(i)].type;
    if (c && c->SuperClassID() != ControllerSuperClassOf(type)) return FALSE;
    ParamValue current;
    Interval valid = FOREVER;
    GetPlain(i, 0, KindOf(type), current, valid);
    const std::uint64_t serial = HostSerial();
    ReplaceReference(i, c);
    if (!IsLive(this, serial)) return TRUE;
    if (c && preserveValue) {
        if (auto* p = std::get_if<Point3>(&current)) {
            c->SetValue(0, p);
        } else {
            float f = std::holds_alternative<int>(current)
                          ? static_cast<float>(std::get<int>(current))
                          : std::get<float>(current);
            c->SetValue(0, &f);
        }
    }
    if (!c) {
        Param& p = params_[static_cast<std::size_t>(i)];
        ParamValue before = p.value;
        p.value = current;
        if (theHold.Holding())
            theHold.Put(new ConstantRestore(this, i, std::move(before), current));
    }
    if (IsLive(this, serial)) Touch(i);
    return TRUE;
}

BOOL IParamBlock::RemoveController(int i) {
    return GetController(i) ? SetController(i, nullptr, TRUE) : FALSE;
}

// ---- Sub-animatables and references ----------------------------------------------------------

int IParamBlock::AnimNumToParamNum(int animNum) const {
    if (animNum < 0) return -1;
    int sub = 0;
    for (int i = 0; i < NumParams(); ++i)
        if (params_[static_cast<std::size_t>(i)].animatable && sub++ == animNum) return i;
    return -1;
}

int IParamBlock::ParamNumToAnimNum(int paramNum) const {
    if (!IsAnimatable(paramNum)) return -1;
    int sub = 0;
    for (int i = 0; i < paramNum; ++i)
        if (params_[static_cast<std::size_t>(i)].animatable) ++sub;
    return sub;
}

int IParamBlock::NumSubs() {
    int n = 0;
    for (const Param& p : params_)
        if (p.animatable) ++n;
    return n;
}

Animatable* IParamBlock::SubAnim(int i) {
    return GetController(AnimNumToParamNum(i));
}

WStr IParamBlock::SubAnimName(int i, bool) {
    return WStr(GetParamName(AnimNumToParamNum(i)));
}

int IParamBlock::SubNumToRefNum(int subNum) {
    return AnimNumToParamNum(subNum);
}

BOOL IParamBlock::CanAssignController(int subNum) {
    return AnimNumToParamNum(subNum) >= 0;
}

BOOL IParamBlock::AssignController(Animatable* control, int subNum) {
    const int i = AnimNumToParamNum(subNum);
    auto* c = dynamic_cast<Control*>(control);
    if (i < 0 || (control && !c)) return FALSE;
    return SetController(i, c, TRUE);
}

RefTargetHandle IParamBlock::GetReference(int i) {
    return GetController(i);
}

void IParamBlock::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumParams())
        params_[static_cast<std::size_t>(i)].ctrl = dynamic_cast<Control*>(target);
}

RefResult IParamBlock::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                        RefMessage, BOOL) {
    // The parameter whose controller sent the message is the one that changed.
    for (int i = 0; i < NumParams(); ++i)
        if (hTarget && params_[static_cast<std::size_t>(i)].ctrl == hTarget) {
            lastNotify_ = i;
            break;
        }
    return REF_SUCCEED;
}
