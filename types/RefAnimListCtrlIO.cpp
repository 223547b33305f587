// The list-controller record after a reload (replaying the recorded edits on the reloaded list),
// sharing recorded edits between records of one controller, cloning, the scene-file chunks and
// the debug text.

#include <algorithm>
#include <cstdint>

#include "core/opstate.h"
#include "refanim/pathview.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/listcontrol.h"
#include "sdk/mxs.h"
#include "types/RefAnimListCtrl.h"
#include "types/typechunks.h"

using typechunks::ReadString;
using typechunks::ReadValue;
using typechunks::WriteStringChunk;
using typechunks::WriteValueChunk;

namespace {

int EntryCount(const auto& v) {
    return static_cast<int>(v.size());
}

// Reads the nested chunks of one entry in the order written, whatever their ids.
template <class F> IOResult ReadNested(ILoad* iload, int parts, F&& read) {
    for (int i = 0; i < parts; ++i) {
        IOResult res = iload->OpenChunk();
        if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
        res = read(i);
        const IOResult closed = iload->CloseChunk();
        if (res != IO_OK) return res;
        if (closed != IO_OK) return closed;
    }
    return IO_OK;
}

// A count chunk's value: a hint, rejected when negative.
IOResult ReadCount(ILoad* iload, int& count) {
    IOResult res = ReadValue(iload, count);
    if (res == IO_OK && count < 0) res = IO_ERROR;
    return res;
}

int Low32(const void* p) {
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)));
}

} // namespace

// ---- Sharing and cloning ---------------------------------------------------------------------

void RefAnimListCtrl::CopyListData(RefAnimListCtrl* from, RefAnimListCtrl* to, RemapDir* remap) {
    if (!from || !to || from == to) return;
    to->ActiveIndex = from->ActiveIndex;
    to->ActiveChanged = from->ActiveChanged;
    to->ActiveName = from->ActiveName;
    to->Tables.renamed = from->Tables.renamed;
    to->Tables.deleted = from->Tables.deleted;
    // The copy's old added controllers are let go before its table takes the new entries.
    for (int i = EntryCount(to->Tables.added) - 1; i >= 0; --i)
        to->DeleteReference(i + 2);
    to->Tables.added.clear();
    for (const AddedCtrl& a : from->Tables.added)
        to->Tables.added.push_back({a.name, a.index, nullptr});
    for (int i = 0; i < EntryCount(from->Tables.added) && i < EntryCount(to->Tables.added); ++i) {
        ReferenceTarget* c = from->Tables.added[static_cast<std::size_t>(i)].ctrl;
        to->ReplaceReference(i + 2, remap && c ? remap->CloneRef(c) : c);
    }
}

RefTargetHandle RefAnimListCtrl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimListCtrl();
    BaseClone(this, copy, remap);
    CopyListData(this, copy, &remap);
    return copy;
}

// ---- Override --------------------------------------------------------------------------------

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
        IListControl* list = ListOf(found);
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
            BuildMonitoredItems(list);
            ReplayRenames(list);
            ReplayDeletions(list);
            ReplayInsertions(ctrl, list);
            if (ActiveChanged == 1 && ActiveIndex >= 0 && ActiveIndex < list->GetListCount() &&
                list->GetName(ActiveIndex) == ActiveName)
                list->SetActive(ActiveIndex);
            ReadActiveItem(list);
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
    }
    SetPathByNumber(numbers, FALSE);
}

void RefAnimListCtrl::ReplayRenames(IListControl* list) {
    std::vector<int> found;
    for (int j = 0; j < EntryCount(Tables.renamed); ++j) {
        const RenamedCtrl& r = Tables.renamed[static_cast<std::size_t>(j)];
        if (FindItemByName(list, r.index, r.name) >= 0) found.push_back(j);
    }
    for (int j : found) {
        const RenamedCtrl& r = Tables.renamed[static_cast<std::size_t>(j)];
        list->SetName(r.index, r.newName);
        if (r.index >= 0 && r.index < EntryCount(Tables.monitored)) {
            MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(r.index)];
            e.name = r.newName;
            e.renamedIndex = j;
        }
    }
}

