#pragma once
// Redraw-views callbacks of the Biped master record, each run once at the next viewport redraw:
// it unregisters itself, acts on the rig's master controller when that still exists (held by
// the host's serial, never used once freed) and is freed. Made only through the Register
// functions, which own them until they ran.

#include <cstdint>

#include "sdk/redrawviews.h"

class Animatable;

// Leaves the rig's figure mode once more.
class BipFigCallback : public RedrawViewsCallback {
public:
    explicit BipFigCallback(Animatable* controller);
    void proc(Interface* ip) override;

private:
    Animatable* controller_;
    std::uint64_t serial_;
};

// Sets the rig's current layer to the value it holds, as it is.
class BipLayerCallback : public RedrawViewsCallback {
public:
    BipLayerCallback(Animatable* controller, int layer);
    void proc(Interface* ip) override;

private:
    Animatable* controller_;
    std::uint64_t serial_;
    int layer_;
};

// Makes the callback and registers it with the core interface.
void RegisterBipFigCallback(Animatable* controller);
void RegisterBipLayerCallback(Animatable* controller, int layer);
