// The node record's image of its node's modifier stack: building it, taking over the records of
// a node that shares the lower stack, checking it against the live stack, keeping locally added
// modifiers across an unload, and giving up the object-space records for a cloth simulation.
//
// Stack positions count the node's whole stack from the bottom (object-space modifiers level by
// level from the lowest, then the world-space ones); inside a derived object modifiers are
// numbered from 0 at the top. OSRefMods lists the object-space entries from the top down with a
// separator between two levels, WSRefMods the world-space ones from the top down.

#include <cstdlib>

#include "core/modstack.h"
#include "records/RefNode.h"
#include "sdk/derivedobject.h"

namespace {

// The node's world-space derived object (the pipeline top), or null.
IDerivedObject* NodeWorldStack(INode* node) {
    IDerivedObject* top = AsDerivedObject(node->GetObjOrWSMRef());
    return top && top->IsWorldSpace() ? top : nullptr;
}

// Host item kinds between an object and its nodes that the walks look through.
constexpr SClass_ID kBetweenA = 0x0C;
constexpr SClass_ID kBetweenB = 0x0D;

// Reference messages stay off for the calls in between, however they end.
class RefMsgsOff {
public:
    RefMsgsOff() { DisableRefMsgs(); }
    ~RefMsgsOff() { EnableRefMsgs(); }
    RefMsgsOff(const RefMsgsOff&) = delete;
    RefMsgsOff& operator=(const RefMsgsOff&) = delete;
};

} // namespace

// ---- The image ---------------------------------------------------------------------------------

void RefNode::MonitorModifiers() {
    INode* node = GetNode();
    if (!node) return;
    try {
        NoteFileStack(node);
        IDerivedObject* ws = NodeWorldStack(node);
        const int total = (ws ? ws->NumModifiers() : 0) + CountStackModifiers(node->GetObjectRef());
        WSModCount = ws ? ws->NumModifiers() : 0;
        for (int i = 0; i < WSModCount; ++i)
            AppendWSRefMod(ws->GetModifier(i), total - 1 - i, RefModTracked, nullptr);
        OSModCount = 0;
        int recorded = WSModCount;
        for (IDerivedObject* level = AsDerivedObject(node->GetObjectRef()); level;) {
            const int n = level->NumModifiers();
            OSModCount += n;
            for (int i = 0; i < n; ++i)
                AppendOSRefMod(level->GetModifier(i), total - 1 - recorded++, RefModTracked,
                               nullptr);
            level = AsDerivedObject(level->GetObjRef());
            if (level) InsertOSSeparator(OSRefMods.Count());
        }
        if (AdoptSharedStack() >= 0) SetOverrideFlags(OvrModStackTracked, TRUE, TRUE);
    } catch (const MAXException& e) {
        ReportError(node, L"Error Monitoring Modifiers in RefNode", -1, &e);
    } catch (...) {
        ReportError(node, L"Unknown Error Monitoring Modifiers in RefNode", -1, nullptr);
    }
}

RefNode* RefNode::FindTrackedInstance(Object* obj, Object* skip, int& counter) {
    counter = 0;
    if (!obj) return nullptr;
    DependentIterator it(obj);
    while (ReferenceMaker* m = it.Next()) {
        const SClass_ID sc = m->SuperClassID();
        if (sc == SCLASS_NODE) {
            if (m == GetNode()) continue;
            RefNode* other = GetRefNodeOf(m);
            if (other && (other->OverriddenFlags & OvrModStackTracked)) {
                counter = 0;
                return other;
            }
        } else if (sc == SCLASS_DERIVED_OBJECT) {
            if (m == skip) continue;
            auto* d = static_cast<IDerivedObject*>(m);
            if (RefNode* other = FindTrackedInstance(d, nullptr, counter)) {
                if (d->ClassID() == DERIVOB_CLASS_ID) ++counter;
                return other;
            }
        } else if (sc == kBetweenA || sc == kBetweenB) {
            if (RefNode* other = FindTrackedInstance(dynamic_cast<Object*>(m), skip, counter))
                return other;
        }
    }
    counter = 0;
    return nullptr;
}

