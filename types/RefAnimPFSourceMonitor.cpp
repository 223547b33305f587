// The Particle Flow source record's live monitoring: each message of the tracked object turns
// one change of its action list or action-list set into a recorded local change, keeping the
// monitored lists equal to the live ones; the deep copies of the undo records; the re-binding
// of loaded monitoring entries after a file open.

#include <algorithm>

#include "core/codes.h"
#include "core/dependents.h"
#include "core/opstate.h"
#include "core/paramutil.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "types/PFSourceEntries.h"
#include "types/PFSourceRestore.h"
#include "types/RefAnimPFSource.h"

namespace {

// The Particle Flow object behind a tracked object, or null.
Object* PFObjectOf(Animatable* a) {
    auto* obj = dynamic_cast<Object*>(a);
    return obj ? GetPFObject(obj) : nullptr;
}

// The same lookup as PFObjectOf, followed by the action-list interface; null when either is
// missing.
IPFActionList* ActionListOfObject(Animatable* a) {
    Object* pf = PFObjectOf(a);
    return pf ? dynamic_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
}

IPFActionListSet* ActionListSetOfObject(Animatable* a) {
    Object* pf = PFObjectOf(a);
    return pf ? dynamic_cast<IPFActionListSet*>(pf->GetInterface(PFACTIONLISTSET_INTERFACE))
              : nullptr;
}

// Appends copies of the four action lists to the (empty) to-lists; a copied monitored entry
// links the copies at the positions of the entries it linked.
void AppendActionCopies(const Tab<ToggledAction*>& toggled, const Tab<AddedAction*>& added,
                        const Tab<MonitoredAction*>& monitored, const Tab<RemovedAction*>& removed,
                        Tab<ToggledAction*>& toToggled, Tab<AddedAction*>& toAdded,
                        Tab<MonitoredAction*>& toMonitored, Tab<RemovedAction*>& toRemoved) {
    AppendEntryCopies(toggled, toToggled);
    AppendEntryCopies(added, toAdded);
    AppendEntryCopies(removed, toRemoved);
    // Each copied monitored entry is relinked by position. If it linked the original's added entry
    // 1, it now links toAdded[1]. A position that is negative or past the copies gives null, which
    // is why the to-lists must start empty.
    for (int i = 0; i < monitored.Count(); ++i) {
        auto* m = new MonitoredAction(*monitored[i]);
        const int p = EntryPosition(added, m->Added);
        const int t = EntryPosition(toggled, m->Toggled);
        m->Added = p >= 0 && p < toAdded.Count() ? toAdded[p] : nullptr;
        m->Toggled = t >= 0 && t < toToggled.Count() ? toToggled[t] : nullptr;
        toMonitored.Append(1, &m);
    }
}

// Pairs the list node with its handle and serial, so later checks match it by identity rather than
// by position.
MonitoredConnection Watched(INode* list) {
    return MonitoredConnection{list, NodeIdentity::Of(list)};
}

} // namespace

MonitoredAction* MonitoredAction::New(INode* node, int active, AddedAction* added) {
    auto* m = new MonitoredAction();
    m->Bind(node);
    m->Active = active;
    m->Added = added;
    return m;
}

NodeIdentity NodeIdentity::Of(INode* node) {
    return node ? NodeIdentity{node->GetHandle(), node->HostSerial()} : NodeIdentity{};
}

INode* NodeIdentity::Live(INode* node) const {
    return host::IsLive(node, Serial) ? node : nullptr;
}

// Both handle and serial must agree, and a zero serial never matches, so an identity with serial 0
// matches no node.
bool NodeIdentity::Matches(INode* node) const {
    return node && Serial != 0 && node->HostSerial() == Serial && node->GetHandle() == Handle;
}

IPFActionList* RefAnimPFSource::ActionListOf() {
    return ActionListOfObject(Anim);
}

IPFActionListSet* RefAnimPFSource::ActionListSetOf() {
    return ActionListSetOfObject(Anim);
}

