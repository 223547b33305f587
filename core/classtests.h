#pragma once
// Class tests of animatables.

#include "sdk/animatable.h"

// Whether anim answers the numeric interface 0x1010 (controllers) or 0x1090.
bool HasInterface1010(Animatable* anim);
bool HasInterface1090(Animatable* anim);
// The standard light classes: Class_ID (0x1011, 0) to (0x1015, 0), (0x32375fcc, 0x0b025cf0) and
// (0x658d4f97, 0x72cd4259).
bool IsStdLightClass(Animatable* anim);
// Class_ID (0xe11, 0), (0x67c1cd47, 0x7782f878) or (0x0ee23de9, 0xfa432946).
bool IsListedNodeObjectClass(Animatable* anim);