namespace {

// The entry of list with name (taken over from E) that is farthest from E's recorded position;
// the earlier among equally far ones.
template <class T> T* FarthestNamed(Tab<T*>& list, const T& e) {
    T* chosen = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        T* x = list[i];
        if (!x || x->Name != e.Name) continue;
        if (!chosen ||
            std::abs(chosen->Index - e.RecordedIndex) < std::abs(x->Index - e.RecordedIndex))
            chosen = x;
    }
    return chosen;
}

// Position just after the n-th separator of list (0 for n = 0), or -1 when it has fewer.
int AfterSeparator(const Tab<RefModifier*>& list, int n) {
    if (n == 0) return 0;
    int seen = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->State == RefModSeparator && ++seen == n) return i + 1;
    return -1;
}

int CountSeparators(const Tab<RefModifier*>& list) {
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->State == RefModSeparator) ++n;
    return n;
}

} // namespace

int RefNode::AdoptSharedStack() {
    INode* node = GetNode();
    if (!node || (OverriddenFlags & OvrOSStackWhole)) return -1;

    // 1. The first level of the chain that a tracked node shares.
    Object* skip = NodeWorldStack(node);
    IDerivedObject* level = AsDerivedObject(node->GetObjectRef());
    int d = 0;
    int n = 0;
    RefNode* other = nullptr;
    for (; level; ++d) {
        other = FindTrackedInstance(level, skip, n);
        if (other) break;
        skip = level;
        level = AsDerivedObject(level->GetObjRef());
    }
    if (!other || other == this) return -1;

    // 2. to 4. The other node's changes to the shared part become this record's.
    const int shared = CountStackModifiers(level);
    for (int i = 0; i < other->DeletedMods.Count(); ++i) {
        const ModDeleted* e = other->DeletedMods[i];
        if (!e || e->Index < 0 || e->Index >= shared) continue;
        if (ModDeleted* x = FarthestNamed(DeletedMods, *e)) {
            x->Matched = 1;
            x->Index = e->Index;
            x->RecordedIndex = e->RecordedIndex;
        } else {
            auto* copy = new ModDeleted(*e);
            copy->Matched = 1;
            DeletedMods.Append(1, &copy);
        }
    }
    for (int i = 0; i < other->RenamedMods.Count(); ++i) {
        const ModChangedName* e = other->RenamedMods[i];
        if (!e || e->Index < 0 || e->Index >= shared) continue;
        if (ModChangedName* x = FarthestNamed(RenamedMods, *e)) {
            x->Matched = 1;
            x->Index = e->Index;
            x->RecordedIndex = e->RecordedIndex;
            x->NewName = e->NewName;
        } else {
            auto* copy = new ModChangedName(*e);
            copy->Matched = 1;
            RenamedMods.Append(1, &copy);
        }
    }
    for (int i = 0; i < other->ToggledMods.Count(); ++i) {
        const ModChangedToggles* e = other->ToggledMods[i];
        if (!e || e->Index < 0 || e->Index >= shared) continue;
        if (ModChangedToggles* x = FarthestNamed(ToggledMods, *e)) {
            x->Matched = 1;
            x->Index = e->Index;
            x->RecordedIndex = e->RecordedIndex;
        } else {
            auto* copy = new ModChangedToggles(*e);
            copy->Matched = 1;
            ToggledMods.Append(1, &copy);
        }
    }

    // 5. Where the shared part starts in this record's list.
    int start = AfterSeparator(OSRefMods, d);
    if (start < 0) {
        for (int missing = d - CountSeparators(OSRefMods); missing > 0; --missing)
            InsertOSSeparator(OSRefMods.Count());
        start = OSRefMods.Count();
    }
    // 6. And in the other's.
    const int otherStart = AfterSeparator(other->OSRefMods, n);
    if (otherStart < 0) {
        TakeOverWholeOSStack();
        return -1;
    }
    // 7. The shared part becomes a copy of the other's.
    while (OSRefMods.Count() > start)
        RemoveOSRefMod(OSRefMods.Count() - 1);
    for (int i = otherStart; i < other->OSRefMods.Count(); ++i) {
        const RefModifier* e = other->OSRefMods[i];
        RefModifier* copy = nullptr;
        if (e) {
            copy = new RefModifier();
            copy->State = e->State;
            copy->Name = e->Name;
            copy->Index = e->Index;
            copy->Toggles = e->Toggles;
        }
        HoldRefMods();
        OSRefMods.Append(1, &copy);
        if (e && e->Mod) SetOSModReference(OSRefMods.Count() - 1, e->Mod);
    }
    return d;
}

