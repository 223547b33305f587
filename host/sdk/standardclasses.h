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

// A sphere primitive (superclass 0x10) whose parameters live in a first-generation parameter
// block (reference 0, sub-animatable 0), by index.
inline constexpr Class_ID SPHERE_CLASS_ID{0x11, 0};
enum : int {
    SPHERE_RADIUS = 0,     // float, animatable
    SPHERE_SEGS = 1,       // int, animatable
    SPHERE_SMOOTH = 2,     // bool
    SPHERE_HEMISPHERE = 3, // float 0..1, animatable
    SPHERE_CHOP = 4,       // int: 0 chop, 1 squash
    SPHERE_RECENTER = 5,   // bool: base to pivot
    SPHERE_MAPCOORDS = 6,  // bool
    SPHERE_SLICE = 7,      // bool
    SPHERE_SLICE_FROM = 8, // float, degrees, animatable
    SPHERE_SLICE_TO = 9,   // float, degrees, animatable
};
