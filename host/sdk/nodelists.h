#pragma once
// Three classes of other plug-ins that keep node lists and publish them through a
// function-publishing interface: a read function answers a node table (TYPE_INODE_TAB), a write
// function takes one.

#include "sdk/fp.h"

// (0x963a9436, 0x30d57a4a): three lists, read by functions 0, 4, 8 and written by 1, 5, 9.
inline constexpr Class_ID NODELIST3_CLASS_ID{0x963a9436, 0x30d57a4a};
inline constexpr Interface_ID NODELIST3_INTERFACE{0x21482d22, 0x2f863572};
// (0x6d5c764b, 0x084f18fd) and (0x7e99293c, 0x0a9013c7): one list, read by 0, written by 1.
inline constexpr Class_ID NODELIST_A_CLASS_ID{0x6d5c764b, 0x084f18fd};
inline constexpr Interface_ID NODELIST_A_INTERFACE{0x540f10a8, 0x30521421};
inline constexpr Class_ID NODELIST_B_CLASS_ID{0x7e99293c, 0x0a9013c7};
inline constexpr Interface_ID NODELIST_B_INTERFACE{0x3e9f3354, 0x13dc2f00};

// Their superclass in the stand-in (plain reference targets; the scene's render-effects list
// takes them).
constexpr SClass_ID SCLASS_NODELIST_OWNER = 0x100;