// ---- Checks against the live stack -------------------------------------------------------------

void RefNode::CheckOSStackStructure() {
    INode* node = GetNode();
    if (!node) return;
    if (OverriddenFlags & OvrOSStackWhole) {
        CheckWholeOSStack();
        return;
    }
    if (OverriddenFlags & OvrOSModsReleased) return;

    IDerivedObject* level = AsDerivedObject(node->GetObjectRef());
    int j = 0;
    for (int i = 0; i < OSRefMods.Count();) {
        RefModifier* e = OSRefMods[i];
        if (!e) {
            ++i;
            continue;
        }
        if (e->State == RefModSeparator) {
            const int n = level ? level->NumModifiers() : 0;
            IDerivedObject* below = level ? AsDerivedObject(level->GetObjRef()) : nullptr;
            if (level && j == n && below) {
                level = below;
                j = 0;
                ++i;
            } else if (level && j != n && j != 0) {
                TakeOverWholeOSStack();
                return;
            } else {
                if (!(OverriddenFlags & OvrModStackTracked))
                    SetOverrideFlags(OvrModStackTracked, TRUE, TRUE);
                RemoveOSRefMod(i);
            }
            continue;
        }
        if (!e->Mod) {
            ++i;
            continue;
        }
        if (!level || j >= level->NumModifiers() || level->GetModifier(j) != e->Mod) {
            TakeOverWholeOSStack();
            return;
        }
        ++j;
        ++i;
    }
    if (!level) return;
    if (j != level->NumModifiers()) {
        TakeOverWholeOSStack();
        return;
    }
    for (IDerivedObject* d = AsDerivedObject(level->GetObjRef()); d;
         d = AsDerivedObject(d->GetObjRef())) {
        if (d->NumModifiers() > 0) {
            TakeOverWholeOSStack();
            return;
        }
        InsertOSSeparator(OSRefMods.Count());
        if (!(OverriddenFlags & OvrModStackTracked))
            SetOverrideFlags(OvrModStackTracked, TRUE, TRUE);
    }
}

void RefNode::CheckWholeOSStack() {
    INode* node = GetNode();
    if (!node) return;
    if (OSRefMods.Count() > 0 && OSRefMods[0] && OSRefMods[0]->Mod == node->GetObjectRef())
        RecountOSModifiers();
    else
        ReleaseWholeOSStack();
}

// ---- Collect -----------------------------------------------------------------------------------

namespace {

// What an added modifier needs to survive the unload: a copy of its context, or, when the
// context holds local data, the modifier with a copy of that context in a private derived
// object that the entry then references.
template <class MakeHolder, class SetRef>
void KeepAddedModifier(RefNode& record, RefModifier* e, IDerivedObject* level, int j,
                       MakeHolder makeHolder, SetRef setRef) {
    ModContext* mc = level->GetModContext(j);
    if (!mc || !mc->localData) {
        record.CopyRefModContext(e, mc);
        return;
    }
    e->Context.reset();
    IDerivedObject* holder = nullptr;
    {
        RefMsgsOff off;
        holder = makeHolder();
        holder->AddModifier(level->GetModifier(j), new ModContext(*mc), 0);
    }
    setRef(holder);
}

} // namespace

