#include "types/BipCallbacks.h"

#include <memory>
#include <set>

#include "sdk/animatable.h"
#include "sdk/biped.h"
#include "types/BipPose.h"

namespace {

// The callbacks registered and not yet run; those still waiting when the plug-in's code goes
// away are freed with it.
struct PendingCallbacks {
    std::set<std::unique_ptr<RedrawViewsCallback>> items;
    ~PendingCallbacks() {
        for (const auto& cb : items)
            UnRegisterRedrawViewsCallback(cb.get());
    }
};

PendingCallbacks& Pending() {
    static PendingCallbacks pending;
    return pending;
}

void Register(RedrawViewsCallback* cb) {
    Pending().items.insert(std::unique_ptr<RedrawViewsCallback>(cb));
    RegisterRedrawViewsCallback(cb);
}

// Frees cb, which its proc unregistered before it acted.
void Finish(RedrawViewsCallback* cb) {
    auto& items = Pending().items;
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->get() == cb) {
            items.erase(it);
            return;
        }
}

IBipMaster* MasterOf(Animatable* controller, std::uint64_t serial) {
    return controller && host::IsLive(controller, serial) ? GetBipMaster(controller) : nullptr;
}

} // namespace

BipFigCallback::BipFigCallback(Animatable* controller)
    : controller_(controller), serial_(controller ? controller->HostSerial() : 0) {}

void BipFigCallback::proc(Interface* ip) {
    UnRegisterRedrawViewsCallback(this);
    if (IBipMaster* master = MasterOf(controller_, serial_)) master->EndModes(BMODE_FIGURE, 0);
    Finish(this);
}

BipLayerCallback::BipLayerCallback(Animatable* controller, int layer)
    : controller_(controller), serial_(controller ? controller->HostSerial() : 0), layer_(layer) {}

void BipLayerCallback::proc(Interface* ip) {
    UnRegisterRedrawViewsCallback(this);
    if (IBipMaster* master = MasterOf(controller_, serial_)) master->SetCurrentLayer(layer_);
    Finish(this);
}

void RegisterBipFigCallback(Animatable* controller) {
    Register(new BipFigCallback(controller));
}

void RegisterBipLayerCallback(Animatable* controller, int layer) {
    Register(new BipLayerCallback(controller, layer));
}
