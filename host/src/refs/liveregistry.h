#pragma once
// Every live animatable by address and by creation number: liveness checks that survive
// address reuse, and the creation-order walk. One entry per animatable in each of two flat
// tables, so that making and freeing an animatable allocates nothing of its own.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/animatable.h"

namespace host {

// The serial of each live animatable by its address: a set of the live addresses (open
// addressing with linear probing, deletion by moving later entries of a run back, no
// tombstones); the serial is read from the animatable, which is live while its address is here.
class LiveSerials {
public:
    // 0 when the address holds no live animatable.
    std::uint64_t Find(const Animatable* anim) const {
        if (slots_.empty() || !anim) return 0;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Home(anim);; at = (at + 1) & mask) {
            const Animatable* slot = slots_[at];
            if (slot == anim) return anim->HostSerial();
            if (!slot) return 0;
        }
    }
    // anim is being made: its serial is set.
    void Insert(const Animatable* anim);
    void Erase(const Animatable* anim);
    std::size_t size() const { return size_; }

private:
    std::size_t Home(const Animatable* anim) const {
        // Addresses are aligned; a multiplicative mix spreads their upper bits.
        auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(anim));
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & (slots_.size() - 1);
    }
    void Grow();
    std::vector<const Animatable*> slots_;
    std::size_t size_ = 0;
};

struct LiveRegistry {
    std::uint64_t nextSerial = 1;
    LiveSerials serialOf;
    // Creation order: (serial, animatable) with serials ascending; a freed animatable's entry
    // is null until enough are freed to compact the list.
    std::vector<std::pair<std::uint64_t, Animatable*>> bySerial;
    std::size_t freedInOrder = 0;
};

// Never destroyed: animatables of static storage may outlive the other statics.
LiveRegistry& Registry();

} // namespace host
