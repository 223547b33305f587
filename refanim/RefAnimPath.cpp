// Finding a record's animatable again: its name and number paths walked down from the owner's
// root animatable through the path view. Names decide; numbers are hints.

#include "core/stringtable.h"
#include "refanim/RefAnim.h"
#include "refanim/pathview.h"

namespace {

struct Outs {
    Animatable** anim;
    Animatable** parent;
    int* index;
    int* tabIndex;

    void Set(Animatable* a, Animatable* p, int i, int t) const {
        if (anim) *anim = a;
        if (parent) *parent = p;
        if (index) *index = i;
        if (tabIndex) *tabIndex = t;
    }
};

} // namespace

BOOL RefAnim::ResolvePath(Animatable* root, const NamePath& names, const Tab<int>& hints,
                          Animatable** anim, Animatable** parent, int* index, int* tabIndex,
                          Tab<int>* numbers) {
    const Outs outs{anim, parent, index, tabIndex};
    const int levels = names.Count();
    Tab<int> resolved;
    resolved.SetCount(levels);
    for (int k = 0; k < levels; ++k)
        resolved[k] = -1;
    if (numbers) *numbers = resolved;
    if (levels == 0 || levels != hints.Count()) {
        outs.Set(nullptr, nullptr, -1, -1);
        return FALSE;
    }

    Animatable* current = root;
    Animatable* above = nullptr;
    int tab = -1;
    int found = -1;
    for (int k = 0; k < levels; ++k) {
        if (!current) {
            // An empty slot above the last level: nothing below it can be reached.
            outs.Set(nullptr, nullptr, -1, -1);
            return FALSE;
        }
        // Only the record's own numbers are hints; a level they do not reach is scanned.
        const int hint = k < PathByNumber.Count() ? PathByNumber[k] : -1;
        Animatable* x = nullptr;
        found = FindPathSubAnim(&x, current, above, hint, names[k], tab);
        above = current;
        if (found < 0) {
            if (numbers) *numbers = resolved;
            // At the last level the caller learns where the missing animatable belongs.
            outs.Set(nullptr, k == levels - 1 ? above : nullptr, -1, -1);
            return FALSE;
        }
        resolved[k] = found;
        if (x == current) {
            // A table parameter: the next level walks its items.
            tab = found - 1;
        } else {
            if (k < levels - 1) tab = -1;
            current = x;
        }
    }
    if (numbers) *numbers = resolved;
    outs.Set(current, above, found, tab);
    if (!current) return TRUE;
    return IsPathDuplicate(current, resolved) ? FALSE : TRUE;
}

BOOL RefAnim::GetAnimByPath(Animatable* root, Animatable** anim, Animatable** parent, int* index,
                            int* tabIndex, Tab<int>* numbers) {
    const BOOL result =
        ResolvePath(root, Path, PathByNumber, anim, parent, index, tabIndex, numbers);
    LastOperation = IDS_STEP_REFANIM_GETANIMBYPATH;
    return result;
}

BOOL RefAnim::IsPathDuplicate(Animatable* anim, Tab<int> numbers) {
    // Records without owner belong to no owner's list.
    if (!Owner) return FALSE;
    Tab<RefAnim*> records;
    FindRefAnimsOf(anim, records);
    for (int i = 0; i < records.Count(); ++i) {
        RefAnim* other = records[i];
        if (other == this || other->GetOwner() != Owner) continue;
        const Tab<int> theirs = other->GetPathByNumber();
        bool same = theirs.Count() == numbers.Count();
        for (int k = 0; same && k < numbers.Count(); ++k)
            same = theirs[k] == numbers[k];
        if (same) return TRUE;
    }
    return FALSE;
}
