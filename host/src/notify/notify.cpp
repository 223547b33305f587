#include "sdk/notify.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sdk/interface.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "src/notify/notifyinternal.h"

namespace {

struct Entry {
    NOTIFYPROC fn;
    void* param;
    std::uint64_t serial = 0; // registration order over all codes
    bool removed = false;     // set on unregistration so that running broadcasts skip it
};

using EntryList = std::vector<std::shared_ptr<Entry>>;

struct Key {
    NOTIFYPROC fn;
    void* param;
    bool operator==(const Key& o) const { return fn == o.fn && param == o.param; }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return std::hash<NOTIFYPROC>()(k.fn) * 31 ^ std::hash<void*>()(k.param);
    }
};

// The registrations of one code. Plug-ins register one entry per object (thousands at once)
// and unregister them in any order, so an unregistration finds its entries through the index
// and leaves them in the list, marked, until they are the larger part of it.
struct CodeEntries {
    EntryList entries; // registration order; may hold removed entries
    std::unordered_multimap<Key, Entry*, KeyHash> live;
    std::size_t removed = 0;

    void Compact() {
        std::erase_if(entries, [](const std::shared_ptr<Entry>& e) { return e->removed; });
        removed = 0;
    }
};

// The broadcast log keeps the latest codes, at least half of this many.
constexpr std::size_t kLogLimit = 8192;

struct Registry {
    std::unordered_map<int, CodeEntries> byCode;
    std::vector<int> log;
    std::uint64_t nextSerial = 1;
};

// Never destroyed: plug-ins may unregister from their own static destructors.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

int RegisterNotification(NOTIFYPROC fn, void* param, int code) {
    if (!fn) return 0;
    Registry& registry = TheRegistry();
    CodeEntries& codeEntries = registry.byCode[code];
    auto entry = std::make_shared<Entry>(Entry{fn, param, registry.nextSerial++});
    codeEntries.live.emplace(Key{fn, param}, entry.get());
    codeEntries.entries.push_back(std::move(entry));
    return 1;
}

int UnRegisterNotification(NOTIFYPROC fn, void* param, int code) {
    auto& byCode = TheRegistry().byCode;
    auto found = byCode.find(code);
    if (found == byCode.end()) return 0;
    CodeEntries& codeEntries = found->second;
    const auto range = codeEntries.live.equal_range(Key{fn, param});
    if (range.first == range.second) return 0;
    for (auto it = range.first; it != range.second; ++it) {
        it->second->removed = true;
        ++codeEntries.removed;
    }
    codeEntries.live.erase(range.first, range.second);
    if (codeEntries.live.empty())
        byCode.erase(found);
    else if (codeEntries.removed > codeEntries.entries.size() / 2)
        codeEntries.Compact();
    return 1;
}

void BroadcastNotification(int code, void* callParam) {
    Registry& registry = TheRegistry();
    // Once the log holds kLogLimit codes, the older half goes.
    if (registry.log.size() >= kLogLimit)
        registry.log.erase(registry.log.begin(),
                           registry.log.begin() + static_cast<std::ptrdiff_t>(kLogLimit / 2));
    registry.log.push_back(code);
    auto found = registry.byCode.find(code);
    if (found == registry.byCode.end()) return;
    // The snapshot keeps the entries alive even when a callback unregisters them.
    const EntryList snapshot = found->second.entries;
    for (const auto& entry : snapshot) {
        if (entry->removed) continue;
        NotifyInfo info{code, callParam};
        entry->fn(entry->param, &info);
    }
}

void BroadcastNotification(int code) {
    BroadcastNotification(code, nullptr);
}

namespace host::detail {

std::uint64_t NotificationMark() {
    return TheRegistry().nextSerial;
}

void UnregisterNotificationsSince(std::uint64_t mark) {
    auto& byCode = TheRegistry().byCode;
    for (auto it = byCode.begin(); it != byCode.end();) {
        CodeEntries& codeEntries = it->second;
        for (const auto& e : codeEntries.entries)
            if (e->serial >= mark) e->removed = true;
        codeEntries.Compact();
        codeEntries.live.clear();
        for (const auto& e : codeEntries.entries)
            codeEntries.live.emplace(Key{e->fn, e->param}, e.get());
        it = codeEntries.live.empty() ? byCode.erase(it) : std::next(it);
    }
}

} // namespace host::detail

namespace host::test {

const std::vector<int>& NotificationLog() {
    return TheRegistry().log;
}

void ClearNotificationLog() {
    TheRegistry().log.clear();
}

int RegisteredNotificationCount(int code) {
    const auto& byCode = TheRegistry().byCode;
    auto found = byCode.find(code);
    return found == byCode.end() ? 0 : static_cast<int>(found->second.live.size());
}

namespace {

std::vector<std::wstring>& Rendered() {
    static std::vector<std::wstring> names;
    return names;
}

void NoteRendered(INode* node) {
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        Object* object = child->EvalWorldState(0).obj;
        if (object && object->IsRenderable() && child->Renderable() && !child->IsHidden(0, TRUE))
            Rendered().emplace_back(child->GetName());
        NoteRendered(child);
    }
}

} // namespace

void Render() {
    Rendered().clear();
    BroadcastNotification(NOTIFY_PRE_RENDER);
    NoteRendered(GetCOREInterface()->GetRootNode());
    BroadcastNotification(NOTIFY_POST_RENDER);
}

const std::vector<std::wstring>& RenderedNodes() {
    return Rendered();
}

} // namespace host::test
