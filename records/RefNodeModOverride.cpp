// OverrideModifiers: after a reload merged the node afresh, the record re-applies its local
// modifier changes to the file's stack. Merged modifiers are matched by name and stack position
// (the recorded one, else the nearest), so that changes survive modifiers the file inserted,
// removed or renamed; switches, renames and deletions are applied to the matched modifiers;
// locally added modifiers go back in their places relative to the merged ones; and the entries
// are rebuilt to mirror the new stack.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/modstack.h"
#include "records/RefNode.h"
#include "sdk/derivedobject.h"

int ModifierOverrideActive = 0;

namespace {

IDerivedObject* AsDerived(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_DERIVED_OBJECT ? static_cast<IDerivedObject*>(a)
                                                           : nullptr;
}

IDerivedObject* WorldStack(INode* node) {
    IDerivedObject* top = AsDerived(node->GetObjOrWSMRef());
    return top && top->IsWorldSpace() ? top : nullptr;
}

// The derived objects from the pipeline top (the world-space one first) down.
std::vector<IDerivedObject*> WholeChain(INode* node) {
    std::vector<IDerivedObject*> chain;
    for (IDerivedObject* d = AsDerived(node->GetObjOrWSMRef()); d; d = AsDerived(d->GetObjRef()))
        chain.push_back(d);
    return chain;
}

std::vector<IDerivedObject*> ObjectLevels(INode* node) {
    std::vector<IDerivedObject*> levels;
    for (IDerivedObject* d = AsDerived(node->GetObjectRef()); d; d = AsDerived(d->GetObjRef()))
        levels.push_back(d);
    return levels;
}

// The merged position for a change entry: the recorded position when it carries the name,
// else the nearest one (the lower among equally near); -1 when no free position has the name.
template <class Live, class T>
int MatchPosition(const std::vector<Live>& live, const T& e, int first) {
    int best = -1;
    for (int k = std::max(first, 0); k < static_cast<int>(live.size()); ++k) {
        const Live& l = live[static_cast<std::size_t>(k)];
        if (l.used || l.name != e.Name) continue;
        if (k == e.Index) return k;
        if (best < 0 || std::abs(k - e.Index) < std::abs(best - e.Index)) best = k;
    }
    return best;
}

template <class Live> void ClearUsed(std::vector<Live>& live) {
    for (Live& l : live)
        l.used = false;
}

void SetSwitch(Modifier* mod, bool on, BOOL (Modifier::*is)(), void (Modifier::*enable)(),
               void (Modifier::*disable)()) {
    if (((mod->*is)() != FALSE) == on) return;
    if (on)
        (mod->*enable)();
    else
        (mod->*disable)();
}

ModContext* CopyOf(ModContext* mc) {
    return mc ? new ModContext(*mc) : nullptr;
}

IDerivedObject* EnsureWorldStack(INode* node) {
    if (IDerivedObject* ws = WorldStack(node)) return ws;
    IDerivedObject* ws = CreateWSDerivedObject(node->GetObjOrWSMRef());
    node->ReplaceReference(NODE_OBJECT_REF, ws);
    return ws;
}

// A node without object-space derived object gets one between its base object and everything
// that referenced the base object.
IDerivedObject* WrapBaseObject(INode* node) {
    Object* base = node->GetObjectRef();
    IDerivedObject* d = CreateDerivedObject();
    if (base) {
        base->TransferReferences(d);
        d->ReferenceObject(base);
    }
    if (node->GetObjectRef() != d) node->SetObjectRef(d);
    return d;
}

// The global flag is down again however the override ends.
class OverrideActive {
public:
    OverrideActive() { ModifierOverrideActive = 1; }
    ~OverrideActive() { ModifierOverrideActive = 0; }
    OverrideActive(const OverrideActive&) = delete;
    OverrideActive& operator=(const OverrideActive&) = delete;
};

} // namespace

// One modifier of the stack as merged: its name and its stack position as loaded.
struct RefNode::LiveModifier {
    Modifier* mod = nullptr;
    WStr name;
    int loaded = 0;
    bool used = false;
};

void RefNode::OverrideModifiers() {
    OverrideActive active;
    ModsOverrideDone = 0;
    INode* node = GetNode();
    try {
        if (node) OverrideModifierStack(node);
    } catch (const MAXException& e) {
        ReportError(node, L"Error Overriding Modifiers in RefNode", -1, &e);
    } catch (...) {
        ReportError(node, L"Unknown Error Overriding Modifiers in RefNode", -1, nullptr);
    }
    ModsOverrideDone = 1;
}

