#include "types/RefAnimListCtrl.h"

#include <algorithm>

#include "core/opstate.h"
#include "core/sequencepair.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "refanim/pathview.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/listcontrol.h"
#include "sdk/mxs.h"
#include "sdk/refmessages.h"

namespace {

constexpr const wchar_t* kMissingAdded =
    L"\nError overriding name in list controller. missing added ctrl item\n";
constexpr const wchar_t* kMissingRenamed =
    L"\nError overriding name in list controller. missing renamed ctrl item\n";
constexpr const wchar_t* kMissingAddedInsert =
    L"\nError overriding insertion of controller in list controller. AddedCtrl missing.\n";

void Report(const wchar_t* text) {
    the_listener->edit_stream->puts(text);
    the_listener->edit_stream->flush();
}

int Count(const auto& v) {
    return static_cast<int>(v.size());
}

template <class V> bool Within(const V& v, int i) {
    return i >= 0 && i < Count(v);
}

NamePath Plus(const NamePath& path, const WStr& name) {
    return path.Plus(name);
}

Tab<int> Plus(Tab<int> numbers, int n) {
    numbers.Append(1, &n);
    return numbers;
}

} // namespace

WStr RefAnimListCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLISTCTRL));
}

RefAnimListCtrl::~RefAnimListCtrl() {
    ClearItemTables();
}

IListControl* RefAnimListCtrl::ListOf(Animatable* a) {
    return a ? dynamic_cast<IListControl*>(a->GetInterface(LIST_CONTROL_INTERFACE)) : nullptr;
}

// ---- References
// ----------------------------------------------------------------------------------

BOOL RefAnimListCtrl::MayTransferReference(int i) {
    if (i <= 0) return RefAnim::MayTransferReference(i);
    return i >= 2 ? TRUE : FALSE;
}

RefTargetHandle RefAnimListCtrl::GetReference(int i) {
    if (i <= 0) return Anim;
    if (i == 1) return LastSubAnimRef;
    return Within(Tables.added, i - 2) ? Tables.added[static_cast<std::size_t>(i - 2)].ctrl
                                       : nullptr;
}

void RefAnimListCtrl::SetReference(int i, RefTargetHandle target) {
    if (i == 0) {
        RefAnim::SetReference(0, target);
        // Entries read from a file get their names and controllers back when the host
        // restores the list.
        IListControl* list = ListOf(target);
        if (!list || GetOperationState() != OpIdle) return;
        const int n = std::min(Count(Tables.monitored), list->GetListCount());
        for (int k = 0; k < n; ++k) {
            MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(k)];
            e.name = list->GetName(k);
            e.ctrl = list->GetSubCtrl(k);
            e.weightSeen = ReadWeight(target, k, e.weight);
        }
    } else if (i == 1) {
        LastSubAnimRef = target;
    } else if (Within(Tables.added, i - 2)) {
        Tables.added[static_cast<std::size_t>(i - 2)].ctrl = target;
    }
}

BOOL RefAnimListCtrl::DependsOnAnim(ReferenceTarget* target) {
    if (target != Anim && target != LastSubAnimRef) return TRUE;
    if (!TestOverriddenFlag(REFANIM_REPLACED) && TestOverriddenFlag(REFANIM_MODIFIED)) return FALSE;
    return RefAnim::DependsOnAnim(target);
}

BOOL RefAnimListCtrl::CanOverride(int subIndex) {
    if (!Within(Tables.monitored, subIndex)) return TRUE;
    return Tables.monitored[static_cast<std::size_t>(subIndex)].addedIndex < 0 ? TRUE : FALSE;
}

// ---- Tables
// ----------------------------------------------------------------------------------------

void RefAnimListCtrl::ClearItemTables() {
    DeleteAllRefs();
    Tables = ListCtrlTables();
}

std::vector<WStr> RefAnimListCtrl::NamesOf(IListControl* list) {
    std::vector<WStr> names;
    if (list)
        for (int i = 0; i < list->GetListCount(); ++i)
            names.push_back(list->GetName(i));
    return names;
}

