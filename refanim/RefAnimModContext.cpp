// Records of modifiers: the context of the tracked modifier in its derived object, holders made
// for it, and putting it back into a reloaded stack.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/EmptyBaseObject.h"
#include "core/modstack.h"
#include "records/RefBase.h"
#include "refanim/RefAnim.h"
#include "sdk/derivedobject.h"

namespace {

// A new derived object over a new empty base object, holding mod with a copy of mc on top.
IDerivedObject* HolderFor(Modifier* mod, ModContext* mc) {
    Object* base = new EmptyBaseObject();
    IDerivedObject* holder = mod->SuperClassID() == SCLASS_WSMODIFIER ? CreateWSDerivedObject(base)
                                                                      : CreateDerivedObject(base);
    holder->AddModifier(mod, mc ? new ModContext(*mc) : nullptr, 0);
    return holder;
}

// A record that tracks a part (a direct sub-anim) of a reloaded modifier which the kept
// modifier replaces, with the part's number.
struct Follower {
    RefAnim* record = nullptr;
    std::uint64_t serial = 0;
    int sub = 0;
};

// The owner's records, other than self, that track a part of reloaded which kept has too, of the
// same class; transfers leave such records in place.
std::vector<Follower> FollowersOf(RefBase* owner, RefAnim* self, Animatable* reloaded,
                                  Animatable* kept) {
    std::vector<Follower> out;
    if (!owner || !reloaded || !kept) return out;
    const int subs = std::min(reloaded->NumSubs(), kept->NumSubs());
    const Tab<RefAnim*> records = owner->GetRefAnims();
    for (int j = 0; j < subs; ++j) {
        Animatable* part = reloaded->SubAnim(j);
        Animatable* own = kept->SubAnim(j);
        if (!part || !own || part == own || part->ClassID() != own->ClassID()) continue;
        for (int i = 0; i < records.Count(); ++i)
            if (RefAnim* r = records[i]; r && r != self && r->GetAnim() == part)
                out.push_back({r, r->HostSerial(), j});
    }
    return out;
}

} // namespace

ModContext* RefAnim::GetModContext(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers);
    IDerivedObject* dobj = AsDerivedObject(parent);
    if (!Anim || found != Anim || !dobj) return nullptr;
    int inside = index - 1;
    LocateModifier(&dobj, &inside);
    return dobj ? dobj->GetModContext(inside) : nullptr;
}

IDerivedObject* RefAnim::CreateDerivedObjectWithMod(Animatable* root, ModContext** mc) {
    Modifier* mod = AsModifier(Anim);
    ModContext* context = mod ? GetModContext(root) : nullptr;
    if (mc) *mc = context;
    if (!context || !context->localData) return nullptr;
    return HolderFor(mod, context);
}

IDerivedObject* RefAnim::CreateDerivedObjectFor(Animatable* root) {
    Modifier* mod = AsModifier(Anim);
    ModContext* context = mod ? GetModContext(root) : nullptr;
    return context ? HolderFor(mod, context) : nullptr;
}

void RefAnim::ApplyModContext(Animatable* root, IDerivedObject* dobj, ModContext* mc) {
    if (!Anim) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers);
    if (!found || found->ClassID() != Anim->ClassID()) return;
    if (found == Anim) {
        PathByNumber = numbers;
        return;
    }
    IDerivedObject* reloaded = AsDerivedObject(parent);
    if (!reloaded) {
        // Not in a stack: the base record's own override, never a subclass's.
        BaseOverride(root);
        return;
    }
    Modifier* mod = AsModifier(Anim);
    if (!TestOverriddenFlag(REFANIM_MODIFIED) || !mod) return;
    ModContext* context = mc;
    if (dobj)
        context = dobj->NumModifiers() > 0 && dobj->GetModifier(0) == Anim ? dobj->GetModContext(0)
                                                                           : nullptr;
    int inside = index - 1;
    LocateModifier(&reloaded, &inside);
    if (!reloaded) return;
    // The context may belong to a stack that the transfer changes: the stack gets a copy.
    ModContext* copy = context ? new ModContext(*context) : nullptr;
    const std::vector<Follower> followers = FollowersOf(Owner, this, found, Anim);
    TransferSubAnimRefs(found, Anim);
    reloaded->AddModifier(mod, copy, inside);
    reloaded->DeleteModifier(inside + 1);
    PathByNumber = numbers;
    // The records below that took the reloaded modifier's parts before it was put aside follow
    // the kept modifier's: a parameter block record left on the put-aside block would miss the
    // user's next change of the kept one and bring its earlier value back at the next reload.
    for (const Follower& f : followers)
        if (host::IsLive(f.record, f.serial) && Anim && f.sub < Anim->NumSubs())
            if (Animatable* kept = Anim->SubAnim(f.sub)) f.record->SetAnim(kept);
}
