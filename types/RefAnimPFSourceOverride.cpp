// The Particle Flow source record after a reload: the reloaded object adopted by a Modified
// record, the recorded changes applied once every record of the load is in place, the search
// of actions and action lists by name, and the pruning of shared actions while node records
// are updated during the load; after an Overwrite, the recorded additions taken as the file's.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/codes.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/pfobject.h"
#include "types/OrderedItemMatch.h"
#include "types/PFSourceEntries.h"
#include "types/RefAnimPFSource.h"

namespace {

// The nearest match to hint, the later one at equal distance; from the end when hint is
// outside; -1 when none.
int FindByName(int n, int hint, const WStr& name, const std::function<INode*(int)>& at,
               const std::function<WStr(INode*)>& nameOf) {
    auto matches = [&](int i) {
        INode* node = at(i);
        return node && nameOf(node) == name;
    };
    if (hint >= 0 && hint < n) {
        if (matches(hint)) return hint;
        int forward = -1;
        for (int i = hint + 1; i < n && forward < 0; ++i)
            if (matches(i)) forward = i;
        int backward = -1;
        for (int i = hint - 1; i >= 0 && backward < 0; --i)
            if (matches(i)) backward = i;
        if (backward >= 0 && (forward < 0 || hint - backward < forward - hint)) return backward;
        return forward;
    }
    for (int i = n - 1; i >= 0; --i)
        if (matches(i)) return i;
    return -1;
}

} // namespace

int RefAnimPFSource::FindActionByName(RefAnimPFSource* record, IPFActionList* list, int hint,
                                      const WStr& name) {
    if (!list) return -1;
    return FindByName(
        list->NumActions(), hint, name, [list](int i) { return list->GetAction(i); },
        [record](INode* n) { return record->GetActionName(n); });
}

int RefAnimPFSource::FindActionByName(RefAnimPFSource* record, IPFActionListSet* set, int hint,
                                      const WStr& name) {
    if (!set) return -1;
    return FindByName(
        set->NumActionLists(), hint, name, [set](int i) { return set->GetActionList(i); },
        [record](INode* n) { return record->GetActionName(n); });
}

void RefAnimPFSource::Override(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers);
    if (!found) return;
    if (found->ClassID() != PF_SOURCE_CLASS_ID && found->ClassID() != PF_ENGINE_CLASS_ID) return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) return;
    RefAnim::SetAnim(found);
    PathByNumber = numbers;
    RegisterWithHelper();
}

int RefAnimPFSource::PlaceOf(const AddedAction& entry) {
    const int n = MonitoredActions.Count();
    if (!entry.Placed) return std::clamp(entry.Index, 0, n);
    if (entry.Before.isNull()) return n;
    if (entry.BeforeFile >= 0 && entry.BeforeFile < static_cast<int>(FileActions.size()) &&
        FileActions[static_cast<std::size_t>(entry.BeforeFile)].Name == entry.Before) {
        const int k = MonitoredOfFile(entry.BeforeFile);
        return k >= 0 ? k : n;
    }
    int best = n;
    for (int k = 0; k < n; ++k) {
        const MonitoredAction* m = MonitoredActions[k];
        INode* node = m->Added ? nullptr : m->LiveAction();
        if (!node || GetActionName(node) != entry.Before) continue;
        if (best == n || std::abs(k - entry.Index) < std::abs(best - entry.Index)) best = k;
    }
    return best;
}

