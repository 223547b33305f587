#pragma once
// The classifier: for every animatable of a referenced item's sub-animatable tree, the type code
// that says whether the system tracks it, with which record class, and whether the walks go on
// into its path sub-animatables.

#include "sdk/animatable.h"

// Type code bits: the low 16 bits name the record kind.
constexpr int TYPECODE_MAKE_RECORD = 0x10000;
constexpr int TYPECODE_DESCEND = 0x20000;
constexpr int TYPECODE_WALK_40000 = 0x40000;
constexpr int TYPECODE_USE_CLASS = 0x80000;
constexpr int TYPECODE_FORCE_OVERRIDE = 0x100000;
constexpr int TYPECODE_NO_REPLACED_RECORD = 0x200000;

// Codes with a fixed meaning beside the record codes.
constexpr int TYPECODE_NO_DECISION = 0; // no record, descend (main walk)
constexpr int TYPECODE_LEAVE_ALONE = 2; // no record, no descent
constexpr int TYPECODE_DESCEND_ONLY = 0x20000;
constexpr int TYPECODE_NODE_DERIVED = 0x220000; // a derived object directly under a node
constexpr int TYPECODE_IK_GUARD = 0xe0034;      // no record: arms the IK-creation guard

// The type code of a (null gives 0) under parent (its animatable one level up in the path;
// null at the root). No side effects.
int ClassifyAnim(Animatable* a, Animatable* parent);
