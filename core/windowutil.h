#pragma once
// The two window utilities: closing the particle editor's windows and refreshing the manager.

// Destroys the host process's own top-level windows titled "Particle View", one at a time,
// making at most 10 attempts: a window that cannot be destroyed does not keep it looping.
// Windows of other processes are left alone.
void CloseParticleView();
// Refreshes the manager window when it is shown.
void RefreshManager();