void RefAnimPFSource::MarkModifiedOnce() {
    // Sets the flag only while it is clear, so repeated edits set it once.
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimPFSource::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                            RefMessage message, BOOL) {
    // Messages from any target other than the tracked object are ignored; every path returns
    // REF_STOP.
    if (!Anim || hTarget != Anim) return REF_STOP;
    if (GetOperationState() == OpLoad && message == RefMsgNodeUpdated) {
        // While node records are updated during a load: actions held elsewhere leave the list.
        IPFActionList* list = ActionListOf();
        int n = list ? list->NumActions() : 0;
        // Runs only when the monitored entries line up one to one with a non-empty list; otherwise
        // nothing is removed.
        if (!list || n != MonitoredActions.Count() || n < 1) return REF_STOP;
        for (int i = 0; i < n;) {
            // After a removal i stays where it is, because the next action moves into place i and
            // n shrinks with the list.
            if (IsActionUsedElsewhere(this, list->GetAction(i), Anim)) {
                list->RemoveAction(i);
                delete MonitoredActions[i];
                MonitoredActions.Delete(i, 1);
                --n;
                continue;
            }
            ++i;
        }
        return REF_STOP;
    }
    if (GetOperationState() != OpIdle) return REF_STOP;
    const bool source = IsSource > 0;
    // During undo and redo only a source's connection list is rebuilt from the live set; no new
    // change is recorded.
    if (IsUndoingOrRedoing()) {
        if (source &&
            (message == REFMSG_SUBANIM_STRUCTURE_CHANGED || message == REFMSG_PF_LIST_CHANGED))
            RebuildConnectionList();
        return REF_STOP;
    }
    switch (message) {
    case REFMSG_SUBANIM_STRUCTURE_CHANGED:
        if (source) UpdateConnections(0);
        break;
    case REFMSG_PF_LIST_CHANGED:
        // A deleted node: its node record keeps the deletion of an action of the file.
        UpdateActionList(false);
        // noDelete 1: a list that leaves with a deleted node produces no deleted-connection
        // record.
        if (source) UpdateConnections(1);
        break;
    case REFMSG_PF_ACTION_LIST_CHANGED:
        UpdateActionList();
        break;
    case REFMSG_PF_ACTIVITY_CHANGED:
        UpdateToggledActions();
        break;
    default:
        break;
    }
    return REF_STOP;
}

// Removes entry i together with its added entry, that entry's reference slot and its toggled
// entry, then renumbers the entries that moved down. Dropping entry 2 of 5 gives the old entries 3
// and 4 the indexes 2 and 3.
void RefAnimPFSource::DropMonitored(int i) {
    MonitoredAction* m = MonitoredActions[i];
    const int p = EntryPosition(AddedActions, m->Added);
    if (p >= 0) {
        DeleteReference(2 + p);
        delete AddedActions[p];
        AddedActions.Delete(p, 1);
    }
    const int t = EntryPosition(ToggledActions, m->Toggled);
    if (t >= 0) {
        delete ToggledActions[t];
        ToggledActions.Delete(t, 1);
    }
    delete m;
    MonitoredActions.Delete(i, 1);
    RenumberFrom(i);
}

void RefAnimPFSource::DropDeletedActions() {
    // Runs backward so a removal never shifts an entry not yet visited. Only bound entries
    // (non-zero serial) whose node is gone are dropped; unbound entries stay.
    for (int i = MonitoredActions.Count() - 1; i >= 0; --i) {
        const MonitoredAction* m = MonitoredActions[i];
        if (m->Id.Serial != 0 && !m->LiveAction()) DropMonitored(i);
    }
}