std::vector<std::uint64_t> RefAnimListCtrl::ValuesOf(Animatable* ctrl, IListControl* list) {
    std::vector<std::uint64_t> values;
    if (!list) return values;
    for (int i = 0; i < list->GetListCount(); ++i) {
        std::uint64_t digest = MixValues(0, 0);
        if (Control* c = list->GetSubCtrl(i)) {
            const Class_ID cid = c->ClassID();
            digest = MixValues(digest, (std::uint64_t{cid.PartA()} << 32) | cid.PartB());
            digest = MixValues(digest, c->SuperClassID());
            const int keys = c->NumKeys();
            digest = MixValues(digest, static_cast<std::uint64_t>(keys));
            for (int k = 0; k < keys; ++k)
                digest = MixValues(digest, static_cast<std::uint64_t>(c->GetKeyTime(k)));
        }
        float weight = 0.0f;
        if (ReadWeight(ctrl, i, weight)) digest = MixValues(digest, FloatBits(weight));
        values.push_back(digest);
    }
    return values;
}

void RefAnimListCtrl::BuildMonitoredItems(IListControl* list) {
    Tables.monitored.clear();
    if (!list) return;
    for (int i = 0; i < list->GetListCount(); ++i)
        Tables.monitored.push_back({list->GetName(i), i, list->GetSubCtrl(i), -1, -1});
}

WStr RefAnimListCtrl::FileNameOf(const MonitoredCtrl& e) const {
    if (e.addedIndex < 0 && Within(Tables.renamed, e.renamedIndex))
        return Tables.renamed[static_cast<std::size_t>(e.renamedIndex)].name;
    return e.name;
}

void RefAnimListCtrl::ReadActiveItem(IListControl* list) {
    if (!list) return;
    ListActiveItem& a = Tables.active;
    a.index = list->GetActive();
    const bool inList = a.index >= 0 && a.index < list->GetListCount();
    a.name = inList ? list->GetName(a.index) : WStr();
    a.added = -1;
    a.fileName = WStr();
    a.fileIndex = -1;
    if (!inList || !Within(Tables.monitored, a.index)) return;
    const MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(a.index)];
    if (e.addedIndex >= 0) {
        if (Within(Tables.added, e.addedIndex)) a.added = e.addedIndex;
    } else {
        a.fileName = FileNameOf(e);
        a.fileIndex = e.index;
    }
}

void RefAnimListCtrl::PlaceBefore(AddedCtrl& a, int from) const {
    a.placed = true;
    a.index = -1;
    a.before = WStr();
    for (int j = std::max(from, 0); j < Count(Tables.monitored); ++j) {
        const MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(j)];
        if (e.addedIndex >= 0) continue;
        a.index = e.index;
        a.before = FileNameOf(e);
        return;
    }
}

void RefAnimListCtrl::RebaseAddedOnLiveList() {
    std::vector<AddedCtrl> ordered;
    std::vector<int> from(Tables.added.size(), -1); // old position -> new one
    for (int j = 0; j < Count(Tables.monitored); ++j) {
        MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(j)];
        if (!Within(Tables.added, e.addedIndex) ||
            from[static_cast<std::size_t>(e.addedIndex)] >= 0)
            continue;
        AddedCtrl a = Tables.added[static_cast<std::size_t>(e.addedIndex)];
        PlaceBefore(a, j + 1);
        from[static_cast<std::size_t>(e.addedIndex)] = Count(ordered);
        ordered.push_back(std::move(a));
    }
    // Entries that no item shows (a controller that never came back) keep their place data.
    for (std::size_t k = 0; k < Tables.added.size(); ++k)
        if (from[k] < 0) {
            from[k] = Count(ordered);
            ordered.push_back(Tables.added[k]);
        }
    for (MonitoredCtrl& e : Tables.monitored)
        e.addedIndex =
            Within(Tables.added, e.addedIndex) ? from[static_cast<std::size_t>(e.addedIndex)] : -1;
    // The controllers move with their entries: reference 2 + i is the entry's controller.
    Tables.added = std::move(ordered);
}

BOOL RefAnimListCtrl::IsPathPrefix(NamePath names, NamePath namePrefix, Tab<int> numbers,
                                   Tab<int> numberPrefix) {
    if (numbers.Count() < numberPrefix.Count() || names.Count() < namePrefix.Count()) return FALSE;
    for (int i = 0; i < numberPrefix.Count(); ++i)
        if (numbers[i] != numberPrefix[i]) return FALSE;
    for (int i = 0; i < namePrefix.Count(); ++i)
        if (!(names[i] == namePrefix[i])) return FALSE;
    return TRUE;
}

