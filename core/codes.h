#pragma once
// Every message and notification code of the plug-in's own: the reference messages that the
// helper and the records send each other, the broadcasts that mark the plug-in's operations,
// and the host's post-merge notification, whose number depends on the host version.

#include "sdk/maxtypes.h"
#include "sdk/notifycodes.h"

// ---- Own reference messages (sent over all time, to every superclass) ----------------------

// From a merged material that the load renamed, to its records.
constexpr RefMessage RefMsgMaterialRenamed = 0x8663DF11;
// From a node whose parent changed (host notification 59).
constexpr RefMessage RefMsgNodeNotice = 0x8663DF12;
// From the parent of a node that was linked (not the scene root); the part is the child node.
constexpr RefMessage RefMsgChildNotice = 0x8663DF13;
// From a node whose group state changed (the helper's node-event callback).
constexpr RefMessage RefMsgNodeEvent = 0x8663DF14;
// Forwards of host notifications 150 (layer), 199 (display), 197 (render), 132 (user
// properties) and 130 (bone properties), from each node concerned.
constexpr RefMessage RefMsgForward150 = 0x8663DF15;
constexpr RefMessage RefMsgForward199 = 0x8663DF16;
constexpr RefMessage RefMsgForward197 = 0x8663DF17;
constexpr RefMessage RefMsgForward132 = 0x8663DF18;
constexpr RefMessage RefMsgForward130 = 0x8663DF19;
// From a node record that re-attached its children: each child's record re-applies its parent.
constexpr RefMessage RefMsgChildrenReattached = 0x8663DF21;
// From a node that a node record's update moved everything onto (propagated).
constexpr RefMessage RefMsgNodeUpdated = 0x8663DF22;
// From a node for which the helper added a node record.
constexpr RefMessage RefMsgRefNodeAdded = 0x8663DF23;
// Forward of host notifications 213 and 214 from the object; the part is the host code.
constexpr RefMessage RefMsgForward213 = 0x8663DF24;
// Query: a record stores its scene item through the pointer that the part carries.
constexpr RefMessage RefMsgQueryTarget = 0x8663DFA8;
// From a node record during a load when its node is being deleted; nothing handles it.
constexpr RefMessage RefMsgNodeDeletedDuringLoad = 0x8663DFA9;

// ---- Own broadcast notifications ------------------------------------------------------------

// Unload and load of a reference begin and end; the call parameter is the helper.
constexpr int UnloadBeginNotification = 57250; // 0xDFA2
constexpr int UnloadEndNotification = 57251;   // 0xDFA3
constexpr int LoadBeginNotification = 57252;   // 0xDFA4
constexpr int LoadEndNotification = 57253;     // 0xDFA5
// The operation bracket begins and ends; no call parameter.
constexpr int OperationBeginNotification = 57254; // 0xDFA6
constexpr int OperationEndNotification = 57255;   // 0xDFA7

// ---- Host notifications whose number depends on the host version -----------------------------

// The end of a file merge: 12 for the host versions 2020 and 2021, 267 from 2022 on.
constexpr int PostMergeNotification = TORVANES_HOST_VERSION <= 2021 ? 12 : 267;
static_assert(PostMergeNotification == NOTIFY_FILE_POST_MERGE,
              "the plug-in and the host disagree on the post-merge notification");
