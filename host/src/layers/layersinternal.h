#pragma once
// What the scene's own operations need from layers and named selection sets.

#include "sdk/layer.h"

namespace host {

// The scene's layer manager (made on first use with the default layer "0").
ILayerManager& SceneLayers();
// Deletes every layer but "0" (which becomes current) without notifications (scene clearing).
void ClearSceneLayers();

// Removes node from every named selection set, broadcasting NOTIFY_NAMED_SEL_SET_CHANGED once
// per affected set; undoable while holding.
void RemoveNodeFromNamedSelSets(INode* node);
// Removes every set without notifications (scene clearing).
void ClearNamedSelSets();

} // namespace host
