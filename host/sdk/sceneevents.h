#pragma once
// The scene event manager: node events (added, deleted, selection changed, group changed) are
// gathered per registered callback and delivered at the host's idle point (host::ProcessEvents),
// never from inside the host call that caused them. Each event lists the handles of the nodes it
// concerns, each once; a handle may no longer resolve to a node by the time it is delivered.

#include "sdk/fp.h"
#include "sdk/tab.h"

using CallbackKey = ULONG;

// Node events; every event is empty by default.
class INodeEventCallback {
public:
    virtual ~INodeEventCallback() = default;
    virtual void Added(NodeKeyTab& nodes) {}
    virtual void Deleted(NodeKeyTab& nodes) {}
    virtual void SelectionChanged(NodeKeyTab& nodes) {}
    virtual void GroupChanged(NodeKeyTab& nodes) {}
    // Around the events of one delivery to this callback.
    virtual void CallbackBegin() {}
    virtual void CallbackEnd() {}
};

// The stand-in's identifier of the manager's core interface.
constexpr Interface_ID SCENE_EVENT_MANAGER_INTERFACE(0x4a11e5e0, 0x5ce4e001);

class ISceneEventManager : public FPInterfaceDesc {
public:
    // Registers callback (each call a new key, never 0 and never reused). polling: events wait
    // until TriggerMessages. delayMilliseconds: the idle point delivers a callback's events only
    // once that long has passed (host clock) since the first of them was gathered. mouseUp has
    // no effect (the stand-in has no mouse). Null registers nothing and answers 0.
    virtual CallbackKey RegisterCallback(INodeEventCallback* callback, BOOL polling = FALSE,
                                         DWORD delayMilliseconds = 0, BOOL mouseUp = FALSE) = 0;
    // Forgets the callback and what was gathered for it; an unknown key is ignored.
    virtual void UnRegisterCallback(CallbackKey key) = 0;
    virtual INodeEventCallback* GetCallbackByKey(CallbackKey key) = 0;
    // The first key of callback, or 0.
    virtual CallbackKey GetKeyByCallback(INodeEventCallback* callback) = 0;
    // Delivers what was gathered for the callback now (any mode).
    virtual void TriggerMessages(CallbackKey key) = 0;
    // Drops what was gathered for the callback.
    virtual void ResetMessages(CallbackKey key) = 0;

protected:
    ISceneEventManager()
        : FPInterfaceDesc(SCENE_EVENT_MANAGER_INTERFACE, L"SceneEventManager", 0, nullptr,
                          FP_CORE) {}
};

// The manager (the core interface of SCENE_EVENT_MANAGER_INTERFACE).
ISceneEventManager* GetISceneEventManager();

namespace host {

// The host's idle point (the real host's message loop between user actions): delivers the
// gathered node events of every callback that is not polling and whose delay has passed, in
// registration order, each callback's events in the order added, deleted, selection changed,
// group changed. Events raised while delivering wait for the next idle point. maxhost passes
// here after every script file and listener input; scripts reach it through
// `windows.processPostedMessages()`.
void ProcessEvents();

namespace test {
// Number of node handles gathered and not yet delivered, over every callback and event.
int PendingSceneEventCount();
} // namespace test

} // namespace host
