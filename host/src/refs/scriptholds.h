#pragma once
// Script values that hold reference targets. A MAXScript value keeps the scene object it
// stands for alive: a modifier taken off its last node or a map taken out of its last slot is
// not auto-deleted while a script still holds it, so the script can put it back. An explicit
// delete still deletes it (the value then reports a deleted object).

#include <cstdint>

namespace host {

// Counted by the target's creation number, so a freed address reused later is not held.
void AddScriptHold(std::uint64_t serial);
void RemoveScriptHold(std::uint64_t serial);
bool HasScriptHold(std::uint64_t serial);

} // namespace host
