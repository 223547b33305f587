// The scene event manager: per-callback gathering of node events and their delivery at the
// idle point.

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <unordered_set>
#include <vector>

#include "sdk/interface.h"
#include "sdk/sceneevents.h"
#include "sdk/timer.h"
#include "src/events/nodeevents.h"

namespace host {
namespace {

using detail::NodeEvent;

constexpr std::size_t kKinds = 4;

// The handles of one event kind gathered for a callback: each once, in the order gathered. The
// set answers "already there?" at once however many have gathered before an idle point.
struct PendingHandles {
    std::vector<ULONG> order;
    std::unordered_set<ULONG> known;

    void Add(ULONG handle) {
        if (known.insert(handle).second) order.push_back(handle);
    }
    bool Empty() const { return order.empty(); }
    std::size_t Size() const { return order.size(); }
    bool Has(ULONG handle) const { return known.count(handle) != 0; }
    // Clearing touches every bucket: an empty set is left alone, and the buckets a large batch
    // grew go with it, so that the deliveries after a scene's worth of events stay as cheap as
    // the events they carry.
    void Clear() {
        order.clear();
        if (known.empty()) return;
        if (known.bucket_count() > kKeptBuckets)
            std::unordered_set<ULONG>().swap(known);
        else
            known.clear();
    }
    // Drops the handles for which drop answers true, keeping the others' order.
    template <class Drop> void RemoveIf(Drop drop) {
        std::erase_if(order, [&](ULONG handle) {
            if (!drop(handle)) return false;
            known.erase(handle);
            return true;
        });
    }

private:
    static constexpr std::size_t kKeptBuckets = 1024;
};

// Past this many handles gathered for a callback without an idle point (a script that reloads
// all day), the ones that no longer tell the callback anything go (see Trim).
constexpr std::size_t kPendingLimit = 4096;

struct Registration {
    INodeEventCallback* callback = nullptr;
    bool polling = false;
    std::chrono::nanoseconds delay{0};
    std::array<PendingHandles, kKinds> pending;
    std::chrono::nanoseconds firstGathered{0};
    std::size_t trimAt = kPendingLimit;

    bool Empty() const {
        return std::all_of(pending.begin(), pending.end(),
                           [](const PendingHandles& p) { return p.Empty(); });
    }
    std::size_t Size() const {
        std::size_t n = 0;
        for (const auto& handles : pending)
            n += handles.Size();
        return n;
    }
    // Keeps what was gathered bounded while no idle point comes: a node that came and went
    // since the callback last heard is dropped from all its kinds (the callback never heard of
    // it), and a node gone since is dropped from the kinds other than its deletion. Below the
    // limit every event waits as gathered.
    void Trim() {
        auto& added = pending[static_cast<std::size_t>(NodeEvent::Added)];
        auto& deleted = pending[static_cast<std::size_t>(NodeEvent::Deleted)];
        const auto gone = [](ULONG handle) {
            return GetCOREInterface()->GetINodeByHandle(handle) == nullptr;
        };
        deleted.RemoveIf([&](ULONG handle) { return added.Has(handle) && gone(handle); });
        for (std::size_t kind = 0; kind < kKinds; ++kind)
            if (kind != static_cast<std::size_t>(NodeEvent::Deleted)) pending[kind].RemoveIf(gone);
        // What is left is live (or deletions the callback must hear of): the next trim waits
        // until as much again has gathered.
        trimAt = std::max(kPendingLimit, 2 * Size());
    }
};

class SceneEventManager final : public ISceneEventManager {
public:
    CallbackKey RegisterCallback(INodeEventCallback* callback, BOOL polling,
                                 DWORD delayMilliseconds, BOOL) override {
        if (!callback) return 0;
        const CallbackKey key = nextKey_++;
        Registration& r = registrations_[key];
        r.callback = callback;
        r.polling = polling != 0;
        r.delay = std::chrono::milliseconds(delayMilliseconds);
        return key;
    }

    void UnRegisterCallback(CallbackKey key) override { registrations_.erase(key); }

    INodeEventCallback* GetCallbackByKey(CallbackKey key) override {
        auto it = registrations_.find(key);
        return it == registrations_.end() ? nullptr : it->second.callback;
    }

    CallbackKey GetKeyByCallback(INodeEventCallback* callback) override {
        for (const auto& [key, r] : registrations_)
            if (r.callback == callback) return key;
        return 0;
    }