void RefNode::OverrideModifierStack(INode* node) {
    // 2. The change lists start the pass unmatched, with positions.
    for (int i = 0; i < DeletedMods.Count(); ++i)
        if (DeletedMods[i]) DeletedMods[i]->Matched = 0;
    for (int i = 0; i < RenamedMods.Count(); ++i)
        if (ModChangedName* e = RenamedMods[i]) {
            e->Matched = 0;
            if (e->Index < 0) e->Index = ~e->Index;
        }
    for (int i = 0; i < ToggledMods.Count(); ++i)
        if (ModChangedToggles* e = ToggledMods[i]) {
            e->Matched = 0;
            if (e->Index < 0) e->Index = ~e->Index;
        }

    // 3. and 4. What a sharing node owns, and the stack as merged, from the bottom up.
    const int r = AdoptSharedStack();
    const bool whole = (OverriddenFlags & OvrOSStackWhole) != 0;
    std::vector<LiveModifier> live;
    {
        const std::vector<IDerivedObject*> chain = WholeChain(node);
        for (auto d = chain.rbegin(); d != chain.rend(); ++d)
            for (int i = (*d)->NumModifiers() - 1; i >= 0; --i) {
                LiveModifier l;
                l.mod = (*d)->GetModifier(i);
                l.name = l.mod ? GetModifierName(l.mod) : WStr();
                l.loaded = static_cast<int>(live.size());
                live.push_back(l);
            }
    }
    const int total = static_cast<int>(live.size());
    IDerivedObject* wsAtStart = WorldStack(node);
    const int wsCount = wsAtStart ? wsAtStart->NumModifiers() : 0;
    int os = total - wsCount;

    // 5. The lowest position this record may change.
    int firstOwn = 0;
    if (whole || r == 0) {
        firstOwn = os;
    } else if (r > 0) {
        const std::vector<IDerivedObject*> levels = ObjectLevels(node);
        firstOwn = os;
        for (int l = 0; l < r && l < static_cast<int>(levels.size()); ++l)
            firstOwn -= levels[static_cast<std::size_t>(l)]->NumModifiers();
    }

    // 7. Switches, renames and deletions of merged modifiers.
    if (total == 0) {
        for (int i = 0; i < RenamedMods.Count(); ++i)
            if (RenamedMods[i] && RenamedMods[i]->Index >= 0)
                RenamedMods[i]->Index = ~RenamedMods[i]->Index;
        for (int i = 0; i < ToggledMods.Count(); ++i)
            if (ToggledMods[i] && ToggledMods[i]->Index >= 0)
                ToggledMods[i]->Index = ~ToggledMods[i]->Index;
    } else {
        for (int i = 0; i < ToggledMods.Count(); ++i) {
            ModChangedToggles* e = ToggledMods[i];
            if (!e || e->Matched) continue;
            e->RecordedIndex = e->Index;
            const int k = MatchPosition(live, *e, firstOwn);
            if (k < 0) {
                e->Index = ~e->Index;
                continue;
            }
            e->Index = k;
            LiveModifier& l = live[static_cast<std::size_t>(k)];
            if (l.mod) {
                SetSwitch(l.mod, (e->Toggles & 0x1) != 0, &Modifier::IsEnabled,
                          &Modifier::EnableMod, &Modifier::DisableMod);
                SetSwitch(l.mod, (e->Toggles & 0x2) != 0, &Modifier::IsEnabledInViews,
                          &Modifier::EnableModInViews, &Modifier::DisableModInViews);
                SetSwitch(l.mod, (e->Toggles & 0x4) != 0, &Modifier::IsEnabledInRender,
                          &Modifier::EnableModInRender, &Modifier::DisableModInRender);
            }
            l.used = true;
        }
        ClearUsed(live);
        for (int i = 0; i < RenamedMods.Count(); ++i) {
            ModChangedName* e = RenamedMods[i];
            if (!e || e->Matched) continue;
            e->RecordedIndex = e->Index;
            const int k = MatchPosition(live, *e, firstOwn);
            if (k < 0) {
                e->Index = ~e->Index;
                continue;
            }
            e->Index = k;
            LiveModifier& l = live[static_cast<std::size_t>(k)];
            if (l.mod) l.mod->SetName(e->NewName);
            l.used = true;
        }
        ClearUsed(live);
        std::vector<int> doomed;
        for (int i = 0; i < DeletedMods.Count(); ++i) {
            ModDeleted* e = DeletedMods[i];
            if (!e || e->Matched) continue;
            e->RecordedIndex = e->Index;
            const int k = MatchPosition(live, *e, firstOwn);
            if (k < 0) continue;
            e->Index = k;
            live[static_cast<std::size_t>(k)].used = true;
            doomed.insert(std::upper_bound(doomed.begin(), doomed.end(), k), k);
        }
        for (auto k = doomed.rbegin(); k != doomed.rend(); ++k) {
            live.erase(live.begin() + *k);
            if (*k < os) --os;
        }
        for (int k : doomed) {
            int index = total - 1 - k;
            for (IDerivedObject* d : WholeChain(node)) {
                if (index < d->NumModifiers()) {
                    d->DeleteModifier(index);
                    break;
                }
                index -= d->NumModifiers();
            }
        }
    }

    OverrideWSModifiers(node, os, live);
    OverrideOSModifiers(node, r, whole, live);
}

