#include "src/refs/scriptholds.h"

#include <unordered_map>

namespace host {

namespace {
// Never destroyed: script values of static storage may outlive the other statics.
std::unordered_map<std::uint64_t, int>& Holds() {
    static auto* holds = new std::unordered_map<std::uint64_t, int>;
    return *holds;
}
} // namespace

void AddScriptHold(std::uint64_t serial) {
    ++Holds()[serial];
}

void RemoveScriptHold(std::uint64_t serial) {
    auto& holds = Holds();
    const auto it = holds.find(serial);
    if (it != holds.end() && --it->second <= 0) holds.erase(it);
}

bool HasScriptHold(std::uint64_t serial) {
    return Holds().contains(serial);
}

} // namespace host