void RefAnimPFSource::UpdateToggledActions() {
    IPFActionList* list = ActionListOf();
    if (!list) return;
    DropDeletedActions();
    const int n = std::min(list->NumActions(), MonitoredActions.Count());
    bool restorePut = false;
    for (int i = 0; i < n; ++i) {
        INode* node = list->GetAction(i);
        const int active = list->IsActionActive(i) ? 1 : 0;
        MonitoredAction* m = MonitoredActions[i];
        if ((m->Active == 0) == (active == 0)) continue;
        // Puts at most one snapshot per call, before the first change it records, and only while
        // the hold is on.
        if (!restorePut && theHold.Holding()) theHold.Put(new PFActionsRestore(this));
        restorePut = true;
        // An added action or an existing toggle only takes the new state. The first toggle of a
        // file action creates a ToggledAction from its name, position and file index; switching
        // off action 3 gives Index 3 and Active 0.
        if (m->Added) {
            m->Added->Active = active;
        } else if (m->Toggled) {
            m->Toggled->Active = active;
        } else {
            auto* t = new ToggledAction{GetActionName(node), i, active, m->FileIndex};
            ToggledActions.Append(1, &t);
            m->Toggled = t;
            MarkModifiedOnce();
        }
        m->Active = active;
    }
}

void RefAnimPFSource::RenumberFrom(int from) {
    // Each added or toggled entry's Index follows its monitored position; a negative start counts
    // from 0.
    for (int k = std::max(from, 0); k < MonitoredActions.Count(); ++k) {
        MonitoredAction* m = MonitoredActions[k];
        if (m->Added) m->Added->Index = k;
        if (m->Toggled) m->Toggled->Index = k;
    }
}

// Walks from the end and remembers the nearest later file action that is still live; each added
// entry before it takes that action's name and file index as its anchor. For [F0, A, F1, B], B
// gets an empty name and -1, and A gets F1's. A dead file action stops placement until a live one
// is seen.
void RefAnimPFSource::PlaceAddedActions() {
    WStr next;
    int nextFile = -1;
    bool seen = true;
    for (int k = MonitoredActions.Count() - 1; k >= 0; --k) {
        MonitoredAction* m = MonitoredActions[k];
        if (!m->Added) {
            INode* node = m->LiveAction();
            seen = node != nullptr;
            if (node) {
                next = GetActionName(node);
                nextFile = m->FileIndex;
            }
        } else if (seen) {
            m->Added->Before = next;
            m->Added->BeforeFile = nextFile;
            m->Added->Placed = 1;
        }
    }
}

// Snapshots every monitored action as name, class and active state, using Class_ID(0, 0) when the
// node or its object is gone, and sets each entry's FileIndex to its position.
void RefAnimPFSource::TakeFileActions() {
    FileActions.clear();
    for (int i = 0; i < MonitoredActions.Count(); ++i) {
        MonitoredAction* m = MonitoredActions[i];
        INode* node = m->LiveAction();
        Object* obj = node ? node->GetObjectRef() : nullptr;
        FileActions.push_back(
            FileAction{GetActionName(node), obj ? obj->ClassID() : Class_ID(0, 0), m->Active});
        m->FileIndex = i;
    }
}