int RefAnimListCtrl::InsertAdded(int k, AddedCtrl entry, ReferenceTarget* c) {
    const bool appended = k >= Count(Tables.added);
    if (appended) k = Count(Tables.added);
    entry.ctrl = nullptr;
    Tables.added.insert(Tables.added.begin() + k, std::move(entry));
    ReplaceReference(k + 2, c);
    if (!appended)
        for (MonitoredCtrl& m : Tables.monitored)
            if (m.addedIndex >= k) ++m.addedIndex;
    return k;
}

void RefAnimListCtrl::RemoveAdded(int k) {
    DeleteReference(k + 2);
    if (!Within(Tables.added, k)) return;
    Tables.added.erase(Tables.added.begin() + k);
    for (MonitoredCtrl& m : Tables.monitored) {
        if (m.addedIndex > k)
            --m.addedIndex;
        else if (m.addedIndex == k)
            m.addedIndex = -1;
    }
}

void RefAnimListCtrl::RemoveRenamed(int k) {
    Tables.renamed.erase(Tables.renamed.begin() + k);
    for (MonitoredCtrl& m : Tables.monitored) {
        if (m.renamedIndex > k)
            --m.renamedIndex;
        else if (m.renamedIndex == k)
            m.renamedIndex = -1;
    }
}

void RefAnimListCtrl::RestoreTables(const ListCtrlTables& tables) {
    // The added controllers held now; the host's own undo records set the others.
    std::vector<ReferenceTarget*> held;
    for (const AddedCtrl& a : Tables.added)
        if (a.ctrl) held.push_back(a.ctrl);
    auto isHeld = [&](ReferenceTarget* c) {
        return c && std::find(held.begin(), held.end(), c) != held.end();
    };
    // Controllers held now that the tables do not keep are let go.
    for (int i = Count(Tables.added) - 1; i >= 0; --i) {
        ReferenceTarget* c = Tables.added[static_cast<std::size_t>(i)].ctrl;
        bool kept = false;
        for (const AddedCtrl& a : tables.added)
            kept = kept || a.ctrl == c;
        if (c && !kept) DeleteReference(i + 2);
    }
    std::vector<AddedCtrl> added = tables.added;
    for (AddedCtrl& a : added)
        if (!isHeld(a.ctrl)) a.ctrl = nullptr;
    Tables.renamed = tables.renamed;
    Tables.weighted = tables.weighted;
    Tables.deleted = tables.deleted;
    Tables.added = std::move(added);
    Tables.monitored = tables.monitored;
    Tables.active = tables.active;
}

void RefAnimListCtrl::FollowLastSubAnim(Animatable* target) {
    const int last = target ? target->NumSubs() - 1 : -1;
    Animatable* lastSub = last >= 0 ? target->SubAnim(last) : nullptr;
    ReplaceReference(1, lastSub && lastSub->IsRefTarget() ? static_cast<ReferenceTarget*>(lastSub)
                                                          : nullptr);
}

// ---- Following the controller ------------------------------------------------------------------

RefResult RefAnimListCtrl::SetAnim(Animatable* a) {
    auto* target = a && a->IsRefTarget() ? static_cast<ReferenceTarget*>(a) : nullptr;
    if (!target) return ReplaceReference(0, nullptr);
    Tab<RefAnim*> twins;
    FindRefAnimsOf(target, twins);
    RefAnimListCtrl* source = nullptr;
    for (int i = 0; i < twins.Count() && !source; ++i)
        if (twins[i] != this && twins[i]->ClassID() == kClassID &&
            twins[i]->TestOverriddenFlag(REFANIM_MODIFIED))
            source = static_cast<RefAnimListCtrl*>(twins[i]);
    if (source) {
        CopyListData(source, this, nullptr);
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    } else {
        // Untouched: the live list is the file's.
        IListControl* list = ListOf(target);
        BuildMonitoredItems(list);
        SeeWeights(target);
        ReadActiveItem(list);
        FileNames = NamesOf(list);
        FileValues = ValuesOf(target, list);
    }
    FollowLastSubAnim(target);
    return ReplaceReference(0, target);
}

