// Reading and writing parameter values: plain values, controllers, held references and the
// owner's references, with the accessor, undo and the change message.

#include <cmath>

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "src/paramblocks/paramblock_impl.h"
#include "src/paramblocks/paramblock_restore.h"

using host::IsLive;
using host::ParamItem;
using host::ParamStorage;
using host::StorageOf;
using host::ValueKindOf;

namespace {

constexpr std::size_t kInt = 1, kFloat = 2, kPoint2 = 3, kPoint3 = 4, kPoint4 = 5, kMatrix = 6,
                      kString = 7, kBitmap = 8;

bool Controllable(std::size_t kind) {
    return kind == kInt || kind == kFloat || kind == kPoint3 || kind == kPoint4;
}

void ReadController(Control* c, std::size_t kind, TimeValue t, ParamValue& out, Interval& valid) {
    switch (kind) {
    case kInt: {
        float f = 0.0f;
        c->GetValue(t, &f, valid);
        out = static_cast<int>(std::lround(f));
        break;
    }
    case kFloat: {
        float f = 0.0f;
        c->GetValue(t, &f, valid);
        out = f;
        break;
    }
    case kPoint3: {
        Point3 p;
        c->GetValue(t, &p, valid);
        out = p;
        break;
    }
    case kPoint4: {
        Point4 p;
        c->GetValue(t, &p, valid);
        out = p;
        break;
    }
    default:
        break;
    }
}

void WriteController(Control* c, std::size_t kind, TimeValue t, const ParamValue& v) {
    switch (kind) {
    case kInt: {
        float f = static_cast<float>(std::get<int>(v));
        c->SetValue(t, &f);
        break;
    }
    case kFloat: {
        float f = std::get<float>(v);
        c->SetValue(t, &f);
        break;
    }
    case kPoint3: {
        Point3 p = std::get<Point3>(v);
        c->SetValue(t, &p);
        break;
    }
    case kPoint4: {
        Point4 p = std::get<Point4>(v);
        c->SetValue(t, &p);
        break;
    }
    default:
        break;
    }
}

// Points the accessor's value at local (which the accessor may change).
void Bind(PB2Value& v, ParamValue& local, std::size_t kind) {
    switch (kind) {
    case kInt:
        v.i = std::get<int>(local);
        break;
    case kFloat:
        v.f = std::get<float>(local);
        break;
    case kPoint2:
        v.p2 = &std::get<Point2>(local);
        break;
    case kPoint3:
        v.p = &std::get<Point3>(local);
        break;
    case kPoint4:
        v.p4 = &std::get<Point4>(local);
        break;
    case kMatrix:
        v.m = &std::get<Matrix3>(local);
        break;
    case kString:
        v.s = std::holds_alternative<std::wstring>(local) ? std::get<std::wstring>(local).c_str()
                                                          : nullptr;
        break;
    case kBitmap:
        v.bm = std::holds_alternative<PBBitmap>(local) ? &std::get<PBBitmap>(local) : nullptr;
        break;
    default:
        v.r = nullptr;
        break;
    }
}

// Takes back what the accessor left in v.
void Unbind(const PB2Value& v, ParamValue& local, std::size_t kind) {
    switch (kind) {
    case kInt:
        local = v.i;
        break;
    case kFloat:
        local = v.f;
        break;
    case kPoint2:
        if (v.p2 && v.p2 != &std::get<Point2>(local)) local = *v.p2;
        break;
    case kPoint3:
        if (v.p && v.p != &std::get<Point3>(local)) local = *v.p;
        break;
    case kPoint4:
        if (v.p4 && v.p4 != &std::get<Point4>(local)) local = *v.p4;
        break;
    case kMatrix:
        if (v.m && v.m != &std::get<Matrix3>(local)) local = *v.m;
        break;
    case kString: {
        const wchar_t* before = std::holds_alternative<std::wstring>(local)
                                    ? std::get<std::wstring>(local).c_str()
                                    : nullptr;
        if (v.s != before) {
            if (v.s)
                local = std::wstring(v.s);
            else
                local = std::monostate();
        }
        break;
    }
    case kBitmap: {
        PBBitmap* before =
            std::holds_alternative<PBBitmap>(local) ? &std::get<PBBitmap>(local) : nullptr;
        if (v.bm != before) {
            if (v.bm)
                local = PBBitmap(*v.bm);
            else
                local = std::monostate();
        }
        break;
    }
    default:
        break;
    }
}

// A value of the request's kind fits the parameter's kind (null strings and bitmaps are
// monostate).
bool Fits(std::size_t paramKind, const ParamValue& v) {
    if (std::holds_alternative<std::monostate>(v))
        return paramKind == kString || paramKind == kBitmap;
    return v.index() == paramKind;
}

} // namespace