void RefAnimListCtrl::ReplayDeletions(IListControl* list) {
    // Highest position first, one per position, so that lower positions stay valid.
    std::vector<std::pair<int, int>> work; // (position, entry)
    for (int j = 0; j < EntryCount(Tables.deleted); ++j) {
        const DeletedCtrl& d = Tables.deleted[static_cast<std::size_t>(j)];
        const int x = FindItemByName(list, d.index, d.name);
        if (x < 0) continue;
        auto at = work.begin();
        bool listed = false;
        for (; at != work.end(); ++at) {
            if (at->first == x) listed = true;
            if (listed || at->first < x) break;
        }
        if (!listed) work.insert(at, {x, j});
    }
    for (const auto& [x, j] : work) {
        list->DeleteItem(x);
        if (x >= 0 && x < EntryCount(Tables.monitored))
            Tables.monitored.erase(Tables.monitored.begin() + x);
    }
}

void RefAnimListCtrl::ReplayInsertions(ReferenceTarget* ctrl, IListControl* list) {
    for (int j = 0; j < EntryCount(Tables.added); ++j) {
        const AddedCtrl a = Tables.added[static_cast<std::size_t>(j)];
        auto* c = dynamic_cast<Control*>(a.ctrl);
        if (!c) continue;
        const int count = list->GetListCount();
        if (!ctrl->AssignController(c, ctrl->NumSubs() - 2) || list->GetListCount() != count + 1)
            continue;
        list->SetName(count, a.name);
        MonitoredCtrl e{a.name, count, c, j, -1};
        const bool previousAdded =
            count > 0 && count - 1 < EntryCount(Tables.monitored) &&
            Tables.monitored[static_cast<std::size_t>(count - 1)].addedIndex >= 0;
        if (a.index < 0 || (a.index >= count && (count == 0 || !previousAdded))) {
            Tables.monitored.push_back(e);
            continue;
        }
        list->CutItem(count);
        int t = std::min(a.index, count - 1);
        while (t > 0 && t - 1 < EntryCount(Tables.monitored) &&
               Tables.monitored[static_cast<std::size_t>(t - 1)].addedIndex >= 0)
            --t;
        list->PasteItem(t);
        e.index = t;
        Tables.monitored.insert(Tables.monitored.begin() + std::min(t, EntryCount(Tables.monitored)), e);
    }
}

// ---- Saving ----------------------------------------------------------------------------------

IOResult RefAnimListCtrl::Save(ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    SaveBase(isave);
    isave->EndChunk();
    ULONG written = 0;
    isave->BeginChunk(LISTCTRL_ACTIVE_CHUNK);
    isave->Write(&ActiveIndex, sizeof(ActiveIndex), &written);
    isave->Write(&ActiveChanged, sizeof(ActiveChanged), &written);
    isave->EndChunk();
    WriteStringChunk(isave, LISTCTRL_ACTIVE_NAME_CHUNK, ActiveName);
    WriteValueChunk(isave, LISTCTRL_RENAMED_COUNT_CHUNK, EntryCount(Tables.renamed));
    for (const RenamedCtrl& r : Tables.renamed) {
        isave->BeginChunk(LISTCTRL_RENAMED_CHUNK);
        WriteStringChunk(isave, 0, r.name);
        WriteValueChunk(isave, 1, r.index);
        WriteStringChunk(isave, 2, r.newName);
        isave->EndChunk();
    }
    WriteValueChunk(isave, LISTCTRL_DELETED_COUNT_CHUNK, EntryCount(Tables.deleted));
    for (const DeletedCtrl& d : Tables.deleted) {
        isave->BeginChunk(LISTCTRL_DELETED_CHUNK);
        WriteStringChunk(isave, 0, d.name);
        WriteValueChunk(isave, 1, d.index);
        isave->EndChunk();
    }
    WriteValueChunk(isave, LISTCTRL_ADDED_COUNT_CHUNK, EntryCount(Tables.added));
    for (const AddedCtrl& a : Tables.added) {
        isave->BeginChunk(LISTCTRL_ADDED_CHUNK);
        WriteStringChunk(isave, 0, a.name);
        WriteValueChunk(isave, 1, a.index);
        isave->EndChunk();
    }
    if (IsOwnerPersistRef()) {
        WriteValueChunk(isave, LISTCTRL_MONITORED_COUNT_CHUNK, EntryCount(Tables.monitored));
        for (const MonitoredCtrl& m : Tables.monitored) {
            const int ints[3] = {m.index, m.addedIndex, m.renamedIndex};
            isave->BeginChunk(LISTCTRL_MONITORED_CHUNK);
            isave->Write(ints, sizeof(ints), &written);
            isave->EndChunk();
        }
    }
    return IO_OK;
}

