#pragma once
// Every live animatable by address and by creation number: liveness checks that survive
// address reuse, and the creation-order walk.

#include <cstdint>
#include <map>
#include <unordered_map>

class Animatable;

namespace host {

struct LiveRegistry {
    std::uint64_t nextSerial = 1;
    std::unordered_map<const Animatable*, std::uint64_t> serialOf;
    std::map<std::uint64_t, Animatable*> bySerial;
};

// Never destroyed: animatables of static storage may outlive the other statics.
LiveRegistry& Registry();

} // namespace host
