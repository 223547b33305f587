#pragma once
// The guard that refuses an IK solver on a referenced node. The factory arms it when the
// classifier meets an IK controller outside a load; the next selection event then warns the
// user, undoes the assignment with the host's action 40015 and disarms the guard.

// Arms the guard: nothing during a load or while armed. Re-selects the current selection
// without undo so that the host raises the selection event.
void ArmIKCreationGuard();
bool IsIKCreationGuardArmed();

// The node-event callback of an armed guard; it reacts to the selection event only.
class IKCreationCallback {
public:
    // Disarms the guard and deletes the callback first (so that nothing it starts can reach
    // it again), then warns unless the host is quiet and runs the undoing action.
    void SelectionChanged();
};
