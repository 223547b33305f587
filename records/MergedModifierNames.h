#pragma once
// The names that the modifiers of a load's merged nodes had when the merge brought them, noted
// before any record re-applies its changes. A modifier instanced on several referenced nodes is
// renamed by the first of their records that re-applies a rename; the others still match their
// own changes against the name the file gave it. A note is current from its making to its end;
// a load inside another one makes its own, and the outer one is current again after it.

#include <cstdint>
#include <unordered_map>

#include "sdk/inode.h"
#include "sdk/modifier.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class MergedModifierNames {
public:
    // Notes the name of every modifier of the nodes' stacks (world space and object space).
    explicit MergedModifierNames(const Tab<INode*>& nodes);
    ~MergedModifierNames();
    MergedModifierNames(const MergedModifierNames&) = delete;
    MergedModifierNames& operator=(const MergedModifierNames&) = delete;

    // The name the current note holds for mod; its name as it is now when none does.
    static WStr Of(Modifier* mod);

private:
    // By the host's serial of the modifier, which no later animatable takes over.
    std::unordered_map<std::uint64_t, WStr> names_;
    MergedModifierNames* outer_;
};
