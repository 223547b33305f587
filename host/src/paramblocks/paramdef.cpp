// Parameter definitions and block descriptors.

#include "sdk/classdesc.h"
#include "src/paramblocks/paramblock_impl.h"

namespace {
const ParamDef& MissingDef() {
    static const ParamDef missing;
    return missing;
}
} // namespace

bool IsReferenceParamType(int type) {
    switch (ParamBaseType(type)) {
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_INODE:
    case TYPE_REFTARG:
    case TYPE_PBLOCK2:
    case TYPE_REFTARG_EXT_A:
    case TYPE_REFTARG_EXT_B:
        return true;
    default:
        return false;
    }
}

ParamDef& ParamDef::Default(int v) {
    def = v;
    return *this;
}
ParamDef& ParamDef::Default(float v) {
    def = v;
    return *this;
}
ParamDef& ParamDef::Default(const Point2& v) {
    def = v;
    return *this;
}
ParamDef& ParamDef::Default(const Point3& v) {
    def = v;
    return *this;
}
ParamDef& ParamDef::Default(const Point4& v) {
    def = v;
    return *this;
}
ParamDef& ParamDef::Default(const Color& v) {
    def = Point3(v.r, v.g, v.b);
    return *this;
}
ParamDef& ParamDef::Default(const AColor& v) {
    def = Point4(v.r, v.g, v.b, v.a);
    return *this;
}
ParamDef& ParamDef::Default(const Matrix3& v) {
    def = v;
    return *this;
}
ParamDef& ParamDef::Default(const wchar_t* v) {
    if (v)
        def = std::wstring(v);
    else
        def = std::monostate();
    return *this;
}
ParamDef& ParamDef::Range(float low, float high) {
    range_low = low;
    range_high = high;
    return *this;
}
ParamDef& ParamDef::Range(int low, int high) {
    range_low = low;
    range_high = high;
    return *this;
}

ParamBlockDesc2::ParamBlockDesc2(BlockID id, const wchar_t* internalName, StringResID localName,
                                 ClassDesc2* cd, DWORD flags, int ref,
                                 std::initializer_list<ParamDef> params)
    : ParamBlockDesc2(id, internalName, localName, cd, flags, ref, 0, 0, params) {}

ParamBlockDesc2::ParamBlockDesc2(BlockID id, const wchar_t* internalName, StringResID localName,
                                 ClassDesc2* cd, DWORD flags, int ref, int dialogTemplate,
                                 StringResID title, std::initializer_list<ParamDef> params)
    : ID(id), int_name(internalName), local_name(localName), cd(cd), flags(flags), ref_no(ref),
      dlg_template(dialogTemplate), title(title), params_(params) {
    if (cd) host::BindParamBlockDesc(cd, this);
}

ParamBlockDesc2::~ParamBlockDesc2() {
    if (cd) host::UnbindParamBlockDesc(cd, this);
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    for (int i = 0; i < Count(); ++i)
        if (params_[static_cast<std::size_t>(i)].ID == id) return i;
    return -1;
}

ParamID ParamBlockDesc2::IndextoID(int index) const {
    return index >= 0 && index < Count() ? params_[static_cast<std::size_t>(index)].ID
                                         : static_cast<ParamID>(-1);
}

const ParamDef& ParamBlockDesc2::GetParamDef(ParamID id) const {
    return GetParamDefByIndex(IDtoIndex(id));
}

const ParamDef& ParamBlockDesc2::GetParamDefByIndex(int index) const {
    return index >= 0 && index < Count() ? params_[static_cast<std::size_t>(index)] : MissingDef();
}

namespace host {

ParamStorage StorageOf(const ParamDef& def) {
    if (!IsReferenceParamType(def.type)) return ParamStorage::Plain;
    return (def.flags & P_OWNERS_REF) ? ParamStorage::OwnersReference : ParamStorage::Reference;
}

bool TakesReferences(const ParamDef& def) {
    switch (StorageOf(def)) {
    case ParamStorage::Reference:
        return true;
    case ParamStorage::OwnersReference:
        return false;
    case ParamStorage::Plain:
        break;
    }
    return (def.flags & P_ANIMATABLE) != 0;
}

std::size_t ValueKindOf(int type) {
    switch (ParamBaseType(type)) {
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
        return 2;
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_INDEX:
        return 1;
    case TYPE_POINT2:
        return 3;
    case TYPE_RGBA:
    case TYPE_POINT3:
        return 4;
    case TYPE_POINT4:
    case TYPE_FRGBA:
        return 5;
    case TYPE_MATRIX3:
        return 6;
    case TYPE_STRING:
    case TYPE_FILENAME:
        return 7;
    case TYPE_BITMAP:
        return 8;
    default:
        return 0;
    }
}

ParamValue DefaultItemValue(const ParamDef& def) {
    const ParamValue& d = def.def;
    switch (ValueKindOf(def.type)) {
    case 1:
        if (auto* f = std::get_if<float>(&d)) return static_cast<int>(*f);
        if (auto* i = std::get_if<int>(&d)) return *i;
        return 0;
    case 2:
        if (auto* i = std::get_if<int>(&d)) return static_cast<float>(*i);
        if (auto* f = std::get_if<float>(&d)) return *f;
        return 0.0f;
    case 3:
        if (auto* p = std::get_if<Point2>(&d)) return *p;
        return Point2();
    case 4:
        if (auto* p = std::get_if<Point3>(&d)) return *p;
        return Point3();
    case 5:
        if (auto* p = std::get_if<Point4>(&d)) return *p;
        return Point4();
    case 6:
        if (auto* m = std::get_if<Matrix3>(&d)) return *m;
        return Matrix3();
    case 7:
        if (auto* s = std::get_if<std::wstring>(&d)) return *s;
        return std::monostate();
    case 8:
        if (auto* b = std::get_if<PBBitmap>(&d)) return *b;
        return std::monostate();
    default:
        return std::monostate();
    }
}

} // namespace host
