#pragma once
// Superclass identifiers of the host's families of classes (the host's public values).

#include "sdk/maxtypes.h"

constexpr SClass_ID SCLASS_NODE = 0x1;
constexpr SClass_ID SCLASS_DERIVED_OBJECT = 0x2;
constexpr SClass_ID SCLASS_PARAMBLOCK = 0x8;
// Objects that hold one other object and are walked through (pipeline pass-through holders).
constexpr SClass_ID SCLASS_HOLDER_A = 12;
constexpr SClass_ID SCLASS_HOLDER_B = 13;
constexpr SClass_ID SCLASS_GEOMOBJECT = 0x10;
constexpr SClass_ID SCLASS_CAMERA = 0x20;
constexpr SClass_ID SCLASS_LIGHT = 0x30;
constexpr SClass_ID SCLASS_SHAPE = 0x40;
constexpr SClass_ID SCLASS_HELPER = 0x50;
constexpr SClass_ID SCLASS_XREF_OBJECT = 0x60;
constexpr SClass_ID SCLASS_PARAMBLOCK2 = 0x82;
constexpr SClass_ID SCLASS_REFMAKER = 0x100;
constexpr SClass_ID SCLASS_CUSTATTRIB_CONTAINER = 0x100;
constexpr SClass_ID SCLASS_REFTARGET_CONTAINER = 0x200;
constexpr SClass_ID SCLASS_OSMODIFIER = 0x810;
constexpr SClass_ID SCLASS_WSMODIFIER = 0x820;
constexpr SClass_ID SCLASS_WSM_OBJECT = 0x830;
constexpr SClass_ID SCLASS_MATERIAL = 0xC00;
constexpr SClass_ID SCLASS_TEXMAP = 0xC10;
// Material components that name their sub-animatables like materials and maps.
constexpr SClass_ID SCLASS_MTL_COMPONENT = 0x1080;
constexpr SClass_ID SCLASS_CUSTATTRIB = 0x1160;
constexpr SClass_ID SCLASS_CTRL_FLOAT = 0x9003;
constexpr SClass_ID SCLASS_CTRL_POINT3 = 0x9005;
constexpr SClass_ID SCLASS_CTRL_MATRIX3 = 0x9008;
constexpr SClass_ID SCLASS_CTRL_POSITION = 0x900B;
constexpr SClass_ID SCLASS_CTRL_ROTATION = 0x900C;
constexpr SClass_ID SCLASS_CTRL_SCALE = 0x900D;
constexpr SClass_ID SCLASS_CTRL_MORPH = 0x900F;
constexpr SClass_ID SCLASS_CTRL_POINT4 = 0x9012;

// The superclass filter of NotifyDependents that lets every dependent through.
constexpr SClass_ID NOTIFY_ALL_SCLASSES = 0xfffffff0;
