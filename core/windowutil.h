#pragma once
// The window utilities: closing the particle editor's windows, and what the layers below the
// manager window may ask of it. The manager window sits above every layer that asks; it
// registers its calls (ManagerWindowCalls) when the library loads. Before that, each call does
// nothing and answers false.

// Destroys the host process's own top-level windows titled "Particle View", one at a time,
// making at most 10 attempts: a window that cannot be destroyed does not keep it looping.
// Windows of other processes are left alone.
void CloseParticleView();
// Refreshes the manager window when it is shown.
void RefreshManager();
// Whether the manager window exists and is visible.
bool IsManagerShown();
// Closes the manager window as its own close does; nothing when there is none.
void CloseManager();

// The manager window's answers to the three calls above; a null member does nothing (false).
struct ManagerWindowCalls {
    void (*refresh)() = nullptr;
    bool (*isShown)() = nullptr;
    void (*close)() = nullptr;
};
// Registers the window's calls, replacing those registered before.
void SetManagerWindowCalls(const ManagerWindowCalls& calls);
