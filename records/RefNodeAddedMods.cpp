// A modifier the user added, renamed by the user: the entry has no merged name to keep, so it
// and the paths of the records below the modifier take the new name. The next load then finds
// the modifier by the name it has, not another one of the old name.

#include "core/modstack.h"
#include "records/RefNode.h"

void RefNode::FollowAddedModRename(Tab<RefModifier*>& list, int i) {
    RefModifier* r = list[i];
    if (!r || r->State != RefModAdded || !r->Mod) return;
    const SClass_ID sc = r->Mod->SuperClassID();
    if (sc != SCLASS_OSMODIFIER && sc != SCLASS_WSMODIFIER) return;
    const WStr now = GetModifierName(static_cast<Modifier*>(r->Mod));
    if (r->Name == now) return;
    const WStr previous = r->Name;
    r->Name = now;

    RenameModifierPaths(list, i, previous, now, nullptr);
}
