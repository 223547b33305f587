// A modifier the user added, renamed by the user: the entry has no merged name to keep, so it
// and the paths of the records below the modifier take the new name. The next load then finds
// the modifier by the name it has, not another one of the old name.

#include "core/modstack.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"

void RefNode::FollowAddedModRename(Tab<RefModifier*>& list, int i) {
    RefModifier* r = list[i];
    if (!r || r->State != RefModAdded || !r->Mod) return;
    const SClass_ID sc = r->Mod->SuperClassID();
    if (sc != SCLASS_OSMODIFIER && sc != SCLASS_WSMODIFIER) return;
    const WStr now = GetModifierName(static_cast<Modifier*>(r->Mod));
    if (r->Name == now) return;
    const WStr previous = r->Name;
    r->Name = now;

    // The modifier's number: the modifiers above it counted down from the top.
    auto counts = [](const RefModifier* e) { return e && e->Mod && e->State != RefModSeparator; };
    const bool worldSpace = &list == &WSRefMods;
    int above = 0;
    for (int k = 0; k < WSRefMods.Count() && (!worldSpace || k < i); ++k)
        if (counts(WSRefMods[k])) ++above;
    if (!worldSpace)
        for (int k = 0; k < i; ++k)
            if (counts(OSRefMods[k])) ++above;
    const int number = OSModCount + WSModCount - above;

    const Tab<RefAnim*> all = GetRefAnims();
    for (int k = 0; k < all.Count(); ++k) {
        RefAnim* a = all[k];
        if (!a) continue;
        const Tab<int> numbers = a->GetPathByNumber();
        NamePath names = a->GetPath();
        if (numbers.Count() < 2 || names.Count() < 2 || numbers[0] != 2 || numbers[1] != number ||
            names[1] != previous)
            continue;
        names[1] = now;
        a->SetPath(names);
    }
}
