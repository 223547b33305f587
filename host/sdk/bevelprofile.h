#pragma once
// The Bevel Profile modifier: reference 0 its parameter block, references 1 to 3 the targets it
// builds its profile from. A change of the block or of reference 1 or 2 reaches the targets' own
// dependents first; the modifier then relays one REFMSG_CHANGE (PART_ALL) to its dependents. A
// change of reference 3 is not relayed.

#include "sdk/maxtypes.h"

inline constexpr Class_ID BEVEL_PROFILE_CLASS_ID{0x7a4202d0, 0x11961722};

enum : ParamID {
    BEVEL_PROFILE_HEIGHT = 0,       // float
    BEVEL_PROFILE_KEEP_OUTLINE = 6, // int
};

// The stand-in's script names of references 1 to 3.
inline constexpr const wchar_t* BEVEL_PROFILE_REF_NAMES[] = {L"profileShape", L"profileCurve",
                                                             L"profilePreset"};