BOOL IParamBlock2::Impl::GetPlain(IParamBlock2& pb, ParamID id, TimeValue t, std::size_t kind,
                                  ParamValue& out, Interval& valid, int tab) {
    const ParamDef& def = pb.GetParamDef(id);
    if (def.ID < 0 || StorageOf(def) != ParamStorage::Plain || ValueKindOf(def.type) != kind)
        return FALSE;
    ParamItem* item = Item(pb, id, tab);
    if (!item) return FALSE;
    if (item->ctrl && Controllable(kind))
        ReadController(item->ctrl, kind, t, out, valid);
    else
        out = item->value;
    if (def.accessor) {
        PB2Value v;
        Bind(v, out, kind);
        def.accessor->Get(v, pb.GetOwner(), id, tab, t, valid);
        Unbind(v, out, kind);
    }
    return TRUE;
}

BOOL IParamBlock2::Impl::SetPlain(IParamBlock2& pb, ParamID id, TimeValue t, ParamValue v,
                                  int tab) {
    const ParamDef& def = pb.GetParamDef(id);
    const std::size_t kind = ValueKindOf(def.type);
    if (def.ID < 0 || StorageOf(def) != ParamStorage::Plain || !Fits(kind, v)) return FALSE;
    ParamItem* item = Item(pb, id, tab);
    if (!item) return FALSE;
    const std::uint64_t serial = pb.HostSerial();
    // In animate mode an animatable parameter without a controller gets the default one,
    // holding the value it had, to take the key.
    if (!item->ctrl && host::IsAnimating() && (def.flags & P_ANIMATABLE) && Controllable(kind)) {
        host::SetAnimating(false);
        pb.SetController(id, tab, host::NewDefaultController(host::ControllerSuperClassFor(kind)),
                         TRUE);
        host::SetAnimating(true);
        if (!IsLive(&pb, serial)) return TRUE;
        item = Item(pb, id, tab);
        if (!item) return FALSE;
    }
    const bool viaController = item->ctrl && Controllable(kind);
    if (viaController) {
        WriteController(item->ctrl, kind, t, v);
    } else {
        ParamValue before = item->value;
        item->value = v;
        if (theHold.Holding())
            theHold.Put(new host::ParamValueRestore(&pb, id, tab, std::move(before), v));
    }
    if (def.accessor && IsLive(&pb, serial)) {
        ParamValue local = v;
        PB2Value pv;
        Bind(pv, local, kind);
        def.accessor->Set(pv, pb.GetOwner(), id, tab, t);
        Unbind(pv, local, kind);
        // What the accessor changed is stored (without a second accessor call).
        if (IsLive(&pb, serial) && local != v && !viaController) {
            if (ParamItem* again = Item(pb, id, tab)) {
                ParamValue before = again->value;
                again->value = local;
                if (theHold.Holding())
                    theHold.Put(
                        new host::ParamValueRestore(&pb, id, tab, std::move(before), local));
            }
        }
    }
    if (!IsLive(&pb, serial)) return TRUE;
    // A controller's own change message reaches the dependents through the block.
    if (!viaController) Touch(pb, id, tab);
    return TRUE;
}

bool IParamBlock2::Impl::Accepts(int type, ReferenceTarget* v) {
    if (!v) return true;
    switch (ParamBaseType(type)) {
    case TYPE_MTL:
        return v->SuperClassID() == SCLASS_MATERIAL;
    case TYPE_TEXMAP:
        return v->SuperClassID() == SCLASS_TEXMAP;
    case TYPE_INODE:
        return v->SuperClassID() == SCLASS_NODE;
    case TYPE_PBLOCK2:
        return v->SuperClassID() == SCLASS_PARAMBLOCK2;
    default:
        return IsReferenceParamType(type);
    }
}

