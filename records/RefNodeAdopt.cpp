// After an Overwrite wrote the node as it is now: its modifier stack is the file's. Modifiers the
// user added become entries of the file's modifiers, every entry takes the name, position and
// switches its modifier has now, and the renames, deletions and switches recorded against the
// old file are dropped, so that the next reload puts nothing in twice.

#include <unordered_map>

#include "core/modstack.h"
#include "records/RefNode.h"
#include "sdk/derivedobject.h"

namespace {

BYTE TogglesOf(Modifier* mod) {
    return static_cast<BYTE>((mod->IsEnabled() ? 0x1 : 0) | (mod->IsEnabledInViews() ? 0x2 : 0) |
                             (mod->IsEnabledInRender() ? 0x4 : 0));
}

template <class T> void FreeAll(Tab<T*>& list) {
    for (int i = 0; i < list.Count(); ++i)
        delete list[i];
    list.ZeroCount();
}

} // namespace

void RefNode::AdoptWrittenState() {
    RefBase::AdoptWrittenState();
    INode* node = GetNode();
    if (!node) return;
    // Positions as a load numbers them: from the bottom of the object-space stack up through
    // the world-space stack.
    std::vector<IDerivedObject*> chain;
    for (IDerivedObject* d = AsDerivedObject(node->GetObjOrWSMRef()); d;
         d = AsDerivedObject(d->GetObjRef()))
        chain.push_back(d);
    std::unordered_map<Modifier*, int> position;
    for (auto d = chain.rbegin(); d != chain.rend(); ++d)
        for (int i = (*d)->NumModifiers() - 1; i >= 0; --i)
            if (Modifier* mod = (*d)->GetModifier(i))
                position.emplace(mod, static_cast<int>(position.size()));

    auto adopt = [&](Tab<RefModifier*>& list, bool worldSpace) {
        for (int i = 0; i < list.Count(); ++i) {
            RefModifier* e = list[i];
            if (!e || !e->Mod || (e->State != RefModTracked && e->State != RefModAdded)) continue;
            Modifier* mod = nullptr;
            ModContext* context = nullptr;
            GetRefModObjects(e, mod, context);
            const auto at = mod ? position.find(mod) : position.end();
            if (at == position.end()) continue;
            if (e->State == RefModAdded) {
                // The file's own now: the entry holds the modifier as for any merged one.
                e->State = RefModTracked;
                if (e->Mod != mod) {
                    if (worldSpace)
                        SetWSModReference(i, mod);
                    else
                        SetOSModReference(i, mod);
                }
            }
            e->Name = GetModifierName(mod);
            e->Index = at->second;
            e->Toggles = TogglesOf(mod);
        }
    };
    adopt(WSRefMods, true);
    if (!(OverriddenFlags & (OvrOSStackWhole | OvrOSModsReleased))) adopt(OSRefMods, false);
    FreeAll(DeletedMods);
    FreeAll(RenamedMods);
    FreeAll(ToggledMods);
}
