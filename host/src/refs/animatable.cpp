#include "sdk/animatable.h"

#include <algorithm>
#include <vector>

#include "src/refs/liveregistry.h"

namespace host {

void LiveSerials::Grow() {
    std::vector<const Animatable*> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, nullptr);
    size_ = 0;
    for (const Animatable* anim : old)
        if (anim) Insert(anim);
}

void LiveSerials::Insert(const Animatable* anim) {
    // At most half full, so that runs stay short.
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = Home(anim);
    while (slots_[at] && slots_[at] != anim)
        at = (at + 1) & mask;
    if (!slots_[at]) ++size_;
    slots_[at] = anim;
}

void LiveSerials::Erase(const Animatable* anim) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = Home(anim);
    while (slots_[hole] != anim) {
        if (!slots_[hole]) return;
        hole = (hole + 1) & mask;
    }
    // Moves back every later entry of the run that may sit at the hole.
    for (std::size_t at = (hole + 1) & mask; slots_[at]; at = (at + 1) & mask) {
        const std::size_t home = Home(slots_[at]);
        const bool reachesHole =
            hole <= at ? (home <= hole || home > at) : (home <= hole && home > at);
        if (reachesHole) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole] = nullptr;
    --size_;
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
    return anim && TheRegistry().serialOf.Find(anim) != 0;
}

bool IsLive(const Animatable* anim, std::uint64_t serial) {
    return anim && serial != 0 && TheRegistry().serialOf.Find(anim) == serial;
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

Animatable::Animatable() {
    auto& registry = host::Registry();
    serial_ = registry.nextSerial++;
    registry.serialOf.Insert(this);
    // Serials only grow: the new entry goes last.
    registry.bySerial.emplace_back(serial_, this);
}

Animatable::~Animatable() {
    // Take the properties out first: a property's destructor may look at the list.
    std::vector<AnimProperty*> props(aprops.Addr(0), aprops.Addr(0) + aprops.Count());
    aprops.ZeroCount();
    for (AnimProperty* prop : props)
        if (prop && !prop->DontDelete()) delete prop;
    DeleteCustAttribContainer();
    auto& registry = host::Registry();
    registry.serialOf.Erase(this);
    auto& order = registry.bySerial;
    auto at = std::lower_bound(order.begin(), order.end(), serial_,
                               [](const auto& entry, std::uint64_t s) { return entry.first < s; });
    if (at != order.end() && at->first == serial_ && at->second) {
        at->second = nullptr;
        // Compacted once most of the list is freed entries: a walk finds its place by serial,
        // so compacting under a walk is safe.
        if (++registry.freedInOrder > 4096 && registry.freedInOrder * 2 > order.size()) {
            std::erase_if(order, [](const auto& entry) { return entry.second == nullptr; });
            registry.freedInOrder = 0;
        }
    }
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
        auto& order = registry.bySerial;
        auto it =
            std::lower_bound(order.begin(), order.end(), next,
                             [](const auto& entry, std::uint64_t s) { return entry.first < s; });
        while (it != order.end() && !it->second)
            ++it;
        if (it == order.end() || it->first >= last) return true;
        next = it->first + 1;
        if (proc.proc(it->second) != ANIM_ENUM_PROCEED) return false;
    }
}
