#include "core/typequeries.h"

#include "sdk/catbone.h"
#include "sdk/iparamb2.h"

namespace {
constexpr ParamID kTabParam = 7;
} // namespace

BOOL IsCATControl(Animatable* anim) {
    return anim && anim->GetInterface(CAT_CONTROL_INTERFACE) != nullptr;
}

BOOL HasEmptyLastTabItem(Animatable* anim) {
    IParamBlock2* block = anim ? anim->GetParamBlock(0) : nullptr;
    if (!block) return FALSE;
    const int count = block->Count(kTabParam);
    if (count < 2) return FALSE;
    // Parameter 7 is a string table: the last item counts as empty when its string is null.
    return block->GetStr(kTabParam, 0, count - 1) == nullptr;
}