BOOL IParamBlock2::Impl::GetRef(IParamBlock2& pb, ParamID id, TimeValue t, ReferenceTarget*& out,
                                Interval& valid, int tab) {
    const ParamDef& def = pb.GetParamDef(id);
    switch (StorageOf(def)) {
    case ParamStorage::Plain:
        return FALSE;
    case ParamStorage::Reference: {
        ParamItem* item = Item(pb, id, tab);
        if (!item) return FALSE;
        out = item->ref;
        break;
    }
    case ParamStorage::OwnersReference: {
        if (tab != 0) return FALSE;
        ReferenceMaker* owner = pb.GetOwner();
        out = owner && def.refno >= 0 && def.refno < owner->NumRefs()
                  ? owner->GetReference(def.refno)
                  : nullptr;
        break;
    }
    }
    if (def.accessor) {
        PB2Value v;
        v.r = out;
        def.accessor->Get(v, pb.GetOwner(), id, tab, t, valid);
        out = v.r;
    }
    return TRUE;
}

BOOL IParamBlock2::Impl::SetRef(IParamBlock2& pb, ParamID id, TimeValue t, ReferenceTarget* v,
                                int tab) {
    const ParamDef& def = pb.GetParamDef(id);
    const ParamStorage storage = StorageOf(def);
    if (def.ID < 0 || storage == ParamStorage::Plain || !Accepts(def.type, v)) return FALSE;
    const std::uint64_t serial = pb.HostSerial();
    auto store = [&](ReferenceTarget* target) {
        if (storage == ParamStorage::Reference) {
            const int refNum = pb.GetRefNum(id, tab);
            if (refNum < 0) return false;
            const bool holding = theHold.Holding();
            if (holding) theHold.Put(new host::ParamNotifyRestore(&pb, id, tab, true));
            pb.ReplaceReference(refNum, target);
            if (holding) theHold.Put(new host::ParamNotifyRestore(&pb, id, tab, false));
            return true;
        }
        ReferenceMaker* owner = pb.GetOwner();
        if (tab != 0 || !owner || def.refno < 0 || def.refno >= owner->NumRefs()) return false;
        owner->ReplaceReference(def.refno, target);
        return true;
    };
    if (!store(v)) return FALSE;
    if (def.accessor && IsLive(&pb, serial)) {
        PB2Value pv;
        pv.r = v;
        def.accessor->Set(pv, pb.GetOwner(), id, tab, t);
        if (IsLive(&pb, serial) && pv.r != v && Accepts(def.type, pv.r)) store(pv.r);
    }
    if (!IsLive(&pb, serial)) return TRUE;
    if (storage == ParamStorage::Reference) {
        Touch(pb, id, tab);
    } else {
        pb.lastID_ = id;
        pb.lastTab_ = tab;
    }
    return TRUE;
}

// ---- Typed entry points ----------------------------------------------------------------------

