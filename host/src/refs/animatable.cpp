#include "sdk/animatable.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "src/refs/liveregistry.h"
#include "src/refs/refgraph.h"

namespace host {

std::uint64_t LiveRegistry::Enter(Animatable* anim) {
    std::uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        if (slots.size() > kSlotMask) throw std::length_error("too many live animatables");
        slot = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    const std::uint64_t serial = (++created << kSlotBits) | slot;
    slots[slot] = {serial, anim};
    return serial;
}

void LiveRegistry::Leave(std::uint64_t serial) {
    const std::uint64_t slot = serial & kSlotMask;
    if (slot >= slots.size() || slots[static_cast<std::size_t>(slot)].serial != serial) return;
    slots[static_cast<std::size_t>(slot)] = Slot{};
    freeSlots.push_back(static_cast<std::uint32_t>(slot));
    ++DependentLosses(); // a walk over dependents may have met it
}

namespace {
// Local to this file, so that the liveness checks inline it.
LiveRegistry& TheRegistry() {
    static LiveRegistry* registry = new LiveRegistry;
    return *registry;
}
} // namespace

LiveRegistry& Registry() {
    return TheRegistry();
}

bool IsLive(const Animatable* anim) {
    if (!anim) return false;
    for (const LiveRegistry::Slot& slot : TheRegistry().slots)
        if (slot.anim == anim) return true;
    return false;
}

bool IsLive(const Animatable* anim, std::uint64_t serial) {
    return anim && serial != 0 && TheRegistry().Holds(anim, serial);
}

std::size_t LiveAnimatableCount() {
    return Registry().LiveCount();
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

namespace {

// The schematic-view name of an animatable that took one; an identifier of the stand-in's own
// outside the plug-ins' families.
constexpr DWORD kSchematicNameProperty = 0x00485331;

struct SchematicName : AnimProperty {
    explicit SchematicName(WStr name) : Name(std::move(name)) {}
    DWORD ID() override { return kSchematicNameProperty; }
    WStr Name;
};

} // namespace

WStr Animatable::SvGetName(IGraphObjectManager*, IGraphNode*, bool) {
    const int at = aprops.FindProperty(kSchematicNameProperty);
    if (at >= 0) return static_cast<SchematicName*>(aprops[at])->Name;
    WStr name;
    GetClassName(name, true);
    return name;
}

bool Animatable::SvSetName(IGraphObjectManager* gom, IGraphNode* gNode, const WStr& name) {
    if (!SvCanSetName(gom, gNode)) return false;
    const int at = aprops.FindProperty(kSchematicNameProperty);
    if (at >= 0) {
        static_cast<SchematicName*>(aprops[at])->Name = name;
    } else {
        AnimProperty* property = new SchematicName(name);
        aprops.Append(1, &property);
    }
    return true;
}

int AnimPropertyList::FindProperty(DWORD id, int start) {
    for (int i = start < 0 ? 0 : start; i < Count(); ++i)
        if ((*this)[i] && (*this)[i]->ID() == id) return i;
    return -1;
}

Animatable::Animatable() : serial_(host::Registry().Enter(this)) {}

Animatable::~Animatable() {
    // Take the properties out first: a property's destructor may look at the list.
    std::vector<AnimProperty*> props(aprops.Addr(0), aprops.Addr(0) + aprops.Count());
    aprops.ZeroCount();
    for (AnimProperty* prop : props)
        if (prop && !prop->DontDelete()) delete prop;
    DeleteCustAttribContainer();
    host::Registry().Leave(serial_);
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
    // Serials grow with creation: their order is the creation order.
    std::vector<std::uint64_t> serials;
    serials.reserve(registry.LiveCount());
    for (const host::LiveRegistry::Slot& slot : registry.slots)
        if (slot.anim) serials.push_back(slot.serial);
    std::sort(serials.begin(), serials.end());
    for (std::uint64_t serial : serials) {
        const auto& slot =
            registry.slots[static_cast<std::size_t>(serial & host::LiveRegistry::kSlotMask)];
        if (slot.serial != serial) continue; // freed during the walk
        if (proc.proc(slot.anim) != ANIM_ENUM_PROCEED) return false;
    }
    return true;
}