RefResult RefAnimListCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget,
                                            PartID& partID, RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle) return REF_STOP;
    if (IsUndoingOrRedoing()) {
        // An insertion or a deletion undone or redone is no edit: the record's undo record
        // puts the tables back, and the host's records put back the inserted controllers'
        // references where the tables keep them.
        IListControl* list = List();
        if (hTarget == Anim && list && message == REFMSG_SUBANIM_STRUCTURE_CHANGED &&
            list->GetListCount() == static_cast<int>(Tables.monitored.size()))
            RecordListRenames();
        return REF_STOP;
    }
    if (hTarget && hTarget == LastSubAnimRef) {
        if (message != REFMSG_CHANGE) return REF_STOP;
        if (GetOverriddenState() == 0) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        RecordWeights();
        return REF_STOP;
    }
    if (!hTarget || hTarget != Anim) return REF_STOP;
    IListControl* list = List();
    if (!list) return REF_STOP;
    switch (message) {
    case REFMSG_CHANGE:
        if (partID == 0 && !TestOverriddenFlag(REFANIM_REPLACED)) RecordActiveItem(list);
        break;
    case REFMSG_NODE_NAMECHANGE:
        RecordListRenames();
        break;
    case REFMSG_SUBANIM_STRUCTURE_CHANGED:
        RecordListChanges();
        break;
    default:
        break;
    }
    return REF_STOP;
}

// ---- Recording
// -----------------------------------------------------------------------------------

void RefAnimListCtrl::RecordActiveItem(IListControl* list) {
    const int active = list->GetActive();
    if (active == Tables.active.index) return;
    if (active < 0) {
        Tables.active.index = active;
        Tables.active.name = WStr();
        return;
    }
    // The user chose another item: undoable like the list's own change.
    if (theHold.Holding()) theHold.Put(new ListCtrlRestore(this));
    SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    Tables.active.changed = 1;
    ReadActiveItem(list);
}

void RefAnimListCtrl::RecordExchange(IListControl* list, int i) {
    const WStr name = list->GetName(i);
    MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(i)];
    if (e.addedIndex >= 0) {
        if (e.addedIndex >= Count(Tables.added)) {
            e.addedIndex = -1;
            Report(kMissingAdded);
        } else {
            Tables.added[static_cast<std::size_t>(e.addedIndex)].name = name;
        }
    } else if (e.renamedIndex >= 0) {
        if (e.renamedIndex >= Count(Tables.renamed))
            Report(kMissingRenamed);
        else
            Tables.renamed[static_cast<std::size_t>(e.renamedIndex)].newName = name;
    } else {
        Tables.renamed.push_back({e.name, e.index, name});
        e.renamedIndex = Count(Tables.renamed) - 1;
    }
    e.name = name;
    SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    if (theHold.Holding()) theHold.Put(new ListCtrlRestore(this));
    e.ctrl = list->GetSubCtrl(i);
}