// Makes one event per list of the set, holding its action names each followed by a bar; actions a
// and b give a|b|.
void RefAnimPFSource::TakeFileEvents(IPFActionListSet* set) {
    FileEvents.clear();
    for (int i = 0; set && i < set->NumActionLists(); ++i) {
        INode* node = set->GetActionList(i);
        FileEvent e{GetActionName(node), WStr(), node, NodeIdentity::Of(node)};
        Object* obj = node ? node->GetObjectRef() : nullptr;
        auto* list =
            obj ? dynamic_cast<IPFActionList*>(obj->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
        for (int k = 0; list && k < list->NumActions(); ++k) {
            e.Actions += GetActionName(list->GetAction(k));
            e.Actions += L"|";
        }
        FileEvents.push_back(e);
    }
}

// An event matches only when both the pointer and the identity agree; a null node or no match
// gives -1.
int RefAnimPFSource::FileEventOf(INode* node) const {
    for (std::size_t f = 0; node && f < FileEvents.size(); ++f)
        if (FileEvents[f].Node == node && FileEvents[f].Id.Matches(node))
            return static_cast<int>(f);
    return -1;
}

// Returns the first monitored entry that came from file action f; a negative f or no such entry
// gives -1.
int RefAnimPFSource::MonitoredOfFile(int f) const {
    if (f < 0) return -1;
    for (int k = 0; k < MonitoredActions.Count(); ++k)
        if (MonitoredActions[k]->FileIndex == f) return k;
    return -1;
}

void RefAnimPFSource::UpdateActionList(bool recordRemoval) {
    IPFActionList* list = ActionListOf();
    if (!list) return;
    // Entries of deleted nodes are dropped first, so the count difference is the single insertion
    // or removal handled below; equal counts mean nothing to record.
    DropDeletedActions();
    const int count = MonitoredActions.Count();
    const int n = list->NumActions();
    if (n == count) return;
    // The host's undo of a reference slot sets that slot on the layout the lists have when it
    // runs. An insertion puts the snapshot ahead of its reference change, so that the slot's
    // undo runs on the longer lists and its redo after they are long again; a removal empties
    // the slot first, on the lists as they are, and puts the snapshot after it, so that the
    // slot's undo runs once the lists are long again and its redo before they shorten.
    if (n > count) {
        if (theHold.Holding()) theHold.Put(new PFActionsRestore(this));
        int i = 0;
        // The first position where the live node differs from its monitored entry holds the new
        // action: monitored [A, B] against [A, X, B] stops at i = 1.
        while (i < count && MonitoredActions[i]->Id.Matches(list->GetAction(i)))
            ++i;
        INode* inserted = list->GetAction(i);
        const int active = list->IsActionActive(i) ? 1 : 0;
        auto* added = new AddedAction{i, active, nullptr, WStr(), 0};
        int p = 0;
        // p counts the added entries whose Index is at most i; the new entry is inserted there and
        // takes reference slot 2 + p.
        while (p < AddedActions.Count() && AddedActions[p]->Index <= i)
            ++p;
        // The slots of the later entries and of the connections move up with the list: the
        // host finds a maker's references to a target again by its answers.
        const int slot = 2 + p;
        AddedActions.Insert(p, 1, &added);
        ReplaceReference(slot, inserted);
        MonitoredAction* m = MonitoredAction::New(inserted, active, added);
        MonitoredActions.Insert(i, 1, &m);
        // The entries after i moved up one place, and their added and toggled Index values follow
        // them.
        RenumberFrom(i + 1);
        MarkModifiedOnce();
        PlaceAddedActions();
    } else {
        int i = 0;
        // Same scan: [A, X, B] against [A, B] stops at i = 1. A removed last entry stops at i = n,
        // which still exists because the monitored list is the longer one.
        while (i < n && MonitoredActions[i]->Id.Matches(list->GetAction(i)))
            ++i;
        const MonitoredAction* m = MonitoredActions[i];
        const int p = EntryPosition(AddedActions, m->Added);
        if (p >= 0) DeleteReference(2 + p);
        if (theHold.Holding()) theHold.Put(new PFActionsRestore(this));
        // An action of the file taken out of the list: found again by name after a reload.
        INode* removed = !m->Added && recordRemoval ? m->LiveAction() : nullptr;
        if (removed) {
            auto* r = new RemovedAction{GetActionName(removed), i, m->FileIndex};
            RemovedActions.Append(1, &r);
            MarkModifiedOnce();
        }
        DropMonitored(i);
        PlaceAddedActions();
    }
}

void RefAnimPFSource::UpdateConnections(int noDelete) {
    IPFActionListSet* set = ActionListSetOf();
    if (!set) return;
    const int count = MonitoredConnections.Count();
    const int n = set->NumActionLists();
    if (n == count) return;
    if (n > count) {
        int i = 0;
        // The first mismatch is the new list. Every list wired while idle becomes an added
        // connection in a new last slot: with 2 added actions and 1 connection already present,
        // the slot is 2 + 2 + 2 - 1 = 5.
        while (i < count && MonitoredConnections[i].Id.Matches(set->GetActionList(i)))
            ++i;
        INode* wired = set->GetActionList(i);
        const MonitoredConnection watched = Watched(wired);
        MonitoredConnections.Insert(i, 1, &watched);
        INode* none = nullptr;
        AddedConnections.Append(1, &none);
        ReplaceReference(2 + AddedActions.Count() + AddedConnections.Count() - 1, wired);
        MarkModifiedOnce();
        return;
    }
    // The restore is created before the lists change and put only after the change is complete.
    PFConnectionsRestore* restore = theHold.Holding() ? new PFConnectionsRestore(this) : nullptr;
    int i = 0;
    while (i < n && MonitoredConnections[i].Id.Matches(set->GetActionList(i)))
        ++i;
    const MonitoredConnection gone = MonitoredConnections[i];
    int k = -1;
    // A removed list that was itself an added connection only loses its slot. A list from the
    // file, when noDelete is 0, is recorded as deleted with its position and file event index,
    // which is -1 when it was not in the file.
    for (int c = 0; c < AddedConnections.Count() && k < 0; ++c)
        if (gone.Id.Matches(AddedConnections[c])) k = c;
    if (k >= 0) {
        DeleteReference(2 + AddedActions.Count() + k);
    } else if (noDelete == 0) {
        INode* node = gone.LiveList();
        auto* d = new DeletedConnection{node ? GetActionName(node) : WStr(), i, FileEventOf(node)};
        DeletedConnections.Append(1, &d);
        MarkModifiedOnce();
    }
    MonitoredConnections.Delete(i, 1);
    if (restore) theHold.Put(restore);
}

void RefAnimPFSource::RebuildConnectionList(IPFActionListSet* set) {
    // Rebuilt from the live set; a null set leaves the list empty.
    MonitoredConnections.ZeroCount();
    for (int i = 0; set && i < set->NumActionLists(); ++i) {
        const MonitoredConnection watched = Watched(set->GetActionList(i));
        MonitoredConnections.Append(1, &watched);
    }
}

void RefAnimPFSource::RebuildConnectionList() {
    RebuildConnectionList(ActionListSetOf());
}

RefResult RefAnimPFSource::SetAnim(Animatable* a) {
    // Binding to an object rebuilds the monitored entries and takes the file snapshots; a source
    // also takes its connections and events. A null object goes straight to the base.
    if (a) {
        BuildMonitoredActions(this, ActionListOfObject(a), a);
        TakeFileActions();
        if (IsSource > 0) {
            RebuildConnectionList(ActionListSetOfObject(a));
            TakeFileEvents(ActionListSetOfObject(a));
        }
    }
    return RefAnim::SetAnim(a);
}

void RefAnimPFSource::BuildMonitoredActions(RefAnimPFSource* record, IPFActionList* list,
                                            Animatable* excluded) {
    // Frees the old entries first; a null list leaves none. Actions used elsewhere are removed
    // from the live list itself, and i stays put after a removal because the next action takes its
    // place.
    FreeEntries(record->MonitoredActions);
    if (!list) return;
    int n = list->NumActions();
    for (int i = 0; i < n;) {
        INode* node = list->GetAction(i);
        if (IsActionUsedElsewhere(record, node, excluded)) {
            list->RemoveAction(i);
            --n;
            continue;
        }
        MonitoredAction* m = MonitoredAction::New(node, list->IsActionActive(i) ? 1 : 0, nullptr);
        record->MonitoredActions.Append(1, &m);
        ++i;
    }
}

bool RefAnimPFSource::IsActionUsedElsewhere(RefAnimPFSource* record, INode* node,
                                            Animatable* excluded) {
    if (!node) return false;
    DependentIterator it(node);
    // A node counts as used when a record of this class holds it among its added entries, or when
    // a ParamBlock2 holds it whose owner is a Particle Flow source or engine other than excluded
    // and is carried by a scene node.
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->ClassID() == kClassID) {
            auto* other = dynamic_cast<RefAnimPFSource*>(maker);
            for (int i = 0; other && i < other->AddedActions.Count(); ++i)
                if (other->AddedActions[i]->Action == node) return true;
        } else if (maker->SuperClassID() == SCLASS_PARAMBLOCK2) {
            ReferenceMaker* owner = GetPblock2Owner(static_cast<IParamBlock2*>(maker));
            if (owner && owner != excluded &&
                (owner->ClassID() == PF_SOURCE_CLASS_ID ||
                 owner->ClassID() == PF_ENGINE_CLASS_ID) &&
                owner->IsRefTarget() && FindNodeOfObject(static_cast<ReferenceTarget*>(owner)))
                return true;
        }
    }
    return false;
}

