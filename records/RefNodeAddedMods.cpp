// A modifier the user added, renamed by the user: the entry has no merged name to keep, so it
// and the paths of the records below the modifier take the new name. The next load then finds
// the modifier by the name it has, not another one of the old name.

#include "core/modstack.h"
#include "records/RefNode.h"

void RefNode::FollowAddedModRename(Tab<RefModifier*>& list, int i) {
    RefModifier* r = list[i];
    Modifier* mod = r && r->State == RefModAdded ? AsModifier(r->Mod) : nullptr;
    if (!mod) return;
    const WStr now = GetModifierName(mod);
    if (r->Name == now) return;
    const WStr previous = r->Name;
    r->Name = now;

    RenameModifierPaths(list, i, previous, now, nullptr);
}