void RefAnimListCtrl::RecordListChanges() {
    if (TestOverriddenFlag(REFANIM_REPLACED)) return;
    IListControl* list = List();
    if (!list) return;
    const int m = Count(Tables.monitored);
    const int n = list->GetListCount();
    auto differs = [&](int i) {
        return list->GetSubCtrl(i) != Tables.monitored[static_cast<std::size_t>(i)].ctrl;
    };

    if (n == m) {
        for (int i = 0; i < n; ++i)
            if (differs(i)) {
                RecordExchange(list, i);
                return;
            }
        RecordListRenames();
        return;
    }

    // The tables before the change; put on the hold next to the reference change it brackets,
    // so that undo meets the added controllers' references where the host's records left them.
    ListCtrlRestore* restore = theHold.Holding() ? new ListCtrlRestore(this) : nullptr;
    int first = -1;
    int dir = 0;
    if (n == m + 1) {
        int p = -1;
        for (int i = 0; i < m && p < 0; ++i)
            if (differs(i)) p = i;
        Control* c = list->GetSubCtrl(p >= 0 ? p : n - 1);
        if (!c) {
            delete restore;
            return;
        }
        MonitoredCtrl e;
        e.ctrl = c;
        e.weightSeen = ReadWeight(Anim, p >= 0 ? p : n - 1, e.weight);
        AddedCtrl a;
        if (restore) {
            theHold.Put(restore);
            restore = nullptr;
        }
        if (p < 0) {
            const WStr name = list->GetName(n - 1);
            a.name = e.name = name;
            e.index = n - 1;
            e.addedIndex = InsertAdded(Count(Tables.added), a, c);
            Tables.monitored.push_back(e);
        } else {
            const WStr name = GetSubAnimName(Anim, p);
            a.name = e.name = name;
            e.index = p;
            const MonitoredCtrl& d = Tables.monitored[static_cast<std::size_t>(p)];
            if (d.addedIndex >= Count(Tables.added)) {
                Report(kMissingAddedInsert);
            } else {
                // The entry goes before the referenced item that follows it, and into the
                // table behind the inserted items above it: the table keeps the list's order.
                PlaceBefore(a, p);
                int k = 0;
                for (int j = 0; j < p; ++j) {
                    const int above = Tables.monitored[static_cast<std::size_t>(j)].addedIndex;
                    if (Within(Tables.added, above)) k = std::max(k, above + 1);
                }
                e.addedIndex = InsertAdded(k, a, c);
            }
            Tables.monitored.insert(Tables.monitored.begin() + p, e);
            first = p;
            dir = 1;
        }
    } else if (n == m - 1) {
        int d = n;
        for (int i = 0; i < n; ++i)
            if (differs(i)) {
                d = i;
                break;
            }
        MonitoredCtrl e = Tables.monitored[static_cast<std::size_t>(d)];
        const NamePath names = Plus(GetPath(), e.name);
        const Tab<int> numbers = Plus(GetPathByNumber(), d + 1);
        if (e.addedIndex < 0) {
            const WStr name = FileNameOf(e);
            SetFileItemWeight(e, false, 0.0f);
            Tables.deleted.push_back({name, e.index});
            for (AddedCtrl& a : Tables.added) {
                // Inserted items that went before the deleted one now go before the next.
                if (a.placed && a.index == e.index && a.before == name) PlaceBefore(a, d + 1);
                // Positions of older shots count the list after the deletions.
                if (!a.placed && a.index > e.index) --a.index;
            }
        } else if (e.addedIndex < Count(Tables.added)) {
            RemoveAdded(e.addedIndex);
        }
        if (Within(Tables.renamed, e.renamedIndex)) RemoveRenamed(e.renamedIndex);
        Tables.monitored.erase(Tables.monitored.begin() + d);
        if (RefBase* owner = GetOwner()) owner->RemoveRefAnimsUnder(names, numbers, nullptr);
        first = d + 1;
        dir = -1;
    } else {
        delete restore;
        if (!TestOverriddenFlag(REFANIM_REPLACED)) SetOverriddenFlag(REFANIM_REPLACED, TRUE, TRUE);
        return;
    }

    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    // The list moved its active item with its items: the record follows it.
    ReadActiveItem(list);
    if (restore) theHold.Put(restore);
    if (dir != 0) Renumber(first, m - 1, dir);
}

int RefAnimListCtrl::OwnPosition(Tab<RefAnim*>& records) {
    RefBase* owner = GetOwner();
    if (!owner) return -1;
    records = owner->GetRefAnims();
    for (int i = 0; i < records.Count(); ++i)
        if (records[i] == this) return i;
    return -1;
}

void RefAnimListCtrl::Renumber(int first, int lastOld, int dir) {
    Tab<RefAnim*> records;
    const int self = OwnPosition(records);
    if (self < 0) return;
    const NamePath path = GetPath();
    const Tab<int> numbers = GetPathByNumber();
    const int level = numbers.Count();
    auto moveAt = [&](int q) {
        const int at = q + dir;
        if (!Within(Tables.monitored, at)) return;
        const NamePath namePrefix = Plus(path, Tables.monitored[static_cast<std::size_t>(at)].name);
        const Tab<int> numberPrefix = Plus(numbers, q + 1);
        for (int j = self + 1; j < records.Count(); ++j) {
            RefAnim* r = records[j];
            if (!r) continue;
            if (!IsPathPrefix(r->GetPath(), namePrefix, r->GetPathByNumber(), numberPrefix))
                continue;
            Tab<int> moved = r->GetPathByNumber();
            moved[level] += dir;
            r->SetPathByNumber(moved, TRUE);
        }
    };
    // Insertions move from the last item down and deletions from the first up, so that a path
    // just moved is never matched again.
    if (dir > 0)
        for (int q = lastOld; q >= first; --q)
            moveAt(q);
    else
        for (int q = first; q <= lastOld; ++q)
            moveAt(q);
}