namespace {
template <class T>
BOOL GetAs(IParamBlock2& pb, ParamID id, TimeValue t, std::size_t kind, T& v, Interval& valid,
           int tab) {
    ParamValue out;
    if (!IParamBlock2::Impl::GetPlain(pb, id, t, kind, out, valid, tab)) return FALSE;
    v = std::get<T>(out);
    return TRUE;
}
} // namespace

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tab) {
    return GetAs(*this, id, t, kFloat, v, valid, tab);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tab) {
    return GetAs(*this, id, t, kInt, v, valid, tab);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point2& v, Interval& valid, int tab) {
    return GetAs(*this, id, t, kPoint2, v, valid, tab);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tab) {
    return GetAs(*this, id, t, kPoint3, v, valid, tab);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point4& v, Interval& valid, int tab) {
    return GetAs(*this, id, t, kPoint4, v, valid, tab);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tab) {
    Point3 p;
    if (!GetAs(*this, id, t, kPoint3, p, valid, tab)) return FALSE;
    v = Color(p.x, p.y, p.z);
    return TRUE;
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, AColor& v, Interval& valid, int tab) {
    Point4 p;
    if (!GetAs(*this, id, t, kPoint4, p, valid, tab)) return FALSE;
    v = AColor(p.x, p.y, p.z, p.w);
    return TRUE;
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& valid, int tab) {
    return GetAs(*this, id, t, kMatrix, v, valid, tab);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, const wchar_t*& v, Interval& valid, int tab) {
    const ParamDef& def = GetParamDef(id);
    ParamItem* item = ValueKindOf(def.type) == kString ? Impl::Item(*this, id, tab) : nullptr;
    if (!item) return FALSE;
    auto* s = std::get_if<std::wstring>(&item->value);
    v = s ? s->c_str() : nullptr;
    if (def.accessor) {
        PB2Value pv;
        pv.s = v;
        def.accessor->Get(pv, GetOwner(), id, tab, t, valid);
        v = pv.s;
    }
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& valid, int tab) {
    const ParamDef& def = GetParamDef(id);
    ParamItem* item = ValueKindOf(def.type) == kBitmap ? Impl::Item(*this, id, tab) : nullptr;
    if (!item) return FALSE;
    v = std::get_if<PBBitmap>(&item->value);
    if (def.accessor) {
        PB2Value pv;
        pv.bm = v;
        def.accessor->Get(pv, GetOwner(), id, tab, t, valid);
        v = pv.bm;
    }
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid,
                            int tab) {
    return Impl::GetRef(*this, id, t, v, valid, tab);
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Mtl*& v, Interval& valid, int tab) {
    ReferenceTarget* r = nullptr;
    if (!Impl::GetRef(*this, id, t, r, valid, tab)) return FALSE;
    v = r && r->SuperClassID() == SCLASS_MATERIAL ? static_cast<Mtl*>(r) : nullptr;
    return TRUE;
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Texmap*& v, Interval& valid, int tab) {
    ReferenceTarget* r = nullptr;
    if (!Impl::GetRef(*this, id, t, r, valid, tab)) return FALSE;
    v = r && r->SuperClassID() == SCLASS_TEXMAP ? static_cast<Texmap*>(r) : nullptr;
    return TRUE;
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, INode*& v, Interval& valid, int tab) {
    ReferenceTarget* r = nullptr;
    if (!Impl::GetRef(*this, id, t, r, valid, tab)) return FALSE;
    v = r && r->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(r) : nullptr;
    return TRUE;
}
BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, IParamBlock2*& v, Interval& valid, int tab) {
    ReferenceTarget* r = nullptr;
    if (!Impl::GetRef(*this, id, t, r, valid, tab)) return FALSE;
    v = dynamic_cast<IParamBlock2*>(r);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tab) {
    return Impl::SetPlain(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tab) {
    return Impl::SetPlain(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point2& v, int tab) {
    return Impl::SetPlain(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point3& v, int tab) {
    return Impl::SetPlain(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point4& v, int tab) {
    return Impl::SetPlain(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Color& v, int tab) {
    return Impl::SetPlain(*this, id, t, Point3(v.r, v.g, v.b), tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const AColor& v, int tab) {
    return Impl::SetPlain(*this, id, t, Point4(v.r, v.g, v.b, v.a), tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Matrix3& v, int tab) {
    return Impl::SetPlain(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const wchar_t* v, int tab) {
    return Impl::SetPlain(*this, id, t, v ? ParamValue(std::wstring(v)) : ParamValue(), tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const PBBitmap& v, int tab) {
    return Impl::SetPlain(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, Mtl* v, int tab) {
    return Impl::SetRef(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, Texmap* v, int tab) {
    return Impl::SetRef(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, INode* v, int tab) {
    return Impl::SetRef(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tab) {
    return Impl::SetRef(*this, id, t, v, tab);
}
BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, IParamBlock2* v, int tab) {
    return Impl::SetRef(*this, id, t, v, tab);
}

// ---- Shorthands ------------------------------------------------------------------------------

int IParamBlock2::GetInt(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    int i = 0;
    if (GetValue(id, t, i, valid, tab)) return i;
    float f = 0.0f;
    return GetValue(id, t, f, valid, tab) ? static_cast<int>(f) : 0;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    float f = 0.0f;
    if (GetValue(id, t, f, valid, tab)) return f;
    int i = 0;
    return GetValue(id, t, i, valid, tab) ? static_cast<float>(i) : 0.0f;
}

Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    Point3 p;
    return GetValue(id, t, p, valid, tab) ? p : Point3();
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    Color c;
    return GetValue(id, t, c, valid, tab) ? c : Color();
}

const wchar_t* IParamBlock2::GetStr(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    const wchar_t* s = nullptr;
    return GetValue(id, t, s, valid, tab) ? s : nullptr;
}

Mtl* IParamBlock2::GetMtl(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    Mtl* m = nullptr;
    return GetValue(id, t, m, valid, tab) ? m : nullptr;
}

Texmap* IParamBlock2::GetTexmap(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    Texmap* m = nullptr;
    return GetValue(id, t, m, valid, tab) ? m : nullptr;
}

INode* IParamBlock2::GetINode(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    INode* n = nullptr;
    return GetValue(id, t, n, valid, tab) ? n : nullptr;
}

ReferenceTarget* IParamBlock2::GetReferenceTarget(ParamID id, TimeValue t, int tab) {
    Interval valid = FOREVER;
    ReferenceTarget* r = nullptr;
    return GetValue(id, t, r, valid, tab) ? r : nullptr;
}
