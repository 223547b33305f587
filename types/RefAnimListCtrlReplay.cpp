// The list-controller record after a reload: the recorded edits replayed on the reloaded list
// (every recorded item found again by name and order, whatever the file changed around it), and
// after an Overwrite: the written list taken as the file's.

#include <algorithm>
#include <climits>
#include <vector>

#include "records/unplacedchanges.h"
#include "refanim/pathview.h"
#include "sdk/control.h"
#include "sdk/listcontrol.h"
#include "types/ListItemMatch.h"
#include "types/RefAnimListCtrl.h"

namespace {

int Count(const auto& v) {
    return static_cast<int>(v.size());
}

template <class V> bool Within(const V& v, int i) {
    return i >= 0 && i < Count(v);
}

// An inserted item's place: before the reloaded item at this position, or at the end.
constexpr int kAtEnd = INT_MAX;

} // namespace

void RefAnimListCtrl::Override(Animatable* root) {
    if (TestOverriddenFlag(REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        !IsListController(found))
        return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) {
        SetAnim(found);
    } else if (found == Anim) {
        SetOverriddenFlag(REFANIM_REPLACED, TRUE, FALSE);
    } else {
        auto* ctrl = static_cast<ReferenceTarget*>(found);
        Tab<RefAnim*> twins;
        FindRefAnimsOf(found, twins);
        RefAnimListCtrl* done = nullptr;
        for (int i = 0; i < twins.Count() && !done; ++i)
            if (twins[i] != this && twins[i]->ClassID() == kClassID &&
                twins[i]->TestOverriddenFlag(REFANIM_MODIFIED))
                done = static_cast<RefAnimListCtrl*>(twins[i]);
        if (done) {
            CopyListData(done, this, nullptr);
        } else {
            Replay(ctrl, ListOf(found));
            for (int i = 0; i < twins.Count(); ++i) {
                RefAnim* r = twins[i];
                if (r == this || r->ClassID() != kClassID ||
                    r->TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED))
                    continue;
                CopyListData(this, static_cast<RefAnimListCtrl*>(r), nullptr);
                r->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
            }
        }

        RefAnim::SetAnim(found);
        // The weights block of the reloaded list tells of the user's next weight.
        FollowLastSubAnim(found);
    }
    SetPathByNumber(numbers, FALSE);
}

