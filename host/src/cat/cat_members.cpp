// The rig's own list of its nodes' controllers: for each CATParent node (by its serial), the
// controllers that took it as their rig's parent, in the order they joined.

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "src/cat/cat_common.h"

namespace host::cat {
namespace {

struct Member {
    ReferenceTarget* control;
    std::uint64_t serial;
};

struct Members {
    std::unordered_map<std::uint64_t, std::vector<Member>> byRig;
    std::unordered_map<const ReferenceTarget*, std::uint64_t> rigOf;
};

// Lives as long as the process: members leave it from their destructors.
Members& TheMembers() {
    static auto* members = new Members;
    return *members;
}

} // namespace

void JoinRig(ReferenceTarget* member, INode* catParent) {
    LeaveRig(member);
    if (!member || !catParent) return;
    Members& m = TheMembers();
    const std::uint64_t rig = catParent->HostSerial();
    m.byRig[rig].push_back({member, member->HostSerial()});
    m.rigOf[member] = rig;
}

void LeaveRig(ReferenceTarget* member) {
    Members& m = TheMembers();
    const auto found = m.rigOf.find(member);
    if (found == m.rigOf.end()) return;
    const auto rig = m.byRig.find(found->second);
    if (rig != m.byRig.end()) {
        std::erase_if(rig->second, [&](const Member& x) { return x.control == member; });
        if (rig->second.empty()) m.byRig.erase(rig);
    }
    m.rigOf.erase(found);
}

std::vector<ReferenceTarget*> RigMembers(INode* catParent) {
    std::vector<ReferenceTarget*> out;
    if (!catParent) return out;
    Members& m = TheMembers();
    const auto rig = m.byRig.find(catParent->HostSerial());
    if (rig == m.byRig.end()) return out;
    out.reserve(rig->second.size());
    for (const Member& x : rig->second)
        if (IsLive(x.control, x.serial)) out.push_back(x.control);
    return out;
}

} // namespace host::cat
