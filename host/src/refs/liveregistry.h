#pragma once
// Every live animatable in one table of slots: liveness checks that survive address reuse, the
// creation-order walk and the count. An animatable's serial carries its slot (the low bits,
// below a creation count that only grows), so a check reads the one slot its serial names and
// never the animatable, which may be gone. Freed slots are taken again last freed first: the
// animatables a load makes take the slots of those the unload before it freed, and the slots
// that one operation reads stay close together however large the scene grows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/animatable.h"

namespace host {

struct LiveRegistry {
    static constexpr int kSlotBits = 28;
    static constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kSlotBits) - 1;

    struct Slot {
        std::uint64_t serial = 0; // 0 while free
        Animatable* anim = nullptr;
    };

    // A serial for anim, whose slot then holds it.
    std::uint64_t Enter(Animatable* anim);
    void Leave(std::uint64_t serial);
    bool Holds(const Animatable* anim, std::uint64_t serial) const {
        const std::uint64_t slot = serial & kSlotMask;
        if (slot >= slots.size()) return false;
        const Slot& s = slots[static_cast<std::size_t>(slot)];
        return s.serial == serial && s.anim == anim;
    }
    std::size_t LiveCount() const { return slots.size() - freeSlots.size(); }

    std::uint64_t created = 0; // animatables made so far
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots; // last freed last
};

// Never destroyed: animatables of static storage may outlive the other statics.
LiveRegistry& Registry();

} // namespace host
