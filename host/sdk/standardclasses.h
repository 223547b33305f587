#pragma once
// Ids of the stand-in's standard geometry and modifier classes and of their parameters.

#include "sdk/maxtypes.h"

// A box primitive (superclass 0x10) with parameter block 0 "params".
inline constexpr Class_ID BOX_CLASS_ID{0x10, 0};
enum : ParamID {
    BOX_LENGTH = 0, // world distance
    BOX_WIDTH = 1,
    BOX_HEIGHT = 2,
    BOX_LENGTH_SEGS = 3, // int
    BOX_WIDTH_SEGS = 4,
    BOX_HEIGHT_SEGS = 5,
};

// A bend modifier (superclass 0x810) with parameter block 0 "params". The stand-in's own id.
inline constexpr Class_ID BEND_CLASS_ID{0x42454E44, 0x53544E44};
enum : ParamID {
    BEND_ANGLE = 0,     // degrees
    BEND_DIRECTION = 1, // degrees
    BEND_AXIS = 2,      // 0 x, 1 y, 2 z
};
