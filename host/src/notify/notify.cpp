#include "sdk/notify.h"

#include <iterator>
#include <memory>
#include <unordered_map>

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

struct Registry {
    std::unordered_map<int, EntryList> byCode;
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
    registry.byCode[code].push_back(
        std::make_shared<Entry>(Entry{fn, param, registry.nextSerial++}));
    return 1;
}

int UnRegisterNotification(NOTIFYPROC fn, void* param, int code) {
    auto& byCode = TheRegistry().byCode;
    auto found = byCode.find(code);
    if (found == byCode.end()) return 0;
    EntryList& entries = found->second;
    const auto matches = [&](const std::shared_ptr<Entry>& e) {
        if (e->fn != fn || e->param != param) return false;
        e->removed = true;
        return true;
    };
    const auto removed = std::erase_if(entries, matches);
    if (entries.empty()) byCode.erase(found);
    return removed > 0 ? 1 : 0;
}

void BroadcastNotification(int code, void* callParam) {
    Registry& registry = TheRegistry();
    registry.log.push_back(code);
    auto found = registry.byCode.find(code);
    if (found == registry.byCode.end()) return;
    // The snapshot keeps the entries alive even when a callback unregisters them.
    const EntryList snapshot = found->second;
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
        std::erase_if(it->second, [mark](const std::shared_ptr<Entry>& e) {
            if (e->serial < mark) return false;
            e->removed = true;
            return true;
        });
        it = it->second.empty() ? byCode.erase(it) : std::next(it);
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
    return found == byCode.end() ? 0 : static_cast<int>(found->second.size());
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
