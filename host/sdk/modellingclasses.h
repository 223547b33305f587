#pragma once
// Class_IDs of the host's modelling classes the stand-in knows: modifiers (superclass 0x810)
// and geometry objects (superclass 0x10), as the MAXScript reference lists their classID. Each
// keeps its main parameters in parameter block 0 "params" under their script names.

#include "sdk/maxtypes.h"

// ---- Object-space modifiers ----
inline constexpr Class_ID TWIST_CLASS_ID{0x00000090, 0};
inline constexpr Class_ID STRETCH_CLASS_ID{0x000100B0, 0x00BC2D21};
inline constexpr Class_ID SKEW_CLASS_ID{0x6F3CC2AA, 0};
inline constexpr Class_ID NOISE_MODIFIER_CLASS_ID{0xF997B124, 0};
inline constexpr Class_ID EDIT_MESH_CLASS_ID{0x00000050, 0};
inline constexpr Class_ID SMOOTH_CLASS_ID{0x000F8613, 0};
inline constexpr Class_ID SHELL_CLASS_ID{0x3B9B1A16, 0x6D84E8D0};
inline constexpr Class_ID SYMMETRY_CLASS_ID{0x2D7E702B, 0x0BE41A6E};
inline constexpr Class_ID FFD_2X2X2_CLASS_ID{0x21325596, 0x2CD10BD0};
inline constexpr Class_ID UVWMAP_CLASS_ID{0x000F72B1, 0};
inline constexpr Class_ID DISPLACE_CLASS_ID{0x000C4D32, 0};
inline constexpr Class_ID PUSH_CLASS_ID{0x0618372D, 0x67AD0ADF};
inline constexpr Class_ID RELAX_CLASS_ID{0x00000064, 0x00007F9E};
inline constexpr Class_ID LATTICE_CLASS_ID{0x148132A1, 0x2ED9401C};
inline constexpr Class_ID WAVE_CLASS_ID{0x00000047, 0};
inline constexpr Class_ID RIPPLE_CLASS_ID{0x00000045, 0};
inline constexpr Class_ID SPHERIFY_CLASS_ID{0xDE17A34E, 0x8A41E2A0};
inline constexpr Class_ID MELT_CLASS_ID{0x36D04FA5, 0x500727B3};
inline constexpr Class_ID MIRROR_CLASS_ID{0xEF92AA7C, 0x511BBE75};
inline constexpr Class_ID XFORM_CLASS_ID{0x25215824, 0};
inline constexpr Class_ID OPTIMIZE_CLASS_ID{0x000C4D31, 0};
inline constexpr Class_ID EXTRUDE_CLASS_ID{0x000000A0, 0};
inline constexpr Class_ID LATHE_CLASS_ID{0x000000B0, 0};
inline constexpr Class_ID UNWRAP_UVW_CLASS_ID{0x02DF2E3A, 0x72BA4E1F};

// ---- Geometry objects ----
inline constexpr Class_ID GEOSPHERE_CLASS_ID{0, 0x00007F9E};
inline constexpr Class_ID CONE_CLASS_ID{0xA86C23DD, 0};
inline constexpr Class_ID TORUS_CLASS_ID{0x00000020, 0};
inline constexpr Class_ID TUBE_CLASS_ID{0x00007B21, 0};
inline constexpr Class_ID PYRAMID_CLASS_ID{0x76BF318A, 0x4BF37B10};
// The bone object that `BoneSys.createBone` puts on a new node.
inline constexpr Class_ID BONE_GEOMETRY_CLASS_ID{0x28BF6E8D, 0x2ECCA840};
// What collapsing a stack or converting a node gives: an editable mesh or poly (no parameters).
inline constexpr Class_ID EDITABLE_MESH_CLASS_ID{0x00000009, 0};
inline constexpr Class_ID EDITABLE_POLY_CLASS_ID{0x1BF8338D, 0x192F6098};
