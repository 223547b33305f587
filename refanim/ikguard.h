#pragma once
// The guard that refuses an IK solver on a referenced node. The factory arms it when the
// classifier meets an IK controller outside a load: a one-shot IKCreationCallback is registered
// with the host's scene event manager and the current selection is selected again without undo,
// so that the host raises a selection event. At the next idle point the callback disarms the
// guard, warns the user (unless the host is quiet) and takes the assignment back with the
// host's action 40015. The next attempt arms the guard again.

#include "sdk/sceneevents.h"

// Arms the guard: nothing during a load or while armed.
void ArmIKCreationGuard();
bool IsIKCreationGuardArmed();

// The node-event callback of an armed guard; it reacts to the selection event only.
class IKCreationCallback : public INodeEventCallback {
public:
    // Disarms the guard, unregisters and deletes the callback first (so that nothing it starts
    // can reach it again), then warns and runs the undoing action.
    void SelectionChanged(NodeKeyTab& nodes) override;
};