void RefAnimListCtrl::Replay(ReferenceTarget* ctrl, IListControl* list) {
    // Where every recorded item is in the reloaded list, before anything changes it. An entry
    // whose item the file no longer has (told by the file's names as last seen) is dropped; one
    // of an older shot that is not found stays for the next reload.
    const std::vector<WStr> reloaded = NamesOf(list);
    std::vector<std::uint64_t> reloadedValues = ValuesOf(ctrl, list);
    const ListItemMatch match(FileNames, reloaded, FileValues, reloadedValues);
    auto known = [&](const WStr& name, int index) { return match.Knows(name, index); };
    // The names of items with the user's changes that nothing told apart from another item of
    // their name: the changes are given up, and the user is told.
    std::vector<WStr> alike;
    // The names, as last loaded, of items of one name the file renamed: the user's changes to
    // them are given up too (another item of the name must not take them), and the user is told.
    std::vector<WStr> renamedInFile;
    auto givenUp = [&](const WStr& name, int index) {
        if (!match.RenamedAlike(name, index)) return false;
        renamedInFile.push_back(name);
        return true;
    };
    BuildMonitoredItems(list);

    // Renames, each item once; the entries take the item's name and position in the reloaded
    // list (the file may have renamed or moved it).
    std::vector<RenamedCtrl> renamed;
    for (const RenamedCtrl& r : Tables.renamed) {
        if (givenUp(r.name, r.index)) continue;
        const int x = match.Find(r.name, r.index);
        if (match.Alike(r.name, r.index)) alike.push_back(r.name);
        if (x < 0) {
            if (!known(r.name, r.index)) renamed.push_back(r);
            continue;
        }
        MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(x)];
        if (e.renamedIndex >= 0) continue;
        list->SetName(x, r.newName);
        e.name = r.newName;
        e.renamedIndex = Count(renamed);
        renamed.push_back({reloaded[static_cast<std::size_t>(x)], x, r.newName});
    }
    Tables.renamed = std::move(renamed);

    // Where inserted items and the active item go, found before the deletions.
    std::vector<int> addedAt;
    for (const AddedCtrl& a : Tables.added) {
        int at = kAtEnd;
        if (a.placed && a.index >= 0) {
            at = match.Find(a.before, a.index);
            // The item it went before is gone from the file: before the next one still there.
            // Unknown and not found (an older shot): before the item now at that position.
            if (at < 0 && known(a.before, a.index)) {
                at = match.FindNextAfter(a.index);
                if (at < 0) at = kAtEnd;
            } else if (at < 0) {
                at = a.index;
            }
        }
        addedAt.push_back(at);
    }
    const ListActiveItem active = Tables.active;
    ReferenceTarget* activeAdded = Within(Tables.added, active.added)
                                       ? Tables.added[static_cast<std::size_t>(active.added)].ctrl
                                       : nullptr;
    const int activeAt = active.fileIndex >= 0 ? match.Find(active.fileName, active.fileIndex) : -1;

    // Deletions, highest position first so that the lower ones stay valid; one per item.
    std::vector<DeletedCtrl> deleted;
    std::vector<int> doomed;
    for (const DeletedCtrl& d : Tables.deleted) {
        if (givenUp(d.name, d.index)) continue;
        const int x = match.Find(d.name, d.index);
        if (match.Alike(d.name, d.index)) alike.push_back(d.name);
        if (x < 0) {
            if (!known(d.name, d.index)) deleted.push_back(d);
            continue;
        }
        if (std::find(doomed.begin(), doomed.end(), x) != doomed.end()) continue;
        doomed.push_back(x);
        deleted.push_back({reloaded[static_cast<std::size_t>(x)], x});
    }
    Tables.deleted = std::move(deleted);
    std::sort(doomed.rbegin(), doomed.rend());
    for (int x : doomed) {
        const int renamedAt = Tables.monitored[static_cast<std::size_t>(x)].renamedIndex;
        list->DeleteItem(x);
        Tables.monitored.erase(Tables.monitored.begin() + x);
        // A rename of a deleted item has nothing left to name.
        if (Within(Tables.renamed, renamedAt)) RemoveRenamed(renamedAt);
    }

    // Insertions, in the order of the live list: each directly before the reloaded item it
    // went before (behind the items inserted there already), or at the end.
    for (int j = 0; j < Count(Tables.added); ++j) {
        const AddedCtrl a = Tables.added[static_cast<std::size_t>(j)];
        auto* c = dynamic_cast<Control*>(a.ctrl);
        if (!c) continue;
        const int count = list->GetListCount();
        if (!ctrl->AssignController(c, ctrl->NumSubs() - 2) || list->GetListCount() != count + 1)
            continue;
        list->SetName(count, a.name);
        MonitoredCtrl e{a.name, count, c, j, -1};
        int t = count;
        if (a.placed) {
            const int at = addedAt[static_cast<std::size_t>(j)];
            for (int k = 0; at != kAtEnd && k < Count(Tables.monitored); ++k) {
                const MonitoredCtrl& m = Tables.monitored[static_cast<std::size_t>(k)];
                if (m.addedIndex < 0 && m.index >= at) {
                    t = k;
                    break;
                }
            }
        } else if (a.index >= 0) {
            // An older shot's position in the list after the deletions, in front of the items
            // inserted there already.
            const bool previousAdded =
                count > 0 && count - 1 < Count(Tables.monitored) &&
                Tables.monitored[static_cast<std::size_t>(count - 1)].addedIndex >= 0;
            if (a.index < count || previousAdded) {
                t = std::min(a.index, count - 1);
                while (t > 0 && t - 1 < Count(Tables.monitored) &&
                       Tables.monitored[static_cast<std::size_t>(t - 1)].addedIndex >= 0)
                    --t;
            }
        }
        if (t >= count) {
            Tables.monitored.push_back(e);
            continue;
        }
        list->CutItem(count);
        list->PasteItem(t);
        e.index = t;
        Tables.monitored.insert(Tables.monitored.begin() + t, e);
    }
    RebaseAddedOnLiveList();

    // The active item the user chose, wherever it is now; the file's otherwise.
    if (active.changed == 1) {
        int pos = -1;
        for (int k = 0; k < Count(Tables.monitored) && pos < 0; ++k) {
            const MonitoredCtrl& m = Tables.monitored[static_cast<std::size_t>(k)];
            if (activeAdded ? m.ctrl == activeAdded && m.addedIndex >= 0
                            : activeAt >= 0 && m.addedIndex < 0 && m.index == activeAt)
                pos = k;
        }
        if (pos < 0 && !activeAdded && active.fileIndex < 0) {
            // An older shot knows the item by its name and position in the list only.
            const std::vector<WStr> now = NamesOf(list);
            pos = ListItemMatch({}, now).Find(active.name, active.index);
        }
        if (pos >= 0) list->SetActive(pos);
    }
    ReadActiveItem(list);
    RebaseWeights(ctrl, match, reloaded, alike, renamedInFile);
    for (std::vector<WStr>* names : {&alike, &renamedInFile}) {
        std::sort(names->begin(), names->end(),
                  [](const WStr& a, const WStr& b) { return a.str() < b.str(); });
        names->erase(std::unique(names->begin(), names->end()), names->end());
    }
    for (const WStr& name : alike)
        ReportAlikeListItems(*this, name);
    for (const WStr& name : renamedInFile)
        ReportRenamedListItem(*this, name);
    FileNames = reloaded;
    FileValues = std::move(reloadedValues);
}

void RefAnimListCtrl::AdoptWrittenState() {
    IListControl* list = List();
    if (TestOverriddenFlag(REFANIM_REPLACED) || !list) return;
    // The inserted controllers stay in the list: the file holds them now.
    for (int i = Count(Tables.added) - 1; i >= 0; --i)
        DeleteReference(i + 2);
    Tables.added.clear();
    Tables.renamed.clear();
    Tables.weighted.clear();
    Tables.deleted.clear();
    BuildMonitoredItems(list);
    SeeWeights(Anim);
    Tables.active.changed = 0;
    ReadActiveItem(list);
    FileNames = NamesOf(list);
    FileValues = ValuesOf(Anim, list);
}