void RefAnimPFSource::UnregisterRebind() {
    UnRegisterNotification(&RebindAfterOpen, this, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&RebindAfterOpen, this, NOTIFY_FILE_POST_MERGE);
}

void RefAnimPFSource::RebindAfterOpen(void* param, NotifyInfo*) {
    auto* record = static_cast<RefAnimPFSource*>(param);
    // Unregistering both first makes this run once, after whichever of open or merge comes first.
    record->UnregisterRebind();
    if (!record->GetAnim()) return;
    record->DropUnplacedAddedActions();
    record->DropEmptyConnections();
    if (IPFActionList* list = record->ActionListOf()) {
        // An entry of the user's action takes that action's node wherever the list holds it;
        // those of the file's actions take the list's other nodes in order. While a reload that
        // brings the file's actions back is still to come, the list holds only the user's, and
        // the file's entries stay unbound rather than taking the user's nodes by their places.
        std::vector<INode*> fileNodes;
        std::vector<INode*> addedNodes;
        for (int i = 0; i < list->NumActions(); ++i) {
            INode* node = list->GetAction(i);
            // A node counts as the user's when some added entry holds it; every other node is a
            // file node, kept in list order.
            const bool added =
                std::any_of(record->AddedActions.Addr(0),
                            record->AddedActions.Addr(0) + record->AddedActions.Count(),
                            [node](const AddedAction* a) { return a && a->Action == node; });
            (added ? addedNodes : fileNodes).push_back(node);
        }
        std::size_t next = 0;
        for (int i = 0; i < record->MonitoredActions.Count(); ++i) {
            MonitoredAction* m = record->MonitoredActions[i];
            // An added entry binds only if its node is in the list. File entries take file nodes
            // in order, and any entries left when the nodes run out stay unbound.
            if (m->Added) {
                if (std::find(addedNodes.begin(), addedNodes.end(), m->Added->Action) !=
                    addedNodes.end())
                    m->Bind(m->Added->Action);
            } else if (next < fileNodes.size()) {
                m->Bind(fileNodes[next++]);
            }
        }
        record->PlaceAddedActions();
    }
    if (record->IsSource > 0) record->RebuildConnectionList();
}

