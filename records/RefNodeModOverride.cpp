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
#include "records/MergedModifierNames.h"
#include "records/RefNode.h"
#include "records/unplacedchanges.h"
#include "sdk/derivedobject.h"

int ModifierOverrideActive = 0;

namespace {

IDerivedObject* WorldStack(INode* node) {
    IDerivedObject* top = AsDerivedObject(node->GetObjOrWSMRef());
    return top && top->IsWorldSpace() ? top : nullptr;
}

// The derived objects from the pipeline top (the world-space one first) down.
std::vector<IDerivedObject*> WholeChain(INode* node) {
    std::vector<IDerivedObject*> chain;
    for (IDerivedObject* d = AsDerivedObject(node->GetObjOrWSMRef()); d;
         d = AsDerivedObject(d->GetObjRef()))
        chain.push_back(d);
    return chain;
}

std::vector<IDerivedObject*> ObjectLevels(INode* node) {
    std::vector<IDerivedObject*> levels;
    for (IDerivedObject* d = AsDerivedObject(node->GetObjectRef()); d;
         d = AsDerivedObject(d->GetObjRef()))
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

// Pairs the merged entries with the live modifiers, both listed from the bottom up, keeping
// their order: first the most pairs of equal names (an entry without a name pairs by name with
// nothing; among equal choices the lower modifier), then, between two such pairs, what is left
// on both sides by position from the bottom. Answers the live position for each entry, -1 for
// an entry whose modifier the file no longer has.
std::vector<int> PairInOrder(const std::vector<const WStr*>& entries,
                             const std::vector<const WStr*>& live) {
    const std::size_t n = entries.size();
    const std::size_t m = live.size();
    auto same = [&](std::size_t i, std::size_t j) { return entries[i] && *entries[i] == *live[j]; };
    // most[i][j]: the most name pairs among entries from i and modifiers from j.
    std::vector<std::vector<int>> most(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            most[i][j] =
                same(i, j) ? most[i + 1][j + 1] + 1 : std::max(most[i + 1][j], most[i][j + 1]);
    std::vector<int> paired(n, -1);
    std::size_t gapEntry = 0;
    std::size_t gapLive = 0;
    auto pairGap = [&](std::size_t entryEnd, std::size_t liveEnd) {
        for (; gapEntry < entryEnd && gapLive < liveEnd; ++gapEntry, ++gapLive)
            paired[gapEntry] = static_cast<int>(gapLive);
    };
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (same(i, j)) {
            pairGap(i, j);
            paired[i] = static_cast<int>(j);
            gapEntry = ++i;
            gapLive = ++j;
        } else if (most[i + 1][j] >= most[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    pairGap(n, m);
    return paired;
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
        if (node) {
            ReportUnplacedModifierChanges(*this, node);
            OverrideModifierStack(node);
        }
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
                // The name the file gave it, though a record sharing it renamed it already.
                l.name = l.mod ? MergedModifierNames::Of(l.mod) : WStr();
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

std::vector<int> RefNode::PairMergedEntries(const Tab<RefModifier*>& list, int lead, int r,
                                            int lowestLevel, const std::vector<LiveModifier>& live,
                                            int first, int end) {
    // The merged entries this record owns, from the bottom up: the entries of the levels a
    // sharing node owns (r at least 1) are passed over, as the walk passes them.
    std::vector<int> owned;
    for (int idx = list.Count() - 1, lvl = lowestLevel; idx >= lead; --idx) {
        const RefModifier* e = list[idx];
        const bool separator = e && e->State == RefModSeparator;
        if (r >= 1 && lvl >= r) {
            if (separator) --lvl;
            continue;
        }
        if (!separator && (!e || !e->Mod || e->State != RefModAdded)) owned.push_back(idx);
    }
    std::vector<const WStr*> names;
    for (int idx : owned)
        names.push_back(list[idx] ? &list[idx]->Name : nullptr);
    std::vector<const WStr*> liveNames;
    for (int k = std::max(first, 0); k < end && k < static_cast<int>(live.size()); ++k)
        liveNames.push_back(&live[static_cast<std::size_t>(k)].name);
    const std::vector<int> pairs = PairInOrder(names, liveNames);
    std::vector<int> paired(static_cast<std::size_t>(list.Count()), -1);
    for (std::size_t i = 0; i < owned.size(); ++i)
        if (pairs[i] >= 0)
            paired[static_cast<std::size_t>(owned[i])] = std::max(first, 0) + pairs[i];
    return paired;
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
    const std::vector<int> paired =
        PairMergedEntries(WSRefMods, lead, -1, -1, live, k, static_cast<int>(live.size()));

    // a. From the bottom up: merged entries take the merged modifiers they pair with (a
    // modifier new in the file gets an entry of its own below), added ones go back directly
    // above the merged modifier below them.
    for (int idx = WSRefMods.Count() - 1; idx >= lead; --idx) {
        RefModifier* e = WSRefMods[idx];
        if (!e || !e->Mod || e->State != RefModAdded) {
            const int target = paired[static_cast<std::size_t>(idx)];
            if (target < 0) {
                RemoveWSRefMod(idx);
                continue;
            }
            for (; pos >= 0 && k < target; --pos, ++k) {
                const LiveModifier* l = liveAt(k);
                if (!l) break;
                InsertWSRefMod(idx + 1, ws->GetModifier(pos), l->loaded, RefModTracked, &l->name);
            }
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
    int osLive = 0;
    for (IDerivedObject* d : levels)
        osLive += countOf(d);
    const std::vector<int> paired = PairMergedEntries(OSRefMods, lead, r, lvl, live, k, osLive);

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
            // The merged modifier the entry pairs with; those below it that no entry stands for
            // (new in the file) get entries of their own below this one.
            const int target = paired[static_cast<std::size_t>(idx)];
            if (target < 0) {
                RemoveOSRefMod(idx);
                continue;
            }
            auto nextLevelIfDone = [&] {
                while (pos < 0 && lvl >= 1) {
                    --lvl;
                    InsertOSSeparator(idx + 1);
                    pos = countOf(level(lvl)) - 1;
                }
            };
            for (nextLevelIfDone(); pos >= 0 && k < target; nextLevelIfDone()) {
                const LiveModifier* l = liveAt(k);
                if (!l) break;
                InsertOSRefMod(idx + 1, level(lvl)->GetModifier(pos), l->loaded, RefModTracked,
                               &l->name);
                --pos;
                ++k;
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