void RefNode::OverrideWSModifiers(INode* node, int os, const std::vector<LiveModifier>& live) {
    auto liveAt = [&](int k) -> const LiveModifier* {
        return k >= 0 && k < static_cast<int>(live.size()) ? &live[static_cast<std::size_t>(k)]
                                                           : nullptr;
    };
    int lead = 0;
    while (lead < WSRefMods.Count() && WSRefMods[lead] && WSRefMods[lead]->State == RefModAdded)
        ++lead;
    IDerivedObject* ws = WorldStack(node);
    int pos = ws ? ws->NumModifiers() - 1 : -1;
    int k = os;

    // a. From the bottom up: merged entries take the merged modifiers in order, added ones go
    // back directly above the merged modifier below them.
    for (int idx = WSRefMods.Count() - 1; idx >= lead; --idx) {
        RefModifier* e = WSRefMods[idx];
        if (!e || !e->Mod || e->State != RefModAdded) {
            const LiveModifier* l = liveAt(k);
            if (pos < 0 || !l) {
                RemoveWSRefMod(idx);
                continue;
            }
            ReplaceWSRefMod(idx, ws->GetModifier(pos), l->loaded, RefModTracked, &l->name);
            --pos;
            ++k;
            continue;
        }
        Modifier* mod = nullptr;
        ModContext* mc = nullptr;
        GetRefModObjects(e, mod, mc);
        if (!mod) {
            RemoveWSRefMod(idx);
            continue;
        }
        const bool local = mc && mc->localData;
        ws = EnsureWorldStack(node);
        ws->AddModifier(mod, CopyOf(mc), std::max(pos + 1, 0));
        if (local) SetWSModReference(idx, mod);
    }
    // b. Merged modifiers left over get entries.
    for (; pos >= 0; --pos, ++k) {
        const LiveModifier* l = liveAt(k);
        if (!l) break;
        InsertWSRefMod(lead, ws->GetModifier(pos), l->loaded, RefModTracked, &l->name);
    }
    // c. The added modifiers above everything merged go back on top, in order.
    for (int idx = lead - 1; idx >= 0; --idx) {
        Modifier* mod = nullptr;
        ModContext* mc = nullptr;
        GetRefModObjects(WSRefMods[idx], mod, mc);
        if (!mod) {
            RemoveWSRefMod(idx);
            continue;
        }
        const bool local = mc && mc->localData;
        ws = EnsureWorldStack(node);
        ws->AddModifier(mod, CopyOf(mc), 0);
        if (local) SetWSModReference(idx, mod);
    }
    ws = WorldStack(node);
    WSModCount = ws ? ws->NumModifiers() : 0;
}