void RefAnimListCtrl::RenameBelow(int i, const WStr& oldName, const WStr& newName,
                                  ListCtrlRestore* restore) {
    Tab<RefAnim*> records;
    const int self = OwnPosition(records);
    if (self < 0) return;
    const NamePath path = GetPath();
    const int level = path.Count();
    const NamePath namePrefix = Plus(path, oldName);
    const Tab<int> numberPrefix = Plus(GetPathByNumber(), i + 1);
    for (int j = self + 1; j < records.Count(); ++j) {
        RefAnim* r = records[j];
        if (!r || !IsPathPrefix(r->GetPath(), namePrefix, r->GetPathByNumber(), numberPrefix))
            continue;
        NamePath renamed = r->GetPath();
        renamed.Set(level, newName);
        r->SetPath(renamed);
        if (restore) restore->AddMovedPath(r, level, oldName, newName);
    }
}

void RefAnimListCtrl::RecordListRenames() {
    if (TestOverriddenFlag(REFANIM_REPLACED)) return;
    IListControl* list = List();
    if (!list) return;
    int n = list->GetListCount();
    if (n != Count(Tables.monitored)) {
        RecordListChanges();
        n = std::min(n, Count(Tables.monitored));
    }
    // Renames are undoable like the list's own rename: an undone one is never replayed.
    ListCtrlRestore* restore = nullptr;
    for (int i = 0; i < n && i < Count(Tables.monitored); ++i) {
        const WStr name = list->GetName(i);
        if (name == Tables.monitored[static_cast<std::size_t>(i)].name) continue;
        if (!restore && theHold.Holding()) restore = new ListCtrlRestore(this);
        MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(i)];
        if (e.addedIndex < 0) {
            if (e.renamedIndex < 0) {
                Tables.renamed.push_back({e.name, e.index, name});
                e.renamedIndex = Count(Tables.renamed) - 1;
            } else if (e.renamedIndex >= Count(Tables.renamed)) {
                Report(kMissingRenamed);
            } else {
                Tables.renamed[static_cast<std::size_t>(e.renamedIndex)].newName = name;
            }
        } else if (e.addedIndex >= Count(Tables.added)) {
            e.addedIndex = -1;
            Report(kMissingAdded);
        } else {
            Tables.added[static_cast<std::size_t>(e.addedIndex)].name = name;
        }
        const WStr oldName = e.name;
        e.name = name;
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        RenameBelow(i, oldName, name, restore);
        if (i == Tables.active.index) Tables.active.name = name;
    }
    if (restore) theHold.Put(restore);
}

// ---- Undo record
// -----------------------------------------------------------------------------------

ListCtrlRestore::ListCtrlRestore(RefAnimListCtrl* record)
    : record_(record), serial_(record->HostSerial()), undo_(record->GetTables()) {}

void ListCtrlRestore::AddMovedPath(RefAnim* anim, int level, const WStr& from, const WStr& to) {
    paths_.push_back({anim, anim->HostSerial(), level, from, to});
}

void ListCtrlRestore::MovePaths(bool back) {
    for (const MovedPath& p : paths_) {
        if (!host::IsLive(p.anim, p.serial)) continue;
        NamePath path = p.anim->GetPath();
        if (p.level >= path.Count()) continue;
        path.Set(p.level, back ? p.from : p.to);
        p.anim->SetPath(path);
    }
}

void ListCtrlRestore::Restore(int isUndo) {
    if (!host::IsLive(record_, serial_)) return;
    if (isUndo) redo_ = record_->GetTables();
    record_->RestoreTables(undo_);
    MovePaths(true);
}

void ListCtrlRestore::Redo() {
    if (!host::IsLive(record_, serial_)) return;
    record_->RestoreTables(redo_);
    MovePaths(false);
}

int ListCtrlRestore::Size() {
    const ListCtrlTables& t = undo_;
    return 24 * Count(t.renamed) + 16 * Count(t.deleted) + 24 * Count(t.added) +
           32 * Count(t.monitored) + 32 * Count(paths_);
}

// ---- Class descriptor ------------------------------------------------------------------------

namespace {

class RefAnimListCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimListCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimListCtrl", IDS_CLASS_REFANIMLISTCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimListCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimListCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimListCtrlDesc() {
    static RefAnimListCtrlClassDesc theDesc;
    return &theDesc;
}
