#pragma once
// Redraw-views callbacks of the core interface: RedrawViews marks a redraw pending and the idle
// point (host::ProcessEvents) runs every registered callback once, in registration order. The
// host does not own them; a callback may unregister itself (or another) while it runs, and one
// registered while the callbacks run waits for the next redraw. Registering one twice keeps one
// entry. (The host's Interface::RegisterRedrawViewsCallback and UnRegisterRedrawViewsCallback;
// the stand-in keeps them beside the interface so that its table stays as it is.)

class Interface;

class RedrawViewsCallback {
public:
    virtual ~RedrawViewsCallback() = default;
    virtual void proc(Interface* ip) = 0;
};

void RegisterRedrawViewsCallback(RedrawViewsCallback* cb);
void UnRegisterRedrawViewsCallback(RedrawViewsCallback* cb);

namespace host::test {
// Whether a redraw waits for the idle point; RedrawNow runs the pending redraw's callbacks at
// once (nothing when none is pending).
bool RedrawPending();
void RedrawNow();
// Number of registered redraw-views callbacks.
int RedrawCallbackCount();
} // namespace host::test
