#pragma once
// Class and superclass identifiers of the plug-in's records and helper (one identifier family: the
// first part 0x8663dfXX), which code outside those classes tests. The other classes carry their
// identifier as kClassID; a RefAnim-family class has the Class_ID (type code, 0).

#include "sdk/maxtypes.h"

// Superclasses of the two record families.
constexpr SClass_ID REFBASE_SUPERCLASS_ID = 0x8663dfa6;
constexpr SClass_ID REFANIM_SUPERCLASS_ID = 0x8663dfa8;

constexpr Class_ID TORVANESHELPER_CLASS_ID(0x8663dfa5, 0x3f273879);
constexpr Class_ID REFBASE_CLASS_ID(0x8663dfa6, 0x3f273883);
constexpr Class_ID REFNODE_CLASS_ID(0x8663dfa6, 0x3f273884);
constexpr Class_ID REFMATERIAL_CLASS_ID(0x8663dfa6, 0x3f273885);
