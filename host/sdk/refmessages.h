#pragma once
// Reference messages that the host's classes send to their dependents, and the part masks
// that go with them. Plug-ins may send their own numbers; the host transports them unchanged.

#include "sdk/maxtypes.h"

constexpr RefMessage REFMSG_CHANGE = 0x50;
constexpr RefMessage REFMSG_BEGIN_EDIT = 0xF2;
constexpr RefMessage REFMSG_END_EDIT = 0xF3;
constexpr RefMessage REFMSG_NODE_NAMECHANGE = 0xF7;
constexpr RefMessage REFMSG_MODIFIER_STACK_CHANGED = 0xF9;
constexpr RefMessage REFMSG_SUBANIM_NUMBER_CHANGED = 0xFA;
constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0x102;
constexpr RefMessage REFMSG_BOOLEAN_OPERAND_REPLACED = 0x105;
constexpr RefMessage REFMSG_NODE_WIRECOLOR_CHANGED = 0x210;
// Query: the part carries the address of a ULONG handle variable that the node fills in.
constexpr RefMessage REFMSG_GET_NODE_HANDLE = 0x220;
constexpr RefMessage REFMSG_PF_LIST_CHANGED = 0x232;
constexpr RefMessage REFMSG_NODE_MATERIAL_CHANGED = 0x235;
// Node render properties: switches and visibility / G-buffer id, motion-blur kind and amount.
constexpr RefMessage REFMSG_NODE_RENDER_SWITCH_CHANGED = 0x238;
constexpr RefMessage REFMSG_NODE_RENDER_VALUE_CHANGED = 0x240;
constexpr RefMessage REFMSG_NODE_DISPLAY_PROP_CHANGED = 0x241;
constexpr RefMessage REFMSG_TARGET_DELETED = 0x255;
constexpr RefMessage REFMSG_CUSTATTRIB_CHANGED = 0x271;
// With part 0 change tracking goes off, with part 1 on.
constexpr RefMessage REFMSG_CHANGE_TRACKING = 0x283;
constexpr RefMessage REFMSG_MODIFIER_RENAMED = 0x285;
constexpr RefMessage REFMSG_PF_TEST_REWIRED = 0x11311;
constexpr RefMessage REFMSG_PF_ACTION_LIST_CHANGED = 0x11332;
constexpr RefMessage REFMSG_PF_ACTIVITY_CHANGED = 0x11347;
constexpr RefMessage REFMSG_REACTION_ECHO = 0x23000;
constexpr RefMessage REFMSG_MAP_CLASS_CHANGED = 0x13664851;

// Part masks.
constexpr PartID PART_ALL = 0x800037FF;
constexpr PartID PART_ALL_EXTENDED = 0x80003FFF;
// Parts of REFMSG_NODE_DISPLAY_PROP_CHANGED; any other part means a display setting.
constexpr PartID PART_DISPLAY_HIDDEN = 0x1;
constexpr PartID PART_DISPLAY_FROZEN = 0x2;
constexpr PartID PART_DISPLAY_PROPS = 0x4; // a display property (box mode, see-through, ...)
constexpr PartID PART_DISPLAY_BONE = 0x8;  // a bone property
