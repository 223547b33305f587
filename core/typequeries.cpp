#include "core/typequeries.h"

#include "sdk/catbone.h"
#include "sdk/iparamb2.h"

namespace {
constexpr ParamID kTabParam = 7;
constexpr Class_ID kLayerTransform{0x18d026a1, 0x347d1cf3};
} // namespace

BOOL IsCATControl(Animatable* anim) {
    return anim && anim->GetInterface(CAT_CONTROL_INTERFACE) != nullptr;
}

int CATRigLayersSub(Animatable* control) {
    if (!IsCATControl(control)) return -1;
    // An IK target's "Layers" are its own, whether or not its rig layers are made yet.
    int named = -1;
    for (int i = 0; i < control->NumSubs(); ++i) {
        const WStr name = control->SubAnimName(i, true);
        if (name == WStr(L"RigLayers")) {
            named = i;
            break;
        }
        if (name == WStr(L"Layers") && named < 0) named = i;
    }
    Animatable* sub = named >= 0 ? control->SubAnim(named) : nullptr;
    return sub && sub->ClassID() == kLayerTransform ? named : -1;
}

BOOL IsCATRigLayers(Animatable* anim, Animatable* parent) {
    if (!anim || !parent || anim->ClassID() != kLayerTransform) return FALSE;
    const int sub = CATRigLayersSub(parent);
    return sub >= 0 && parent->SubAnim(sub) == anim ? TRUE : FALSE;
}

BOOL HasEmptyLastTabItem(Animatable* anim) {
    IParamBlock2* block = anim ? anim->GetParamBlock(0) : nullptr;
    if (!block) return FALSE;
    const int count = block->Count(kTabParam);
    if (count < 2) return FALSE;
    // Parameter 7 is a string table: the last item counts as empty when its string is null.
    return block->GetStr(kTabParam, 0, count - 1) == nullptr;
}