    void TriggerMessages(CallbackKey key) override { Deliver(key); }

    void ResetMessages(CallbackKey key) override {
        auto it = registrations_.find(key);
        if (it != registrations_.end())
            for (auto& handles : it->second.pending)
                handles.Clear();
    }

    void Note(NodeEvent kind, ULONG handle) {
        for (auto& [key, r] : registrations_) {
            // The clock is read only for a delay: a test's fake clock steps on every reading.
            if (r.Empty() && r.delay.count() > 0) r.firstGathered = ClockNow();
            r.pending[static_cast<std::size_t>(kind)].Add(handle);
            if (r.Size() > r.trimAt) r.Trim();
        }
    }

    void Discard() {
        for (auto& [key, r] : registrations_)
            for (auto& handles : r.pending)
                handles.Clear();
    }

    void ProcessEvents() {
        // Keys as they stand now: callbacks registered meanwhile wait for the next idle point.
        std::vector<CallbackKey> keys;
        for (const auto& [key, r] : registrations_)
            if (!r.polling && !r.Empty() &&
                (r.delay.count() == 0 || ClockNow() - r.firstGathered >= r.delay))
                keys.push_back(key);
        for (CallbackKey key : keys)
            Deliver(key);
    }

    int PendingCount() const {
        int n = 0;
        for (const auto& [key, r] : registrations_)
            for (const auto& handles : r.pending)
                n += static_cast<int>(handles.Size());
        return n;
    }

private:
    // Hands the callback what was gathered for it; what the callback itself causes is gathered
    // anew. The callback may unregister itself (or others) on the way.
    void Deliver(CallbackKey key) {
        auto it = registrations_.find(key);
        if (it == registrations_.end() || it->second.Empty()) return;
        INodeEventCallback* callback = it->second.callback;
        std::array<std::vector<ULONG>, kKinds> batches;
        for (std::size_t kind = 0; kind < kKinds; ++kind) {
            batches[kind].swap(it->second.pending[kind].order);
            it->second.pending[kind].Clear();
        }
        auto registered = [&] { return GetCallbackByKey(key) == callback; };
        callback->CallbackBegin();
        for (std::size_t kind = 0; kind < kKinds && registered(); ++kind) {
            if (batches[kind].empty()) continue;
            NodeKeyTab nodes;
            nodes.Append(static_cast<int>(batches[kind].size()), batches[kind].data());
            switch (static_cast<NodeEvent>(kind)) {
            case NodeEvent::Added:
                callback->Added(nodes);
                break;
            case NodeEvent::Deleted:
                callback->Deleted(nodes);
                break;
            case NodeEvent::SelectionChanged:
                callback->SelectionChanged(nodes);
                break;
            case NodeEvent::GroupChanged:
                callback->GroupChanged(nodes);
                break;
            }
        }
        if (registered()) callback->CallbackEnd();
    }

    std::map<CallbackKey, Registration> registrations_;
    CallbackKey nextKey_ = 1;
};

SceneEventManager& Manager() {
    static SceneEventManager* manager = new SceneEventManager();
    return *manager;
}

// The core registry must know the manager before anyone asks for it by id.
const bool registeredAtStartup = (Manager(), true);

std::vector<void (*)()>& IdleHooks() {
    static auto* hooks = new std::vector<void (*)()>();
    return *hooks;
}

std::vector<void (*)()>& ClearingHooks() {
    static auto* hooks = new std::vector<void (*)()>();
    return *hooks;
}

} // namespace

namespace detail {
void AddIdleHook(void (*hook)()) {
    IdleHooks().push_back(hook);
}
void AddSceneClearingHook(void (*hook)()) {
    ClearingHooks().push_back(hook);
}
void RunSceneClearingHooks() {
    for (auto* hook : ClearingHooks())
        hook();
}
void NoteNodeEvent(NodeEvent kind, ULONG handle) {
    Manager().Note(kind, handle);
}
void DiscardNodeEvents() {
    Manager().Discard();
}
} // namespace detail

void ProcessEvents() {
    Manager().ProcessEvents();
    for (auto* hook : IdleHooks())
        hook();
}

namespace test {
int PendingSceneEventCount() {
    return Manager().PendingCount();
}
} // namespace test

} // namespace host

ISceneEventManager* GetISceneEventManager() {
    return &host::Manager();
}
