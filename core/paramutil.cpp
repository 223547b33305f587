#include "core/paramutil.h"

#include "sdk/custattrib.h"
#include "sdk/mtl.h"

ReferenceMaker* GetPblock2Owner(IParamBlock2* pb) {
    return pb->GetOwner();
}

WStr GetParamName(IParamBlock2* pb, ParamID id) {
    const wchar_t* name = pb->GetParamDef(id).int_name;
    return name && *name ? WStr(name) : WStr(L"unnamed");
}

bool IsScalarParamType(int type) {
    switch (type) {
    case TYPE_FLOAT:
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_INDEX:
        return true;
    default:
        return false;
    }
}

bool IsParamBlockOrListedController(Animatable* anim) {
    const SClass_ID sc = anim->SuperClassID();
    const Class_ID cls = anim->ClassID();
    if (sc == SCLASS_PARAMBLOCK2) return true;
    if (sc == SCLASS_CTRL_FLOAT)
        return cls == Class_ID(0x40585238, 0x2503240d) || cls == Class_ID(0x72ed43dc, 0x3ec96a0a) ||
               cls == Class_ID(0x094e2d9c, 0x02c702b5) || cls == Class_ID(0x507514e5, 0x30b07fad);
    if (sc == SCLASS_CTRL_MATRIX3) return cls == Class_ID(0x18d026a1, 0x347d1cf3);
    return false;
}

bool IsNotKstudioMatData(Animatable* anim) {
    if (anim->CanCopyAnim()) return false;
    WStr name;
    if (auto* mtl = dynamic_cast<MtlBase*>(anim))
        name = mtl->GetName(true);
    else if (auto* attrib = dynamic_cast<CustAttrib*>(anim))
        name = attrib->GetName(true);
    return !(name == L"KstudioMatData");
}
