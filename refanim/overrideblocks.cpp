// The override steps for records whose reloaded animatable sits in a parameter block: the kept
// controller or reference value goes back into the reloaded block's parameter.

#include "core/paramutil.h"
#include "refanim/overridesteps.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/iparamb.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"

namespace {

bool HasSuperclass(Animatable* a, SClass_ID sc) {
    return a && a->SuperClassID() == sc;
}

Control* AsControl(Animatable* a) {
    return IsController(a) ? static_cast<Control*>(a->GetInterface(I_CONTROL)) : nullptr;
}

// Whether a kept controller fits a parameter of the given base type when it replaces the
// reloaded one (null fits the float kinds).
bool ControllerFits(Animatable* anim, int baseType) {
    switch (baseType) {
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
        return !anim || HasSuperclass(anim, SCLASS_CTRL_FLOAT);
    case TYPE_RGBA:
    case TYPE_POINT3:
        return HasSuperclass(anim, SCLASS_CTRL_POINT3);
    case TYPE_MATRIX3:
        return HasSuperclass(anim, SCLASS_CTRL_MATRIX3);
    case TYPE_POINT4:
    case TYPE_FRGBA:
        return HasSuperclass(anim, SCLASS_CTRL_POINT4);
    default:
        return false;
    }
}

} // namespace

OverrideStep OverrideInBlock2(RefAnim& record, const OverridePlace& place) {
    auto* block = static_cast<IParamBlock2*>(place.parent);
    Animatable* f = place.found;
    Animatable* anim = record.GetAnim();
    const bool replaced = record.TestOverriddenFlag(REFANIM_REPLACED) != 0;
    const bool force = record.GetForceOverride() != 0;
    if (IsContainerController(f) && !force) return OverrideStep::Generic;

    int k = -1;
    int item = 0;
    if (place.tabIndex >= 0) {
        // An item of a table parameter: the path index is the item index.
        k = place.tabIndex;
        item = place.subIndex + 1;
        if (k >= block->NumParams()) return OverrideStep::Generic;
        const ParamID id = block->IndextoID(k);
        if (!ParamIsTable(block->GetParameterType(id)) || item >= block->Count(id))
            return OverrideStep::Generic;
    } else {
        k = place.subIndex;
        if (k < 0 || k >= block->NumParams()) return OverrideStep::Generic;
    }
    const ParamID id = block->IndextoID(k);
    const ParamDef& def = block->GetParamDef(id);
    if ((def.flags & (P_READ_ONLY | P_INVISIBLE)) && !force) return OverrideStep::Generic;
    // An item of a table is one value of the table's item type.
    const int baseType = def.type & ~TYPE_TAB;

    if (!replaced) {
        if (!anim) return OverrideStep::End;
        if (f) {
            if (f->ClassID() != anim->ClassID()) return OverrideStep::Generic;
            record.TransferRefsSimple(f, anim);
            return OverrideStep::Finish;
        }
        if (HasSuperclass(anim, SCLASS_CTRL_FLOAT) && IsScalarParamType(baseType)) {
            block->SetController(id, item, AsControl(anim), FALSE);
            return OverrideStep::Finish;
        }
        return OverrideStep::End;
    }

    if (ControllerFits(anim, baseType)) {
        if (anim)
            block->SetController(id, item, AsControl(anim), FALSE);
        else
            block->RemoveController(id, item);
        return OverrideStep::Finish;
    }
    switch (baseType) {
    case TYPE_MTL:
        if (anim && !HasSuperclass(anim, SCLASS_MATERIAL)) return OverrideStep::End;
        block->SetValue(id, 0, static_cast<Mtl*>(anim), item);
        return OverrideStep::Finish;
    case TYPE_TEXMAP:
        if (anim && !HasSuperclass(anim, SCLASS_TEXMAP)) return OverrideStep::End;
        block->SetValue(id, 0, static_cast<Texmap*>(anim), item);
        return OverrideStep::Finish;
    case TYPE_INODE:
        if (!HasSuperclass(anim, SCLASS_NODE)) return OverrideStep::End;
        block->SetValue(id, 0, static_cast<INode*>(anim), item);
        return OverrideStep::Finish;
    default:
        return OverrideStep::End;
    }
}

OverrideStep OverrideInBlock1(RefAnim& record, const OverridePlace& place) {
    auto* block = static_cast<IParamBlock*>(place.parent);
    Animatable* f = place.found;
    Animatable* anim = record.GetAnim();
    const int i = place.subIndex;
    const bool replaced = record.TestOverriddenFlag(REFANIM_REPLACED) != 0;
    if ((IsContainerController(f) && record.GetForceOverride() == 0) || i < 0 ||
        i >= block->NumSubs())
        return OverrideStep::Generic;
    const int q = block->AnimNumToParamNum(i);
    const int type = block->GetParameterType(q);

    if (!anim) {
        // The user removed the controller.
        if (block->GetController(q)) block->RemoveController(q);
        return OverrideStep::Finish;
    }
    if (!replaced) {
        if (f) {
            if (f->ClassID() != anim->ClassID()) return OverrideStep::Generic;
            record.TransferRefsSimple(f, anim);
            return OverrideStep::Finish;
        }
        if (HasSuperclass(anim, SCLASS_CTRL_FLOAT) && IsScalarParamType(type)) {
            block->SetController(q, AsControl(anim), FALSE);
            return OverrideStep::Finish;
        }
        return OverrideStep::End;
    }
    const bool fits =
        ((type == TYPE_FLOAT || type == TYPE_INT || type == TYPE_BOOL) &&
         HasSuperclass(anim, SCLASS_CTRL_FLOAT)) ||
        ((type == TYPE_RGBA || type == TYPE_POINT3) && HasSuperclass(anim, SCLASS_CTRL_POINT3));
    if (!fits) return OverrideStep::End;
    block->SetController(q, AsControl(anim), FALSE);
    return OverrideStep::Finish;
}