IOResult RefAnimListCtrl::Load(ILoad* iload) {
    IOResult res;
    IOResult err = IO_OK;
    while (err == IO_OK && (res = iload->OpenChunk()) == IO_OK) {
        int count = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case LISTCTRL_ACTIVE_CHUNK:
            err = ReadValue(iload, ActiveIndex);
            if (err == IO_OK) err = ReadValue(iload, ActiveChanged);
            break;
        case LISTCTRL_ACTIVE_NAME_CHUNK:
            err = ReadString(iload, ActiveName);
            break;
        // Counts are hints: the entries follow as chunks of their own, so nothing is reserved.
        case LISTCTRL_RENAMED_COUNT_CHUNK:
            err = ReadCount(iload, count);
            if (err == IO_OK) Tables.renamed.clear();
            break;
        case LISTCTRL_DELETED_COUNT_CHUNK:
            err = ReadCount(iload, count);
            if (err == IO_OK) Tables.deleted.clear();
            break;
        case LISTCTRL_ADDED_COUNT_CHUNK:
            err = ReadCount(iload, count);
            if (err == IO_OK) {
                for (int i = EntryCount(Tables.added) - 1; i >= 0; --i)
                    DeleteReference(i + 2);
                Tables.added.clear();
            }
            break;
        case LISTCTRL_MONITORED_COUNT_CHUNK:
            err = ReadCount(iload, count);
            if (err == IO_OK) Tables.monitored.clear();
            break;
        case LISTCTRL_RENAMED_CHUNK: {
            RenamedCtrl r;
            err = ReadNested(iload, 3, [&](int part) {
                if (part == 0) return ReadString(iload, r.name);
                if (part == 1) return ReadValue(iload, r.index);
                return ReadString(iload, r.newName);
            });
            if (err == IO_OK) Tables.renamed.push_back(r);
            break;
        }
        case LISTCTRL_DELETED_CHUNK: {
            DeletedCtrl d;
            err = ReadNested(iload, 2, [&](int part) {
                return part == 0 ? ReadString(iload, d.name) : ReadValue(iload, d.index);
            });
            if (err == IO_OK) Tables.deleted.push_back(d);
            break;
        }
        case LISTCTRL_ADDED_CHUNK: {
            AddedCtrl a;
            err = ReadNested(iload, 2, [&](int part) {
                return part == 0 ? ReadString(iload, a.name) : ReadValue(iload, a.index);
            });
            if (err == IO_OK) Tables.added.push_back(a);
            break;
        }
        case LISTCTRL_MONITORED_CHUNK: {
            MonitoredCtrl m;
            err = ReadValue(iload, m.index);
            if (err == IO_OK) err = ReadValue(iload, m.addedIndex);
            if (err == IO_OK) err = ReadValue(iload, m.renamedIndex);
            // Links are checked against the tables wherever they are used; one below -1
            // points nowhere.
            if (err == IO_OK && (m.addedIndex < -1 || m.renamedIndex < -1)) err = IO_ERROR;
            if (err == IO_OK) Tables.monitored.push_back(m);
            break;
        }
        default:
            break;
        }
        const IOResult closed = iload->CloseChunk();
        if (err == IO_OK) err = closed;
    }
    if (err == IO_OK && res != IO_END) err = res;
    if (err != IO_OK) {
        for (int i = EntryCount(Tables.added) - 1; i >= 0; --i)
            DeleteReference(i + 2);
        Tables.renamed.clear();
        Tables.deleted.clear();
        Tables.added.clear();
        return err;
    }
    return IO_OK;
}

// ---- Debug text ------------------------------------------------------------------------------

WStr RefAnimListCtrl::GetDataText() {
    WStr text = RefAnim::GetDataText();
    WStr item;
    text += L"\nMonitored Ctrls: ";
    for (const MonitoredCtrl& m : Tables.monitored) {
        text += m.name;
        item.printf(L"(%d), (%d), (%d), (%d), ", m.index, Low32(m.ctrl), m.addedIndex,
                    m.renamedIndex);
        text += item;
    }
    text += L"\nRenamed Ctrls: ";
    for (const RenamedCtrl& r : Tables.renamed) {
        text += r.name;
        item.printf(L"(%d)->", r.index);
        text += item;
        text += r.newName;
        text += L", ";
    }
    text += L"\nDeleted Ctrls: ";
    for (const DeletedCtrl& d : Tables.deleted) {
        text += d.name;
        item.printf(L"(%d), ", d.index);
        text += item;
    }
    text += L"\nAdded Ctrls: ";
    for (const AddedCtrl& a : Tables.added) {
        text += a.name;
        item.printf(L"(%d), (%d), ", a.index, Low32(a.ctrl));
        text += item;
    }
    return text;
}

void RefAnimListCtrl::PrintData() {
    RefAnim::PrintData();
}
