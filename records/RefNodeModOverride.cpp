// OverrideModifiers: after a reload merged the node afresh, the record re-applies its local
// modifier changes to the file's stack. The file's stack as last loaded is paired with the one
// merged now as a sequence (names in order, modifiers of one name told apart by their values as
// last loaded); a change goes to the modifier its own was paired with, else it is matched by
// name and stack position (the recorded one, else the nearest), so that changes survive
// modifiers the file inserted, removed or renamed; switches, renames and deletions are applied to
// the matched modifiers; locally added modifiers go back in their places relative to the merged
// ones; and the entries are rebuilt to mirror the new stack. A modifier the file renamed while
// another kept its name is found by its place between the pairs, and the user's changes to it
// are given up (not left waiting for the name, which the other holds), with a listener line. One
// renamed while it alone had its name keeps the changes waiting for that name at its place (the
// file stack remembers the name it had): given the name back, it takes them; a modifier the file
// gives the name elsewhere is a new one, and the waiting changes are given up, with a line.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/modstack.h"
#include "core/stringtable.h"
#include "core/valuesdigest.h"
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

// The merged position for a change entry: the position the pairing of the file's stacks gives
// the modifier the entry was made on (placed: the entry was placed at the last load, so its
// position is one of that load's); -1 when the pairing knows that modifier and the file no
// longer has it. Otherwise the recorded position when it carries the name, else the nearest
// one (the lower among equally near); -1 when no free position has the name. An entry not
// placed at the last load takes no modifier that load had (carried): the entry's own was not
// among them, and another of its name is not its; nor one of a name the stack holds more than
// once.
template <class Live, class T>
int MatchPosition(const std::vector<Live>& live, const T& e, int first, bool placed,
                  const std::vector<SequenceItem>& lastLoaded, const std::vector<int>& moved,
                  const std::vector<bool>& carried) {
    if (placed && e.Index >= 0 && e.Index < static_cast<int>(moved.size()) &&
        lastLoaded[static_cast<std::size_t>(e.Index)].name == e.Name) {
        const int k = moved[static_cast<std::size_t>(e.Index)];
        if (k < 0) return -1;
        if (k >= std::max(first, 0) && !live[static_cast<std::size_t>(k)].used) return k;
    }
    // An entry not placed at the last load lost its modifier then: of several of its name now,
    // nothing tells one of them as that modifier come back.
    if (!placed && std::count_if(live.begin() + std::max(first, 0), live.end(),
                                 [&](const Live& l) { return l.name == e.Name; }) > 1)
        return -1;
    int best = -1;
    for (int k = std::max(first, 0); k < static_cast<int>(live.size()); ++k) {
        const Live& l = live[static_cast<std::size_t>(k)];
        if (l.used || l.name != e.Name) continue;
        if (!placed && k < static_cast<int>(carried.size()) && carried[static_cast<std::size_t>(k)])
            continue;
        if (k == e.Index) return k;
        if (best < 0 || std::abs(k - e.Index) < std::abs(best - e.Index)) best = k;
    }
    return best;
}

// Pairs the merged entries with the live modifiers, both listed from the bottom up, keeping
// their order: first the most pairs of equal names, told apart by their values (an entry
// without a name pairs by name with nothing; among equal choices the lower modifier), then,
// between two such pairs, what is left on both sides by position from the bottom. Answers the
// live position for each entry, -1 for an entry whose modifier the file no longer has.
std::vector<int> PairWithGaps(const std::vector<const SequenceItem*>& entries,
                              const std::vector<SequenceItem>& live) {
    const std::size_t n = entries.size();
    const std::size_t m = live.size();
    std::vector<std::size_t> named;
    std::vector<SequenceItem> namedItems;
    for (std::size_t i = 0; i < n; ++i)
        if (entries[i]) {
            named.push_back(i);
            namedItems.push_back(*entries[i]);
        }
    const std::vector<int> byName = PairInOrder(namedItems, live);
    std::vector<int> paired(n, -1);
    std::size_t gapEntry = 0;
    std::size_t gapLive = 0;
    auto pairGap = [&](std::size_t entryEnd, std::size_t liveEnd) {
        for (; gapEntry < entryEnd && gapLive < liveEnd; ++gapEntry, ++gapLive)
            paired[gapEntry] = static_cast<int>(gapLive);
    };
    for (std::size_t x = 0; x < named.size(); ++x) {
        if (byName[x] < 0) continue;
        const std::size_t i = named[x];
        const auto j = static_cast<std::size_t>(byName[x]);
        pairGap(i, j);
        paired[i] = static_cast<int>(j);
        gapEntry = i + 1;
        gapLive = j + 1;
    }
    pairGap(n, m);
    return paired;
}

