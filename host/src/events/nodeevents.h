#pragma once
// What the scene tells the scene event manager: a node event to gather for every callback.

#include "sdk/maxtypes.h"

namespace host::detail {

enum class NodeEvent { Added, Deleted, SelectionChanged, GroupChanged };

// Gathers the event for every registered callback (each handle once per event kind).
void NoteNodeEvent(NodeEvent kind, ULONG handle);
// Drops everything gathered (the scene was emptied: reset, new, open).
void DiscardNodeEvents();

// Other parts of the host that have work at the idle point (after the node events). Safe from
// static initialisation.
void AddIdleHook(void (*hook)());

// Parts of the host that hold on to scene items and let go when the scene is emptied (reset,
// new, open), before anything is deleted. Safe from static initialisation.
void AddSceneClearingHook(void (*hook)());
void RunSceneClearingHooks();

} // namespace host::detail
