#pragma once
// Parameter-block details.

#include "sdk/iparamb2.h"
#include "sdk/wstr.h"

// The maker that owns the block.
ReferenceMaker* GetPblock2Owner(IParamBlock2* pb);
// The internal name of the parameter's definition, "unnamed" when it is empty.
WStr GetParamName(IParamBlock2* pb, ParamID id);
// Whether values of the parameter type are one number: float, int, bool, angle, percent, world,
// colour channel, time, radio-button index or index.
bool IsScalarParamType(int type);
// Whether anim is a parameter block 2, one of four float controller classes or a matrix-3
// controller class whose sub-animatable trees are matched like parameter blocks.
bool IsParamBlockOrListedController(Animatable* anim);
// False for an animatable that copies animation (the host's default) and for one named
// "KstudioMatData"; true otherwise. Asked of materials and custom attributes.
bool IsNotKstudioMatData(Animatable* anim);
