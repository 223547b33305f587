// The viewports: the stand-in draws nothing, it notes every request to draw and runs the
// redraw-views callbacks at the idle point after a request.

#include <algorithm>

#include "sdk/interface.h"
#include "sdk/redrawviews.h"
#include "src/events/nodeevents.h"

namespace host::test {
namespace {
std::vector<ViewRedraw>& Redraws() {
    static auto* redraws = new std::vector<ViewRedraw>();
    return *redraws;
}

std::vector<RedrawViewsCallback*>& Callbacks() {
    static auto* callbacks = new std::vector<RedrawViewsCallback*>();
    return *callbacks;
}

bool pending = false;

// Runs each callback registered when the pass starts and still registered when its turn comes.
void RunPendingRedraw() {
    if (!pending) return;
    pending = false;
    const std::vector<RedrawViewsCallback*> snapshot = Callbacks();
    for (RedrawViewsCallback* cb : snapshot) {
        const auto& now = Callbacks();
        if (std::find(now.begin(), now.end(), cb) == now.end()) continue;
        cb->proc(GetCOREInterface());
    }
}

const bool idleHookAdded = (host::detail::AddIdleHook(RunPendingRedraw), true);
} // namespace

const std::vector<ViewRedraw>& ViewRedraws() {
    return Redraws();
}

void ClearViewRedraws() {
    Redraws().clear();
}

bool RedrawPending() {
    return pending;
}

void RedrawNow() {
    RunPendingRedraw();
}

int RedrawCallbackCount() {
    return static_cast<int>(Callbacks().size());
}
} // namespace host::test

void Interface::RedrawViews(TimeValue t, DWORD vpFlags, ReferenceTarget*) {
    host::test::Redraws().push_back({t, vpFlags});
    host::test::pending = true;
}

void RegisterRedrawViewsCallback(RedrawViewsCallback* cb) {
    auto& callbacks = host::test::Callbacks();
    if (cb && std::find(callbacks.begin(), callbacks.end(), cb) == callbacks.end())
        callbacks.push_back(cb);
}

void UnRegisterRedrawViewsCallback(RedrawViewsCallback* cb) {
    auto& callbacks = host::test::Callbacks();
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), cb), callbacks.end());
}