// Per modifier of the stack as last loaded (paired: its position in the stack merged now, or
// -1): its position now when the file renamed it, found by its place between the pairs; else -1.
std::vector<int> RenamedInFile(const std::vector<SequenceItem>& lastLoaded,
                               const std::vector<SequenceItem>& merged, std::vector<int> paired) {
    std::vector<WStr> before;
    std::vector<WStr> now;
    for (const SequenceItem& item : lastLoaded)
        before.push_back(item.name);
    for (const SequenceItem& item : merged)
        now.push_back(item.name);
    PairRenamed(before, now, paired);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (paired[i] >= 0 && now[static_cast<std::size_t>(paired[i])] == before[i]) paired[i] = -1;
    return paired;
}

// Of those: whether it shared its name with another modifier of the stack as last loaded.
std::vector<bool> RenamedAmongAlike(const std::vector<SequenceItem>& lastLoaded,
                                    const std::vector<int>& renamedTo) {
    std::vector<bool> renamed(renamedTo.size(), false);
    for (std::size_t i = 0; i < renamedTo.size(); ++i)
        renamed[i] = renamedTo[i] >= 0 && std::count_if(lastLoaded.begin(), lastLoaded.end(),
                                                        [&](const SequenceItem& s) {
                                                            return s.name == lastLoaded[i].name;
                                                        }) > 1;
    return renamed;
}

// Where the leading added entries of list (lead of them) go back: on top of everything merged
// (lead), or, when the user deleted a modifier of the file above the merged one below them (its
// live position under underDeleted, the live positions below the highest one the deletions took
// out), directly above that merged one like any other added entry (0), for they stood under the
// deleted one and the file's new modifiers above it go above them too.
int LeadAboveAll(const Tab<RefModifier*>& list, int lead, const std::vector<int>& paired,
                 int underDeleted) {
    for (int idx = lead; idx < list.Count(); ++idx)
        if (const int target = paired[static_cast<std::size_t>(idx)]; target >= 0)
            return target < underDeleted ? 0 : lead;
    return lead;
}

