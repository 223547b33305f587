#pragma once
// The multi/sub-object material's count of slots (for scripts' `numsubs`).

#include "sdk/mtl.h"

namespace host {

inline constexpr Class_ID MULTI_MATERIAL_CLASS_ID{0x200, 0};

bool IsMultiMaterial(ReferenceTarget* t);
// Resizes every list of the material; new slots get new standard materials and ids 1, 2, ...
void SetMultiMaterialCount(Mtl* multi, int count);

} // namespace host
