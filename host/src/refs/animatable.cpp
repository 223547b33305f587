#include "sdk/animatable.h"

#include <vector>

#include "src/refs/liveregistry.h"

namespace host {

LiveRegistry& Registry() {
    static LiveRegistry* registry = new LiveRegistry;
    return *registry;
}

bool IsLive(const Animatable* anim) {
    return anim && Registry().serialOf.contains(anim);
}

bool IsLive(const Animatable* anim, std::uint64_t serial) {
    if (!anim) return false;
    auto& live = Registry().serialOf;
    auto it = live.find(anim);
    return it != live.end() && it->second == serial;
}

std::size_t LiveAnimatableCount() {
    return Registry().serialOf.size();
}

namespace {
CustAttribContainerHooks& Hooks() {
    static CustAttribContainerHooks hooks;
    return hooks;
}
} // namespace

void SetCustAttribContainerHooks(const CustAttribContainerHooks& hooks) {
    Hooks() = hooks;
}
const CustAttribContainerHooks& GetCustAttribContainerHooks() {
    return Hooks();
}

} // namespace host

int AnimPropertyList::FindProperty(DWORD id, int start) {
    for (int i = start < 0 ? 0 : start; i < Count(); ++i)
        if ((*this)[i] && (*this)[i]->ID() == id) return i;
    return -1;
}

Animatable::Animatable() {
    auto& registry = host::Registry();
    serial_ = registry.nextSerial++;
    registry.serialOf.emplace(this, serial_);
    // Serials only grow: the new entry goes last without a search of the tree.
    registry.bySerial.emplace_hint(registry.bySerial.end(), serial_, this);
}

Animatable::~Animatable() {
    // Take the properties out first: a property's destructor may look at the list.
    std::vector<AnimProperty*> props(aprops.Addr(0), aprops.Addr(0) + aprops.Count());
    aprops.ZeroCount();
    for (AnimProperty* prop : props)
        if (prop && !prop->DontDelete()) delete prop;
    DeleteCustAttribContainer();
    auto& registry = host::Registry();
    registry.serialOf.erase(this);
    registry.bySerial.erase(serial_);
}

void Animatable::AllocCustAttribContainer() {
    const auto& hooks = host::GetCustAttribContainerHooks();
    if (!custAttribs_ && hooks.create) custAttribs_ = hooks.create(this);
}

void Animatable::DeleteCustAttribContainer() {
    ICustAttribContainer* container = custAttribs_;
    custAttribs_ = nullptr;
    const auto& hooks = host::GetCustAttribContainerHooks();
    if (container && hooks.destroy) hooks.destroy(container);
}

bool Animatable::EnumerateAllAnimatables(AnimEnum& proc) {
    auto& registry = host::Registry();
    const std::uint64_t last = registry.nextSerial;
    std::uint64_t next = 0;
    for (;;) {
        auto it = registry.bySerial.lower_bound(next);
        if (it == registry.bySerial.end() || it->first >= last) return true;
        next = it->first + 1;
        if (proc.proc(it->second) != ANIM_ENUM_PROCEED) return false;
    }
}
