#pragma once
// Unloading a reference: every record collects its state, the merged nodes leave the scene,
// and nodes that local items depend on keep their place with placeholder contents.

#include "sdk/maxtypes.h"

class INode;
class TorvanesHelper;
struct NotifyInfo;

void UnloadReference(TorvanesHelper* helper);
// False for Particle Flow sources, actions and engines, which keep their objects.
BOOL CanTakePlaceholder(INode* node);
// Host notification 68: deleting a helper's node dismisses its reference.
void DismissDeletedHelper(void* param, NotifyInfo* info);