void RefAnimPFSource::AfterOverride() {
    IPFActionList* list = ActionListOf();
    if (!list) return;
    DropUnplacedAddedActions();
    BuildMonitoredActions(this, list, Anim);
    // The file's list as last loaded paired with the reloaded one.
    const std::vector<FileAction> before = FileActions;
    TakeFileActions();
    std::vector<WStr> beforeNames, nowNames;
    for (const FileAction& f : before)
        beforeNames.push_back(f.Name);
    for (const FileAction& f : FileActions)
        nowNames.push_back(f.Name);
    const OrderedItemMatch match = MatchInOrder(beforeNames, nowNames, [&](int i, int j) {
        const FileAction& a = before[static_cast<std::size_t>(i)];
        const FileAction& b = FileActions[static_cast<std::size_t>(j)];
        return a.Kind == b.Kind && a.Active == b.Active;
    });
    // Where the action of an entry recorded at position f of that list stands in the reloaded
    // one: kUnknown when the list does not know it (found by name near hint then), kAmbiguous
    // when nothing tells it from another of its name, -1 when it is gone.
    constexpr int kUnknown = -2;
    constexpr int kAmbiguous = -3;
    const auto fileNow = [&](int f, const WStr& name) {
        if (f < 0 || f >= static_cast<int>(before.size()) ||
            before[static_cast<std::size_t>(f)].Name != name)
            return kUnknown;
        if (!match.certain[static_cast<std::size_t>(f)]) return kAmbiguous;
        return match.paired[static_cast<std::size_t>(f)];
    };
    // The reloaded actions that the list as last loaded had too: an entry whose action was gone
    // then is not theirs.
    std::vector<bool> carried(FileActions.size(), false);
    for (int now : match.paired)
        if (now >= 0) carried[static_cast<std::size_t>(now)] = true;
    const auto find = [&](int f, const WStr& name, int hint) {
        if (f == kFileIndexGone)
            return FindByName(
                MonitoredActions.Count(), hint, name,
                [&](int k) -> INode* {
                    const MonitoredAction* m = MonitoredActions[k];
                    const int at = m->FileIndex;
                    if (m->Added || at < 0 || at >= static_cast<int>(carried.size()) ||
                        carried[static_cast<std::size_t>(at)])
                        return nullptr;
                    return m->LiveAction();
                },
                [this](INode* n) { return GetActionName(n); });
        const int now = fileNow(f, name);
        if (now == kUnknown) return FindActionByName(this, list, hint, name);
        if (now == kAmbiguous) {
            ReportUnplacedAction(name);
            return -1;
        }
        return MonitoredOfFile(now);
    };
    // An entry not found: given up (erased: true) when nothing told its action apart, else it
    // keeps waiting, as gone when its action was.
    const auto notFound = [&](int& f, const WStr& name) {
        if (f == kFileIndexGone) return false;
        const int now = fileNow(f, name);
        if (now == kAmbiguous) return true;
        if (now == -1) f = kFileIndexGone;
        return false;
    };

    // The actions of the file that the user took out go first: the added actions' places were
    // taken in the list without them.
    for (int r = 0; r < RemovedActions.Count(); ++r) {
        RemovedAction* removed = RemovedActions[r];
        const int k = find(removed->FileIndex, removed->Name, removed->Index);
        if (k < 0 || k >= MonitoredActions.Count()) {
            if (notFound(removed->FileIndex, removed->Name)) {
                delete removed;
                RemovedActions.Delete(r--, 1);
            }
            continue;
        }
        removed->Index = k;
        removed->FileIndex = MonitoredActions[k]->FileIndex;
        list->RemoveAction(k);
        delete MonitoredActions[k];
        MonitoredActions.Delete(k, 1);
    }
    // Added actions go before the reloaded action of the one they stood before, or before the
    // next one of the file's list as last loaded that is surely there.
    for (int p = 0; p < AddedActions.Count(); ++p) {
        AddedAction* e = AddedActions[p];
        if (!e->Placed || e->Before.isNull()) continue;
        if (fileNow(e->BeforeFile, e->Before) == kUnknown) continue;
        int at = -1;
        for (int f = e->BeforeFile; f < static_cast<int>(before.size()) && at < 0; ++f) {
            const int now = match.paired[static_cast<std::size_t>(f)];
            if (match.certain[static_cast<std::size_t>(f)] && MonitoredOfFile(now) >= 0) at = now;
        }
        e->BeforeFile = at;
        e->Before = at >= 0 ? FileActions[static_cast<std::size_t>(at)].Name : WStr();
    }

    // In ascending Index, insertion order kept among equal ones: each entry lands where the
    // user put it relative to those inserted before it.
    std::vector<AddedAction*> order(
        AddedActions.Count() ? AddedActions.Addr(0) : nullptr,
        AddedActions.Count() ? AddedActions.Addr(0) + AddedActions.Count() : nullptr);
    std::stable_sort(order.begin(), order.end(), [](const AddedAction* a, const AddedAction* b) {
        return a->Index < b->Index;
    });
    for (AddedAction* e : order) {
        // A node deleted while the reference was unloaded: the entry stays as it is.
        if (!e->Action) continue;
        MonitoredAction* m = MonitoredAction::New(e->Action, e->Active, e);
        e->Index = PlaceOf(*e);
        MonitoredActions.Insert(e->Index, 1, &m);
        int t = e->Index;
        for (int i = 0; i < list->NumActions(); ++i) {
            if (!list->GetAction(i)) {
                ++t;
                continue;
            }
            if (i >= t) break;
        }
        if (t < list->NumActions()) {
            list->InsertAction(e->Action, t);
            list->ActivateAction(t, e->Active != 0);
        } else {
            list->AppendAction(e->Action);
            list->ActivateAction(list->NumActions() - 1, e->Active != 0);
        }
    }

    RenumberFrom(0);
    PlaceAddedActions();

    for (int g = 0; g < ToggledActions.Count(); ++g) {
        ToggledAction* toggled = ToggledActions[g];
        const int k = find(toggled->FileIndex, toggled->Name, toggled->Index);
        if (k < 0 || k >= MonitoredActions.Count()) {
            if (notFound(toggled->FileIndex, toggled->Name)) {
                delete toggled;
                ToggledActions.Delete(g--, 1);
            }
            continue;
        }
        MonitoredAction* m = MonitoredActions[k];
        if (m->Added || m->Toggled) continue;
        toggled->Index = k;
        toggled->FileIndex = m->FileIndex;
        list->ActivateAction(k, toggled->Active != 0);
        m->Toggled = toggled;
        // The activity is now the applied one: switching it back is a change the monitoring
        // sees.
        m->Active = toggled->Active != 0 ? 1 : 0;
    }

    if (IsSource <= 0) return;
    IPFActionListSet* set = ActionListSetOf();
    if (!set) return;
    // The file's set as last loaded paired with the reloaded one, by name and then the names of
    // each list's actions.
    const std::vector<FileEvent> beforeEvents = FileEvents;
    TakeFileEvents(set);
    std::vector<WStr> beforeEventNames, nowEventNames;
    for (const FileEvent& e : beforeEvents)
        beforeEventNames.push_back(e.Name);
    for (const FileEvent& e : FileEvents)
        nowEventNames.push_back(e.Name);
    const OrderedItemMatch events =
        MatchInOrder(beforeEventNames, nowEventNames, [&](int i, int j) {
            return beforeEvents[static_cast<std::size_t>(i)].Actions ==
                   FileEvents[static_cast<std::size_t>(j)].Actions;
        });
    std::vector<bool> carriedEvents(FileEvents.size(), false);
    for (int now : events.paired)
        if (now >= 0) carriedEvents[static_cast<std::size_t>(now)] = true;
    std::vector<INode*> unwired;
    for (int d = 0; d < DeletedConnections.Count(); ++d) {
        DeletedConnection* deleted = DeletedConnections[d];
        const int f = deleted->FileIndex;
        if (f == kFileIndexGone) {
            // Gone at the last load: only a list the file wired since is its.
            const int k = FindByName(
                set->NumActionLists(), deleted->Index, deleted->Name,
                [&](int i) -> INode* {
                    INode* node = set->GetActionList(i);
                    const int at = FileEventOf(node);
                    return at >= 0 && !carriedEvents[static_cast<std::size_t>(at)] ? node : nullptr;
                },
                [this](INode* n) { return GetActionName(n); });
            if (k >= 0) {
                deleted->FileIndex = FileEventOf(set->GetActionList(k));
                unwired.push_back(set->GetActionList(k));
            }
            continue;
        }
        if (f < 0 || f >= static_cast<int>(beforeEvents.size()) ||
            beforeEvents[static_cast<std::size_t>(f)].Name != deleted->Name) {
            const int k = FindActionByName(this, set, deleted->Index, deleted->Name);
            if (k >= 0) unwired.push_back(set->GetActionList(k));
            continue;
        }
        if (!events.certain[static_cast<std::size_t>(f)]) {
            ReportUnplacedAction(deleted->Name, true);
            delete deleted;
            DeletedConnections.Delete(d--, 1);
            continue;
        }
        const int now = events.paired[static_cast<std::size_t>(f)];
        deleted->FileIndex = now >= 0 ? now : kFileIndexGone;
        if (now >= 0) unwired.push_back(FileEvents[static_cast<std::size_t>(now)].Node);
    }
    for (INode* node : unwired)
        for (int k = 0; k < set->NumActionLists(); ++k)
            if (set->GetActionList(k) == node) {
                set->RemoveActionList(k);
                break;
            }
    DropEmptyConnections();
    for (int c = 0; c < AddedConnections.Count(); ++c) {
        INode* node = AddedConnections[c];
        Object* obj = node->GetObjectRef();
        if (obj && obj->ClassID() == PF_ENGINE_CLASS_ID) set->AppendActionList(node);
    }
    RebuildConnectionList(set);
}