// ---- Deep copies -------------------------------------------------------------------------------

void RefAnimPFSource::CopyActionsTo(RefAnimPFSource* record, Tab<ToggledAction*>& toggled,
                                    Tab<AddedAction*>& added, Tab<MonitoredAction*>& monitored,
                                    Tab<RemovedAction*>& removed) {
    // Copies the record's lists into the caller's empty tabs, which then hold the new copies.
    AppendActionCopies(record->ToggledActions, record->AddedActions, record->MonitoredActions,
                       record->RemovedActions, toggled, added, monitored, removed);
}

void RefAnimPFSource::AssignActions(RefAnimPFSource* record, const Tab<ToggledAction*>& toggled,
                                    const Tab<AddedAction*>& added,
                                    const Tab<MonitoredAction*>& monitored,
                                    const Tab<RemovedAction*>& removed) {
    // The record's own entries are freed and replaced by fresh copies, so the caller's tabs stay
    // valid and remain the caller's.
    FreeActionCopies(record->ToggledActions, record->AddedActions, record->MonitoredActions,
                     record->RemovedActions);
    AppendActionCopies(toggled, added, monitored, removed, record->ToggledActions,
                       record->AddedActions, record->MonitoredActions, record->RemovedActions);
}

void RefAnimPFSource::CopyDeletedConnectionsTo(RefAnimPFSource* record,
                                               Tab<DeletedConnection*>& list) {
    AppendEntryCopies(record->DeletedConnections, list);
}

void RefAnimPFSource::AssignDeletedConnections(RefAnimPFSource* record,
                                               const Tab<DeletedConnection*>& list) {
    // Frees the record's entries before copying in, as AssignActions does.
    FreeEntries(record->DeletedConnections);
    AppendEntryCopies(list, record->DeletedConnections);
}