void RefNode::OverrideOSModifiers(INode* node, int r, bool whole,
                                  const std::vector<LiveModifier>& live) {
    if (whole) {
        RefModifier* kept = OSRefMods.Count() > 0 ? OSRefMods[0] : nullptr;
        if (kept && kept->Mod) {
            if (auto* obj = dynamic_cast<Object*>(kept->Mod)) node->SetObjectRef(obj);
            OSModCount = CountStackModifiers(node->GetObjectRef());
            return;
        }
        SetOverrideFlags(OvrOSStackWhole | OvrOSModsReleased, FALSE, TRUE);
    } else if (OverriddenFlags & OvrOSModsReleased) {
        return;
    } else if (r == 0) {
        OSModCount = CountStackModifiers(node->GetObjectRef());
        return;
    }

    auto liveAt = [&](int k) -> const LiveModifier* {
        return k >= 0 && k < static_cast<int>(live.size()) ? &live[static_cast<std::size_t>(k)]
                                                           : nullptr;
    };
    auto countOf = [](IDerivedObject* d) { return d->NumModifiers(); };
    int lead = 0;
    while (lead < OSRefMods.Count() && OSRefMods[lead] && OSRefMods[lead]->State == RefModAdded)
        ++lead;
    std::vector<IDerivedObject*> levels = ObjectLevels(node);
    int lvl = static_cast<int>(levels.size()) - 1;
    int pos = lvl >= 0 ? countOf(levels[static_cast<std::size_t>(lvl)]) - 1 : -1;
    // The position of the lowest modifier this record owns: the shared levels lie below it.
    int k = 0;
    if (r >= 1)
        for (int l = r; l < static_cast<int>(levels.size()); ++l)
            k += countOf(levels[static_cast<std::size_t>(l)]);
    auto level = [&](int l) { return levels[static_cast<std::size_t>(l)]; };

    // a. From the bottom up.
    for (int idx = OSRefMods.Count() - 1; idx >= lead; --idx) {
        RefModifier* e = OSRefMods[idx];
        const bool separator = e && e->State == RefModSeparator;
        if (r >= 1 && lvl >= r) {
            // A level the sharing node owns: its entries stay as they are.
            if (separator) {
                --lvl;
                pos = countOf(level(lvl)) - 1;
            }
            continue;
        }
        if (separator) {
            if (pos < 0 && lvl >= 1) {
                --lvl;
                pos = countOf(level(lvl)) - 1;
            } else {
                RemoveOSRefMod(idx);
            }
            continue;
        }
        if (!e || !e->Mod || e->State != RefModAdded) {
            while (pos < 0 && lvl >= 1) {
                --lvl;
                InsertOSSeparator(idx + 1);
                pos = countOf(level(lvl)) - 1;
            }
            const LiveModifier* l = liveAt(k);
            if (pos < 0 || !l) {
                RemoveOSRefMod(idx);
                continue;
            }
            ReplaceOSRefMod(idx, level(lvl)->GetModifier(pos), l->loaded, RefModTracked, &l->name);
            --pos;
            ++k;
            continue;
        }
        Modifier* mod = nullptr;
        ModContext* mc = nullptr;
        GetRefModObjects(e, mod, mc);
        if (!mod) {
            RemoveOSRefMod(idx);
            continue;
        }
        const bool local = mc && mc->localData;
        if (levels.empty()) {
            levels.push_back(WrapBaseObject(node));
            lvl = 0;
            pos = -1;
            level(0)->AddModifier(mod, CopyOf(mc), 0);
        } else {
            level(lvl)->AddModifier(mod, CopyOf(mc), std::max(pos + 1, 0));
        }
        if (local) SetOSModReference(idx, mod);
    }
    // b. Merged modifiers left over get entries, level by level upwards.
    while (lvl >= 0) {
        for (; pos >= 0; --pos, ++k) {
            const LiveModifier* l = liveAt(k);
            if (!l) break;
            InsertOSRefMod(lead, level(lvl)->GetModifier(pos), l->loaded, RefModTracked, &l->name);
        }
        if (lvl < 1) break;
        InsertOSSeparator(lead);
        --lvl;
        pos = countOf(level(lvl)) - 1;
    }
    // c. The added modifiers above everything merged go back on top, in order.
    for (int idx = lead - 1; idx >= 0; --idx) {
        Modifier* mod = nullptr;
        ModContext* mc = nullptr;
        GetRefModObjects(OSRefMods[idx], mod, mc);
        if (!mod) {
            RemoveOSRefMod(idx);
            continue;
        }
        const bool local = mc && mc->localData;
        if (levels.empty()) levels.push_back(WrapBaseObject(node));
        level(0)->AddModifier(mod, CopyOf(mc), 0);
        if (local) SetOSModReference(idx, mod);
    }
    OSModCount = CountStackModifiers(node->GetObjectRef());
}