void RefNode::CollectModifiers() {
    INode* node = GetNode();
    if (!node) return;
    try {
        if (IDerivedObject* ws = NodeWorldStack(node)) {
            const int m = ws->NumModifiers();
            for (int i = 0, j = 0; i < WSRefMods.Count() && j < m; ++i) {
                RefModifier* e = WSRefMods[i];
                if (!e || !e->Mod) continue;
                if (e->State == RefModAdded && e->Mod->SuperClassID() == SCLASS_WSMODIFIER &&
                    e->Mod == ws->GetModifier(j))
                    KeepAddedModifier(
                        *this, e, ws, j, [] { return NewEmptyWSDerivedObject(); },
                        [this, i](IDerivedObject* h) { SetWSModReference(i, h); });
                ++j;
            }
        }
        if (OverriddenFlags & (OvrOSStackWhole | OvrOSModsReleased)) return;
        IDerivedObject* level = AsDerivedObject(node->GetObjectRef());
        if (!level) return;
        int j = 0;
        for (int i = 0; i < OSRefMods.Count(); ++i) {
            RefModifier* e = OSRefMods[i];
            if (e && e->State == RefModSeparator) {
                if (IDerivedObject* below = AsDerivedObject(level->GetObjRef())) {
                    level = below;
                    j = 0;
                }
                continue;
            }
            if (!e || !e->Mod) continue;
            if (j < level->NumModifiers() && e->State == RefModAdded &&
                e->Mod->SuperClassID() == SCLASS_OSMODIFIER && e->Mod == level->GetModifier(j))
                KeepAddedModifier(
                    *this, e, level, j, [] { return NewEmptyDerivedObject(); },
                    [this, i](IDerivedObject* h) { SetOSModReference(i, h); });
            ++j;
        }
    } catch (const MAXException& e) {
        ReportError(node, L"Error Collecting Modifiers in RefNode", -1, &e);
    } catch (...) {
        ReportError(node, L"Unknown Error Collecting Modifiers in RefNode", -1, nullptr);
    }
}

// ---- Released object-space stack ---------------------------------------------------------------

void RefNode::ReleaseOSModifiers() {
    if (!(OverriddenFlags & OvrLocalDependents)) SetOverrideFlags(OvrLocalDependents, TRUE, TRUE);
    if (!(OverriddenFlags & OvrOSModsReleased)) SetOverrideFlags(OvrOSModsReleased, TRUE, TRUE);
    for (int i = OSRefMods.Count() - 1, c = 0; i >= 0; --i) {
        const RefModifier* e = OSRefMods[i];
        if (e && e->Mod) RemoveModRefAnims(e->Name, e->Index, ++c);
    }
    HoldRefMods();
    while (OSRefMods.Count() > 0)
        RemoveOSRefMod(OSRefMods.Count() - 1);
}

// ---- Other nodes
// ---------------------------------------------------------------------------------

void RefNode::CollectDependentRefNodes(Object* obj, INode* skip, Tab<RefNode*>& records) {
    if (!obj) return;
    DependentIterator it(obj);
    while (ReferenceMaker* m = it.Next()) {
        const SClass_ID sc = m->SuperClassID();
        if (sc == SCLASS_NODE) {
            if (m == skip) continue;
            RefNode* record = GetRefNodeOf(m);
            if (!record) continue;
            bool known = false;
            for (int i = 0; i < records.Count() && !known; ++i)
                known = records[i] == record;
            if (!known) records.Append(1, &record);
        } else if (sc == SCLASS_DERIVED_OBJECT || sc == kBetweenA || sc == kBetweenB) {
            CollectDependentRefNodes(dynamic_cast<Object*>(m), skip, records);
        }
    }
}