// Takes the entries at the positions doomed (ascending) out of list and frees them.
template <class T> void DropEntries(Tab<T*>& list, const std::vector<int>& doomed) {
    for (auto i = doomed.rbegin(); i != doomed.rend(); ++i) {
        delete list[*i];
        list.Delete(*i, 1);
    }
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

// One modifier of the stack as merged: its name, the digest of its values and its stack
// position as loaded.
struct RefNode::LiveModifier {
    Modifier* mod = nullptr;
    WStr name;
    std::uint64_t values = 0;
    int loaded = 0;
    bool used = false;
};

// Where the override put the modifiers: each entry's path number before it (its place from the
// bottom of the whole stack, plus one) with the modifier that took the entry's place.
struct RefNode::StackMoves {
    // The file's stack as last loaded, when known.
    const std::vector<SequenceItem>* lastLoaded = nullptr;
    // Per modifier of it: the file took it out (told apart from the others of its name, it
    // pairs with nothing now and was not renamed).
    std::vector<bool> takenOut;
    bool track = false;
    std::vector<int> wsBefore; // per entry of WSRefMods; 0 for a separator or an empty entry
    std::vector<int> osBefore; // per entry of OSRefMods
    std::vector<std::pair<int, Animatable*>> moved;
    // The numbers of the entries whose modifier nothing told apart from another of its name.
    std::vector<int> unsure;
    // The numbers of the entries whose modifier the file renamed while another kept its name.
    std::vector<int> renamed;
    void Note(const std::vector<int>& before, int idx, Animatable* mod) {
        if (!track || idx < 0 || idx >= static_cast<int>(before.size())) return;
        const int number = before[static_cast<std::size_t>(idx)];
        if (number > 0 && mod) moved.emplace_back(number, mod);
    }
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
    // 2. The change lists start the pass unmatched, with positions; an entry placed at the last
    // load has a position of that load's stack.
    std::vector<bool> deletedPlaced;
    for (int i = 0; i < DeletedMods.Count(); ++i) {
        deletedPlaced.push_back(DeletedMods[i] && DeletedMods[i]->Index >= 0);
        if (ModDeleted* e = DeletedMods[i]) {
            e->Matched = 0;
            if (e->Index < 0) e->Index = ~e->Index;
        }
    }
    std::vector<bool> renamedPlaced;
    for (int i = 0; i < RenamedMods.Count(); ++i) {
        renamedPlaced.push_back(RenamedMods[i] && RenamedMods[i]->Index >= 0);
        if (ModChangedName* e = RenamedMods[i]) {
            e->Matched = 0;
            if (e->Index < 0) e->Index = ~e->Index;
        }
    }
    std::vector<bool> toggledPlaced;
    for (int i = 0; i < ToggledMods.Count(); ++i) {
        toggledPlaced.push_back(ToggledMods[i] && ToggledMods[i]->Index >= 0);
        if (ModChangedToggles* e = ToggledMods[i]) {
            e->Matched = 0;
            if (e->Index < 0) e->Index = ~e->Index;
        }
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
                l.values = ValuesDigest(l.mod);
                l.loaded = static_cast<int>(live.size());
                live.push_back(l);
            }
    }
    const int total = static_cast<int>(live.size());
    // The file's stack as last loaded paired with the one merged now; it becomes the one last
    // loaded.
    std::vector<SequenceItem> merged;
    for (const LiveModifier& l : live)
        merged.push_back({l.name, l.values});
    const std::vector<SequenceItem> lastLoaded = std::move(FileStack);
    std::vector<bool> sure;
    std::vector<int> moved =
        lastLoaded.empty() ? std::vector<int>() : PairInOrder(lastLoaded, merged, &sure);
    // A modifier that nothing told apart from another of its name keeps none of the user's
    // changes: they are given up, and the user is told.
    std::vector<WStr> givenUp;
    auto unsure = [&](int index, const WStr& name) {
        return index >= 0 && index < static_cast<int>(sure.size()) &&
               !sure[static_cast<std::size_t>(index)] &&
               lastLoaded[static_cast<std::size_t>(index)].name == name;
    };
    const std::vector<int> pairedAt = moved;
    const std::vector<int> renamedTo =
        RenamedInFile(lastLoaded, merged, lastLoaded.empty() ? std::vector<int>() : moved);
    const std::vector<bool> renamedAlike = RenamedAmongAlike(lastLoaded, renamedTo);
    // An entry made on such a modifier: its changes are given up. The names of given-up
    // changes whose modifier the file renamed or took away: the user is told.
    std::vector<WStr> goneFromFile;
    auto renamed = [&](bool placed, int index, const WStr& name) {
        return placed && index >= 0 && index < static_cast<int>(renamedAlike.size()) &&
               renamedAlike[static_cast<std::size_t>(index)] &&
               lastLoaded[static_cast<std::size_t>(index)].name == name;
    };
    // The merged modifiers the last load had too (paired, told apart or not).
    std::vector<bool> carried(merged.size(), false);
    for (int k : moved)
        if (k >= 0) carried[static_cast<std::size_t>(k)] = true;
    for (std::size_t i = 0; i < sure.size(); ++i)
        if (!sure[i]) moved[i] = -1;
    // A change entry placed at the last load whose modifier the file no longer has while another
    // of its name is there, or that nothing told apart from another of its name: no modifier of
    // the name is its own, now or later, so the change is given up (gone: the user is told here;
    // not told apart: with givenUp) rather than left waiting for a modifier of its name.
    auto lost = [&](bool placed, int index, const WStr& name, bool change) {
        if (!placed || index < 0 || index >= static_cast<int>(moved.size()) ||
            lastLoaded[static_cast<std::size_t>(index)].name != name ||
            moved[static_cast<std::size_t>(index)] >= 0)
            return false;
        if (unsure(index, name)) return true;
        if (std::none_of(live.begin(), live.end(),
                         [&](const LiveModifier& l) { return l.name == name; }))
            return false;
        if (change) goneFromFile.push_back(name);
        return true;
    };
    // Where each modifier of the last load is now: paired, else found renamed by its place.
    std::vector<int> nowAt(lastLoaded.size(), -1);
    for (std::size_t i = 0; i < lastLoaded.size(); ++i)
        nowAt[i] = pairedAt[i] >= 0 ? pairedAt[i] : renamedTo[i];
    // The names the file gave modifiers before it renamed them (each the only one of its name),
    // carried to their places now; a modifier given its name back no longer waits for it.
    std::vector<WStr> formerNow(merged.size());
    const bool formerKnown = FileStackFormerNames.size() == lastLoaded.size();
    for (std::size_t i = 0; i < lastLoaded.size(); ++i) {
        const WStr former = formerKnown && !FileStackFormerNames[i].isNull()
                                ? FileStackFormerNames[i]
                            : renamedTo[i] >= 0 && !renamedAlike[i] ? lastLoaded[i].name
                                                                    : WStr();
        if (nowAt[i] >= 0 && !former.isNull() &&
            !(merged[static_cast<std::size_t>(nowAt[i])].name == former))
            formerNow[static_cast<std::size_t>(nowAt[i])] = former;
    }
    // The place now of the modifier an entry was made on, where the file renamed it (at this load,
    // or at an earlier one that left the entry waiting for its name) and still has it; kOwnGone
    // where the entry waited for its name at a modifier the file has now taken out; -1
    // otherwise. Such an entry waits for its name there: a modifier of that name elsewhere is
    // not its own.
    constexpr int kOwnGone = -3;
    auto renamedOwn = [&](bool placed, int index, const WStr& name) {
        if (placed)
            return index >= 0 && index < static_cast<int>(lastLoaded.size()) &&
                           lastLoaded[static_cast<std::size_t>(index)].name == name
                       ? renamedTo[static_cast<std::size_t>(index)]
                       : -1;
        if (!formerKnown) return -1;
        int best = -1;
        for (int i = 0; i < static_cast<int>(lastLoaded.size()); ++i)
            if (FileStackFormerNames[static_cast<std::size_t>(i)] == name &&
                (best < 0 || std::abs(i - index) < std::abs(best - index)))
                best = i;
        if (best < 0) return -1;
        const int now = nowAt[static_cast<std::size_t>(best)];
        return now < 0 ? kOwnGone : now;
    };
    FileStack = std::move(merged);

    // The records' path numbers of the entries, before the entries change.
    StackMoves moves;
    if (!lastLoaded.empty()) moves.lastLoaded = &lastLoaded;
    moves.takenOut.assign(lastLoaded.size(), false);
    for (std::size_t i = 0; i < lastLoaded.size() && i < sure.size(); ++i)
        moves.takenOut[i] = sure[i] && pairedAt[i] < 0 && renamedTo[i] < 0;
    moves.track = r < 0 && !whole && !(OverriddenFlags & OvrOSModsReleased);
    if (moves.track) {
        int number = 0;
        auto numberEntries = [&](const Tab<RefModifier*>& list, std::vector<int>& before) {
            before.assign(static_cast<std::size_t>(list.Count()), 0);
            for (int i = list.Count() - 1; i >= 0; --i)
                if (const RefModifier* e = list[i]; e && e->State != RefModSeparator) {
                    before[static_cast<std::size_t>(i)] = ++number;
                    if (e->State == RefModTracked && unsure(e->Index, e->Name))
                        moves.unsure.push_back(number);
                    if (e->State == RefModTracked && renamed(true, e->Index, e->Name))
                        moves.renamed.push_back(number);
                }
        };
        numberEntries(OSRefMods, moves.osBefore);
        numberEntries(WSRefMods, moves.wsBefore);
    }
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
    int osUnderDeleted = 0;
    int wsUnderDeleted = 0;
    if (total == 0) {
        for (int i = 0; i < RenamedMods.Count(); ++i)
            if (RenamedMods[i] && RenamedMods[i]->Index >= 0)
                RenamedMods[i]->Index = ~RenamedMods[i]->Index;
        for (int i = 0; i < ToggledMods.Count(); ++i)
            if (ToggledMods[i] && ToggledMods[i]->Index >= 0)
                ToggledMods[i]->Index = ~ToggledMods[i]->Index;
        for (int i = 0; i < DeletedMods.Count(); ++i)
            if (DeletedMods[i] && !deletedPlaced[static_cast<std::size_t>(i)])
                DeletedMods[i]->Index = ~DeletedMods[i]->Index;
    } else {
        std::vector<int> dropped;
        // The place of an entry's modifier now (its Index), kDropped for an entry whose changes
        // are given up (it goes), or -1 for one not found this time (its Index complemented).
        constexpr int kDropped = -2;
        auto place = [&](auto& e, bool placed, bool change) {
            e.RecordedIndex = e.Index;
            if (renamed(placed, e.Index, e.Name)) {
                goneFromFile.push_back(e.Name);
                return kDropped;
            }
            if (placed && unsure(e.Index, e.Name)) givenUp.push_back(e.Name);
            if (lost(placed, e.Index, e.Name, change)) return kDropped;
            const int own = renamedOwn(placed, e.Index, e.Name);
            // The file took out the modifier the entry waited at: no modifier of the name is its
            // own, now or later.
            if (own == kOwnGone) {
                if (change) goneFromFile.push_back(e.Name);
                return kDropped;
            }
            if (own >= 0) {
                const LiveModifier& l = live[static_cast<std::size_t>(own)];
                if (l.name == e.Name && !l.used && own >= firstOwn) return e.Index = own;
                if (std::any_of(live.begin(), live.end(),
                                [&](const LiveModifier& m) { return m.name == e.Name; })) {
                    goneFromFile.push_back(e.Name);
                    return kDropped;
                }
                e.Index = ~own;
                return -1;
            }
            const int k = MatchPosition(live, e, firstOwn, placed, lastLoaded, moved, carried);
            e.Index = k < 0 ? ~e.Index : k;
            return k < 0 ? -1 : k;
        };
        for (int i = 0; i < ToggledMods.Count(); ++i) {
            ModChangedToggles* e = ToggledMods[i];
            if (!e || e->Matched) continue;
            const int k = place(*e, toggledPlaced[static_cast<std::size_t>(i)], true);
            if (k == kDropped) dropped.push_back(i);
            if (k < 0) continue;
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
        DropEntries(ToggledMods, dropped);
        dropped.clear();
        ClearUsed(live);
        for (int i = 0; i < RenamedMods.Count(); ++i) {
            ModChangedName* e = RenamedMods[i];
            if (!e || e->Matched) continue;
            const int k = place(*e, renamedPlaced[static_cast<std::size_t>(i)], true);
            if (k == kDropped) dropped.push_back(i);
            if (k < 0) continue;
            LiveModifier& l = live[static_cast<std::size_t>(k)];
            if (l.mod) l.mod->SetName(e->NewName);
            l.used = true;
        }
        DropEntries(RenamedMods, dropped);
        dropped.clear();
        ClearUsed(live);
        std::vector<int> doomed;
        for (int i = 0; i < DeletedMods.Count(); ++i) {
            ModDeleted* e = DeletedMods[i];
            if (!e || e->Matched) continue;
            // A deletion whose modifier the file took away too loses nothing: no line for it.
            const int k = place(*e, deletedPlaced[static_cast<std::size_t>(i)], false);
            if (k == kDropped) dropped.push_back(i);
            if (k < 0) continue;
            live[static_cast<std::size_t>(k)].used = true;
            doomed.insert(std::upper_bound(doomed.begin(), doomed.end(), k), k);
        }
        DropEntries(DeletedMods, dropped);
        // Per part of the stack, the live positions left below the highest modifier deleted.
        for (std::size_t i = 0; i < doomed.size(); ++i)
            (doomed[i] < os ? osUnderDeleted : wsUnderDeleted) = doomed[i] - static_cast<int>(i);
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

    FileStackFormerNames = std::move(formerNow);
    OverrideWSModifiers(node, os, live, wsUnderDeleted, moves);
    OverrideOSModifiers(node, r, whole, live, osUnderDeleted, moves);
    if (moves.track) RenumberMovedModifiers(node, moves, givenUp, goneFromFile);
    for (std::vector<WStr>* names : {&givenUp, &goneFromFile}) {
        std::sort(names->begin(), names->end(),
                  [](const WStr& a, const WStr& b) { return a.str() < b.str(); });
        names->erase(std::unique(names->begin(), names->end()), names->end());
    }
    for (const WStr& name : givenUp)
        ReportAlikeModifiers(*this, node, name);
    for (const WStr& name : goneFromFile)
        ReportGoneModifier(*this, node, name);
}

void RefNode::RenumberMovedModifiers(INode* node, const StackMoves& moves,
                                     std::vector<WStr>& givenUp, std::vector<WStr>& goneNames) {
    // The path number of every modifier of the stack now, and the names it holds.
    std::vector<std::pair<Animatable*, int>> now;
    std::vector<WStr> namesNow;
    {
        const std::vector<IDerivedObject*> chain = WholeChain(node);
        int number = 0;
        for (auto d = chain.rbegin(); d != chain.rend(); ++d)
            for (int i = (*d)->NumModifiers() - 1; i >= 0; --i) {
                Modifier* mod = (*d)->GetModifier(i);
                now.emplace_back(mod, ++number);
                if (mod) {
                    namesNow.push_back(GetModifierName(mod));
                    namesNow.push_back(MergedModifierNames::Of(mod));
                }
            }
    }
    // A modifier of the name that the file still has, though the user deleted it, holds the
    // name as well: of the modifiers of that name the file may put in later, none would be told
    // as the gone one come back.
    for (const SequenceItem& item : FileStack)
        namesNow.push_back(item.name);
    std::vector<std::pair<int, int>> renumbered; // before, now
    for (const auto& [before, mod] : moves.moved)
        for (const auto& [m, number] : now)
            if (m == mod) {
                renumbered.emplace_back(before, number);
                break;
            }
    // The entries whose modifier the file no longer has.
    std::vector<int> gone;
    for (const std::vector<int>* before : {&moves.wsBefore, &moves.osBefore})
        for (int number : *before)
            if (number > 0 && std::none_of(moves.moved.begin(), moves.moved.end(),
                                           [number](const auto& m) { return m.first == number; }))
                gone.push_back(number);

    const WStr modsName(LoadResourceString(IDS_PATH_MODS));
    // The records below a modifier, with their number paths and name paths.
    auto eachModRecord = [&](const auto& visit) {
        const Tab<RefAnim*> all = GetRefAnims();
        for (int k = 0; k < all.Count(); ++k) {
            RefAnim* a = all[k];
            if (!a) continue;
            Tab<int> numbers = a->GetPathByNumber();
            const NamePath names = a->GetPath();
            if (numbers.Count() >= 2 && names.Count() >= 2 && numbers[0] == 2 &&
                names[0] == modsName)
                visit(a, numbers, names);
        }
    };
    auto movedFrom = [&](int number) {
        return std::find_if(renumbered.begin(), renumbered.end(),
                            [&](const auto& r) { return r.first == number; });
    };
    std::vector<std::pair<WStr, int>> dropped; // the modifier's name and number before
    std::vector<std::pair<WStr, int>> unsureDropped;
    std::vector<std::pair<WStr, int>> renamedDropped;
    auto listed = [](const std::vector<int>& numbers, int number) {
        return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    };
    auto addOnce = [](std::vector<std::pair<WStr, int>>& list, const WStr& name, int number) {
        if (std::find(list.begin(), list.end(), std::make_pair(name, number)) == list.end())
            list.emplace_back(name, number);
    };
    // Whether the modifier an entry's number now stands for holds a name (its own or the file's).
    auto holdsName = [&](int number, const WStr& name) {
        for (const auto& [mod, n] : now)
            if (n == number) {
                auto* m = static_cast<Modifier*>(mod);
                return m && (GetModifierName(m) == name || MergedModifierNames::Of(m) == name);
            }
        return false;
    };
    eachModRecord([&](RefAnim*, const Tab<int>& numbers, const NamePath& names) {
        // Records left waiting on a modifier the file renamed would find another modifier that
        // holds their name now: they go, and the user learns of the changes lost.
        if (const auto moved = movedFrom(numbers[1]);
            moved != renumbered.end() && !holdsName(moved->second, names[1]) &&
            std::any_of(now.begin(), now.end(), [&](const auto& m) {
                return m.second != moved->second && holdsName(m.second, names[1]);
            })) {
            addOnce(renamedDropped, names[1], numbers[1]);
            return;
        }
        if (listed(moves.unsure, numbers[1])) {
            addOnce(unsureDropped, names[1], numbers[1]);
            return;
        }
        if (listed(moves.renamed, numbers[1])) {
            addOnce(renamedDropped, names[1], numbers[1]);
            return;
        }
        if (movedFrom(numbers[1]) != renumbered.end()) return;
        // A modifier gone from the file while another of its name is there: its records would
        // find that other one by name. They go, and the user learns of the changes lost.
        if (std::find(gone.begin(), gone.end(), numbers[1]) != gone.end() &&
            std::find(namesNow.begin(), namesNow.end(), names[1]) != namesNow.end() &&
            std::find(dropped.begin(), dropped.end(), std::make_pair(names[1], numbers[1])) ==
                dropped.end())
            dropped.emplace_back(names[1], numbers[1]);
    });
    // The records that go are removed by their numbers before the others are renumbered, which
    // may give a record the number a gone one had.
    for (const auto& [name, number] : dropped) {
        NamePath names = ModPathNames(name);
        const Tab<int> numbers = ModPathNumbers(number);
        if (HoldsUserChanges(*this, names, numbers)) goneNames.push_back(name);
        RemoveRefAnimsUnder(names, numbers);
    }
    for (auto [list, names] :
         {std::make_pair(&unsureDropped, &givenUp), std::make_pair(&renamedDropped, &goneNames)})
        for (const auto& [name, number] : *list) {
            NamePath path = ModPathNames(name);
            const Tab<int> numbers = ModPathNumbers(number);
            if (HoldsUserChanges(*this, path, numbers)) names->push_back(name);
            RemoveRefAnimsUnder(path, numbers);
        }
    eachModRecord([&](RefAnim* a, Tab<int> numbers, const NamePath&) {
        const auto moved = movedFrom(numbers[1]);
        if (moved == renumbered.end() || moved->second == numbers[1]) return;
        numbers[1] = moved->second;
        a->SetPathByNumber(numbers, FALSE);
    });
}

void RefNode::NoteFileStack(INode* node) {
    FileStack.clear();
    FileStackFormerNames.clear();
    if (!node) return;
    const std::vector<IDerivedObject*> chain = WholeChain(node);
    for (auto d = chain.rbegin(); d != chain.rend(); ++d)
        for (int i = (*d)->NumModifiers() - 1; i >= 0; --i) {
            Modifier* mod = (*d)->GetModifier(i);
            FileStack.push_back({mod ? MergedModifierNames::Of(mod) : WStr(), ValuesDigest(mod)});
        }
}

std::vector<int> RefNode::PairMergedEntries(const Tab<RefModifier*>& list, int lead, int r,
                                            int lowestLevel, const std::vector<LiveModifier>& live,
                                            int first, int end,
                                            const std::vector<SequenceItem>* lastLoaded,
                                            const std::vector<bool>& takenOut) {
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
        // An entry whose modifier the file took out pairs with nothing: a modifier of its name
        // the file put in is a new one.
        const bool gone = e && e->State == RefModTracked && lastLoaded && e->Index >= 0 &&
                          e->Index < static_cast<int>(takenOut.size()) &&
                          takenOut[static_cast<std::size_t>(e->Index)] &&
                          (*lastLoaded)[static_cast<std::size_t>(e->Index)].name == e->Name;
        if (!separator && !gone && (!e || !e->Mod || e->State != RefModAdded)) owned.push_back(idx);
    }
    // An entry's values are those its modifier had when the file was last loaded.
    std::vector<SequenceItem> items(owned.size());
    std::vector<const SequenceItem*> entries;
    for (std::size_t i = 0; i < owned.size(); ++i) {
        const RefModifier* e = list[owned[i]];
        if (!e) {
            entries.push_back(nullptr);
            continue;
        }
        items[i].name = e->Name;
        if (lastLoaded && e->State == RefModTracked && e->Index >= 0 &&
            e->Index < static_cast<int>(lastLoaded->size()) &&
            (*lastLoaded)[static_cast<std::size_t>(e->Index)].name == e->Name)
            items[i].values = (*lastLoaded)[static_cast<std::size_t>(e->Index)].values;
        entries.push_back(&items[i]);
    }
    std::vector<SequenceItem> liveItems;
    for (int k = std::max(first, 0); k < end && k < static_cast<int>(live.size()); ++k) {
        const LiveModifier& l = live[static_cast<std::size_t>(k)];
        liveItems.push_back({l.name, l.values});
    }
    const std::vector<int> pairs = PairWithGaps(entries, liveItems);
    std::vector<int> paired(static_cast<std::size_t>(list.Count()), -1);
    for (std::size_t i = 0; i < owned.size(); ++i)
        if (pairs[i] >= 0)
            paired[static_cast<std::size_t>(owned[i])] = std::max(first, 0) + pairs[i];
    return paired;
}

void RefNode::OverrideWSModifiers(INode* node, int os, const std::vector<LiveModifier>& live,
                                  int underDeleted, StackMoves& moves) {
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
        PairMergedEntries(WSRefMods, lead, -1, -1, live, k, static_cast<int>(live.size()),
                          moves.lastLoaded, moves.takenOut);
    lead = LeadAboveAll(WSRefMods, lead, paired, underDeleted);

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
            moves.Note(moves.wsBefore, idx, ws->GetModifier(pos));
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
        moves.Note(moves.wsBefore, idx, mod);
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
        moves.Note(moves.wsBefore, idx, mod);
        if (local) SetWSModReference(idx, mod);
    }
    ws = WorldStack(node);
    WSModCount = ws ? ws->NumModifiers() : 0;
}

void RefNode::OverrideOSModifiers(INode* node, int r, bool whole,
                                  const std::vector<LiveModifier>& live, int underDeleted,
                                  StackMoves& moves) {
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
    // Only added modifiers: the user deleted every modifier of the file (or the file did). Such a
    // stack was built up from the object, so the file's new modifiers go on top of it, as they
    // go on top of a modifier the user appended below the file's.
    if (lead == OSRefMods.Count() && r < 0) lead = 0;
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
    const std::vector<int> paired = PairMergedEntries(OSRefMods, lead, r, lvl, live, k, osLive,
                                                      moves.lastLoaded, moves.takenOut);
    lead = LeadAboveAll(OSRefMods, lead, paired, underDeleted);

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
            moves.Note(moves.osBefore, idx, level(lvl)->GetModifier(pos));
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
        moves.Note(moves.osBefore, idx, mod);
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
        moves.Note(moves.osBefore, idx, mod);
        if (local) SetOSModReference(idx, mod);
    }
    OSModCount = CountStackModifiers(node->GetObjectRef());
}