void RefAnimPFSource::AdoptWrittenState() {
    // The written file holds the user's nodes where the user put them (the added ones, and the
    // actions of the user's own lists): as nodes of the reference a reload replaces them with
    // the file's copies instead of adding them a second time.
    Tab<INode*> local;
    AppendLocalNodes(local);
    for (int i = 0; i < local.Count(); ++i)
        AddRefNodeForNode(local[i], nullptr);

    // The slots of the connections follow those of the actions: the later ones go first.
    for (int c = AddedConnections.Count() - 1; c >= 0; --c)
        DeleteReference(2 + AddedActions.Count() + c);
    AddedConnections.ZeroCount();
    for (int i = 0; i < MonitoredActions.Count(); ++i)
        MonitoredActions[i]->Added = nullptr;
    for (int p = AddedActions.Count() - 1; p >= 0; --p) {
        DeleteReference(2 + p);
        delete AddedActions[p];
        AddedActions.Delete(p, 1);
    }
    FreeEntries(RemovedActions);
    FreeEntries(DeletedConnections);
    if (ToggledActions.Count() == 0) SetOverriddenFlag(REFANIM_MODIFIED, FALSE, FALSE);
    TakeFileActions();
    if (IsSource > 0) TakeFileEvents(ActionListSetOf());
}

void RefAnimPFSource::ReportUnplacedAction(const WStr& name, bool event) {
    TorvanesHelper* helper = GetHelper();
    INode* owner = GetOwnerNodeData();
    the_listener->edit_stream->printf(
        L"Torvanes: the reference %s has no %s %s on %s any more: its local changes were "
        L"not applied\n",
        helper ? helper->GetNodeName().data() : L"-", event ? L"event" : L"action", name.data(),
        owner ? owner->GetName() : L"-");
    the_listener->edit_stream->flush();
}
